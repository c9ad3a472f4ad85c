/*
 * Copies files from a device to the computer, into folders and under names built from rules the
 * user sets in a modal dialog. CopyDeviceFilesToPC runs the dialog and, after OK, goes on using
 * its controls: they supply each target path and the options until the copies are made and handed
 * to the library import. The example line uses the same GetDestinationPath as the copying, so it
 * shows the path the first file would get. The base path is kept in the preferences and the rules
 * in the edits' recent lists, from which the next dialog is filled.
 */
#include "devices/engine/TransferToPCPage.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "library/storage/MediaFile.h"
#include "platform/controls/Button.h"
#include "platform/window/Paint.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/tagging/FilePathRules.h"
#include "ui/main/editors/ExpressionEdit.h"

namespace {

constexpr char16_t kDirectoryPresets[] = u"[Artist]/[Album]|[Artist] - [Album]|[Genre]/[Artist]/[Album]";
// The two literals join into one list of four rules, so the first has to end with "|".
constexpr char16_t kFilenamePresets[] =
    u"[Artist] - [Name]|[Artist] - [Album] - [Name]|[Artist] - [Album] - [Track #] - [Name]|"
    u"[Artist] - [Track #] - [Name]";
constexpr char16_t kDirectoryHistory[] = u"RFI Template Directory";
constexpr char16_t kFilenameHistory[] = u"RFI Template Filename";
// The Windows limit MAX_PATH is 260 including the closing null, which leaves 259 characters.
constexpr int kMaxPathLength = 259;
constexpr int kRowHeight = 22;
constexpr int kRowGap = 6;
constexpr int kIntroHeight = 34;
constexpr int kBrowseWidth = 80;
constexpr int kClientWidth = 560;
constexpr int kClientHeight = 330;

// A control without a window reads as not checked, so the options hold only while the dialog's
// window exists.
bool IsChecked(const VXWndRef& ref)
{
    const HWND hWnd = ref.GetHwnd();
    return hWnd && ::SendMessageW(hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

} // namespace

CTransferToPCPage::CTransferToPCPage(const CMediaInfoArray& files) : m_files(files)
{
}

// The window is still needed after DoModal returns, for the rules and check boxes, so it is
// destroyed only with the object.
CTransferToPCPage::~CTransferToPCPage()
{
    if (IsWindow())
        Destroy();
}

// The constants give the client area, so the frame is added before the window is created. The
// result is 1 only for OK; a cancelled dialog and a failed creation both give 0.
int CTransferToPCPage::DoModal(const VXWndRef& refOwner)
{
    const VXSize size = ClientToWindowSize(VXSize(kClientWidth, kClientHeight), false);
    if (!Create(false, refOwner, size))
        return 0;
    return RunModal() == IDOK ? 1 : 0;
}

CWString CTransferToPCPage::GetTitle()
{
    return Translate(u"Transfer Files To PC");
}

// Null while the control does not exist or is of another class, so callers test the result.
CExpressionEdit* CTransferToPCPage::GetDirectoryRuleEdit() const
{
    return dynamic_cast<CExpressionEdit*>(m_refDirectoryRule.GetRegisteredWnd());
}

CExpressionEdit* CTransferToPCPage::GetFilenameRuleEdit() const
{
    return dynamic_cast<CExpressionEdit*>(m_refFilenameRule.GetRegisteredWnd());
}

bool CTransferToPCPage::GetImportAfterTransfer() const
{
    return IsChecked(m_refImport);
}

bool CTransferToPCPage::GetKeepDuplicates() const
{
    return IsChecked(m_refKeepDuplicates);
}

void CTransferToPCPage::InitDialog()
{
    m_refIntro = AddLabel(Translate(
        u"Please fill in the base path and naming template you want to use for naming the files on your PC."));
    m_refDirectoriesHeading = AddHeadingLabel(Translate(u"Directories"));
    m_refBasePathLabel = AddLabel(Translate(u"Base Path:"));
    // The music folder is only the default for when no base path has been saved.
    m_refBasePath = AddEdit(g_PreferencesKey.ReadString(kTransferToPCBasePathSetting, GetMyMusicFolder()));
    m_refBrowse = AddButton(Translate(u"Browse..."));
    m_refDirectoryRuleLabel = AddLabel(Translate(u"Rule:"));
    m_refDirectoryRule = CreateExpressionEdit(*this, kDirectoryPresets, kDirectoryHistory);
    m_refFilenameHeading = AddHeadingLabel(Translate(u"Filename"));
    m_refFilenameRuleLabel = AddLabel(Translate(u"Rule:"));
    m_refFilenameRule = CreateExpressionEdit(*this, kFilenamePresets, kFilenameHistory);
    m_refExampleLabel = AddLabel(Translate(u"Example:"));
    m_refExample = AddStdEdit(CWString(), true, false, false);
    m_refOptionsHeading = AddHeadingLabel(Translate(u"Options"));
    m_refImport = AddCheckbox(Translate(u"Import after transfer"), 1);
    m_refKeepDuplicates = AddCheckbox(Translate(u"Always keep file on PC if duplicate found"), 1);
    // Each edit starts with its most recent rule, set without a notification; without a recent
    // rule it keeps what it was created with.
    for (CExpressionEdit* pEdit : {GetDirectoryRuleEdit(), GetFilenameRuleEdit()})
        if (pEdit && !pEdit->GetRecent().IsEmpty())
            pEdit->SetText(pEdit->GetRecent()[0], kVXEditNotifyNone);
    AddCommandHandler(m_refBrowse, [this] { Browse(); });
    for (const VXWndRef& ref : {m_refBasePath, m_refDirectoryRule, m_refFilenameRule})
        AddEditHandler(ref, [this] { OnTextChanged(); });
    VXFrameDlg::InitDialog();
    UpdateExample();
    // Set last, so that text changes during the set-up start no timer; the first example has just
    // been made directly.
    m_bReady = true;
}

void CTransferToPCPage::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    const VXRect rc = area.GetArea(1);
    int nLabelWidth = 0;
    // The filename rule's label has the same text as the directory rule's, so measuring these
    // three gives the width of the whole label column.
    for (const VXWndRef& ref : {m_refBasePathLabel, m_refDirectoryRuleLabel, m_refExampleLabel})
        if (VXBasicWnd* pLabel = ref.GetWnd())
            nLabelWidth = std::max(nLabelWidth, pLabel->GetIdealSize().cx);
    int y = rc.top;
    // Both helpers move y on, so the order of the calls below is the order on screen. The intro
    // takes 34 + 6 and the nine other rows 22 + 6 each, 292 in all or 286 without the last gap; a
    // further row needs 28 more of kClientHeight.
    const auto placeRow = [&](const VXWndRef& ref, int nHeight) {
        ref.SetRect(VXRect(rc.left, y, rc.right, y + nHeight));
        y += nHeight + kRowGap;
    };
    const auto placeLabelled = [&](const VXWndRef& refLabel, const VXWndRef& ref, int nRightGap) {
        refLabel.SetRect(VXRect(rc.left, y + 3, rc.left + nLabelWidth, y + kRowHeight));
        ref.SetRect(VXRect(rc.left + nLabelWidth + kRowGap, y, rc.right - nRightGap, y + kRowHeight));
        y += kRowHeight + kRowGap;
    };
    placeRow(m_refIntro, kIntroHeight);
    placeRow(m_refDirectoriesHeading, kRowHeight);
    // Placed before the base path row, which moves y on. That row's right gap of 80 + 6 keeps the
    // edit clear of the button.
    m_refBrowse.SetRect(VXRect(rc.right - kBrowseWidth, y, rc.right, y + kRowHeight));
    placeLabelled(m_refBasePathLabel, m_refBasePath, kBrowseWidth + kRowGap);
    placeLabelled(m_refDirectoryRuleLabel, m_refDirectoryRule, 0);
    placeRow(m_refFilenameHeading, kRowHeight);
    placeLabelled(m_refFilenameRuleLabel, m_refFilenameRule, 0);
    placeLabelled(m_refExampleLabel, m_refExample, 0);
    placeRow(m_refOptionsHeading, kRowHeight);
    placeRow(m_refImport, kRowHeight);
    placeRow(m_refKeepDuplicates, kRowHeight);
}

// The file must not be null. A missing rule edit counts as an empty rule. The builder's own result
// is not used: the caller judges by the path and skips the file when it is empty.
CWString CTransferToPCPage::GetDestinationPath(CMediaFile* pFile)
{
    const CExpressionEdit* pDirectory = GetDirectoryRuleEdit();
    const CExpressionEdit* pFilename = GetFilenameRuleEdit();
    CWString strPath;
    (void)BuildFilePathFromRules(
        GetBasePath(), strPath, pFile->GetString(u"Filename"), pFile, pDirectory ? pDirectory->GetText(0) : CWString(),
        pFilename ? pFilename->GetText(0) : CWString(), CWString(), false, false, kMaxPathLength, true);
    return strPath;
}

void CTransferToPCPage::UpdateExample()
{
    CMediaFile* pFirst = m_files.GetCount() > 0 ? m_files.GetFileAt(0) : nullptr;
    m_refExample.SetText(pFirst ? GetDestinationPath(pFirst) : CWString());
}

void CTransferToPCPage::OnTextChanged()
{
    // Typing restarts the wait; the example follows once it stops.
    if (m_bReady && GetHwnd())
        (void)::SetTimer(GetHwnd(), c_nExampleTimer, c_nExampleDelayMs, nullptr);
}

// A window timer repeats until it is killed, so it is killed before the update and the example is
// built once per pause in typing.
void CTransferToPCPage::OnTimer(UINT_PTR nId)
{
    if (nId != c_nExampleTimer) {
        VXFrameDlg::OnTimer(nId);
        return;
    }
    (void)::KillTimer(GetHwnd(), c_nExampleTimer);
    UpdateExample();
}

void CTransferToPCPage::Browse()
{
    const CWString strChosen = BrowseForFolder(GetHwnd(), Translate(u"Select Base Rename Path"), GetBasePath(), 1);
    // An empty choice leaves the base path as it was.
    if (strChosen.IsNotEmpty())
        m_refBasePath.SetText(strChosen);
}

// The rules are saved before the base path is checked, so they are remembered even when the dialog
// has to stay open.
void CTransferToPCPage::OnOK()
{
    if (CExpressionEdit* pEdit = GetFilenameRuleEdit())
        (void)pEdit->SaveRecent(pEdit->GetText(0).IsNotEmpty(), false);
    if (CExpressionEdit* pEdit = GetDirectoryRuleEdit())
        (void)pEdit->SaveRecent(true, true);
    const CWString strBase = GetBasePath();
    // Refuses an empty path and a single character such as "\"; "C:" passes. Returning without the
    // base class call keeps the dialog open for a correction.
    if (strBase.GetLength() <= 1) {
        ShowMessageBox(Translate(u"You must specify a base path destination for the files to the transferred to."),
                       Translate(u"Illegal Base Path"));
        return;
    }
    (void)g_PreferencesKey.WriteString(kTransferToPCBasePathSetting, strBase);
    VXFrameDlg::OnOK();
}

// Returns the number of files copied, and 0 when the dialog is cancelled. Of ten files with two
// kept and one failed, the result is 7 and the message speaks of one.
int CopyDeviceFilesToPC(const CMediaInfoArray& files, HWND hOwner)
{
    CLogScope scope(eLogHandheld, u"CopyDeviceFilesToPC");
    VXWndPtr<CTransferFilesToPCDlg> spPage = MakeVXWnd<CTransferFilesToPCDlg>(files);
    if (spPage->DoModal(VXWndRef::FromHwnd(hOwner)) != 1)
        return 0;
    CWStringArray astrCopies;
    int nFailed = 0;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        const CWString strSource = pFile ? pFile->GetString(u"Filename") : CWString();
        const CWString strTarget = pFile ? spPage->GetDestinationPath(pFile) : CWString();
        // Also passes over a null record, whose two paths are empty. Such files count neither as
        // copied nor as failed.
        if (strTarget.IsEmpty() || strTarget == strSource)
            continue;
        // A kept file is not a failure either. With the option off, the copy below replaces the
        // existing file, since CopyFileW is told not to fail on one.
        if (FileExists(strTarget) && spPage->GetKeepDuplicates()) {
            scope.Log(u"Kept %s", strTarget);
            continue;
        }
        // A device file that is not in a mounted folder cannot be copied here.
        if (!FileExists(strSource) || !IsFolderWritable(GetPathDirectory(strTarget)) ||
            !CopyFileW(strSource, strTarget, FALSE)) {
            scope.Log(u"Not copied: %s", strSource);
            ++nFailed;
            continue;
        }
        // Reached only after a successful copy, so the list serves both as the count and as the
        // input of the import.
        astrCopies.Add(strTarget);
    }
    scope.Log(u"Copied %d files, %d failed", astrCopies.GetCount(), nFailed);
    // Shown once after the loop, so one failure neither stops the other copies nor brings up a box
    // of its own.
    if (nFailed > 0)
        ShowInformationBox(u"%d files could not be copied to the computer.", nFailed);
    CHVToolsCore* pTools = GetToolsCore();
    // Only the new copies are imported; files kept on the computer are left out.
    if (spPage->GetImportAfterTransfer() && !astrCopies.IsEmpty() && pTools)
        if (CSynchronizeDatabase* pImport = pTools->GetSynchronizeDatabase(true))
            (void)pImport->ImportPath(astrCopies, true, false, false);
    return astrCopies.GetCount();
}
