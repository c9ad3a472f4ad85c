// The looks of a scroll bar: layout, position from the thumb, painting.

#include "platform/window/ScrollBarLook.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/ScrollBar.h"

namespace {

// A rectangle across the bar from nStart to nEnd along it.
RECT ScrollBarSpan(const RECT& rcBar, bool bVertical, LONG nStart, LONG nEnd)
{
    return bVertical ? RECT{rcBar.left, nStart, rcBar.right, nEnd} : RECT{nStart, rcBar.top, nEnd, rcBar.bottom};
}

// Rounds to the nearest whole number, halves up, for a numerator of 0 or more: 7/2 becomes (14 +
// 2) / 4 = 4. The denominator must be positive; both callers return early when theirs would not
// be.
LONG ScrollBarRound(long long nNumerator, long long nDenominator)
{
    return static_cast<LONG>((nNumerator * 2 + nDenominator) / (nDenominator * 2));
}

} // namespace

long long ScrollBarLastPosition(const SCROLLINFO& info)
{
    // nPage is unsigned, so it is widened before 1 is subtracted; page 0 then counts like page 1
    // and the last position is nMax.
    return static_cast<long long>(info.nMax) - std::max<long long>(static_cast<long long>(info.nPage) - 1, 0);
}

// Cuts the bar into arrow, track and arrow, then places the thumb by proportion. For a vertical
// bar 16 wide from 0 to 232, range 0 to 99, page 20 and position 40: the track runs from 16 to
// 216, the thumb is 200 * 20 / 100 = 40 long, 160 pixels stay free, the last position is 80, and
// the thumb starts at 16 + 40 * 160 / 80 = 96.
SScrollBarLayout LayoutScrollBar(const RECT& rcBar, bool bVertical, const SCROLLINFO& info, int nPos)
{
    SScrollBarLayout layout;
    layout.bVertical = bVertical;
    layout.rcBar = rcBar;
    const LONG nStart = bVertical ? rcBar.top : rcBar.left;
    const LONG nEnd = std::max(nStart, bVertical ? rcBar.bottom : rcBar.right);
    const LONG nThickness = bVertical ? rcBar.right - rcBar.left : rcBar.bottom - rcBar.top;
    // Arrows are square until the bar gets too short, then share it: a bar 20 long and 16 thick
    // has two arrows of 10 and no track.
    const LONG nArrow = std::clamp<LONG>(nThickness, 0, (nEnd - nStart) / 2);
    layout.rcArrowUp = ScrollBarSpan(rcBar, bVertical, nStart, nStart + nArrow);
    layout.rcArrowDown = ScrollBarSpan(rcBar, bVertical, nEnd - nArrow, nEnd);
    layout.nTrackStart = nStart + nArrow;
    layout.nTrackEnd = nEnd - nArrow;
    // Set before the early return, so that a bar without a thumb has an empty stretch before it
    // and the whole track after it, as PaintScrollBar expects.
    layout.nThumbStart = layout.nTrackStart;

    const LONG nTrack = layout.nTrackEnd - layout.nTrackStart;
    const long long nLast = ScrollBarLastPosition(info);
    // Also guards the rest: nLast - nMin is a positive divisor below, and the track is long enough
    // for the clamp's bounds to be in order.
    if (nLast <= info.nMin || nTrack < kScrollBarMinThumb)
        return layout;
    const long long nSpan = static_cast<long long>(info.nMax) - info.nMin + 1;
    // Without a page there is no proportion to show, and the thumb is as long as an arrow.
    const LONG nWanted = info.nPage ? static_cast<LONG>(nTrack * static_cast<long long>(info.nPage) / nSpan) : nArrow;
    layout.nThumbLength = std::clamp<LONG>(nWanted, kScrollBarMinThumb, nTrack);
    const long long nClamped = std::clamp<long long>(nPos, info.nMin, nLast);
    const LONG nFree = nTrack - layout.nThumbLength;
    layout.nThumbStart = layout.nTrackStart + ScrollBarRound((nClamped - info.nMin) * nFree, nLast - info.nMin);
    layout.rcThumb = ScrollBarSpan(rcBar, bVertical, layout.nThumbStart, layout.nThumbStart + layout.nThumbLength);
    return layout;
}

EScrollBarPart ScrollBarPartAt(const SScrollBarLayout& layout, POINT pt)
{
    const RECT& rc = layout.rcBar;
    if (pt.x < rc.left || pt.x >= rc.right || pt.y < rc.top || pt.y >= rc.bottom)
        return EScrollBarPart::None;
    const LONG n = layout.bVertical ? pt.y : pt.x;
    if (n < layout.nTrackStart)
        return EScrollBarPart::ArrowUp;
    if (n >= layout.nTrackEnd)
        return EScrollBarPart::ArrowDown;
    // The arrows are still reported on a bar without a thumb, but its track is no part at all.
    if (!layout.nThumbLength)
        return EScrollBarPart::None;
    if (n < layout.nThumbStart)
        return EScrollBarPart::PageUp;
    return n < layout.nThumbStart + layout.nThumbLength ? EScrollBarPart::Thumb : EScrollBarPart::PageDown;
}

