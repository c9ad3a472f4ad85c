/*
 * Runs the Import Folder dialog and the import summary. The constructor loads a settings bag,
 * OnInitDialog spreads it over the controls, and a timer keeps the type tree and its text box in
 * step while the user works. The check box, the Advanced section and the folder combo depend on
 * each other through Layout and ApplyFolderRule. OnOK checks the input, and both OnOK and OnCancel
 * go through Close, which reads the controls back into the bag and saves it, so it has to run
 * while the window still exists. The summary dialog only switches its text between short and
 * detailed.
 */
#include "tools/import/ImportFolderDlg.h"

#include <iterator>

#include "core/WStringArray.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/associations/FileAssociations.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/net/HelpTopics.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/FolderBrowseEdit.h"

namespace {

constexpr char16_t kDefaultFolderValue[] = u"Default Folder";
constexpr char16_t kAdvancedVisibleSetting[] = u"Import - Advanced Visible";
constexpr char16_t kAddToWatchListSetting[] = u"Import - Add To Watch List";
constexpr char16_t kLastBrowseSetting[] = u"Import - Last Browse Folder";
constexpr char16_t kEntireComputer[] = u"Entire Computer";
constexpr char16_t kMediaFolders[] = u"'Media' Folders";
constexpr char16_t kPicturesFolder[] = u"'Pictures' Folder";
constexpr char16_t kVideosFolder[] = u"'Videos' Folder";
// In combo order. OnInitDialog compares these entries by address, so a name with a condition of
// its own must stand here as its constant, not as a repeated literal.
constexpr const char16_t* kSpecialFolders[] = {kEntireComputer, kMediaFolders, u"'Music' Folder", kPicturesFolder,
                                               kVideosFolder};
// The names lists saved by earlier versions hold.
constexpr const char16_t* kOldSpecialFolders[] = {u"'My Media' Folders", u"'My Music' Folder", u"'My Images' Folder",
                                                  u"'My Videos' Folder"};
constexpr UINT_PTR kTypesTimer = 100;
constexpr UINT kTypesTimerMs = 250;
constexpr int kButtonGap = 17;
constexpr int kBottomMargin = 7;
// The product options that offer images and videos.
constexpr int kProductOptionImages = 19;
constexpr int kProductOptionVideo = 20;

// Accepts the English name as well as the translated one the combo shows, so an English name still
// matches under another interface language.
bool IsNamed(const CWString& strText, const char16_t* pszName)
{
    return strText == CWString(pszName) || strText == Translate(CWString(pszName));
}

// The old names count too, so that MakeImportFolderText does not add a path separator to one of
// them.
bool IsSpecialFolder(const CWString& strText)
{
    for (const char16_t* pszName : kSpecialFolders)
        if (IsNamed(strText, pszName))
            return true;
    for (const char16_t* pszName : kOldSpecialFolders)
        if (IsNamed(strText, pszName))
            return true;
    return false;
}

CWString ImportSectionPath()
{
    return GetImportLibrarySettingsPath() + u"\\Import";
}

int ReadPreference(const CWString& strName, int nDefault)
{
    CSettingsKey key;
    (void)key.Open(kPreferencesKeyName);
    return key.ReadInt(strName, nDefault);
}

void WritePreference(const CWString& strName, int nValue)
{
    CSettingsKey key;
    if (key.Open(kPreferencesKeyName, kSettingsCreate)) {
        (void)key.WriteInt(strName, nValue);
        (void)key.Flush();
    }
}

// A control's rectangle in the dialog's client coordinates.
RECT ChildRect(HWND hDialog, HWND hChild)
{
    RECT rc{};
    ::GetWindowRect(hChild, &rc);
    POINT aCorners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    ::ScreenToClient(hDialog, &aCorners[0]);
    ::ScreenToClient(hDialog, &aCorners[1]);
    return RECT{aCorners[0].x, aCorners[0].y, aCorners[1].x, aCorners[1].y};
}

} // namespace

