/*
 * Stores TV channels and guide programmes as media records and answers questions about them: what
 * exists, what is showing, what falls into a time window. A record is found again by its file
 * name, built from channel and input type for a channel, or from channel key and start time for a
 * programme, so adding the same one twice updates one record. The "TV Channel" field links the two
 * kinds: in a channel it holds the channel itself, in a programme the key of the channel's record.
 * Dates are counted in days with fractions and durations in seconds. The listing functions also
 * write: they take flags off records that do not belong in the list.
 */
#include "media/tv/TVRecords.h"

#include <cmath>
#include <iterator>
#include <unordered_set>
#include <utility>

#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "core/TextFormat.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/ProgramOrder.h"
#include "system/files/PathText.h"
#include "system/tools/Translation.h"

namespace {

// The result can still be null when there is no library, so callers that use it directly test it
// again.
HVDB* DatabaseOr(HVDB* pDatabase)
{
    return pDatabase ? pDatabase : GetHVDB();
}

// "TV Channel 7.1 (Cable).tvlb" gives "TV Channel 7.1 (Cable)": only the last dot counts, so a dot
// in the channel survives.
CWString FileTitle(const CWString& strFileName)
{
    const int nSlash = strFileName.ReverseFind(u'/');
    CWString strTitle = nSlash >= 0 ? strFileName.MidFrom(nSlash + 1) : strFileName;
    const int nDot = strTitle.ReverseFind(u'.');
    return nDot >= 0 ? strTitle.Left(nDot) : strTitle;
}

CWString TrimBlanks(const CWString& strText)
{
    CWString strTrimmed = strText;
    strTrimmed.Trim();
    return strTrimmed;
}

} // namespace

CDateTime GetCurrentTimeAsDate()
{
    return GetLocalTimeAsDate();
}

// This text identifies a channel's record. With another format AddTVChannel would miss the
// existing records and create new ones.
CWString GetTVChannelFileName(const CWString& strChannel, const CWString& strInputType)
{
    return CWString::FormatNew(u"TV Channel %s (%s).tvlb", strChannel.GetString(), strInputType.GetString());
}

// The leading blank separates the tail from the channel key. 12 November 2024, 20:30:15 gives "
// 2024-11-12, 20:30:15.tvgd".
CWString GetTVProgramFileNameTail(const CDateTime& start)
{
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
    (void)start.GetParts(nYear, nMonth, nDay, nHour, nMinute, nSecond);
    // Built by hand: a guide import names every programme this way.
    char16_t aName[96];
    // Position and end of the text in one; no terminator is written, so the length goes to the
    // string's constructor. Six int values of up to 11 characters and 12 fixed characters make 78
    // at most, within the 96.
    int nPos = 0;
    aName[nPos++] = u' ';
    const std::pair<int, const char16_t*> aParts[] = {{nYear, u"-"}, {nMonth, u"-"},  {nDay, u", "},
                                                      {nHour, u":"}, {nMinute, u":"}, {nSecond, u".tvgd"}};
    for (const auto& [nValue, pszAfter] : aParts) {
        (void)Int64ToText(aName, static_cast<int>(std::size(aName)), nPos, nValue);
        for (const char16_t* p = pszAfter; *p; ++p)
            aName[nPos++] = *p;
    }
    return CWString(aName, nPos);
}

// Key 512 and the start above give "512 2024-11-12, 20:30:15.tvgd". The start goes in to the
// second, not rounded.
CWString GetTVProgramFileName(int nChannelKey, const CDateTime& start)
{
    return Int64ToText(nChannelKey) + GetTVProgramFileNameTail(start);
}

