/*
 * Asks for a stored password or has a new one typed twice, for callers that fill in the texts and
 * the name of the preferences value. Layout reads that value and picks the mode, both when the
 * dialog opens and after a reset, and OnOK then follows the mode. A wrong try disables OK and
 * starts a timer whose message enables it again. Both check functions at the end only prepare the
 * setup and turn IDOK into true.
 */
#include "dialogs/access/PasswordDlg.h"

#include <algorithm>
#include <utility>

#include "core/PasswordHash.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/controls/Button.h"
#include "platform/controls/Static.h"
#include "platform/window/Keyboard.h"
#include "system/log/LogScope.h"
#include "system/net/HelpTopics.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/DialogTexts.h"
#include "ui/main/commands/GeneralCommandServices.h"

namespace {

constexpr UINT_PTR kPauseTimer = 1;

// Without a database party mode counts as off.
bool IsPartyModeOn()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase && pDatabase->IsPartyMode();
}

} // namespace

bool HasStoredPassword(const CWString& strValueName)
{
    // Tests only that the value is there, so the stored hash of an empty password counts as a
    // password too.
    return g_PreferencesKey.ValueExists(strValueName) >= 0;
}

bool StorePassword(const CWString& strValueName, const CWString& strPassword)
{
    const CWString strHash = HashPassword(strPassword);
    // The steps stop at the first failure: an empty hash means hashing failed, and then the value
    // already stored is left untouched. A failed flush also gives false, although the write before
    // it succeeded.
    return strHash.IsNotEmpty() && g_PreferencesKey.WriteString(strValueName, strHash) && g_PreferencesKey.Flush();
}

CPasswordDlg::CPasswordDlg(SPasswordDlgSetup setup, CWnd* pParent)
    : CDialog(kPasswordDlgId, pParent), m_setup(std::move(setup))
{
}

void CPasswordDlg::ReadStoredPassword()
{
    // A forced new password ignores what is stored, so the old value stays in place until OnOK
    // replaces it.
    m_bNewPassword = m_setup.bForceNew || !HasStoredPassword(m_setup.strValueName);
    m_strStored = m_bNewPassword ? CWString() : g_PreferencesKey.ReadString(m_setup.strValueName);
}

BOOL CPasswordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {kPasswordVerifyLabel, IDOK, IDCANCEL, kPasswordHelpButton});
    SetWindowText(m_setup.strCaption.GetString());
    Layout();
    if (CWnd* pEdit = GetDlgItem(kPasswordEdit))
        GotoDlgCtrl(pEdit);
    // FALSE tells Windows that the focus has been set here; TRUE would let it move to the default
    // control.
    return FALSE;
}

void CPasswordDlg::Layout()
{
    // Must come first, since the mode it sets decides which controls and which prompt are shown.
    ReadStoredPassword();
    const int nShow = m_bNewPassword ? SW_SHOW : SW_HIDE;
    for (const int nId : {kPasswordVerifyLabel, kPasswordVerifyEdit}) {
        if (CWnd* pItem = GetDlgItem(nId))
            pItem->ShowWindow(nShow);
    }
    SetDlgItemText(kPasswordPrompt,
                   (m_bNewPassword ? m_setup.strNewPasswordPrompt : m_setup.strPasswordPrompt).GetString());
    if (CWnd* pHelp = GetDlgItem(kPasswordHelpButton))
        pHelp->EnableWindow(m_setup.nHelpTopic != -1);
    SetDlgItemText(kPasswordEdit, u"");
    SetDlgItemText(kPasswordVerifyEdit, u"");
}

void CPasswordDlg::OnOK()
{
    const CWString strPassword = GetDlgItemText(kPasswordEdit);
    if (m_bNewPassword) {
        // Two empty fields are equal and pass, which stores the hash of the empty text. A mismatch
        // or a failed store keeps the dialog open with the typed text.
        if (strPassword != GetDlgItemText(kPasswordVerifyEdit)) {
            ShowInformationBox(u"The passwords you entered were not identical. Please re-enter.");
            return;
        }
        if (!StorePassword(m_setup.strValueName, strPassword)) {
            ShowInformationBox(u"The password could not be saved.");
            return;
        }
        CDialog::OnOK();
        return;
    }
    if (!VerifyPassword(m_strStored, strPassword)) {
        // Counted before StartPause, which works out the length of the pause from it.
        ++m_nFailedTries;
        LogLine(eLogGeneral, u"CPasswordDlg", u"Wrong password (%d tries)", m_nFailedTries);
        ShowInformationBox(u"The password you entered is not valid. Please re-enter.");
        StartPause();
        return;
    }
    CDialog::OnOK();
}