// With bExclude, "Exclude: D:\Music\" loses its prefix and its trailing separator, becomes
// "D:\Music/" and gets the prefix back, so repeated calls do not pile up prefixes or separators.
// Separators inside the path stay as they are. Empty input, or a prefix alone, gives an empty
// string even with bExclude, which StoreFolder reports as no folder.
CWString MakeImportFolderText(const CWString& strTyped, bool bExclude)
{
    CWString strFolder = strTyped;
    strFolder.Replace(kImportExcludePrefix, u"");
    if (strFolder.IsEmpty())
        return CWString();
    if (!IsSpecialFolder(strFolder)) {
        strFolder.TrimRightSet(u"/\\");
        strFolder += u'/';
    }
    return bExclude ? CWString(kImportExcludePrefix) + strFolder : strFolder;
}

CWString GetDefaultImportFileTypes()
{
    CWStringArray astrTypes;
    // No count is asked for: the first empty type ends the list.
    for (int i = 0;; ++i) {
        const CWString strType = GetDefaultFileType(i);
        if (strType.IsEmpty())
            break;
        astrTypes.Add(strType);
    }
    return astrTypes.Join(u",");
}

// ---- Import Folder

CSynchronizeDatabaseFolderDlg::CSynchronizeDatabaseFolderDlg(EImportFolderMode eMode,
                                                             const CImportFolderSettings* pSettings, CWnd* pParentWnd)
    : CDialog(kImportFolderDlgId, pParentWnd), m_eMode(eMode), m_bGivenBag(pSettings != nullptr), m_settings(pSettings)
{
    // Only a dialog without a given bag starts from the saved one; editing an entry must not mix
    // in values from the last dialog.
    if (!pSettings)
        (void)LoadPropertyBagSetting(ImportSectionPath(), kDefaultFolderValue, m_settings);
    m_bAdvanced = ReadPreference(kAdvancedVisibleSetting, 0) != 0;
    m_strFolder = m_settings.GetString(kImportFolder);
    m_strTypes = m_settings.GetString(kImportFileTypes);
    // Empty stored types stand for the defaults.
    if (m_strTypes.IsEmpty())
        m_strTypes = GetDefaultImportFileTypes();
    // Close saves watch-list edits under the same Default Folder value, so the loaded folder may
    // carry the exclude prefix. A given bag keeps its prefix for OnInitDialog to turn into the
    // check mark.
    if (!pSettings)
        m_strFolder.Replace(kImportExcludePrefix, u"");
}

// A missing control counts as unchecked.
bool CSynchronizeDatabaseFolderDlg::IsChecked(int nId) const
{
    const CWnd* pBox = GetDlgItem(nId);
    return pBox && pBox->SendMessage(BM_GETCHECK) == BST_CHECKED;
}

void CSynchronizeDatabaseFolderDlg::SetChecked(int nId, bool bChecked)
{
    if (CWnd* pBox = GetDlgItem(nId))
        pBox->SendMessage(BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED);
}

// The same check box means "add to auto-import list" in import mode, so its state counts as an
// exclusion only in watch-list mode.
bool CSynchronizeDatabaseFolderDlg::IsExcludeChecked() const
{
    return m_eMode == eImportFolderWatchList && IsChecked(kImportFolderCheckId);
}

