/*
 * Places and paints the standard list item: GetItemParts cuts an item's rectangle into button,
 * check box, image and text, and DrawStandardItem paints those parts over the selection. For
 * ordinary rows the space comes out of one shrinking content rectangle in that order, so moving a
 * step shifts the parts after it. Text colours come from the list, blended towards the background
 * for disabled items. The height methods at the end scale the view's line height by a percentage.
 */
#include "ui/framework/lists/ItemDrawing.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Window.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"

namespace {

constexpr int kItemDrawingInsetX = 4;
constexpr int kItemDrawingInsetY = 2;
constexpr int kItemDrawingCheckAdvance = 20;
constexpr int kItemDrawingBoxSize = 9;
constexpr int kItemDrawingRootHeightPercent = 140;
constexpr int kItemDrawingTileHeightPercent = 250;
constexpr int kItemDrawingHeadingHeightPercent = 120;

// An odd remainder goes to the right and bottom: a 9 pixel box in a width of 16 starts at (16 - 9)
// / 2 = 3 and leaves 4 after it.
VXRect ItemDrawingCentred(const VXRect& rc, int cx, int cy)
{
    const int l = rc.left + (rc.Width() - cx) / 2;
    const int t = rc.top + (rc.Height() - cy) / 2;
    return VXRect(l, t, l + cx, t + cy);
}

// INT_MAX from the item means that it sets no gap of its own, and 8 is used.
int ItemDrawingButtonGap(const VXViewItem* pItem)
{
    const int nGap = pItem->GetButtonGap();
    return nGap == INT_MAX ? 8 : nGap;
}

// Null when there is no skinning object; callers take null as the sign to use their plain look.
const CVXSkinItem* ItemDrawingSkinItem(std::u16string_view strSection, std::u16string_view strItem)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    return pSkinning ? pSkinning->GetItem(strSection, strItem) : nullptr;
}

} // namespace

// The frame lies inside rc, whose right and bottom edges are exclusive, hence the - 1 on those two
// sides.
void FrameSolidRect(HDC hDC, const VXRect& rc, COLORREF cr)
{
    FillSolidRect(hDC, VXRect(rc.left, rc.top, rc.right, rc.top + 1), cr);
    FillSolidRect(hDC, VXRect(rc.left, rc.bottom - 1, rc.right, rc.bottom), cr);
    FillSolidRect(hDC, VXRect(rc.left, rc.top, rc.left + 1, rc.bottom), cr);
    FillSolidRect(hDC, VXRect(rc.right - 1, rc.top, rc.right, rc.bottom), cr);
}

// Halves round away from zero: 5 by 1.5 is 7.5 and gives 8, and -5 gives -8.
int ScaleRound(int nValue, double dFactor)
{
    return static_cast<int>(std::lround(nValue * dFactor));
}

// Mixes each channel separately, with nNumerator in 128ths: 0 gives crFrom and 128 gives crTo.
// With 76, a channel going from 0 to 255 becomes 255 * 76 / 128 = 151. The clamp keeps a numerator
// outside 0..128 from spilling into the neighbouring channel.
COLORREF BlendColour(COLORREF crFrom, COLORREF crTo, int nNumerator)
{
    const auto channel = [&](int nShift) {
        const int a = static_cast<int>((crFrom >> nShift) & 0xFF);
        const int b = static_cast<int>((crTo >> nShift) & 0xFF);
        return std::clamp(a + (b - a) * nNumerator / 128, 0, 255);
    };
    return RGB(channel(0), channel(8), channel(16));
}

