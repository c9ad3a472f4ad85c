/*
 * Shows a video in a child window by polling a source for frames on a timer. Each tick, or a
 * direct call of OnFrame, copies a frame with a new serial into m_picture and repaints at once;
 * painting reads that copy and does not ask the source. TakePicture is the one place that changes
 * the picture and its serial, so Place, the timer and OnFrame can all call it without copying a
 * frame twice.
 */
#include "ui/framework/VideoFrameWnd.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/window/SleepingTimer.h"

namespace {

// Must differ from the timer ids VXWnd uses: OnTimer keeps this one and hands the others to the
// base.
constexpr UINT_PTR kVideoFrameTimer = 1;
constexpr char16_t kVideoFrameClass[] = u"Vantrel Video";

// The largest rectangle of the picture's shape centred in the area.
VXRect FitPicture(const VXRect& rcArea, int nWidth, int nHeight)
{
    if (nWidth <= 0 || nHeight <= 0 || rcArea.IsRectEmpty())
        return rcArea;
    // The products are taken in 64 bits so that large sizes cannot overflow an int.
    const int64_t nAreaWidth = rcArea.Width();
    const int64_t nAreaHeight = rcArea.Height();
    int64_t nFitWidth = nAreaWidth;
    // Tries the full width first. A 1920 x 1080 picture in a 1000 x 1000 area gets height 562 and
    // starts 219 down; a 640 x 480 one in 1600 x 600 would need 1200, so it takes height 600,
    // width 800 and starts 400 across.
    int64_t nFitHeight = nAreaWidth * nHeight / nWidth;
    if (nFitHeight > nAreaHeight) {
        nFitHeight = nAreaHeight;
        nFitWidth = nAreaHeight * nWidth / nHeight;
    }
    const int x = rcArea.left + int((nAreaWidth - nFitWidth) / 2);
    const int y = rcArea.top + int((nAreaHeight - nFitHeight) / 2);
    return VXRect(x, y, x + int(nFitWidth), y + int(nFitHeight));
}

} // namespace

CVideoFrameWnd::CVideoFrameWnd(FVideoSource fnSource) : m_fnSource(std::move(fnSource))
{
}

bool CVideoFrameWnd::Create(const VXWndRef& refParent, DWORD dwStyle)
{
    return CreateChildWindow(this, CWString(), kVideoFrameClass, WS_CHILD | WS_CLIPSIBLINGS | dwStyle, VXRect(),
                             refParent);
}

bool CVideoFrameWnd::OnCreate(CREATESTRUCTW* pCreate)
{
    if (!VXWnd::OnCreate(pCreate))
        return false;
    ::SetTimer(GetHwnd(), kVideoFrameTimer, kVideoFrameTickMs, nullptr);
    return true;
}

void CVideoFrameWnd::OnDestroy()
{
    (void)ForgetSleepingTimer(GetHwnd(), kVideoFrameTimer);
    ::KillTimer(GetHwnd(), kVideoFrameTimer);
    VXWnd::OnDestroy();
}

void CVideoFrameWnd::Place(const VXRect& rc)
{
    if (rc.IsRectEmpty()) {
        ::ShowWindow(GetHwnd(), SW_HIDE);
        return;
    }
    (void)TakePicture();
    (void)WakeSleepingTimer(GetHwnd(), kVideoFrameTimer);
    ::SetWindowPos(GetHwnd(), nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                   SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(GetHwnd(), nullptr, FALSE);
}

bool CVideoFrameWnd::TakePicture()
{
    const std::shared_ptr<const SEngineVideoFrame> spFrame = m_fnSource ? m_fnSource() : nullptr;
    // A stride shorter than four bytes a pixel would make the copy read past its row, so such a
    // frame counts as none.
    if (!spFrame || spFrame->nWidth <= 0 || spFrame->nHeight <= 0 || spFrame->nStride < spFrame->nWidth * 4) {
        // True only on the change from a picture to none, so the black is painted once and not at
        // every tick.
        const bool bChanged = m_bHasPicture;
        m_bHasPicture = false;
        m_nSerial = 0;
        return bChanged;
    }
    if (m_bHasPicture && spFrame->nSerial == m_nSerial)
        return false;
    // On failure the serial stays as it was, so a later call tries the same frame again.
    if (!m_picture.SetSize(spFrame->nWidth, spFrame->nHeight))
        return false;
    // The fourth byte of a picture is not read: every pixel is opaque.
    uint32_t* pTarget = m_picture.GetBits();
    for (int y = 0; y < spFrame->nHeight; ++y) {
        // Source rows start nStride bytes apart while the target is filled without gaps: with
        // width 1920 and stride 8192, the last 512 bytes of each row are skipped.
        const auto* pRow = spFrame->pPixels + size_t(y) * size_t(spFrame->nStride);
        for (int x = 0; x < spFrame->nWidth; ++x) {
            uint32_t nPixel = 0;
            std::memcpy(&nPixel, pRow + size_t(x) * 4, 4);
            *pTarget++ = nPixel | 0xFF000000u;
        }
    }
    m_bHasPicture = true;
    m_nSerial = spFrame->nSerial;
    return true;
}

void CVideoFrameWnd::OnTimer(UINT_PTR nId)
{
    if (nId != kVideoFrameTimer) {
        VXWnd::OnTimer(nId);
        return;
    }
    OnFrame();
    // Hidden, or with no picture to follow, it waits for the next message: showing the window
    // or starting to play brings one.
    if (CanTimerSleep())
        (void)SleepTimerUntilNextMessage(GetHwnd(), kVideoFrameTimer, kVideoFrameTickMs);
}

bool CVideoFrameWnd::CanTimerSleep() const
{
    return !::IsWindowVisible(GetHwnd()) || !m_bHasPicture;
}

void CVideoFrameWnd::OnFrame()
{
    // While hidden no frame is copied; Place takes the newest one before it shows the window.
    if (!::IsWindowVisible(GetHwnd()) || !TakePicture())
        return;
    // Painted now: a paint left waiting may wait behind the interface's own, which never
    // stops while it moves.
    ::InvalidateRect(GetHwnd(), nullptr, FALSE);
    ::UpdateWindow(GetHwnd());
}

void CVideoFrameWnd::OnPaintDC(PAINTSTRUCT* pPaint)
{
    RECT rcClient{};
    ::GetClientRect(GetHwnd(), &rcClient);
    Draw(pPaint->hdc, rcClient);
}

void CVideoFrameWnd::Draw(HDC hdc, const RECT& rc)
{
    const HBRUSH hBlack = CreateSolidBrush(RGB(0, 0, 0));
    // The whole area is filled first because OnEraseBackground clears nothing; what the picture
    // leaves uncovered becomes the bars.
    FillRect(hdc, &rc, hBlack);
    DeleteObject(hBlack);
    if (!m_bHasPicture) {
        DrawWithoutPicture(hdc, rc);
        return;
    }
    const VXRect rcPicture = FitPicture(VXRect(rc), m_picture.GetWidth(), m_picture.GetHeight());
    const int nOldMode = SetStretchBltMode(hdc, HALFTONE);
    (void)StretchBlt(hdc, rcPicture.left, rcPicture.top, rcPicture.Width(), rcPicture.Height(), m_picture.GetDC(), 0, 0,
                     m_picture.GetWidth(), m_picture.GetHeight(), SRCCOPY);
    (void)SetStretchBltMode(hdc, nOldMode);
}
