/*
 * Runs a dialog that records sound to wave files and carries the tracks on to finished files in
 * the library. Engine events are posted as a window message and reach the sink methods through
 * DeliverEvents; these methods grow m_aTracks and the list rows. The nStatus of a track is the
 * shared state: ProcessTracks reads it, starts the next normalization or encoding, and calls
 * FinishTracks when nothing is pending. Ended and failed steps return to ProcessTracks.
 * OnInitDialog has to create the engine before OnOK can record, and OnDestroy stops the workers
 * before it fails unfinished tracks.
 */
#include "dialogs/recorder/RecorderDlg.h"

#include <unistd.h>

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/OptionsDialogRunner.h"
#include "app/core/ToolsCore.h"
#include "app/frame/LoaderThread.h"
#include "app/frame/MainFrame.h"
#include "dialogs/recorder/AlsaMixerBackend.h"
#include "dialogs/recorder/RecorderOptionsPage.h"
#include "disc/encode/EncoderPlugin.h"
#include "disc/lookup/LineinTrackNames.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/controls/ListView.h"
#include "platform/controls/ProgressBar.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/handlers/HandlerServices.h"

namespace {

// Posted by the engine's callback and answered in WindowProc with DeliverEvents.
constexpr UINT kRecorderEventMessage = WM_APP + 610;
constexpr UINT_PTR kClockTimerId = 1;
constexpr UINT_PTR kMeterTimerId = 2;
constexpr int kColumnTrack = 0;
constexpr int kColumnName = 1;
constexpr int kColumnTime = 2;
constexpr int kColumnStatus = 3;
// Upper end of both level bars; GetLevels values are passed to them unscaled.
constexpr int kLevelRange = 32767;

// Minutes are not carried into hours: 3725 seconds give "62:05".
CWString TimeText(int nSeconds)
{
    return CWString::FormatNew(u"%02d:%02d", nSeconds / 60, nSeconds % 60);
}

CWString TrimmedText(const CWString& strText)
{
    CWString strTrimmed = strText;
    strTrimmed.Trim();
    return strTrimmed;
}

} // namespace

CrecorderDlg::CrecorderDlg(CWnd* pParentWnd) : CDialog(kRecorderDlgId, pParentWnd)
{
}

// The normalizer is given this dialog's window handle to notify, so it is stopped before the
// members are destroyed.
CrecorderDlg::~CrecorderDlg()
{
    if (m_spNormalizer)
        m_spNormalizer->Stop();
}

// Call this before DoModal: OnInitDialog reads the three fields, fills the edit boxes from them
// and presses Start itself.
void CrecorderDlg::StartTimerRecording(const CWString& strArtist, const CWString& strAlbum)
{
    m_strArtist = strArtist;
    m_strAlbum = strAlbum;
    m_bTimerRecording = true;
}

// The order matters: the settings must exist before UpdateTitle reads them, and the engine before
// the timer recording's OnOK, which returns at once without one.
BOOL CrecorderDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_spSettings = std::make_unique<CRecorderSettings>();
    ApplyMixerSettings();
    SetDlgItemText(kRecorderArtistId, m_strArtist.GetString());
    SetDlgItemText(kRecorderAlbumId, m_strAlbum.GetString());
    if (m_bTimerRecording)
        SetWindowText(kTimerRecordingTitle);
    else
        UpdateTitle();
    InitTrackList();
    EnableItem(kRecorderPauseId, false);
    EnableItem(kRecorderSplitId, false);
    // The callback holds a copy of the handle and only posts, so the events are handled later from
    // the message loop and not inside the engine's own call.
    const HWND hWnd = m_hWnd;
    m_spEngine = CreateRecordingEngine(*this, [hWnd] { (void)::PostMessageW(hWnd, kRecorderEventMessage, 0, 0); });
    for (int nId : {kRecorderLeftLevelId, kRecorderRightLevelId})
        (void)SendDlgItemMessageW(m_hWnd, nId, PBM_SETRANGE32, 0, kLevelRange);
    // Comes last because it starts recording at once and, if the start fails, already ends the
    // dialog.
    if (m_bTimerRecording)
        OnOK();
    return TRUE;
}

// Reads the encoder settings afresh but takes source and device from m_spSettings, so a caller
// that changed the options replaces m_spSettings first.
void CrecorderDlg::UpdateTitle()
{
    const SRecordingEncoderSettings encoder = SRecordingEncoderSettings::Load();
    SetWindowText(CWString::FormatNew(u"Recorder [%s - %s, %s]", m_spSettings->GetSource().strDisplayName,
                                      encoder.strEncoder, m_spSettings->GetDeviceName())
                      .GetString());
}

// The chosen source records at the page's volume while the dialog is open; the mixer keeps the
// snapshot to put back.
void CrecorderDlg::ApplyMixerSettings()
{
    const CRecorderSettings settings;
    // The earlier snapshot goes back first; otherwise the next one would hold the recorder's own
    // changes and the user's levels would be lost.
    RestoreMixer();
    int nCount = 0;
    // With a source of type kMixerSourceType the mixer is opened but no line is selected or
    // changed.
    if (m_mixer.OpenMixer(settings.GetMixerId(), nCount) && settings.GetSource().nComponentType != kMixerSourceType)
        (void)m_mixer.SelectSource(settings.GetSource().nComponentType, settings.GetSource().strLineName,
                                   settings.nVolume);
}

// Does nothing when the mixer is not open, so the several closing paths can each call it.
void CrecorderDlg::RestoreMixer()
{
    if (!m_mixer.IsOpen())
        return;
    m_mixer.RestoreSources();
    m_mixer.CloseMixer();
}

