/*
 * Holds the recording rules in memory by ID, keeps them in an XML file in the library folder and
 * works out when the programme a rule names is to be recorded. Load fills the map, CleanUp then
 * drops rules that are nested too deep, repeated, expired or tied to missing records, and Save
 * writes the rest back if that changed anything. A parent ID of 0 marks a top-level rule, whose
 * children go when it goes. The cached actions are derived from the rules, so changes made here
 * end in MarkActionsStale. AddRule and UpdateRule leave saving to their caller.
 */
#include "media/tv/RecordingRules.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>

#include "core/CharCase.h"
#include "core/Clock.h"
#include "core/TextCleanup.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/TVRecords.h"
#include "system/files/FileCopy.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr int kLargestID = 2147483647;
constexpr double kCleanUpDays = 21;

CWString XmlText(const CWString& strText)
{
    CWString strEscaped = strText;
    EscapeHtmlEntities(strEscaped);
    return strEscaped;
}

// Search texts that differ only in case count as equal, so "News" and "news" share one entry.
struct CNoCaseLess {
    bool operator()(const CWString& a, const CWString& b) const { return CompareNoCaseUnits(a.View(), b.View()) < 0; }
};

} // namespace

CWString CTVRecordingRule::GetString(const CWString& strName, const CWString& strDefault) const
{
    const auto it = m_mapProperties.find(strName);
    return it == m_mapProperties.end() ? strDefault : it->second;
}

// Reads a leading number and ignores the rest: "12;15" gives 12, while "abc" or a number too large
// for 64 bits gives the default. errno is cleared first because strtoll sets it only on failure.
int64_t CTVRecordingRule::GetInt(const CWString& strName, int64_t nDefault) const
{
    const auto it = m_mapProperties.find(strName);
    if (it == m_mapProperties.end())
        return nDefault;
    const std::string strValue = it->second.ToUtf8();
    char* pszEnd = nullptr;
    errno = 0;
    const long long nValue = std::strtoll(strValue.c_str(), &pszEnd, 10);
    return pszEnd == strValue.c_str() || errno != 0 ? nDefault : nValue;
}

double CTVRecordingRule::GetDouble(const CWString& strName, double dDefault) const
{
    const auto it = m_mapProperties.find(strName);
    if (it == m_mapProperties.end())
        return dDefault;
    const std::string strValue = it->second.ToUtf8();
    char* pszEnd = nullptr;
    const double dValue = std::strtod(strValue.c_str(), &pszEnd);
    return pszEnd == strValue.c_str() ? dDefault : dValue;
}

void CTVRecordingRule::SetInt(const CWString& strName, int64_t nValue)
{
    m_mapProperties[strName] = CWString::FormatNew(u"%lld", static_cast<long long>(nValue));
}

void CTVRecordingRule::SetDate(const CWString& strName, double dValue)
{
    // 17 significant digits bring back the same double when GetDouble reads the text.
    m_mapProperties[strName] = CWString::FormatNew(u"%.17g", dValue);
}

CTVRecordingDatabase::CTVRecordingDatabase(HVDB* pDatabase)
    : m_pGivenDatabase(pDatabase), m_random(static_cast<uint32_t>(CClock::Get().GetTickCount64()))
{
}

HVDB* CTVRecordingDatabase::Database() const
{
    return m_pGivenDatabase ? m_pGivenDatabase : GetHVDB();
}

CWString CTVRecordingDatabase::GetFilePath() const
{
    return Database() ? Database()->GetLibraryFolder() + u"tvrecording.xml" : CWString();
}

// Two draws of 15 bits make a number from 1 to 1073741824; high 1 and low 2 give 32768 + 2 + 1 =
// 32771. The added 1 keeps out 0, which marks a rule without an ID. An ID already in the map is
// drawn again.
int CTVRecordingDatabase::FreshID()
{
    for (;;) {
        const uint32_t nHigh = m_random() & 0x7FFF;
        const uint32_t nLow = m_random() & 0x7FFF;
        int64_t nID = ((static_cast<int64_t>(nHigh) << 15) | nLow) + 1;
        while (nID > kLargestID)
            nID /= 2;
        if (m_mapRules.count(static_cast<int>(nID)) == 0)
            return static_cast<int>(nID);
    }
}

