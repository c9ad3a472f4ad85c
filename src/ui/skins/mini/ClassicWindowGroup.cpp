/*
 * Snaps, places and paints a small group of borderless windows that can dock edge to edge. A drag
 * sends its proposed corner through MoveSnapped, which corrects it against the work area and then
 * against the other windows, so that docked edges end up exactly equal; AreWindowsDocked and
 * MoveDockedNeighbours rely on that equality. Placement and shade flag go through the settings key
 * as a pair, under value names built from the window's name. The drop handler has to be installed
 * before AcceptClassicDrops has any effect.
 */
#include "ui/skins/mini/ClassicWindowGroup.h"

#include <cstdlib>
#include <utility>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Cursor.h"
#include "platform/window/Layered.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Placement.h"
#include "platform/window/Window.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr char16_t kClassName[] = u"HalvoraClassicMiniView";
constexpr BYTE kTranslucentAlpha = 100;
constexpr int kDefaultWidth = 275;
constexpr int kDefaultHeight = 116;
// Three 4-byte fields, two points of 8 bytes and a rectangle of 16 make 12 + 16 + 16 = 44, the
// size of WINDOWPLACEMENT.
constexpr int kPlacementSize = 44;

bool Near(LONG a, LONG b)
{
    return std::abs(a - b) <= kClassicSnapDistance;
}

} // namespace

bool AreWindowsDocked(const RECT& rcA, const RECT& rcB)
{
    // Edges have to be exactly equal, while the other axis is compared inclusively: a window
    // ending at 375, 216 is docked to one that starts at 375, 216.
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
    // Tests the x that the left edge may just have corrected, so the right edge wins when both are
    // near: in a work area from 0 to 1000, a window 995 wide at x 3 goes to 0 and then to 5.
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
    // Side by side needs a real vertical overlap. With the other window at 100, 100 to 375, 216
    // and a 275 x 116 window proposed at 380, 95, x becomes 375 and the tops then line up at y
    // 100.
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
    // After a sideways snap the windows share no more than an edge, so this strict test fails and
    // the point is not also snapped above or below.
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
    // Leaves nShade untouched, so the caller's value stands when there is no window.
    if (!hWnd || !IsWindow(hWnd))
        return;
    CSettingsKey key;
    const bool bOpen = OpenSettingsKey(kClassicSettingsKey, key);
    nShade = bOpen ? key.ReadInt(strName + u" Windowshade", 0) : 0;
    WINDOWPLACEMENT placement{};
    // A block of another size, or one whose own length field disagrees, is ignored and the default
    // size applies.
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
    // Windows requires the length before the call, and LoadWindowPlacement checks the stored one.
    placement.length = kPlacementSize;
    if (hWnd && IsWindow(hWnd) && GetWindowPlacement(hWnd, &placement))
        (void)key.WriteBinary(strName + u" Window Placement", &placement, kPlacementSize);
}

