/*
 * Runs the skin list window: it fills the controls, reacts to clicks and leaves the work on skin
 * folders to the model functions. A refresh runs down one chain: SelectTab sets the kind and calls
 * FillList, which reads the rows and calls SelectRow, which calls ShowDetails. m_aRows and the
 * list box share their indices, and the selection is read back from the list box when it is
 * needed. Button and list events come in through OnCmdMsg, tab changes through OnNotify. To apply
 * a skin, its path is stored first and the command, which carries just the kind, is posted after.
 */
#include "ui/skins/manager/SkinManagerDlg.h"

#include <iterator>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "platform/controls/Button.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/TabControl.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/gdi/Icon.h"
#include "system/commands/HVCommand.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/net/HelpTopics.h"
#include "system/process/RunProgram.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/HyperLink.h"
#include "ui/skins/selection/SkinSelection.h"

namespace {

constexpr int kTabsId = 1714;
constexpr int kListId = 1245;
constexpr int kPreviewId = 1325;
constexpr int kAuthorId = 1704;
constexpr int kAboutId = 1278;
constexpr int kApplyId = 1122;
constexpr int kDeleteId = 1242;
constexpr int kBrowseId = 1005;
constexpr int kContactLinkId = 1693;
constexpr int kDownloadLinkId = 1694;
constexpr int kHelpId = 9;
constexpr int kSkinManagerHelpTopic = 40;
// The product string that holds the address of the skins download page.
constexpr int kDownloadSkinsString = 6;
constexpr int kApplySkinCommand = 33012;
constexpr char16_t kLastTabName[] = u"SkinmanLastTab";

// A key that cannot be opened or written is ignored; the cost is that the next dialog opens on an
// older tab.
void StoreLastTab(int nTab)
{
    CSettingsKey key;
    if (key.Open(kPreferencesKeyName, kSettingsCreate))
        (void)key.WriteInt(kLastTabName, nTab);
}

// Gives 0, the standard tab, when the key cannot be opened or holds no value.
int ReadLastTab()
{
    CSettingsKey key;
    return key.Open(kPreferencesKeyName) ? key.ReadInt(kLastTabName, 0) : 0;
}

void Inform(const char16_t* pszText)
{
    ShowMessageBox(Translate(pszText), Translate(u"Information"));
}

} // namespace

CSkinManagerDlg::CSkinManagerDlg(CWnd* pParentWnd) : CDialog(kSkinManagerDlgId, pParentWnd)
{
}

CSkinManagerDlg::~CSkinManagerDlg()
{
    // WM_SETICON does not hand the icons to the window, and icons loaded from a file are not
    // shared, so they are destroyed here. A slot stays null when its icon was not loaded.
    for (HICON hIcon : m_ahIcons) {
        if (hIcon)
            DestroyIcon(hIcon);
    }
}

bool CSkinManagerDlg::CreateModeless(CWnd* pParent)
{
    // Set before Create, because the close and destroy handlers test it and must see it from the
    // window's first message on.
    m_bModeless = true;
    if (!Create(kSkinManagerDlgId, pParent))
        return false;
    ::ShowWindow(m_hWnd, SW_SHOW);
    return true;
}

void CSkinManagerDlg::OnOK()
{
    // A modeless window has no modal loop to end, so it is destroyed, which leads on to
    // PostNcDestroy. OnCancel follows the same rule.
    if (m_bModeless)
        DestroyWindow();
    else
        CDialog::OnOK();
}

void CSkinManagerDlg::OnCancel()
{
    if (m_bModeless)
        DestroyWindow();
    else
        CDialog::OnCancel();
}

// The next request makes a new one.
void CSkinManagerDlg::PostNcDestroy()
{
    CDialog::PostNcDestroy();
    // The release comes last: the tools core holds this object, so no member may be used after the
    // call. A modal dialog belongs to its caller and is not released.
    if (CHVToolsCore* pTools = m_bModeless ? GetToolsCore() : nullptr)
        (void)pTools->ReleaseModelessTool(EHVTool::SkinManager, this);
}

