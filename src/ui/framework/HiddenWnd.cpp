#include "ui/framework/HiddenWnd.h"

VXHiddenWnd::~VXHiddenWnd()
{
    Destroy();
}

bool VXHiddenWnd::CreateHidden(const CWString& strClassName, const CWString& strTitle)
{
    if (IsWindow())
        return true;
    return Create(this, 0, strClassName, strTitle, 0, 0, nullptr, true, true, VXRect(),
                  VXWndRef::FromHwnd(HWND_MESSAGE));
}