// Returns 0 with all parts empty when the item has no rectangle. A part that does not apply keeps
// its empty rectangle, and the drawing code tests the width to decide whether to paint it.
int GetItemParts(VXListWnd& list, VXViewItem* pItem, VXItemParts& parts)
{
    parts = VXItemParts();
    const VXItemRect rc = list.GetItemRect(pItem, 1, 1, 0);
    if (rc.IsEmpty())
        return 0;
    // Halving the int range leaves room for the arithmetic that follows: even the widest result,
    // INT_MAX / 2 - INT_MIN / 2, is exactly INT_MAX, so a width cannot overflow.
    const auto clamp32 = [](int64_t n) { return static_cast<int>(std::clamp<int64_t>(n, INT_MIN / 2, INT_MAX / 2)); };
    parts.item = VXRect(clamp32(rc.left), clamp32(rc.top), clamp32(rc.right), clamp32(rc.bottom));
    parts.row = parts.item;
    const bool bTile = pItem->IsTile() != 0;
    // The row of a first-column item reaches back to the left edge of the items area, so the
    // selection also covers the indent; other columns and tiles keep to their own rectangle.
    if (pItem->m_nColumn <= 0 && !bTile)
        parts.row.left = list.GetItemsArea().left;
    VXRect content(parts.item.left + kItemDrawingInsetX, parts.item.top + kItemDrawingInsetY,
                   parts.item.right - kItemDrawingInsetX, parts.item.bottom - kItemDrawingInsetY);
    const int nPart = VXListWnd::c_nPartSize;

    // The expand button: nested items always have its place, top-level ones with root buttons.
    const bool bTopLevel = list.IsTopLevel(pItem) != 0;
    if (!bTopLevel || list.showRootButtons) {
        // Flat levels have the button at the right edge, the others at the left; top-level and
        // nested items are set separately.
        const bool bFlat = bTopLevel ? list.GetFlatTopLevel() : list.GetFlatNested();
        const bool bHasButton = pItem->GetChildCount() > 0 || pItem->HasFlag(kItemExpandable);
        const int nRoom = nPart + ItemDrawingButtonGap(pItem);
        if (bHasButton) {
            const int nTop = content.top + (content.Height() - nPart) / 2;
            parts.button = bFlat ? VXRect(content.right - nPart, nTop, content.right, nTop + nPart)
                                 : VXRect(content.left, nTop, content.left + nPart, nTop + nPart);
        }
        // With reserveButtonSpace an item without a button gives up the same room, which keeps its
        // text in line with its neighbours. A tile gives up none, as its button is moved into the
        // upper half below.
        if (!bTile && (bHasButton || list.reserveButtonSpace)) {
            if (bFlat)
                content.right -= nRoom;
            else
                content.left += nRoom;
        }
    }
    if (list.GetShowChecks()) {
        const int nTop = content.top + (content.Height() - nPart) / 2;
        parts.check = VXRect(content.left, nTop, content.left + nPart, nTop + nPart);
        content.left += kItemDrawingCheckAdvance;
    }
    const bool bImage = pItem->m_nImage >= 0 && !pItem->HasFlag(kItemNoImage);
    if (bTile) {
        // A tile is split in two, image above and text below. With a content height of 41 the
        // upper half gets 20 and the text 21.
        const VXRect rcUpper(content.left, content.top, content.right, content.top + content.Height() / 2);
        if (bImage)
            parts.image = ItemDrawingCentred(rcUpper, nPart, nPart);
        if (parts.button.Width() > 0) {
            const int nTop = rcUpper.top + (rcUpper.Height() - nPart) / 2;
            parts.button = VXRect(parts.button.left, nTop, parts.button.right, nTop + nPart);
        }
        parts.text = VXRect(content.left, rcUpper.bottom, content.right, content.bottom);
    } else {
        // reserveImageSpace sets an image rectangle even when m_nImage is negative, so a non-empty
        // rectangle does not prove that the item has an image. kItemNoImage overrides the
        // reservation.
        if ((bImage || list.reserveImageSpace) && !pItem->HasFlag(kItemNoImage)) {
            const int nTop = content.top + (content.Height() - nPart) / 2;
            parts.image = VXRect(content.left, nTop, content.left + nPart, nTop + nPart);
            content.left += nPart + pItem->GetImageGap();
        }
        parts.text = content;
    }
    // For a row this equals the text rectangle; for a tile it still spans both halves.
    parts.content = content;
    return 1;
}

// Paints nested squares from the outside in, so the order of the fills matters. A size of 16 gives
// a box of 12 set in by 2, a border of 1 and a mark of 6 by 6. State 1 has a full mark, state 2 a
// paler one, and other states none.
void DrawListCheckBox(HDC hDC, int nState, int x, int y, int nSize, COLORREF crText, COLORREF crBack)
{
    const auto fill = [&](int l, int t, int r, int b, COLORREF cr) { FillSolidRect(hDC, VXRect(l, t, r, b), cr); };
    const int n = std::max(nSize - 4, 6);
    const int l = x + (nSize - n) / 2;
    const int t = y + (nSize - n) / 2;
    fill(l, t, l + n, t + n, crText);
    fill(l + 1, t + 1, l + n - 1, t + n - 1, crBack);
    if (nState == 1)
        fill(l + 3, t + 3, l + n - 3, t + n - 3, crText);
    else if (nState == 2)
        fill(l + 3, t + 3, l + n - 3, t + n - 3, BlendColour(crText, crBack, 76));
}

COLORREF GetItemTextColour(VXListWnd& list, const VXViewItem* pItem, bool bHighlighted, bool bHot)
{
    const VXListColours& colours = list.Colours();
    const HWND hWnd = list.GetHwnd();
    // Disabled wins over highlighted and hot, whether the window or just the item is disabled. A
    // list without a window counts as enabled.
    if ((!hWnd || ::IsWindowEnabled(hWnd)) && !pItem->HasFlag(kItemDisabled)) {
        if (bHighlighted)
            return colours.selectedText;
        return bHot ? colours.hotText : colours.text;
    }
    return BlendColour(colours.text, colours.back, 76);
}

void DrawItemSelection(VXListWnd& list, HDC hDC, const VXViewItem* pItem, bool bHighlighted, const VXRect& rcRow,
                       bool bHot)
{
    const VXListColours& colours = list.Colours();
    const bool bFillBackground = list.alternateRows != 0;
    // Odd rows take the alternate colour, and only while alternateRows is set; the same switch
    // requests the background fill.
    const COLORREF crBack = list.alternateRows && (pItem->m_nRow & 1) ? colours.alternateRow : colours.back;
    DrawSkinnedSelection(CLR_INVALID, hDC, bHighlighted, list.HadFocusAtPaint(), bHot, crBack, colours.selection,
                         colours.hotRow, list.treeLook ? u"Tree" : u"List", list.selectionItemName.View(),
                         bFillBackground, rcRow);
}

