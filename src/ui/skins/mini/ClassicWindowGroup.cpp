#include "ui/skins/mini/ClassicWindowGroup.h"

#include <cstdlib>

#include "platform/window/Layered.h"
#include "platform/window/Paint.h"
#include "platform/window/Placement.h"
#include "platform/window/Window.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr BYTE kTranslucentAlpha = 100;
constexpr int kDefaultWidth = 275;
constexpr int kDefaultHeight = 116;
constexpr int kPlacementSize = 44;

bool Near(LONG a, LONG b)
{
    return std::abs(a - b) <= kClassicSnapDistance;
}

} // namespace

bool AreWindowsDocked(const RECT& rcA, const RECT& rcB)
{
    const bool bSideBySide = (rcA.right == rcB.left || rcA.left == rcB.right) && rcA.bottom >= rcB.top &&
                             rcA.top <= rcB.bottom;
    const bool bStacked = (rcA.bottom == rcB.top || rcA.top == rcB.bottom) && rcA.right >= rcB.left &&
                          rcA.left <= rcB.right;
    return bSideBySide || bStacked;
}

bool SnapToWorkArea(POINT& pt, SIZE size, const RECT& rcWorkArea)
{
    bool bSnapped = false;
    if (Near(pt.x, rcWorkArea.left)) {
        pt.x = rcWorkArea.left;
        bSnapped = true;
    }
    if (Near(pt.x + size.cx, rcWorkArea.right)) {
        pt.x = rcWorkArea.right - size.cx;
        bSnapped = true;
    }
    if (Near(pt.y, rcWorkArea.top)) {
        pt.y = rcWorkArea.top;
        bSnapped = true;
    }
    if (Near(pt.y + size.cy, rcWorkArea.bottom)) {
        pt.y = rcWorkArea.bottom - size.cy;
        bSnapped = true;
    }
    return bSnapped;
}

bool SnapToWindow(POINT& pt, SIZE size, const RECT* prcOther)
{
    if (!prcOther)
        return false;
    const RECT& o = *prcOther;
    bool bSnapped = false;
    const auto AlignVertically = [&] {
        if (Near(pt.y, o.top))
            pt.y = o.top;
        if (Near(pt.y + size.cy, o.bottom))
            pt.y = o.bottom - size.cy;
    };
    const auto AlignHorizontally = [&] {
        if (Near(pt.x, o.left))
            pt.x = o.left;
        if (Near(pt.x + size.cx, o.right))
            pt.x = o.right - size.cx;
    };
    if (pt.y + size.cy > o.top && pt.y < o.bottom) {
        if (Near(pt.x, o.right)) {
            pt.x = o.right;
            AlignVertically();
            bSnapped = true;
        }
        if (Near(pt.x + size.cx, o.left)) {
            pt.x = o.left - size.cx;
            AlignVertically();
            bSnapped = true;
        }
    }
    if (pt.x + size.cx > o.left && pt.x < o.right) {
        if (Near(pt.y, o.bottom)) {
            pt.y = o.bottom;
            AlignHorizontally();
            bSnapped = true;
        }
        if (Near(pt.y + size.cy, o.top)) {
            pt.y = o.top - size.cy;
            AlignHorizontally();
            bSnapped = true;
        }
    }
    return bSnapped;
}

int ClassicSkinKeyButton(UINT nVirtualKey)
{
    switch (nVirtualKey) {
    case 'Z':
        return 0;
    case 'X':
        return 1;
    case 'C':
        return 2;
    case 'V':
        return 3;
    case 'B':
        return 4;
    default:
        return -1;
    }
}

void LoadWindowPlacement(const CWString& strName, int& nShade, int nShowCmd, HWND hWnd)
{
    if (!hWnd || !IsWindow(hWnd))
        return;
    CSettingsKey key;
    const bool bOpen = OpenSettingsKey(kClassicSettingsKey, key);
    nShade = bOpen ? key.ReadInt(strName + u" Windowshade", 0) : 0;
    WINDOWPLACEMENT placement{};
    if (bOpen && key.ReadBinary(strName + u" Window Placement", &placement, kPlacementSize) == kPlacementSize &&
        placement.length == kPlacementSize) {
        if (nShowCmd != -1)
            placement.showCmd = static_cast<UINT>(nShowCmd);
        SetWindowPlacement(hWnd, &placement);
        return;
    }
    SetWindowPos(hWnd, nullptr, 0, 0, kDefaultWidth, kDefaultHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SaveWindowPlacement(const CWString& strName, int nShade, HWND hWnd)
{
    CSettingsKey key;
    if (!OpenSettingsKey(kClassicSettingsKey, key, kSettingsCreate))
        return;
    (void)key.WriteInt(strName + u" Windowshade", nShade);
    WINDOWPLACEMENT placement{};
    placement.length = kPlacementSize;
    if (hWnd && IsWindow(hWnd) && GetWindowPlacement(hWnd, &placement))
        (void)key.WriteBinary(strName + u" Window Placement", &placement, kPlacementSize);
}

void SetWindowTranslucent(HWND hWnd, bool bTranslucent)
{
    if (!hWnd || !IsWindow(hWnd))
        return;
    const LONG_PTR nStyle = GetWindowLongPtrW(hWnd, GWL_EXSTYLE);
    SetWindowLongPtrW(hWnd, GWL_EXSTYLE, nStyle | WS_EX_LAYERED);
    SetLayeredWindowAttributes(hWnd, 0, bTranslucent ? kTranslucentAlpha : 255, LWA_ALPHA);
    RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
