/*
 * Hosts one page inside an action-window pane and passes decisions back to the pane that owns it.
 * Create makes the child window and registers it with the router, and Destroy undoes both in
 * reverse order. Input goes through the page's own dialog-key test, then the item host, then the
 * owner.
 */
#include "ui/framework/kit/ActionWindowPage.h"

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

constexpr int kActionPageToolTipMs = 4000;

} // namespace

CActionWindowPage::~CActionWindowPage()
{
    // Inside a destructor this runs this class's Destroy, not a derived one.
    if (IsWindow())
        Destroy();
}

UINT CActionWindowPage::GetCloseMessage()
{
    static const UINT s_nMessage = RegisterWindowMessageW(c_pszCloseMessage);
    return s_nMessage;
}

HWND CActionWindowPage::Create(const VXWndRef& refParent)
{
    if (!VXWnd::CreateChildWindow(this, CWString(), c_pszClassName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, VXRect(),
                                  refParent))
        return nullptr;
    pageWindow = m_hWnd;
    if (CHVRouter* pRouter = GetRouter())
        pRouter->RegisterWindow(m_hWnd);
    EnsureToolTip(kActionPageToolTipMs);
    return m_hWnd;
}

bool CActionWindowPage::Destroy()
{
    if (CHVRouter* pRouter = GetRouter(); pRouter && m_hWnd)
        pRouter->UnregisterWindow(m_hWnd);
    pageWindow = nullptr;
    return VXItemHostWnd::Destroy();
}

int CActionWindowPage::WantsDialogKey(const MSG* pMsg) const
{
    return wantsDialogKeys && pMsg && pMsg->message == WM_KEYDOWN &&
                   (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)
               ? 1
               : 0;
}

int CActionWindowPage::PreTranslateByOwner(MSG* pMsg)
{
    return owner && owner->PreTranslateForPage(pMsg) ? 1 : 0;
}

void CActionWindowPage::RequestClose()
{
    // Posted, not sent, so the page can return from its own handler before the pane deals with the
    // close.
    if (owner)
        ::PostMessageW(owner->GetOwnerWindow(), GetCloseMessage(), reinterpret_cast<WPARAM>(owner), 0);
}

bool CActionWindowPage::PreTranslateMessage(MSG* pMsg)
{
    if (WantsDialogKey(pMsg))
        return true;
    // The owner gets its turn even when the base has already taken the message, and either answer
    // counts as handled.
    const bool bBase = VXItemHostWnd::PreTranslateMessage(pMsg);
    if (PreTranslateByOwner(pMsg))
        return true;
    return bBase;
}

bool CActionWindowPage::PaintContent(VXDrawContext& dc, const VXRect&, VXPoint ptCursor)
{
    const VXRect rcScreen = IsWindow() ? GetWindowRect() : VXRect();
    if (owner)
        owner->PaintPageBackground(dc, rcScreen);
    PaintItems(dc, ptCursor);
    return true;
}