void CrecorderDlg::InitTrackList()
{
    const HWND hList = ::GetDlgItem(m_hWnd, kRecorderListId);
    RECT rc{};
    ::GetClientRect(hList, &rc);
    // The percentages add up to 100 and share out the client width: a list 400 pixels wide gets
    // columns of 48, 192, 52 and 108.
    const struct {
        const char16_t* pszTitle;
        int nPercent;
    } kColumns[] = {{u"Track", 12}, {u"Name", 48}, {u"Time", 13}, {u"Status", 27}};
    for (int i = 0; i < 4; ++i) {
        // Held in a local because column.pszText points into its buffer until the insert message
        // has returned.
        CWString strTitle = Translate(kColumns[i].pszTitle);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.cx = (rc.right - rc.left) * kColumns[i].nPercent / 100;
        column.pszText = const_cast<LPWSTR>(strTitle.GetString());
        column.iSubItem = i;
        (void)::SendMessageW(hList, LVM_INSERTCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(&column));
    }
    (void)::SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

int CrecorderDlg::RowCount() const
{
    return int(::SendMessageW(::GetDlgItem(m_hWnd, kRecorderListId), LVM_GETITEMCOUNT, 0, 0));
}

// Appends numbered rows until nRow exists. With two rows in the list and nRow 4 it adds "3", "4"
// and "5"; a row that is already there is left untouched.
void CrecorderDlg::EnsureRow(int nRow)
{
    const HWND hList = ::GetDlgItem(m_hWnd, kRecorderListId);
    while (RowCount() <= nRow) {
        CWString strNumber = CWString::FormatNew(u"%d", RowCount() + 1);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = RowCount();
        item.pszText = const_cast<LPWSTR>(strNumber.GetString());
        // A refused insert leaves the count unchanged, so without this return the loop would never
        // end.
        if (::SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) < 0)
            return;
    }
}

void CrecorderDlg::SetRowText(int nRow, int nColumn, const CWString& strText)
{
    // Engine events may name a row that does not exist or come when there is no window; such calls
    // are dropped.
    if (!m_hWnd || nRow < 0 || nRow >= RowCount())
        return;
    CWString strCopy = strText;
    LVITEMW item{};
    item.iSubItem = nColumn;
    item.pszText = const_cast<LPWSTR>(strCopy.GetString());
    (void)::SendMessageW(::GetDlgItem(m_hWnd, kRecorderListId), LVM_SETITEMTEXTW, WPARAM(nRow),
                         reinterpret_cast<LPARAM>(&item));
}

CWString CrecorderDlg::GetRowText(int nRow, int nColumn) const
{
    // Zeroed, so that a row without text gives an empty string. Text longer than 259 characters is
    // cut.
    char16_t szText[260] = {};
    LVITEMW item{};
    item.iSubItem = nColumn;
    item.pszText = szText;
    item.cchTextMax = 260;
    (void)::SendMessageW(::GetDlgItem(m_hWnd, kRecorderListId), LVM_GETITEMTEXTW, WPARAM(nRow),
                         reinterpret_cast<LPARAM>(&item));
    return szText;
}

void CrecorderDlg::EnableItem(int nId, bool bEnable)
{
    if (CWnd* pItem = GetDlgItem(nId))
        pItem->EnableWindow(bEnable ? TRUE : FALSE);
}

void CrecorderDlg::ShowError(const CWString& strText)
{
    ShowMessageBox(strText, Translate(u"Error"));
}

BOOL CrecorderDlg::OnCmdMsg(UINT nID, int nCode)
{
    switch (nID) {
    case kRecorderPauseId:
        OnPause();
        return TRUE;
    case kRecorderSplitId:
        OnSplitTrack();
        return TRUE;
    case kRecorderTracksId:
        OnTracks();
        return TRUE;
    case kRecorderOptionsId:
        OnOptions();
        return TRUE;
    case kRecorderStopCommand:
        // Pending events go first, so that a track the engine has already begun is in m_aTracks
        // when Stop looks for the one to end.
        m_spEngine->DeliverEvents();
        Stop();
        return TRUE;
    default:
        return CDialog::OnCmdMsg(nID, nCode);
    }
}

// The registered messages get their numbers at run time and cannot be case labels, hence the chain
// of comparisons.
LRESULT CrecorderDlg::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == kRecorderEventMessage) {
        if (m_spEngine)
            m_spEngine->DeliverEvents();
        return 0;
    }
    if (nMessage == RegisterWindowMessage(kStopRecordingMessage)) {
        OnStopRecordingMessage(wParam);
        return 0;
    }
    // Success and failure are treated alike: a track that could not be normalized is encoded as it
    // was recorded.
    if (nMessage == RegisterWindowMessage(kNormalizationSuccessMessage) ||
        nMessage == RegisterWindowMessage(kNormalizationFailureMessage)) {
        OnNormalizationDone();
        return 0;
    }
    if (nMessage == RegisterWindowMessage(kNormalizationProgressMessage))
        return 0;
    if (nMessage == WM_TIMER) {
        OnTimer(UINT_PTR(wParam));
        return 0;
    }
    // Handled before the base class, while the child controls that OnDestroy disables still exist.
    if (nMessage == WM_DESTROY)
        OnDestroy();
    return CDialog::WindowProc(nMessage, wParam, lParam);
}

