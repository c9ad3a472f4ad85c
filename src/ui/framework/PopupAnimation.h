#pragma once
// VXPopupAnimation: the cross-fades of a kit window: snapshots of its content that fade out over
// what the window paints afterwards, one per rectangle, through the kit's fade animator on a
// timer of the window's (5001 unless the owner picks another).
// Thread: the UI thread.

#include "ui/framework/FadeAnimator.h"

class VXPopupAnimation {
public:
    explicit VXPopupAnimation(HWND hWnd, UINT_PTR nTimerId = 5001) : m_fade(VXWndRef::FromHwnd(hWnd), nTimerId) {}
    VXPopupAnimation(const VXPopupAnimation&) = delete;
    VXPopupAnimation& operator=(const VXPopupAnimation&) = delete;

    // Snapshots rc of the context's image and starts its fade; nothing for a duration of 0 or
    // less, an empty rectangle, no live window or a context without an image.
    void Start(const VXDrawContext& dc, int nDuration, const VXRect& rc);
    // The same with the snapshot taken from rcSource of a DC (the screen, for a fade-in),
    // drawn at rc of the window's content.
    void StartFromDC(HDC hSource, const VXRect& rcSource, int nDuration, const VXRect& rc);
    bool IsRunning() const { return m_fade.GetEntryCount() > 0; }
    // Switched off, the window's fades do not start (running ones go on to their end).
    void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    bool IsEnabled() const { return m_bEnabled; }
    // The snapshots over the new content at the opacity left at this moment.
    void DrawFrame(VXDrawContext& dc) { (void)m_fade.Paint(dc); }
    // True when the tick was the animation's.
    bool OnTimer(UINT_PTR nId);
    // The most opaque snapshot's opacity: 255 at the start, 0 when every fade is over.
    int GetOpacity() const;

private:
    VXFadeAnimator m_fade;
    bool m_bEnabled = true;
};
