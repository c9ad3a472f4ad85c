/*
 * Decides what can be done with a programme, a recorded file or a channel, and carries it out. The
 * decisions combine three facts: the programme's times against the clock, whether a rule covers
 * it, and whether the record is itself a recording. DoTVProgramAction plays, deletes or passes the
 * work to an installed wizard runner, which must be set first for the recording actions to have an
 * effect. RecordTVProgram and RecordTVChannelTimeSlot skip the wizard, write a rule straight to
 * the database and may start the player. GetTVGuideList builds the guide's list from broadcasts or
 * from recordings.
 */
#include "media/tv/ProgramActions.h"

#include <cmath>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "media/tv/RecordingRules.h"
#include "media/tv/TVCommands.h"
#include "media/tv/TVInstall.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVPlayer.h"
#include "media/tv/TVRecords.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"
#include "system/files/PathText.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

// Date values count days, so a difference of two dates times this gives milliseconds, and a
// padding divided by it can be subtracted from a date.
constexpr double kMillisecondsPerDay = 86400000.0;
constexpr int64_t kPaddingMs = 30000;

// The rule found may be of the cancelled type, so covered is wider than scheduled;
// IsTVProgramScheduled makes that distinction.
CTVRecordingRulePtr CoveringRule(CTVRecordingDatabase& database, CMediaFile* pProgram)
{
    return pProgram ? database.FindRuleForProgram(pProgram->GetKey()) : nullptr;
}

// A failed save is only logged: the rule stays in the database object and the callers carry on.
void SaveRules(CTVRecordingDatabase& database)
{
    if (!database.Save())
        LogLine(eLogTV, u"SaveRules", u"The recording rules could not be saved to %s", database.GetFilePath());
}

FRunTVRecordingWizard g_fnRunWizard;

constexpr double kHalfHourDays = 30.0 / 1440.0;

// Over and not covered by any rule: nothing is left to do with it.
bool IsOverWithoutRule(CTVRecordingDatabase& database, CMediaFile* pRecord)
{
    CDateTime start;
    CDateTime end;
    (void)GetTVProgramTimes(pRecord, start, end);
    return GetCurrentTimeAsDate().GetValue() > end.GetValue() && !CoveringRule(database, pRecord);
}

// The result tells whether the user agreed, not how DeleteFiles ended. The notification is posted
// so that the guide can catch up with the change.
bool DeleteRecordedProgram(CMediaFile* pRecord)
{
    const CWString strText =
        CWString::FormatNew(Translate(u"This will permanently delete the program '%s' from disk.\r\n\r\n").GetString(),
                            pRecord->GetString(u"Name").GetString()) +
        Translate(u"Are you sure you want to continue?");
    if (AskMessageBox(strText, Translate(u"Confirm Delete Program"), MB_YESNO, IDYES) != IDYES)
        return false;
    CMediaInfoArray files(GetHVDB());
    files.Append(pRecord->GetKey());
    CHVToolsCore* pTools = GetToolsCore();
    if (pTools)
        (void)pTools->DeleteFiles(files, nullptr, true, false, false, CWString(), kDeleteFilesFromDisk);
    (void)PostHVCommandArgs(HVC_NOTIFY_TV_GUIDE_CHANGED, 0);
    return true;
}

} // namespace

