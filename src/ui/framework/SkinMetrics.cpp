/*
 * Works out default sizes from two sources: measured text and the sizes of the loaded skin's
 * items. GetSkinItemMinSize starts from a floor and only raises it with std::max, so a missing
 * skin or a tiny skin item still leaves a usable size; the frame functions are fixed calls of it
 * for one item. MeasureWindowText stands apart and measures in a window's own font through a
 * temporary device context.
 */
#include "ui/framework/SkinMetrics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "system/tools/Image.h"
#include "system/tools/Skinning.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kSkinMetricsMinWidth = 75;
constexpr int kSkinMetricsMinHeight = 23;
// Room around the text of a frame drawn without a skin.
constexpr int kSkinMetricsFramePadX = 20;
constexpr int kSkinMetricsFramePadY = 8;

} // namespace

int TextLinesHeight(int nLines)
{
    return nLines * MeasureText(u"", nullptr, kTextWordWrap, kMeasureUnlimited).cy;
}

int TextLinesHeightPadded(int nLines)
{
    return TextLinesHeight(nLines) + 10;
}

VXSize GetSkinItemMinSize(bool bStandardButton, std::u16string_view strWindow, std::u16string_view strItem,
                          std::u16string_view strText)
{
    VXSize size = bStandardButton ? VXSize(kSkinMetricsMinWidth, kSkinMetricsMinHeight) : VXSize(0, 0);
    const CVXSkinning* pSkinning = GetSkinning(false);
    if (const CVXSkinItem* pItem = pSkinning ? pSkinning->GetItem(strWindow, strItem) : nullptr) {
        const SIZE item = pItem->GetSize();
        size.cx = std::max<int>(size.cx, item.cx);
        size.cy = std::max<int>(size.cy, item.cy);
    }
    // A standard button is measured even with an empty caption, so its height still has room for a
    // line of text. Other items without a caption keep the skin item's size alone.
    if (bStandardButton || !strText.empty()) {
        const CWString strShown = Translate(CWString(strText));
        const SIZE text = MeasureText(strShown.View(), nullptr, kTextWordWrap, kMeasureUnlimited);
        size.cx = std::max<int>(size.cx, text.cx + kSkinMetricsFramePadX);
        size.cy = std::max<int>(size.cy, text.cy + kSkinMetricsFramePadY);
    }
    return size;
}

int GetSkinFrameHeight()
{
    return GetSkinItemMinSize(true, u"Window", u"Frame", u"").cy;
}

int GetSkinFrameWidth(std::u16string_view strText)
{
    return GetSkinItemMinSize(true, u"Window", u"Frame", strText).cx;
}

int GetSkinFrameHeightSmall()
{
    // With the minimum height of 23 this gives 18.4, rounded to 18.
    return static_cast<int>(std::lround(0.8 * GetSkinFrameHeight()));
}

VXRect GetGroupBoxBorders()
{
    VXRect rc;
    if (const CVXSkinning* pSkinning = GetSkinning(false)) {
        const auto size = [pSkinning](std::u16string_view strItem) {
            const CVXSkinItem* pItem = pSkinning->GetItem(u"Groupbox", strItem);
            return pItem ? pItem->GetSize() : SIZE{0, 0};
        };
        rc = VXRect(size(u"LeftBorder").cx, size(u"TopBorder").cy, size(u"RightBorder").cx, size(u"BottomBorder").cy);
    }
    // The group box caption sits in the top border, so a thin or missing skin border must not
    // shrink it below a line of text.
    rc.top = std::max(rc.top, TextLinesHeight(1) + 2);
    return rc;
}

VXSize GetComboFrameSides()
{
    // A border on the left; the drop button and its border on the right.
    return VXSize(2, 20);
}

VXSize MeasureWindowText(std::u16string_view strText, HFONT hFont, unsigned nFormat, int nMaxWidth)
{
    if (!hFont) {
        const SIZE size = MeasureText(strText, nullptr, nFormat, nMaxWidth);
        return VXSize(size.cx, size.cy);
    }
    HDC hDC = CreateCompatibleDC(nullptr);
    if (!hDC)
        return VXSize();
    HGDIOBJ hOld = SelectObject(hDC, hFont);
    // A width of 0 or less means no limit, not a zero-wide column.
    const bool bOneLine = (nFormat & kTextNoClip) || nMaxWidth <= 0 || nMaxWidth >= kMeasureUnlimited;
    RECT rc{0, 0, bOneLine ? 0 : nMaxWidth, 0};
    // An empty text is measured as one space to get the height of a line; the width is then
    // returned as 0.
    const std::u16string str(strText.empty() ? u" " : strText);
    DrawTextW(hDC, str.c_str(), static_cast<int>(str.size()), &rc,
              DT_CALCRECT | DT_NOPREFIX | (bOneLine ? DT_SINGLELINE : DT_WORDBREAK));
    // The font belongs to the caller, so it is taken out of the device context before that is
    // deleted.
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    return VXSize(strText.empty() ? 0 : rc.right - rc.left, rc.bottom - rc.top);
}
