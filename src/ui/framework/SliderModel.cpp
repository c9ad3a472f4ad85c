/*
 * Keeps a stored value and a separate tracking value for a drag, and derives the thumb's place
 * from whichever is current. BeginDrag fixes the grab offset, DragTo turns points into a ratio and
 * stores the tracking value, and GetRects maps it back to pixels for drawing and hit-testing.
 * SetNames has to run before SetRect, which computes the track from the dead spaces, and
 * UpdateThumbState before Draw, which shows the state it left. The two scroll functions at the end
 * share nothing with the class.
 */
#include "ui/framework/SliderModel.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/NumberText.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/window/Keyboard.h"
#include "system/modules/IToolsSkinning.h"

namespace {

// Pixels at least this opaque belong to the thumb.
constexpr uint32_t kSliderThumbMinAlpha = 51;

// Adding the half with the value's own sign sends 2.5 to 3 and -2.5 to -3.
int SliderRoundHalfAway(float fValue)
{
    return TruncateToInt(fValue < 0 ? fValue - 0.5F : fValue + 0.5F);
}

} // namespace

void VXSliderModel::SetNames(const std::u16string& strTrackSection, const std::u16string& strTrackItem,
                             const std::u16string& strFillSection, const std::u16string& strFillItem,
                             const std::u16string& strThumbSection, const std::u16string& strThumbItem)
{
    m_strTrackSection = strTrackSection;
    m_strTrackItem = strTrackItem;
    m_strFillSection = strFillSection;
    m_strFillItem = strFillItem;
    m_strThumbSection = strThumbSection;
    m_strThumbItem = strThumbItem;
    const std::u16string strSection = strTrackSection + u"::" + strTrackItem;
    // The dead spaces are read only here; a rectangle set earlier keeps its old track until the
    // next SetRect.
    m_nLeftDeadSpace = m_pSkinning ? m_pSkinning->GetInt(strSection, u"LeftDeadSpace", 0) : 0;
    m_nRightDeadSpace = m_pSkinning ? m_pSkinning->GetInt(strSection, u"RightDeadSpace", 0) : 0;
}

const CVXSkinItem* VXSliderModel::GetItem(const std::u16string& strSection, const std::u16string& strItem) const
{
    // Only a pair of empty names means no item; with one name given the skin is still asked.
    if (!m_pSkinning || (strSection.empty() && strItem.empty()))
        return nullptr;
    return m_pSkinning->GetItem(strSection, strItem);
}

int VXSliderModel::EndDrag()
{
    m_bTracking = false;
    return m_nTrackingValue;
}

void VXSliderModel::SetRect(int nLeft, int nTop, int nRight, int nBottom)
{
    m_rcFull = VXRect(nLeft, nTop, nRight, nBottom);
    m_rcTrack = VXRect(nLeft + m_nLeftDeadSpace, nTop, nRight - m_nRightDeadSpace, nBottom);
}

VXSize VXSliderModel::GetThumbItemSize() const
{
    const CVXSkinItem* pThumb = GetThumbItem();
    return pThumb ? VXSize(pThumb->GetSize().cx, pThumb->GetSize().cy) : VXSize();
}

int VXSliderModel::GetThumbWidth() const
{
    return m_nThumbWidth != 0 ? m_nThumbWidth : GetThumbItemSize().cx;
}

int VXSliderModel::GetTrackHeight() const
{
    const CVXSkinItem* pTrack = GetItem(m_strTrackSection, m_strTrackItem);
    return pTrack ? static_cast<int>(pTrack->GetSize().cy) : -1;
}

float VXSliderModel::Normalise(int nValue) const
{
    // The subtraction is done in 64 bits because max - min can overflow an int. The result is not
    // clamped: in 0-100 a value of 150 gives 1.5.
    const int64_t nRange = int64_t{m_nMax} - m_nMin;
    if (nRange <= 0)
        return 0.0F;
    return static_cast<float>(int64_t{nValue} - m_nMin) / static_cast<float>(nRange);
}

int VXSliderModel::GetCurvedValue(float fExponent) const
{
    const int nValue = m_bTracking ? m_nTrackingValue : m_nValue;
    // Exponent 1 returns the stored number untouched, without float rounding or clamping.
    // Otherwise, with exponent 2 and range 0-100, a stored 50 has share 0.5 and reads as 25.
    if (fExponent == 1.0F)
        return nValue;
    const auto fRange = static_cast<float>(std::max<int64_t>(int64_t{m_nMax} - m_nMin, 0));
    const float fShare = std::clamp(Normalise(nValue), 0.0F, 1.0F);
    return m_nMin + SliderRoundHalfAway(fRange * std::pow(fShare, fExponent));
}