// An ID of 0 asks for a new one; any other ID replaces the rule that holds it. The rule is shared
// with the caller, not copied, so a later change to it needs MarkActionsStale.
int CTVRecordingDatabase::AddRule(const CTVRecordingRulePtr& spRule)
{
    if (spRule->nID == 0)
        spRule->nID = FreshID();
    m_mapRules[spRule->nID] = spRule;
    MarkActionsStale();
    return spRule->nID;
}

std::vector<int> CTVRecordingDatabase::GetChildIDs(int nParentID) const
{
    std::vector<int> aIDs;
    for (const auto& [nID, spRule] : m_mapRules)
        if (spRule->nParentID == nParentID)
            aIDs.push_back(nID);
    return aIDs;
}

// Takes the children first, then the rule. It neither marks the actions stale nor saves: both are
// left to the caller.
void CTVRecordingDatabase::RemoveSubtree(int nID)
{
    // Rules nest one level deep (cycles are dropped at load), so this ends.
    for (const int nChild : GetChildIDs(nID))
        if (nChild != nID)
            RemoveSubtree(nChild);
    m_mapRules.erase(nID);
}

bool CTVRecordingDatabase::RemoveRule(int nID, bool bSave)
{
    // A rule that is already gone counts as removed, and nothing is written.
    if (m_mapRules.count(nID) == 0)
        return true;
    RemoveSubtree(nID);
    MarkActionsStale();
    return !bSave || Save();
}

void CTVRecordingDatabase::UpdateRule(CTVRecordingRule& rule, const CTVRecordingRule& source)
{
    rule.CopyPropertiesFrom(source);
    MarkActionsStale();
}

CTVRecordingRulePtr CTVRecordingDatabase::GetRule(int nID) const
{
    const auto it = m_mapRules.find(nID);
    return it == m_mapRules.end() ? nullptr : it->second;
}

std::vector<CTVRecordingRulePtr> CTVRecordingDatabase::GetAll() const
{
    std::vector<CTVRecordingRulePtr> aRules;
    for (const auto& [nID, spRule] : m_mapRules)
        aRules.push_back(spRule);
    return aRules;
}