// The inverse of LayoutScrollBar. With its example, a thumb start of 96 is offset 80 of 160 free
// pixels, and 80 * 80 / 160 gives position 40. A bar without a thumb, or with one that fills the
// track, answers nMin, which also avoids dividing by zero.
int ScrollBarPositionAt(const SScrollBarLayout& layout, const SCROLLINFO& info, LONG nThumbStart)
{
    const LONG nFree = layout.nTrackEnd - layout.nTrackStart - layout.nThumbLength;
    const long long nLast = ScrollBarLastPosition(info);
    if (!layout.nThumbLength || nFree <= 0 || nLast <= info.nMin)
        return info.nMin;
    // Dragging beyond either end of the track holds at nMin or the last position.
    const LONG nOffset = std::clamp<LONG>(nThumbStart - layout.nTrackStart, 0, nFree);
    return static_cast<int>(info.nMin + ScrollBarRound(nOffset * (nLast - info.nMin), nFree));
}

void DrawArrowButton(HDC hdc, const RECT& rc, EArrowDirection eDirection, bool bPressed, bool bDisabled)
{
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    RECT rcEdge = rc;
    if (bPressed)
        FrameRect(hdc, &rcEdge, GetSysColorBrush(COLOR_BTNSHADOW));
    else
        DrawEdge(hdc, &rcEdge, EDGE_RAISED, BF_RECT);
    const LONG cx = rc.right - rc.left;
    const LONG cy = rc.bottom - rc.top;
    // A quarter of the shorter side, at least 1 so that a tiny button still has a triangle. A 16
    // by 16 button at the origin has 4 and centre (8, 8); its Up arrow is (4, 10), (12, 10), (8,
    // 5).
    const LONG nHalf = std::max<LONG>(std::min(cx, cy) / 4, 1);
    const LONG nShift = bPressed ? 1 : 0;
    const LONG x = rc.left + cx / 2 + nShift;
    const LONG y = rc.top + cy / 2 + nShift;
    POINT apt[3];
    switch (eDirection) {
    case EArrowDirection::Up:
        apt[0] = {x - nHalf, y + nHalf / 2}, apt[1] = {x + nHalf, y + nHalf / 2}, apt[2] = {x, y - nHalf / 2 - 1};
        break;
    case EArrowDirection::Down:
        apt[0] = {x - nHalf, y - nHalf / 2}, apt[1] = {x + nHalf, y - nHalf / 2}, apt[2] = {x, y + nHalf / 2 + 1};
        break;
    case EArrowDirection::Left:
        apt[0] = {x + nHalf / 2, y - nHalf}, apt[1] = {x + nHalf / 2, y + nHalf}, apt[2] = {x - nHalf / 2 - 1, y};
        break;
    case EArrowDirection::Right:
        apt[0] = {x - nHalf / 2, y - nHalf}, apt[1] = {x - nHalf / 2, y + nHalf}, apt[2] = {x + nHalf / 2 + 1, y};
        break;
    }
    // Polygon outlines with the current pen, so the null pen leaves only the filled triangle. The
    // previous pen and brush are selected back at the end, as the DC belongs to the caller.
    const HGDIOBJ hOldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
    const HGDIOBJ hOldBrush = SelectObject(hdc, GetSysColorBrush(bDisabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    Polygon(hdc, apt, 3);
    SelectObject(hdc, hOldBrush);
    SelectObject(hdc, hOldPen);
}

void PaintScrollBar(HDC hdc, const SScrollBarLayout& layout, UINT nDisabledArrows, EScrollBarPart ePressed)
{
    // A bar with nothing to scroll greys both arrows, whatever nDisabledArrows says.
    const bool bNothing = layout.nThumbLength == 0;
    const bool bVertical = layout.bVertical;
    DrawArrowButton(hdc, layout.rcArrowUp, bVertical ? EArrowDirection::Up : EArrowDirection::Left,
                    ePressed == EScrollBarPart::ArrowUp, bNothing || (nDisabledArrows & ESB_DISABLE_LTUP));
    DrawArrowButton(hdc, layout.rcArrowDown, bVertical ? EArrowDirection::Down : EArrowDirection::Right,
                    ePressed == EScrollBarPart::ArrowDown, bNothing || (nDisabledArrows & ESB_DISABLE_RTDN));
    const LONG nThumbEnd = layout.nThumbStart + layout.nThumbLength;
    const RECT rcBefore = ScrollBarSpan(layout.rcBar, bVertical, layout.nTrackStart, layout.nThumbStart);
    const RECT rcAfter = ScrollBarSpan(layout.rcBar, bVertical, std::max(nThumbEnd, layout.nTrackStart),
                                       layout.nTrackEnd);
    // The stretch of track being pressed is darkened for as long as ePressed names it.
    FillRect(hdc, &rcBefore, GetSysColorBrush(ePressed == EScrollBarPart::PageUp ? COLOR_3DDKSHADOW : COLOR_SCROLLBAR));
    FillRect(hdc, &rcAfter,
             GetSysColorBrush(ePressed == EScrollBarPart::PageDown ? COLOR_3DDKSHADOW : COLOR_SCROLLBAR));
    if (bNothing)
        return;
    RECT rcThumb = layout.rcThumb;
    FillRect(hdc, &rcThumb, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(hdc, &rcThumb, EDGE_RAISED, BF_RECT);
}
