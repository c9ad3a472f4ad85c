#pragma once
// VXScrollBarHelper: a kit window's scroll bars, a horizontal one along the bottom and a
// vertical one along the right of a layout rectangle. Each bar has a mode: 2 always shown,
// 3 never shown, any other value shown while its range exceeds its page and it fits. The
// owner hands it each bar's maximum, page, line step and position, and asks it for the
// position a scroll code or a wheel turn leads to.
//
// Rulings:
// - A wheel turn moves three line steps per 120 units, the desktop's lines per notch, and the
//   new position goes back to the owner as a value: WM_VSCROLL carries only 16 bits of it.
// - No size grip: no owner shows both bars.
// Thread: the UI thread.

#include "platform/base/WinTypes.h"
#include "platform/window/ScrollBar.h"
#include "ui/framework/Geometry.h"

inline constexpr int kVXScrollBarAlways = 2;
inline constexpr int kVXScrollBarNever = 3;

class VXScrollBarHelper {
public:
    // Shows or hides the bars by their modes for the owner window, creating a bar when it is
    // first shown, places the shown ones at the layout rectangle's edges and takes their room
    // from it.
    void Prepare(HWND hOwner, VXRect& rcLayout, int nModeHorz, int nModeVert);
    // A bar's (SB_HORZ or SB_VERT) range 0..nMax, page, line step and position.
    void SetScroll(int nBar, int nMax, int nPage, int nLine, int nPos);
    bool IsShown(int nBar) const;
    // Its thickness while shown, else 0.
    int GetWidth(int nBar) const;
    // The position a WM_VSCROLL or WM_HSCROLL code asks of a bar, held inside its range.
    int Scroll(int nBar, UINT nCode, UINT nPosition);
    // The vertical position a wheel turn leads to from the last one handed in, held inside
    // 0..maximum; false while the vertical bar is not shown.
    bool TakeWheel(int nDelta, int& nNewPos);
    HWND GetHwnd(int nBar) const;
    // The owner's window is gone and its bars with it.
    void Forget();

private:
    struct SBar {
        HWND hWnd = nullptr;
        bool bShown = false;
        int nMode = kVXScrollBarNever;
        int nMax = 0;
        int nPage = 0;
        int nLine = 1;
        int nPos = 0;
    };
    bool WantsBar(int nBar, int nLength) const;
    void Show(int nBar, HWND hOwner, const VXRect& rc);
    void Hide(int nBar);

    SBar m_bars[2];
};
