/*
 * Shows a picture that comes either from the skin or from an image object, with m_pImage deciding
 * which. Skin pictures are looked up at each use, while an image is read into m_bitmap and blended
 * from there. GetSize follows the same choice of source as Paint.
 */
#include "ui/framework/SkinItems.h"

#include <algorithm>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/Image.h"
#include "system/tools/Skinning.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/SkinMetrics.h"

namespace {

const CVXSkinItem* SkinItemsPicture(const CWString& strSection, const CWString& strItem)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    return pSkinning ? pSkinning->GetItem(strSection.View(), strItem.View()) : nullptr;
}

} // namespace

CSkinImageItem::CSkinImageItem(const CWString& strSection, const CWString& strItem)
    : m_strSection(strSection), m_strItem(strItem), m_nDrawMode(kDrawStretch)
{
}

CSkinImageItem::CSkinImageItem(const CWString& strImagePath, int nDrawMode, bool bClickable)
    : m_spOwnedImage(CreateVXImage()), m_nDrawMode(nDrawMode), m_bClickable(bClickable)
{
    // m_pImage only points at the image that m_spOwnedImage keeps alive. The constructor from a
    // CVXImage pointer owns nothing, so there the caller must keep the image alive.
    m_pImage = m_spOwnedImage.get();
    if (m_spOwnedImage && strImagePath.IsNotEmpty())
        m_spOwnedImage->LoadFile(strImagePath.View());
}

CSkinImageItem::CSkinImageItem(const CVXImage* pImage) : m_pImage(pImage), m_nDrawMode(kDrawStretch)
{
}

CSkinImageItem::~CSkinImageItem() = default;

VXSize CSkinImageItem::GetSize()
{
    if (m_pImage && m_pImage->IsValid())
        return VXSize(m_pImage->GetWidth(), m_pImage->GetHeight());
    // An image that is set but not valid gives an empty size and does not fall back to the skin.
    const CVXSkinItem* pPicture = m_pImage ? nullptr : SkinItemsPicture(m_strSection, m_strItem);
    if (!pPicture)
        return VXSize();
    const SIZE size = pPicture->GetSize();
    return VXSize(size.cx, size.cy);
}

void CSkinImageItem::Paint(VXDrawContext& dc, VXPoint, int)
{
    if (!dc.GetDC() || GetRect().IsRectEmpty() || GetInt(u"Visible", 1) == 0)
        return;
    if (m_pImage) {
        PaintImage(dc.GetDC());
        return;
    }
    if (const CVXSkinItem* pPicture = SkinItemsPicture(m_strSection, m_strItem))
        pPicture->Draw(dc.GetDC(), GetRect().ToRECT(), 0, 255);
}

void CSkinImageItem::PaintImage(HDC hDC)
{
    if (!m_pImage->IsValid())
        return;
    const int cx = m_pImage->GetWidth();
    const int cy = m_pImage->GetHeight();
    // Pixels are read only when the bitmap's size differs from the image's, so ordinary repaints
    // skip the copy.
    if (m_bitmap.GetWidth() != cx || m_bitmap.GetHeight() != cy) {
        if (!m_bitmap.SetSize(cx, cy))
            return;
        // GDI may batch drawing calls, so they are finished before the bitmap's memory is written
        // directly.
        GdiFlush();
        m_pImage->ReadPixels(m_bitmap.GetBits(), cx, true);
    }
    VXRect rcSource(0, 0, cx, cy);
    // The image is a row of square pictures as wide as it is high: with height 32, index 2 takes x
    // from 64 to 96. A negative index takes the whole image.
    if (m_nImageIndex >= 0)
        rcSource = VXRect(m_nImageIndex * cy, 0, (m_nImageIndex + 1) * cy, cy);
    VXRect rcTarget = GetRect();
    if (m_nDrawMode == kDrawKeepAspect && rcSource.Width() > 0 && rcSource.Height() > 0) {
        // The smaller scale makes both sides fit: 200 x 100 in a 100 x 100 target scales by 0.5 to
        // 100 x 50, placed 25 below the top.
        const double dScale = std::min(static_cast<double>(rcTarget.Width()) / rcSource.Width(),
                                       static_cast<double>(rcTarget.Height()) / rcSource.Height());
        const auto nWidth = static_cast<int>(rcSource.Width() * dScale);
        const auto nHeight = static_cast<int>(rcSource.Height() * dScale);
        const int x = rcTarget.left + (rcTarget.Width() - nWidth) / 2;
        const int y = rcTarget.top + (rcTarget.Height() - nHeight) / 2;
        rcTarget = VXRect(x, y, x + nWidth, y + nHeight);
    }
    // AC_SRC_ALPHA expects colours already multiplied by their alpha; the constant 255 adds no
    // further fading.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(hDC, rcTarget.left, rcTarget.top, rcTarget.Width(), rcTarget.Height(), m_bitmap.GetDC(), rcSource.left,
               rcSource.top, rcSource.Width(), rcSource.Height(), blend);
}

int CSkinImageItem::GetCursor(VXPoint)
{
    // A disabled or hidden item gives 0, so the hand appears only where a click is meant to work.
    const bool bUsable = GetInt(u"Enabled", 1) != 0 && GetInt(u"Visible", 1) != 0;
    return m_bClickable && bUsable ? kVXCursorHandId : 0;
}