// Works in one of two ways: without bRecordings it asks for the broadcasts of a time window, with
// it the list starts from the library and gains what is being recorded now. The search is applied
// last, to either result.
bool GetTVGuideList(CTVRecordingDatabase& database, CMediaInfoArray& list, const CMediaInfoArray* pChannels,
                    bool bWholeWeek, bool bRecordings, const CWString& strSearch, CDateTime& windowEnd,
                    bool bNewestFirst, CDateTime windowStart)
{
    list.Clear();
    if (windowStart.GetValue() == 0) {
        const double dNow = GetCurrentTimeAsDate().GetValue();
        // Counts whole half hours and converts back to days, so 10:47 becomes 10:30. The small
        // addition guards the exact boundary: at 10:30 the division may come out just below a
        // whole number, and floor would then fall back to 10:00.
        windowStart = CDateTime(std::floor(dNow / kHalfHourDays + 1e-9) * kHalfHourDays);
    }
    const double dHours = (bWholeWeek || bRecordings || !strSearch.IsEmpty()) ? 168.0 : 12.0;
    if (!bRecordings) {
        windowEnd = CDateTime(windowStart.GetValue() + dHours / 24.0);
        (void)GetTVPrograms(pChannels, list, windowStart, windowEnd, true);
    } else {
        // The list's own database comes first, because keys are only meaningful within one
        // database. With none at all the result is still true, with an empty list.
        HVDB* pDatabase = list.GetDatabase() ? list.GetDatabase() : GetHVDB();
        if (!pDatabase)
            return true;
        const CWString strField = u"Genre";
        const CWString strGenre = u"TV Recordings";
        CMediaInfoArray::FillFromFileMap(list, pDatabase->GetFileMap(), kLibraryFlag, &strField, &strGenre);
        // Runs from the end so that RemoveAt does not shift entries that are still to be visited.
        for (int i = list.GetCount() - 1; i >= 0; --i) {
            CMediaFile* pRecord = list.GetFileAt(i);
            if (!pRecord || pRecord->GetString(u"Media Type").CompareNoCase(u"Video") != 0)
                (void)list.RemoveAt(i);
        }
        const CDateTime now = GetCurrentTimeAsDate();
        // A start in the past is raised to now, since only programmes still showing can be added
        // below.
        if (windowStart.GetValue() < now.GetValue())
            windowStart = now;
        // A third of a day, 8 hours, is fetched, but the loop keeps only programmes showing now
        // that have a rule not cancelled; later ones drop out there.
        CMediaInfoArray programmes(pDatabase);
        (void)GetTVPrograms(pChannels, programmes, windowStart, CDateTime(windowStart.GetValue() + 1.0 / 3.0), true);
        for (int i = 0; i < programmes.GetCount(); ++i) {
            CMediaFile* pProgram = programmes.GetFileAt(i);
            if (IsTVProgramShowing(pProgram, now) && IsTVProgramScheduled(database, pProgram))
                list.Append(pProgram->GetKey());
        }
        list.SortByText(bNewestFirst ? u"[Date]-d,[Name]" : u"[Date],[Name]", false);
    }
    if (!strSearch.IsEmpty())
        list.FilterBySearch(strSearch, -1, nullptr);
    return true;
}

// The order of the tests matters. A recording file is checked first, because its broadcast is
// normally over and the next test would give it no action. A programme on air gives Watch even
// when a rule covers it. One that is over but has a rule falls through to Configure.
int GetTVProgramDefaultAction(CTVRecordingDatabase& database, CMediaFile* pRecord)
{
    if (!pRecord)
        return eActionNone;
    if (IsTVRecordingFile(pRecord))
        return eActionWatch;
    if (IsOverWithoutRule(database, pRecord))
        return eActionNone;
    if (IsTVProgramShowing(pRecord, GetCurrentTimeAsDate()))
        return eActionWatch;
    return CoveringRule(database, pRecord) ? eActionConfigure : eActionRecord;
}

// The runner is shared by the whole program and replaces the one before; an empty function turns
// the wizard actions off.
void SetTVRecordingWizardRunner(FRunTVRecordingWizard fnRun)
{
    g_fnRunWizard = std::move(fnRun);
}

// Passes no programme, which tells the runner to work from the channel; without a runner the
// result is 0.
int RunTVRecordingWizard(CMediaFile* pChannel, int nAction)
{
    return g_fnRunWizard ? g_fnRunWizard(nullptr, pChannel, nAction) : 0;
}

