#include "media/tv/XMLTV.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "core/TextCleanup.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/TVCommands.h"
#include "media/tv/TVRecords.h"
#include "system/commands/HVCommand.h"
#include "system/settings/SettingsKey.h"
#include "system/xml/XmlDocument.h"

namespace {

struct SDigits {
    const char16_t* p;
    int nLeft;
    // The next n digits as a number; -1 when they are not all digits.
    int Take(int n)
    {
        if (nLeft < n)
            return -1;
        int nValue = 0;
        for (int i = 0; i < n; ++i) {
            if (p[i] < u'0' || p[i] > u'9')
                return -1;
            nValue = nValue * 10 + (p[i] - u'0');
        }
        p += n;
        nLeft -= n;
        return nValue;
    }
};

int DaysInMonth(int nYear, int nMonth)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bLeap = (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
    return nMonth == 2 && bLeap ? 29 : kDays[nMonth - 1];
}

int CountDigits(const CWString& strText)
{
    int n = 0;
    while (n < strText.GetLength() && strText[n] >= u'0' && strText[n] <= u'9')
        ++n;
    return n;
}

// The zone's offset east of UTC in seconds; false for text that is no zone.
bool ParseZone(CWString strZone, int64_t& nOffset, bool& bHasZone)
{
    strZone.Trim();
    bHasZone = !strZone.IsEmpty();
    nOffset = 0;
    if (!bHasZone)
        return true;
    // A named zone ("BST", "EST", "CET"), as the guide writers' time zone names read.
    int nZoneMinutes = 0;
    if (FindInternetZone(strZone.View(), nZoneMinutes)) {
        nOffset = nZoneMinutes * 60LL;
        return true;
    }
    if (strZone.GetLength() != 5 || (strZone[0] != u'+' && strZone[0] != u'-'))
        return false;
    SDigits digits{strZone.GetString() + 1, 4};
    const int nHours = digits.Take(2);
    const int nMinutes = digits.Take(2);
    if (nHours < 0 || nHours > 23 || nMinutes < 0 || nMinutes > 59)
        return false;
    nOffset = (nHours * 3600LL + nMinutes * 60LL) * (strZone[0] == u'-' ? -1 : 1);
    return true;
}

CDateTime LocalDateOfUnix(int64_t nUnix)
{
    const time_t nTime = static_cast<time_t>(nUnix);
    struct tm local {};
    if (!localtime_r(&nTime, &local))
        return CDateTime();
    CDateTime date;
    (void)date.SetParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec);
    return date;
}

void PostGuideChanged()
{
    (void)PostHVCommandArgs(HVC_NOTIFY_TV_GUIDE_CHANGED, 0);
}

// The date as the shortest text that reads back as the same number.
CWString ShortestDateText(double dValue)
{
    char szText[32];
    const auto result = std::to_chars(szText, szText + sizeof(szText), dValue);
    char16_t aText[32];
    int nLength = 0;
    for (const char* p = szText; p < result.ptr; ++p)
        aText[nLength++] = static_cast<char16_t>(*p);
    return CWString(aText, nLength);
}

// A start or stop text of the guide, read once however many programmes share it; a start
// also keeps its file-name tail and date text.
struct SGuideTime {
    CDateTime date;
    CWString strNameTail;
    CWString strDateText;
};

CDateTime ParseGuideTime(std::string_view svText);

class CGuideTimes {
public:
    const SGuideTime& Stop(std::string_view svText) { return Find(svText); }
    const SGuideTime& Start(std::string_view svText)
    {
        SGuideTime& time = Find(svText);
        if (time.date.GetValue() != 0 && time.strNameTail.IsEmpty()) {
            time.strNameTail = GetTVProgramFileNameTail(time.date);
            time.strDateText = ShortestDateText(time.date.GetValue());
        }
        return time;
    }

private:
    SGuideTime& Find(std::string_view svText)
    {
        auto it = m_mapTimes.find(svText);
        if (it == m_mapTimes.end())
            it = m_mapTimes.emplace(svText, SGuideTime{ParseGuideTime(svText), CWString(), CWString()}).first;
        return it->second;
    }