// Creates the channel's record or refreshes the one with the same file name. False means there is
// no library or no record could be made.
bool AddTVChannel(const CWString& strChannel, const CWString& strName, const CWString& strInputType, HVDB* pDatabase)
{
    pDatabase = DatabaseOr(pDatabase);
    if (!pDatabase)
        return false;
    const CWString strFileName = GetTVChannelFileName(strChannel, strInputType);
    CMediaFileMap* pMap = pDatabase->GetFileMap();
    CMediaFile* pRecord = pMap->FindFileByFilename(strFileName, 0xFFFFFFFF);
    if (!pRecord) {
        CScopedLock lock(pDatabase->GetLock());
        pRecord = pMap->CreateFile(kSourceLibrary, kLibraryFlag);
        if (!pRecord)
            return false;
        (void)pRecord->SetString(u"Filename", strFileName, false);
    }
    // An existing record may have lost the flag, for instance when GetTVChannels dropped it;
    // adding the channel again brings it back into the library.
    if ((pRecord->GetSavedFlags() & kLibraryFlag) == 0)
        (void)pRecord->SetSavedFlags(pRecord->GetSavedFlags() | kLibraryFlag, true);
    const CWString strTrimmed = TrimBlanks(strName);
    const CWString strOldName = pRecord->GetString(u"Name");
    // The new name replaces only an empty name or one that merely repeats the file title. A name
    // set otherwise survives the next scan.
    if (strOldName.IsEmpty() || strOldName == FileTitle(strFileName))
        (void)pRecord->SetString(u"Name", strTrimmed, true);
    (void)pRecord->SetString(u"Media Type", u"TV", true);
    (void)pRecord->SetString(u"Media Sub Type", CWString(), true);
    (void)pRecord->SetString(u"TV Channel", strChannel, true);
    (void)pRecord->SetString(u"TV Tuner Input Type", strInputType, true);
    return true;
}

// Fills the list with the library's channels, one per channel and input type, and replaces what it
// held. A non-empty filter keeps one input type, compared with case. True when at least one
// channel is left.
bool GetTVChannels(CMediaInfoArray& list, bool bSortByName, const CWString& strFilter, HVDB* pDatabase)
{
    pDatabase = DatabaseOr(pDatabase);
    list = CMediaInfoArray(pDatabase);
    if (!pDatabase)
        return false;
    const CWString strField = u"Media Type";
    const CWString strTV = u"TV";
    CMediaInfoArray::FillFromFileMap(list, pDatabase->GetFileMap(), kLibraryFlag, &strField, &strTV);
    std::unordered_set<std::u16string> setKeys;
    // Runs backwards because RemoveAt shifts the entries behind it. Of several duplicates, the
    // last in the list is therefore the one kept.
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        CMediaFile* pRecord = list.GetFileAt(i);
        const CWString strChannel = pRecord ? pRecord->GetString(u"TV Channel") : CWString();
        const CWString strType = pRecord ? pRecord->GetString(u"TV Tuner Input Type") : CWString();
        bool bDrop = !pRecord || strChannel.IsEmpty() || strType.IsEmpty();
        if (!bDrop && !strFilter.IsEmpty() && strType != strFilter)
            bDrop = true;
        if (!bDrop) {
            // The control character keeps the two parts apart: channel "1" with type "23" must not
            // equal channel "12" with type "3". Lower case makes duplicates match regardless of
            // case.
            CWString strKey = strChannel + u"\x0001" + strType;
            strKey.MakeLower();
            bDrop = !setKeys.insert(std::u16string(strKey.GetString())).second;
        }
        if (!bDrop)
            continue;
        (void)list.RemoveAt(i);
        // Only an unfiltered call takes the record out of the library. With a filter, a dropped
        // record may be a perfectly good channel of another input type.
        if (strFilter.IsEmpty() && pRecord)
            (void)pRecord->SetSavedFlags(pRecord->GetSavedFlags() & ~kLibraryFlag, true);
    }
    if (bSortByName)
        list.SortByText(u"[Name]", false);
    return list.GetCount() > 0;
}

