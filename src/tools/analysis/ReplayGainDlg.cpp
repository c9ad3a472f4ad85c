/*
 * Lists files with their analysis values and works through them with a small pool of workers.
 * OnAnalyze marks the rows and calls ProcessNextFile once per worker wanted; each finish notice
 * removes its worker and calls ProcessNextFile again, which keeps the pool filled until the rows
 * run out. The last finish, or a stop, leads to ResetToIdle. m_nNextRow is the cursor they share,
 * and m_apWorkers owns the running workers. A row number indexes m_files, m_astrStatus and the
 * list control alike, so the three must keep the same order and length.
 */
#include "tools/analysis/ReplayGainDlg.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListView.h"
#include "platform/controls/ProgressBar.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/net/HelpTopics.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "tools/analysis/AudioAnalysis.h"
#include "ui/main/handlers/HandlerServices.h"

namespace {

constexpr int kAnalyzeAudioHelpTopic = 20;
constexpr int kStatusColumn = 0;
constexpr int kNameColumn = 5;
// The columns after Status, with the fields they show.
constexpr const char16_t* kValueFields[] = {kFieldReplayGain, kFieldPeakLevel, kFieldBPM, kFieldIntensity};
constexpr int kColumnWidth = 70;
constexpr int kStatusWidth = 60;
constexpr int kNameWidth = 160;

int ReadThreadSetting()
{
    CSettingsKey key;
    return key.Open(kPreferencesKeyName, kSettingsCreate)
               ? static_cast<int>(key.ReadInt(kAnalyzeAudioThreadsSetting, kAnalyzeAudioDefaultThreads))
               : kAnalyzeAudioDefaultThreads;
}

void WriteThreadSetting(int nThreads)
{
    CSettingsKey key;
    if (key.Open(kPreferencesKeyName, kSettingsCreate))
        (void)key.WriteInt(kAnalyzeAudioThreadsSetting, nThreads);
}

} // namespace

CReplayGainDlg::CReplayGainDlg(const CMediaInfoArray& files)
    : CDialog(kAnalyzeAudioDlgId), m_files(files), m_fnMakeWorker(GetAudioAnalyzerThreadMaker())
{
    m_strIntro = GetProductDisplayName() + Translate(u" can analyze your music to determine the ideal playback "
                                                     u"volume, the tempo (BPM), and a few other properties.");
    m_strIntro2 = Translate(u"This information can later be used to enhance your listening experience and help "
                            u"with organization.");
}