BOOL CSkinManagerDlg::OnInitDialog()
{
    SetWindowText(Translate(GetWindowText()).GetString());
    // The template's captions serve as the keys for translation, so each is read from its control
    // and written back translated.
    for (int nId : {kApplyId, kDeleteId, kBrowseId, kHelpId, IDOK})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    const BOOL bResult = CDialog::OnInitDialog();
    // Over the main window, or on the screen when a mini view hides it.
    CenterWindow();
    SetWindowIcons();
    CreateLinks();
    CreatePreview();
    // The tabs must be inserted before SelectTab below, which selects one by index. Their order
    // matters too: the index is used as the skin kind, 0 for "Standard" and 1 for "Mini".
    if (CWnd* pTabs = GetDlgItem(kTabsId)) {
        int nIndex = 0;
        for (const char16_t* pszTab : {u"Standard", u"Mini"}) {
            CWString strText = Translate(pszTab);
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            // The structure wants a writable pointer, but an insert just reads the text. strText
            // lives until the message returns, which is long enough because the control keeps its
            // own copy.
            item.pszText = const_cast<LPWSTR>(strText.GetString());
            (void)pTabs->SendMessage(TCM_INSERTITEMW, static_cast<WPARAM>(nIndex++), reinterpret_cast<LPARAM>(&item));
        }
    }
    // A stored value other than 1, such as one left damaged in the settings, opens the standard
    // tab.
    SelectTab(ReadLastTab() == 1 ? eSkinKindMini : eSkinKindStandard);
    return bResult;
}

void CSkinManagerDlg::SetWindowIcons()
{
    const CWString strIcon = FindDataFile(u"Application.ico");
    // Without the icon file the window keeps the icon it has.
    if (strIcon.IsEmpty())
        return;
    const int anSizes[] = {16, 32};
    for (int i = 0; i < 2; ++i) {
        // Each size is loaded on its own rather than scaled from the other: index 0 is 16 pixels
        // for the small icon, index 1 is 32 pixels for the big one.
        m_ahIcons[i] = static_cast<HICON>(
            LoadImageW(nullptr, strIcon.GetString(), IMAGE_ICON, anSizes[i], anSizes[i], LR_LOADFROMFILE));
        if (m_ahIcons[i])
            (void)SendMessage(WM_SETICON, i == 0 ? ICON_SMALL : ICON_BIG, reinterpret_cast<LPARAM>(m_ahIcons[i]));
    }
}

// "Contact Author" tells the dialog, which opens a web site or writes an e-mail; "Download
// More Skins" opens the product's skins page.
void CSkinManagerDlg::CreateLinks()
{
    // Gives null when the template lacks the control or it cannot be subclassed. Users of the two
    // link members therefore test them first.
    const auto Link = [this](int nId) {
        auto spLink = std::make_unique<CHyperLink>();
        return GetDlgItem(nId) && spLink->SubclassDlgItem(static_cast<UINT>(nId), this) ? std::move(spLink) : nullptr;
    };
    m_spContactLink = Link(kContactLinkId);
    m_spDownloadLink = Link(kDownloadLinkId);
    if (m_spContactLink) {
        // With this set, a click comes back to OnCmdMsg as BN_CLICKED, where ContactAuthor checks
        // the address before opening it.
        m_spContactLink->SetPostCommand(true);
        m_spContactLink->SetLinkText(Translate(u"Contact Author"));
        // Off until ShowDetails finds a contact address for the selected skin.
        m_spContactLink->EnableWindow(FALSE);
    }
    if (m_spDownloadLink) {
        m_spDownloadLink->SetLinkText(Translate(u"Download More Skins"));
        const CWString strPage = GetProductString(kDownloadSkinsString);
        m_spDownloadLink->SetTarget(strPage);
        // A product without a skins page has nowhere to send the user.
        m_spDownloadLink->EnableWindow(strPage.IsNotEmpty());
    }
}

// The picture takes the place of the template's placeholder.
void CSkinManagerDlg::CreatePreview()
{
    CWnd* pPlaceholder = GetDlgItem(kPreviewId);
    if (!pPlaceholder)
        return;
    // The rectangle has to be read while the placeholder still exists. It comes in screen
    // coordinates and is mapped as two points into the dialog's client area, where child windows
    // are placed.
    RECT rc{};
    ::GetWindowRect(pPlaceholder->m_hWnd, &rc);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    // Destroyed before the picture is created, since the new window takes over the same control
    // id.
    pPlaceholder->DestroyWindow();
    auto spPreview = std::make_unique<VXImageWnd>();
    // The member is set just when creation succeeds, so a null m_spPreview tells ShowDetails that
    // there is no picture to fill.
    if (spPreview->Create(CWString(), kPreviewId, VXWndRef::FromHwnd(m_hWnd), VXRect(rc)))
        m_spPreview = std::move(spPreview);
}

void CSkinManagerDlg::SelectTab(int nKind)
{
    // Values other than the mini kind become standard, including the -1 a tab control reports when
    // no tab is selected.
    m_nKind = nKind == eSkinKindMini ? eSkinKindMini : eSkinKindStandard;
    // Selecting a tab by message sends no TCN_SELCHANGE, so this does not come back through
    // OnNotify.
    if (CWnd* pTabs = GetDlgItem(kTabsId))
        (void)pTabs->SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(m_nKind));
    StoreLastTab(m_nKind);
    FillList();
}

