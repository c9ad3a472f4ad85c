#pragma once
// The mouse on a scroll bar: a press on an arrow scrolls a line, on the track a page, both
// repeating on a timer while held over the part; a drag of the thumb sends SB_THUMBTRACK
// with the position under it and SB_THUMBPOSITION at the release; SB_ENDSCROLL closes
// every press. The window holds the capture meanwhile, and DispatchMessage hands its mouse
// messages here, so the window's own procedure never sees the drag.
// Thread: the window's thread; one bar is tracked per thread at a time.

#include <memory>

#include "platform/window/ScrollBar.h"
#include "platform/window/ScrollBarLook.h"

// What a tracked bar gives and takes: the window's own bars and the "ScrollBar" control.
class IScrollBarTrackHost {
public:
    virtual ~IScrollBarTrackHost() = default;
    // The bar in screen coordinates with its state; false when it is gone or hidden.
    virtual bool Read(RECT& rcScreen, bool& bVertical, SCROLLINFO& info, UINT& nDisabledArrows) = 0;
    virtual void SetTrackPos(int nPos) = 0;
    // WM_VSCROLL / WM_HSCROLL to whoever the bar tells.
    virtual void Scroll(int nCode, int nPos) = 0;
    // Paint now; the painting asks GetScrollBarTrackLook for the pressed part and thumb.
    virtual void Redraw() = 0;
};

// Starts on a press at ptScreen; false when the press is on no part that acts.
bool BeginScrollBarTrack(HWND hWnd, int nBar, std::unique_ptr<IScrollBarTrackHost> spHost, POINT ptScreen);
// A press on a window's own bar (SB_VERT or SB_HORZ).
bool BeginWindowScrollBarTrack(HWND hWnd, int nBar, POINT ptScreen);
// Takes the tracked window's mouse messages while a bar is tracked; true when taken.
bool TakeScrollBarTrackMessage(const MSG& msg);
// While (hWnd, nBar) is tracked: the part shown pressed (None while the pointer is off it)
// and, during a thumb drag, the thumb's position (nThumbPos is left alone otherwise).
// False when that bar is not tracked.
bool GetScrollBarTrackLook(HWND hWnd, int nBar, EScrollBarPart& ePressed, int& nThumbPos);

// The delays of the repeat on the program's clock, in milliseconds.
inline constexpr UINT kScrollBarFirstRepeat = 350;
inline constexpr UINT kScrollBarRepeat = 50;
