/*
 * Runs one tuner: it creates the tuner control when first needed, counts its users and turns the
 * tuner off when the last reference is released. Watch and Record take a reference and keep it on
 * success, and stopping a recording gives one back. GetStatus combines the control's own state
 * with the error and time-out marks that the control's events leave behind. The stay-awake count
 * and the two callbacks are shared by all players.
 */
#include "media/tv/TVPlayer.h"

#include "core/Clock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/PowerService.h"
#include "media/tv/ProgramActions.h"
#include "media/tv/TVCommands.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

// The count starts over when a recording starts, so only time-outs without a success between them
// add up.
constexpr int kTimeOutsBeforeError = 3;

// Number of players that hold the machine awake, not of recordings. A player adds at most one,
// guarded by its m_bHoldsStayAwake.
int g_nStayAwake = 0;

// Consent means that the button returned carries the translated "OK" text; any other answer counts
// as a refusal. The box has a 60-second limit.
bool AskSwitchChannel(const CWString& strText)
{
    SMessageBoxRequest request;
    request.m_strText = strText.GetString();
    request.m_strCaption = Translate(u"Television").GetString();
    request.m_astrButtons = {Translate(u"OK").GetString(), Translate(u"Cancel").GetString()};
    request.m_strDefaultButton = request.m_astrButtons[0];
    request.m_strCancelButton = request.m_astrButtons[1];
    request.m_nTimeoutMs = 60000;
    return ShowMessageBoxRequest(request).m_strButton == request.m_astrButtons[0];
}

CTVPlayer::FConfirmSwitch g_fnConfirm = AskSwitchChannel;
// Stays null until SetCancelRecording supplies a function, so Record tests it before the call.
CTVPlayer::FCancelRecording g_fnCancel = nullptr;

// Compares with the control's untranslated state words. Unknown or empty text counts as idle;
// error and timed-out never come from here, as GetStatus sets them from its own marks.
int StateOfText(const CWString& strState)
{
    if (strState == u"Watching")
        return eTVWatching;
    if (strState == u"WatchingAndRecording")
        return eTVWatchingAndRecording;
    if (strState == u"Recording")
        return eTVRecording;
    if (strState == u"Scanning")
        return eTVScanning;
    return eTVIdle;
}

// A key counts only if its record has a "TV Channel" value. A key that leads to some other library
// file is treated like a missing channel.
CMediaFile* ChannelRecordOfKey(int nKey)
{
    HVDB* pDatabase = GetHVDB();
    CMediaFile* pRecord = pDatabase ? pDatabase->GetFileMap()->GetFile(nKey) : nullptr;
    return pRecord && !pRecord->GetString(u"TV Channel").IsEmpty() ? pRecord : nullptr;
}

} // namespace

CWString GetTVStateName(int nState)
{
    // The state number is the index, so the names must stay in the order of the state values.
    // Numbers outside the table give "Undefined".
    static constexpr const char16_t* kNames[] = {u"Idle",      u"Watching", u"Watching & Recording",
                                                 u"Recording", u"Scanning", u"Error"};
    if (nState < 0 || nState >= static_cast<int>(std::size(kNames)))
        return Translate(u"Undefined");
    return Translate(kNames[nState]);
}

CTVPlayer::CTVPlayer(const STunerDevice& device) : m_device(device)
{
    // Numbers start at 1 and are not used again while the program runs, so an id kept after its
    // player has gone can't find a different one.
    static int s_nLastId = 0;
    m_nId = ++s_nLastId;
}

// The stay-awake hold is separate from the control, and DestroyTVCtrl does not give it up. A
// player destroyed in the middle of a recording has to return it here, or the machine would be
// kept awake for good.
CTVPlayer::~CTVPlayer()
{
    DestroyTVCtrl();
    if (m_bHoldsStayAwake && --g_nStayAwake <= 0) {
        g_nStayAwake = 0;
        GetPowerService().SetStayAwake(false);
    }
}

// Null brings back the built-in message box, so g_fnConfirm can be called without a test.
void CTVPlayer::SetConfirmSwitch(FConfirmSwitch fnConfirm)
{
    g_fnConfirm = fnConfirm ? fnConfirm : AskSwitchChannel;
}

