/*
 * Shows a job's status text and passes on its button press, with the status text crossing threads
 * through one string and one window message. SetStatusText stores the text under the mutex and
 * signals the window; WindowProc copies it out under the same mutex and fills the static control.
 * A press runs from OnCommand to PressButton, which disables the button, sets the cancelled flag
 * and calls the listener. m_hPost gates the signalling: while it is null, a new text is only
 * stored.
 */
#include "ui/main/actionwindow/ActionWindowPageWaiting.h"

#include "platform/controls/Button.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "system/log/DebugLog.h"
#include "system/tools/Translation.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/editors/SmartlistRuleRows.h"
#include "ui/main/uicore/MainUIServices.h"

namespace {

constexpr int kMargin = 8;
constexpr int kWaitingButtonWidth = 75;
constexpr int kWaitingButtonHeight = 30;

} // namespace

CActionWindowPageWaiting::CActionWindowPageWaiting(CActionWindowPane& pane) : CActionWindowPageBase(pane)
{
}

CActionWindowPageWaiting::~CActionWindowPageWaiting()
{
    // Cleared before the listener is told, so that a status text arriving from now on is stored
    // without a message to the window.
    m_hPost = nullptr;
    if (m_pListener)
        m_pListener->OnPageGone();
}

HWND CActionWindowPageWaiting::Item(int nId) const
{
    return GetHwnd() ? ::GetDlgItem(GetHwnd(), nId) : nullptr;
}

HWND CActionWindowPageWaiting::Create(const VXWndRef& refParent)
{
    HWND hWnd = CActionWindowPageBase::Create(refParent);
    if (!hWnd)
        return hWnd;
    MakeRowControl(hWnd, u"Static", CWString(), SS_LEFT | SS_NOPREFIX, c_nStatusId);
    MakeRowControl(hWnd, u"Button", Translate(u"Cancel"), WS_TABSTOP, c_nButtonId);
    // Where the button is, for the program's snapshots.
    AddSnapshotPart(Item(c_nButtonId), [] { return CWString(u"Progress - Button"); });
    // Published last, when both controls exist. A text set before this stays in m_strStatus until
    // the next SetStatusText sends the message.
    m_hPost = hWnd;
    return hWnd;
}

bool CActionWindowPageWaiting::Destroy()
{
    m_hPost = nullptr;
    // Done before the base class destroys the window, while Item can still find the button by its
    // id.
    RemoveSnapshotPart(Item(c_nButtonId));
    return CActionWindowPageBase::Destroy();
}

int CActionWindowPageWaiting::Update(int /*nReason*/)
{
    GetPane().RelayoutIfExpanded();
    return 1;
}

int CActionWindowPageWaiting::GetPreferredHeight()
{
    // At this height the 8 pixel margins and the 30 pixel button leave 8 pixels between the status
    // line and the button.
    return RowControlLineHeight() + 54;
}

int CActionWindowPageWaiting::ConfirmClose()
{
    ::EnableWindow(Item(c_nButtonId), FALSE);
    m_bCancelled = true;
    // Zero makes the pane's RequestClose stop before it posts the close message. The listener is
    // not called on this path, so the job learns of it from IsCancelled.
    return 0;
}

void CActionWindowPageWaiting::SetStatusText(const CWString& strText)
{
    {
        // The lock must end before the message is sent: SendMessageW runs WindowProc on this same
        // thread, which takes the same non-recursive mutex.
        std::lock_guard lock(m_mutex);
        m_strStatus = strText;
    }
    const HWND hWnd = m_hPost.load();
    if (!hWnd)
        return;
    // Sending shows the text at once, even if the job keeps the UI thread from its message loop;
    // posting keeps a worker from waiting. Posts that queue up all show the latest text.
    if (IsUiThread())
        ::SendMessageW(hWnd, kWaitingPageShowText, 0, 0);
    else
        ::PostMessageW(hWnd, kWaitingPageShowText, 0, 0);
}

void CActionWindowPageWaiting::ResetButton(const CWString& strText)
{
    m_bCancelled = false;
    ::SetWindowTextW(Item(c_nButtonId), strText.GetString());
    ::EnableWindow(Item(c_nButtonId), TRUE);
    LogLine(eLogGeneral, u"CActionWindowPageWaiting::ResetButton", u"%s", strText);
}

bool CActionWindowPageWaiting::IsButtonEnabled() const
{
    return ::IsWindowEnabled(Item(c_nButtonId)) != FALSE;
}

CWString CActionWindowPageWaiting::GetShownText(int nId) const
{
    return GetControlText(Item(nId));
}

void CActionWindowPageWaiting::PressButton()
{
    // A disabled button has been pressed already: the listener hears of a press once.
    if (!IsButtonEnabled())
        return;
    ::EnableWindow(Item(c_nButtonId), FALSE);
    // Set before the listener is called, so IsCancelled is already true inside OnButton.
    m_bCancelled = true;
    if (m_pListener)
        m_pListener->OnButton();
}

void CActionWindowPageWaiting::LayoutChildren(VXLayoutRect& area)
{
    VXRect rc = area.GetArea(0);
    rc.left += kMargin;
    rc.right -= kMargin;
    rc.top += kMargin;
    rc.bottom -= kMargin;
    PlaceControl(Item(c_nStatusId), rc.left, rc.top, rc.Width(), RowControlLineHeight());
    PlaceControl(Item(c_nButtonId), rc.right - kWaitingButtonWidth, rc.bottom - kWaitingButtonHeight,
                 kWaitingButtonWidth, kWaitingButtonHeight);
}

LRESULT CActionWindowPageWaiting::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == kWaitingPageShowText) {
        CWString strText;
        {
            std::lock_guard lock(m_mutex);
            strText = m_strStatus;
        }
        ::SetWindowTextW(Item(c_nStatusId), strText.GetString());
        InvalidateRect(nullptr, false);
    }
    return CActionWindowPageBase::WindowProc(nMessage, wParam, lParam);
}

void CActionWindowPageWaiting::OnCommand(UINT nId)
{
    if (nId == c_nButtonId) {
        PressButton();
        return;
    }
    CActionWindowPageBase::OnCommand(nId);
}
