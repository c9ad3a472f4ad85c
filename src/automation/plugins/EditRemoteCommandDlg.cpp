/*
 * Edits one remote mapping, made of a command, a parameter and a button code, in a dialog. The
 * command list is filled first, and the parameter list is then derived from the command text
 * selected there, again after every change of selection. Command and parameter reach the public
 * members only in OnOK, so until then they hold the values the dialog was opened with and serve to
 * preselect entries. The button code is the exception: clearing it takes effect at once.
 */
#include "automation/plugins/EditRemoteCommandDlg.h"

#include "app/core/HVCore.h"
#include "automation/objects/PlaylistsAutomation.h"
#include "automation/plugins/RemoteControlHost.h"
#include "library/organise/PlaylistsDB.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"

namespace {

// For these commands the parameter is picked from a list whose entries carry the value as item
// data.
constexpr int kSetZoneCommand = 10011;
constexpr int kPlayPlaylistCommand = 30007;
constexpr int kSetModeCommand = 22009;
constexpr char16_t kNoCodeText[] = u"?";

// Gives the selected entry's text, or an empty string when nothing is selected or the text does
// not fit: 511 characters fit beside the terminator, 512 are refused.
CWString ComboText(HWND hCombo)
{
    const auto nIndex = static_cast<int>(::SendMessageW(hCombo, CB_GETCURSEL, 0, 0));
    if (nIndex < 0)
        return CWString();
    char16_t szText[512] = {};
    if (::SendMessageW(hCombo, CB_GETLBTEXTLEN, nIndex, 0) >= 512)
        return CWString();
    ::SendMessageW(hCombo, CB_GETLBTEXT, nIndex, reinterpret_cast<LPARAM>(szText));
    return CWString(szText);
}

// A negative zone parameter is not a zone index, so 10011 with 0 gets the zone list while 10011
// with -1 is shown as a plain number.
bool TakesListedParameter(int nCommand, int nParameter)
{
    return (nCommand == kSetZoneCommand && nParameter >= 0) || nCommand == kPlayPlaylistCommand ||
           nCommand == kSetModeCommand;
}

} // namespace

HWND CEditRemoteCommandDlg::Item(int nId) const
{
    return ::GetDlgItem(m_hWnd, nId);
}

CEditRemoteCommandDlg::CEditRemoteCommandDlg(int nCommand, int nParameter, const CWString& strCode, CWnd* pParent)
    : CDialog(kEditRemoteCommandDlgId, pParent), m_nCommand(nCommand), m_nParameter(nParameter), m_strCode(strCode)
{
}

BOOL CEditRemoteCommandDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(u"Edit Remote Command").GetString());
    // The order matters: FillParameters reads the selection that FillCommands makes.
    FillCommands();
    FillParameters();
    const bool bNoCode = m_strCode == kNoButton;
    SetDlgItemText(kRemoteButtonCodeId, bNoCode ? kNoCodeText : m_strCode.GetString());
    ::EnableWindow(Item(kRemoteClearId), !bNoCode);
    return TRUE;
}

void CEditRemoteCommandDlg::FillCommands()
{
    const HWND hCommands = Item(kRemoteCommandListId);
    std::vector<RemoteMapping> aDefaults;
    BuildDefaultMappings(aDefaults, true);
    ::SendMessageW(hCommands, CB_RESETCONTENT, 0, 0);
    // A pair that is not among the defaults falls back to the first entry.
    int nSelect = 0;
    for (size_t i = 0; i < aDefaults.size(); ++i) {
        const CWString strText = GetRemoteCommandText(aDefaults[i].nCommand, aDefaults[i].nParameter);
        ::SendMessageW(hCommands, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText.GetString()));
        if (aDefaults[i].nCommand == m_nCommand && aDefaults[i].nParameter == m_nParameter)
            nSelect = static_cast<int>(i);
    }
    ::SendMessageW(hCommands, CB_SETCURSEL, nSelect, 0);
}

void CEditRemoteCommandDlg::AddParameter(const CWString& strText, int nValue)
{
    const HWND hParameters = Item(kRemoteParameterListId);
    // The value is attached at the index the list box answers with, which stays right even if the
    // list sorts its entries.
    const auto nIndex = ::SendMessageW(hParameters, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText.GetString()));
    ::SendMessageW(hParameters, CB_SETITEMDATA, nIndex, nValue);
    // m_nParameter keeps its opening value until OK, so switching to another command and back
    // selects the old parameter again.
    if (nValue == m_nParameter)
        ::SendMessageW(hParameters, CB_SETCURSEL, nIndex, 0);
}