void CTVPlayer::SetCancelRecording(FCancelRecording fnCancel)
{
    g_fnCancel = fnCancel;
}

int CTVPlayer::GetStayAwakeCount()
{
    return g_nStayAwake;
}

// Does nothing when the control exists, so it can be called before each use. It takes no
// reference; AddRef does that.
bool CTVPlayer::CreateTVCtrl()
{
    if (m_spControlWnd)
        return true;
    std::unique_ptr<ITVControl> spControl = CreateTVControl(m_device);
    if (!spControl)
        return false;
    m_spControlWnd = std::make_unique<CTVControlHostWnd>(std::move(spControl));
    ITVControl* const pControl = m_spControlWnd->GetControl();
    // A zone set before the control existed was kept in m_nZone and reaches the control here.
    pControl->SetProperty(u"Zone", CWString::FormatNew(u"%d", m_nZone));
    pControl->SetProperty(m_device.bDigital ? u"DigitalTVDevice" : u"AnalogTVDevice", m_device.strFriendlyName);
    pControl->SetProperty(m_device.bDigital ? u"DigitalTVDevicePath" : u"AnalogTVDevicePath",
                          m_device.strSerializedName);
    // The control gets a plain pointer to this player, set after the zone and device properties.
    // The destructor removes the control first, so the pointer does not outlive the player.
    pControl->SetEventSink(this);
    return true;
}

// Ends the control whatever its reference count. Clearing the status also forgets the channel and
// the rule, which lets FindTVPlayer match this player to any channel again.
void CTVPlayer::DestroyTVCtrl()
{
    CLogScope scope(eLogTV, u"CTVPlayer::DestroyTVCtrl");
    if (m_spControlWnd) {
        LogLine(eLogTV, u"CTVPlayer::DestroyTVCtrl", u"calling TurnOffTV");
        m_spControlWnd->GetControl()->TurnOffTV();
        m_spControlWnd.reset();
    }
    m_pListener = nullptr;
    std::lock_guard lock(m_lock);
    m_status = CTVStatus();
}

// Gives access without a reference, so the pointer is good only until the control is destroyed.
// Null means that there is none or that it could not be made.
ITVControl* CTVPlayer::GetTVCtrl(bool bCreate)
{
    if (bCreate)
        (void)CreateTVCtrl();
    return GetControl();
}

// Returns 0 when no control can be made, in which case nothing is to be released; otherwise the
// new count, to be matched by one Release.
int CTVPlayer::AddRef()
{
    std::lock_guard lock(m_lock);
    if (!CreateTVCtrl())
        return 0;
    return m_spControlWnd->AddRef();
}

int CTVPlayer::Release()
{
    // DestroyTVCtrl locks m_lock again while it is held here, so the mutex must allow the same
    // thread to lock it twice.
    std::lock_guard lock(m_lock);
    if (!m_spControlWnd)
        return 0;
    const int nRefCount = m_spControlWnd->Release();
    LogLine(eLogTV, u"CTVPlayer::Release", u"TV Control Release returned. RefCount=%d", nRefCount);
    // With one reference for watching and one for recording, the first Release leaves 1 and the
    // picture goes on; the second leaves 0 and turns the tuner off.
    if (nRefCount > 0)
        return nRefCount;
    DestroyTVCtrl();
    return 0;
}

// Fails without a control instead of creating one. From here on the listener sees the control's
// events before the player does.
bool CTVPlayer::AttachToWindow(intptr_t hWindow, ITVEventListener* pListener)
{
    if (!GetControl())
        return false;
    GetControl()->SetVideoWindow(hWindow, true);
    m_pListener = pListener;
    return true;
}

bool CTVPlayer::DetachFromWindow()
{
    if (!GetControl())
        return false;
    GetControl()->SetVideoWindow(0, false);
    m_pListener = nullptr;
    return true;
}

// Takes the picture out of its window but keeps the listener, which DetachFromWindow removes.
void CTVPlayer::HideTVCtrl()
{
    if (ITVControl* pControl = GetControl())
        pControl->SetVideoWindow(0, false);
}