// An empty input type accepts any, and the first match wins. Goes through GetTVChannels, so a
// search also clears the library flag of duplicates and incomplete records.
CMediaFile* FindTVChannelRecord(const CWString& strChannel, const CWString& strInputType, HVDB* pDatabase)
{
    CMediaInfoArray list(pDatabase);
    (void)GetTVChannels(list, false, CWString(), pDatabase);
    for (int i = 0; i < list.GetCount(); ++i) {
        // Needs no null test: GetTVChannels has removed entries without a record.
        CMediaFile* pRecord = list.GetFileAt(i);
        if (pRecord->GetString(u"TV Channel").CompareNoCase(strChannel) != 0)
            continue;
        if (strInputType.IsEmpty() || pRecord->GetString(u"TV Tuner Input Type").CompareNoCase(strInputType) == 0)
            return pRecord;
    }
    return nullptr;
}

// The input type goes both ways: when filled it narrows the search, and on success it receives the
// type found. On failure both references keep their values.
bool FindTVChannelByName(const CWString& strName, CWString& strChannel, CWString& strInputType, HVDB* pDatabase)
{
    CMediaInfoArray list(pDatabase);
    (void)GetTVChannels(list, false, CWString(), pDatabase);
    for (int i = 0; i < list.GetCount(); ++i) {
        CMediaFile* pRecord = list.GetFileAt(i);
        if (pRecord->GetString(u"Name").CompareNoCase(strName) != 0)
            continue;
        const CWString strType = pRecord->GetString(u"TV Tuner Input Type");
        if (!strInputType.IsEmpty() && strType.CompareNoCase(strInputType) != 0)
            continue;
        strChannel = pRecord->GetString(u"TV Channel");
        strInputType = strType;
        return true;
    }
    return false;
}

bool HasTVRecordings(HVDB* pDatabase)
{
    pDatabase = DatabaseOr(pDatabase);
    if (!pDatabase)
        return false;
    CMediaInfoArray list(pDatabase);
    const CWString strField = u"Genre";
    const CWString strGenre = u"TV Recordings";
    CMediaInfoArray::FillFromFileMap(list, pDatabase->GetFileMap(), kLibraryFlag, &strField, &strGenre);
    for (int i = 0; i < list.GetCount(); ++i) {
        CMediaFile* pRecord = list.GetFileAt(i);
        // The genre alone is not enough; the record must also be a video. One hit settles the
        // answer.
        if (pRecord && pRecord->GetString(u"Media Type").CompareNoCase(u"Video") == 0)
            return true;
    }
    return false;
}

// True for both kinds, since programmes fill "TV Channel" too; IsTVProgram tells them apart by
// kProgramFlag.
bool IsTVChannelOrProgram(CMediaFile* pRecord)
{
    return pRecord && pRecord->GetString(u"Media Type") == u"TV" && !pRecord->GetString(u"TV Channel").IsEmpty();
}

bool IsTVProgram(CMediaFile* pRecord)
{
    return IsTVChannelOrProgram(pRecord) && (pRecord->GetSavedFlags() & kProgramFlag) != 0;
}

bool IsTVRecordingFile(CMediaFile* pRecord)
{
    if (!pRecord || (pRecord->GetSavedFlags() & kLibraryFlag) == 0)
        return false;
    CWString strType = pRecord->GetString(u"File Type");
    // A record the analyzer gave no type is known by its name.
    if (strType.IsEmpty())
        strType = GetFileTypeOfPath(pRecord->GetString(u"Filename"));
    return strType.CompareNoCase(u"zks") == 0 || strType.CompareNoCase(u"zkv") == 0;
}