    // The texts stay in the parsed document while the import runs.
    std::unordered_map<std::string_view, SGuideTime> m_mapTimes;
};

// Programme records made in one batch. The guide's programmes are gathered first, a later one
// of the same channel and start replacing the values of an earlier one; then every name is
// looked up in one hold of the library's lock: a programme whose record exists is rewritten
// (AddTVProgram), the new ones enter the library together.
class CNewProgrammes {
public:
    explicit CNewProgrammes(HVDB* pDatabase) : m_pDatabase(pDatabase)
    {
        static constexpr const char16_t* kFields[] = {u"Filename", u"Media Type", u"TV Channel", u"Date",
                                                      u"Duration", u"Name",       u"Description"};
        for (const char16_t* szField : kFields)
            m_apFields.push_back(m_pDatabase ? m_pDatabase->GetFieldArray()->FindField(szField) : nullptr);
        m_bBatch = std::all_of(m_apFields.begin(), m_apFields.end(), [](auto* p) { return p != nullptr; });
    }

    bool Add(int nChannelKey, const CWString& strChannelKey, int64_t nSeconds, CWString strTitle,
             CWString strDescription, const SGuideTime& start)
    {
        if (nChannelKey == -1 || start.date.GetValue() == 0 || !m_pDatabase)
            return false;
        if (!m_bBatch)
            return AddTVProgram(nChannelKey, nSeconds, strTitle, strDescription, nullptr, start.date, m_pDatabase);
        // The name's identity: the channel and the start's second.
        const uint64_t nIdentity = (static_cast<uint64_t>(static_cast<uint32_t>(nChannelKey)) << 40) ^
                                   static_cast<uint64_t>(std::llround(start.date.GetValue() * 86400.0));
        const auto [itPending, bNew] = m_mapPending.try_emplace(nIdentity, m_aRows.size());
        if (bNew) {
            m_aRows.push_back({nChannelKey, nSeconds, &start});
            m_aValues.resize(m_aValues.size() + m_apFields.size());
        } else {
            m_aRows[itPending->second].nSeconds = nSeconds;
        }
        CWString* pRow = &m_aValues[itPending->second * m_apFields.size()];
        if (bNew) {
            pRow[0] = strChannelKey + start.strNameTail;
            pRow[1] = m_strMediaType;
            pRow[2] = strChannelKey;
            pRow[3] = start.strDateText;
        }
        pRow[4] = DurationText(nSeconds);
        pRow[5] = std::move(strTitle);
        pRow[6] = std::move(strDescription);
        return true;
    }

    void Reserve(size_t nProgrammes)
    {
        m_aValues.reserve(nProgrammes * m_apFields.size());
        m_aRows.reserve(nProgrammes);
        m_mapPending.reserve(nProgrammes);
    }

    void Create()
    {
        if (m_aRows.empty())
            return;
        const size_t nFields = m_apFields.size();
        std::vector<CWString> aNames(m_aRows.size());
        for (size_t nRow = 0; nRow < m_aRows.size(); ++nRow)
            aNames[nRow] = m_aValues[nRow * nFields];
        std::vector<CMediaFile*> apExisting;
        m_pDatabase->GetFileMap()->FindFilesByFilename(aNames, 0xFFFFFFFF, apExisting);
        // Rows of existing records are rewritten and leave the batch; the new rows close up.
        size_t nKept = 0;
        for (size_t nRow = 0; nRow < m_aRows.size(); ++nRow) {
            CWString* pRow = &m_aValues[nRow * nFields];
            if (apExisting[nRow]) {
                const SRow& row = m_aRows[nRow];
                (void)AddTVProgram(row.nChannelKey, row.nSeconds, pRow[5], pRow[6], nullptr, row.pStart->date,
                                   m_pDatabase);
                continue;
            }
            if (nKept != nRow)
                std::move(pRow, pRow + nFields, &m_aValues[nKept * nFields]);
            ++nKept;
        }
        m_aValues.resize(nKept * nFields);
        if (m_aValues.empty())
            return;
        CDynArray<CMediaFile*> aCreated;
        m_pDatabase->GetFileMap()->CreateFilesWithValues(kProgramFlag, m_apFields, m_aValues, aCreated);
    }

private:
    struct SRow {
        int nChannelKey;
        int64_t nSeconds;
        const SGuideTime* pStart;
    };

