/*
 * Makes the control host for the placeholder's class id as a child window at the item's rectangle,
 * then sets its title and shape, which both need the window handle.
 */
#include "ui/skins/engine/ComPlaceholderWnd.h"

#include "platform/window/Window.h"
#include "ui/skins/engine/TessarkItems.h"

bool CComPlaceholderWnd::Create(const CTessarkPlaceholder& placeholder, HWND hParent)
{
    clsid = placeholder.m_clsid;
    const RECT& rc = placeholder.m_rect;
    if (!AxHost::Create(clsid, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                        VXRect(rc.left, rc.top, rc.right, rc.bottom), 0, VXWndRef::FromHwnd(hParent)))
        return false;
    ::SetWindowTextW(GetHwnd(), placeholder.m_strName.GetString());
    placeholder.ShapeWindow(GetHwnd());
    return true;
}