void CrecorderDlg::OnTimer(UINT_PTR nId)
{
    // This clock counts the wait for sound. The waiting row is the one after the last track, so
    // with two tracks recorded the time goes to row 2. Once a track starts, OnTrackTime writes the
    // time instead.
    if (nId == kClockTimerId) {
        ++m_nWaitSeconds;
        SetRowText(int(m_aTracks.size()), kColumnTime, TimeText(m_nWaitSeconds));
    } else if (nId == kMeterTimerId && m_spEngine) {
        int nLeft = 0;
        int nRight = 0;
        m_spEngine->GetLevels(nLeft, nRight);
        (void)SendDlgItemMessageW(m_hWnd, kRecorderLeftLevelId, PBM_SETPOS, WPARAM(nLeft), 0);
        (void)SendDlgItemMessageW(m_hWnd, kRecorderRightLevelId, PBM_SETPOS, WPARAM(nRight), 0);
    }
}

// Start and Stop share this button. The folder and encoder checks run for both; then m_bRecording
// decides between stopping and setting up the engine for a start. A paused recording has
// m_bRecording false, so it takes the start path and is told apart further down by its row text.
void CrecorderDlg::OnOK()
{
    CLogScope scope(eLogGeneral, u"CrecorderDlg::OnOK");
    if (!m_spEngine || m_bDestroyed)
        return;
    m_spNaming = std::make_unique<CRecorderNaming>();
    const CWString strTemp = m_spNaming->GetTempFolder();
    if (strTemp.IsEmpty()) {
        ShowMessageBox(Translate(u"Temporary location for recorded files is invalid."), Translate(u"Information"));
        return;
    }
    // Loaded on a stop as well as on a start, so the tracks processed after a stop use the encoder
    // settings of that moment.
    m_encoder = SRecordingEncoderSettings::Load();
    // Without an encoder that exists here the tracks stay wave files instead of failing.
    if (m_encoder.strEncoder.IsEmpty() || !CEncoderPlugin(m_encoder.strEncoder, u"Recording").IsRegistered())
        m_encoder.strEncoder = kUncompressedWavOutput;
    // The engine writes wave files; encoding follows each track.
    m_bBufferEncoding = false;
    if (!IsFolderWritable(strTemp, true)) {
        ShowError(
            CWString::FormatNew(Translate(u"Failed to create temporary music directory:  %s\n").GetString(), strTemp) +
            Translate(u"Please check your file location settings."));
        return;
    }
    EnableItem(IDOK, false);
    EnableItem(kRecorderTracksId, false);
    if (m_bRecording) {
        // Brings m_aTracks up to date before the recording is ended.
        m_spEngine->DeliverEvents();
        Stop();
        return;
    }
    // The settings are read again for each start, and the engine receives all of them before Start
    // is called.
    m_spSettings = std::make_unique<CRecorderSettings>();
    const CRecorderSettings& settings = *m_spSettings;
    m_strArtist = TrimmedText(GetDlgItemText(kRecorderArtistId));
    m_strAlbum = TrimmedText(GetDlgItemText(kRecorderAlbumId));
    const CWString strSource = settings.GetSource().strDisplayName;
    m_spNaming->AssignTrackFileNames(
        m_strArtist, m_strAlbum, strSource, m_nPresetTrackCount,
        [this](int nIndex, const CWString& strFile) { m_spEngine->SetTrackFile(nIndex, strFile, 0); });
    // An empty album is replaced by the source's name for the engine only; m_strAlbum stays empty.
    m_spEngine->SetAlbum(m_strAlbum.IsEmpty() ? strSource : m_strAlbum);
    m_spEngine->SetArtist(m_strArtist);
    m_spEngine->SetTempFolder(strTemp);
    const CWString strFolder = m_spNaming->DestinationFolder(m_strArtist, m_strAlbum);
    if (!IsFolderWritable(strFolder, true)) {
        ShowError(CWString::FormatNew(Translate(u"Could not create target directory %s").GetString(), strFolder));
        return;
    }
    m_spEngine->SetOutputFolder(strFolder);
    // A minimum gap of 0 is passed when tracks are not to be split.
    m_spEngine->SetGapDetection(settings.nMaximumGapLevel, settings.bSplitTracks ? settings.nMinimumGapMs : 0, 0);
    m_spEngine->SetTrimSilence(settings.bTrimGapSilence);
    m_spEngine->SetMinimumTrackLength(settings.nMinimumTrackMs);
    m_spEngine->SetWaitForSound(settings.bWaitForSound);
    m_spEngine->SetDevice(settings.GetWaveInId());
    // Kept in seconds to compare with OnTrackTime: 5 minutes become 300. Zero means no limit.
    m_nMaxTrackSeconds = settings.bEnableMaximumLength ? settings.nMaximumTrackMinutes * 60 : 0;
    int nError = 0;
    m_spEngine->Start(nError);
    if (nError != 0) {
        CWString strText;
        m_spEngine->GetErrorText(nError, strText);
        scope.Log(u"Start failed: %s", strText);
        ShowError(strText);
        // The timer recording runs inside DoModal and has to be ended with EndDialog; the modeless
        // dialog is destroyed directly.
        if (m_bTimerRecording)
            EndDialog(IDCANCEL);
        else
            DestroyWindow();
        return;
    }
    EnableItem(kRecorderPauseId, true);
    EnableItem(kRecorderSplitId, true);
    SetDlgItemText(IDOK, Translate(u"&Stop").GetString());
    // Pausing leaves the meter timer running, so a resumed recording must not set it again.
    if (!m_nMeterTimer)
        m_nMeterTimer = SetTimer(kMeterTimerId, 100);
    // A paused track keeps the status eTrackRecording, so only its row text shows that this start
    // resumes it. In that case the track goes on in its row; otherwise a new row and the waiting
    // clock are set up.
    const int nLast = int(m_aTracks.size()) - 1;
    if (nLast >= 0 && m_aTracks[size_t(nLast)].nStatus == eTrackRecording &&
        (GetRowText(nLast, kColumnStatus) == u"Paused" || GetRowText(nLast, kColumnStatus) == Translate(u"Paused"))) {
        SetRowText(nLast, kColumnStatus, Translate(u"Recording"));
    } else {
        const int nRow = int(m_aTracks.size());
        EnsureRow(nRow);
        // Rows named in the track dialog keep their names. With three preset tracks, rows 0 to 2
        // are left alone and row 3 gets the album or source name.
        if (nRow >= m_nPresetTrackCount)
            SetRowText(nRow, kColumnName, m_strAlbum.IsEmpty() ? strSource : m_strAlbum);
        SetRowText(nRow, kColumnTime, u"00:00");
        SetRowText(nRow, kColumnStatus, Translate(settings.bWaitForSound ? u"Waiting for sound" : u"Recording"));
        m_nClockTimer = SetTimer(kClockTimerId, 1000);
        m_nWaitSeconds = 0;
    }
    scope.Log(u"Recording to %s", strFolder);
    m_bRecording = true;
    // Not cleared on a stop: it lets FinishTracks tell a used recorder from one that was opened
    // and closed.
    m_bEverStarted = true;
    EnableItem(IDOK, true);
}

