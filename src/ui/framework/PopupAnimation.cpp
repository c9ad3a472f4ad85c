/*
 * Feeds the fade animator with snapshots, taken from a draw context or copied from a device
 * context, and passes it the window's timer ticks. The enabled flag is tested only when a fade
 * starts, so running fades are not cut short.
 */
#include "ui/framework/PopupAnimation.h"

#include <algorithm>
#include <memory>

#include "platform/base/Time.h"
#include "platform/gdi/Bitmap.h"
#include "platform/window/Window.h"

void VXPopupAnimation::Start(const VXDrawContext& dc, int nDuration, const VXRect& rc)
{
    if (m_bEnabled)
        (void)m_fade.StartFadeSnapshot(dc, nDuration, rc);
}

void VXPopupAnimation::StartFromDC(HDC hSource, const VXRect& rcSource, int nDuration, const VXRect& rc)
{
    if (!m_bEnabled || nDuration <= 0 || rc.Width() <= 0 || rc.Height() <= 0 || !hSource)
        return;
    auto spImage = std::make_unique<VXPaintImage>();
    if (!spImage->SetSize(rc.Width(), rc.Height()))
        return;
    // The copy is one to one at rc's size, so only the top left corner of rcSource counts. GDI may
    // batch it, hence the flush before the pixels are changed directly.
    BitBlt(spImage->GetDC(), 0, 0, rc.Width(), rc.Height(), hSource, rcSource.left, rcSource.top, SRCCOPY);
    // What the screen shows is opaque, whatever alpha its pixels carry.
    GdiFlush();
    const size_t nPixels = static_cast<size_t>(spImage->GetWidth()) * static_cast<size_t>(spImage->GetHeight());
    if (uint32_t* pBits = spImage->GetBits())
        std::for_each(pBits, pBits + nPixels, [](uint32_t& nPixel) { nPixel |= 0xFF000000u; });
    if (::IsWindow(m_fade.GetWindow().GetHwnd()))
        (void)m_fade.AddFade(std::move(spImage), nDuration, rc);
}

bool VXPopupAnimation::OnTimer(UINT_PTR nId)
{
    if (nId != m_fade.GetTimerId())
        return false;
    (void)m_fade.OnTimer();
    return true;
}

int VXPopupAnimation::GetOpacity() const
{
    const ULONGLONG nNow = GetTickCount64();
    int nOpacity = 0;
    for (int i = 0; i < m_fade.GetEntryCount(); ++i) {
        const float fProgress = m_fade.GetEntry(i)->GetProgress(nNow);
        // A fade that is a quarter through gives 255 - 63.75, cut to 191; the largest value wins.
        nOpacity = std::max(nOpacity, static_cast<int>(255.0F - fProgress * 255.0F));
    }
    return nOpacity;
}
