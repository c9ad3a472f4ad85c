/*
 * Runs two modal dialogs that set a recording level by measuring what the sound card records. The
 * first plays short pieces of an audio CD and hands a level search callbacks that measure a piece,
 * set the volume and move the progress bar; the search runs inside the Start click, and pumping
 * messages while a piece plays keeps Stop and the display timer working. The second records from a
 * chosen mixer source and lets a slow timer step its adjuster while a faster one refreshes the
 * figures. Both share the recorder preparation and the number format, and both stop the recorder
 * before they close.
 */
#include "disc/analog/AnalogVolumeDlgs.h"

#include "disc/lookup/CdManager.h"
#include "platform/base/Time.h"
#include "platform/controls/Button.h"
#include "platform/controls/ProgressBar.h"
#include "platform/controls/Trackbar.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "system/window/MessagePump.h"
#include "ui/main/commands/DialogTexts.h"

namespace {

constexpr int kPieceMs = 4000;
constexpr int kPlayPollMs = 20;
constexpr UINT_PTR kDisplayTimer = 1;
constexpr UINT kDisplayMs = 1000;
// Timer ids belong to a window, so this may equal kDisplayTimer: the two ids are used by different
// dialogs.
constexpr UINT_PTR kAdjustTimer = 1;
constexpr UINT_PTR kShowTimer = 2;
constexpr UINT kAdjustMs = 3000;
constexpr UINT kShowMs = 1000;
constexpr int kShownAfterSamples = 10000;
constexpr int kAdjustShownAfterSamples = 20000;
constexpr int kProgressEnd = 88;

void PrepareRecorder(IRecorderControl& recorder, int nDevice)
{
    recorder.SetRecorderOptionB(1, 0, 0);
    recorder.SetRecorderOptionA(1);
    recorder.SelectInputDevice(nDevice);
}

// Gives two decimals and no unit, so 3.14159 becomes "3.14"; the loudness figures in decibels use
// it too.
CWString Percent(double dValue)
{
    return CWString::FormatNew(u"%4.2f", dValue);
}

} // namespace

// ---- Analog CD Rip (Copy) Volume Setting

CAnalogCopyVolumeDlg::CAnalogCopyVolumeDlg(ICdManager& cd, CWnd* pParentWnd)
    : CDialog(kAnalogCopyVolumeDlgId, pParentWnd), m_cd(cd)
{
    // The CD input is turned down to 0 as soon as the dialog object exists; ApplyVolume raises it
    // once the search picks a volume.
    if (IRecordingMixer* pMixer = GetRecordingMixer())
        (void)pMixer->SetCDInputVolume(m_nDevice, 0);
}

CAnalogCopyVolumeDlg::~CAnalogCopyVolumeDlg() = default;

BOOL CAnalogCopyVolumeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {kAnalogStartId, kAnalogStopId, IDOK, IDCANCEL});
    for (int nId : {kAnalogVolumeId, kAnalogClippingId, kAnalogLoudnessId, kAnalogStopId})
        if (CWnd* pItem = GetDlgItem(nId))
            pItem->EnableWindow(FALSE);
    (void)SendDlgItemMessageW(m_hWnd, kAnalogSliderId, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
    (void)SendDlgItemMessageW(m_hWnd, kAnalogSliderId, TBM_SETPOS, TRUE, m_nVolume);
    return TRUE;
}

// Switches between two states: while testing only Stop can be pressed, otherwise everything but
// Stop. The slider is locked during a test because ApplyVolume moves it.
void CAnalogCopyVolumeDlg::EnableControls(bool bTesting)
{
    for (int nId : {kAnalogStartId, IDOK, IDCANCEL, kAnalogSliderId})
        if (CWnd* pItem = GetDlgItem(nId))
            pItem->EnableWindow(bTesting ? FALSE : TRUE);
    if (CWnd* pStop = GetDlgItem(kAnalogStopId))
        pStop->EnableWindow(bTesting ? TRUE : FALSE);
}

void CAnalogCopyVolumeDlg::StartTest()
{
    // The && chain asks about the disc only after the drive has opened. This is just a probe: the
    // drive is closed again, and RunLevelTest opens it for the test itself.
    const bool bAudio = m_cd.Open(m_strDrive) == 0 && m_cd.IsMediaPresent() && m_cd.IsAudioDisc();
    m_cd.Close();
    if (!bAudio) {
        ShowMessageBox(VolumeTestResultText(9), Translate(u"Error"));
        return;
    }
    EnableControls(true);
    if (CWnd* pStart = GetDlgItem(kAnalogStartId))
        pStart->EnableWindow(FALSE);
    // StopTest leaves this flag true, so it must be cleared before each run or MeasureSegment
    // would give up at its first call.
    m_bStop = false;
    RunLevelTest();
    for (int nId : {IDOK, IDCANCEL, kAnalogSliderId})
        if (CWnd* pItem = GetDlgItem(nId))
            pItem->EnableWindow(TRUE);
    // Also reached after the Stop button has already run StopTest from within the message pump, so
    // StopTest has to bear being called twice in a row.
    StopTest();
}