    // Guides repeat a few lengths: each is one shared text.
    const CWString& DurationText(int64_t nSeconds)
    {
        auto it = m_mapDurations.find(nSeconds);
        if (it == m_mapDurations.end())
            it = m_mapDurations.emplace(nSeconds, Int64ToText(nSeconds)).first;
        return it->second;
    }

    HVDB* m_pDatabase;
    std::vector<CLibraryField*> m_apFields;
    bool m_bBatch = false;
    const CWString m_strMediaType = u"TV";
    std::vector<CWString> m_aValues;
    std::vector<SRow> m_aRows;
    std::unordered_map<uint64_t, size_t> m_mapPending;
    std::unordered_map<int64_t, CWString> m_mapDurations;
};

// A programme's channel attribute as the guide writes it: its channel's key (-1 when the
// library has none) and that key as text, looked up once per distinct text.
struct SGuideChannel {
    int nKey = -1;
    CWString strKey;
};

// An element's text; the HTML entities guides use without declaring them ("&eacute;") read as
// their characters.
CWString GuideText(const CXmlElementView& element)
{
    CWString strText = element ? element.GetData() : CWString();
    if (strText.Find(u'&') >= 0)
        DecodeHtmlEntities(strText);
    return strText;
}

CDateTime ParseGuideTime(std::string_view svText)
{
    return ParseXMLTVTime(svText.empty() ? CWString() : CWString::FromUtf8(svText));
}

} // namespace

CDateTime ParseXMLTVTime(const CWString& strText)
{
    const int nDigits = CountDigits(strText);
    if (nDigits < 4 || nDigits > 14 || nDigits % 2 != 0)
        return CDateTime();
    SDigits digits{strText.GetString(), nDigits};
    const int nYear = digits.Take(4);
    const int nMonth = nDigits >= 6 ? digits.Take(2) : 1;
    const int nDay = nDigits >= 8 ? digits.Take(2) : 1;
    const int nHour = nDigits >= 10 ? digits.Take(2) : 0;
    const int nMinute = nDigits >= 12 ? digits.Take(2) : 0;
    const int nSecond = nDigits >= 14 ? digits.Take(2) : 0;
    if (nYear < 100 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > DaysInMonth(nYear, nMonth) || nHour > 23 ||
        nMinute > 59 || nSecond > 59)
        return CDateTime();
    int64_t nOffset = 0;
    bool bHasZone = false;
    if (!ParseZone(strText.MidFrom(nDigits), nOffset, bHasZone))
        return CDateTime();
    if (!bHasZone) {
        CDateTime local;
        (void)local.SetParts(nYear, nMonth, nDay, nHour, nMinute, nSecond);
        return local;
    }
    struct tm utc {};
    utc.tm_year = nYear - 1900;
    utc.tm_mon = nMonth - 1;
    utc.tm_mday = nDay;
    utc.tm_hour = nHour;
    utc.tm_min = nMinute;
    utc.tm_sec = nSecond;
    return LocalDateOfUnix(static_cast<int64_t>(timegm(&utc)) - nOffset);
}

bool ReadXMLTVChannels(const CWString& strFileName, CXmlDocument& document, std::map<CWString, CWString>& mapChannels)
{
    mapChannels.clear();
    document = CXmlDocument();
    if (!document.LoadFile(strFileName) || !document.GetRootView().NameIs("tv")) {
        document = CXmlDocument();
        return false;
    }
    document.GetRootView().ForEachChild([&](const CXmlElementView& child) {
        if (child.NameIs("channel")) {
            const CXmlElementView name = child.FirstChild("display-name");
            mapChannels[child.GetAttribute("id")] = GuideText(name);
        }
        return true;
    });
    if (mapChannels.empty())
        document = CXmlDocument();
    return !mapChannels.empty();
}

