/*
 * Makes message-only windows and passes one chosen message's word parameter to a handler.
 */
#include "ui/framework/HiddenWnd.h"

#include <utility>

VXHiddenWnd::~VXHiddenWnd()
{
    Destroy();
}

bool VXHiddenWnd::CreateHidden(const CWString& strClassName, const CWString& strTitle)
{
    if (IsWindow())
        return true;
    // Message-only: never listed, never activated, never shown.
    return Create(this, WS_EX_NOACTIVATE, strClassName, strTitle, WS_POPUP, 0, nullptr, true, true, VXRect(),
                  VXWndRef::FromHwnd(HWND_MESSAGE));
}

VXNoticeWnd::VXNoticeWnd(UINT nMessage, FNotice fnNotice) : m_nMessage(nMessage), m_fnNotice(std::move(fnNotice))
{
}

VXWndPtr<VXNoticeWnd> VXNoticeWnd::Make(UINT nMessage, FNotice fnNotice)
{
    // If creation fails, spWnd ends the object on return, so a caller gets either a live window or
    // null.
    VXWndPtr<VXNoticeWnd> spWnd(new VXNoticeWnd(nMessage, std::move(fnNotice)));
    return spWnd->CreateHidden() ? std::move(spWnd) : nullptr;
}

LRESULT VXNoticeWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // The handler is called without a test, so it must not be empty; its message stops here with
    // the answer 0.
    if (nMessage != m_nMessage)
        return VXHiddenWnd::WindowProc(nMessage, wParam, lParam);
    m_fnNotice(wParam);
    return 0;
}
