#include "ui/framework/HiddenWnd.h"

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
