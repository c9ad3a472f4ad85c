/*
 * Paints a frame from skin pieces and sets a caption into its top edge. The constructor stores the
 * caption as the property "Text" and Paint reads it back on each call, so a later change to the
 * property shows at the next paint. Paint measures the caption first, because the height of the
 * top band depends on it, then draws the borders and last the caption over them.
 */
#include "ui/framework/controls/GroupBox.h"

#include <algorithm>

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "system/modules/IToolsImage.h"
#include "system/tools/Skinning.h"
#include "ui/framework/controls/ButtonText.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/SkinMetrics.h"

namespace {

constexpr int kGroupBoxCaptionIndent = 16;
constexpr int kGroupBoxCaptionPadX = 10;
constexpr int kGroupBoxCaptionPadY = 2;
// The heading font: the default font at 175 % weight.
constexpr int kGroupBoxHeadingWeight = 700;

// The item's size; zero when the skin lacks it.
SIZE GroupBoxItemSize(const CVXSkinning& skinning, std::u16string_view strItem)
{
    const CVXSkinItem* pItem = skinning.GetItem(u"Groupbox", strItem);
    return pItem ? pItem->GetSize() : SIZE{};
}

} // namespace

VXGroupBoxItem::VXGroupBoxItem(const CWString& strCaption)
{
    SetString(u"Text", strCaption);
}

void VXGroupBoxItem::Paint(VXDrawContext& dc, VXPoint, int)
{
    CVXSkinning* pSkinning = GetSkinning(false);
    if (!pSkinning)
        return;
    const CWString strCaption = GetString(u"Text");
    CGdiObjectHolder headingFont;
    headingFont.CreateDerivedFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), kGroupBoxHeadingWeight, -1);
    const VXSize text = MeasureWindowText(strCaption.View(), headingFont.GetFont(), 0, kMeasureUnlimited);
    const SIZE topSize = GroupBoxItemSize(*pSkinning, u"TopBorder");
    // The top band fits whichever is taller, the text plus 2 pixels or the TopBorder piece, and
    // the caption is centred in it. With text 16 high and a piece 24 high the band is 24, the
    // caption starts 4 below rc.top and its area spans 2 to 22.
    const int nBand = std::max<int>(text.cy + 2, topSize.cy);

    const VXRect& rc = GetRect();
    const VXRect rcCaption = VXRect::FromOriginSize(rc.left + kGroupBoxCaptionIndent, rc.top + (nBand - text.cy) / 2,
                                                    text.cx, text.cy);
    const VXRect rcArea(rcCaption.left - kGroupBoxCaptionPadX, rcCaption.top - kGroupBoxCaptionPadY,
                        rcCaption.right + kGroupBoxCaptionPadX, rcCaption.bottom + kGroupBoxCaptionPadY);

    // A piece the skin lacks counts as 0 here, so the top and bottom borders then run out to the
    // edge of the item.
    const int nLeft = GroupBoxItemSize(*pSkinning, u"LeftBorder").cx;
    const int nRight = GroupBoxItemSize(*pSkinning, u"RightBorder").cx;
    const int nBottom = GroupBoxItemSize(*pSkinning, u"BottomBorder").cy;
    const HDC hDC = dc.GetDC();
    const auto drawItem = [&](std::u16string_view strItem, const RECT& rcItem) {
        if (const CVXSkinItem* pItem = pSkinning->GetItem(u"Groupbox", strItem))
            pItem->Draw(hDC, rcItem, 0, 255);
    };
    drawItem(u"LeftBorder", RECT{rc.left, rc.top, rc.left + nLeft, rc.bottom});
    drawItem(u"RightBorder", RECT{rc.right - nRight, rc.top, rc.right, rc.bottom});
    drawItem(u"BottomBorder", RECT{rc.left + nLeft, rc.bottom - nBottom, rc.right - nRight, rc.bottom});
    drawItem(u"TopBorder", RECT{rc.left + nLeft, rc.top, rc.right - nRight, rc.top + nBand});
    if (strCaption.IsEmpty())
        return;
    drawItem(u"CaptionArea", rcArea.ToRECT());
    const int nColor = pSkinning->GetInt(u"Groupbox", u"TextColor", -1);
    // -1 marks a missing colour and can't clash with an RGB value, whose top byte is 0.
    const COLORREF cr = nColor == -1 ? GetSysColor(COLOR_BTNTEXT) : static_cast<COLORREF>(nColor);
    DrawKitText(hDC, strCaption, rcCaption, 0, headingFont.GetFont(), cr);
}
