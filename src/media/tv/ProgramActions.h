#pragma once
// The numbered programme actions (1 watch, 2 record, 3 configure the recording, 4 cancel it,
// 5 delete the recorded file, 6 record or cancel), their labels and availability, and the two
// ways a programme or a channel becomes a recording rule at once.
// Ruling: the time to a recording's start is kept in 64-bit milliseconds.
// Thread: the UI thread.

#include "core/WString.h"

class CMediaFile;
class CTVPlayer;
class CTVRecordingDatabase;

enum ETVProgramAction {
    eActionNone = 0,
    eActionWatch = 1,
    eActionRecord = 2,
    eActionConfigure = 3,
    eActionCancel = 4,
    eActionDelete = 5,
    eActionToggle = 6,
};

// A rule other than a cancelled showing covers the programme.
bool IsTVProgramScheduled(CTVRecordingDatabase& database, CMediaFile* pProgram);
CWString GetTVProgramActionText(CTVRecordingDatabase& database, int nAction, CMediaFile* pProgram);
int IsTVProgramActionAvailable(CTVRecordingDatabase& database, CMediaFile* pProgram, int nAction);
int IsTVChannelActionAvailable(CTVRecordingDatabase& database, CMediaFile* pChannel, int nAction);
// Adds and saves a type 1 rule; with a player, records at once when the start (less 30 s)
// has passed. 0 without a record.
int RecordTVProgram(CTVRecordingDatabase& database, CMediaFile* pProgram, CTVPlayer* pPlayer);
// Adds and saves a type 2 rule from this minute (less 30 s) for 1 h (mode 3: 2 h, 4: 3 h)
// and 30 s; with a player, records at once.
int RecordTVChannelTimeSlot(CTVRecordingDatabase& database, CMediaFile* pChannel, int nMode, CTVPlayer* pPlayer);