// Adds a guide programme or updates the one with the same channel key and start. The date is saved
// with 17 significant digits, so the same double reads back; rounding happens on reading, in
// GetTVProgramTimes.
bool AddTVProgram(int nChannelKey, int64_t nSeconds, const CWString& strTitle, const CWString& strDescription,
                  CMediaInfoArray* pAdded, const CDateTime& start, HVDB* pDatabase)
{
    pDatabase = DatabaseOr(pDatabase);
    // Key -1 stands for no record, and a start of 0 for a date that was not set.
    if (nChannelKey == -1 || start.GetValue() == 0 || !pDatabase)
        return false;
    const CWString strFileName = GetTVProgramFileName(nChannelKey, start);
    CMediaFileMap* pMap = pDatabase->GetFileMap();
    CMediaFile* pRecord = pMap->FindFileByFilename(strFileName, 0xFFFFFFFF);
    if (!pRecord) {
        CScopedLock lock(pDatabase->GetLock());
        // Flag 0x10 is provisional: the SetSavedFlags call below clears 0x10 and 0x100 before it
        // adds kProgramFlag, by which GetTVPrograms finds the record.
        pRecord = pMap->CreateFile(kSourceLibrary, 0x10);
        if (!pRecord)
            return false;
        (void)pRecord->SetString(u"Filename", strFileName, false);
    }
    (void)pRecord->SetString(u"Media Type", u"TV", false);
    (void)pRecord->SetString(u"TV Channel", CWString::FormatNew(u"%d", nChannelKey), false);
    (void)pRecord->SetString(u"Date", CWString::FormatNew(u"%.17g", start.GetValue()), false);
    (void)pRecord->SetString(u"Duration", CWString::FormatNew(u"%lld", static_cast<long long>(nSeconds)), false);
    (void)pRecord->SetString(u"Name", strTitle, false);
    (void)pRecord->SetString(u"Description", strDescription, false);
    (void)pRecord->SetSavedFlags((pRecord->GetSavedFlags() & ~uint32_t{0x110}) | kProgramFlag, true, true);
    // Updated programmes are appended as well as new ones.
    if (pAdded && pRecord->GetKey() != -1)
        pAdded->Append(pRecord->GetKey());
    return true;
}

// Rounds to the whole minute: 20:14:45 becomes 20:15:00 and 20:14:20 becomes 20:14:00. A date that
// cannot be split into parts comes back as it was.
CDateTime RoundProgramStart(const CDateTime& date)
{
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
    if (!date.GetParts(nYear, nMonth, nDay, nHour, nMinute, nSecond))
        return date;
    // In minute 59 the seconds are just cut, so no carry into the hour or the day is needed:
    // 20:59:45 becomes 20:59:00.
    if (nSecond >= 30 && nMinute < 59)
        ++nMinute;
    CDateTime rounded;
    (void)rounded.SetParts(nYear, nMonth, nDay, nHour, nMinute, 0);
    return rounded;
}

// Without a record both times are 0. The result is true in either case, so callers must test the
// record itself.
bool GetTVProgramTimes(CMediaFile* pRecord, CDateTime& start, CDateTime& end)
{
    start = CDateTime();
    end = CDateTime();
    if (!pRecord)
        return true;
    start = RoundProgramStart(CDateTime(pRecord->GetNumber(u"Date")));
    // Counted from the rounded start, with fractions of a second cut off: 5400 seconds add 0.0625
    // of a day.
    end = CDateTime(start.GetValue() + std::trunc(pRecord->GetNumber(u"Duration")) / kSecondsPerDay);
    return true;
}

bool IsTVProgramShowing(CMediaFile* pRecord, const CDateTime& now)
{
    CDateTime start;
    CDateTime end;
    (void)GetTVProgramTimes(pRecord, start, end);
    const double dTolerance = kTVTimeToleranceSeconds / kSecondsPerDay;
    // The tolerance widens the programme at both ends, so around a change of programme both the
    // old and the new one can count as showing.
    return pRecord && start.GetValue() - dTolerance < now.GetValue() && now.GetValue() < end.GetValue() + dTolerance;
}

bool GetTVProgramShowing(CMediaFile* pRecord, CDateTime& start, CDateTime& end, bool& bShowing)
{
    (void)GetTVProgramTimes(pRecord, start, end);
    bShowing = IsTVProgramShowing(pRecord, GetCurrentTimeAsDate());
    return true;
}

// Strictly before the start, without the tolerance. At 19:50 a 20:00 programme is 10 minutes away:
// true for a limit of 15, false for 5. A null record has start 0 and gives false.
bool IsTVProgramStartingWithin(CMediaFile* pRecord, double dMinutes)
{
    CDateTime start;
    CDateTime end;
    (void)GetTVProgramTimes(pRecord, start, end);
    const double dNow = GetCurrentTimeAsDate().GetValue();
    return dNow < start.GetValue() && (start.GetValue() - dNow) * 1440.0 < dMinutes;
}