// The order matters: the check box and the folder text are set before Layout, which reads both,
// and the tree is created before FillPicker fills it.
BOOL CSynchronizeDatabaseFolderDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CWString strProduct = GetProductDisplayName();
    for (int nId : {kImportFolderBrowseId, kImportIgnoreRemovedId, kImportIgnoreSpecialId, IDCANCEL, 9})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    SetChecked(kImportIgnoreRemovedId, m_settings.GetInt(kImportIgnorePreviouslyRemoved, 0) != 0);
    SetChecked(kImportIgnoreSpecialId, m_settings.GetInt(kImportIgnoreSpecial, 0) != 0);
    if (m_eMode == eImportFolderImport) {
        SetWindowText(Translate(GetWindowText()).GetString());
        SetDlgItemText(IDOK, Translate(GetDlgItemText(IDOK)).GetString());
        SetDlgItemText(kImportFolderCheckId, Translate(u"Add this folder to auto-import list").GetString());
        // Checked until a choice of the user has been stored.
        SetChecked(kImportFolderCheckId, ReadPreference(kAddToWatchListSetting, 1) != 0);
        const CWString strFirst = Translate(
            u"%s will display and organize information about the media files on your computer.\r\n\r\n");
        SetDlgItemText(kImportExplanationId, (CWString::FormatNew(strFirst.GetString(), strProduct) +
                                              Translate(u"Click \"Import\" to begin searching your computer now."))
                                                 .GetString());
        if (m_strFolder.IsEmpty())
            m_strFolder = Translate(kMediaFolders);
    } else {
        SetWindowText(Translate(u"Auto-Import Folder").GetString());
        SetDlgItemText(IDOK, Translate(u"OK").GetString());
        SetDlgItemText(kImportFolderCheckId, Translate(u"Exclude this folder").GetString());
        const CWString strText = Translate(
            u"%s will watch this folder for changes, and update the library accordingly.");
        SetDlgItemText(kImportExplanationId, CWString::FormatNew(strText.GetString(), strProduct).GetString());
        // Moves the prefix from the text to the check box, so that the combo shows the plain
        // folder; StoreFolder puts it back.
        if (m_strFolder.Find(kImportExcludePrefix) >= 0) {
            m_strFolder.Replace(kImportExcludePrefix, u"");
            SetChecked(kImportFolderCheckId, true);
        }
    }
    (void)m_picker.CreateOver(m_hWnd, kImportTypesListId);
    // A row's position picks its element of m_aTypeButtons, which has three, so a new row needs a
    // larger array there.
    const struct {
        int nId;
        const char16_t* pszTip;
    } typeButtons[] = {{kImportAllTypesId, u"Select All Types"},
                       {kImportNoTypesId, u"Unselect All Types"},
                       {kImportDefaultTypesId, u"Select Default Types"}};
    for (size_t i = 0; i < std::size(typeButtons); ++i) {
        if (m_aTypeButtons[i].SubclassDlgItem(static_cast<UINT>(typeButtons[i].nId), this))
            m_aTypeButtons[i].SetTooltipText(Translate(typeButtons[i].pszTip));
    }
    FillPicker();
    // The tree is polled, so about a quarter of a second can pass before a click on a branch box
    // reaches its types.
    SetTimer(kTypesTimer, kTypesTimerMs);

    CWnd* pCombo = GetDlgItem(kImportFolderComboId);
    int nSelect = -1;
    int nIndex = 0;
    for (const char16_t* pszName : kSpecialFolders) {
        // "Entire Computer" is offered for imports only; the picture and video folders depend on
        // the product's options.
        const bool bOffered = (pszName != kEntireComputer || m_eMode == eImportFolderImport) &&
                              (pszName != kPicturesFolder || GetProductOption(kProductOptionImages)) &&
                              (pszName != kVideosFolder || GetProductOption(kProductOptionVideo));
        if (!bOffered || !pCombo)
            continue;
        pCombo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Translate(pszName).GetString()));
        if (IsNamed(m_strFolder, pszName))
            nSelect = nIndex;
        // Counts offered rows only, so that it equals the combo's row number. In watch-list mode
        // "Entire Computer" is skipped and "'Media' Folders" gets 0, not 1. This relies on a combo
        // that keeps the order of insertion.
        ++nIndex;
    }
    // A path, an old special name or a special name not offered here has no row, so it goes into
    // the combo as text.
    if (pCombo && nSelect >= 0)
        pCombo->SendMessage(CB_SETCURSEL, WPARAM(nSelect));
    else if (pCombo)
        ::SetWindowTextW(pCombo->m_hWnd, m_strFolder.GetString());
    Layout();
    LogLine(eLogImport, u"CSynchronizeDatabaseFolderDlg::OnInitDialog", u"Mode %d, folder %s",
            static_cast<int>(m_eMode), m_strFolder);
    return TRUE;
}

// Checks the tree from m_strTypes without its empty parts: "mp3,,flac" gives two types. Rebuild
// comes last because it works from the two lists set before it.
void CSynchronizeDatabaseFolderDlg::FillPicker()
{
    CWStringArray astrChecked;
    (void)astrChecked.Split(m_strTypes.View(), u",", true, ESplitEmpty::DropAll);
    m_picker.SetCheckedTypes(astrChecked);
    CWStringArray astrExcluded;
    astrExcluded.Add(u"cda");
    m_picker.SetExcludedTypes(astrExcluded);
    m_picker.Rebuild();
}