bool DoTVProgramAction(CTVRecordingDatabase& database, CMediaFile* pRecord, int nAction)
{
    if (!pRecord)
        return false;
    // -1 is resolved before the switch. If the default turns out to be eActionNone, the switch
    // ends in its default branch and returns false.
    if (nAction == -1)
        nAction = GetTVProgramDefaultAction(database, pRecord);
    switch (nAction) {
    case eActionWatch: {
        CTVDeviceManager* pManager = GetTVDeviceManager(true);
        // A recorded file plays in the current zone; for a broadcast the best that can be done is
        // to tune to its channel, whatever is showing there at the moment.
        if (IsTVRecordingFile(pRecord)) {
            CHVPlayerCore* pPlayer = GetPlayerCore();
            CPlayerZone* pZone = pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
            if (!pZone)
                return false;
            CMediaInfoArray files(GetHVDB());
            files.Append(pRecord->GetKey());
            PlayFilesInZone(pZone, files, kInsertReplace, false, true, true, pRecord->GetKey());
            return true;
        }
        return pManager && pManager->PlayTVChannel(GetTVProgramChannel(pRecord));
    }
    case eActionRecord:
    case eActionConfigure:
    case eActionCancel:
    case eActionToggle:
        // A finished programme is refused only when no rule covers it, so an existing rule can
        // still be opened after the broadcast.
        if (IsOverWithoutRule(database, pRecord)) {
            ShowMessageBox(Translate(u"This program has already finished."), Translate(u"Information"));
            return false;
        }
        return g_fnRunWizard && g_fnRunWizard(pRecord, nullptr, nAction) != 0;
    case eActionDelete:
        return DeleteRecordedProgram(pRecord);
    default:
        return false;
    }
}

bool IsTVProgramScheduled(CTVRecordingDatabase& database, CMediaFile* pProgram)
{
    const CTVRecordingRulePtr spRule = database.FindRuleForProgram(pProgram ? pProgram->GetKey() : -1);
    // A cancelled rule counts as not scheduled, so the toggle action is labelled Record again
    // after a showing was cancelled.
    return spRule && spRule->GetType() != eRuleCancelled;
}

CWString GetTVProgramActionText(CTVRecordingDatabase& database, int nAction, CMediaFile* pProgram)
{
    switch (nAction) {
    case eActionWatch:
        return Translate(u"Watch");
    case eActionRecord:
        return Translate(u"Record");
    case eActionConfigure:
        return Translate(u"Configure Recording");
    case eActionCancel:
        return Translate(u"Cancel Recording");
    case eActionDelete:
        return Translate(u"Delete");
    case eActionToggle:
        return Translate(IsTVProgramScheduled(database, pProgram) ? u"Cancel Recording" : u"Record");
    default:
        return CWString();
    }
}

int IsTVProgramActionAvailable(CTVRecordingDatabase& database, CMediaFile* pProgram, int nAction)
{
    if (!pProgram)
        return 0;
    CDateTime start;
    CDateTime end;
    (void)GetTVProgramTimes(pProgram, start, end);
    // The clock is read once, so the tests below judge the same moment.
    const double dNow = GetCurrentTimeAsDate().GetValue();
    const bool bEnded = dNow > end.GetValue();
    const bool bRecording = IsTVRecordingFile(pProgram);
    const bool bCovered = CoveringRule(database, pProgram) != nullptr;
    switch (nAction) {
    case eActionWatch:
        // Watch is also offered shortly before the start. The difference in days times 1440 gives
        // minutes, so a programme starting in 14 minutes qualifies and one starting in exactly 15
        // does not.
        return bRecording || IsTVProgramShowing(pProgram, CDateTime(dNow)) ||
               (dNow < start.GetValue() && (start.GetValue() - dNow) * 1440 < 15);
    case eActionRecord:
        return !bCovered && !bEnded;
    case eActionConfigure:
        return bCovered;
    case eActionCancel:
        return bCovered && !bEnded;
    case eActionDelete:
        return bRecording;
    case eActionToggle:
        return !bEnded && !bRecording;
    default:
        return 0;
    }
}

// A channel can always be recorded. Cancel needs a manual rule on that very channel, and rules
// with a parent are passed over.
int IsTVChannelActionAvailable(CTVRecordingDatabase& database, CMediaFile* pChannel, int nAction)
{
    if (!pChannel)
        return 0;
    if (nAction == eActionRecord)
        return 1;
    if (nAction != eActionCancel)
        return 0;
    for (const CTVRecordingRulePtr& spRule : database.GetAll())
        if (spRule->nParentID == 0 && spRule->GetType() == eRuleManual &&
            spRule->GetInt(u"Subscription Channels", -1) == pChannel->GetKey())
            return 1;
    return 0;
}