// OK rests until the pause ends; every wrong try makes it longer.
void CPasswordDlg::StartPause()
{
    // The first wrong try gives 1000 ms, the fifth 5000 ms, and from the thirtieth on it stays at
    // 30000 ms. The lower bound of 1 keeps the pause from being zero.
    const UINT nPauseMs = std::min<UINT>(kPasswordMaxPauseMs,
                                         kPasswordPauseStepMs * static_cast<UINT>(std::max(m_nFailedTries, 1)));
    // The edit keeps the keyboard, so Escape still cancels while OK rests.
    if (CWnd* pOK = GetDlgItem(IDOK))
        pOK->EnableWindow(FALSE);
    SetTimer(kPauseTimer, nPauseMs);
}

BOOL CPasswordDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    const int nCode = HIWORD(wParam);
    // The command is swallowed here so that OnOK does not check another password before the timer
    // has enabled the button.
    if (nId == IDOK && GetDlgItem(IDOK) && !GetDlgItem(IDOK)->IsWindowEnabled())
        return TRUE; // Enter during the pause
    if (nId == kPasswordHelpButton && nCode == BN_CLICKED) {
        if (m_setup.nHelpTopic != -1)
            (void)OpenHelpTopic(m_setup.nHelpTopic);
        return TRUE;
    }
    if (nId == kPasswordPicture && nCode == STN_DBLCLK) {
        // The high bit of GetKeyState means the key is down; both keys must be held.
        if ((GetKeyState(VK_CONTROL) & 0x8000) && (GetKeyState(VK_SHIFT) & 0x8000))
            OnResetGesture();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

bool CPasswordDlg::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    if (nMessage == WM_TIMER && wParam == kPauseTimer) {
        // A window timer repeats until it is killed, and this pause should end only once.
        KillTimer(kPauseTimer);
        if (CWnd* pOK = GetDlgItem(IDOK))
            pOK->EnableWindow(TRUE);
        if (CWnd* pEdit = GetDlgItem(kPasswordEdit))
            GotoDlgCtrl(pEdit);
        nResult = 0;
        return true;
    }
    return CDialog::OnMessage(nMessage, wParam, lParam, nResult);
}

// After the value is deleted, Layout finds none and switches to entering a new password; if the
// deletion failed, it goes on asking for the old one. A pause already running is not cut short, as
// Layout leaves OK alone.
void CPasswordDlg::OnResetGesture()
{
    if (!m_setup.bResetAllowed)
        return;
    if (IsPartyModeOn()) {
        LogLine(eLogGeneral, u"CPasswordDlg", u"Password reset refused in party mode");
        return;
    }
    (void)g_PreferencesKey.DeleteValue(m_setup.strValueName);
    (void)g_PreferencesKey.Flush();
    Layout();
}

bool CheckAccessControlPassword(bool bChange)
{
    SPasswordDlgSetup setup;
    setup.strCaption = Translate(u"Access Control");
    setup.strNewPasswordPrompt = Translate(u"Access Control allows you to password protect content so other users can "
                                           u"not see it.  ") +
                                 Translate(u"Enter a password for access control.");
    setup.strPasswordPrompt = Translate(u"Enter the password for access control.");
    setup.strValueName = kAccessControlPasswordValue;
    setup.nHelpTopic = kAccessControlHelpTopic;
    setup.bForceNew = bChange;
    // Presence is tested first, so an absent value leads to the dialog and its new-password mode.
    // A stored empty password needs no prompt: OK with two empty fields once, and the next call
    // without bChange returns here.
    if (!bChange && HasStoredPassword(setup.strValueName) &&
        VerifyPassword(g_PreferencesKey.ReadString(setup.strValueName), CWString()))
        return true;
    // The setup is moved away here, so it must not be read afterwards.
    CPasswordDlg dialog(std::move(setup));
    return dialog.DoModal() == IDOK;
}

// Unlike access control, this allows the reset gesture and shows the dialog even when the stored
// password is empty. The name of the value comes from the prompt, so the caller decides which
// password is checked.
bool CheckPartyModePassword(const SPartyModePrompt& prompt)
{
    SPasswordDlgSetup setup;
    setup.strCaption = prompt.strCaption;
    setup.strNewPasswordPrompt = prompt.strDescription;
    setup.strPasswordPrompt = prompt.strPrompt;
    setup.strValueName = prompt.strPasswordSetting;
    setup.nHelpTopic = kPartyModeHelpTopic;
    setup.bResetAllowed = true;
    CPasswordDlg dialog(std::move(setup));
    return dialog.DoModal() == IDOK;
}
