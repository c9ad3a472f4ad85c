#include "ui/framework/SkinMetrics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "system/tools/Image.h"

namespace {

constexpr int kSkinMetricsMinWidth = 75;
constexpr int kSkinMetricsMinHeight = 23;
// Room around the text of a frame drawn without a skin.
constexpr int kSkinMetricsFramePadX = 16;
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

VXSize GetSkinItemMinSize(std::u16string_view, std::u16string_view, std::u16string_view strText)
{
    const SIZE text = MeasureText(strText, nullptr, kTextWordWrap, kMeasureUnlimited);
    return VXSize(std::max<int>(kSkinMetricsMinWidth, text.cx + kSkinMetricsFramePadX),
                  std::max<int>(kSkinMetricsMinHeight, text.cy + kSkinMetricsFramePadY));
}

int GetSkinFrameHeight()
{
    return GetSkinItemMinSize(u"Window", u"Frame", u"").cy;
}

int GetSkinFrameWidth(std::u16string_view strText)
{
    return GetSkinItemMinSize(u"Window", u"Frame", strText).cx;
}

int GetSkinFrameHeightSmall()
{
    return static_cast<int>(std::lround(0.8 * GetSkinFrameHeight()));
}

VXRect GetGroupBoxFrameInsets()
{
    return VXRect(2, TextLinesHeight(1), 2, 2);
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
    const bool bOneLine = (nFormat & kTextNoClip) || nMaxWidth <= 0 || nMaxWidth >= kMeasureUnlimited;
    RECT rc{0, 0, bOneLine ? 0 : nMaxWidth, 0};
    const std::u16string str(strText.empty() ? u" " : strText);
    DrawTextW(hDC, str.c_str(), static_cast<int>(str.size()), &rc,
              DT_CALCRECT | DT_NOPREFIX | (bOneLine ? DT_SINGLELINE : DT_WORDBREAK));
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    return VXSize(strText.empty() ? 0 : rc.right - rc.left, rc.bottom - rc.top);
}