int RecordTVProgram(CTVRecordingDatabase& database, CMediaFile* pProgram, CTVPlayer* pPlayer)
{
    if (!pProgram)
        return 0;
    auto spRule = std::make_shared<CTVRecordingRule>();
    spRule->SetInt(u"Type", eRuleProgram);
    spRule->SetInt(u"Program Database Key", pProgram->GetKey());
    spRule->SetInt(u"Extend Before Milliseconds", kPaddingMs);
    spRule->SetInt(u"Extend After Milliseconds", kPaddingMs);
    spRule->strName = pProgram->GetString(u"Name");
    (void)database.AddRule(spRule);
    SaveRules(database);
    if (pPlayer) {
        CDateTime start;
        CDateTime end;
        (void)GetTVProgramTimes(pProgram, start, end);
        // Works out how long it is until the padded start. For a 20:00:00 start the padded one is
        // 19:59:30: at 19:50:00 the remainder is 570000 ms and only the rule is kept, while at
        // 19:59:40 it is -10000 and the player starts at once.
        const double dPadded = start.GetValue() - kPaddingMs / kMillisecondsPerDay;
        const int64_t nRemaining = static_cast<int64_t>((dPadded - GetCurrentTimeAsDate().GetValue()) *
                                                        kMillisecondsPerDay);
        CMediaFile* pChannel = GetTVProgramChannel(pProgram);
        if (nRemaining <= 0)
            (void)pPlayer->Record(pChannel ? pChannel->GetKey() : 0, spRule->strName, spRule->nID,
                                  pProgram->GetString(u"Description"), nRemaining, -1);
    }
    return 1;
}

int RecordTVChannelTimeSlot(CTVRecordingDatabase& database, CMediaFile* pChannel, int nMode, CTVPlayer* pPlayer)
{
    if (!pChannel)
        return 0;
    // One reading of the clock feeds the name, the start and the remainder, so they agree even if
    // the minute changes meanwhile.
    const CDateTime now = GetCurrentTimeAsDate();
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
    (void)now.GetParts(nYear, nMonth, nDay, nHour, nMinute, nSecond);
    // Seconds are dropped, then the padding is taken off: pressing at 14:25:40 gives 14:25:00 and
    // finally 14:24:30. The name is made in between, so it shows 14:25.
    CDateTime start;
    (void)start.SetParts(nYear, nMonth, nDay, nHour, nMinute, 0);
    CWString strName = pChannel->GetString(u"Name") + u" " + start.Format(u"%x %H:%M");
    // The date and time text brings in characters such as the colon, which the safe form of the
    // name must not carry.
    strName = MakeSafePath(strName, eSafeName);
    start = CDateTime(start.GetValue() - kPaddingMs / kMillisecondsPerDay);
    // Only the leading padding is added to the length. For one hour that is 3630000 ms, so a start
    // of 14:24:30 ends at 15:25:00. Modes other than 3 and 4 get the one hour.
    const int64_t nDuration = (nMode == 3 ? 7200000 : nMode == 4 ? 10800000 : 3600000) + kPaddingMs;
    auto spRule = std::make_shared<CTVRecordingRule>();
    spRule->SetInt(u"Type", eRuleManual);
    spRule->SetDate(u"Subscription Time Start Time", start.GetValue());
    spRule->SetInt(u"Subscription Time Duration Milliseconds", nDuration);
    spRule->SetInt(u"Subscription Channels", pChannel->GetKey());
    spRule->strName = strName;
    (void)database.AddRule(spRule);
    SaveRules(database);
    if (pPlayer) {
        // The start lies at least 30 seconds back, so the remainder is negative here: -70000 in
        // the case of 14:25:40. A given player therefore starts recording at once.
        const int64_t nRemaining = static_cast<int64_t>((start.GetValue() - now.GetValue()) * kMillisecondsPerDay);
        if (nRemaining <= 0)
            (void)pPlayer->Record(pChannel->GetKey(), strName, spRule->nID, CWString(), nRemaining, -1);
    }
    return 1;
}
