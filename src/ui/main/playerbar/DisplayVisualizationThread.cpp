/*
 * Draws two pictures of spectrum bars on a worker thread and puts them straight onto the bar's
 * window between its paints. Thread calls DrawFrame, which reads samples through m_reader and
 * draws over backgrounds that SetRects copied from the paint buffer, then shows the result and
 * sleeps. The UI thread supplies rectangles, colour and visibility, and copies the latest frames
 * in Paint. Rectangles, backgrounds, frames and the active state are shared by both threads under
 * m_lock.
 */
#include "ui/main/playerbar/DisplayVisualizationThread.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/base/ThreadId.h"
#include "platform/base/Time.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"
#include "platform/window/WindowDC.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/Skinning.h"

namespace {

// The pixels of the image under the rectangle; what lies outside the image stays transparent.
void Snapshot(const VXPaintImage* pImage, const VXRect& rc, SPixelPicture& picture)
{
    // An empty rectangle gives an empty picture, which DrawFrame takes as having nothing to draw
    // there.
    picture.SetSize(rc.IsRectEmpty() ? 0 : rc.Width(), rc.IsRectEmpty() ? 0 : rc.Height());
    if (picture.IsEmpty() || !pImage || !pImage->GetBits())
        return;
    // Only pixels inside the image are read, while the target keeps the rectangle's own origin:
    // with left -5 and width 20, image columns 0 to 14 land in picture columns 5 to 19.
    const int nLeft = std::clamp(rc.left, 0, pImage->GetWidth());
    const int nRight = std::clamp(rc.right, 0, pImage->GetWidth());
    const int nTop = std::clamp(rc.top, 0, pImage->GetHeight());
    const int nBottom = std::clamp(rc.bottom, 0, pImage->GetHeight());
    for (int y = nTop; y < nBottom && nLeft < nRight; ++y) {
        const uint32_t* pRow = pImage->GetBits() + size_t(y) * size_t(pImage->GetWidth());
        std::copy(pRow + nLeft, pRow + nRight,
                  picture.anPixels.begin() + (y - rc.top) * picture.nWidth + (nLeft - rc.left));
    }
}

// The bars over their background into the frame; false when the frame's pixels stayed the same.
bool DrawBars(CVisSpectrumBars& bars, const SPixelPicture& background, SPixelPicture& frame)
{
    // Without a surface the old frame is dropped, which counts as a change only if there was one.
    if (!bars.PrepareSurface(&background, 0, 0, background.nWidth, background.nHeight)) {
        const bool bChanged = !frame.IsEmpty();
        frame = SPixelPicture();
        return bChanged;
    }
    bars.Draw(0, 0, background.nWidth, background.nHeight, true);
    const SPixelPicture& image = bars.GetImage();
    if (image.nWidth == frame.nWidth && image.nHeight == frame.nHeight && image.anPixels == frame.anPixels)
        return false;
    frame = image;
    return true;
}

} // namespace

CDisplayVisualizationThread::CDisplayVisualizationThread(HWND hBar, int nZone, const COffscreenImage& paintBuffer,
                                                         const VXRect& rcFirst, const VXRect& rcSecond)
    : m_hBar(hBar), m_nZone(nZone), m_firstBars(m_reader, true), m_secondBars(m_reader, false)
{
    m_bNotify = false;
    m_nStopTimeout = kVisualizationStopTimeoutMs;
    SetColor();
    SetRects(paintBuffer, rcFirst, rcSecond);
    // Comes last, because Thread may run at once and uses the colours, backgrounds and rectangles
    // set above.
    Start(THREAD_PRIORITY_NORMAL);
}

// The alive flag is cleared before the thread is stopped. Closures posted by Paint share that flag
// and run on this same UI thread, so a late one sees false and does not touch the destroyed
// object.
CDisplayVisualizationThread::~CDisplayVisualizationThread()
{
    m_threadChecker.Check();
    *m_spAlive = false;
    Stop(kVisualizationStopTimeoutMs);
}

void CDisplayVisualizationThread::SetColor()
{
    m_threadChecker.Check();
    const CVXSkinning* pSkinning = GetSkinning(false);
    const int nColor = pSkinning ? pSkinning->GetInt(u"PlayerBar::Display", u"TitleTextColor", -1) : -1;
    std::lock_guard lock(m_lock);
    // A missing skin or colour gives -1, which the mask turns into 0xFFFFFF, white.
    m_firstBars.SetColor(COLORREF(nColor) & 0xFFFFFF);
    m_secondBars.SetColor(COLORREF(nColor) & 0xFFFFFF);
}