void CAnalogCopyVolumeDlg::RunLevelTest()
{
    m_nErrorCode = kLevelTestOk;
    m_nProgress = 0;
    ShowMeasurement(SLevelMeasurement());
    // On failure the timer has not been started yet; the caller's StopTest does the remaining
    // cleanup.
    if (m_cd.Open(m_strDrive) != 0) {
        m_nErrorCode = kLevelTestPlayFailed;
        return;
    }
    (void)SendDlgItemMessageW(m_hWnd, kAnalogProgressId, PBM_SETRANGE32, 0, kProgressEnd);
    (void)SendDlgItemMessageW(m_hWnd, kAnalogProgressId, PBM_SETPOS, 0, 0);
    (void)SetTimer(kDisplayTimer, kDisplayMs);
    // The search knows nothing of the dialog or the drive and works through these three callbacks.
    // They capture this, which is sound because Run returns before the search object goes out of
    // scope.
    CAnalogLevelSearch search([this](int nPosition, SLevelMeasurement& measurement,
                                     int& nCode) { return MeasureSegment(nPosition, measurement, nCode); },
                              [this](int nVolume) { ApplyVolume(nVolume); },
                              [this](int nProgress) {
                                  m_nProgress = nProgress;
                                  (void)SendDlgItemMessageW(m_hWnd, kAnalogProgressId, PBM_SETPOS, WPARAM(nProgress),
                                                            0);
                              });
    // The search covers the disc from the start of track 1 to its end and begins at the current
    // m_nVolume. That member is not changed here; the volume found stays in the slider until OnOK
    // reads it.
    m_nErrorCode = search.Run(m_cd.GetTrackStart(1), m_cd.GetEndPosition(), m_nVolume);
    ShowMeasurement(search.GetLast());
}

// Plays and records one piece, for example 60000 to 64000 ms for position 60000. A false result
// with nCode 0 means the user stopped the test; a false result with another code means a failure.
bool CAnalogCopyVolumeDlg::MeasureSegment(int nPositionMs, SLevelMeasurement& measurement, int& nCode)
{
    nCode = 0;
    if (m_bStop)
        return false;
    // Created for the first piece and kept for the following ones, so the display timer can read
    // the same recorder.
    if (!m_spRecorder)
        m_spRecorder = CreateRecorder();
    if (!m_spRecorder) {
        nCode = kLevelTestRecordFailed;
        return false;
    }
    PrepareRecorder(*m_spRecorder, m_nDevice);
    // Playback starts before recording. If recording then fails, the disc is left playing until
    // StartTest calls StopTest.
    if (m_cd.PlayRange(nPositionMs, nPositionMs + kPieceMs) != 0) {
        nCode = kLevelTestPlayFailed;
        return false;
    }
    int nError = 0;
    m_spRecorder->StartRecording(nError);
    if (nError != 0) {
        nCode = kLevelTestRecordFailed;
        return false;
    }
    while (m_cd.GetPlayState() == ICdManager::c_nPlaying) {
        Sleep(kPlayPollMs);
        // Button clicks and display timer messages are handled here, so m_bStop can change during
        // this call and is tested right after it. Without the pump the dialog would freeze for the
        // whole piece.
        PumpWindowMessages();
        // No StopRecording is needed on this way out, since StopTest has stopped the recorder and
        // closed the drive when it set the flag.
        if (m_bStop)
            return false;
    }
    m_spRecorder->StopRecording();
    measurement = MeasurementOf(m_spRecorder->GetStatistics());
    return true;
}

// Takes a volume on the slider's 0 to 100 scale and converts it with MixerVolume for the mixer.
// Without a mixer the text and slider still follow.
void CAnalogCopyVolumeDlg::ApplyVolume(int nVolume)
{
    if (IRecordingMixer* pMixer = GetRecordingMixer())
        (void)pMixer->SetCDInputVolume(m_nDevice, MixerVolume(nVolume));
    SetDlgItemText(kAnalogVolumeId, CWString::FormatNew(u"%d", nVolume).GetString());
    (void)SendDlgItemMessageW(m_hWnd, kAnalogSliderId, TBM_SETPOS, TRUE, nVolume);
}