void VXSliderModel::SetCurvedValue(int nCurved, ETarget eTarget, float fExponent)
{
    int nValue = nCurved;
    // The inverse of GetCurvedValue: with exponent 2 and range 0-100, 25 has share 0.25, whose
    // root 0.5 stores 50. An exponent of zero or less has no usable inverse, so the value is taken
    // as linear.
    if (fExponent != 1.0F && fExponent > 0.0F) {
        const auto fRange = static_cast<float>(std::max<int64_t>(int64_t{m_nMax} - m_nMin, 0));
        const float fShare = std::clamp(Normalise(nCurved), 0.0F, 1.0F);
        nValue = m_nMin + SliderRoundHalfAway(fRange * std::pow(fShare, 1.0F / fExponent));
    }
    // std::clamp needs its low bound not above its high one; the inner max ensures that, and a
    // reversed range stores min.
    Store(std::clamp(nValue, m_nMin, std::max(m_nMin, m_nMax)), eTarget);
}

void VXSliderModel::SetFromRatio(ETarget eTarget, float fRatio)
{
    const auto fRange = static_cast<float>(std::max<int64_t>(int64_t{m_nMax} - m_nMin, 0));
    // The added half rounds before truncation: ratio 0.306 of 0-100 gives 31.1 and so 31. A ratio
    // outside 0-1, from a pointer beyond the track, is clamped in SetCurvedValue.
    SetCurvedValue(TruncateToInt(fRange * fRatio + static_cast<float>(m_nMin) + 0.5F), eTarget, 1.0F);
}

void VXSliderModel::Store(int nValue, ETarget eTarget)
{
    (eTarget == ETarget::Tracking ? m_nTrackingValue : m_nValue) = nValue;
}

VXSliderModel::SRects VXSliderModel::GetRects() const
{
    SRects rects;
    rects.rcTrack = m_rcTrack;
    int nThumbHeight = GetThumbItemSize().cy;
    const int nThumbWidth = GetThumbWidth();
    if (!m_bFreeThumbHeight)
        nThumbHeight = std::min(nThumbHeight, m_rcTrack.Height());
    const float fShare = Normalise(GetCurvedValue(1.0F));
    // The thumb travels the track's width less its own, so at max its right edge meets the
    // track's. On a track from 0 to 110 with a thumb 10 wide, value 50 of 0-100 puts it at 50 to
    // 60.
    const int nLeft = TruncateToInt(fShare * static_cast<float>(m_rcTrack.Width() - nThumbWidth)) + m_rcTrack.left;
    const int nTop = (m_rcTrack.top + m_rcTrack.bottom) / 2 - nThumbHeight / 2;
    rects.rcThumb = VXRect(nLeft, nTop, nLeft + nThumbWidth, nTop + nThumbHeight);
    rects.rcFilled = m_rcTrack;
    // The filled part ends at the thumb's centre, so its edge lies under the thumb, which Draw
    // paints last.
    rects.rcFilled.right = rects.rcThumb.CenterPoint().x;
    return rects;
}

void VXSliderModel::BeginDrag(VXPoint pt)
{
    // Taken before m_bTracking is set; after that GetRects would place the thumb by the tracking
    // value left from the previous drag.
    const VXRect rcThumb = GetRects().rcThumb;
    // A thumb centred on 55 and hit at 58 gives offset 3. DragTo subtracts it, so the press itself
    // does not make the thumb jump to the pointer.
    m_nGrabOffset = HitTestThumbPixel(-1, rcThumb, pt) ? pt.x - rcThumb.CenterPoint().x : 0;
    m_bTracking = true;
    DragTo(pt);
}

void VXSliderModel::BeginTracking()
{
    m_nGrabOffset = 0;
    // Starting from the stored value keeps the thumb in place when tracking switches on.
    m_nTrackingValue = m_nValue;
    m_bTracking = true;
}

void VXSliderModel::DragTo(VXPoint pt)
{
    if (!m_bTracking)
        return;
    const int x = pt.x - m_nGrabOffset;
    const int nThumbWidth = GetThumbWidth();
    const auto fFree = static_cast<float>(m_rcTrack.Width() - nThumbWidth);
    // The reverse of the placement in GetRects: x 55 less half of a 10 pixel thumb is 50, and 50
    // of 100 free pixels is 0.5. A track no wider than the thumb leaves no travel and gives the
    // minimum.
    const float fRatio = fFree > 0 ? static_cast<float>(x - nThumbWidth / 2 - m_rcTrack.left) / fFree : 0.0F;
    SetFromRatio(ETarget::Tracking, fRatio);
}