// Returns true only when a file with the right root and version was read. A missing file gives
// false with no load error and an empty map; a damaged one or one of another version also sets
// m_strLoadError, which keeps the clean-up and its save from running.
bool CTVRecordingDatabase::Load()
{
    CLogScope scope(eLogTV, u"CTVRecordingDatabase::Load");
    m_mapRules.clear();
    MarkActionsStale();
    m_strLoadError.Empty();
    bool bRead = false;
    CXmlDocument document;
    std::ifstream file(GetFilePath().ToUtf8(), std::ios::binary);
    if (file) {
        const std::string strText((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const CXmlElementView root = document.ParseUtf8(strText) ? document.GetRootView() : CXmlElementView();
        const CWString strVersion = root ? root.GetAttribute("Version") : CWString();
        if (!root || !root.NameIs("Rules"))
            m_strLoadError = u"The recording rules file is damaged and was kept: " + GetFilePath();
        else if (std::strtod(strVersion.ToUtf8().c_str(), nullptr) != 1.2)
            m_strLoadError = u"The recording rules file has another version (" + strVersion + u") and was kept";
        else
            bRead = true;
        if (bRead) {
            root.ForEachChild([&](const CXmlElementView& element) {
                if (!element.NameIs("Rule"))
                    return true;
                auto spRule = std::make_shared<CTVRecordingRule>();
                // atoi gives 0 for a missing or unreadable number: such an ID drops the rule
                // below, such a parent makes it top-level. Of two rules with the same ID the later
                // one stays.
                spRule->nID = std::atoi(element.GetAttribute("ID").ToUtf8().c_str());
                spRule->nParentID = std::atoi(element.GetAttribute("ParentID").ToUtf8().c_str());
                spRule->strName = element.GetAttribute("Name");
                element.ForEachChild([&](const CXmlElementView& item) {
                    if (item.NameIs("Item"))
                        spRule->Set(item.GetAttribute("Name"), item.GetData());
                    return true;
                });
                if (spRule->nID != 0)
                    m_mapRules[spRule->nID] = spRule;
                return true;
            });
        }
    }
    if (!m_strLoadError.IsEmpty())
        LogLine(eLogTV, u"CTVRecordingDatabase::Load", u"%s", m_strLoadError);
    // A file that was kept for the user is not rewritten by the clean-up.
    if (m_strLoadError.IsEmpty() && CleanUp() && !Save())
        LogLine(eLogTV, u"CTVRecordingDatabase::Load", u"The cleaned rules could not be saved");
    LogLine(eLogTV, u"CTVRecordingDatabase::Load", u"%d rules", static_cast<int>(m_mapRules.size()));
    return bRead;
}

bool CTVRecordingDatabase::CleanUp()
{
    bool bModified = false;
    // Rules nest one level: a child must name a top-level rule; deeper chains and cycles go.
    for (bool bRemoved = true; bRemoved;) {
        bRemoved = false;
        for (const auto& [nID, spRule] : m_mapRules) {
            if (spRule->nParentID == 0)
                continue;
            const CTVRecordingRulePtr spParent = GetRule(spRule->nParentID);
            if (!spParent || spParent->nParentID != 0 || spRule->nParentID == nID) {
                // Erasing ends the walk over the map, so the scan starts again until one removes
                // nothing. A removal can orphan others: if 4 and 5 name each other as parent and 4
                // is met first, it goes because 5 has a parent, and the next scan drops 5 because
                // 4 is gone.
                m_mapRules.erase(nID);
                bModified = bRemoved = true;
                break;
            }
        }
    }
    const double dCutoff = GetCurrentTimeAsDate().GetValue() - kCleanUpDays;
    // These hold the programmes already cancelled and the searches already seen; the first rule
    // met stays and a repeat is removed.
    std::set<int> setCancelled;
    std::set<CWString, CNoCaseLess> setQueries;
    std::vector<int> aIDs;
    for (const auto& [nID, spRule] : m_mapRules)
        aIDs.push_back(nID);
    // Walks a copy of the IDs because RemoveSubtree erases from the map; a rule that went with its
    // parent is found null here and skipped.
    for (const int nID : aIDs) {
        const CTVRecordingRulePtr spRule = GetRule(nID);
        if (!spRule)
            continue;
        bool bRemove = false;
        const int nType = spRule->GetType();
        if (nType == eRuleProgram || nType == eRuleCancelled) {
            CDateTime start;
            CDateTime end;
            // A programme that has left the library takes its rule along. The end compared below
            // includes the extra time after the programme, so the 21 days run from the end of the
            // recording.
            if (!GetRuleProgramTimes(*spRule, start, end))
                bRemove = true;
            else if (nType == eRuleCancelled &&
                     !setCancelled.insert(static_cast<int>(spRule->GetInt(u"Program Database Key", -1))).second)
                bRemove = true;
            else if (end.GetValue() < dCutoff)
                bRemove = true;
        } else if (nType == eRuleByName || nType == eRuleTimeSlot) {
            if (spRule->GetInt(u"Program Database Key", -1) != -1) {
                spRule->Remove(u"Program Database Key");
                bModified = true;
            }
            if (nType == eRuleByName && !setQueries.insert(spRule->GetString(u"Subscription Search Query")).second)
                bRemove = true;
            CWStringArray astrChannels;
            (void)astrChannels.Split(spRule->GetString(u"Subscription Channels").View(), u";", true,
                                     ESplitEmpty::DropAll);
            // One channel without a record removes the whole rule: with "12;15" it goes when 15 is
            // missing, even if 12 exists. An empty list removes nothing.
            for (int i = 0; i < astrChannels.GetSize() && !bRemove; ++i) {
                if (astrChannels[i].IsEmpty())
                    continue;
                const int nKey = std::atoi(astrChannels[i].ToUtf8().c_str());
                if (!Database() || !Database()->GetFileMap()->GetFile(nKey))
                    bRemove = true;
            }
        }
        if (bRemove) {
            RemoveSubtree(nID);
            bModified = true;
        } else if (spRule->Has(u"Subscription Search Limit Per Day")) {
            spRule->Remove(u"Subscription Search Limit Per Day");
            bModified = true;
        }
    }
    if (bModified)
        MarkActionsStale();
    return bModified;
}

bool CTVRecordingDatabase::Save()
{
    CWString strXml = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<Rules Version=\"1.2\">\r\n";
    for (const auto& [nID, spRule] : m_mapRules) {
        strXml += CWString::FormatNew(u"<Rule ID=\"%d\" ParentID=\"%d\" Name=\"", spRule->nID, spRule->nParentID) +
                  XmlText(spRule->strName) + u"\">\r\n";
        for (const auto& [strName, strValue] : spRule->GetProperties())
            strXml += u"<Item Name=\"" + XmlText(strName) + u"\">" + XmlText(strValue) + u"</Item>\r\n";
        strXml += u"</Rule>\r\n";
    }
    strXml += u"</Rules>\r\n";
    const CWString strPath = GetFilePath();
    if (strPath.IsEmpty())
        return false;
    // The new text goes to a second file first, so a write that fails leaves the old rules
    // untouched.
    const CWString strTemp = Database()->GetLibraryFolder() + u"tvrecording.tmp";
    {
        std::ofstream file(strTemp.ToUtf8(), std::ios::binary | std::ios::trunc);
        const std::string strUtf8 = strXml.ToUtf8();
        file.write(strUtf8.data(), static_cast<std::streamsize>(strUtf8.size()));
        // A write may only reach the buffer; the flush brings an error out before the stream is
        // tested.
        file.flush();
        if (!file) {
            LogLine(eLogTV, u"CTVRecordingDatabase::Save", u"%s cannot be written", strTemp);
            return false;
        }
    }
    const bool bSaved = ReplaceFileSafely(strPath, strTemp, 0) != 0;
    if (!bSaved)
        LogLine(eLogTV, u"CTVRecordingDatabase::Save", u"%s cannot be replaced", strPath);
    return bSaved;
}

// Returns null, with both times reset, for the other rule types and for a programme that has no
// record; CleanUp removes a rule on that answer.
CMediaFile* CTVRecordingDatabase::GetRuleProgramTimes(const CTVRecordingRule& rule, CDateTime& start,
                                                      CDateTime& end) const
{
    start = CDateTime();
    end = CDateTime();
    const int nType = rule.GetType();
    if ((nType != eRuleProgram && nType != eRuleCancelled) || !Database())
        return nullptr;
    CMediaFile* pProgram = Database()->GetFileMap()->GetFile(
        static_cast<int>(rule.GetInt(u"Program Database Key", -1)));
    if (!pProgram)
        return nullptr;
    (void)GetTVProgramTimes(pProgram, start, end);
    // The division by 1000 leaves whole seconds, so 90500 ms widens by 90 s. By default a
    // programme from 20:00 to 21:00 is recorded from 19:59 to 21:01.
    start = CDateTime(start.GetValue() -
                      static_cast<double>(rule.GetInt(u"Extend Before Milliseconds", 60000) / 1000) / 86400.0);
    end = CDateTime(end.GetValue() +
                    static_cast<double>(rule.GetInt(u"Extend After Milliseconds", 60000) / 1000) / 86400.0);
    return pProgram;
}

// A by-name or time slot rule can cover other programmes too, so it stays and gets a child that
// marks this one as cancelled. Another kind of rule is removed with its children.
void CTVRecordingDatabase::CancelRecording(int nRuleID, int nProgramKey)
{
    const CTVRecordingRulePtr spRule = GetRule(nRuleID);
    if (!spRule)
        return;
    const int nType = spRule->GetType();
    if (nType == eRuleByName || nType == eRuleTimeSlot) {
        if (!Database() || !Database()->GetFileMap()->GetFile(nProgramKey))
            return;
        auto spChild = std::make_shared<CTVRecordingRule>();
        spChild->nParentID = spRule->nID;
        spChild->strName = spRule->strName;
        spChild->SetInt(u"Type", eRuleCancelled);
        spChild->SetInt(u"Program Database Key", nProgramKey);
        (void)AddRule(spChild);
    } else {
        RemoveSubtree(nRuleID);
        MarkActionsStale();
    }
    if (!Save())
        LogLine(eLogTV, u"CTVRecordingDatabase::CancelRecording", u"The rules could not be saved");
}

void CTVRecordingDatabase::MarkActionsStale()
{
    m_bActionsValid = false;
    m_aActions.clear();
}

// The channel property is read as one number, so a list such as "12;15" matches only channel 12.
std::vector<CTVRecordingRulePtr> CTVRecordingDatabase::GetManualRulesOnChannel(int nChannelKey) const
{
    std::vector<CTVRecordingRulePtr> aRules;
    for (const auto& [nID, spRule] : m_mapRules)
        if (spRule->GetType() == eRuleManual && spRule->GetInt(u"Subscription Channels", -1) == nChannelKey)
            aRules.push_back(spRule);
    return aRules;
}