// Copies the result into m_strTypes, so that the stored text follows the tree.
void CSynchronizeDatabaseFolderDlg::CheckAllTypes(bool bChecked)
{
    m_picker.SetAllChecked(bChecked);
    m_strTypes = GetTypesText();
}

bool CSynchronizeDatabaseFolderDlg::HasPicker() const
{
    return ::IsWindow(m_picker.GetHwnd()) != 0;
}

void CSynchronizeDatabaseFolderDlg::SyncPicker()
{
    if (HasPicker())
        m_picker.SyncBranches();
}

// m_strTypes answers when there is no tree: when it could not be made, and after the window is
// gone, for which Close keeps the last choice.
CWString CSynchronizeDatabaseFolderDlg::GetTypesText() const
{
    if (!HasPicker())
        return m_strTypes;
    CWStringArray astrChecked;
    bool bAll = false;
    m_picker.GetSelectedTypes(astrChecked, bAll);
    return astrChecked.Join(u",");
}

// The empty test comes before bAll, so nothing checked shows as "No Types Selected" whatever bAll
// says. Without a tree bAll stays false and the types are listed by name.
CWString CSynchronizeDatabaseFolderDlg::GetTypesDisplayText() const
{
    CWStringArray astrChecked;
    bool bAll = false;
    if (HasPicker())
        m_picker.GetSelectedTypes(astrChecked, bAll);
    else
        (void)astrChecked.Split(m_strTypes.View(), u",", true, ESplitEmpty::DropAll);
    if (astrChecked.GetCount() == 0)
        return Translate(u"No Types Selected");
    return bAll ? Translate(u"All Types Selected") : astrChecked.Join(u",");
}

// Handles the dialog's own controls and passes other commands on; the clicks on OK and Cancel
// reach the base class this way.
BOOL CSynchronizeDatabaseFolderDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED) {
        switch (nID) {
        case kImportAllTypesId:
        case kImportNoTypesId:
            CheckAllTypes(nID == kImportAllTypesId);
            return TRUE;
        case kImportDefaultTypesId:
            // Replaces the current choice instead of adding to it.
            m_strTypes = GetDefaultImportFileTypes();
            FillPicker();
            return TRUE;
        case kImportAdvancedId:
            m_bAdvanced = !m_bAdvanced;
            Layout();
            return TRUE;
        case kImportFolderCheckId:
            // Layout disables the Advanced button for an excluded folder, so an open section could
            // no longer be closed by the user; it is closed first. In import mode this test is
            // false and the section stays as it is.
            if (IsExcludeChecked())
                m_bAdvanced = false;
            Layout();
            return TRUE;
        case kImportFolderBrowseId:
            Browse();
            return TRUE;
        case 9:
            (void)OpenHelpTopic(kImportHelpTopic);
            return TRUE;
        default:
            break;
        }
    }
    if (nID == kImportFolderComboId && (nCode == CBN_SELCHANGE || nCode == CBN_EDITCHANGE)) {
        ApplyFolderRule();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

// A tick passes branch boxes to their types before it builds the text, so the text already
// reflects a click on a branch.
bool CSynchronizeDatabaseFolderDlg::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    if (nMessage == WM_TIMER && wParam == kTypesTimer) {
        SyncPicker();
        const CWString strShown = GetTypesDisplayText();
        // Writing only a changed text spares the box a needless update four times a second.
        if (GetDlgItemText(kImportTypesTextId) != strShown)
            SetDlgItemText(kImportTypesTextId, strShown.GetString());
        nResult = 0;
        return true;
    }
    return CDialog::OnMessage(nMessage, wParam, lParam, nResult);
}

// Choosing the entire computer clears and locks the "add to auto-import list" box. Another folder
// unlocks the box but does not check it again. In watch-list mode the box means exclude and is
// left alone.
void CSynchronizeDatabaseFolderDlg::ApplyFolderRule()
{
    if (m_eMode != eImportFolderImport)
        return;
    const bool bEverything = IsNamed(GetDlgItemText(kImportFolderComboId), kEntireComputer);
    if (bEverything)
        SetChecked(kImportFolderCheckId, false);
    if (CWnd* pBox = GetDlgItem(kImportFolderCheckId))
        ::EnableWindow(pBox->m_hWnd, bEverything ? FALSE : TRUE);
}