// Changes only the status and the row. The callers go on to ProcessTracks, which picks the track
// up.
void CrecorderDlg::EndRecordingTrack(SRecordedTrack& track)
{
    track.nStatus = m_bBufferEncoding ? eTrackFinished : eTrackReady;
    SetRowText(track.nIndex, kColumnStatus, Translate(m_bBufferEncoding ? u"Finished" : u"Ready to process"));
}

// Ends the recording, closes the open track and hands the list to processing. It also works with
// no tracks at all; ProcessTracks then goes straight to FinishTracks.
void CrecorderDlg::Stop()
{
    m_spEngine->Stop();
    // Events raised up to the stop may still add or end tracks, so they are delivered before the
    // loop below looks for an open one.
    m_spEngine->DeliverEvents();
    SetDlgItemText(IDOK, Translate(u"&Start").GetString());
    EnableItem(kRecorderOptionsId, true);
    for (int nId : {kRecorderLeftLevelId, kRecorderRightLevelId})
        (void)SendDlgItemMessageW(m_hWnd, nId, PBM_SETPOS, 0, 0);
    if (m_nMeterTimer) {
        KillTimer(m_nMeterTimer);
        m_nMeterTimer = 0;
    }
    for (SRecordedTrack& track : m_aTracks) {
        if (track.nStatus == eTrackRecording) {
            EndRecordingTrack(track);
            // At most one track is closed here; OnTrackStarted ends the previous track when the
            // next begins.
            break;
        }
    }
    if (m_nClockTimer) {
        KillTimer(m_nClockTimer);
        m_nClockTimer = 0;
    }
    // The row after the last track was waiting for sound or named in advance. Its time and status
    // are cleared, while its number and name remain.
    if (RowCount() > int(m_aTracks.size())) {
        SetRowText(int(m_aTracks.size()), kColumnTime, CWString());
        SetRowText(int(m_aTracks.size()), kColumnStatus, CWString());
    }
    EnableItem(kRecorderPauseId, false);
    EnableItem(kRecorderSplitId, false);
    m_bRecording = false;
    EnableItem(IDOK, true);
    // Has to be the last step: with m_bExitWhenDone set and nothing left to process, it closes the
    // dialog.
    ProcessTracks(false);
}

// The open track stays eTrackRecording, which keeps ProcessTracks from finishing the session
// during the pause. The "Paused" text written here is what OnOK looks for when it resumes.
void CrecorderDlg::OnPause()
{
    m_spEngine->Pause();
    SetDlgItemText(IDOK, Translate(u"&Start").GetString());
    EnableItem(IDOK, true);
    EnableItem(kRecorderPauseId, false);
    m_bRecording = false;
    for (const SRecordedTrack& track : m_aTracks)
        if (track.nStatus == eTrackRecording)
            SetRowText(track.nIndex, kColumnStatus, Translate(u"Paused"));
}

// The Recorder, Encoding and File Location pages; the encoding page speaks of the recorder.
void CrecorderDlg::OnOptions()
{
    SOptionsRequest request;
    request.nPageMask = kOptionsPageRecorder | kOptionsPageEncoding | kOptionsPageFileLocation;
    request.strEncodingText = Translate(u"Sound Recorder");
    if (!RunOptionsDialog(request))
        return;
    // Source, mixer and title follow the new options at once. The engine is not touched here; it
    // gets its settings on the next start.
    m_spSettings = std::make_unique<CRecorderSettings>();
    ApplyMixerSettings();
    UpdateTitle();
}

// Only asks the engine. Rows and statuses change in the sink methods when its events arrive.
void CrecorderDlg::OnSplitTrack()
{
    m_spEngine->SplitTrack();
}

