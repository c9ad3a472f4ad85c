#pragma once
// The numbered programme actions (1 watch, 2 record, 3 configure the recording, 4 cancel it,
// 5 delete the recorded file, 6 record or cancel), their labels and availability, and the two
// ways a programme or a channel becomes a recording rule at once.
// Ruling: the time to a recording's start is kept in 64-bit milliseconds.
// Thread: the UI thread.

#include <functional>

#include "core/DateTime.h"
#include "core/WString.h"

class CMediaFile;
class CMediaInfoArray;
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

// The guide's list: the programmes of the channels (null or empty: all) from the start (0: now
// rounded down to the half hour) for 12 hours, or a week for the whole week, the recordings or a
// search. With the recordings flag: the recorded shows plus what is showing and scheduled now,
// by date (newest first when asked) and name; windowEnd is then left alone.
bool GetTVGuideList(CTVRecordingDatabase& database, CMediaInfoArray& list, const CMediaInfoArray* pChannels,
                    bool bWholeWeek, bool bRecordings, const CWString& strSearch, CDateTime& windowEnd,
                    bool bNewestFirst, CDateTime windowStart);
// 0 nothing (over, no rule), 1 watch (showing, or a recording file), 3 configure (a rule records
// it), 2 record.
int GetTVProgramDefaultAction(CTVRecordingDatabase& database, CMediaFile* pRecord);
// Runs the record and subscribe wizard for a programme (or a channel) and an action.
using FRunTVRecordingWizard = std::function<int(CMediaFile* pProgram, CMediaFile* pChannel, int nAction)>;
void SetTVRecordingWizardRunner(FRunTVRecordingWizard fnRun);
int RunTVRecordingWizard(CMediaFile* pChannel, int nAction);
// Carries out the action (-1: the default one); false when nothing was done.
bool DoTVProgramAction(CTVRecordingDatabase& database, CMediaFile* pRecord, int nAction);
