#pragma once
// VXPopupAnimation: a cross-fade of a kit window: a snapshot of its content that fades out
// over what the window paints afterwards, driven by the window's timer 5001 on the clock.
// Thread: the UI thread.

#include "ui/framework/DrawContext.h"

class VXPopupAnimation {
public:
    static constexpr UINT c_nFrameInterval = 15;

    enum class ECurve { Linear, SquareRoot };

    explicit VXPopupAnimation(HWND hWnd, UINT_PTR nTimerId = 5001, ECurve eCurve = ECurve::Linear)
        : m_hWnd(hWnd), m_nTimerId(nTimerId), m_eCurve(eCurve)
    {
    }
    ~VXPopupAnimation();
    VXPopupAnimation(const VXPopupAnimation&) = delete;
    VXPopupAnimation& operator=(const VXPopupAnimation&) = delete;

    // Snapshots rc of the context's image and starts the fade; nothing for a duration of 0 or
    // less, an empty rectangle, no live window or a context without an image.
    void Start(const VXDrawContext& dc, int nDuration, const VXRect& rc);
    // The same with the snapshot taken from rcSource of a DC (the screen, for a fade-in),
    // drawn at rc of the window's content.
    void StartFromDC(HDC hSource, const VXRect& rcSource, int nDuration, const VXRect& rc);
    bool IsRunning() const { return m_bRunning; }
    // Switched off, the window's fades do not start (a running one goes on to its end).
    void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    bool IsEnabled() const { return m_bEnabled; }
    // The snapshot over the new content at the opacity left at this moment.
    void DrawFrame(VXDrawContext& dc);
    // True when the tick was the animation's.
    bool OnTimer(UINT_PTR nId);
    // 255 at the start, 0 when the fade is over.
    int GetOpacity() const;

private:
    HWND m_hWnd;
    UINT_PTR m_nTimerId;
    ECurve m_eCurve;
    VXPaintImage m_snapshot;
    VXRect m_rect;
    ULONGLONG m_nStart = 0;
    int m_nDuration = 0;
    bool m_bRunning = false;
    bool m_bEnabled = true;

    void Stop();
};
