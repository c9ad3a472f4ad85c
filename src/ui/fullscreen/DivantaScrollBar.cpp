/*
 * Turns a list's area and scroll fraction into rectangles for two arrows and a handle, then
 * answers clicks and paints from them. Place stores the area and the three rectangles; HitTest,
 * FractionAt, GetPart and Draw read what it stored, so it has to run before them and again after a
 * resize or scroll. Drawing asks GetOpacity for a value per part, and a part with none is skipped.
 */
#include "ui/fullscreen/DivantaScrollBar.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "ui/framework/DrawContext.h"
#include "ui/fullscreen/DivantaSkin.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace {

constexpr int kArrowGap = 8;
constexpr double kThicknessShare = 0.02;
constexpr double kHandleShare = 0.1;
constexpr double kDisabledArrowOpacity = 0.2;

} // namespace

int CDivantaScrollBar::GetThickness(int nClientWidth, double fSize)
{
    return int(std::lround(double(nClientWidth) * fSize * kThicknessShare));
}

// An area from 0 to 600 with thickness 40 and fraction 0.5 gives the down arrow 560 to 600, the up
// arrow 0 to 40 and a track from 48 to 552; the handle is int(50.4) = 50 high and starts at 48 +
// 227 = 275.
void CDivantaScrollBar::Place(const VXRect& rcArea, int nThickness, double fFraction)
{
    m_rcArea = rcArea;
    const int nHeight = rcArea.Height();
    // The down arrow takes its height first, so a low area shortens the up arrow before it; a
    // negative thickness gives it the whole height.
    const int nDown = nThickness < 0 ? nHeight : std::min(nThickness, nHeight);
    m_aParts[eDivantaScrollDown].SetRect(VXRect(rcArea.left, rcArea.bottom - nDown, rcArea.right, rcArea.bottom));
    const int nTrackBottom = rcArea.bottom - nDown - kArrowGap;
    const int nRest = std::max(0, nTrackBottom - rcArea.top);
    const int nUp = nThickness < 0 ? nRest : std::min(nThickness, nRest);
    m_aParts[eDivantaScrollUp].SetRect(VXRect(rcArea.left, rcArea.top, rcArea.right, rcArea.top + nUp));
    const int nTrackTop = rcArea.top + nUp + kArrowGap;
    const int nTrack = std::max(0, nTrackBottom - nTrackTop);
    const int nHandle = int(kHandleShare * nTrack);
    // The fraction runs over the track less the handle, so at 1 the handle ends where the track
    // ends.
    const int nTop = nTrackTop + int(double(nTrack - nHandle) * std::clamp(fFraction, 0.0, 1.0));
    m_aParts[eDivantaScrollHandle].SetRect(VXRect(rcArea.left, nTop, rcArea.right, nTop + nHandle));
}

const VXRect& CDivantaScrollBar::GetPart(int nPart) const
{
    return m_aParts[std::clamp(nPart, 0, 2)].GetRect();
}

int CDivantaScrollBar::HitTest(POINT pt) const
{
    if (!VXRect::PtInRect(&m_rcArea, pt.x, pt.y))
        return -1;
    // The arrows win over the handle; the gaps beside them count as track.
    for (int nPart : {eDivantaScrollUp, eDivantaScrollDown, eDivantaScrollHandle})
        if (VXRect::PtInRect(&m_aParts[nPart].GetRect(), pt.x, pt.y))
            return nPart;
    return eDivantaScrollTrack;
}

double CDivantaScrollBar::FractionAt(int y) const
{
    const int nFrom = m_aParts[eDivantaScrollUp].GetRect().bottom;
    // Kept at 1 or more, as touching arrows would otherwise divide by zero.
    const int nSpan = std::max(m_aParts[eDivantaScrollDown].GetRect().top - nFrom, 1);
    return std::clamp(double(y - nFrom) / double(nSpan), 0.0, 1.0);
}

double CDivantaScrollBar::GetOpacity(int nPart, bool bCanStepUp, bool bCanStepDown)
{
    if (!bCanStepUp && !bCanStepDown)
        return 0.0;
    if (nPart == eDivantaScrollUp)
        return bCanStepUp ? 1.0 : kDisabledArrowOpacity;
    if (nPart == eDivantaScrollDown)
        return bCanStepDown ? 1.0 : kDisabledArrowOpacity;
    return 1.0;
}

void CDivantaScrollBarPart::Draw(HDC hdc, CDivantaTheme* pTheme, COLORREF crColor, double fOpacity) const
{
    if (fOpacity <= 0.0 || m_rect.IsRectEmpty())
        return;
    const SDivantaSkinScroll* pScroll = pTheme ? &pTheme->GetSkin().GetScroll() : nullptr;
    const CDivantaSkinItem* pItem = !pScroll                        ? nullptr
                                    : m_nPart == eDivantaScrollUp   ? &pScroll->up
                                    : m_nPart == eDivantaScrollDown ? &pScroll->down
                                                                    : &pScroll->handle;
    VXPaintImage part;
    const bool bPicture = pItem && !pItem->IsEmpty() && !pItem->GetImage()->IsEmpty() &&
                          part.SetSize(m_rect.Width(), m_rect.Height());
    if (bPicture) {
        part.Clear();
        (void)pTheme->DrawSkinItem(part.GetDC(), *pItem, RECT{0, 0, m_rect.Width(), m_rect.Height()}, 0);
    } else if (part.SetSize(1, 1)) {
        // COLORREF keeps red in its low byte and the bitmap blue, so RGB(255, 128, 0) becomes
        // 0xFFFF8000; the blend stretches this one pixel over the part.
        part.GetBits()[0] = 0xFF000000U | (uint32_t(GetRValue(crColor)) << 16) | (uint32_t(GetGValue(crColor)) << 8) |
                            uint32_t(GetBValue(crColor));
    } else {
        return;
    }
    // An opacity of 0.2 becomes 51; one above 1 would not fit the byte.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(std::lround(fOpacity * 255.0)), AC_SRC_ALPHA};
    AlphaBlend(hdc, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), part.GetDC(), 0, 0, part.GetWidth(),
               part.GetHeight(), blend);
}

void CDivantaScrollBar::Draw(HDC hdc, CDivantaTheme* pTheme, COLORREF crColor, bool bCanStepUp, bool bCanStepDown) const
{
    for (const CDivantaScrollBarPart& part : m_aParts)
        part.Draw(hdc, pTheme, crColor, GetOpacity(part.GetPart(), bCanStepUp, bCanStepDown));
}