void CrecorderDlg::OnTracks()
{
    m_strArtist = TrimmedText(GetDlgItemText(kRecorderArtistId));
    m_strAlbum = TrimmedText(GetDlgItemText(kRecorderAlbumId));
    CTrackNamesDlg dialog(this);
    dialog.SetAlbumArtist(m_strAlbum, m_strArtist);
    // On cancel the list and the preset count stay as they were; only artist and album have been
    // read from the edit boxes.
    if (dialog.DoModal() != IDOK)
        return;
    (void)::SendMessageW(::GetDlgItem(m_hWnd, kRecorderListId), LVM_DELETEALLITEMS, 0, 0);
    // From here on, a track index below this count takes its name from the list in OnTrackStarted.
    m_nPresetTrackCount = dialog.GetTrackCount();
    // An artist or album left blank in the dialog does not overwrite what was typed in the
    // recorder.
    if (!dialog.GetArtist().IsEmpty())
        m_strArtist = dialog.GetArtist();
    if (!dialog.GetAlbum().IsEmpty())
        m_strAlbum = dialog.GetAlbum();
    const CRecorderNaming naming;
    for (int i = 0; i < m_nPresetTrackCount; ++i) {
        CWString strName;
        int nSeconds = 0;
        (void)dialog.GetTrack(i, strName, nSeconds);
        // The engine and the list count from 0 and file names from 1, so i = 0 is built as track
        // 1.
        m_spEngine->SetTrackFile(i, naming.BuildTrackFileName(m_strArtist, m_strAlbum, i + 1, strName), nSeconds);
        EnsureRow(i);
        SetRowText(i, kColumnName, strName);
        // An unknown length is shown as an empty cell, not as zero time.
        SetRowText(i, kColumnTime, nSeconds > 0 ? FormatTrackDuration(nSeconds) : CWString());
    }
    SetDlgItemText(kRecorderArtistId, m_strArtist.GetString());
    SetDlgItemText(kRecorderAlbumId, m_strAlbum.GetString());
}

void CrecorderDlg::OnWaitingForSound(bool bDiscardLast)
{
    EnableItem(kRecorderSplitId, false);
    EnableItem(kRecorderOptionsId, true);
    // Before the first track there is nothing to end, and OnOK has already set up the waiting row
    // and its clock.
    if (m_aTracks.empty())
        return;
    if (bDiscardLast) {
        // Only the wave file this recording wrote goes.
        SRecordedTrack& last = m_aTracks.back();
        if (!last.strTempFile.IsEmpty())
            (void)::unlink(last.strTempFile.ToUtf8().c_str());
        m_aTracks.pop_back();
    } else if (m_aTracks.back().nStatus == eTrackRecording) {
        EndRecordingTrack(m_aTracks.back());
    }
    // Taken after the list may have shrunk. Of three tracks, discarding the last makes its row 2
    // the waiting row again; keeping it makes row 3 the waiting row.
    const int nRow = int(m_aTracks.size());
    EnsureRow(nRow);
    SetRowText(nRow, kColumnTime, u"00:00");
    SetRowText(nRow, kColumnStatus, Translate(u"Waiting for sound"));
    // The count starts again from zero for this wait, so a clock still running is replaced.
    if (m_nClockTimer)
        KillTimer(m_nClockTimer);
    m_nClockTimer = SetTimer(kClockTimerId, 1000);
    m_nWaitSeconds = 0;
    ProcessTracks(false);
}

void CrecorderDlg::OnTrackStarted(int nIndex, const CWString& strFileName)
{
    CLogScope(eLogGeneral, u"CrecorderDlg::OnTrackStarted").Log(u"Track %d: %s", nIndex + 1, strFileName);
    EnableItem(kRecorderSplitId, true);
    EnableItem(kRecorderOptionsId, false);
    // The wait is over, and both clocks would otherwise write into the time column.
    if (m_nClockTimer) {
        KillTimer(m_nClockTimer);
        m_nClockTimer = 0;
    }
    EnsureRow(nIndex);
    // An index already in the list keeps its entry and name; only a new one is added and named,
    // from the preset row or by a generated name.
    if (nIndex >= int(m_aTracks.size())) {
        m_aTracks.resize(size_t(nIndex) + 1);
        SRecordedTrack& track = m_aTracks[size_t(nIndex)];
        track.nIndex = nIndex;
        track.nStatus = eTrackRecording;
        track.strName = nIndex < m_nPresetTrackCount
                            ? GetRowText(nIndex, kColumnName)
                            : CRecorderNaming::GeneratedTrackName(nIndex, m_strAlbum,
                                                                  m_spSettings->GetSource().strDisplayName);
    }
    SRecordedTrack& track = m_aTracks[size_t(nIndex)];
    track.nIndex = nIndex;
    // Both paths come from the file name the engine reports: the wave file in the temporary folder
    // and the place where the finished track goes.
    track.strDestFile = m_spNaming->DestinationFile(m_strArtist, m_strAlbum, track.strName, nIndex, strFileName);
    track.strTempFile = m_bBufferEncoding ? CWString() : m_spNaming->TempFile(strFileName);
    SetRowText(nIndex, kColumnName, track.strName);
    SetRowText(nIndex, kColumnTime, u"00:00");
    SetRowText(nIndex, kColumnStatus, Translate(u"Recording"));
    // When one track follows another without a wait, this is where the earlier one ends. The new
    // track already counts as recording, so processing the old one cannot finish the session.
    if (nIndex > 0 && m_aTracks[size_t(nIndex) - 1].nStatus == eTrackRecording) {
        EndRecordingTrack(m_aTracks[size_t(nIndex) - 1]);
        ProcessTracks(false);
    }
}

// Only the track being recorded is marked failed; earlier ones continue through processing. Its
// wave file stays, because FinishTracks deletes those of finished tracks only.
void CrecorderDlg::OnError(int, const CWString& strText)
{
    ShowError(strText);
    if (!m_aTracks.empty() && m_aTracks.back().nStatus == eTrackRecording)
        m_aTracks.back().nStatus = eTrackFailed;
    ProcessTracks(false);
}

