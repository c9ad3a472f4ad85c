/*
 * Turns a file's fields into a folder and name on the disc by two editable rules, and lists names
 * that will be truncated. The constructor loads the saved rules and options, so paths can be built
 * without showing the dialog. Once shown, it creates a keyword box for each rule, hides the one
 * its mode does not edit, and on OK takes the values back and stores them. Both boxes exist in
 * either mode, and saving relies on that. The truncation list is a separate dialog that only
 * displays what it was given.
 */
#include "disc/burn/DiscNaming.h"

#include <algorithm>

#include "platform/controls/Button.h"
#include "platform/controls/ControlFontDC.h"
#include "platform/controls/ListBox.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"
#include "system/tools/Translation.h"
#include "tools/tagging/FilePathRules.h"
#include "ui/main/editors/KeywordPresets.h"

namespace {

// LoadRules and the keyword boxes must use the same two names, or the dialog would edit other
// presets than the ones the burner applies.
constexpr char16_t kDirectorySet[] = u"Burning - Template Directory";
constexpr char16_t kFilenameSet[] = u"Burning - Template Filename";
constexpr char16_t kKeywords[] = u"[Name]|[Artist]|[Album]|[Track #]|[Genre]|[Date (year)]|[Comment]|[Rating]";
constexpr int kNoLengthLimit = 0x7fffffff;

} // namespace

CDiscNamingRulesDlg::CDiscNamingRulesDlg(bool bFoldersMode, CWnd* pParent)
    : CDialog(kDiscNamingRulesDlgId, pParent), m_bFoldersMode(bFoldersMode)
{
    LoadRules();
}

CDiscNamingRulesDlg::~CDiscNamingRulesDlg() = default;

// Replaces rules set through SetFileRule or SetFolderRule with the saved ones. Settings not yet
// written give smart handling on and the prefix off.
void CDiscNamingRulesDlg::LoadRules()
{
    m_strFileRule = CKeywordWnd::GetCurrentPreset(kFilenameSet, kBurnFilenamePresets);
    m_strFolderRule = CKeywordWnd::GetCurrentPreset(kDirectorySet, kBurnDirectoryPresets);
    m_bSmartMultiArtist = g_PreferencesKey.ReadInt(u"Burning - Smart Multi-Artist Handling", 1) != 0;
    m_bPrefixListOrder = g_PreferencesKey.ReadInt(u"Burning - Prefix List Order", 0) != 0;
}

// Uses the rules held in the members, not text still being edited in the boxes. A null file is
// passed on with an empty current name, and the builder's own result is ignored.
CWString CDiscNamingRulesDlg::BuildPath(CMediaFile* pFile) const
{
    CWString strPath;
    const CWString strCurrent = pFile ? pFile->GetString(u"Filename") : CWString();
    (void)BuildFilePathFromRules(m_strBaseFolder, strPath, strCurrent, pFile, m_strFolderRule, m_strFileRule,
                                 CWString(), false, m_bSmartMultiArtist, kNoLengthLimit, true);
    return strPath;
}

BOOL CDiscNamingRulesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The boxes are initialized with this dialog's window handle, so they are made here and not in
    // the constructor.
    m_spFolderBox = std::make_unique<CKeywordWnd>();
    m_spFileBox = std::make_unique<CKeywordWnd>();
    (void)m_spFolderBox->Initialize(m_hWnd, kDiscNamingFolderBoxId, kBurnDirectoryPresets, kKeywords, kDirectorySet,
                                    false, true);
    (void)m_spFileBox->Initialize(m_hWnd, kDiscNamingFileBoxId, kBurnFilenamePresets, kKeywords, kFilenameSet, false,
                                  true);
    // The members win over the saved preset, so a rule set by the caller before showing the dialog
    // is the one that appears.
    m_spFolderBox->SetText(m_strFolderRule);
    m_spFileBox->SetText(m_strFileRule);
    GetDlgItem(kDiscNamingAssortedId)->SendMessage(BM_SETCHECK, m_bSmartMultiArtist ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(kDiscNamingPrefixId)->SendMessage(BM_SETCHECK, m_bPrefixListOrder ? BST_CHECKED : BST_UNCHECKED);
    // This comes last because it needs the window handles of both boxes.
    ArrangeControls();
    return TRUE;
}

