/*
 * Measures and paints the borders around the main frame, using the skin's items where there are
 * any and a plain set of coloured lines otherwise. Both public functions make that choice with the
 * same test, so the space reserved and the border drawn belong to the same style.
 */
#include "ui/main/frame/FrameBorders.h"

#include <vector>

#include "ui/main/frame/FrameSkinMetrics.h"
#include "ui/main/frame/SkinBorder.h"

namespace {

// Outermost first: a dark edge, a light line, then the face.
const std::vector<COLORREF> kDefaultBorderColors = {RGB(64, 64, 64), RGB(160, 160, 160), RGB(216, 216, 216),
                                                    RGB(216, 216, 216)};

// One skinned side is enough to switch the whole frame to skin drawing.
bool HasSkinnedBorders()
{
    return GetFrameSkinItem(kMainFrameSkinWindow, u"LeftBorder") || GetTopBorderItem() ||
           GetFrameSkinItem(kMainFrameSkinWindow, u"RightBorder") ||
           GetFrameSkinItem(kMainFrameSkinWindow, u"BottomBorder");
}

void DrawSkinStrip(HDC hDC, const CWString& strItem, const RECT& rc)
{
    CSkinBorder border(kMainFrameSkinWindow, strItem);
    border.SetRect(rc);
    border.Draw(hDC);
}

} // namespace

// The RECT holds four thicknesses, not a position. Without a skin each side is as thick as the
// colour list is long, now 4.
RECT GetFrameBorderInsets()
{
    if (HasSkinnedBorders())
        return RECT{GetLeftBorderWidth(), GetTopBorderHeight(), GetRightBorderWidth(), GetBottomBorderHeight()};
    const LONG n = static_cast<LONG>(kDefaultBorderColors.size());
    return RECT{n, n, n, n};
}

void PaintFrameBorders(HDC hDC, const RECT& rcClient)
{
    if (!HasSkinnedBorders()) {
        CSkinBorder border;
        border.SetRect(rcClient);
        border.SetColors(kDefaultBorderColors, kDefaultBorderColors, kDefaultBorderColors, kDefaultBorderColors);
        border.Draw(hDC);
        return;
    }
    const RECT rcInsets = GetFrameBorderInsets();
    // Top and bottom strips span the full width and own the corners; the sides fit between them.
    // For a client height of 600 with insets of 30 and 8, the sides run from 30 to 592.
    const LONG nBelowTop = rcClient.top + rcInsets.top;
    const LONG nAboveBottom = rcClient.bottom - rcInsets.bottom;
    DrawSkinStrip(hDC, GetTopBorderItemName(), RECT{rcClient.left, rcClient.top, rcClient.right, nBelowTop});
    DrawSkinStrip(hDC, u"BottomBorder", RECT{rcClient.left, nAboveBottom, rcClient.right, rcClient.bottom});
    DrawSkinStrip(hDC, u"LeftBorder", RECT{rcClient.left, nBelowTop, rcClient.left + rcInsets.left, nAboveBottom});
    DrawSkinStrip(hDC, u"RightBorder", RECT{rcClient.right - rcInsets.right, nBelowTop, rcClient.right, nAboveBottom});
}