void CrecorderDlg::OnTrackTime(int nIndex, int nSeconds)
{
    SetRowText(nIndex, kColumnTime, TimeText(nSeconds));
    // With a limit of 300 seconds this takes effect at 300. The rest of the stop is posted, so it
    // runs after this event has returned, and wParam 1 asks for a stop without closing the
    // program.
    if (m_nMaxTrackSeconds > 0 && nSeconds >= m_nMaxTrackSeconds) {
        m_spEngine->Stop();
        (void)PostMessage(RegisterWindowMessage(kStopRecordingMessage), 1, 0);
    }
}

void CrecorderDlg::OnStopRecordingMessage(WPARAM wParam)
{
    CLogScope(eLogGeneral, u"CrecorderDlg::OnStopRecordingMessage").Log(u"Stop recording (%d)", int(wParam));
    // wParam 0 also closes the program once processing is done. OnOK acts as a stop here because
    // m_bRecording is set during a recording.
    m_bExitWhenDone = wParam == 0;
    OnOK();
}

// ---- Processing

void CrecorderDlg::ProcessTracks(bool bClosing)
{
    int nRecording = 0;
    int nReady = 0;
    int nBusy = 0;
    for (const SRecordedTrack& track : m_aTracks) {
        nRecording += track.nStatus == eTrackRecording ? 1 : 0;
        // A normalized track still has to be encoded, so it counts as work to do just like a ready
        // one.
        nReady += track.nStatus == eTrackReady || track.nStatus == eTrackNormalized ? 1 : 0;
        nBusy += track.nStatus == eTrackNormalizing || track.nStatus == eTrackEncoding ? 1 : 0;
    }
    if (nRecording > 0 || nReady > 0) {
        if (nReady > 0 && nBusy == 0)
            StartNextNormalization();
        return;
    }
    if (nBusy > 0)
        return;
    FinishTracks(bClosing);
}

// Takes the first ready track in recording order. If the remaining work consists of normalized
// tracks, it goes directly to encoding.
void CrecorderDlg::StartNextNormalization()
{
    auto it = std::find_if(m_aTracks.begin(), m_aTracks.end(),
                           [](const SRecordedTrack& track) { return track.nStatus == eTrackReady; });
    if (it == m_aTracks.end()) {
        EncodeNextTrack();
        return;
    }
    // Set before either path below, because OnNormalizationDone moves on only a track that has
    // this status.
    it->nStatus = eTrackNormalizing;
    m_nNormalizingIndex = int(it - m_aTracks.begin());
    // Normalising is what "Encoder Enable Normalization" asks for, at its level.
    if (!m_encoder.bNormalize || m_encoder.nNormalizeLevel <= 0) {
        OnNormalizationDone();
        return;
    }
    if (!m_spNormalizer)
        m_spNormalizer = std::make_unique<CWaveNormalizer>();
    // Any earlier run is stopped before its path, level and window are changed.
    m_spNormalizer->Stop();
    m_spNormalizer->sourcePath = it->strTempFile;
    m_spNormalizer->targetPercent = m_encoder.nNormalizeLevel;
    m_spNormalizer->notifyWindow = m_hWnd;
    m_spNormalizer->peak = 0;
    SetRowText(it->nIndex, kColumnStatus, Translate(u"Normalizing"));
    // If the normalizer cannot start, no message will come, so the track is moved on here with its
    // wave file as recorded.
    if (!m_spNormalizer->Start())
        OnNormalizationDone();
}

void CrecorderDlg::OnNormalizationDone()
{
    // The index is set to -1 as soon as a result is taken, so a second message for the same track
    // does nothing.
    if (m_nNormalizingIndex < 0 || m_nNormalizingIndex >= int(m_aTracks.size()))
        return;
    SRecordedTrack& track = m_aTracks[size_t(m_nNormalizingIndex)];
    m_nNormalizingIndex = -1;
    // A track marked failed in the meantime keeps that status and is not encoded.
    if (track.nStatus == eTrackNormalizing)
        track.nStatus = m_bBufferEncoding ? eTrackFinished : eTrackNormalized;
    EncodeNextTrack();
}

// Marks and reports the track but does not go on; each caller follows with ProcessTracks. The
// status is set before the message box, so whatever is handled while the box is open already sees
// the failure.
void CrecorderDlg::FailTrack(SRecordedTrack& track, const CWString& strMessage)
{
    SetRowText(track.nIndex, kColumnStatus, Translate(u"Failed"));
    track.nStatus = eTrackFailed;
    CLogScope(eLogGeneral, u"CrecorderDlg::FailTrack").Log(u"%s", strMessage);
    if (!m_bTimerRecording)
        ShowError(strMessage);
}