void CDiscNamingRulesDlg::ArrangeControls()
{
    SetWindowText(Translate(m_bFoldersMode ? u"Rename CD Folders" : u"Rename CD Files").GetString());
    SetDlgItemText(kDiscNamingTextId, Translate(m_bFoldersMode ? u"Enter the rule for naming folders on the CD."
                                                               : u"Enter the rule for naming files on the CD.")
                                          .GetString());
    const HWND hFolder = m_spFolderBox->GetHwnd();
    const HWND hFile = m_spFileBox->GetHwnd();
    CWnd* pAssorted = GetDlgItem(kDiscNamingAssortedId);
    CWnd* pPrefix = GetDlgItem(kDiscNamingPrefixId);
    // The folder controls already stand where they belong, so this mode only hides the other pair.
    if (m_bFoldersMode) {
        ::ShowWindow(hFile, SW_HIDE);
        pPrefix->ShowWindow(SW_HIDE);
        return;
    }
    // The file box and its option take the places of the folder box and its option.
    RECT rcBox{};
    RECT rcCheck{};
    ::GetWindowRect(hFolder, &rcBox);
    pAssorted->GetWindowRect(&rcCheck);
    // GetWindowRect answers in screen coordinates, while MoveWindow places a child in its parent's
    // client coordinates.
    ScreenToClient(&rcBox);
    ScreenToClient(&rcCheck);
    ::ShowWindow(hFolder, SW_HIDE);
    pAssorted->ShowWindow(SW_HIDE);
    ::MoveWindow(hFile, rcBox.left, rcBox.top, rcBox.right - rcBox.left, rcBox.bottom - rcBox.top, TRUE);
    pPrefix->MoveWindow(rcCheck.left, rcCheck.top, rcCheck.right - rcCheck.left, rcCheck.bottom - rcCheck.top);
}

// Needs the boxes made by OnInitDialog. Both rules and both options are written in either mode;
// the hidden pair keeps the values it was filled with. Failed settings writes are not reported.
void CDiscNamingRulesDlg::SaveRules()
{
    (void)g_PreferencesKey.WriteInt(u"Burning - Smart Multi-Artist Handling", m_bSmartMultiArtist ? 1 : 0);
    (void)g_PreferencesKey.WriteInt(u"Burning - Prefix List Order", m_bPrefixListOrder ? 1 : 0);
    m_spFileBox->SavePresets();
    m_strFileRule = m_spFileBox->GetText();
    m_spFolderBox->SavePresets();
    m_strFolderRule = m_spFolderBox->GetText();
}

void CDiscNamingRulesDlg::OnOK()
{
    // The check boxes are read while the window still exists, before the base class closes the
    // dialog. Settings are written only on this path, so cancelling changes none of them.
    m_bSmartMultiArtist = GetDlgItem(kDiscNamingAssortedId)->SendMessage(BM_GETCHECK) == BST_CHECKED;
    m_bPrefixListOrder = GetDlgItem(kDiscNamingPrefixId)->SendMessage(BM_GETCHECK) == BST_CHECKED;
    SaveRules();
    CDialog::OnOK();
}

BOOL CFileRenameForBurningDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CWnd* pList = GetDlgItem(kFileRenameListId);
    // Long names scroll sideways: the widest one in the list's font, and a little room.
    const CControlFontDC font(reinterpret_cast<HFONT>(pList->SendMessage(WM_GETFONT)));
    // A list box does not work out its own scroll width. The search starts from the present
    // extent, so it can only grow: from 0, names 120 and 300 wide give 305 with the margin of 5.
    int nExtent = static_cast<int>(pList->SendMessage(LB_GETHORIZONTALEXTENT));
    for (int i = 0; i < m_astrNames.GetCount(); ++i) {
        (void)pList->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_astrNames[i].GetString()));
        nExtent = std::max(nExtent, font.TextWidth(m_astrNames[i].View()) + kFileRenameExtentMargin);
    }
    (void)pList->SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(nExtent));
    // The translated text serves as the format string, so each translation has to keep its one %d
    // for the limit.
    SetDlgItemText(kFileRenameTextId,
                   CWString::FormatNew(Translate(u"The following files or folders will be renamed on the new CD to "
                                                 u"make them compatible with the CD file system. They will be "
                                                 u"truncated to %d characters:")
                                           .GetString(),
                                       m_nLimit)
                       .GetString());
    return TRUE;
}
