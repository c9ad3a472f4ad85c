/*
 * Shows a modal login form and hands back what was typed. DoModal sizes and creates the window,
 * sets the focus and runs the modal loop; InitDialog adds the controls and LayoutFrame stacks them
 * in rows. OnOK copies the edits into the members that the getters return, so a caller reads them
 * after DoModal has returned 1. OnReminder ends the loop with a result of its own and leaves those
 * members as they were.
 */
#include "store/account/StoreLoginDialog.h"

#include <algorithm>

#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "store/account/StoreAccount.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/LayoutRect.h"

namespace {

// Sizes in pixels, shared by the height sum in DoModal and the rows in LayoutFrame, so a changed
// row must be changed in both.
constexpr int kLoginDialogWidth = 380;
constexpr int kLoginLabelWidth = 90;
constexpr int kLoginRowHeight = 22;
constexpr int kLoginRowGap = 8;
constexpr int kLoginMessageHeight = 34;
// Where the field is on the screen, as "x,y", for the log.
CWString LoginFieldCentre(HWND hWnd)
{
    RECT rc{};
    ::GetWindowRect(hWnd, &rc);
    return CWString::FormatNew(u"%d,%d", static_cast<int>((rc.left + rc.right) / 2),
                               static_cast<int>((rc.top + rc.bottom) / 2));
}

// The modal result of a dialog ended by the reminder: not IDOK nor IDCANCEL.
constexpr int kReminderResult = 100;

} // namespace

VXStoreLoginDialog::VXStoreLoginDialog(IStoreAccount* pStore, const CWString& strUserName, const CWString& strPassword,
                                       bool bAutoLogin, const CWString& strMessage)
    : m_pStore(pStore),
      m_strUserName(strUserName),
      m_strPassword(strPassword),
      m_bAutoLogin(bAutoLogin),
      m_strMessage(strMessage)
{
}

int VXStoreLoginDialog::DoModal(const VXWndRef& refOwner)
{
    const bool bReminder = m_pStore && m_pStore->HasPasswordReminder();
    const int nRows = bReminder ? 4 : 3;
    // Three rows give 3 * 30 + 34 + 90 = 214, and the reminder link adds one more row for 244.
    const int nHeight = nRows * (kLoginRowHeight + kLoginRowGap) + kLoginMessageHeight + 90;
    if (!Create(false, refOwner, VXSize(kLoginDialogWidth, nHeight)))
        return 0;
    // Once shown and active, so that activation does not move the focus again.
    ::SetFocus(m_strUserName.IsEmpty() ? m_refUserName.GetHwnd() : m_refPassword.GetHwnd());
    LogLine(eLogStore, u"VXStoreLoginDialog", u"Shown: user name at %s, password at %s",
            LoginFieldCentre(m_refUserName.GetHwnd()), LoginFieldCentre(m_refPassword.GetHwnd()));
    const int nResult = RunModal();
    if (nResult == IDOK)
        return 1;
    return nResult == kReminderResult ? c_nReminderOpened : 0;
}

CWString VXStoreLoginDialog::GetTitle()
{
    return Translate(u"Store Login");
}

void VXStoreLoginDialog::InitDialog()
{
    m_refUserNameLabel = AddLabel(Translate(u"User name"));
    m_refUserName = AddStdEdit(m_strUserName, false, false, false);
    m_refPasswordLabel = AddLabel(Translate(u"Password"));
    m_refPassword = AddStdEdit(m_strPassword, false, true, false);
    // The same test as in DoModal, which has reserved the height of this row.
    if (m_pStore && m_pStore->HasPasswordReminder()) {
        m_refReminder = AddCommandLink(Translate(u"Forgot your password?"));
        AddCommandHandler(m_refReminder, [this] { OnReminder(); });
    }
    m_refMessage = AddLabel(m_strMessage);
    m_refAutoLogin = AddCheckbox(Translate(u"Log me in automatically next time"), m_bAutoLogin ? 1 : 0);
    VXFrameDlg::InitDialog();
}

void VXStoreLoginDialog::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    const VXRect rc = area.GetArea(1);
    const int nFieldLeft = rc.left + kLoginLabelWidth;
    // Keeps the field's width from going negative when the area is narrower than the label column.
    const int nFieldRight = std::max(rc.right, nFieldLeft);
    int y = rc.top;
    const auto placeRow = [&](const VXWndRef& refLabel, const VXWndRef& refField) {
        refLabel.SetRect(VXRect(rc.left, y + 3, nFieldLeft, y + kLoginRowHeight));
        refField.SetRect(VXRect(nFieldLeft, y, nFieldRight, y + kLoginRowHeight));
        y += kLoginRowHeight + kLoginRowGap;
    };
    placeRow(m_refUserNameLabel, m_refUserName);
    placeRow(m_refPasswordLabel, m_refPassword);
    // Without the link its reference has no window and the rows below move up: from a top of 0 the
    // message starts at 60 instead of 90, and the checkbox at 102 instead of 132.
    if (m_refReminder.GetHwnd()) {
        m_refReminder.SetRect(VXRect(nFieldLeft, y, nFieldRight, y + kLoginRowHeight));
        y += kLoginRowHeight + kLoginRowGap;
    }
    m_refMessage.SetRect(VXRect(rc.left, y, rc.right, y + kLoginMessageHeight));
    y += kLoginMessageHeight + kLoginRowGap;
    m_refAutoLogin.SetRect(VXRect(rc.left, y, rc.right, y + kLoginRowHeight));
}

void VXStoreLoginDialog::OnReminder()
{
    // Takes the name as it stands in the edit now, since m_strUserName changes only on OK. An
    // answer of 0 leaves the dialog open.
    if (m_pStore && m_pStore->ShowPasswordReminder(m_refUserName.GetText()) != 0) {
        modalResult = kReminderResult;
        // The owner is enabled before the window goes; otherwise the system could activate another
        // program's window instead.
        EnableOwner();
        Destroy();
    }
}

void VXStoreLoginDialog::OnOK()
{
    const CWString strUserName = m_refUserName.GetText();
    const auto* pBox = dynamic_cast<const VXCheckbox*>(m_refAutoLogin.GetRegisteredWnd());
    m_bAutoLogin = pBox && pBox->checkState == 1;
    if (strUserName.IsEmpty()) {
        ShowMessageBox(Translate(u"User name cannot be empty."), Translate(u"Information"));
        return;
    }
    // Name and password are taken over only past the empty check, and before the base class ends
    // the dialog, because the callers read the members afterwards.
    m_strUserName = strUserName;
    m_strPassword = m_refPassword.GetText();
    VXFrameDlg::OnOK();
}