void CrecorderDlg::EncodeNextTrack()
{
    auto it = std::find_if(m_aTracks.begin(), m_aTracks.end(),
                           [](const SRecordedTrack& track) { return track.nStatus == eTrackNormalized; });
    if (it == m_aTracks.end()) {
        ProcessTracks(false);
        return;
    }
    SRecordedTrack& track = *it;
    const CWString strFolder = GetPathFolder(track.strDestFile);
    if (!IsFolderWritable(strFolder, true)) {
        FailTrack(track,
                  CWString::FormatNew(Translate(u"Could not create target directory %s").GetString(), strFolder));
        ProcessTracks(false);
        return;
    }
    track.nStatus = eTrackEncoding;
    SetRowText(track.nIndex, kColumnStatus, Translate(u"Encoding"));
    // The encoder's events do not name a track; this index tells them which one they are about.
    m_nEncodingIndex = track.nIndex;
    if (m_encoder.strEncoder == kUncompressedWavOutput) {
        CWString strDest = track.strDestFile;
        // A file already at the destination is never replaced.
        MakeFileNameUnique(strDest);
        // An empty result counts as a failure. The new name and bDestWritten are stored only on
        // success, so after a failed move FinishTracks does not delete anything at the
        // destination.
        if (MovePath(track.strTempFile, strDest, EReplace::No) && GetFileSizeByName(strDest) > 0) {
            track.strDestFile = strDest;
            track.bDestWritten = true;
            track.nStatus = eTrackFinished;
            SetRowText(track.nIndex, kColumnStatus, Translate(u"Finished"));
        } else {
            FailTrack(track, CWString::FormatNew(Translate(u"Could not move file %s to %s").GetString(),
                                                 track.strTempFile, strDest));
        }
        ProcessTracks(false);
        return;
    }
    m_spEncoder = std::make_unique<CEncoderPlugin>(m_encoder.strEncoder, u"Recording");
    // Passing this dialog makes it the receiver of the finished, failure and progress events.
    if (!m_spEncoder->Load(this)) {
        m_spEncoder.reset();
        FailTrack(track, Translate(u"Cannot create encoder control."));
        ProcessTracks(false);
        return;
    }
    // Only folder and title are handed over; VXEncoder_Finished asks the encoder which file it
    // wrote.
    const CWString strTarget = GetPathFolder(track.strDestFile) + GetPathTitle(track.strDestFile);
    // Zero means the encoding is under way: the track stays eTrackEncoding until an event arrives.
    // On failure bDestWritten is still false, so no destination file is deleted.
    if (m_spEncoder->StartEncoding(track.strTempFile, strTarget, true) != 0) {
        FailTrack(track, Translate(u"Cannot create encoder control."));
        ProcessTracks(false);
    }
}

void CrecorderDlg::VXEncoder_Finished(IVXEncoder*)
{
    if (m_nEncodingIndex < 0 || m_nEncodingIndex >= int(m_aTracks.size()))
        return;
    SRecordedTrack& track = m_aTracks[size_t(m_nEncodingIndex)];
    SetRowText(track.nIndex, kColumnStatus, Translate(u"Finished"));
    track.nStatus = eTrackFinished;
    if (m_spEncoder) {
        // When the encoder reports no name, the planned destination stays in place and is the one
        // imported.
        const CWString strDest = m_spEncoder->GetProperty(u"Destination Filename");
        if (!strDest.IsEmpty())
            track.strDestFile = strDest;
    }
    track.bDestWritten = true;
    ProcessTracks(false);
}

void CrecorderDlg::VXEncoder_Failure(IVXEncoder*, int nCode, const char16_t* pszMessage)
{
    if (m_nEncodingIndex < 0 || m_nEncodingIndex >= int(m_aTracks.size()))
        return;
    SRecordedTrack& track = m_aTracks[size_t(m_nEncodingIndex)];
    // The encoder may have begun the file: it is this run's.
    track.bDestWritten = true;
    // A null message is replaced by empty text, so the error still shows its code.
    FailTrack(track, CWString::FormatNew(Translate(u"Error %d from encoder. %s").GetString(), nCode,
                                         CWString(pszMessage ? pszMessage : u"")));
    ProcessTracks(false);
}

void CrecorderDlg::OnEncoderProgress(IVXEncoder*, int nPercent)
{
    // The doubled sign prints one percent sign, as in "Encoding 42%".
    if (m_nEncodingIndex >= 0)
        SetRowText(m_nEncodingIndex, kColumnStatus, CWString::FormatNew(u"%s %d%%", Translate(u"Encoding"), nPercent));
}

// Imports finished tracks, removes the output of failed ones and, if asked, closes the dialog.
// Without a library the import is skipped and the files stay where they are.
void CrecorderDlg::FinishTracks(bool bClosing)
{
    CLogScope scope(eLogGeneral, u"CrecorderDlg::FinishTracks");
    HVDB* pLibrary = GetHVDB();
    for (SRecordedTrack& track : m_aTracks) {
        if (track.nStatus == eTrackFinished && pLibrary) {
            CMediaInfoArray added(pLibrary);
            (void)pLibrary->GetMFDB()->AddFile(track.strDestFile, &added, kSavedInLibrary, kListModeAppend, false,
                                               false, kAnalyzeNew, 0, 0, 0, false);
            // The tags are written to the records AddFile placed in the array; the track number is
            // one-based, so index 0 becomes 1.
            for (int i = 0; i < added.GetCount(); ++i) {
                CMediaFile* pRecord = added.GetFileAt(i);
                if (!pRecord)
                    continue;
                (void)pRecord->SetString(u"Artist", m_strArtist, true);
                (void)pRecord->SetString(u"Album", m_strAlbum, true);
                (void)pRecord->SetString(u"Name", track.strName, true);
                (void)pRecord->SetString(u"Track #", CWString::FormatNew(u"%d", track.nIndex + 1), true);
                scope.Log(u"Track %d \"%s\" by %s on %s: %s", track.nIndex + 1, track.strName, m_strArtist, m_strAlbum,
                          track.strDestFile);
            }
        } else if (track.nStatus == eTrackFailed && track.bDestWritten) {
            (void)::unlink(track.strDestFile.ToUtf8().c_str());
            // Cleared so that a later pass over the same list does not delete a file that has
            // since taken this name.
            track.bDestWritten = false;
        }
        // A failed track keeps its wave file: it may be the only copy of the recording.
        if (m_encoder.bDeleteWaveFiles && !track.strTempFile.IsEmpty() && track.nStatus == eTrackFinished)
            (void)::unlink(track.strTempFile.ToUtf8().c_str());
    }
    // A recorder closed without recording leaves the views as they are.
    if (m_bEverStarted)
        (void)PostHVCommandArgs(HVC_REFRESH);
    // m_bClosed lets the closing happen once. It is set before the window goes, because
    // DestroyWindow leads to OnDestroy, which would otherwise fail the tracks and come back here.
    if ((bClosing || m_bExitWhenDone) && !m_bClosed) {
        m_bClosed = true;
        RestoreMixer();
        // Read before the dialog closes; the steps after that use only locals and free functions.
        const bool bExit = m_bExitWhenDone;
        if (m_bTimerRecording)
            EndDialog(IDOK);
        else if (!m_bDestroyed)
            DestroyWindow();
        if (bExit) {
            scope.Log(u"Recording done: exiting");
            // Posted, not sent, so the main window closes after these calls have returned.
            if (CMainFrame* pFrame = GetMainFrame())
                (void)::PostMessageW(pFrame->GetSafeHwnd(), WM_CLOSE, 0, 0);
        }
    }
}