bool CTVPlayer::InvokeOwnerWindow(intptr_t hWindow)
{
    if (!CreateTVCtrl())
        return false;
    (void)GetControl()->SetOwnerWindow(hWindow);
    return true;
}

// The zone is remembered even without a control; CreateTVCtrl passes it on later.
void CTVPlayer::SetZone(int nZone)
{
    m_nZone = nZone;
    if (ITVControl* pControl = GetControl())
        pControl->SetProperty(u"Zone", CWString::FormatNew(u"%d", nZone));
}

// Error comes before time-out, and both hide what the control reports. In these two states the
// input type is empty, so a search for a certain type passes the player over. The caller gets a
// copy that later changes don't touch.
CTVStatus CTVPlayer::GetStatus()
{
    std::lock_guard lock(m_lock);
    CWString strInputType;
    // Whole minutes are compared: after 29 minutes 59 seconds the division gives 29 and the error
    // stands, at 30 minutes it is lifted. While it stands, the time-out count is held at 0.
    if (m_bError && (CClock::Get().GetTickCount64() - m_nErrorTicks) / 60000 < 30)
        m_nTimeOutCount = 0;
    else
        m_bError = false;
    if (m_bError) {
        m_status.nState = eTVError;
    } else if (m_bTimedOut) {
        m_status.nState = eTVRecordingTimedOut;
    } else if (ITVControl* pControl = GetControl()) {
        m_status.nState = StateOfText(pControl->GetProperty(u"TVState"));
        strInputType = pControl->GetProperty(u"TunerInputTypeNoAux");
    } else {
        // Without a control the configured input type is reported, so an idle tuner can still be
        // chosen by type.
        m_status.nState = eTVIdle;
        strInputType = GetConfiguredTunerInputType(m_device.strSerializedName, m_device.bDigital);
    }
    m_status.strTunerInputType = strInputType;
    return m_status;
}

// Calling this again while an error stands restarts its 30 minutes.
void CTVPlayer::SetError()
{
    m_bError = true;
    m_nErrorTicks = CClock::Get().GetTickCount64();
}

// Returns 1 once the start has been handed to the control, and 0 otherwise. The reference taken at
// the top stays with the recording on success, for StopRecordingInternal to release; the exits
// after it give it back.
int CTVPlayer::Record(int nChannelKey, const CWString& strName, int nRuleID, const CWString& strDescription,
                      int64_t nStartOffsetMs, int nProgramKey)
{
    CLogScope scope(eLogTV, u"CTVPlayer::Record");
    if (AddRef() == 0)
        return 0;
    CMediaFile* pChannel = ChannelRecordOfKey(nChannelKey);
    // A missing channel record puts the player in the error state, while a refusal by the user
    // further down does not.
    if (!pChannel) {
        (void)Release();
        SetError();
        return 0;
    }
    const CWString strChannel = pChannel->GetString(u"TV Channel");
    const CWString strChannelName = pChannel->GetString(u"Name");
    LogLine(eLogTV, u"CTVPlayer::Record", u"Recording channel %s, name %s", strChannel, strName);
    (void)GetControl()->SetOwnerWindow(0);
    const CTVStatus status = GetStatus();
    // The user is asked only when a different channel is being watched. Recording the watched
    // channel itself needs no switch and goes ahead without a question.
    if (status.nState == eTVWatching && status.strChannel != strChannel) {
        const bool bAux = status.strChannel.Left(12) == u"Input Source";
        CMediaFile* pCurrent = FindTVChannelRecord(status.strChannel,
                                                   bAux ? Translate(u"AuxIn") : status.strTunerInputType);
        const CWString strCurrent = pCurrent ? pCurrent->GetString(u"Name") : status.strChannel;
        const CWString strText = CWString::FormatNew(
            Translate(u"You are currently watching channel %s.\n\r\n\rClick \"OK\" to switch to channel %s and begin "
                      u"recording \"%s\".\n\rClick \"Cancel\" to cancel recording.")
                .GetString(),
            strCurrent.GetString(), strChannelName.GetString(), strName.GetString());
        // A refusal also cancels the programme under its rule, so the schedule does not go on
        // holding a recording the user has turned down.
        if (!g_fnConfirm(strText)) {
            (void)Release();
            if (g_fnCancel)
                g_fnCancel(nRuleID, nProgramKey);
            return 0;
        }
    }
    // For the name "News", the description "Late" and rule 12 the tag is "scheduler|News|Late|12".
    const CWString strTag = u"scheduler|" + strName + u"|" + strDescription + u"|" +
                            CWString::FormatNew(u"%d", nRuleID);
    {
        // The status is filled in before the start, so an event raised during StartRecording
        // already finds the right channel and rule. The lock covers these writes only and is not
        // held during the call.
        std::lock_guard lock(m_lock);
        m_status.strChannel = strChannel;
        m_status.nRecordingRuleID = nRuleID;
        m_status.nProgramKey = nProgramKey;
    }
    GetControl()->StartRecording(strChannel + u"|" + strChannelName, nStartOffsetMs, strTag);
    // A second Record on the same player must not count twice, since one stop gives up one hold.
    // The power service is called only when the shared count goes from 0 to 1.
    if (!m_bHoldsStayAwake) {
        m_bHoldsStayAwake = true;
        if (++g_nStayAwake == 1)
            GetPowerService().SetStayAwake(true);
    }
    (void)PostHVCommandArgs(HVC_TV_RECORDING_STARTED, 0);
    return 1;
}

