/*
 * Fades pictures of window areas out over new content, using one timer for all of them. AddFade
 * files a picture under its rectangle and starts the timer; each OnTimer invalidates the fading
 * areas, and the repaint that follows calls Paint, which works out the opacity from the clock.
 * Late or lost timer ticks therefore make a fade coarser, not longer.
 */
#include "ui/framework/FadeAnimator.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Time.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

float VXFadeEntry::GetProgress(ULONGLONG nNow) const
{
    // An entry that was never started counts as finished, so Paint gives it opacity 0 and skips
    // it.
    if (m_nStart == 0)
        return 1.0F;
    // After 62 of 250 ms the share is 0.248 and its root about 0.498, so Paint draws with alpha
    // 128: half the opacity is gone after a quarter of the time. The lower bound of 1 prevents a
    // division by zero.
    const float fShare = static_cast<float>(nNow - m_nStart) / static_cast<float>(std::max(m_nDuration, 1));
    return std::clamp(std::sqrt(fShare), 0.0F, 1.0F);
}

void VXFadeEntry::Restart(std::unique_ptr<VXPaintImage> spImage, int nDuration, ULONGLONG nNow)
{
    m_spImage = std::move(spImage);
    m_nStart = nNow;
    m_nDuration = nDuration;
}

VXFadeAnimator::~VXFadeAnimator()
{
    if (IsWindowAlive())
        KillTimer(m_refWnd.GetHwnd(), m_nTimerId);
}

bool VXFadeAnimator::IsWindowAlive() const
{
    return ::IsWindow(m_refWnd.GetHwnd()) != FALSE;
}

bool VXFadeAnimator::StartFadeFill(const VXRect& rcBlock, const VXRect& rcTarget)
{
    if (!IsWindowAlive() || rcTarget.Width() <= 0 || rcTarget.Height() <= 0)
        return false;
    auto spImage = std::make_unique<VXPaintImage>();
    if (!spImage->SetSize(rcTarget.Width(), rcTarget.Height()))
        return false;
    const RECT rc = rcBlock.ToRECT();
    FillRect(spImage->GetDC(), &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    AddFade(std::move(spImage), c_nFillDuration, rcTarget);
    return true;
}

bool VXFadeAnimator::StartFadeSnapshot(const VXDrawContext& dc, int nDuration, const VXRect& rc)
{
    if (!IsWindowAlive() || nDuration <= 0 || rc.Width() <= 0 || rc.Height() <= 0 || !dc.TestImageFlag())
        return false;
    auto spImage = std::make_unique<VXPaintImage>();
    if (!spImage->SetSize(rc.Width(), rc.Height()))
        return false;
    // A plain copy keeps the alpha of what was painted.
    BitBlt(spImage->GetDC(), 0, 0, rc.Width(), rc.Height(), dc.GetDC(), rc.left, rc.top, SRCCOPY);
    AddFade(std::move(spImage), nDuration, rc);
    return true;
}

int VXFadeAnimator::AddFade(std::unique_ptr<VXPaintImage> spImage, int nDuration, const VXRect& rc)
{
    // Only an identical rectangle restarts an entry; overlapping ones fade side by side, drawn in
    // the order they were added.
    auto it = std::find_if(m_aspEntries.begin(), m_aspEntries.end(),
                           [&](const auto& spEntry) { return spEntry->GetRect() == rc; });
    if (it == m_aspEntries.end())
        it = m_aspEntries.insert(m_aspEntries.end(), std::make_unique<VXFadeEntry>(rc));
    (*it)->Restart(std::move(spImage), nDuration, GetTickCount64());
    // Setting a timer with the same window and id replaces the running one, so a further fade does
    // not add a second timer.
    SetTimer(m_refWnd.GetHwnd(), m_nTimerId, c_nFrameInterval, nullptr);
    return 1;
}

int VXFadeAnimator::Paint(VXDrawContext& dc) const
{
    if (!dc.TestImageFlag())
        return 1;
    const ULONGLONG nNow = GetTickCount64();
    for (const auto& spEntry : m_aspEntries) {
        const VXPaintImage* pImage = spEntry->GetImage();
        if (!pImage || !pImage->GetDC())
            continue;
        const auto nAlpha = static_cast<int>(255.0F - spEntry->GetProgress(nNow) * 255.0F);
        if (nAlpha <= 0)
            continue;
        const VXRect& rc = spEntry->GetRect();
        // The constant alpha scales the picture's own per-pixel alpha, which AlphaBlend expects to
        // be premultiplied.
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(nAlpha), AC_SRC_ALPHA};
        AlphaBlend(dc.GetDC(), rc.left, rc.top, rc.Width(), rc.Height(), pImage->GetDC(), 0, 0, pImage->GetWidth(),
                   pImage->GetHeight(), blend);
    }
    return 1;
}

int VXFadeAnimator::OnTimer()
{
    const ULONGLONG nNow = GetTickCount64();
    HWND hWnd = m_refWnd.GetHwnd();
    // Going backwards keeps the indexes still to be visited valid when an entry is erased.
    for (auto i = m_aspEntries.size(); i-- > 0;) {
        const RECT rc = m_aspEntries[i]->GetRect().ToRECT();
        // The area is invalidated even when its fade is over, so that one last repaint removes
        // what remains of the picture.
        InvalidateRect(hWnd, &rc, FALSE);
        if (m_aspEntries[i]->IsOver(nNow))
            m_aspEntries.erase(m_aspEntries.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The next AddFade starts the timer again.
    if (m_aspEntries.empty() && IsWindowAlive())
        KillTimer(hWnd, m_nTimerId);
    return 1;
}