// Shows or hides the Advanced controls, moves the buttons up or down to follow, and fits the
// window's height to them. With an edge bottom at 200 and buttons 23 high, the buttons start at
// 200 + 17 = 217 and end at 240; the client area becomes 247 high, and with 30 for caption and
// borders the window gets 277.
void CSynchronizeDatabaseFolderDlg::Layout()
{
    const bool bExclude = IsExcludeChecked();
    SetDlgItemText(kImportAdvancedId, (Translate(u"Advanced ") + CWString(m_bAdvanced ? u"<<" : u">>")).GetString());
    if (CWnd* pAdvanced = GetDlgItem(kImportAdvancedId))
        ::EnableWindow(pAdvanced->m_hWnd, bExclude ? FALSE : TRUE);
    for (int nId : {kImportTypesTextId, kImportAllTypesId, kImportNoTypesId, kImportDefaultTypesId, kImportTypesListId,
                    kImportIgnoreRemovedId, kImportIgnoreSpecialId})
        if (CWnd* pControl = GetDlgItem(nId))
            ::ShowWindow(pControl->m_hWnd, m_bAdvanced ? SW_SHOW : SW_HIDE);
    // The lowest control above the buttons: the ignore-special box while the section is open,
    // otherwise the Advanced button.
    const CWnd* pEdge = GetDlgItem(m_bAdvanced ? kImportIgnoreSpecialId : kImportAdvancedId);
    const CWnd* pOk = GetDlgItem(IDOK);
    if (pEdge && pOk) {
        const int nTop = ChildRect(m_hWnd, pEdge->m_hWnd).bottom + kButtonGap;
        int nBottom = nTop;
        for (int nId : {IDOK, IDCANCEL, 9}) {
            if (const CWnd* pButton = GetDlgItem(nId)) {
                const RECT rc = ChildRect(m_hWnd, pButton->m_hWnd);
                ::SetWindowPos(pButton->m_hWnd, nullptr, rc.left, nTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                // The buttons share one top edge; the last one found sets the bottom.
                nBottom = nTop + (rc.bottom - rc.top);
            }
        }
        RECT rcWindow{};
        RECT rcClient{};
        ::GetWindowRect(m_hWnd, &rcWindow);
        ::GetClientRect(m_hWnd, &rcClient);
        // SetWindowPos takes the outer height, so caption and borders must be added to the client
        // height.
        const int nNonClient = (rcWindow.bottom - rcWindow.top) - (rcClient.bottom - rcClient.top);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, rcWindow.right - rcWindow.left, nBottom + kBottomMargin + nNonClient,
                       SWP_NOMOVE | SWP_NOZORDER);
    }
    ApplyFolderRule();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Starts in the folder browsed to last, or in the music folder when none is stored. A pick is
// remembered at once, even if the dialog is cancelled later; an empty result changes nothing.
void CSynchronizeDatabaseFolderDlg::Browse()
{
    CSettingsKey key;
    (void)key.Open(kPreferencesKeyName, kSettingsCreate);
    const CWString strStart = key.ReadString(kLastBrowseSetting, GetMyMusicFolder());
    const CWString strTitle = IsExcludeChecked() ? Translate(u"Select the folder to exclude from the search")
                                                 : Translate(u"Select the folder to include in the search");
    CFolderBrowseEdit browser(this, strTitle, strStart, false);
    const CWString strFolder = browser.BrowseForFolder();
    if (strFolder.IsEmpty())
        return;
    (void)key.WriteString(kLastBrowseSetting, strFolder);
    (void)key.Flush();
    m_strFolder = strFolder;
    if (CWnd* pCombo = GetDlgItem(kImportFolderComboId))
        ::SetWindowTextW(pCombo->m_hWnd, strFolder.GetString());
    // The picked folder may replace "Entire Computer", in which case the check box has to be
    // unlocked.
    ApplyFolderRule();
}

// Without a window there are no controls to read, so the folder already held stays. The bag is
// written even when the text is empty; only the return value tells that no folder was given.
bool CSynchronizeDatabaseFolderDlg::StoreFolder()
{
    if (m_hWnd)
        m_strFolder = MakeImportFolderText(GetDlgItemText(kImportFolderComboId), IsExcludeChecked());
    m_settings.SetString(kImportFolder, m_strFolder);
    return m_strFolder.IsNotEmpty();
}

void CSynchronizeDatabaseFolderDlg::OnOK()
{
    // A branch box clicked since the last tick has not reached its types yet; without this the
    // test below could see the old types.
    SyncPicker();
    // An excluded folder needs no types.
    if (!IsExcludeChecked() && GetTypesText().IsEmpty()) {
        ShowMessageBox(Translate(u"Please select at least one file type."), Translate(u"Information"));
        return;
    }
    if (!StoreFolder()) {
        ShowMessageBox(Translate(u"Please select a folder by using the 'Browse' button."), Translate(u"Information"));
        return;
    }
    // Set before Close, which adds to the auto-import list only when accepted. Close in turn comes
    // before EndDialog because it reads the controls.
    m_bAccepted = true;
    Close();
    EndDialog(IDOK);
}

// Cancelling still saves the choices for the next dialog; only the auto-import list is left alone.
void CSynchronizeDatabaseFolderDlg::OnCancel()
{
    Close();
    CDialog::OnCancel();
}

void CSynchronizeDatabaseFolderDlg::Close()
{
    // Runs once: a second pass after OK would append the folder to the auto-import list again.
    if (m_bClosed)
        return;
    m_bClosed = true;
    KillTimer(kTypesTimer);
    (void)StoreFolder();
    // OnCancel comes here without a sync, so late clicks on branch boxes are passed on before the
    // types are read.
    SyncPicker();
    m_strTypes = GetTypesText();
    m_settings.SetInt(kImportIgnorePreviouslyRemoved, IsChecked(kImportIgnoreRemovedId) ? 1 : 0);
    m_settings.SetInt(kImportIgnoreSpecial, IsChecked(kImportIgnoreSpecialId) ? 1 : 0);
    m_settings.SetString(kImportFileTypes, m_strTypes);
    (void)SavePropertyBagSetting(ImportSectionPath(), m_settings, kDefaultFolderValue);
    WritePreference(kAdvancedVisibleSetting, m_bAdvanced ? 1 : 0);
    if (m_eMode != eImportFolderImport)
        return;
    const bool bAddToList = IsChecked(kImportFolderCheckId);
    WritePreference(kAddToWatchListSetting, bAddToList ? 1 : 0);
    if (m_bAccepted && bAddToList) {
        // Loads the stored list first, so that its entries are kept, and appends a separate bag
        // made from m_settings.
        CImportFolderSettingsArray aFolders = LoadWatchFolders();
        aFolders.push_back(std::make_unique<CImportFolderSettings>(&m_settings));
        (void)SaveWatchFolders(aFolders);
    }
}

// ---- Summary

CImportSummaryDlg::CImportSummaryDlg(const CWString& strSummary, const CWString& strDetails, CWnd* pParentWnd)
    : CDialog(kImportSummaryDlgId, pParentWnd), m_strSummary(strSummary), m_strDetails(strDetails)
{
}

BOOL CImportSummaryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    for (int nId : {kImportSummaryDetailsId, IDOK})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    // The details stay out until the user clicks the box.
    SetDlgItemText(kImportSummaryTextId, GetShownText(false).GetString());
    LogLine(eLogImport, u"CImportSummaryDlg::OnInitDialog", u"%s", m_strSummary);
    return TRUE;
}

// Each click on the details box sets the whole text again by the box's state.
BOOL CImportSummaryDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && nID == kImportSummaryDetailsId) {
        const CWnd* pBox = GetDlgItem(kImportSummaryDetailsId);
        SetDlgItemText(kImportSummaryTextId,
                       GetShownText(pBox && pBox->SendMessage(BM_GETCHECK) == BST_CHECKED).GetString());
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

// Builds the text from both strings each time, so switching back and forth loses nothing. The
// breaks are CR LF pairs, which a Windows edit control needs to start a new line.
CWString CImportSummaryDlg::GetShownText(bool bDetails) const
{
    return bDetails ? m_strSummary + u"\r\n\r\nIn-depth details:\r\n" + m_strDetails : m_strSummary;
}