// The control is told to stop before Release, which may destroy it and clear the status. If the
// zone is still watching, its reference keeps the control alive.
void CTVPlayer::StopRecordingInternal()
{
    CLogScope scope(eLogTV, u"CTVPlayer::StopRecordingInternal");
    LogLine(eLogTV, u"CTVPlayer::StopRecordingInternal", u"Stop recording %s", m_status.strChannel);
    if (ITVControl* pControl = GetControl())
        pControl->StopRecording();
    LogLine(eLogTV, u"CTVPlayer::StopRecordingInternal", u"Releasing");
    (void)Release();
    if (m_bHoldsStayAwake) {
        m_bHoldsStayAwake = false;
        // With two players recording, the first stop takes the count from 2 to 1 and the machine
        // stays awake; the second reaches 0 and lets it sleep.
        if (--g_nStayAwake <= 0) {
            g_nStayAwake = 0;
            GetPowerService().SetStayAwake(false);
        }
    }
    (void)PostHVCommandArgs(HVC_TV_RECORDING_STOPPED, 0);
}

// Returns 1 even when there was nothing to stop. A timed-out or failed recording hides the
// recording state and is not stopped here; ClearRecordingError handles it.
int CTVPlayer::StopRecording()
{
    const int nState = GetStatus().nState;
    if (GetControl() && (nState == eTVRecording || nState == eTVWatchingAndRecording))
        StopRecordingInternal();
    return 1;
}

// Does not ask for the state, because the time-out mark hides the real one. The error mark is left
// alone and runs out in GetStatus.
void CTVPlayer::ClearRecordingError()
{
    CLogScope scope(eLogTV, u"CTVPlayer::ClearRecordingError");
    if (GetControl())
        StopRecordingInternal();
    m_bTimedOut = false;
}

// An auxiliary input belongs to the analog device whose friendly name appears in the channel text.
// Other channels need exactly the input type that GetStatus reports.
bool CTVPlayer::CanServe(const CWString& strInputType, const CWString& strChannel)
{
    if (strInputType == Translate(u"AuxIn") && strChannel.Left(12) == u"Input Source")
        return !m_device.bDigital && strChannel.Find(m_device.strFriendlyName) >= 1;
    return GetStatus().strTunerInputType == strInputType;
}