void VXSliderModel::UpdateThumbState(bool bDisabled, bool bHoverAllowed, VXPoint pt)
{
    const CVXSkinItem* pThumb = GetThumbItem();
    const int nStates = pThumb ? pThumb->GetStateCount() : 0;
    if (nStates == 2) {
        m_nThumbState = bDisabled ? 1 : 0;
        return;
    }
    if (nStates != 4) {
        m_nThumbState = 0;
        return;
    }
    if (bDisabled) {
        m_nThumbState = 3;
        return;
    }
    // During a drag the thumb counts as hovered even when the pointer strays off it. Otherwise the
    // hover image (state 1) is tested, so the answer does not depend on the state shown now.
    const bool bOver = bHoverAllowed && (m_bTracking || HitTestThumbPixel(1, GetRects().rcThumb, pt));
    if (!bOver) {
        m_nThumbState = 0;
        return;
    }
    const bool bPressed = (GetKeyState(VK_LBUTTON) & 0x8000) || (GetKeyState(VK_RBUTTON) & 0x8000);
    m_nThumbState = bPressed ? 2 : 1;
}

int VXSliderModel::HitTestThumbPixel(int nState, const VXRect& rcThumb, VXPoint pt) const
{
    if (!VXRect::PtInRect(&rcThumb, pt.x, pt.y))
        return 0;
    if (nState == -1)
        nState = m_nThumbState;
    const CVXSkinItem* pThumb = GetThumbItem();
    if (!pThumb || nState < 0)
        return 0;
    // The item is drawn into a temporary image at the thumb's actual size, so the pixel tested
    // matches what Draw shows there. The rectangle test above spares this work for points outside.
    VXPaintImage image;
    if (!image.SetSize(rcThumb.Width(), rcThumb.Height()))
        return 0;
    pThumb->Draw(image.GetDC(), RECT{0, 0, rcThumb.Width(), rcThumb.Height()}, nState, 255);
    const auto spSurface = GetBitmapSurface(static_cast<HBITMAP>(GetCurrentObject(image.GetDC(), OBJ_BITMAP)));
    if (!spSurface)
        return 0;
    std::lock_guard lock(spSurface->Mutex());
    // The flush comes before the read so that the pixel reflects the drawing above; the lock
    // covers both.
    spSurface->Flush();
    const uint32_t nPixel = spSurface->GetPixel(pt.x - rcThumb.left, pt.y - rcThumb.top);
    return (nPixel >> 24) >= kSliderThumbMinAlpha ? 1 : 0;
}

void VXSliderModel::Draw(VXDrawContext& dc) const
{
    if (!dc.TestImageFlag())
        return;
    const SRects rects = GetRects();
    // The track image covers the full rectangle including the dead spaces, while fill and thumb
    // stay within the reduced track.
    if (const CVXSkinItem* pTrack = GetItem(m_strTrackSection, m_strTrackItem))
        pTrack->Draw(dc.GetDC(), m_rcFull.ToRECT(), 0, 255);
    if (const CVXSkinItem* pFill = GetItem(m_strFillSection, m_strFillItem))
        pFill->Draw(dc.GetDC(), rects.rcFilled.ToRECT(), 0, 255);
    const CVXSkinItem* pThumb = GetThumbItem();
    if (pThumb && m_nThumbState >= 0)
        pThumb->Draw(dc.GetDC(), rects.rcThumb.ToRECT(), m_nThumbState, 255);
}

int ScrollIntoView(int nOffset, int nStart, int nLength, int nView, int nUpper, bool bCentre)
{
    return ScrollIntoViewWithMargin(nOffset, 0, nStart, nLength, nView, nUpper, bCentre);
}

int ScrollIntoViewWithMargin(int nOffset, int nMargin, int nStart, int nLength, int nView, int nUpper, bool bCentre)
{
    // The smallest offset that shows the item's end: start 100, length 20 and view 50 give 70.
    // With nUpper 100, offset 0 becomes 70, 90 stays and 200 becomes 100; centring gives 85, with
    // 15 free on both sides.
    const int nLower = nStart + nMargin + nLength - nView;
    if (bCentre)
        nOffset = nLower + (nUpper - nMargin - nLower) / 2;
    nOffset = std::min(nOffset, std::max(nUpper - nMargin, 0));
    // Applied after the upper limit, so an item longer than the view shows its end.
    nOffset = std::max(nOffset, nLower);
    return std::max(nOffset, 0);
}