void CAnalogCopyVolumeDlg::ShowMeasurement(const SLevelMeasurement& measurement)
{
    SetDlgItemText(kAnalogClippingId, Percent(measurement.dClipping).GetString());
    SetDlgItemText(kAnalogLoudnessId, Percent(LoudnessDb(measurement.nLevel)).GetString());
}

void CAnalogCopyVolumeDlg::StopTest()
{
    m_bStop = true;
    (void)KillTimer(kDisplayTimer);
    if (m_spRecorder)
        m_spRecorder->StopRecording();
    m_cd.StopPlaying();
    m_cd.Close();
}

BOOL CAnalogCopyVolumeDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode != BN_CLICKED)
        return CDialog::OnCmdMsg(nID, nCode);
    if (int(nID) == kAnalogStartId) {
        StartTest();
        return TRUE;
    }
    if (int(nID) == kAnalogStopId) {
        StopTest();
        EnableControls(false);
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

LRESULT CAnalogCopyVolumeDlg::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_TIMER && wParam == kDisplayTimer) {
        const SRecorderStatistics stats = m_spRecorder ? m_spRecorder->GetStatistics() : SRecorderStatistics{};
        // Figures from too few samples are not shown: 10000 leaves the display as it was, 10001
        // updates it. The bar also advances by one here, which keeps it moving between the
        // search's own reports; the next report overwrites m_nProgress.
        if (stats[0] > kShownAfterSamples) {
            ShowMeasurement(MeasurementOf(stats));
            (void)SendDlgItemMessageW(m_hWnd, kAnalogProgressId, PBM_SETPOS, WPARAM(++m_nProgress), 0);
        }
        return 0;
    }
    return CDialog::WindowProc(nMessage, wParam, lParam);
}

void CAnalogCopyVolumeDlg::OnOK()
{
    // The slider holds either the search's result or the user's own setting, and must be read
    // while the window still exists. OnCancel skips this, so m_nVolume keeps its earlier value.
    m_nVolume = int(SendDlgItemMessageW(m_hWnd, kAnalogSliderId, TBM_GETPOS, 0, 0));
    StopTest();
    CDialog::OnOK();
}

void CAnalogCopyVolumeDlg::OnCancel()
{
    StopTest();
    CDialog::OnCancel();
}

// ---- Auto Volume Adjustment

CAutoVolumeAdjustDlg::CAutoVolumeAdjustDlg(int nRecordingDevice, CWnd* pParentWnd)
    : CDialog(kAutoVolumeAdjustDlgId, pParentWnd),
      m_nDevice(nRecordingDevice),
      m_adjuster([this](int nVolume) { ApplyVolume(nVolume); })
{
}

CAutoVolumeAdjustDlg::~CAutoVolumeAdjustDlg() = default;

void CAutoVolumeAdjustDlg::SetMixerControl(int nControlId, const CWString& strName)
{
    m_nControlId = nControlId;
    m_strControlName = strName;
}

BOOL CAutoVolumeAdjustDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {IDOK, IDCANCEL});
    (void)SendDlgItemMessageW(m_hWnd, kAutoProgressId, PBM_SETRANGE32, 0, 100);
    (void)SendDlgItemMessageW(m_hWnd, kAutoProgressId, PBM_SETPOS, WPARAM(GetVolume()), 0);
    SetDlgItemText(kAutoVolumeId, CWString::FormatNew(u"%d", GetVolume()).GetString());
    SetDlgItemText(kAutoLoudnessId, u"0");
    SetDlgItemText(kAutoClippingId, u"0.0");
    for (int nId : {kAutoProgressId, kAutoClippingId, kAutoLoudnessId, kAutoVolumeId})
        if (CWnd* pItem = GetDlgItem(nId))
            pItem->EnableWindow(FALSE);
    // Tried at opening so that a missing recorder ends the dialog before a test can be started;
    // StartTest creates a fresh one for the run.
    m_spRecorder = CreateRecorder();
    if (!m_spRecorder) {
        ShowMessageBox(Translate(u"Can't create recorder control"), Translate(u"Error"));
        EndDialog(IDCANCEL);
    }
    return TRUE;
}

// Called by the adjuster during Step and by StartTest for the initial volume. With kNoMixerControl
// the mixer is left alone and only the display changes.
void CAutoVolumeAdjustDlg::ApplyVolume(int nVolume)
{
    IRecordingMixer* pMixer = GetRecordingMixer();
    if (pMixer && m_nControlId != kNoMixerControl)
        (void)pMixer->SetSourceVolume(m_nDevice, m_nControlId, MixerVolume(nVolume));
    SetDlgItemText(kAutoVolumeId, CWString::FormatNew(u"%d", nVolume).GetString());
    (void)SendDlgItemMessageW(m_hWnd, kAutoProgressId, PBM_SETPOS, WPARAM(nVolume), 0);
}

