#include "media/tv/XMLTV.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/NumberText.h"
#include "core/ScopedLock.h"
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

template <typename TChar>
struct SDigits {
    const TChar* p;
    int nLeft;
    // The next n digits as a number; -1 when they are not all digits.
    int Take(int n)
    {
        if (nLeft < n)
            return -1;
        int nValue = 0;
        for (int i = 0; i < n; ++i) {
            if (p[i] < '0' || p[i] > '9')
                return -1;
            nValue = nValue * 10 + (p[i] - '0');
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

// The digits of a time, each part checked against its range.
struct SStampParts {
    int nDigits = 0;
    int nYear = 0;
    int nMonth = 1;
    int nDay = 1;
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
};

template <typename TChar>
bool ReadStampDigits(std::basic_string_view<TChar> svText, SStampParts& parts)
{
    int nDigits = 0;
    while (nDigits < int(svText.size()) && svText[nDigits] >= '0' && svText[nDigits] <= '9')
        ++nDigits;
    if (nDigits < 4 || nDigits > 14 || nDigits % 2 != 0)
        return false;
    SDigits<TChar> digits{svText.data(), nDigits};
    parts.nDigits = nDigits;
    parts.nYear = digits.Take(4);
    parts.nMonth = nDigits >= 6 ? digits.Take(2) : 1;
    parts.nDay = nDigits >= 8 ? digits.Take(2) : 1;
    parts.nHour = nDigits >= 10 ? digits.Take(2) : 0;
    parts.nMinute = nDigits >= 12 ? digits.Take(2) : 0;
    parts.nSecond = nDigits >= 14 ? digits.Take(2) : 0;
    return parts.nYear >= 100 && parts.nMonth >= 1 && parts.nMonth <= 12 && parts.nDay >= 1 &&
           parts.nDay <= DaysInMonth(parts.nYear, parts.nMonth) && parts.nHour <= 23 && parts.nMinute <= 59 &&
           parts.nSecond <= 59;
}

// The trimmed zone's offset east of UTC in seconds; false for text that is no zone.
bool ReadZone(std::u16string_view svZone, int64_t& nOffset)
{
    nOffset = 0;
    if (svZone.size() == 5 && (svZone[0] == u'+' || svZone[0] == u'-')) {
        SDigits<char16_t> digits{svZone.data() + 1, 4};
        const int nHours = digits.Take(2);
        const int nMinutes = digits.Take(2);
        if (nHours < 0 || nHours > 23 || nMinutes < 0 || nMinutes > 59)
            return false;
        nOffset = (nHours * 3600LL + nMinutes * 60LL) * (svZone[0] == u'-' ? -1 : 1);
        return true;
    }
    // A named zone ("BST", "EST", "CET"), as the guide writers' time zone names read.
    int nZoneMinutes = 0;
    if (!FindInternetZone(svZone, nZoneMinutes))
        return false;
    nOffset = nZoneMinutes * 60LL;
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

CDateTime DateOfStamp(const SStampParts& parts, bool bHasZone, int64_t nOffset)
{
    if (!bHasZone) {
        CDateTime local;
        (void)local.SetParts(parts.nYear, parts.nMonth, parts.nDay, parts.nHour, parts.nMinute, parts.nSecond);
        return local;
    }
    struct tm utc {};
    utc.tm_year = parts.nYear - 1900;
    utc.tm_mon = parts.nMonth - 1;
    utc.tm_mday = parts.nDay;
    utc.tm_hour = parts.nHour;
    utc.tm_min = parts.nMinute;
    utc.tm_sec = parts.nSecond;
    return LocalDateOfUnix(static_cast<int64_t>(timegm(&utc)) - nOffset);
}

bool IsAsciiBlank(char ch)
{
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

void PostGuideChanged()
{
    (void)PostHVCommandArgs(HVC_NOTIFY_TV_GUIDE_CHANGED, 0);
}

// A start or stop text of the guide, read once however many programmes share it; a start
// also keeps its file-name tail, date text and second (the programme's identity on its channel).
struct SGuideTime {
    CDateTime date;
    CWString strNameTail;
    CWString strDateText;
    int64_t nSecond = 0;
};

class CGuideTimes {
public:
    const SGuideTime& Stop(std::string_view svText) { return Find(svText); }
    const SGuideTime& Start(std::string_view svText)
    {
        SGuideTime& time = Find(svText);
        if (time.date.GetValue() != 0 && time.strNameTail.IsEmpty()) {
            time.strNameTail = GetTVProgramFileNameTail(time.date);
            time.strDateText = ShortestDateText(time.date.GetValue());
            time.nSecond = std::llround(time.date.GetValue() * 86400.0);
        }
        return time;
    }

private:
    SGuideTime& Find(std::string_view svText)
    {
        // A channel's next programme mostly starts when the last one stopped.
        if (m_pLast && svText == m_svLast)
            return *m_pLast;
        auto it = m_mapTimes.find(svText);
        if (it == m_mapTimes.end())
            it = m_mapTimes.emplace(svText, SGuideTime{ParseXMLTVTime(svText), CWString(), CWString(), 0}).first;
        m_svLast = it->first;
        m_pLast = &it->second;
        return it->second;
    }

    // The texts stay in the parsed document while the import runs.
    std::unordered_map<std::string_view, SGuideTime> m_mapTimes;
    std::string_view m_svLast;
    SGuideTime* m_pLast = nullptr;
};

// A programme's channel attribute as the guide writes it: its channel's key (-1 when the
// library has none) and that key as text, looked up once per distinct text. Texts that differ
// only in case share the channel's latest start.
struct SGuideChannel {
    int nKey = -1;
    CWString strKey;
    int64_t* pLatestStart = nullptr;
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

    bool Add(const SGuideChannel& channel, int64_t nSeconds, CWString strTitle, CWString strDescription,
             const SGuideTime& start)
    {
        if (channel.nKey == -1 || start.date.GetValue() == 0 || !m_pDatabase)
            return false;
        // Guides mostly list a channel's programmes in time order: a start after every earlier
        // one of its channel cannot repeat one, and only a guide that breaks that order is sorted.
        m_bRepeats = m_bRepeats || start.nSecond <= *channel.pLatestStart;
        *channel.pLatestStart = std::max(*channel.pLatestStart, start.nSecond);
        m_aRows.push_back({&channel, &start, nSeconds, std::move(strTitle), std::move(strDescription)});
        return true;
    }

    // Room for the guide's programmes up front: moving rows as the list grows costs more than
    // counting the elements.
    void Reserve(size_t nProgrammes) { m_aRows.reserve(nProgrammes); }

    // The programmes before a later channel element do not count.
    void Clear()
    {
        m_aRows.clear();
        m_bRepeats = false;
    }

    void Create()
    {
        if (m_aRows.empty())
            return;
        if (m_bRepeats)
            MergeRepeats();
        if (!m_bBatch) {
            for (const SRow& row : m_aRows)
                (void)AddTVProgram(row.pChannel->nKey, row.nSeconds, row.strTitle, row.strDescription, nullptr,
                                   row.pStart->date, m_pDatabase);
            return;
        }
        std::vector<CWString> aNames(m_aRows.size());
        for (size_t nRow = 0; nRow < m_aRows.size(); ++nRow)
            aNames[nRow] = m_aRows[nRow].pChannel->strKey + m_aRows[nRow].pStart->strNameTail;
        std::vector<CMediaFile*> apExisting;
        m_pDatabase->GetFileMap()->FindFilesByFilename(aNames, 0xFFFFFFFF, apExisting);
        // Programmes whose records exist are rewritten; the others enter the library together.
        std::vector<CWString> aValues;
        aValues.reserve(m_aRows.size() * m_apFields.size());
        for (size_t nRow = 0; nRow < m_aRows.size(); ++nRow) {
            SRow& row = m_aRows[nRow];
            if (apExisting[nRow]) {
                (void)AddTVProgram(row.pChannel->nKey, row.nSeconds, row.strTitle, row.strDescription, nullptr,
                                   row.pStart->date, m_pDatabase);
                continue;
            }
            aValues.push_back(std::move(aNames[nRow]));
            aValues.push_back(m_strMediaType);
            aValues.push_back(row.pChannel->strKey);
            aValues.push_back(row.pStart->strDateText);
            aValues.push_back(DurationText(row.nSeconds));
            aValues.push_back(std::move(row.strTitle));
            aValues.push_back(std::move(row.strDescription));
        }
        if (aValues.empty())
            return;
        CDynArray<CMediaFile*> aCreated;
        m_pDatabase->GetFileMap()->CreateFilesWithValues(kProgramFlag, m_apFields, aValues, aCreated);
    }

private:
    struct SRow {
        const SGuideChannel* pChannel;
        const SGuideTime* pStart;
        int64_t nSeconds;
        CWString strTitle;
        CWString strDescription;
    };

    // The first programme of each channel and start keeps its place and takes the values of the
    // last one; the others leave.
    void MergeRepeats()
    {
        std::vector<std::pair<uint64_t, uint32_t>> aOrder(m_aRows.size());
        for (size_t nRow = 0; nRow < m_aRows.size(); ++nRow) {
            const SRow& row = m_aRows[nRow];
            const uint64_t nIdentity = (static_cast<uint64_t>(static_cast<uint32_t>(row.pChannel->nKey)) << 40) ^
                                       static_cast<uint64_t>(row.pStart->nSecond);
            aOrder[nRow] = {nIdentity, static_cast<uint32_t>(nRow)};
        }
        std::sort(aOrder.begin(), aOrder.end());
        std::vector<bool> abGone(m_aRows.size(), false);
        for (size_t nFirst = 0; nFirst < aOrder.size();) {
            size_t nEnd = nFirst + 1;
            while (nEnd < aOrder.size() && aOrder[nEnd].first == aOrder[nFirst].first)
                abGone[aOrder[nEnd++].second] = true;
            if (nEnd - nFirst > 1) {
                SRow& kept = m_aRows[aOrder[nFirst].second];
                SRow& last = m_aRows[aOrder[nEnd - 1].second];
                kept.nSeconds = last.nSeconds;
                kept.strTitle = std::move(last.strTitle);
                kept.strDescription = std::move(last.strDescription);
            }
            nFirst = nEnd;
        }
        size_t nKept = 0;
        for (size_t nRow = 0; nRow < m_aRows.size(); ++nRow) {
            if (abGone[nRow])
                continue;
            if (nKept != nRow)
                m_aRows[nKept] = std::move(m_aRows[nRow]);
            ++nKept;
        }
        m_aRows.resize(nKept);
    }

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
    bool m_bRepeats = false;
    const CWString m_strMediaType = u"TV";
    std::vector<SRow> m_aRows;
    std::unordered_map<int64_t, CWString> m_mapDurations;
};

// An element's text, decoded once by the document (which reads the HTML entities guides use
// undeclared, "&eacute;", as their characters).
CWString GuideText(const CXmlElementView& element)
{
    return element ? element.GetData() : CWString();
}

// A programme's first "title" and "desc", found in one pass over its children.
struct SProgrammeTexts {
    CXmlElementView title;
    CXmlElementView desc;
};

SProgrammeTexts FindProgrammeTexts(const CXmlElementView& programme)
{
    SProgrammeTexts texts;
    for (CXmlElementView child = programme.FirstChild(); child && !(texts.title && texts.desc);
         child = child.NextSibling()) {
        const std::string_view svName = child.GetNameUtf8();
        if (!texts.title && XmlNameIs(svName, "title"))
            texts.title = child;
        else if (!texts.desc && XmlNameIs(svName, "desc"))
            texts.desc = child;
    }
    return texts;
}

} // namespace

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

CDateTime ParseXMLTVTime(const CWString& strText)
{
    SStampParts parts;
    if (!ReadStampDigits(strText.View(), parts))
        return CDateTime();
    CWString strZone = strText.MidFrom(parts.nDigits);
    strZone.Trim();
    int64_t nOffset = 0;
    if (!strZone.IsEmpty() && !ReadZone(strZone.View(), nOffset))
        return CDateTime();
    return DateOfStamp(parts, !strZone.IsEmpty(), nOffset);
}

CDateTime ParseXMLTVTime(std::string_view svUtf8)
{
    // Text beyond ASCII has Unicode blanks to trim: it is read as text.
    if (std::any_of(svUtf8.begin(), svUtf8.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; }))
        return ParseXMLTVTime(CWString::FromUtf8(svUtf8));
    SStampParts parts;
    if (!ReadStampDigits(svUtf8, parts))
        return CDateTime();
    std::string_view svZone = svUtf8.substr(static_cast<size_t>(parts.nDigits));
    while (!svZone.empty() && IsAsciiBlank(svZone.front()))
        svZone.remove_prefix(1);
    while (!svZone.empty() && IsAsciiBlank(svZone.back()))
        svZone.remove_suffix(1);
    // No zone, by offset or by name, is longer than this.
    char16_t aZone[16];
    if (svZone.size() > std::size(aZone))
        return CDateTime();
    std::copy(svZone.begin(), svZone.end(), aZone);
    int64_t nOffset = 0;
    if (!svZone.empty() && !ReadZone(std::u16string_view(aZone, svZone.size()), nOffset))
        return CDateTime();
    return DateOfStamp(parts, !svZone.empty(), nOffset);
}

bool ReadXMLTVChannels(const CWString& strFileName, CXmlDocument& document, std::map<CWString, CWString>& mapChannels)
{
    mapChannels.clear();
    document = CXmlDocument();
    document.ReadHtmlEntities();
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
    // New programmes enter the library in one batch; those already there are rewritten.
    CNewProgrammes fresh(channels.GetDatabase());
    size_t nElements = 0;
    root.ForEachChild([&](const CXmlElementView&) { ++nElements; });
    fresh.Reserve(nElements);
    CGuideTimes times;
    std::unordered_map<std::string_view, SGuideChannel> mapGuideChannels;
    std::unordered_map<int, int64_t> mapLatestStarts;
    const SGuideChannel* pLastChannel = nullptr;
    std::string_view svLastId;
    static constexpr std::string_view kAttributes[] = {"channel", "start", "stop"};
    root.ForEachChild([&](const CXmlElementView& child) {
        const std::string_view svName = child.GetNameUtf8();
        // Programmes count only after the last channel element.
        if (XmlNameIs(svName, "channel")) {
            fresh.Clear();
            for (auto& [nKey, nLatest] : mapLatestStarts)
                nLatest = INT64_MIN;
            result.nWritten = 0;
            return;
        }
        if (!XmlNameIs(svName, "programme"))
            return;
        std::string_view asvValues[std::size(kAttributes)];
        child.GetAttributesUtf8(kAttributes, asvValues);
        const auto [svId, svStart, svStop] = asvValues;
        // A guide mostly lists a channel's programmes together.
        if (!pLastChannel || svId != svLastId) {
            auto itChannel = mapGuideChannels.find(svId);
            if (itChannel == mapGuideChannels.end()) {
                CWString strId = svId.empty() ? CWString() : CWString::FromUtf8(svId);
                strId.MakeLower();
                const auto it = mapIds.find(std::u16string(strId.GetString()));
                SGuideChannel channel;
                if (it != mapIds.end())
                    channel = {it->second, Int64ToText(it->second),
                               &mapLatestStarts.try_emplace(it->second, INT64_MIN).first->second};
                itChannel = mapGuideChannels.emplace(svId, std::move(channel)).first;
            }
            pLastChannel = &itChannel->second;
            svLastId = svId;
        }
        if (pLastChannel->nKey == -1)
            return;
        const SGuideTime& start = times.Start(svStart);
        const CDateTime stop = times.Stop(svStop).date;
        const SProgrammeTexts texts = FindProgrammeTexts(child);
        const int64_t nSeconds = stop.GetValue() == 0 || start.date.GetValue() == 0
                                     ? 0
                                     : std::llround((stop.GetValue() - start.date.GetValue()) * 86400.0);
        if (fresh.Add(*pLastChannel, nSeconds, GuideText(texts.title), GuideText(texts.desc), start))
            ++result.nWritten;
    });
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