void CEditRemoteCommandDlg::FillParameters()
{
    const HWND hParameters = Item(kRemoteParameterListId);
    ::SendMessageW(hParameters, CB_RESETCONTENT, 0, 0);
    ::EnableWindow(hParameters, FALSE);
    const CWString strCommand = ComboText(Item(kRemoteCommandListId));
    if (strCommand.IsEmpty())
        return;
    int nCommand = 0;
    int nParameter = 0;
    (void)ParseRemoteCommandText(strCommand, nCommand, nParameter);
    // A fixed parameter becomes the only entry of a disabled list; OnOK reads it back as text, not
    // as item data.
    if (!TakesListedParameter(nCommand, nParameter)) {
        const CWString strNumber = CWString::FormatNew(u"%d", nParameter);
        ::SendMessageW(hParameters, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strNumber.GetString()));
        ::SendMessageW(hParameters, CB_SETCURSEL, 0, 0);
        return;
    }
    ::EnableWindow(hParameters, TRUE);
    if (nCommand == kSetZoneCommand) {
        if (CHVPlayerCore* pPlayer = GetPlayerCore()) {
            // The zone index is stored, not the list position: if zone 1 were null, zones 0 and 2
            // would sit at positions 0 and 1 but keep the values 0 and 2.
            for (int i = 0; i < pPlayer->GetZoneCount(); ++i) {
                if (CPlayerZone* pZone = pPlayer->GetZone(i))
                    AddParameter(pZone->GetZoneName(false), i);
            }
        }
    } else if (nCommand == kPlayPlaylistCommand) {
        if (CPlaylistsExDB* pPlaylists = GetAutomationPlaylists()) {
            CWStringArray aPaths;
            CDynArray<int> anIds;
            pPlaylists->GetPlaylistPaths(aPaths, true, true, false, anIds);
            for (int i = 0; i < aPaths.GetCount() && i < anIds.GetCount(); ++i)
                AddParameter(aPaths[i], anIds[i]);
        }
    } else {
        AddParameter(Translate(u"Full Screen View"), 2);
        AddParameter(Translate(u"Divanta"), 3);
        AddParameter(Translate(u"Windowed View"), 4);
    }
    // No entry matched the opening parameter, so the first one is taken; an empty list stays
    // without a selection.
    if (::SendMessageW(hParameters, CB_GETCURSEL, 0, 0) < 0)
        ::SendMessageW(hParameters, CB_SETCURSEL, 0, 0);
}

BOOL CEditRemoteCommandDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nID == UINT(kRemoteClearId) && nCode == BN_CLICKED) {
        OnClear();
        return TRUE;
    }
    if (nID == UINT(kRemoteCommandListId) && nCode == CBN_SELCHANGE) {
        FillParameters();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

void CEditRemoteCommandDlg::OnClear()
{
    SetDlgItemText(kRemoteButtonCodeId, kNoCodeText);
    // The code is dropped here and not in OnOK, so cancelling afterwards does not bring it back;
    // m_bOK tells the caller whether the values were confirmed.
    m_strCode = kNoButton;
    ::EnableWindow(Item(kRemoteClearId), FALSE);
}

void CEditRemoteCommandDlg::OnOK()
{
    char16_t szCode[512] = {};
    ::GetDlgItemTextW(m_hWnd, kRemoteButtonCodeId, szCode, 512);
    // The question mark is only the display form of a missing code and is turned back into
    // kNoButton; for other text m_strCode is left as it is.
    if (CWString(szCode) == kNoCodeText)
        m_strCode = kNoButton;
    const CWString strCommand = ComboText(Item(kRemoteCommandListId));
    // Returning before the base OnOK keeps the dialog open.
    if (strCommand.IsEmpty())
        return;
    int nCommand = 0;
    int nParameter = 0;
    (void)ParseRemoteCommandText(strCommand, nCommand, nParameter);
    const HWND hParameters = Item(kRemoteParameterListId);
    const auto nIndex = static_cast<int>(::SendMessageW(hParameters, CB_GETCURSEL, 0, 0));
    // With no entry selected, as when there are no playlists, the parameter parsed from the
    // command text stands.
    if (TakesListedParameter(nCommand, nParameter)) {
        if (nIndex >= 0)
            nParameter = static_cast<int>(::SendMessageW(hParameters, CB_GETITEMDATA, nIndex, 0));
    } else {
        nParameter = static_cast<int>(ParseSettingNumber(ComboText(hParameters)).value_or(nParameter));
    }
    m_nCommand = nCommand;
    m_nParameter = nParameter;
    m_bOK = true;
    CDialog::OnOK();
}