// Finds the programme whose time of day, or weekday and time when bByWeek is set, lies closest to
// the given time. The calendar date itself plays no part, so a programme from another week can
// win.
CMediaFile* FindNearestTVProgram(const CMediaInfoArray& list, bool bByWeek, double dLimitHours, const CDateTime& time)
{
    const auto position = [bByWeek](const CDateTime& date) {
        const double dFraction = date.GetValue() - std::floor(date.GetValue());
        // The whole part is the weekday counted from 0 and the fraction the time of day, so
        // distances come out in days in both modes.
        return bByWeek ? (date.GetDayOfWeek() - 1) + dFraction : dFraction;
    };
    const double dReference = position(time);
    CMediaFile* pNearest = nullptr;
    double dNearest = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        CMediaFile* pRecord = list.GetFileAt(i);
        if (!pRecord)
            continue;
        CDateTime start;
        CDateTime end;
        (void)GetTVProgramTimes(pRecord, start, end);
        const double dPosition = position(start);
        // With 23:30 as reference, a 00:15 start is 0.969 of a day away when measured directly,
        // but 0.031, or 45 minutes, once a day is added to it. The smallest of the three distances
        // counts.
        double dDistance = std::fabs(dPosition - dReference);
        // By day, midnight wraps around.
        if (!bByWeek)
            dDistance = std::min(
                {dDistance, std::fabs(dPosition - (dReference + 1)), std::fabs((dPosition + 1) - dReference)});
        // Strictly less, so on a tie the programme earlier in the list stays.
        if (!pNearest || dDistance < dNearest) {
            pNearest = pRecord;
            dNearest = dDistance;
        }
    }
    // A negative limit means no limit. The limit comes in hours, the distance is in days.
    if (pNearest && dLimitHours >= 0 && dNearest > dLimitHours / 24.0)
        return nullptr;
    return pNearest;
}

CWString GetTVProgramTimeText(CMediaFile* pRecord)
{
    // Uses the tolerance, so a programme just about to start already reads as showing.
    if (IsTVProgramShowing(pRecord, GetCurrentTimeAsDate()))
        return Translate(u"Showing");
    CDateTime start;
    CDateTime end;
    (void)GetTVProgramTimes(pRecord, start, end);
    CWString strTime;
    GetTimeOfDayText(start, strTime);
    return strTime;
}

// A programme gets its duration alone, a recording its duration with the file size in brackets.
// Other records, and null, give an empty text.
CWString GetTVItemDetailText(CMediaFile* pRecord)
{
    const bool bRecording = IsTVRecordingFile(pRecord);
    if (!bRecording && !IsTVProgram(pRecord))
        return CWString();
    CWString strText = FormatDuration(static_cast<int64_t>(std::trunc(pRecord->GetNumber(u"Duration"))));
    if (!bRecording)
        return strText;
    const int64_t nBytes = static_cast<int64_t>(pRecord->GetNumber(u"File Size"));
    // A size of 0 or less is shown as missing in place of a byte count.
    return strText + u" (" + (nBytes > 0 ? FormatByteSize(nBytes) : Translate(u"missing")) + u")";
}

// Pass a programme, not a channel: the field is read as a record key, and in a channel's record it
// holds the channel instead.
CMediaFile* GetTVProgramChannel(CMediaFile* pProgram, HVDB* pDatabase)
{
    pDatabase = DatabaseOr(pDatabase);
    if (!pDatabase)
        return nullptr;
    const int nKey = pProgram ? pProgram->GetInt(u"TV Channel") : -1;
    return pDatabase->GetFileMap()->GetFile(nKey);
}