void CDisplayVisualizationThread::SetRects(const COffscreenImage& paintBuffer, const VXRect& rcFirst,
                                           const VXRect& rcSecond)
{
    m_threadChecker.Check();
    // GDI may still hold this thread's drawing calls in its batch. Snapshot reads the pixels
    // directly, so the calls have to be carried out first.
    GdiFlush();
    std::lock_guard lock(m_lock);
    // All of this changes under one lock, so the thread never pairs a new rectangle with an old
    // background. The emptied frames make DrawFrame draw again even without new samples.
    m_rcFirst = rcFirst;
    m_rcSecond = rcSecond;
    Snapshot(paintBuffer.GetImage(), rcFirst, m_firstBackground);
    Snapshot(paintBuffer.GetImage(), rcSecond, m_secondBackground);
    // Frames of the old rectangles no longer fit.
    m_firstFrame = SPixelPicture();
    m_secondFrame = SPixelPicture();
}

void CDisplayVisualizationThread::SetVisible(bool bVisible)
{
    m_threadChecker.Check();
    std::lock_guard lock(m_lock);
    // While hidden, DrawFrame reports None; the thread then goes inactive and has the bar
    // repainted without the bars.
    m_bVisible = bVisible;
}

void CDisplayVisualizationThread::Paint(VXDrawContext& dc)
{
    m_threadChecker.Check();
    std::lock_guard lock(m_lock);
    if (!m_bActive || !dc.GetDC())
        return;
    CopyFramesLocked(dc.GetDC());
    // Remembers which frame went into this paint. If the thread puts frame 8 on the window after
    // frame 7 was copied here, the finished paint can cover it with 7; the posted check finds 8
    // and 7 different and puts frame 8 again.
    m_nFramesPainted = m_nFramesMade;
    if (m_bPaintCheckPosted)
        return;
    m_bPaintCheckPosted = true;
    // Runs after the message that paints, when the paint's pixels are on the window.
    PostToUiThread([this, spAlive = m_spAlive] {
        if (*spAlive)
            PutFramesDrawnSincePaint();
    });
}

void CDisplayVisualizationThread::PutFramesDrawnSincePaint()
{
    m_threadChecker.Check();
    std::lock_guard lock(m_lock);
    m_bPaintCheckPosted = false;
    if (m_bActive && m_nFramesMade != m_nFramesPainted)
        PutFramesLocked();
}

void CDisplayVisualizationThread::CopyFramesLocked(HDC hdc)
{
    std::array<SWindowPixels, 2> aBlocks;
    for (const SWindowPixels& block : FrameBlocksLocked(aBlocks)) {
        if (!m_copyImage.SetSize(block.nWidth, block.nHeight))
            continue;
        // Both blocks go through the same image, so the copy of the block before must be finished
        // before its pixels are overwritten.
        GdiFlush();
        std::copy_n(block.pPixels, size_t(block.nWidth) * size_t(block.nHeight), m_copyImage.GetBits());
        m_copyImage.CopyRectTo(hdc, VXRect(0, 0, block.nWidth, block.nHeight), block.ptAt.x, block.ptAt.y);
    }
}

// Frames that do not match their rectangle's size are left out, so there may be no block at all.
// The result points into aBlocks and the frames' pixels, so it holds only while aBlocks lives and
// the caller keeps m_lock.
std::span<const SWindowPixels>
CDisplayVisualizationThread::FrameBlocksLocked(std::array<SWindowPixels, 2>& aBlocks) const
{
    size_t nBlocks = 0;
    for (const auto& [pFrame, pRect] : {std::pair{&m_firstFrame, &m_rcFirst}, std::pair{&m_secondFrame, &m_rcSecond}}) {
        if (!pFrame->IsEmpty() && pFrame->nWidth == pRect->Width() && pFrame->nHeight == pRect->Height())
            aBlocks[nBlocks++] = SWindowPixels{POINT{pRect->left, pRect->top}, pFrame->nWidth, pFrame->nHeight,
                                               pFrame->anPixels.data()};
    }
    return std::span(aBlocks.data(), nBlocks);
}

bool CDisplayVisualizationThread::HitTest(VXPoint pt) const
{
    std::lock_guard lock(m_lock);
    return VXRect::PtInRect(&m_rcFirst, pt.x, pt.y) || VXRect::PtInRect(&m_rcSecond, pt.x, pt.y);
}

bool CDisplayVisualizationThread::IsActive() const
{
    std::lock_guard lock(m_lock);
    return m_bActive != 0;
}

int CDisplayVisualizationThread::Thread()
{
    while (!IsStopRequested()) {
        const EFrame eFrame = DrawFrame();
        const bool bActive = eFrame != EFrame::None;
        bool bChanged = false;
        {
            std::lock_guard lock(m_lock);
            bChanged = m_bActive != (bActive ? 1 : 0);
            m_bActive = bActive ? 1 : 0;
        }
        // Going active or idle changes what the bar has to paint, so the whole bar is invalidated
        // instead of putting the frame directly. Paint then copies the frames, or nothing when
        // idle.
        if (bChanged) {
            PostInvalidate();
        } else if (eFrame == EFrame::New) {
            // The lock was free since DrawFrame returned, so SetRects may have emptied the frames;
            // then there is nothing to put.
            std::lock_guard lock(m_lock);
            PutFramesLocked();
        }
        if (eFrame == EFrame::New || eFrame == EFrame::Unchanged) {
            // Counted once its pixels are on the window, so that a test sees the frame whole.
            std::lock_guard lock(m_lock);
            ++m_nFramesDrawn;
        }
        // Adds up over idle rounds in a row; one active round sets it back to 0.
        m_nIdleTime.store(bActive ? 0 : m_nIdleTime.load() + int(kVisualizationIdleWaitMs));
        WaitForWakeOrExit(bActive ? ActiveWait(eFrame) : kVisualizationIdleWaitMs);
    }
    return 0;
}