CReplayGainDlg::~CReplayGainDlg()
{
    // Set before the window goes, so that PostNcDestroy does not ask the tools core to release a
    // dialog already being destroyed.
    m_bDeleting = true;
    // All workers are told to stop before the first is deleted, so their waits overlap instead of
    // adding up. They go while the window and the members they report to still exist.
    for (auto& spWorker : m_apWorkers)
        spWorker->RequestStop();
    m_apWorkers.clear();
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

void CReplayGainDlg::SetIntroTexts(const CWString& strFirst, const CWString& strSecond)
{
    m_strIntro = strFirst;
    m_strIntro2 = strSecond;
}

bool CReplayGainDlg::CreateModeless(CWnd* pParent)
{
    if (!Create(kAnalyzeAudioDlgId, pParent))
        return false;
    ::ShowWindow(m_hWnd, SW_SHOW);
    return true;
}

BOOL CReplayGainDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(u"Analyze Audio").GetString());
    SetDlgItemText(kAnalyzeAudioIntroId, m_strIntro.GetString());
    SetDlgItemText(kAnalyzeAudioIntro2Id, m_strIntro2.GetString());
    for (int nId : {kAnalyzeAudioSkipId, kAnalyzeAudioHelpId, IDCANCEL, IDOK})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    if (CWnd* pCombo = GetDlgItem(kAnalyzeAudioThreadsId)) {
        const CWString strPattern = Translate(u"Process %d files at a time");
        for (int n = 1; n <= kAnalyzeAudioMaxThreads; ++n)
            pCombo->SendMessage(CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(CWString::FormatNew(strPattern.GetString(), n).GetString()));
        // A stored count outside 1 to 4 leaves no choice; a run then takes the default.
        pCombo->SendMessage(CB_SETCURSEL, WPARAM(ReadThreadSetting() - 1));
    }
    ::SendMessageW(::GetDlgItem(m_hWnd, kAnalyzeAudioSkipId), BM_SETCHECK, BST_CHECKED, 0);
    (void)FilterAnalysableFiles(m_files, true, false, false);
    m_astrStatus.assign(size_t(m_files.GetCount()), CWString());
    if (CWnd* pList = GetDlgItem(kAnalyzeAudioListId)) {
        const CWString astrTitles[] = {Translate(u"Status"), Translate(u"Replay Gain"), Translate(u"Peak Level"),
                                       Translate(u"BPM"),    Translate(u"Intensity"),   Translate(u"Name")};
        // ShowRowValues relies on this column order.
        for (int i = 0; i <= kNameColumn; ++i) {
            LVCOLUMNW column{};
            column.mask = LVCF_WIDTH | LVCF_TEXT;
            column.cx = i == kStatusColumn ? kStatusWidth : (i == kNameColumn ? kNameWidth : kColumnWidth);
            column.pszText = const_cast<LPWSTR>(astrTitles[i].GetString());
            pList->SendMessage(LVM_INSERTCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(&column));
        }
        pList->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
        for (int nRow = 0; nRow < m_files.GetCount(); ++nRow) {
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = nRow;
            item.pszText = const_cast<LPWSTR>(u"");
            pList->SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            ShowRowValues(nRow);
        }
    }
    // Comes last, since it writes statuses into the rows and sizes the progress bar by them.
    ResetToIdle();
    LogLine(eLogGeneral, u"CReplayGainDlg::OnInitDialog", u"Analyze Audio with %d files", m_files.GetCount());
    return TRUE;
}

