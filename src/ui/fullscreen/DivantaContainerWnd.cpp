/*
 * Creates a plain child window with the Divanta window inside it, and resizes the inner one along
 * with itself. ShowView does nothing until Create has succeeded; it changes the shared navigation
 * state and then moves the focus inside. Media commands are forwarded to the frame window when one
 * is found.
 */
#include "ui/fullscreen/DivantaContainerWnd.h"

#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaWnd.h"

CDivantaContainerWnd::CDivantaContainerWnd() = default;

CDivantaContainerWnd::~CDivantaContainerWnd()
{
    Destroy();
}

int CDivantaContainerWnd::Create(const VXWndRef& refParent)
{
    if (m_hWnd)
        return m_spDivanta ? 1 : 0;
    if (!VXWnd::Create(this, 0, kDivantaContainerClass, u"Divanta", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                       nullptr, true, true, VXRect(), refParent))
        return 0;
    auto spDivanta = MakeVXWnd<CDivantaWnd>(this);
    // Kept only on success, so a failed inner window leaves m_spDivanta empty and Create returns
    // 0.
    if (spDivanta->Create(VXWndRef::FromHwnd(m_hWnd)))
        m_spDivanta = std::move(spDivanta);
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    // Size messages sent during creation found m_spDivanta still empty, so the size is applied
    // here.
    OnSize(0, rc.right, rc.bottom);
    return m_spDivanta ? 1 : 0;
}

int CDivantaContainerWnd::ShowView(int nKind)
{
    if (!m_spDivanta || !m_spDivanta->GetHwnd())
        return 0;
    (void)GetDivantaStateHolder().GetCurrent().JumpToView(nKind);
    ::SetFocus(m_spDivanta->GetHwnd());
    return 1;
}

int CDivantaContainerWnd::IsPlayingNowShown() const
{
    return m_spDivanta && m_spDivanta->GetHwnd() && GetDivantaCurrentItem().IsPlayingNowView() ? 1 : 0;
}

void CDivantaContainerWnd::OnSize(UINT nType, int cx, int cy)
{
    VXWnd::OnSize(nType, cx, cy);
    if (!m_hWnd || !m_spDivanta || !m_spDivanta->GetHwnd())
        return;
    ::SetWindowPos(m_spDivanta->GetHwnd(), nullptr, 0, 0, cx, cy, SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOZORDER);
    ::ShowWindow(m_hWnd, SW_SHOW);
}

LRESULT CDivantaContainerWnd::OnAppCommand(WPARAM wParam, LPARAM lParam)
{
    // Without a frame window the base class handles the command.
    if (const HWND hFrame = ::FindWindowW(u"ZNFrame", nullptr))
        return ::SendMessageW(hFrame, WM_APPCOMMAND, wParam, lParam);
    return VXWnd::OnAppCommand(wParam, lParam);
}