// None means there is nothing to show, Same that drawing was skipped, Unchanged that drawing gave
// equal pixels, and New that a frame has to be shown.
CDisplayVisualizationThread::EFrame CDisplayVisualizationThread::DrawFrame()
{
    const DWORD dwNow = GetTickCount();
    if (!m_reader.Open(m_nZone.load()))
        return EFrame::None;
    const DWORD dwWrite = m_reader.GetData().GetLastWriteTick();
    // A block nobody wrote yet holds no samples.
    if (dwWrite == 0 || dwNow - dwWrite > kVisualizationStaleMs) {
        // The next engine of the zone makes a new block under the same name: look it up again.
        if (!m_reader.GetData().IsOwnBlock())
            m_reader.Close();
        return EFrame::None;
    }
    std::lock_guard lock(m_lock);
    if (!m_bVisible || (m_firstBackground.IsEmpty() && m_secondBackground.IsEmpty()))
        return EFrame::None;
    // The same samples (paused, or the engine slower than the frames) draw the same picture.
    const bool bAged = dwNow - dwWrite > kVisualizationFreshMs;
    const bool bFramesMissing = (m_firstFrame.IsEmpty() && !m_firstBackground.IsEmpty()) ||
                                (m_secondFrame.IsEmpty() && !m_secondBackground.IsEmpty());
    // Without fresh samples the bars still have to sink, so drawing goes on until both analysers
    // rest.
    const bool bFalling = bAged && !(m_firstBars.IsResting() && m_secondBars.IsResting());
    if (dwWrite == m_dwDrawnWrite && bAged == m_bDrawnAged && !bFramesMissing && !bFalling)
        return EFrame::Same;
    if (dwWrite != m_dwDrawnWrite) {
        // An interval of 0 means not known yet, and ActiveWait then takes the shortest wait. The
        // unsigned difference also holds when the tick count wraps: from 0xFFFFFFF6 to 10 is 20
        // ms.
        m_dwWriteInterval = m_dwDrawnWrite != 0 ? dwWrite - m_dwDrawnWrite : 0;
        m_dwDrawnWrite = dwWrite;
    }
    m_bDrawnAged = bAged;
    m_reader.Update(dwNow);
    // Both always: each analyser's levels fall with every frame drawn.
    const bool bFirstChanged = DrawBars(m_firstBars, m_firstBackground, m_firstFrame);
    const bool bSecondChanged = DrawBars(m_secondBars, m_secondBackground, m_secondFrame);
    if (!bFirstChanged && !bSecondChanged)
        return EFrame::Unchanged;
    ++m_nFramesMade;
    return EFrame::New;
}

DWORD CDisplayVisualizationThread::ActiveWait(EFrame eFrame) const
{
    // The engine writes a buffer's samples at a time, often slower than the frames: after a
    // new frame the thread sleeps until the next write is due, not through frames that would
    // find the same samples. A frame's wait stays the shortest, a guess the longest.
    if (eFrame == EFrame::Same || m_dwWriteInterval == 0 || m_dwWriteInterval > kVisualizationIdleWaitMs)
        return kVisualizationActiveWaitMs;
    const DWORD dwSinceWrite = GetTickCount() - m_dwDrawnWrite;
    // With 50 ms between writes and 20 ms gone, 30 ms are left. An overdue write leaves 0 instead
    // of wrapping to a huge number, and the wait is then the active one.
    const DWORD dwUntilNext = m_dwWriteInterval > dwSinceWrite ? m_dwWriteInterval - dwSinceWrite : 0;
    return std::max(dwUntilNext, kVisualizationActiveWaitMs);
}

void CDisplayVisualizationThread::PostInvalidate() const
{
    // The closure gets the handle and not this, because it may run after the object is gone.
    const HWND hBar = m_hBar;
    PostToUiThread([hBar] { InvalidateRect(hBar, nullptr, FALSE); });
}

void CDisplayVisualizationThread::PutFramesLocked()
{
    // Puts pixels on the window outside its painting, from either thread. The caller must hold
    // m_lock, since the blocks point into the frames.
    std::array<SWindowPixels, 2> aBlocks;
    PutWindowPixels(m_hBar, FrameBlocksLocked(aBlocks));
}
