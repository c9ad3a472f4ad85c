#pragma once
// Television records of the library: channels ("TV Channel %s (%s).tvlb", the library bit,
// "Media Type" "TV"), programmes (the programme bit 0x10000, a ".tvgd" name) and recording
// files ("File Type" "zks"/"zkv"), with the time rules of the guide.
// Rulings:
// - A channel's pseudo-file never exists on disk, so its record is found by name or made
//   directly in the file map (the library's add-file needs a file on disk).
// - Programme lookups by key read the library's file map; records are reached through the
//   lock-taking accessors.
// Thread: the UI thread; the XMLTV import may run on a worker (every record call locks).

#include <cstdint>

#include "core/DateTime.h"
#include "core/WString.h"

class CMediaFile;
class CMediaInfoArray;
class HVDB;

inline constexpr uint32_t kProgramFlag = 0x10000;
inline constexpr uint32_t kLibraryFlag = 0x1;
// A programme runs at an instant within this tolerance (seconds).
inline constexpr int kTVTimeToleranceSeconds = 60;
inline constexpr double kSecondsPerDay = 86400.0;

CWString GetTVChannelFileName(const CWString& strChannel, const CWString& strInputType);
// "<channel key> <y>-<m>-<d>, <h>:<m>:<s>.tvgd" without leading zeros.
CWString GetTVProgramFileName(int nChannelKey, const CDateTime& start);
// The part of the programme's file name after its channel key.
CWString GetTVProgramFileNameTail(const CDateTime& start);

bool AddTVChannel(const CWString& strChannel, const CWString& strName, const CWString& strInputType,
                  HVDB* pDatabase = nullptr);
// The channel records: broken and duplicate records leave the library when unfiltered.
bool GetTVChannels(CMediaInfoArray& list, bool bSortByName, const CWString& strFilter, HVDB* pDatabase = nullptr);
CMediaFile* FindTVChannelRecord(const CWString& strChannel, const CWString& strInputType, HVDB* pDatabase = nullptr);
// The first channel of that "Name" (and input type, when given); strChannel and strInputType
// receive its "TV Channel" and "TV Tuner Input Type".
bool FindTVChannelByName(const CWString& strName, CWString& strChannel, CWString& strInputType,
                         HVDB* pDatabase = nullptr);
// A library video of the genre "TV Recordings" exists.
bool HasTVRecordings(HVDB* pDatabase = nullptr);

bool IsTVChannelOrProgram(CMediaFile* pRecord);
bool IsTVProgram(CMediaFile* pRecord);
bool IsTVRecordingFile(CMediaFile* pRecord);

// pAdded (may be null) receives the record's key.
bool AddTVProgram(int nChannelKey, int64_t nSeconds, const CWString& strTitle, const CWString& strDescription,
                  CMediaInfoArray* pAdded, const CDateTime& start, HVDB* pDatabase = nullptr);
// Every programme record; with a window (both non-zero) those overlapping it by more than
// 300 s. pChannels (may be null or empty) limits the channels. Ordered by programme order.
bool GetTVPrograms(const CMediaInfoArray* pChannels, CMediaInfoArray& list, const CDateTime& windowStart,
                   const CDateTime& windowEnd, bool bOrder, HVDB* pDatabase = nullptr);
// Start rounded to the minute (seconds >= 30 round up unless the minute is 59), end = start
// + "Duration" seconds. A null record gives 0 and 0.
bool GetTVProgramTimes(CMediaFile* pRecord, CDateTime& start, CDateTime& end);
// The start rounding alone.
CDateTime RoundProgramStart(const CDateTime& date);
bool IsTVProgramShowing(CMediaFile* pRecord, const CDateTime& now);
// Times and the showing flag against the television's clock.
bool GetTVProgramShowing(CMediaFile* pRecord, CDateTime& start, CDateTime& end, bool& bShowing);
// The programme starts later, within that many minutes.
bool IsTVProgramStartingWithin(CMediaFile* pRecord, double dMinutes);
CMediaFile* GetTVProgramChannel(CMediaFile* pProgram, HVDB* pDatabase = nullptr);
CWString GetTVProgramChannelName(CMediaFile* pProgram, HVDB* pDatabase = nullptr);
// The programme whose start lies nearest the time of day (by week: day and time of the week);
// null for an empty list or, with a limit of 0 or more hours, when the nearest lies further.
CMediaFile* FindNearestTVProgram(const CMediaInfoArray& list, bool bByWeek, double dLimitHours, const CDateTime& time);
// "Showing" or the start's time of day.
CWString GetTVProgramTimeText(CMediaFile* pRecord);
// The duration of a programme or recording; a recording adds its size or "missing".
CWString GetTVItemDetailText(CMediaFile* pRecord);

// How range B lies against range A with a tolerance (seconds): 1 before, 2 after, 3 began
// before and ends inside, 4 runs past A's end, 5 inside; the overlap in seconds for 3-5.
struct STimeRangeRelation {
    int nRelation = 0;
    double dOverlapSeconds = 0;
};
STimeRangeRelation CompareTimeRanges(const CDateTime& startA, const CDateTime& endA, const CDateTime& startB,
                                     const CDateTime& endB, double dToleranceSeconds);

// The television's clock: the local time now.
CDateTime GetCurrentTimeAsDate();