void CAutoVolumeAdjustDlg::StartTest()
{
    ApplyVolume(GetVolume());
    m_spRecorder = CreateRecorder();
    // A recorder that could not be created counts as error 1, so both failures share the exit
    // below; the message then avoids asking the null recorder for its text.
    int nError = m_spRecorder ? 0 : 1;
    if (m_spRecorder) {
        PrepareRecorder(*m_spRecorder, m_nDevice);
        m_spRecorder->StartRecording(nError);
    }
    if (nError != 0) {
        ShowMessageBox(m_spRecorder ? m_spRecorder->GetErrorText(nError) : Translate(u"Can't create recorder control"),
                       Translate(u"Error"));
        EndDialog(IDCANCEL);
        return;
    }
    m_bRunning = true;
    (void)SetTimer(kAdjustTimer, kAdjustMs);
    (void)SetTimer(kShowTimer, kShowMs);
}

// The sample threshold holds back only the display; the measurement is returned in any case, so
// the adjuster also receives early ones.
SLevelMeasurement CAutoVolumeAdjustDlg::ReadAndShow()
{
    const SRecorderStatistics stats = m_spRecorder ? m_spRecorder->GetStatistics() : SRecorderStatistics{};
    const SLevelMeasurement measurement = MeasurementOf(stats);
    if (stats[0] > kAdjustShownAfterSamples) {
        SetDlgItemText(kAutoLoudnessId, Percent(LoudnessDb(measurement.nLevel)).GetString());
        SetDlgItemText(kAutoClippingId, Percent(measurement.dClipping).GetString());
        UpdateWindow();
    }
    return measurement;
}

void CAutoVolumeAdjustDlg::OnAdjustTimer()
{
    const SLevelMeasurement measurement = ReadAndShow();
    // Step sets a new volume through ApplyVolume when it wants one; Finish ends the test just as
    // the End Test button does.
    if (m_adjuster.Step(measurement) == CAutoVolumeAdjuster::EStep::Finish)
        FinishTest(1);
    if (m_spRecorder)
        m_spRecorder->SetRecorderOptionA(1);
}

// nCode becomes the dialog's result: 1 equals IDOK, 2 equals IDCANCEL. Buttons and timers are
// switched off first because the message box below handles messages, and a click or timer tick
// would otherwise re-enter this method.
void CAutoVolumeAdjustDlg::FinishTest(int nCode)
{
    for (int nId : {IDOK, IDCANCEL})
        if (CWnd* pItem = GetDlgItem(nId))
            pItem->EnableWindow(FALSE);
    (void)KillTimer(kAdjustTimer);
    (void)KillTimer(kShowTimer);
    m_bRunning = false;
    if (m_spRecorder)
        m_spRecorder->StopRecording();
    // OnCancel sets the flag to 1, which skips the judgement. Otherwise the recorder's final
    // statistics are judged, and an empty text means there is nothing to tell.
    if (m_nEndFlag == 0) {
        const SLevelMeasurement measurement = m_spRecorder ? MeasurementOf(m_spRecorder->GetStatistics())
                                                           : SLevelMeasurement();
        const CWString strJudgement = JudgeAutoVolume(measurement, GetVolume(), m_nEndFlag);
        if (strJudgement.IsNotEmpty())
            ShowMessageBox(strJudgement, Translate(u"Information"));
    }
    EndDialog(nCode);
}

BOOL CAutoVolumeAdjustDlg::OnCmdMsg(UINT nID, int nCode)
{
    // One button does both jobs: the first click starts the test and relabels it, the next ends
    // it. Returning TRUE keeps the click from the base class, whose OK handling would close the
    // dialog.
    if (nCode == BN_CLICKED && int(nID) == IDOK) {
        if (m_bRunning) {
            FinishTest(1);
        } else {
            SetDlgItemText(IDOK, Translate(u"End Test").GetString());
            StartTest();
        }
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

void CAutoVolumeAdjustDlg::OnCancel()
{
    // Must be set before FinishTest, which reads it. The base OnCancel is not called because
    // FinishTest ends the dialog itself.
    m_nEndFlag = 1;
    FinishTest(2);
}

LRESULT CAutoVolumeAdjustDlg::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_TIMER && (wParam == kAdjustTimer || wParam == kShowTimer)) {
        if (wParam == kAdjustTimer)
            OnAdjustTimer();
        else
            (void)ReadAndShow();
        return 0;
    }
    return CDialog::WindowProc(nMessage, wParam, lParam);
}
