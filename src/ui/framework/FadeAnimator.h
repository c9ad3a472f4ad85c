#pragma once
// VXFadeAnimator: fades changed areas of a window out. Each entry keeps a picture of one
// rectangle (its key: a second fade of the same rectangle restarts that entry) that is drawn
// over the window's new content with an opacity falling on a square-root curve (fast at
// first, slowing towards the end). A timer of the owner's choice (skinned controls 5001, the
// tooltip 471) repaints the areas every 30 ms on the clock until the last fade ends; the owner
// hands that timer to OnTimer and calls Paint after painting its content.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "ui/framework/DrawContext.h"
#include "ui/framework/WndRef.h"

class VXFadeEntry {
public:
    explicit VXFadeEntry(const VXRect& rc) : m_rect(rc) {}

    const VXRect& GetRect() const { return m_rect; }
    // 1 when not started; else the square root of the elapsed share of the duration, in [0, 1].
    float GetProgress(ULONGLONG nNow) const;
    bool IsOver(ULONGLONG nNow) const { return nNow >= m_nStart + static_cast<ULONGLONG>(m_nDuration); }
    // Takes the picture and starts again at nNow.
    void Restart(std::unique_ptr<VXPaintImage> spImage, int nDuration, ULONGLONG nNow);
    const VXPaintImage* GetImage() const { return m_spImage.get(); }

private:
    VXRect m_rect;
    std::unique_ptr<VXPaintImage> m_spImage;
    ULONGLONG m_nStart = 0;
    int m_nDuration = 0;
};

class VXFadeAnimator {
public:
    static constexpr UINT c_nFrameInterval = 30;
    static constexpr int c_nFillDuration = 250;

    VXFadeAnimator(const VXWndRef& refWnd, UINT_PTR nTimerId) : m_refWnd(refWnd), m_nTimerId(nTimerId) {}
    // Kills the timer when the window is alive.
    ~VXFadeAnimator();
    VXFadeAnimator(const VXFadeAnimator&) = delete;
    VXFadeAnimator& operator=(const VXFadeAnimator&) = delete;

    UINT_PTR GetTimerId() const { return m_nTimerId; }
    const VXWndRef& GetWindow() const { return m_refWnd; }
    int GetEntryCount() const { return static_cast<int>(m_aspEntries.size()); }
    const VXFadeEntry* GetEntry(int nIndex) const { return m_aspEntries[nIndex].get(); }

    // Fades an opaque black block out of rcTarget over 250 ms: rcBlock is the block, in the
    // coordinates of rcTarget's top left. False for a dead window or an empty target.
    bool StartFadeFill(const VXRect& rcBlock, const VXRect& rcTarget);
    // Fades out what the context's image shows in rc now. False for a dead window, a duration
    // of 0 or less, an empty rectangle or a context without an image.
    bool StartFadeSnapshot(const VXDrawContext& dc, int nDuration, const VXRect& rc);
    // Starts (or restarts) the fade of rc with the picture; starts the timer. Returns 1.
    int AddFade(std::unique_ptr<VXPaintImage> spImage, int nDuration, const VXRect& rc);
    // Draws every picture at its remaining opacity. Returns 1.
    int Paint(VXDrawContext& dc) const;
    // Repaints the fading areas and drops the fades that are over; the timer stops with the
    // last. Returns 1.
    int OnTimer();

private:
    bool IsWindowAlive() const;

    VXWndRef m_refWnd;
    UINT_PTR m_nTimerId;
    std::vector<std::unique_ptr<VXFadeEntry>> m_aspEntries;
};
