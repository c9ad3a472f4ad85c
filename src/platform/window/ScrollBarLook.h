#pragma once
// The looks of a scroll bar, shared by the window's own bars and the "ScrollBar" control:
// where its arrows, track and thumb are for a range, a page and a position, the position
// that a thumb offset stands for, and the painting.
// Thread: any; these are pure functions of their arguments, painting draws on the DC given.

#include "platform/window/WinUser.h"

enum class EScrollBarPart { None, ArrowUp, PageUp, Thumb, PageDown, ArrowDown };
enum class EArrowDirection { Up, Down, Left, Right };

// One bar's layout in the coordinates of its rectangle's owner. "Up" is left for a
// horizontal bar. A bar with nothing to scroll (the page covers the range, or it is too
// short) has no thumb: rcThumb is empty.
struct SScrollBarLayout {
    bool bVertical = true;
    RECT rcBar{};
    RECT rcArrowUp{};
    RECT rcArrowDown{};
    LONG nTrackStart = 0; // along the bar, in the owner's coordinates
    LONG nTrackEnd = 0;
    LONG nThumbStart = 0;
    LONG nThumbLength = 0;
    RECT rcThumb{};
};

// The smallest thumb drawn, whatever the page.
inline constexpr LONG kScrollBarMinThumb = 8;

// The last position a bar can take: nMax - max(nPage - 1, 0).
long long ScrollBarLastPosition(const SCROLLINFO& info);
// The layout with the thumb at nPos (usually info.nPos, or nTrackPos during a drag).
SScrollBarLayout LayoutScrollBar(const RECT& rcBar, bool bVertical, const SCROLLINFO& info, int nPos);
EScrollBarPart ScrollBarPartAt(const SScrollBarLayout& layout, POINT pt);
// The position for a thumb whose leading edge is at nThumbStart (clamped to the track),
// proportional over the whole range, 64-bit throughout.
int ScrollBarPositionAt(const SScrollBarLayout& layout, const SCROLLINFO& info, LONG nThumbStart);

// nDisabledArrows is ESB_DISABLE_LTUP/RTDN; ePressed the part shown pressed.
void PaintScrollBar(HDC hdc, const SScrollBarLayout& layout, UINT nDisabledArrows, EScrollBarPart ePressed);
// A raised button face with a triangle pointing in eDirection (scroll arrows, up-down
// buttons); sunken when pressed, greyed when disabled.
void DrawArrowButton(HDC hdc, const RECT& rc, EArrowDirection eDirection, bool bPressed, bool bDisabled);
