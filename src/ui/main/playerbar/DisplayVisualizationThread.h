#pragma once
// CDisplayVisualizationThread: the player bar's two spectrum analysers. While the zone's
// engine publishes samples (at most 5000 ms old) and the analysers can be seen, the thread
// reads them through a CVisDataReader and draws both analysers (CVisSpectrumBars) over
// snapshots of the bar's paint buffer into pictures of its own, at most about 33 times a
// second and no faster than the engine writes, and puts the two pictures on the bar's window
// itself when their pixels changed (PutWindowPixels: no message, DC or paint of the UI
// thread per frame); a repaint of the bar copies them in too (Paint). A frame put while a
// repaint is under way lies under the repaint's older copy once that reaches the window: the
// UI thread puts the latest frames again after such a repaint, as steady bars put no more.
// Samples that did not change since the last frame draw nothing, unless bars are still
// falling. Otherwise it looks again every 250 ms. When it starts or stops drawing, the whole
// bar is repainted once, with or without the analysers (posted to the UI thread, where the
// window layer checks the bar's handle). Its stop is cooperative, within 1000 ms.
// Thread: the constructor, the destructor and every method on the UI thread, except
// GetIdleTime and GetFramesDrawn (any); the body on its own thread. The lock serialises the
// pictures, the rectangles, the colour and the visibility between them.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "platform/base/ThreadChecker.h"
#include "platform/window/WindowDC.h"
#include "playback/zones/VisualizationData.h"
#include "system/threads/Thread.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/OffscreenImage.h"
#include "ui/main/playerbar/VisSpectrumBars.h"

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
    // Copies both analysers into the bar's paint while the thread draws; once the paint is on
    // the window (a task posted to the UI thread), frames drawn since are put over it.
    void Paint(VXDrawContext& dc);
    // Right and bottom edges outside.
    bool HitTest(VXPoint pt) const;
    bool IsActive() const;
    int GetIdleTime() const { return m_nIdleTime.load(); }
    // Frames drawn so far, put on the window or not (for tests).
    int GetFramesDrawn() const
    {
        std::lock_guard lock(m_lock);
        return m_nFramesDrawn;
    }

protected:
    int Thread() override;

private:
    // Same: the samples were drawn already; Unchanged: drawn again into the same pixels.
    enum class EFrame { None, Same, Unchanged, New };
    // One pass of the body: whether fresh samples were there and whether they drew anew.
    EFrame DrawFrame();
    // How long the body waits after an active pass.
    DWORD ActiveWait(EFrame eFrame) const;
    void PostInvalidate() const;
    // The latest frames onto the bar's window at their rectangles (m_lock held).
    void PutFramesLocked();
    // After a paint reached the window: the frames again when newer ones were drawn since it
    // copied them (UI thread).
    void PutFramesDrawnSincePaint();
    // The frames at their rectangles into a DC of the bar (m_lock held).
    void CopyFramesLocked(HDC hdc);
    // The frames that fit their rectangles, as blocks at them (m_lock held).
    std::span<const SWindowPixels> FrameBlocksLocked(std::array<SWindowPixels, 2>& aBlocks) const;

    const HWND m_hBar;
    std::atomic<int> m_nZone;
    std::atomic<int> m_nIdleTime{0};
    // The body's own.
    CVisDataReader m_reader;
    // What the last frame was drawn from: the write tick, and whether the samples had aged.
    DWORD m_dwDrawnWrite = 0;
    bool m_bDrawnAged = false;
    // Between the last two writes drawn; 0 until two were.
    DWORD m_dwWriteInterval = 0;
    // Cleared by the destructor: a task posted before it finds the thread gone (UI thread).
    std::shared_ptr<bool> m_spAlive = std::make_shared<bool>(true);
    // A look after the last paint is on its way (UI thread).
    bool m_bPaintCheckPosted = false;

    mutable std::mutex m_lock;
    CVisSpectrumBars m_firstBars;
    CVisSpectrumBars m_secondBars;
    int m_bActive = 0;
    int m_nFramesDrawn = 0;
    // Frames whose pixels changed, counted; the count the last paint copied.
    uint64_t m_nFramesMade = 0;
    uint64_t m_nFramesPainted = 0;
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
