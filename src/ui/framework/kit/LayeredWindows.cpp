/*
 * Switches windows between opaque and translucent, and panes between docked child and floating
 * popup, by editing their styles, parent and owner directly. MakeFloating and MakeDocked are
 * opposites and both read WS_CHILD to see whether there is work, so a repeated call returns 0.
 * ShowFloating sets alpha, place and order in one go. The windows' own styles hold the state;
 * nothing is remembered here.
 */
#include "ui/framework/kit/LayeredWindows.h"

#include "platform/window/Layered.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace {

bool LayeredIsMediaWindow(HWND hWnd)
{
    WCHAR szText[64] = {};
    if (GetClassNameW(hWnd, szText, 64)) {
        const CWString strClass(szText);
        if (strClass == CWString(u"VideoRenderer") || strClass == CWString(u"Vantrel DirectX Player Window"))
            return true;
    }
    // The buffer still holds the class name, so it is emptied in case the window has no title to
    // overwrite it.
    szText[0] = 0;
    GetWindowTextW(hWnd, szText, 64);
    return CWString(szText) == CWString(u"ZNVisEngine");
}

// The flag behind lParam is only ever set, not cleared, and FALSE ends the enumeration at the
// first match.
BOOL LayeredFindMediaProc(HWND hWnd, LPARAM lParam)
{
    if (!LayeredIsMediaWindow(hWnd))
        return TRUE;
    *reinterpret_cast<bool*>(lParam) = true;
    return FALSE;
}

} // namespace

VXLayeredWindowApi::VXLayeredWindowApi()
    : pfnSetLayeredWindowAttributes(&SetLayeredWindowAttributes), hasUpdateLayeredWindow(true)
{
}

int VXLayeredWindowApi::SetWindowAlpha(const VXWndRef& refWnd, int nAlpha, bool bRedraw) const
{
    HWND hWnd = refWnd.GetHwnd();
    if (!::IsWindow(hWnd) || !pfnSetLayeredWindowAttributes || !hasUpdateLayeredWindow)
        return 0;
    const LONG nExStyle = GetWindowLongW(hWnd, GWL_EXSTYLE);
    // SetLayeredWindowAttributes needs WS_EX_LAYERED on the window, so the style goes on first. A
    // negative alpha counts as 0: -20 is applied as 0.
    if (nAlpha < 255) {
        if (!(nExStyle & WS_EX_LAYERED))
            SetWindowLongW(hWnd, GWL_EXSTYLE, nExStyle | WS_EX_LAYERED);
        pfnSetLayeredWindowAttributes(hWnd, 0, static_cast<BYTE>(nAlpha < 0 ? 0 : nAlpha), LWA_ALPHA);
    } else {
        if (!(nExStyle & WS_EX_LAYERED))
            return 0;
        // Full opacity takes the layered style off altogether instead of setting alpha 255.
        SetWindowLongW(hWnd, GWL_EXSTYLE, nExStyle & ~static_cast<LONG>(WS_EX_LAYERED));
    }
    if (bRedraw)
        RedrawWindow(hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    return 1;
}

int SetWindowAlpha(const VXWndRef& refWnd, int nAlpha, bool bRedraw)
{
    return VXLayeredWindowApi().SetWindowAlpha(refWnd, nAlpha, bRedraw);
}

bool CanMakeTranslucent(const VXWndRef& refWnd)
{
    HWND hWnd = refWnd.GetHwnd();
    if (!hWnd)
        return true;
    if (LayeredIsMediaWindow(hWnd))
        return false;
    bool bFound = false;
    // EnumChildWindows also visits grandchildren, so a video window nested deep inside a pane is
    // found.
    EnumChildWindows(hWnd, LayeredFindMediaProc, reinterpret_cast<LPARAM>(&bFound));
    return !bFound;
}

int MakeFloating(const VXWndRef& refWnd, bool bEnable, const VXWndRef& refOwner)
{
    HWND hWnd = refWnd.GetHwnd();
    if (!bEnable || !::IsWindow(hWnd) || !(GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD))
        return 0;
    const LONG nStyle = GetWindowLongW(hWnd, GWL_STYLE);
    SetWindowLongW(hWnd, GWL_STYLE, (nStyle & ~static_cast<LONG>(WS_CHILD | WS_POPUP)) | static_cast<LONG>(WS_POPUP));
    SetWindowLongW(hWnd, GWL_EXSTYLE, GetWindowLongW(hWnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
    ::SetParent(hWnd, nullptr);
    // On a top-level window this index sets the owner, not the parent, so it has to come after the
    // pane has stopped being a child.
    SetWindowLongPtrW(hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(refOwner.GetHwnd()));
    return 1;
}

int MakeDocked(const VXLayeredWindowApi& api, const VXWndRef& refWnd, bool bEnable, const VXWndRef& refParent)
{
    HWND hWnd = refWnd.GetHwnd();
    if (!bEnable || !::IsWindow(hWnd) || (GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD))
        return 0;
    // Alpha 255 removes the layered style, whatever translucency the pane had while floating.
    api.SetWindowAlpha(refWnd, 255, false);
    ::SetParent(hWnd, refParent.GetHwnd());
    SetWindowLongW(hWnd, GWL_EXSTYLE, GetWindowLongW(hWnd, GWL_EXSTYLE) & ~static_cast<LONG>(WS_EX_TOOLWINDOW));
    const LONG nStyle = GetWindowLongW(hWnd, GWL_STYLE);
    SetWindowLongW(hWnd, GWL_STYLE, (nStyle & ~static_cast<LONG>(WS_CHILD | WS_POPUP)) | static_cast<LONG>(WS_CHILD));
    return 1;
}

int ShowFloating(const VXLayeredWindowApi& api, const CWString& /*strSkinSection*/, const CWString& /*strSkinItem*/,
                 int nAlpha, const VXWndRef& refWnd, const VXWndRef& refContent, int /*nItemValue*/, const VXRect& rc)
{
    // The content is tested rather than the pane itself. When it refuses, 255 also takes off a
    // translucency left from an earlier showing.
    api.SetWindowAlpha(refWnd, CanMakeTranslucent(refContent) ? nAlpha : 255, false);
    // An owned window stays above its owner, also when the owner is a topmost one (a
    // full-screen frame).
    HWND hWnd = refWnd.GetHwnd();
    const HWND hOwner = GetWindow(hWnd, GW_OWNER);
    const bool bOwnerTopmost = hOwner && (GetWindowLongW(hOwner, GWL_EXSTYLE) & WS_EX_TOPMOST);
    ::SetWindowPos(hWnd, bOwnerTopmost ? HWND_TOPMOST : HWND_TOP, rc.left, rc.top, rc.Width(), rc.Height(),
                   SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOREDRAW);
    return 1;
}