BOOL CReplayGainDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && nID == kAnalyzeAudioHelpId) {
        (void)OpenHelpTopic(kAnalyzeAudioHelpTopic);
        return TRUE;
    }
    // A changed skip choice changes which rows count, so statuses and total are worked out again.
    // The box is disabled during a run, so a click does not reset one.
    if (nCode == BN_CLICKED && nID == kAnalyzeAudioSkipId) {
        ResetToIdle();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

void CReplayGainDlg::OnOK()
{
    // The button is disabled during a run; testing it here keeps a call that comes by another way,
    // such as Enter, from starting a second run over the first.
    if (::IsWindowEnabled(::GetDlgItem(m_hWnd, IDOK)))
        OnAnalyze();
}

void CReplayGainDlg::OnCancel()
{
    OnExitOrStop();
}

bool CReplayGainDlg::IsSkipChecked() const
{
    return ::SendMessageW(::GetDlgItem(m_hWnd, kAnalyzeAudioSkipId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int CReplayGainDlg::GetThreadChoice() const
{
    // The combo index is one less than the count: index 2 means 3 files. No selection gives -1, as
    // does a missing combo box, and both take the default of 2.
    const HWND hCombo = ::GetDlgItem(m_hWnd, kAnalyzeAudioThreadsId);
    const int nChoice = hCombo ? static_cast<int>(::SendMessageW(hCombo, CB_GETCURSEL, 0, 0)) : -1;
    return nChoice >= 0 && nChoice < kAnalyzeAudioMaxThreads ? nChoice + 1 : kAnalyzeAudioDefaultThreads;
}

// Reads the skip box at each call. Since the box is disabled during a run, the rows counted by
// MarkQueuedFiles and those picked by ProcessNextFile follow the same choice. A row without a
// record needs no analysis.
bool CReplayGainDlg::RowNeedsAnalysis(int nRow)
{
    CMediaFile* pRecord = m_files.GetFileAt(nRow);
    return pRecord && NeedsAudioAnalysis(pRecord, IsSkipChecked(), false);
}

int CReplayGainDlg::MarkQueuedFiles()
{
    int nQueued = 0;
    for (int nRow = 0; nRow < m_files.GetCount(); ++nRow) {
        const bool bQueued = RowNeedsAnalysis(nRow);
        SetStatus(nRow, Translate(bQueued ? u"Queued" : u"Done"));
        nQueued += bQueued ? 1 : 0;
    }
    return nQueued;
}

// The Cancel button is enabled in both states and only its text changes; this also undoes the
// disabling in OnExitOrStop.
void CReplayGainDlg::EnableIdleControls(bool bEnable)
{
    for (int nId : {IDOK, kAnalyzeAudioSkipId, kAnalyzeAudioThreadsId})
        ::EnableWindow(::GetDlgItem(m_hWnd, nId), bEnable);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), TRUE);
    SetDlgItemText(IDCANCEL, Translate(bEnable ? u"Exit" : u"Stop").GetString());
}

// Serves as first set-up, as recount and as the end of a run. Every row is marked afresh, so
// percentages and Error texts left by a run give way to Queued or Done.
void CReplayGainDlg::ResetToIdle()
{
    m_bRunning = false;
    EnableIdleControls(true);
    const int nQueued = MarkQueuedFiles();
    SetProgressText(CWString::FormatNew(Translate(u"%d files queued").GetString(), nQueued));
    SetProgressRange(nQueued);
    SetProgressPosition(0);
}

void CReplayGainDlg::OnAnalyze()
{
    EnableIdleControls(false);
    m_nErrorStreak = 0;
    m_bRunning = true;
    // ProcessNextFile steps forward before it looks, so -1 makes row 0 the first candidate.
    m_nNextRow = -1;
    m_nQueued = MarkQueuedFiles();
    m_nFinished = 0;
    if (m_nQueued == 0) {
        ShowMessageBox(Translate(u"There are no files that require analysis."), Translate(u"Information"));
        ResetToIdle();
        return;
    }
    const int nThreads = GetThreadChoice();
    WriteThreadSetting(nThreads);
    SetProgressRange(m_nQueued);
    // With 3 files queued and 4 threads chosen, 3 workers start; with 10 queued, 4 start and the
    // other 6 follow as workers finish.
    const int nStarts = std::min(m_nQueued, nThreads);
    for (int i = 0; i < nStarts; ++i)
        ProcessNextFile();
}

// Starts the next row that needs analysis, or ends the run when no row and no worker is left.
// OnAnalyze and the finish notices both call it on the UI thread, so the cursor needs no lock.
void CReplayGainDlg::ProcessNextFile()
{
    CLogScope scope(eLogGeneral, u"CReplayGainDlg::ProcessNextFile");
    scope.Log(u"Searching for next file");
    ++m_nNextRow;
    while (m_nNextRow < m_files.GetCount() && !RowNeedsAnalysis(m_nNextRow))
        ++m_nNextRow;
    CMediaFile* pRecord = m_nNextRow < m_files.GetCount() ? m_files.GetFileAt(m_nNextRow) : nullptr;
    scope.Log(u"File Pointer: %p, Index: %d; Total Files: %d", static_cast<const void*>(pRecord), m_nNextRow,
              m_files.GetCount());
    if (pRecord) {
        // Bar and text tell of files finished, not started: with 5 queued and 2 finished, the text
        // reads "2 / 5 completed".
        SetProgressPosition(m_nFinished);
        if (CWnd* pList = GetDlgItem(kAnalyzeAudioListId))
            pList->SendMessage(LVM_ENSUREVISIBLE, WPARAM(m_nNextRow), FALSE);
        SetProgressText(CWString::FormatNew(Translate(u"%d / %d completed").GetString(), m_nFinished, m_nQueued));
        scope.Log(u"Starting analyze file ht");
        // The worker is already running when the maker returns it. Its notices are handled on this
        // same thread, so it is in the vector before its finish is looked up there.
        m_apWorkers.push_back(m_fnMakeWorker(this, pRecord, m_nNextRow));
        return;
    }
    // No row is left but others are still at work; the last of them to finish comes through here
    // again and finds the vector empty.
    if (!m_apWorkers.empty())
        return;
    ResetToIdle();
    if (m_bCloseWhenFinished) {
        // The result is set while the window still exists. Destroying the window can make the
        // tools core release this dialog, so no member is used afterwards.
        EndDialog(1);
        DestroyWindow();
    }
}

// The order matters: the worker's row is read, then the worker is erased, then replaced. Erasing
// deletes it, so pWorker must not be used after that, and it must be gone before ProcessNextFile
// tests whether the vector is empty.
void CReplayGainDlg::AudioAnalyzerThread_Finished(IAudioAnalyzerWorker* pWorker, const CWString& strStatus)
{
    CLogScope scope(eLogGeneral, u"CReplayGainDlg::AudioAnalyzerThread_Finished");
    scope.Log(u"Finished analyze");
    ++m_nFinished;
    const int nRow = pWorker->GetRow();
    SetStatus(nRow, Translate(strStatus));
    ShowRowValues(nRow);
    // Compared untranslated, so it holds in any display language. Done and Skipped both reset the
    // streak: nine errors, a Done and one more error give 1, not 10.
    m_nErrorStreak = strStatus == u"Error" ? m_nErrorStreak + 1 : 0;
    if (m_nErrorStreak >= kAnalyzeAudioErrorHalt) {
        // Puts the cursor past the last row so that no new file starts. It is set before the
        // message box, since notices from other workers can arrive while the box is open; those
        // workers are left to finish.
        m_nNextRow = m_files.GetCount();
        ShowMessageBox(Translate(u"The last several files have caused errors.  Processing has been halted."),
                       Translate(u"Information"));
    }
    const auto it = std::find_if(m_apWorkers.begin(), m_apWorkers.end(),
                                 [pWorker](const auto& spWorker) { return spWorker.get() == pWorker; });
    if (it != m_apWorkers.end())
        m_apWorkers.erase(it);
    ProcessNextFile();
}

void CReplayGainDlg::AudioAnalyzerThread_Progress(IAudioAnalyzerWorker* pWorker, int nPercent)
{
    SetStatus(pWorker->GetRow(), CWString::FormatNew(u"%d%%", nPercent));
}

void CReplayGainDlg::OnExitOrStop()
{
    // When idle, the button closes the window, which can release the dialog, hence the immediate
    // return. During a run it stops the workers and the window stays open.
    if (!m_bRunning) {
        DestroyWindow();
        return;
    }
    ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), FALSE);
    for (auto& spWorker : m_apWorkers)
        spWorker->RequestStop();
    // Each deletion waits for its thread.
    m_apWorkers.clear();
    ResetToIdle();
}

