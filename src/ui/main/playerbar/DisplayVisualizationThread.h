#pragma once
// CDisplayVisualizationThread: the player bar's two spectrum analysers. While the zone's
// engine publishes fresh samples (at most 5000 ms old) and the bar shows the analysers, the
// thread transforms the samples and draws both analysers over snapshots of the bar's paint
// buffer into pictures of its own, about 33 times a second, and has the UI thread repaint the
// two rectangles; the bar's paint copies the pictures in (Paint). Otherwise it looks again
// every 250 ms. When it starts or stops drawing, the whole bar is repainted once, with or
// without the analysers.
// The thread never touches a window: it posts the repaints to the UI thread with the bar's
// handle, which the window layer checks there. Its stop is cooperative, within 1000 ms.
// Thread: the constructor, the destructor and every method on the UI thread, except
// GetIdleTime (any); the body on its own thread. The lock serialises the pictures, the
// rectangles, the colour and the visibility between them.

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/base/ThreadChecker.h"
#include "playback/zones/VisualizationData.h"
#include "system/threads/Thread.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/OffscreenImage.h"
#include "ui/main/playerbar/SpectrumAnalyser.h"

inline constexpr DWORD kVisualizationActiveWaitMs = 30;
inline constexpr DWORD kVisualizationIdleWaitMs = 250;
inline constexpr DWORD kVisualizationStaleMs = 5000;
inline constexpr int kVisualizationStopTimeoutMs = 1000;

class CDisplayVisualizationThread : public CThread {
public:
    // Starts at once. hBar: the bar's window; nZone: the index of the zone whose data it shows.
    CDisplayVisualizationThread(HWND hBar, int nZone, const COffscreenImage& paintBuffer, const VXRect& rcFirst,
                                const VXRect& rcSecond);
    ~CDisplayVisualizationThread() override;

    // The analysers' colour: the skin's "PlayerBar::Display" "TitleTextColor".
    void SetColor();
    // The rectangles (the bar's client coordinates) and the paint buffer's pixels under them.
    void SetRects(const COffscreenImage& paintBuffer, const VXRect& rcFirst, const VXRect& rcSecond);
    // Whether the bar can be seen; a hidden bar keeps the thread idle.
    void SetVisible(bool bVisible);
    void SetZone(int nZone) { m_nZone.store(nZone); }
    // Copies both analysers into the bar's paint while the thread draws.
    void Paint(VXDrawContext& dc);
    // Right and bottom edges outside.
    bool HitTest(VXPoint pt) const;
    bool IsActive() const;
    int GetIdleTime() const { return m_nIdleTime.load(); }

protected:
    int Thread() override;

private:
    // One pass of the body: true when it drew.
    bool DrawFrame();
    void PostInvalidate(const VXRect* pRect) const;

    const HWND m_hBar;
    std::atomic<int> m_nZone;
    std::atomic<int> m_nIdleTime{0};
    // The body's own.
    CVisDataWriter m_data;

    mutable std::mutex m_lock;
    CSpectrumAnalyser m_firstAnalyser;
    CSpectrumAnalyser m_secondAnalyser;
    int m_bActive = 0;
    bool m_bVisible = true;
    VXRect m_rcFirst;
    VXRect m_rcSecond;
    SPixelPicture m_firstBackground;
    SPixelPicture m_secondBackground;
    SPixelPicture m_firstFrame;
    SPixelPicture m_secondFrame;

    // The UI thread's: the frames on their way into the bar's paint.
    VXPaintImage m_copyImage;
    CThreadChecker m_threadChecker;
};