void SetWindowTranslucent(HWND hWnd, bool bTranslucent)
{
    if (!hWnd || !IsWindow(hWnd))
        return;
    const LONG_PTR nStyle = GetWindowLongPtrW(hWnd, GWL_EXSTYLE);
    // The layered style has to come first, as SetLayeredWindowAttributes fails on a window without
    // it. It stays on afterwards, and alpha 255 makes the window opaque again.
    SetWindowLongPtrW(hWnd, GWL_EXSTYLE, nStyle | WS_EX_LAYERED);
    SetLayeredWindowAttributes(hWnd, 0, bTranslucent ? kTranslucentAlpha : 255, LWA_ALPHA);
    RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

const char16_t* ClassicWindowClass()
{
    WNDCLASSEXW windowClass{};
    if (!GetClassInfoExW(nullptr, kClassName, &windowClass)) {
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kClassName;
        RegisterClassExW(&windowClass);
    }
    return kClassName;
}

POINT ClassicPointOf(LPARAM lParam)
{
    // The casts to short keep the sign: while the mouse is captured, a point left of the window
    // arrives as 0xFFFB and has to become -5, not 65531.
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

bool ClassicHolds(const RECT& rc, POINT pt)
{
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

void PaintClassicWindow(HWND hWnd, SIZE size, const std::function<void(HDC)>& fnPaint)
{
    PAINTSTRUCT paint{};
    HDC hDC = ::BeginPaint(hWnd, &paint);
    if (!hDC)
        return;
    HDC hBufferDC = CreateCompatibleDC(hDC);
    // Made compatible with the window's DC, since a fresh memory DC holds a monochrome bitmap and
    // would yield one without colour. An empty size gives no bitmap, and fnPaint is then not
    // called.
    HBITMAP hBuffer = hBufferDC && size.cx > 0 && size.cy > 0 ? CreateCompatibleBitmap(hDC, size.cx, size.cy) : nullptr;
    if (hBuffer) {
        const HGDIOBJ hOld = SelectObject(hBufferDC, hBuffer);
        fnPaint(hBufferDC);
        BitBlt(hDC, 0, 0, size.cx, size.cy, hBufferDC, 0, 0, SRCCOPY);
        SelectObject(hBufferDC, hOld);
        DeleteObject(hBuffer);
    }
    if (hBufferDC)
        DeleteDC(hBufferDC);
    ::EndPaint(hWnd, &paint);
}

void MoveSnapped(HWND hWnd, POINT ptProposed, std::initializer_list<HWND> ahOthers)
{
    RECT rcWindow{};
    GetWindowRect(hWnd, &rcWindow);
    const SIZE size{rcWindow.right - rcWindow.left, rcWindow.bottom - rcWindow.top};
    RECT rcWorkArea{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWorkArea, 0))
        SnapToWorkArea(ptProposed, size, rcWorkArea);
    // Each window works on the point the previous ones left, so on a conflict the later one wins,
    // over the work area too.
    for (HWND hOther : ahOthers) {
        RECT rcOther{};
        if (hOther && IsWindow(hOther) && GetWindowRect(hOther, &rcOther))
            SnapToWindow(ptProposed, size, &rcOther);
    }
    SetWindowPos(hWnd, nullptr, ptProposed.x, ptProposed.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveDockedNeighbours(const RECT& rcOld, const RECT& rcNew, HWND hP, HWND hQ)
{
    // Negative when the window shrinks: a bottom going from 216 to 114 gives -102, so a neighbour
    // with its top at 216 moves to 114.
    const int nDelta = rcNew.bottom - rcOld.bottom;
    RECT rcP{};
    RECT rcQ{};
    const bool bP = hP && IsWindow(hP) && GetWindowRect(hP, &rcP);
    const bool bQ = hQ && IsWindow(hQ) && GetWindowRect(hQ, &rcQ);
    const auto MoveBy = [nDelta](HWND hWnd, const RECT& rc) {
        SetWindowPos(hWnd, nullptr, rc.left, rc.top + nDelta, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(hWnd, nullptr, FALSE);
    };
    if (bP && rcP.top == rcOld.bottom) {
        MoveBy(hP, rcP);
        // rcP still holds the place from before the move, which is what rcQ has to be compared
        // with. A hidden P moves itself but does not pull Q along.
        if (IsWindowVisible(hP) && bQ && rcQ.top == rcP.bottom)
            MoveBy(hQ, rcQ);
    }
    if (bQ && rcQ.top == rcOld.bottom) {
        MoveBy(hQ, rcQ);
        if (IsWindowVisible(hQ) && bP && rcP.top == rcQ.bottom)
            MoveBy(hP, rcP);
    }
}

namespace {

FClassicDrops& ClassicDropHandler()
{
    static FClassicDrops s_fnHandler;
    return s_fnHandler;
}

} // namespace

void SetClassicDropHandler(FClassicDrops fnHandler)
{
    ClassicDropHandler() = std::move(fnHandler);
}

void AcceptClassicDrops(HWND hWnd, bool bAccept)
{
    if (ClassicDropHandler())
        ClassicDropHandler()(hWnd, bAccept);
}