void CReplayGainDlg::PostNcDestroy()
{
    CDialog::PostNcDestroy();
    if (m_bDeleting)
        return;
    // The tools core's instance goes with its window; the burner keeps its own.
    if (CHVToolsCore* pTools = GetToolsCore())
        (void)pTools->ReleaseModelessTool(EHVTool::AudioAnalyzer, this);
}

CWString CReplayGainDlg::GetStatusText(int nRow) const
{
    return nRow >= 0 && size_t(nRow) < m_astrStatus.size() ? m_astrStatus[size_t(nRow)] : CWString();
}

CWString CReplayGainDlg::GetProgressText() const
{
    return GetDlgItemText(kAnalyzeAudioProgressTextId);
}

void CReplayGainDlg::SetStatus(int nRow, const CWString& strText)
{
    if (nRow < 0 || size_t(nRow) >= m_astrStatus.size())
        return;
    // Kept beside the list control, so GetStatusText can answer without asking the control.
    m_astrStatus[size_t(nRow)] = strText;
    CWnd* pList = GetDlgItem(kAnalyzeAudioListId);
    if (!pList)
        return;
    LVITEMW item{};
    item.iSubItem = kStatusColumn;
    item.pszText = const_cast<LPWSTR>(strText.GetString());
    pList->SendMessage(LVM_SETITEMTEXTW, WPARAM(nRow), reinterpret_cast<LPARAM>(&item));
}