// Tells where range B lies relative to A and by how many seconds they overlap. With A 20:00 to
// 21:00 and a tolerance of a minute, B 19:30 to 20:15 gives 3 and 900, B 20:30 to 21:30 gives 4
// and 1800, and B 20:15 to 20:45 gives 5 and 1800. Results 1 and 2 mean B lies before or after A.
STimeRangeRelation CompareTimeRanges(const CDateTime& startA, const CDateTime& endA, const CDateTime& startB,
                                     const CDateTime& endB, double dToleranceSeconds)
{
    const double dTolerance = dToleranceSeconds / kSecondsPerDay;
    const double as = startA.GetValue(), ae = endA.GetValue(), bs = startB.GetValue(), be = endB.GetValue();
    // The two separate cases must come first; the later tests take it for granted that the ranges
    // meet. Because of the tolerance they may only nearly meet, and the overlap can then be
    // slightly negative.
    if (be <= as - dTolerance)
        return {1, 0};
    if (bs >= ae + dTolerance)
        return {2, 0};
    if (be >= ae + dTolerance)
        return {4, (ae - bs) * kSecondsPerDay};
    if (bs > as - dTolerance)
        return {5, (be - bs) * kSecondsPerDay};
    return {3, (be - as) * kSecondsPerDay};
}

// Lists the guide's programmes, narrowed to the given channels and time window. The result is true
// even without a library, when the list is empty.
bool GetTVPrograms(const CMediaInfoArray* pChannels, CMediaInfoArray& list, const CDateTime& windowStart,
                   const CDateTime& windowEnd, bool bOrder, HVDB* pDatabase)
{
    pDatabase = DatabaseOr(pDatabase);
    list = CMediaInfoArray(pDatabase);
    if (!pDatabase)
        return true;
    CMediaInfoArray::FillFromFileMap(list, pDatabase->GetFileMap(), kProgramFlag);
    // The keys of the channel records, matched against each programme's "TV Channel". A null or
    // empty channel list means no restriction.
    std::unordered_set<int> setChannels;
    if (pChannels)
        for (int i = 0; i < pChannels->GetCount(); ++i)
            setChannels.insert(pChannels->GetKeyAt(i));
    // Both ends must be set; with just one of them the window is ignored.
    const bool bWindow = windowStart.GetValue() != 0 && windowEnd.GetValue() != 0;
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        CMediaFile* pRecord = list.GetFileAt(i);
        if (!pRecord) {
            (void)list.RemoveAt(i);
            continue;
        }
        // A record with the programme flag that is not TV loses the flag for good, so later calls
        // no longer pick it up.
        if (pRecord->GetString(u"Media Type").CompareNoCase(u"TV") != 0) {
            (void)pRecord->SetSavedFlags(pRecord->GetSavedFlags() & ~kProgramFlag, true, true);
            (void)list.RemoveAt(i);
            continue;
        }
        if (!setChannels.empty() && setChannels.count(pRecord->GetInt(u"TV Channel")) == 0) {
            (void)list.RemoveAt(i);
            continue;
        }
        if (!bWindow)
            continue;
        CDateTime start;
        CDateTime end;
        (void)GetTVProgramTimes(pRecord, start, end);
        // The window is range A and the programme range B, so relations 1 and 2 are programmes
        // wholly outside the window.
        const STimeRangeRelation relation = CompareTimeRanges(windowStart, windowEnd, start, end,
                                                              kTVTimeToleranceSeconds);
        // The overlap must exceed five minutes. For a window from 20:00, a programme ending at
        // 20:05 is dropped and one ending at 20:06 stays. The 1e-6 stops rounding in the day
        // fractions from letting exactly 300 seconds through.
        if (relation.nRelation < 3 || relation.dOverlapSeconds <= 300.0 + 1e-6)
            (void)list.RemoveAt(i);
    }
    if (bOrder)
        SortByProgramOrder(list, windowStart);
    return true;
}

// Empty when the programme's channel record cannot be found.
CWString GetTVProgramChannelName(CMediaFile* pProgram, HVDB* pDatabase)
{
    CMediaFile* pChannel = GetTVProgramChannel(pProgram, pDatabase);
    return pChannel ? pChannel->GetString(u"Name") : CWString();
}