// Paints in pass 1 only and returns 1 when it has drawn; another pass or an item without a
// rectangle gives 0.
int VXListWnd::DrawStandardItem(int nPass, VXViewItem* pItem, VXListPaintContext& paint)
{
    if (nPass != 1)
        return 0;
    VXItemParts parts;
    if (!GetItemParts(*this, pItem, parts))
        return 0;
    const HDC hDC = paint.hDC;
    const bool bHighlighted = IsItemHighlighted(pItem) != 0;
    // Tested against the item, not the wider row, so the pointer over the indent does not make the
    // item hot.
    const bool bHot = IsCursorOverWindow() && !pItem->HasFlag(kItemHidden) && !pItem->HasFlag(kItemNoRow) &&
                      VXRect::PtInRect(&parts.item, GetPaintCursor().x, GetPaintCursor().y);
    // Comes first because the button, check box, image and text are painted on top of it.
    DrawItemSelection(*this, hDC, pItem, bHighlighted, parts.row, bHot);

    if (parts.button.Width() > 0) {
        if (const CVXSkinItem* pSkin = ItemDrawingSkinItem(u"Tree", u"ExpandButton")) {
            const SIZE size = pSkin->GetSize();
            // A skin image larger than the part size is cut down to it, so it stays within the
            // room GetItemParts gave the button.
            const VXRect rc = ItemDrawingCentred(parts.button, std::min<int>(size.cx, c_nPartSize),
                                                 std::min<int>(size.cy, c_nPartSize));
            pSkin->Draw(hDC, rc.ToRECT(), pItem->IsExpanded() ? 1 : 0, 255);
        } else {
            // A plus or minus box.
            const COLORREF cr = GetProductInfo(0) ? static_cast<COLORREF>(GetProductInfoInt(23)) : colours.text;
            const VXRect box = ItemDrawingCentred(parts.button, kItemDrawingBoxSize, kItemDrawingBoxSize);
            FrameSolidRect(hDC, box, cr);
            // The box size of 9 is odd, so there is a true middle pixel at offset 4. The bar runs
            // from 2 to 7, 5 pixels long; a collapsed item gets the upright bar too, turning minus
            // into plus.
            const int nMiddle = box.top + kItemDrawingBoxSize / 2;
            FillSolidRect(hDC, VXRect(box.left + 2, nMiddle, box.right - 2, nMiddle + 1), cr);
            if (!pItem->IsExpanded()) {
                const int nCentre = box.left + kItemDrawingBoxSize / 2;
                FillSolidRect(hDC, VXRect(nCentre, box.top + 2, nCentre + 1, box.bottom - 2), cr);
            }
        }
    }
    if (parts.check.Width() > 0)
        DrawCheckBox(pItem->GetCheckBits(), hDC, parts.check.left, parts.check.top, parts.check.Width());
    if (parts.image.Width() > 0)
        DrawImage(pItem->m_nImage, hDC, parts.image.left, parts.image.top, parts.image.Width(), parts.image.Height());

    const HFONT hFont = GetItemFont(IsTopLevel(pItem) != 0);
    const HGDIOBJ hOldFont = SelectObject(hDC, hFont);
    // Without this the text would be drawn on a filled box that hides the selection. This mode and
    // the text colour stay set in the DC afterwards; only the font is put back.
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, GetItemTextColour(*this, pItem, bHighlighted, bHot));
    RECT rcText = parts.text.ToRECT();
    // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX makes an ampersand in the
    // text appear as itself.
    UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    if (pItem->HasFlag(kItemCentreText))
        nFormat |= DT_CENTER;
    const CWString strText = pItem->GetText(0);
    DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rcText, nFormat);
    SelectObject(hDC, hOldFont);
    return 1;
}

// Zero without a row or a view. A line height of 16 gives 19 * 140 / 100 = 26, the fraction being
// dropped.
int VXRootStyleItem::GetHeight() const
{
    if (HasFlag(kItemNoRow) || !m_pView)
        return 0;
    return (m_pView->GetLineHeight() + 3) * kItemDrawingRootHeightPercent / 100;
}

// Looked up on each call, so the gap follows the skin in use at that moment.
int VXRootStyleItem::GetImageGap() const
{
    return ItemDrawingSkinItem(u"Tree", u"RootItemBackgound") ? 8 : 4;
}

// With a line height of 16 this is 19 * 120 / 100 = 22.
int VXHeadingItem::GetHeight() const
{
    if (HasFlag(kItemNoRow) || !m_pView)
        return 0;
    return (m_pView->GetLineHeight() + 3) * kItemDrawingHeadingHeightPercent / 100;
}

// kItemNoRow is not consulted here, so a tile with that flag still reports its height: 19 * 250 /
// 100 = 47 for a line height of 16.
int VXTileStyleItem::GetHeight() const
{
    if (!m_pView)
        return 0;
    return (m_pView->GetLineHeight() + 3) * kItemDrawingTileHeightPercent / 100;
}