void CReplayGainDlg::ShowRowValues(int nRow)
{
    CWnd* pList = GetDlgItem(kAnalyzeAudioListId);
    CMediaFile* pRecord = m_files.GetFileAt(nRow);
    if (!pList || !pRecord)
        return;
    CWString strName = pRecord->GetString(kFieldName);
    // Column 1 takes kValueFields[0] and column 4 takes kValueFields[3]. Column 0 belongs to
    // SetStatus, and the name follows after the loop.
    for (int i = 0; i <= kNameColumn - 1; ++i) {
        if (i == kStatusColumn)
            continue;
        const CWString strValue = pRecord->GetString(kValueFields[i - 1], kValueDisplay);
        LVITEMW item{};
        item.iSubItem = i;
        item.pszText = const_cast<LPWSTR>(strValue.GetString());
        pList->SendMessage(LVM_SETITEMTEXTW, WPARAM(nRow), reinterpret_cast<LPARAM>(&item));
    }
    LVITEMW item{};
    item.iSubItem = kNameColumn;
    item.pszText = const_cast<LPWSTR>(strName.GetString());
    pList->SendMessage(LVM_SETITEMTEXTW, WPARAM(nRow), reinterpret_cast<LPARAM>(&item));
}

void CReplayGainDlg::SetProgressText(const CWString& strText)
{
    SetDlgItemText(kAnalyzeAudioProgressTextId, strText.GetString());
}

void CReplayGainDlg::SetProgressRange(int nMax)
{
    ::SendMessageW(::GetDlgItem(m_hWnd, kAnalyzeAudioProgressId), PBM_SETRANGE32, 0, nMax);
}

void CReplayGainDlg::SetProgressPosition(int nPosition)
{
    ::SendMessageW(::GetDlgItem(m_hWnd, kAnalyzeAudioProgressId), PBM_SETPOS, WPARAM(nPosition), 0);
}

// ---- Start-up

void InstallAudioAnalysisTool()
{
    // The argument is a pointer to the file list carried as an integer. The dialog copies the list
    // into m_files, so the pointer need only hold during this call; a null one makes no dialog.
    CHVToolsCore::SetToolCreator(EHVTool::AudioAnalyzer, [](CHVToolsCore&, intptr_t nArgument) -> CHVTool* {
        const auto* pFiles = reinterpret_cast<const CMediaInfoArray*>(nArgument);
        return pFiles ? new CReplayGainDlg(*pFiles) : nullptr;
    });
    SetHandlerToolOpener(EHandlerTool::AudioAnalyzer, [](const std::vector<SHandlerFile>& aFiles) {
        CHVToolsCore* pTools = GetToolsCore();
        if (!pTools)
            return false;
        CMediaInfoArray files(GetHVDB());
        for (const SHandlerFile& file : aFiles)
            files.Append(file.nKey);
        auto* pDialog = static_cast<CReplayGainDlg*>(pTools->GetAudioAnalyzer(reinterpret_cast<intptr_t>(&files)));
        return pDialog && pTools->ShowModelessTool(
                              EHVTool::AudioAnalyzer, pDialog, [pDialog] { return pDialog->CreateModeless(nullptr); },
                              u"CReplayGainDlg", u"The Analyze Audio window could not be made");
    });
}
