#include "media/tv/ProgramActions.h"

#include <cmath>

#include "library/storage/MediaFile.h"
#include "media/tv/RecordingRules.h"
#include "media/tv/TVPlayer.h"
#include "media/tv/TVRecords.h"
#include "system/files/PathText.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"

namespace {

constexpr double kMillisecondsPerDay = 86400000.0;
constexpr int64_t kPaddingMs = 30000;

CTVRecordingRulePtr CoveringRule(CTVRecordingDatabase& database, CMediaFile* pProgram)
{
    return pProgram ? database.FindRuleForProgram(pProgram->GetKey()) : nullptr;
}

void SaveRules(CTVRecordingDatabase& database)
{
    if (!database.Save())
        LogLine(eLogTV, u"SaveRules", u"The recording rules could not be saved to %s", database.GetFilePath());
}

} // namespace

bool IsTVProgramScheduled(CTVRecordingDatabase& database, CMediaFile* pProgram)
{
    const CTVRecordingRulePtr spRule = database.FindRuleForProgram(pProgram ? pProgram->GetKey() : -1);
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
    const double dNow = GetCurrentTimeAsDate().GetValue();
    const bool bEnded = dNow > end.GetValue();
    const bool bRecording = IsTVRecordingFile(pProgram);
    const bool bCovered = CoveringRule(database, pProgram) != nullptr;
    switch (nAction) {
    case eActionWatch:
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
    const CDateTime now = GetCurrentTimeAsDate();
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
    (void)now.GetParts(nYear, nMonth, nDay, nHour, nMinute, nSecond);
    CDateTime start;
    (void)start.SetParts(nYear, nMonth, nDay, nHour, nMinute, 0);
    CWString strName = pChannel->GetString(u"Name") + u" " + start.Format(u"%x %H:%M");
    strName = MakeSafePath(strName, eSafeName);
    start = CDateTime(start.GetValue() - kPaddingMs / kMillisecondsPerDay);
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
        const int64_t nRemaining = static_cast<int64_t>((start.GetValue() - now.GetValue()) * kMillisecondsPerDay);
        if (nRemaining <= 0)
            (void)pPlayer->Record(pChannel->GetKey(), strName, spRule->nID, CWString(), nRemaining, -1);
    }
    return 1;
}