SXMLTVImport ImportXMLTVPrograms(const CXmlDocument& document, HVDB* pDatabase)
{
    SXMLTVImport result;
    const CXmlElementView root = document.GetRootView();
    if (!root || !root.NameIs("tv"))
        return result;
    result.bParsed = true;
    CMediaInfoArray channels(pDatabase);
    (void)GetTVChannels(channels, true, CWString(), pDatabase);
    std::unordered_map<std::u16string, int> mapIds;
    for (int i = 0; i < channels.GetCount(); ++i) {
        CWString strId = channels.GetFileAt(i)->GetString(u"TV XMLTV ID");
        strId.MakeLower();
        (void)mapIds.emplace(std::u16string(strId.GetString()), channels.GetKeyAt(i));
    }
    // Programmes count only after the last channel element.
    std::vector<CXmlElementView> aProgrammes;
    root.ForEachChild([&](const CXmlElementView& child) {
        if (child.NameIs("channel"))
            aProgrammes.clear();
        else if (child.NameIs("programme"))
            aProgrammes.push_back(child);
        return true;
    });
    // New programmes enter the library in one batch; those already there are rewritten.
    CNewProgrammes fresh(channels.GetDatabase());
    fresh.Reserve(aProgrammes.size());
    CGuideTimes times;
    std::unordered_map<std::string_view, SGuideChannel> mapGuideChannels;
    for (const CXmlElementView& programme : aProgrammes) {
        const std::string_view svId = programme.GetAttributeUtf8("channel");
        auto itChannel = mapGuideChannels.find(svId);
        if (itChannel == mapGuideChannels.end()) {
            CWString strId = svId.empty() ? CWString() : CWString::FromUtf8(svId);
            strId.MakeLower();
            const auto it = mapIds.find(std::u16string(strId.GetString()));
            SGuideChannel channel;
            if (it != mapIds.end())
                channel = {it->second, Int64ToText(it->second)};
            itChannel = mapGuideChannels.emplace(svId, std::move(channel)).first;
        }
        if (itChannel->second.nKey == -1)
            continue;
        const SGuideTime& start = times.Start(programme.GetAttributeUtf8("start"));
        const CDateTime stop = times.Stop(programme.GetAttributeUtf8("stop")).date;
        const CXmlElementView title = programme.FirstChild("title");
        const CXmlElementView desc = programme.FirstChild("desc");
        const int64_t nSeconds = stop.GetValue() == 0 || start.date.GetValue() == 0
                                     ? 0
                                     : std::llround((stop.GetValue() - start.date.GetValue()) * 86400.0);
        if (fresh.Add(itChannel->second.nKey, itChannel->second.strKey, nSeconds, GuideText(title), GuideText(desc),
                      start))
            ++result.nWritten;
    }
    fresh.Create();
    if (result.nWritten > 0) {
        SetGuideLastRefreshNow();
        PostGuideChanged();
    }
    return result;
}

int PurgeTVPrograms(int nDays, const FProgramInUse& fnInUse, HVDB* pDatabase)
{
    const double dCutoff = GetCurrentTimeAsDate().GetValue() - nDays;
    CMediaInfoArray programmes(pDatabase);
    (void)GetTVPrograms(nullptr, programmes, CDateTime(), CDateTime(), false, pDatabase);
    HVDB* pLibrary = programmes.GetDatabase();
    int nCount = 0;
    for (int i = 0; i < programmes.GetCount(); ++i) {
        CMediaFile* pRecord = programmes.GetFileAt(i);
        if (!pRecord || (nDays != -1 && dCutoff < pRecord->GetNumber(u"Date")))
            continue;
        ++nCount;
        if (fnInUse && fnInUse(pRecord->GetKey())) {
            (void)pRecord->SetSavedFlags(pRecord->GetSavedFlags() & ~kProgramFlag, true, true);
            continue;
        }
        CScopedLock lock(pLibrary->GetLock());
        (void)pLibrary->GetFileMap()->RemoveFile(pRecord, false);
    }
    if (nCount > 0)
        PostGuideChanged();
    return nCount;
}

void SetGuideLastRefreshNow()
{
    CSettingsKey key;
    if (key.Open(u"Properties", kSettingsCreate))
        (void)key.WriteString(u"EPG - Last Refresh", FormatDateText(GetCurrentTimeAsDate()));
}