// With no track left recording, ready or busy, ProcessTracks goes straight to FinishTracks.
// Finished tracks are still imported, and failed ones keep their wave files.
void CrecorderDlg::FailUnfinishedTracks()
{
    for (SRecordedTrack& track : m_aTracks)
        if (track.nStatus != eTrackFinished)
            track.nStatus = eTrackFailed;
    ProcessTracks(true);
}

// While recording, Yes stops through OnOK and leaves the dialog open for processing. Otherwise the
// window closes and OnDestroy fails what is unfinished. Tracks already being normalized or encoded
// do not bring up the question.
void CrecorderDlg::OnCancel()
{
    const bool bRecordingTrack = std::any_of(m_aTracks.begin(), m_aTracks.end(), [](const SRecordedTrack& track) {
        return track.nStatus == eTrackRecording;
    });
    if (bRecordingTrack && AskMessageBox(Translate(u"Do you want to save the recording that was in progress?"),
                                         Translate(u"Confirm Action"), MB_YESNO, IDYES) == IDYES) {
        // Saving withdraws an earlier request to close the program when done.
        m_bExitWhenDone = false;
        OnOK();
        return;
    }
    if (m_bTimerRecording)
        EndDialog(IDCANCEL);
    else
        DestroyWindow();
}

void CrecorderDlg::OnDestroy()
{
    if (m_bDestroyed)
        return;
    // Set first: OnOK then refuses to start, and FinishTracks does not destroy a window that is
    // already going.
    m_bDestroyed = true;
    for (int nId : {IDCANCEL, IDOK, kRecorderPauseId, kRecorderSplitId})
        EnableItem(nId, false);
    // Encoder, engine, timers and normalizer are stopped before the tracks are failed, so that
    // none of them moves a track on afterwards.
    if (m_spEncoder) {
        m_spEncoder->Unload();
        m_spEncoder.reset();
    }
    if (m_spEngine)
        m_spEngine->Stop();
    for (UINT_PTR* pTimer : {&m_nClockTimer, &m_nMeterTimer}) {
        if (*pTimer)
            KillTimer(*pTimer);
        *pTimer = 0;
    }
    if (m_spNormalizer)
        m_spNormalizer->Stop();
    // A dialog that closed itself once everything was processed has nothing left to fail.
    if (!m_bClosed)
        FailUnfinishedTracks();
    // Has no effect when FinishTracks has already put the mixer back.
    RestoreMixer();
}

// Connects the recorder to three entry points: the tool creator, the opener that shows it
// modeless, and the loader's hook for a timer recording.
void InstallSoundRecorder()
{
    InstallRecordingMixer();
    InstallRecorderOptionsPage();
    // Makes only the object; its window is created by the opener below.
    CHVToolsCore::SetToolCreator(EHVTool::Recorder,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CrecorderDlg(); });
    SetHandlerToolOpener(EHandlerTool::SoundRecorder, [](const std::vector<SHandlerFile>&) {
        CHVToolsCore* pTools = GetToolsCore();
        auto* pDialog = pTools ? static_cast<CrecorderDlg*>(pTools->GetRecorder()) : nullptr;
        // A recorder with a live window is shown again, so a running recording is not disturbed by
        // a second one.
        if (pDialog && pDialog->GetSafeHwnd() && ::IsWindow(pDialog->GetSafeHwnd())) {
            pDialog->ShowWindow(SW_SHOW);
            return true;
        }
        // A recorder whose window was closed is done with: the next one starts afresh.
        if (pDialog && pTools->ReleaseModelessTool(EHVTool::Recorder, pDialog))
            pDialog = static_cast<CrecorderDlg*>(pTools->GetRecorder());
        // Reached with a new object or with none; without a window the opener reports failure.
        if (!pDialog || !pDialog->Create(kRecorderDlgId))
            return false;
        pDialog->ShowWindow(SW_SHOW);
        return true;
    });
    // The dialog lives on the stack and DoModal holds the hook until the recording ends. Artist
    // and album go in first because OnInitDialog starts recording.
    SetLoaderRecorderHook([](const CWString& strArtist, const CWString& strAlbum) {
        CrecorderDlg dialog;
        dialog.StartTimerRecording(strArtist, strAlbum);
        (void)dialog.DoModal();
    });
}