void CSkinManagerDlg::FillList()
{
    // Row i of the list box must stand for m_aRows[i], because SelectedRow uses the list index
    // directly. The list box must therefore not sort its strings itself; ListSkinRows already
    // delivers them in order.
    m_aRows = ListSkinRows(m_nKind);
    CWnd* pList = GetDlgItem(kListId);
    if (!pList)
        return;
    (void)pList->SendMessage(LB_RESETCONTENT);
    // Stays -1 when no row is current; that clears the selection and leaves the details empty.
    int nCurrent = -1;
    for (size_t i = 0; i < m_aRows.size(); ++i) {
        (void)pList->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_aRows[i].strName.GetString()));
        if (m_aRows[i].bCurrent)
            nCurrent = static_cast<int>(i);
    }
    SelectRow(nCurrent);
}

void CSkinManagerDlg::SelectRow(int nRow)
{
    if (CWnd* pList = GetDlgItem(kListId))
        (void)pList->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(nRow));
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the details are refreshed by hand.
    ShowDetails();
}

int CSkinManagerDlg::SelectedRow() const
{
    const CWnd* pList = GetDlgItem(kListId);
    const int nRow = pList ? static_cast<int>(pList->SendMessage(LB_GETCURSEL)) : -1;
    // Turns LB_ERR and an index beyond the rows into -1, so callers need one test before indexing
    // m_aRows.
    return nRow >= 0 && nRow < static_cast<int>(m_aRows.size()) ? nRow : -1;
}

void CSkinManagerDlg::ShowDetails()
{
    const int nRow = SelectedRow();
    // Without a selection the empty details clear both texts and switch the contact link off.
    const SSkinDetails details = nRow >= 0 ? ReadSkinDetails(m_aRows[nRow].strFolder) : SSkinDetails{};
    SetDlgItemText(kAuthorId,
                   details.strAuthor.IsEmpty() ? u"" : (Translate(u"Author: ") + details.strAuthor).GetString());
    SetDlgItemText(kAboutId, details.strAbout.GetString());
    if (m_spContactLink) {
        m_spContactLink->SetTarget(details.strContact);
        m_spContactLink->EnableWindow(details.strContact.IsNotEmpty());
    }
    if (!m_spPreview)
        return;
    // The exact name first; a differently cased one as the folder holds it.
    if (nRow < 0 || !LoadPreviewImage(m_aRows[nRow].strFolder + u"TheSkin", *m_spPreview))
        (void)m_spPreview->LoadImageFile(details.strPreview);
}

CWString CSkinManagerDlg::GetContactAddress() const
{
    // The link control is where the address is kept; ShowDetails replaces it with each selection.
    return m_spContactLink ? m_spContactLink->GetTarget() : CWString();
}

CWString CSkinManagerDlg::GetDownloadAddress() const
{
    return m_spDownloadLink ? m_spDownloadLink->GetTarget() : CWString();
}

void CSkinManagerDlg::ContactAuthor()
{
    const CWString strAddress = GetContactAddress();
    // A skin's own address opens only as a web page or a new e-mail.
    if (strAddress.StartsWith(u"mailto:", ECase::Insensitive))
        (void)OpenUrl(strAddress);
    else if (ClassifyLinkTarget(strAddress) == EVXLinkTarget::Web)
        (void)OpenLinkTarget(strAddress);
}

void CSkinManagerDlg::ApplySelected()
{
    const int nRow = SelectedRow();
    if (nRow < 0) {
        Inform(u"Please select skin first.");
        return;
    }
    CLogScope scope(eLogSkinning, u"CSkinManagerDlg::ApplySkin");
    scope.Log(u"Applying %s", m_aRows[nRow].strFolder);
    // Stored before the command is posted: the command names just the kind, so the path has to be
    // in place when it runs.
    SetCurrentSkinPath(m_nKind, m_aRows[nRow].strFolder);
    // The marks are moved in place instead of refilling the list, which keeps the user's selection
    // where it is.
    for (auto& row : m_aRows)
        row.bCurrent = false;
    m_aRows[nRow].bCurrent = true;
    (void)PostHVCommandArgs(kApplySkinCommand, m_nKind);
    if (m_nKind == eSkinKindStandard)
        ::SetForegroundWindow(m_hWnd);
}

