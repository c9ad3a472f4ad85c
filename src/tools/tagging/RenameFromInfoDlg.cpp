/*
 * Lets the user set up new paths for a list of files, previews them, and builds each path for the
 * library tool that does the work. The controls are the input and m_rules is the shared state:
 * ReadControls copies one into the other, and both the preview's cells and the tool's later
 * requests go through BuildNewPath, which reads only m_rules. A change in a control leads to
 * RefreshPreview, at once or through a timer, and that repaints the list. OnOK reads the controls
 * a last time and stores the settings, so the rules stay usable when the window is gone.
 */
#include "tools/tagging/RenameFromInfoDlg.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "library/storage/MediaFile.h"
#include "platform/controls/Button.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/library/LibraryToolDialogs.h"
#include "tools/library/LibraryTools.h"
#include "tools/tagging/FilePathRules.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/controls/StaticText.h"
#include "ui/framework/kit/BrowseCtrl.h"
#include "ui/framework/LayoutRect.h"
#include "ui/framework/lists/ListCell.h"
#include "ui/main/editors/ExpressionEdit.h"

namespace {

// Seven choices have a setting. The action and the two rule texts have none here: InitDialog
// resets the action and takes the rule texts from the histories of their boxes.
constexpr char16_t kUseDirectorySetting[] = u"Rename From Info - Use Directory Rule";
constexpr char16_t kBasePathSetting[] = u"Rename From Info - Base Path";
constexpr char16_t kSmartSetting[] = u"Rename From Info - Smart Multi-Artist Handling";
constexpr char16_t kUseFilenameSetting[] = u"Rename From Info - Use Filename Rule";
constexpr char16_t kUseFindReplaceSetting[] = u"Rename From Info - Use Find & Replace";
constexpr char16_t kFindSetting[] = u"Rename From Info - Find";
constexpr char16_t kReplaceSetting[] = u"Rename From Info - Replace";

// The presets of a box form one string with | between them: three for directories, four for file
// names.
constexpr char16_t kDirectoryPresets[] = u"[Artist]/[Album]|[Artist] - [Album]|[Genre]/[Artist]/[Album]";
constexpr char16_t kFilenamePresets[] =
    u"[Artist] - [Name]|[Artist] - [Album] - [Name]|[Artist] - [Album] - [Track #] - [Name]|"
    u"[Artist] - [Track #] - [Name]";

constexpr int kColumnGap = 16;
constexpr int kMaxColumnWidth = 415;
constexpr int kIndent = 24;
constexpr int kLabelWidth = 90;
constexpr int kRowHeight = 22;
constexpr int kRowGap = 6;
constexpr int kIntroHeight = 34;
constexpr int kExplanationHeight = 34;
constexpr int kClientWidth = 900;
constexpr int kActionColumnWidth = 65;
constexpr int kMinPathColumnWidth = 120;
constexpr int kClientHeight = 400;

// A control that was not created counts as unchecked, which keeps its rule off.
bool IsChecked(const VXWndRef& ref)
{
    const HWND hWnd = ref.GetHwnd();
    return hWnd && ::SendMessageW(hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void EnableRef(const VXWndRef& ref, bool bEnable)
{
    if (const HWND hWnd = ref.GetHwnd())
        ::EnableWindow(hWnd, bEnable ? TRUE : FALSE);
}

// Both copying actions show the same word, as they differ only in whether the database follows.
// Whatever is not an update or a copy falls through to "Rename".
CWString ActionWord(int nAction)
{
    if (nAction == eRenameUpdateOnly)
        return Translate(u"Update");
    if (nAction == eRenameCopy || nAction == eRenameCopyAndUpdate)
        return Translate(u"Copy");
    return Translate(u"Rename");
}

// Every occurrence of the find text, any case, replaced in one left-to-right pass.
void ReplaceIgnoringCase(CWString& strPath, const CWString& strFind, const CWString& strReplace)
{
    // With nothing to find the path stays as it is, so ticking the box before typing changes no
    // file's path.
    if (strFind.IsEmpty())
        return;
    // ReplaceMulti takes parallel arrays, here with one pair. As the pass does not look again at
    // replaced text, finding "a" and replacing it with "aa" turns "abA" into "aabaa" and ends.
    const char16_t* apszSearch[] = {strFind.GetString()};
    const char16_t* apszReplace[] = {strReplace.GetString()};
    (void)strPath.ReplaceMulti(apszSearch, apszReplace, 1, ECase::Insensitive);
}

// The dialog behind the library tool's interface.
class CRenameFilesDlg final : public IRenameFilesDialog {
public:
    explicit CRenameFilesDlg(const CMediaInfoArray& files) : m_spDialog(MakeVXWnd<CRenameFromInfoDlg>(files)) {}
    bool DoModal(HWND hOwner) override { return m_spDialog->DoModal(VXWndRef::FromHwnd(hOwner)) == 1; }
    int GetAction() override { return m_spDialog->GetAction(); }
    void BuildNewPath(CWString& strPath, CMediaFile* pRecord, const CWString& strFileType) override
    {
        m_spDialog->BuildNewPath(strPath, pRecord, strFileType);
    }

private:
    // Kept until the wrapper goes, not just while the window is open: the tool asks for the action
    // and for each new path after DoModal, and both come from the dialog's m_rules.
    VXWndPtr<CRenameFromInfoDlg> m_spDialog;
};

} // namespace

// With nothing stored, the three rules are off, multi-artist handling is on and the base path is
// the user's music folder. The action and the rule texts keep the defaults of SRenameRules.
SRenameRules ReadRenameSettings()
{
    CSettingsKey key;
    (void)key.Open(kPreferencesKeyName);
    SRenameRules rules;
    rules.bUseDirectoryRule = key.ReadInt(kUseDirectorySetting, 0) != 0;
    rules.strBasePath = key.ReadString(kBasePathSetting, GetMyMusicFolder());
    rules.bSmartMultiArtist = key.ReadInt(kSmartSetting, 1) != 0;
    rules.bUseFilenameRule = key.ReadInt(kUseFilenameSetting, 0) != 0;
    rules.bUseFindReplace = key.ReadInt(kUseFindReplaceSetting, 0) != 0;
    rules.strFind = key.ReadString(kFindSetting);
    rules.strReplace = key.ReadString(kReplaceSetting);
    return rules;
}

void WriteRenameSettings(const SRenameRules& rules)
{
    CSettingsKey key;
    // Failing to open the key costs only the memory of the choices: nothing is reported, and the
    // rename itself goes on from m_rules.
    if (!key.Open(kPreferencesKeyName, kSettingsCreate))
        return;
    (void)key.WriteInt(kUseDirectorySetting, rules.bUseDirectoryRule ? 1 : 0);
    (void)key.WriteString(kBasePathSetting, rules.strBasePath);
    (void)key.WriteInt(kSmartSetting, rules.bSmartMultiArtist ? 1 : 0);
    (void)key.WriteInt(kUseFilenameSetting, rules.bUseFilenameRule ? 1 : 0);
    (void)key.WriteInt(kUseFindReplaceSetting, rules.bUseFindReplace ? 1 : 0);
    (void)key.WriteString(kFindSetting, rules.strFind);
    (void)key.WriteString(kReplaceSetting, rules.strReplace);
    (void)key.Flush();
}

CWString BuildRenamedPath(const SRenameRules& rules, const CWString& strPath, CMediaFile* pFile,
                          const CWString& strFileType)
{
    // A rule that is switched off reaches the path builder as an empty string, and the base path
    // goes with the directory rule. The texts themselves stay in the rules, so ticking the box
    // again brings them back.
    const CWString strFileRule = rules.bUseFilenameRule ? rules.strFilenameRule : CWString();
    const CWString strDirectoryRule = rules.bUseDirectoryRule ? rules.strDirectoryRule : CWString();
    const CWString strBasePath = rules.bUseDirectoryRule ? rules.strBasePath : CWString();
    CWString strNewPath;
    (void)BuildFilePathFromRules(strBasePath, strNewPath, strPath, pFile, strDirectoryRule, strFileRule, strFileType,
                                 false, rules.bSmartMultiArtist, kRenameMaxPathLength, false);
    // This step comes last and sees the whole built path, folders included. With "~/Music/" to
    // find and "/media/backup/Music/" to put in its place, a built path of ~/Music/a.mp3 becomes
    // /media/backup/Music/a.mp3.
    if (rules.bUseFindReplace)
        ReplaceIgnoringCase(strNewPath, rules.strFind, rules.strReplace);
    return strNewPath;
}

// ---- The preview list

int CRenamePreviewList::GetItemText(int nRow, int nColumn, CWString& strText)
{
    const CMediaInfoArray& files = m_dialog.GetFiles();
    // The row is checked before the array is touched, and a file that can no longer be found gives
    // null as well. Both cases return 0 with strText unchanged.
    CMediaFile* pFile = nRow >= 0 && nRow < files.GetCount() ? files.GetFileAt(nRow) : nullptr;
    if (!pFile)
        return 0;
    const CWString strPath = pFile->GetString(kFieldFilename);
    if (nColumn == 0) {
        strText = ActionWord(m_dialog.GetAction());
    } else if (nColumn == 1) {
        strText = strPath;
    } else if (nColumn == 2) {
        // BuildNewPath takes the present path in this argument and returns the new one in it, so
        // the text must be set first. strPath keeps the old path for the comparison.
        strText = strPath;
        m_dialog.BuildNewPath(strText, pFile, pFile->GetString(kFieldFileType));
        if (strText == strPath)
            strText = Translate(u"<no change>");
    }
    return 1;
}

int CRenamePreviewList::GetItemTooltip(int nRow, CWString& strText)
{
    CWString strPresent;
    CWString strNew;
    // Using the cell texts keeps the tip in step with the list: for a file whose path stays the
    // same, the second part reads "<no change>".
    if (!GetItemText(nRow, 1, strPresent) || !GetItemText(nRow, 2, strNew))
        return 0;
    strText = CWString::FormatNew(u"%s   -%s-\r\n%s", strPresent, Translate(u"to"), strNew);
    return 1;
}

int CRenamePreviewList::GetCallbackText(int nRow, int nColumn, CWString& strText)
{
    // A row without a file is painted blank. The text is cleared because GetItemText leaves it
    // untouched when it fails.
    if (!GetItemText(nRow, nColumn, strText))
        strText.Empty();
    return 1;
}

int CRenamePreviewList::FillCellInfo(VXListCellInfo& info)
{
    if (info.nColumn == 1 || info.nColumn == 2)
        info.nTextFlags |= kVXCellTextPathEllipsis;
    return 1;
}

int CRenamePreviewList::GetItemToolTipText(VXViewItem* pItem, int /*nColumn*/, CWString& strText, int /*nFlags*/)
{
    // The tip belongs to the row and shows both full paths, whichever column the mouse is over.
    return pItem ? GetItemTooltip(GetRowIndex(pItem), strText) : 0;
}

// ---- The dialog

CRenameFromInfoDlg::CRenameFromInfoDlg(const CMediaInfoArray& files) : m_files(files), m_rules(ReadRenameSettings())
{
}

CRenameFromInfoDlg::~CRenameFromInfoDlg()
{
    // The window is destroyed here, while the members still exist. The preview list holds a
    // reference to this dialog and reads m_files and m_rules when it paints, so it must not
    // outlive them.
    if (IsWindow())
        Destroy();
}

int CRenameFromInfoDlg::DoModal(const VXWndRef& refOwner)
{
    // The constants give the client area, 900 by 400; Create wants the size of the whole window.
    const VXSize size = ClientToWindowSize(VXSize(kClientWidth, kClientHeight), false);
    if (!Create(false, refOwner, size))
        return 0;
    // The user comes to type a rule: the first one in use takes the keys once the window shows.
    if (m_rules.bUseDirectoryRule || m_rules.bUseFilenameRule)
        (void)::SetFocus((m_rules.bUseDirectoryRule ? m_refDirectoryRule : m_refFilenameRule).GetHwnd());
    // Any result other than IDOK becomes 0, the same value as for a window that could not be
    // created.
    return RunModal() == IDOK ? 1 : 0;
}

CWString CRenameFromInfoDlg::GetTitle()
{
    return Translate(u"Rename, Move, & Copy Files");
}

void CRenameFromInfoDlg::InitDialog()
{
    m_refIntro = AddLabel(
        Translate(u"Please fill in the base path and naming template you want to use for renaming your files."));
    m_refAction = AddComboBox(true);
    if (auto* pAction = dynamic_cast<VXComboBox*>(m_refAction.GetRegisteredWnd())) {
        CWStringArray aActions;
        // The order must match ERenameAction, because ReadControls stores the index of the
        // selected line as the action. A new line needs its enumerator at the same position.
        for (const char16_t* pszAction : {u"Rename (moves files if directory changes)", u"Copy",
                                          u"Copy and update database to point to new location",
                                          u"Update database to point to new location (no file rename, move, or copy)"})
            aActions.Add(Translate(pszAction));
        pAction->SetSelectionText(aActions[0], &aActions);
        (void)pAction->SelectIndex(eRenameMoveFiles);
    }
    m_rules.nAction = eRenameMoveFiles;

    // From here on the controls start from the stored rules read in the constructor, so what the
    // window first shows is what was last saved.
    m_refDirectories = AddCheckbox(Translate(u"Directories"), m_rules.bUseDirectoryRule ? 1 : 0);
    m_refBasePathLabel = AddLabel(Translate(u"Base Path:"));
    m_refBasePath = AddBrowseControl(m_rules.strBasePath, VXBrowseCtrl::ModeFolder, CWString());
    m_refDirectoryRuleLabel = AddLabel(Translate(u"Rule:"));
    m_refDirectoryRule = CreateExpressionEdit(*this, kDirectoryPresets, kRenameDirectoryHistory);
    m_refSmart = AddCheckbox(Translate(u"Use 'Assorted' for [Artist] on multi-artist albums"),
                             m_rules.bSmartMultiArtist ? 1 : 0);

    m_refFilename = AddCheckbox(Translate(u"Filename"), m_rules.bUseFilenameRule ? 1 : 0);
    m_refFilenameRuleLabel = AddLabel(Translate(u"Rule:"));
    m_refFilenameRule = CreateExpressionEdit(*this, kFilenamePresets, kRenameFilenameHistory);

    m_refFindReplace = AddCheckbox(Translate(u"Find & Replace"), m_rules.bUseFindReplace ? 1 : 0);
    m_refExplanation = AddLabel(
        Translate(u"This allows you to change a path by replacing something like ~/Music/ with /media/backup/Music/."));
    m_refFindLabel = AddLabel(Translate(u"Find What:"));
    m_refFind = AddEdit(m_rules.strFind);
    m_refReplaceLabel = AddLabel(Translate(u"Replace With:"));
    m_refReplace = AddEdit(m_rules.strReplace);

    // The two long texts wrap within the rule column rather than run past it.
    for (const VXWndRef& ref : {m_refIntro, m_refExplanation})
        if (auto* pLabel = dynamic_cast<VXStatic*>(ref.GetRegisteredWnd()))
            pLabel->extraFormat = true;

    m_refPreviewHeading = AddHeadingLabel(Translate(u"Preview"));
    // Once AddChild has run, the dialog's children own the list and m_pPreview only points to it.
    // If its window cannot be created, the object is handed over for deletion and m_pPreview stays
    // null, which is why the code below and the layout test it before use.
    auto* pPreview = new CRenamePreviewList(*this);
    if (pPreview->CreateWithStyle(VXWndRef::FromWnd(this), LVS_REPORT, VXRect(),
                                  static_cast<UINT>(NextFreeChildId()))) {
        m_refPreview = VXWndRef::FromWnd(pPreview);
        AddChild(m_refPreview);
        m_pPreview = pPreview;
        pPreview->InsertColumn(Translate(u"Action").GetString(), 0, HDF_LEFT, kActionColumnWidth);
        // The width of 170 for both path columns is only a start: LayoutFrame sets them from the
        // space there is.
        pPreview->InsertColumn(Translate(u"Original").GetString(), 1, HDF_LEFT, 170);
        pPreview->InsertColumn(Translate(u"New").GetString(), 2, HDF_LEFT, 170);
        pPreview->SetItemCount(m_files.GetCount());
    } else {
        VXMessageWnd::DeleteWhenIdle(pPreview);
    }

    // The rule boxes show the last rules used, as their histories keep them.
    for (CExpressionEditCombo* pEdit : {DirectoryRuleEdit(), FilenameRuleEdit()}) {
        // Entry 0 is the rule shown, and a box without a history stays empty. The text is set
        // without a notification, as it is not an edit by the user.
        if (pEdit && !pEdit->GetRecent().IsEmpty())
            pEdit->SetText(pEdit->GetRecent()[0], kVXEditNotifyNone);
    }
    // The handlers are added once the controls hold their starting values. The one RefreshPreview
    // below then brings m_rules and the enabled states into line with them.
    AddComboHandler(m_refAction, [this] { RefreshPreview(); });
    for (const VXWndRef& ref : {m_refDirectories, m_refSmart, m_refFilename, m_refFindReplace})
        AddCommandHandler(ref, [this] { RefreshPreview(); });
    for (const VXWndRef& ref : {m_refBasePath, m_refDirectoryRule, m_refFilenameRule, m_refFind, m_refReplace})
        AddEditHandler(ref, [this] { OnTextChanged(); });
    VXFrameDlg::InitDialog();
    RefreshPreview();
    // Until this is set OnTextChanged returns at once, so no text change during the set-up can
    // start the timer.
    m_bInitialized = true;
    LogLine(eLogGeneral, u"CRenameFromInfoDlg::InitDialog", u"%d files", m_files.GetCount());
}

VXWndRef CRenameFromInfoDlg::GetControl(ERenameControl eControl) const
{
    // Indexed directly by ERenameControl, so the entries must keep the order of the enumerators,
    // and eControl must be one of them: the index is not checked.
    const VXWndRef* apControls[] = {&m_refAction, &m_refDirectories, &m_refBasePath,     &m_refDirectoryRule,
                                    &m_refSmart,  &m_refFilename,    &m_refFilenameRule, &m_refFindReplace,
                                    &m_refFind,   &m_refReplace};
    return *apControls[eControl];
}

// Null when the box does not exist or is of another type; the callers test for that and then keep
// the rule they have.
CExpressionEdit* CRenameFromInfoDlg::DirectoryRuleEdit() const
{
    return dynamic_cast<CExpressionEditCombo*>(m_refDirectoryRule.GetRegisteredWnd());
}

CExpressionEdit* CRenameFromInfoDlg::FilenameRuleEdit() const
{
    return dynamic_cast<CExpressionEditCombo*>(m_refFilenameRule.GetRegisteredWnd());
}

void CRenameFromInfoDlg::ReadControls()
{
    // Without a window there is nothing to read, and m_rules must keep the values it had at OK,
    // since the tool still builds paths from them.
    if (!GetHwnd())
        return;
    // A box with no selection gives -1, which the clamp turns into 0, the plain rename. The upper
    // bound is the last action in the list.
    if (auto* pAction = dynamic_cast<VXComboBox*>(m_refAction.GetRegisteredWnd()))
        m_rules.nAction = std::clamp(pAction->GetSelectedIndex(), 0, static_cast<int>(eRenameUpdateOnly));
    m_rules.bUseDirectoryRule = IsChecked(m_refDirectories);
    if (auto* pBrowse = dynamic_cast<VXBrowseCtrl*>(m_refBasePath.GetRegisteredWnd()))
        m_rules.strBasePath = pBrowse->GetPath();
    if (CExpressionEdit* pEdit = DirectoryRuleEdit())
        m_rules.strDirectoryRule = pEdit->GetText(0);
    m_rules.bSmartMultiArtist = IsChecked(m_refSmart);
    m_rules.bUseFilenameRule = IsChecked(m_refFilename);
    if (CExpressionEdit* pEdit = FilenameRuleEdit())
        m_rules.strFilenameRule = pEdit->GetText(0);
    m_rules.bUseFindReplace = IsChecked(m_refFindReplace);
    m_rules.strFind = m_refFind.GetText();
    m_rules.strReplace = m_refReplace.GetText();
}

void CRenameFromInfoDlg::BuildNewPath(CWString& strPath, CMediaFile* pFile, const CWString& strFileType)
{
    // The same string is both input and target. That works because BuildRenamedPath returns a new
    // string, which is assigned only after the old path has been read.
    strPath = BuildRenamedPath(m_rules, strPath, pFile, strFileType);
}

void CRenameFromInfoDlg::RefreshPreview()
{
    // A Windows timer repeats until it is killed, and this is where it stops: OnTimer comes here
    // too. When a check box is clicked during the wait, the pending refresh is dropped, since this
    // call already covers the typed text.
    if (m_bRefreshPending && GetHwnd())
        (void)::KillTimer(GetHwnd(), c_nRefreshTimer);
    m_bRefreshPending = false;
    // The rules must be current before anything else happens here: the enabled states below depend
    // on them, and so do the paths that the repaint builds.
    ReadControls();
    for (const VXWndRef& ref : {m_refBasePath, m_refDirectoryRule, m_refSmart})
        EnableRef(ref, m_rules.bUseDirectoryRule);
    EnableRef(m_refFilenameRule, m_rules.bUseFilenameRule);
    EnableRef(m_refFind, m_rules.bUseFindReplace);
    EnableRef(m_refReplace, m_rules.bUseFindReplace);
    // No path is computed at this point. The paint asks GetItemText for the rows in view, so the
    // cost of a refresh does not grow with the number of files.
    if (m_pPreview && m_pPreview->GetHwnd())
        ::InvalidateRect(m_pPreview->GetHwnd(), nullptr, TRUE);
}

void CRenameFromInfoDlg::OnTextChanged()
{
    // Typing restarts the wait; the preview follows once it stops.
    if (!m_bInitialized || !GetHwnd())
        return;
    // Setting a timer with the same id replaces the one that is running. Keys at 0, 300 and 400 ms
    // therefore give one refresh at about 900 ms. The flag is true only if Windows granted the
    // timer.
    m_bRefreshPending = ::SetTimer(GetHwnd(), c_nRefreshTimer, c_nRefreshDelayMs, nullptr) != 0;
}

void CRenameFromInfoDlg::OnTimer(UINT_PTR nId)
{
    // Timers with other ids belong to the base class and must reach it.
    if (nId != c_nRefreshTimer) {
        VXFrameDlg::OnTimer(nId);
        return;
    }
    RefreshPreview();
}

void CRenameFromInfoDlg::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    const VXRect rc = area.GetArea(1);
    // The rule column gets half the width, up to 415. An area 900 wide would give (900 - 16) / 2 =
    // 442, cut to 415, which leaves 900 - 415 - 16 = 469 for the preview; one 680 wide gives 332.
    const int nColumnWidth = std::clamp((rc.Width() - kColumnGap) / 2, 0, kMaxColumnWidth);
    const int nRight = rc.left + nColumnWidth;
    int y = rc.top;
    // Both helpers share y, and each placed row moves it down by its height and the gap. The calls
    // below must therefore run from top to bottom. The max keeps a rectangle from turning inside
    // out when the column is narrower than the indent.
    const auto placeRow = [&](const VXWndRef& ref, int nLeft, int nHeight) {
        ref.SetRect(VXRect(nLeft, y, std::max(nLeft, nRight), y + nHeight));
        y += nHeight + kRowGap;
    };
    const auto placeLabelled = [&](const VXWndRef& refLabel, const VXWndRef& ref) {
        const int nLeft = rc.left + kIndent;
        // The label is placed before its control, because placeRow moves y on to the next row. It
        // starts 3 lower to sit level with the text in the box.
        refLabel.SetRect(VXRect(nLeft, y + 3, nLeft + kLabelWidth, y + kRowHeight));
        placeRow(ref, nLeft + kLabelWidth, kRowHeight);
    };
    // Twelve rows follow, two of 34 and ten of 22. With a gap of 6 after each they take 68 + 220 +
    // 72 = 360 in height, a sum to check when a row is added.
    placeRow(m_refIntro, rc.left, kIntroHeight);
    placeRow(m_refAction, rc.left, kRowHeight);
    placeRow(m_refDirectories, rc.left, kRowHeight);
    placeLabelled(m_refBasePathLabel, m_refBasePath);
    placeLabelled(m_refDirectoryRuleLabel, m_refDirectoryRule);
    placeRow(m_refSmart, rc.left + kIndent + kLabelWidth, kRowHeight);
    placeRow(m_refFilename, rc.left, kRowHeight);
    placeLabelled(m_refFilenameRuleLabel, m_refFilenameRule);
    placeRow(m_refFindReplace, rc.left, kRowHeight);
    placeRow(m_refExplanation, rc.left + kIndent, kExplanationHeight);
    placeLabelled(m_refFindLabel, m_refFind);
    placeLabelled(m_refReplaceLabel, m_refReplace);

    const int nPreviewLeft = nRight + kColumnGap;
    m_refPreviewHeading.SetRect(VXRect(nPreviewLeft, rc.top, rc.right, rc.top + kRowHeight));
    m_refPreview.SetRect(VXRect(nPreviewLeft, rc.top + kRowHeight, rc.right, rc.bottom));
    // The original and new paths share what the action leaves of the list's width.
    if (m_pPreview) {
        // For a preview 469 wide and a scroll bar of 17, each path column gets (469 - 65 - 17) / 2
        // = 193. Room for the scroll bar is always set aside, and no path column goes below 120.
        const int nPathWidth = std::max(
            kMinPathColumnWidth, (rc.right - nPreviewLeft - kActionColumnWidth - ::GetSystemMetrics(SM_CXVSCROLL)) / 2);
        (void)m_pPreview->SetColumnWidth(1, nPathWidth);
        (void)m_pPreview->SetColumnWidth(2, nPathWidth);
    }
}

void CRenameFromInfoDlg::OnOK()
{
    // Text typed within the last half second may not have reached m_rules yet, as its timer is
    // still running, so the controls are read once more.
    ReadControls();
    if (CExpressionEdit* pEdit = FilenameRuleEdit())
        (void)pEdit->SaveRecent(m_rules.strFilenameRule.IsNotEmpty(), false);
    if (CExpressionEdit* pEdit = DirectoryRuleEdit())
        (void)pEdit->SaveRecent(true, true);
    // Only the directory rule uses the base path, so the question is asked only when that rule is
    // on. A path of fewer than two characters, such as an empty one or "/", counts as undefined.
    // Any answer but Yes returns to the open dialog.
    if (m_rules.bUseDirectoryRule && m_rules.strBasePath.GetLength() < 2) {
        const CWString strText =
            Translate(u"The base path is undefined.  The path the files currently reside in will be used as the base "
                      u"path.\r\n\r\n") +
            Translate(u"Do you want to continue with this behavior?");
        if (AskMessageBox(strText, Translate(u"Confirm Base Path"), MB_YESNO, IDYES) != IDYES)
            return;
    }
    WriteRenameSettings(m_rules);
    // A rule that is off is logged as an empty text, in the same way as the path builder receives
    // it.
    LogLine(eLogGeneral, u"CRenameFromInfoDlg::OnOK", u"Action %d, directory rule \"%s\", file-name rule \"%s\"",
            m_rules.nAction, m_rules.bUseDirectoryRule ? m_rules.strDirectoryRule : CWString(),
            m_rules.bUseFilenameRule ? m_rules.strFilenameRule : CWString());
    VXFrameDlg::OnOK();
}

void InstallRenameFromInfoDialog()
{
    // The present set is read, changed in one entry and written back, so that the dialogs other
    // tools have installed stay in place.
    SLibraryToolDialogs dialogs = GetLibraryToolDialogs();
    dialogs.fnRenameFiles = [](const CMediaInfoArray& files) -> std::unique_ptr<IRenameFilesDialog> {
        return std::make_unique<CRenameFilesDlg>(files);
    };
    SetLibraryToolDialogs(std::move(dialogs));
}
