#pragma once
// What the full-screen interface asks of the television, which lies in an area above it: the
// kinds of record (a programme of the guide, a recording, a channel), whether a programme
// command can run now, its caption and running it (1 watch, 5 delete the recording, 6 record
// or cancel the recording: kDivantaTVWatch and its kin). The television sets them when it is installed; until then no
// record is of the television and no command runs.
// Thread: the UI thread.

#include <functional>

#include "core/DateTime.h"
#include "core/WString.h"
#include "ui/main/mainmenus/FullScreenMenuSections.h"

class CMediaFile;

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
};

// Empty functions keep the defaults.
void SetDivantaTelevisionServices(SDivantaTelevisionServices services);
// The defaults again.
void ResetDivantaTelevisionServices();
const SDivantaTelevisionServices& GetDivantaTelevisionServices();