void CSkinManagerDlg::DeleteSelected()
{
    const int nRow = SelectedRow();
    if (nRow < 0) {
        Inform(u"Please select skin first.");
        return;
    }
    // A copy, not a reference: the question box below handles messages while it is open, and a tab
    // change or refill would replace m_aRows.
    const SSkinRow row = m_aRows[nRow];
    // Checked before asking, so the user is not asked to confirm a deletion that would be refused.
    // Deleted means here that the folder may go.
    ESkinDelete eResult = CheckSkinDelete(m_nKind, row.strFolder);
    if (eResult == ESkinDelete::Deleted) {
        const CWString strQuestion = CWString::FormatNew(
            Translate(u"Are you sure you want to delete the skin '%s'").GetString(), row.strName);
        if (AskMessageBox(strQuestion, Translate(u"Confirm Deletion"), MB_YESNO, IDNO) != IDYES)
            return;
        // Runs the same check again, which catches a skin that became the current one while the
        // question was open.
        eResult = DeleteSkinFolder(m_nKind, row.strFolder);
    }
    // The three refusals return because nothing on disk changed. Failed still refills the list,
    // since part of the folder may be gone, and NotFound refills it without a message, which drops
    // the stale row.
    switch (eResult) {
    case ESkinDelete::BuiltIn:
        Inform(u"Unable to delete default skin");
        return;
    case ESkinDelete::Current:
        Inform(u"Cannot delete currently selected skin.");
        return;
    case ESkinDelete::OutsideSkinsFolder:
        Inform(u"Only skins in the program's skins folders can be deleted.");
        return;
    case ESkinDelete::Failed:
        Inform(u"The skin could not be deleted.");
        break;
    case ESkinDelete::Deleted:
    case ESkinDelete::NotFound:
        break;
    }
    FillList();
}

void CSkinManagerDlg::InstallPackage(const CWString& strPackage)
{
    const SSkinInstall install = InstallChosenSkinPackage(strPackage);
    if (!install.bInstalled) {
        // An empty error text means the installer has already told the user, so a second message
        // is not shown.
        if (install.strError.IsNotEmpty())
            ShowMessageBox(Translate(install.strError), Translate(u"Information"));
        return;
    }
    const CWString strQuestion = Translate(u"Successfully installed new skin.") + u"\r\n\r\n" +
                                 Translate(u"Do you want to apply it now?");
    if (AskMessageBox(strQuestion, Translate(u"Confirm Action"), MB_YESNO, IDNO) != IDYES)
        return;
    // Uses the kind found in the package, not m_nKind: a mini skin can be installed while the
    // "Standard" tab is open.
    SetCurrentSkinPath(install.nKind, install.strFolder);
    (void)PostHVCommandArgs(kApplySkinCommand, install.nKind);
}

BOOL CSkinManagerDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nID == kListId && nCode == LBN_SELCHANGE) {
        ShowDetails();
        return TRUE;
    }
    // A double click on a row does the same as the Apply button; its first click has already
    // selected the row.
    if ((nID == kListId && nCode == LBN_DBLCLK) || (nID == kApplyId && nCode == BN_CLICKED)) {
        ApplySelected();
        return TRUE;
    }
    if (nID == kContactLinkId && nCode == BN_CLICKED) {
        ContactAuthor();
        return TRUE;
    }
    if (nID == kHelpId && nCode == BN_CLICKED) {
        (void)OpenHelpTopic(kSkinManagerHelpTopic);
        return TRUE;
    }
    if (nID == kDeleteId && nCode == BN_CLICKED) {
        DeleteSelected();
        return TRUE;
    }
    if (nID == kBrowseId && nCode == BN_CLICKED) {
        // The zeroed start means no file name is suggested. The size is given in characters and
        // includes the closing zero; a longer path makes the call fail, which is treated like a
        // cancel.
        char16_t szFile[1024] = {};
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = GetSafeHwnd();
        // Names and patterns separated by zeros; the literal's own zero ends the list.
        ofn.lpstrFilter = u"Skins (*.zns;*.zip;*.wsz)\0*.zns;*.zip;*.wsz\0";
        ofn.lpstrFile = szFile;
        ofn.nMaxFile = static_cast<DWORD>(std::size(szFile));
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
        if (GetOpenFileNameW(&ofn))
            InstallPackage(szFile);
        return TRUE;
    }
    // Everything else, the OK button included, goes on to the base class.
    return CDialog::OnCmdMsg(nID, nCode);
}

BOOL CSkinManagerDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader && pHeader->idFrom == kTabsId && pHeader->code == TCN_SELCHANGE) {
        const CWnd* pTabs = GetDlgItem(kTabsId);
        // The notification arrives after the change, so the index read here is the new tab, and
        // the index is the kind.
        SelectTab(pTabs ? static_cast<int>(pTabs->SendMessage(TCM_GETCURSEL)) : 0);
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}
