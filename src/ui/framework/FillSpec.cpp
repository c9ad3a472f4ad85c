/*
 * Holds one way to fill a rectangle, a plain colour, a picture or a named skin item, and draws it
 * into a paint context. Each setter resets the object first, so data of the previous kind never
 * lingers. Draw picks the branch by kind and returns 1 even when nothing was drawn.
 */
#include "ui/framework/FillSpec.h"

#include "platform/gdi/Bitmap.h"
#include "system/modules/IToolsSkinning.h"

void VXFillSpec::Reset()
{
    m_eKind = None;
    m_crColor = 0;
    m_strSection.clear();
    m_strItem.clear();
    m_spImage.reset();
}

void VXFillSpec::SetColor(COLORREF cr)
{
    Reset();
    m_eKind = Color;
    m_crColor = cr;
}

void VXFillSpec::SetImage(std::unique_ptr<VXPaintImage> spImage)
{
    Reset();
    m_eKind = Image;
    m_spImage = std::move(spImage);
}

int VXFillSpec::SetSkinItem(const std::u16string& strSection, const std::u16string& strItem)
{
    Reset();
    m_eKind = SkinItem;
    m_strSection = strSection;
    m_strItem = strItem;
    return 1;
}

int VXFillSpec::Draw(VXDrawContext& dc, const VXRect& rc, const VXRect& rcClip) const
{
    if (!dc.TestImageFlag())
        return 1;
    switch (m_eKind) {
    case Color: {
        // An empty clip means the whole rectangle. With rc spanning x 0 to 100 and a clip of 50 to
        // 150, only 50 to 100 is filled; without overlap nothing is.
        const VXRect rcWanted = rcClip.Width() > 0 && rcClip.Height() > 0 ? rcClip : rc;
        VXRect rcFill;
        if (VXRect::IntersectRect(&rc, &rcWanted, &rcFill))
            dc.FillRect(rcFill, m_crColor);
        break;
    }
    case Image:
        // The picture is stretched over all of rc; rcClip limits the colour fill only.
        if (m_spImage && m_spImage->GetDC()) {
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            AlphaBlend(dc.GetDC(), rc.left, rc.top, rc.Width(), rc.Height(), m_spImage->GetDC(), 0, 0,
                       m_spImage->GetWidth(), m_spImage->GetHeight(), blend);
        }
        break;
    case SkinItem:
        // The item is looked up by name at each draw, so no pointer to it is kept; an unknown item
        // draws nothing.
        if (const CVXSkinItem* pItem = m_pSkinning ? m_pSkinning->GetItem(m_strSection, m_strItem) : nullptr)
            pItem->Draw(dc.GetDC(), rc.ToRECT(), 0, 255);
        break;
    case None:
        break;
    }
    return 1;
}
