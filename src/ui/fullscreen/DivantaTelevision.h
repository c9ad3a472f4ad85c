#pragma once
// What the full-screen interface asks of the television, which lies in an area above it: the
// kinds of record (a programme of the guide, a recording, a channel), whether a programme
// command can run now, its caption and running it (1 watch, 5 delete the recording, 6 record
// or cancel the recording: kDivantaTVWatch and its kin), and the three lists of the television
// level ("TV: Guide", "TV: Recordings", "TV: Channels"). The television sets them when it is
// installed; until then no record is of the television, no command runs and the lists are empty.
// Thread: the UI thread.

#include <functional>

#include "core/DateTime.h"
#include "core/WString.h"
#include "ui/main/mainmenus/FullScreenMenuSections.h"

class CMediaFile;
class CMediaInfoArray;

inline constexpr char16_t kDivantaTVGuideList[] = u"TV: Guide";
inline constexpr char16_t kDivantaTVRecordingsList[] = u"TV: Recordings";
inline constexpr char16_t kDivantaTVChannelsList[] = u"TV: Channels";

struct SDivantaTelevisionServices {
    std::function<bool(CMediaFile* pRecord)> fnIsTVChannelFile;
    std::function<bool(CMediaFile* pRecord)> fnIsTVChannelRecord;
    std::function<bool(CMediaFile* pRecord)> fnIsTVRecordingFile;
    // False when the record has no times.
    std::function<bool(CMediaFile* pRecord, CDateTime& start, CDateTime& end)> fnGetTVProgramTimes;
    std::function<bool(CMediaFile* pRecord, int nCommand)> fnCanExecuteTVProgramCommand;
    // True when it was done.
    std::function<bool(CMediaFile* pRecord, int nCommand)> fnExecuteTVProgramCommand;
    // The command's caption for the record.
    std::function<CWString(CMediaFile* pRecord, int nCommand)> fnFillTVProgramMenu;
    std::function<CDateTime()> fnGetCurrentTimeAsDate;
    // The library holds television recordings.
    std::function<bool()> fnHasTVRecordings;
    std::function<void(CMediaInfoArray& files)> fnFillTVChannelList;
    // The recordings (bRecordings), or the guide's programmes from the start on.
    std::function<void(CMediaInfoArray& files, bool bRecordings, const CDateTime& start)> fnFillTVProgramList;
    // A programme's row: its time ("Showing" while it runs), name and channel, and a planned
    // recording's mark.
    std::function<CWString(CMediaFile* pRecord)> fnGetTVProgramCaption;
    // A programme's or recording's length as the details show it.
    std::function<CWString(CMediaFile* pRecord)> fnGetTVDurationText;
};

// Empty functions keep the defaults.
void SetDivantaTelevisionServices(SDivantaTelevisionServices services);
// The defaults again.
void ResetDivantaTelevisionServices();
const SDivantaTelevisionServices& GetDivantaTelevisionServices();

// The list a television level shows first: the recordings when there are any, else the guide.
CWString GetDivantaTelevisionDefaultList();
// The files of the television list of that name (any other name: the guide from now on).
void FillDivantaTelevisionList(const CWString& strList, CMediaInfoArray& files);
