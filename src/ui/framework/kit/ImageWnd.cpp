/*
 * Implements two self-painting child windows: a picture view that scales its image to fit, and a
 * splitter bar. The splitter does not move itself: a drag computes where the bar would go within
 * its limits and reports that rectangle through a callback, leaving the owner to act on it. Arrow
 * clicks, double clicks and right clicks use the same callback. Painting, the cursor choice and
 * mouse presses all refresh the arrow rectangles through LayoutArrows, so hit tests match the
 * drawing. Skin items, where present, replace the hand-drawn bar and grip.
 */
#include "ui/framework/kit/ImageWnd.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/Image.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"

namespace {

constexpr int kSplitterCursorSizeNS = 32645;
constexpr int kSplitterCursorSizeWE = 32644;
constexpr int kSplitterCursorArrow = 32512;
constexpr int kSplitterBlockCount = 10;

// Scales each channel by nFactor / 4096, keeping the top byte. PaintContent passes 3686 (about
// 0.9) and 4505 (about 1.1): 200 becomes 179 or 219, while 240 at 4505 would be 263 and is clamped
// to 255.
COLORREF SplitterShade(COLORREF cr, int nFactor)
{
    auto channel = [nFactor](int n) { return std::clamp((n * nFactor) >> 12, 0, 255); };
    return (cr & 0xFF000000) | RGB(channel(GetRValue(cr)), channel(GetGValue(cr)), channel(GetBValue(cr)));
}

// Step 0 gives a and step nSteps - 1 gives b exactly: from 100 to 200 in 5 steps, step 2 gives
// 150. The early return avoids dividing by zero on a one-pixel bar. The mixed colour has a zero
// top byte, which the caller fills in.
COLORREF SplitterMix(COLORREF a, COLORREF b, int nStep, int nSteps)
{
    if (nSteps <= 1)
        return a;
    auto mix = [nStep, nSteps](int x, int y) { return x + (y - x) * nStep / (nSteps - 1); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

// A one-pixel raised frame: light top and left, dark bottom and right.
void SplitterFrame(VXDrawContext& dc, const VXRect& rc, COLORREF crLight, COLORREF crDark)
{
    dc.DrawLine(rc.left, rc.top, rc.right - 1, rc.top, crLight);
    dc.DrawLine(rc.left, rc.top, rc.left, rc.bottom - 1, crLight);
    // Drawn after the light lines, so the dark ones win the corners they share.
    dc.DrawLine(rc.right - 1, rc.top, rc.right - 1, rc.bottom, crDark);
    dc.DrawLine(rc.left, rc.bottom - 1, rc.right, rc.bottom - 1, crDark);
}

// Null means no skin item is available; callers then use their own drawing or sizes.
const CVXSkinItem* SplitterSkinItem(const char16_t* pszItem)
{
    CVXSkinning* pSkinning = GetSkinning();
    if (!pSkinning || !pSkinning->IsActive())
        return nullptr;
    return pSkinning->GetItem(u"Splitter", pszItem);
}

} // namespace

// ---- VXImageWnd

VXImageWnd::VXImageWnd() : backgroundColor(GetProductInfoInt(1))
{
}

VXImageWnd::~VXImageWnd() = default;

bool VXImageWnd::Create(const CWString& strTitle, int nId, const VXWndRef& refParent, const VXRect& rc)
{
    return VXWnd::Create(this, 0, c_pszClassName, strTitle, WS_CHILD | WS_VISIBLE, static_cast<UINT>(nId), nullptr,
                         true, true, rc, refParent);
}

// Takes ownership; null clears the picture. It may be called before the window exists, as the
// repaint is then skipped.
bool VXImageWnd::SetImage(std::unique_ptr<CVXImage> spImage)
{
    image = std::move(spImage);
    if (IsWindow())
        InvalidateRect(nullptr, true);
    return true;
}

bool VXImageWnd::LoadImageFile(const CWString& strPath)
{
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    if (!spImage || !spImage->LoadFile(strPath.View(), 0, 0)) {
        // A failed load also drops the previous picture, so the window does not go on showing an
        // outdated one.
        SetImage(nullptr);
        return false;
    }
    return SetImage(std::move(spImage));
}

// The first extension that loads wins, PNG before JPG, GIF and BMP. If none loads, the window is
// left without a picture.
bool LoadPreviewImage(const CWString& strBasePath, VXImageWnd& wnd)
{
    for (const char16_t* pszExtension : {u".png", u".jpg", u".gif", u".bmp"}) {
        if (wnd.LoadImageFile(strBasePath + pszExtension))
            return true;
    }
    return false;
}

bool VXImageWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint)
{
    dc.FillRect(rcClient, backgroundColor | 0xFF000000);
    VXRect rc = rcClient;
    if (showFrame) {
        SplitterFrame(dc, rc, GetProductInfoInt(3), GetProductInfoInt(2));
        rc = VXRect(rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1);
    }
    if (!image || !image->IsValid() || rc.Width() <= 0 || rc.Height() <= 0)
        return true;
    // Scaled to fit, keeping the aspect, centred.
    std::unique_ptr<CVXImage> spScaled = CreateVXImage();
    // Scaling works on a copy; the stored image keeps its full size, so repeated resizing does not
    // add up losses.
    if (!spScaled || !spScaled->CopyFrom(image.get()) || !spScaled->Resize(rc.Width(), rc.Height(), true, true))
        return true;
    const int cx = spScaled->GetWidth();
    const int cy = spScaled->GetHeight();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = cx;
    // A negative height makes the bitmap top-down, so the first row of aPixels is the top row, as
    // the loop fills it.
    info.bmiHeader.biHeight = -cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding, so y * cx + x addresses the buffer exactly.
    std::vector<uint32_t> aPixels(static_cast<size_t>(cx) * static_cast<size_t>(cy));
    for (int y = 0; y < cy; ++y) {
        for (int x = 0; x < cx; ++x)
            aPixels[static_cast<size_t>(y) * static_cast<size_t>(cx) + static_cast<size_t>(x)] = spScaled->GetPixel(x,
                                                                                                                    y);
    }
    SetDIBitsToDevice(dc.GetDC(), rc.left + (rc.Width() - cx) / 2, rc.top + (rc.Height() - cy) / 2,
                      static_cast<DWORD>(cx), static_cast<DWORD>(cy), 0, 0, 0, static_cast<UINT>(cy), aPixels.data(),
                      &info, DIB_RGB_COLORS);
    return true;
}

// ---- VXSplitterWnd

VXSplitterWnd::VXSplitterWnd()
    : baseColor(GetProductInfoInt(1)), darkColor(GetProductInfoInt(2)), lightColor(GetProductInfoInt(3))
{
}

// Destroying the window here, while the object is still a splitter, lets messages sent meanwhile
// reach its own overrides; in a base destructor they no longer would.
VXSplitterWnd::~VXSplitterWnd()
{
    if (IsWindow())
        Destroy();
}

void VXSplitterWnd::UseViewColours()
{
    baseColor = GetProductInfoInt(53);
    darkColor = GetProductInfoInt(54);
    lightColor = GetProductInfoInt(55);
}

// A non-zero orientation is a horizontal bar that moves up and down, zero a vertical one that
// moves sideways. The fields are set first because window creation already sends messages that may
// use them. Colours assigned before this call are overwritten by the view colours.
bool VXSplitterWnd::Create(uintptr_t nUserData, int nOrientation, const VXRect& rc, int nId, PFNCALLBACK pfnCallback,
                           bool bShowArrows, const VXWndRef& refParent)
{
    callback = pfnCallback;
    userData = nUserData;
    orientation = nOrientation;
    showArrows = bShowArrows;
    UseViewColours();
    return VXWnd::Create(this, 0, c_pszClassName, CWString(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                         static_cast<UINT>(nId), nullptr, true, true, rc, refParent);
}

bool VXSplitterWnd::OnCreate(CREATESTRUCTW* pCreate)
{
    if (!VXSkinWnd::OnCreate(pCreate))
        return false;
    startRect = GetWindowRect();
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // -1 means no limit. Since creation resets both values, limits must be set after Create.
    minimum = -1;
    maximum = -1;
    return true;
}

int VXSplitterWnd::Notify(int nCode, const VXRect* pRect)
{
    return callback ? callback(nCode, pRect, userData) : 0;
}

// Puts a 25 px arrow area on each side of the grip, 5 px away from it. Without a skin handle, a
// horizontal bar 400 px wide has its grip from 175 to 224, so the arrows get 145 to 170 and 229 to
// 254. A size of -1 marks the missing handle.
void VXSplitterWnd::LayoutArrows(const VXRect& rc)
{
    int nGripStart;
    int nGripEnd;
    const VXSize sizeHandle = [this] {
        const CVXSkinItem* pHandle = SplitterSkinItem(orientation ? u"HorizontalHandle" : u"VerticalHandle");
        if (!pHandle)
            return VXSize(-1, -1);
        const SIZE size = pHandle->GetSize();
        return VXSize(size.cx, size.cy);
    }();
    if (orientation) {
        if (sizeHandle.cx >= 0) {
            nGripStart = rc.Width() / 2 - sizeHandle.cx / 2;
            nGripEnd = rc.Width() / 2 + sizeHandle.cx / 2;
        } else {
            nGripStart = rc.left + rc.Width() / 2 - 25;
            nGripEnd = rc.left + rc.Width() / 2 + 20 + 4;
        }
        arrowRect1 = VXRect(nGripStart - 30, rc.top, nGripStart - 5, rc.bottom);
        arrowRect2 = VXRect(nGripEnd + 5, rc.top, nGripEnd + 30, rc.bottom);
    } else {
        if (sizeHandle.cy >= 0) {
            nGripStart = rc.Height() / 2 - sizeHandle.cy / 2;
            nGripEnd = rc.Height() / 2 + sizeHandle.cy / 2;
        } else {
            nGripStart = rc.top + rc.Height() / 2 - 25;
            nGripEnd = rc.top + rc.Height() / 2 + 20 + 4;
        }
        arrowRect1 = VXRect(rc.left, nGripStart - 30, rc.right, nGripStart - 5);
        arrowRect2 = VXRect(rc.left, nGripEnd + 5, rc.right, nGripEnd + 30);
    }
}

// Draws five lines of changing length, each with a dark end. On a horizontal bar direction 0 has
// its widest row on top and so points down, non-zero points up. On a vertical bar 0 points right
// and non-zero left.
void VXSplitterWnd::DrawArrow(VXDrawContext& dc, int x, int y, int nDirection)
{
    const COLORREF crLight = lightColor | 0xFF000000;
    const COLORREF crDark = darkColor | 0xFF000000;
    if (orientation) {
        const int s = nDirection ? -1 : 1;
        const int nShift = nDirection ? 0 : -6;
        for (int i = 0; i < 5; ++i) {
            const int nRow = y + (i + 1) * s + 6 + nShift;
            dc.DrawLine(x + i, nRow, x + 9 - i, nRow, crLight);
            dc.DrawLine(x + 9 - i, nRow, x + 10 - i, nRow, crDark);
        }
        return;
    }
    for (int i = 0; i < 5; ++i) {
        const int k = nDirection ? i : 4 - i;
        dc.DrawLine(x + i, y + 4 - k, x + i, y + 5 + k, crLight);
        dc.DrawLine(x + i, y + 5 + k, x + i, y + 6 + k, crDark);
    }
}

bool VXSplitterWnd::PaintContent(VXDrawContext& dc, const VXRect& rc, VXPoint)
{
    const int nWidth = rc.Width();
    const int nHeight = rc.Height();
    const CVXSkinItem* pBack = SplitterSkinItem(orientation ? u"HorizontalBackground" : u"VerticalBackground");
    if (pBack) {
        // A fixed bar uses state 1, or state 0 if the skin item has just one.
        const int nFrame = std::clamp(draggable ? 0 : 1, 0, std::max(pBack->GetStateCount() - 1, 0));
        pBack->Draw(dc.GetDC(), rc.ToRECT(), nFrame, 255);
    } else {
        // Across the bar's thickness, from the darker to the lighter shade.
        const COLORREF crFrom = SplitterShade(baseColor, 3686);
        const COLORREF crTo = SplitterShade(baseColor, 4505);
        const int nSteps = orientation ? nHeight : nWidth;
        for (int i = 0; i < nSteps; ++i) {
            const COLORREF cr = SplitterMix(crFrom, crTo, i, nSteps) | 0xFF000000;
            if (orientation)
                dc.DrawLine(rc.left, rc.top + i, rc.right, rc.top + i, cr);
            else
                dc.DrawLine(rc.left + i, rc.top, rc.left + i, rc.bottom, cr);
        }
    }
    // A fixed bar shows neither grip nor arrows.
    if (!draggable)
        return true;
    const COLORREF crLight = lightColor | 0xFF000000;
    const COLORREF crDark = darkColor | 0xFF000000;
    if (const CVXSkinItem* pHandle = SplitterSkinItem(orientation ? u"HorizontalHandle" : u"VerticalHandle")) {
        const SIZE size = pHandle->GetSize();
        const RECT rcHandle = orientation
                                  ? RECT{nWidth / 2 - size.cx / 2, rc.top, nWidth / 2 + size.cx / 2, rc.bottom}
                                  : RECT{rc.left, nHeight / 2 - size.cy / 2, rc.right, nHeight / 2 + size.cy / 2};
        pHandle->Draw(dc.GetDC(), rcHandle, 0, 255);
    } else if (orientation) {
        dc.DrawLine(rc.left, rc.top, rc.right, rc.top, crDark);
        dc.DrawLine(rc.left, rc.bottom - 1, rc.right, rc.bottom - 1, crLight);
        for (int i = 0; i < kSplitterBlockCount; ++i) {
            // Ten blocks of 4 px with 1 px gaps: at a width of 400 they run from 175 to 224, the
            // grip that LayoutArrows assumes.
            const int x = rc.left + nWidth / 2 + 20 - 5 * i;
            SplitterFrame(dc, VXRect(x, rc.top + 1, x + 4, rc.top + 1 + nHeight - 2), crLight, crDark);
        }
    } else {
        dc.DrawLine(rc.left, rc.top, rc.left, rc.bottom, crDark);
        dc.DrawLine(rc.right - 1, rc.top, rc.right - 1, rc.bottom, crLight);
        for (int i = 0; i < kSplitterBlockCount; ++i) {
            const int y = rc.top + nHeight / 2 + 20 - 5 * i;
            SplitterFrame(dc, VXRect(rc.left + 2, y, rc.left + 2 + nWidth - 3, y + 4), crLight, crDark);
        }
    }
    LayoutArrows(rc);
    if (!showArrows)
        return true;
    if (orientation) {
        const int y = rc.top + (nHeight - 6) / 2;
        // The area is 25 px long, so right - 17 equals left + 8, and both arrows start 8 px into
        // their areas.
        DrawArrow(dc, arrowRect1.right - 17, y, arrow1Direction);
        DrawArrow(dc, arrowRect2.left + 8, y, arrow2Direction);
    } else {
        const int x = rc.left + (nWidth - 6) / 2;
        DrawArrow(dc, x, arrowRect1.bottom - 17, arrow1Direction);
        DrawArrow(dc, x, arrowRect2.top + 8, arrow2Direction);
    }
    return true;
}

// The arrows get the normal cursor because a press on them starts no drag.
int VXSplitterWnd::GetCursorId(VXPoint pt)
{
    if (!draggable)
        return VXSkinWnd::GetCursorId(pt);
    LayoutArrows(GetClientRect());
    if (showArrows && (VXRect::PtInRect(&arrowRect1, pt.x, pt.y) || VXRect::PtInRect(&arrowRect2, pt.x, pt.y)))
        return kSplitterCursorArrow;
    return orientation ? kSplitterCursorSizeNS : kSplitterCursorSizeWE;
}

// Limits are in limitWindow's client coordinates, or the screen's without one, so the point is
// converted there and back. The bar's thickness comes off the maximum to keep its far edge inside:
// 500 with a 6 px bar stops at 494. The maximum is applied last and wins over a conflicting
// minimum.
VXPoint VXSplitterWnd::ClampPoint(VXPoint ptClient) const
{
    POINT pt{ptClient.x, ptClient.y};
    ClientToScreen(m_hWnd, &pt);
    HWND hLimit = limitWindow.GetHwnd();
    if (hLimit)
        ScreenToClient(hLimit, &pt);
    const VXRect rcBar = GetWindowRect();
    LONG& nCoordinate = orientation ? pt.y : pt.x;
    if (minimum != -1)
        nCoordinate = std::max<LONG>(nCoordinate, minimum);
    if (maximum != -1)
        nCoordinate = std::min<LONG>(nCoordinate, maximum - (orientation ? rcBar.Height() : rcBar.Width()));
    if (hLimit)
        ClientToScreen(hLimit, &pt);
    ScreenToClient(m_hWnd, &pt);
    return VXPoint(pt.x, pt.y);
}

// Puts the bar's leading edge at the point; the other axis and the size come from startRect, in
// screen coordinates. dragRect ends up in the parent's client coordinates.
void VXSplitterWnd::ComputeDragRect(VXPoint ptClient)
{
    POINT pt{ptClient.x, ptClient.y};
    ClientToScreen(m_hWnd, &pt);
    VXRect rc = startRect;
    if (orientation)
        rc = VXRect::FromOriginSize(startRect.left, pt.y, startRect.Width(), startRect.Height());
    else
        rc = VXRect::FromOriginSize(pt.x, startRect.top, startRect.Width(), startRect.Height());
    POINT ptTopLeft{rc.left, rc.top};
    if (HWND hParent = ::GetParent(m_hWnd))
        ScreenToClient(hParent, &ptTopLeft);
    dragRect = VXRect::FromOriginSize(ptTopLeft.x, ptTopLeft.y, rc.Width(), rc.Height());
    lastRect = dragRect;
}

void VXSplitterWnd::OnLButtonDown(VXPoint pt)
{
    VXSkinWnd::OnLButtonDown(pt);
    // Capture keeps moves and the release coming when the pointer leaves the narrow bar.
    SetCapture(m_hWnd);
    pressed = true;
    LayoutArrows(GetClientRect());
    const bool bOnArrow = showArrows &&
                          (VXRect::PtInRect(&arrowRect1, pt.x, pt.y) || VXRect::PtInRect(&arrowRect2, pt.x, pt.y));
    const VXRect rcClient = GetClientRect();
    if (draggable && VXRect::PtInRect(&rcClient, pt.x, pt.y) && !bOnArrow) {
        dragging = true;
        // Taken afresh for each drag, as the owner may have moved the bar since the last one.
        startRect = GetWindowRect();
        ComputeDragRect(ClampPoint(pt));
    }
}

void VXSplitterWnd::OnMouseMove(VXPoint pt)
{
    // GetKeyState is negative while the button is down, so a drag whose release was missed stops
    // reporting.
    if (!dragging || GetKeyState(VK_LBUTTON) >= 0) {
        VXSkinWnd::OnMouseMove(pt);
        return;
    }
    const VXRect rcBefore = dragRect;
    ComputeDragRect(ClampPoint(pt));
    // Moves along the bar or beyond a limit leave the rectangle unchanged and are not reported.
    if (dragRect == rcBefore)
        return;
    VXRect rcScreen = dragRect;
    if (HWND hParent = ::GetParent(m_hWnd)) {
        POINT ptTopLeft{rcScreen.left, rcScreen.top};
        ClientToScreen(hParent, &ptTopLeft);
        rcScreen = VXRect::FromOriginSize(ptTopLeft.x, ptTopLeft.y, dragRect.Width(), dragRect.Height());
    }
    Notify(Dragged, &rcScreen);
}

void VXSplitterWnd::OnLButtonUp(VXPoint pt)
{
    VXSkinWnd::OnLButtonUp(pt);
    ReleaseCapture();
    if (draggable) {
        // Ending a drag sends no notification; the owner has had the positions from OnMouseMove.
        if (dragging) {
            dragging = false;
            if (orientation) {
                ComputeDragRect(ClampPoint(pt));
                RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            }
        } else if (pressed && showArrows) {
            // -1 stands for no arrow, as 0 is a valid direction. The release point decides:
            // pressing one arrow and releasing on the other counts for the second.
            int nDirection = -1;
            if (VXRect::PtInRect(&arrowRect1, pt.x, pt.y))
                nDirection = arrow1Direction;
            else if (VXRect::PtInRect(&arrowRect2, pt.x, pt.y))
                nDirection = arrow2Direction;
            if (nDirection != -1)
                Notify(nDirection ? ArrowUp : ArrowDown, nullptr);
        }
    }
    pressed = false;
}

void VXSplitterWnd::OnRButtonUp(VXPoint)
{
    if (AllowDefaultProcessing())
        DefaultProcessing();
    Notify(RightClick, nullptr);
}

void VXSplitterWnd::OnLButtonDblClk(VXPoint pt)
{
    VXSkinWnd::OnLButtonDblClk(pt);
    Notify(DoubleClick, nullptr);
}