bool CTVPlayer::Watch(int nChannelKey)
{
    CMediaFile* pChannel = ChannelRecordOfKey(nChannelKey);
    // The channel is tested first, so an unknown key does not create a control. On success the
    // reference is kept for as long as the channel is watched.
    if (!pChannel || AddRef() == 0)
        return false;
    const CWString strChannel = pChannel->GetString(u"TV Channel");
    if (!GetControl()->Watch(strChannel + u"|" + pChannel->GetString(u"Name"))) {
        (void)Release();
        return false;
    }
    std::lock_guard lock(m_lock);
    m_status.strChannel = strChannel;
    return true;
}

// Modes 0 and 1 look for the programme now on air and record that. Without one they become mode 2,
// a time slot on the channel; other modes go to the time slot directly. A player that is already
// recording, or has no control or channel record, gives 0.
int CTVPlayer::RecordWatched(int nMode, CTVRecordingDatabase& database)
{
    const CTVStatus status = GetStatus();
    // Channel records keep the input type's untranslated name.
    const CWString strInputType = status.strChannel.Left(12) == u"Input Source" ? CWString(u"AuxIn")
                                                                                : status.strTunerInputType;
    CMediaFile* pChannel = FindTVChannelRecord(status.strChannel, strInputType);
    if (!pChannel || !IsTVCtrlCreated() || status.nState == eTVRecording || status.nState == eTVWatchingAndRecording)
        return 0;
    if (nMode == 0 || nMode == 1) {
        // A list with this single channel limits the guide query to its programmes.
        CMediaInfoArray channels(pChannel->GetDatabase());
        channels.Append(pChannel->GetKey());
        CMediaInfoArray programmes(pChannel->GetDatabase());
        CDateTime windowEnd;
        (void)GetTVGuideList(database, programmes, &channels, false, false, CWString(), windowEnd, false, CDateTime());
        const double dNow = GetCurrentTimeAsDate().GetValue();
        for (int i = 0; i < programmes.GetCount(); ++i) {
            CDateTime start;
            CDateTime end;
            (void)GetTVProgramTimes(programmes.GetFileAt(i), start, end);
            // Both limits are strict: at 20:30 a programme from 20:00 to 21:00 matches, but at
            // exactly 21:00 neither it nor the one starting then does. The first match is taken.
            if (start.GetValue() < dNow && dNow < end.GetValue())
                return RecordTVProgram(database, programmes.GetFileAt(i), this);
        }
        nMode = 2;
    }
    return RecordTVChannelTimeSlot(database, pChannel, nMode, this);
}

void CTVPlayer::OnGenericCallback(int nType, const CWString& strValue)
{
    // A listener that returns true has dealt with the event, so the time-out count below does not
    // move.
    if (m_pListener && m_pListener->OnGenericCallback(nType, strValue))
        return;
    LogLine(eLogTV, u"CTVPlayer::OnGenericCallback", u"Type: %d, value %s", nType, strValue);
    if (nType == kTVCallbackRecordingStarted) {
        LogLine(eLogTV, u"CTVPlayer::OnGenericCallback", u"scheduled recording successfully started");
        m_nTimeOutCount = 0;
        return;
    }
    if (nType != kTVCallbackRecordingTimedOut)
        return;
    ++m_nTimeOutCount;
    LogLine(eLogTV, u"CTVPlayer::OnGenericCallback", u"Recording timed-out. State: %d, count: %d", m_status.nState,
            m_nTimeOutCount);
    // Set from the first time-out on, so GetStatus reports a timed-out recording until
    // ClearRecordingError is called. The first two time-outs go no further than this.
    m_bTimedOut = true;
    if (m_nTimeOutCount < kTimeOutsBeforeError)
        return;
    // The third time-out in a row marks the player as failed before the message appears, and the
    // count returns to 0 so that a later series again needs three.
    SetError();
    m_nTimeOutCount = 0;
    SMessageBoxRequest request;
    request.m_strText = (Translate(u"Recording failed to start for three consecutive tries.\r\n") +
                         Translate(u"Possible causes:\r\n") +
                         Translate(u"        1. Television station is inactive or has a low signal strength\r\n") +
                         Translate(u"        2. The television tuner device is not working properly"))
                            .GetString();
    request.m_strCaption = Translate(u"Television").GetString();
    request.m_nTimeoutMs = 10000;
    (void)ShowMessageBoxRequest(request);
}
