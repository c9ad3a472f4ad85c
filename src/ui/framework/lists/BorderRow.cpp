/*
 * Lays out, draws and hit-tests a row of overlapping tab buttons. Layout measures the texts,
 * shrinks them when a maximum width is set, lets LayoutPass store the rectangles of the buttons,
 * and then places text and close items in the host. Paint and HitTestButton both read those stored
 * rectangles and walk the buttons in the same drawing order, so what lies on top is also what gets
 * hit. After a change to the buttons, to current or to a layout setting, Layout has to run again;
 * SetRect and OnClick do this themselves.
 */
#include "ui/framework/lists/BorderRow.h"

#include <algorithm>
#include <numeric>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/Text.h"
#include "system/tools/Skinning.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/ItemHostWnd.h"
#include "ui/framework/lists/HeaderListCtrl.h"
#include "ui/framework/SkinMetrics.h"
#include "ui/framework/WndRef.h"

namespace {

// Null covers a missing skin, an empty section and an empty item name alike, so callers need a
// single test before they draw or measure.
const CVXSkinItem* BorderRowSkinItem(const CWString& strSection, std::u16string_view strItem)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    if (!pSkinning || strSection.IsEmpty() || strItem.empty())
        return nullptr;
    return pSkinning->GetItem(strSection.View(), strItem);
}

// A missing item gives a size of zero, and LayoutPass takes a width of zero as a part the button
// does not have. Negative sizes are raised to zero so they cannot pull the parts after them to the
// left.
VXSize BorderRowItemSize(const CWString& strSection, std::u16string_view strItem)
{
    const CVXSkinItem* pItem = BorderRowSkinItem(strSection, strItem);
    if (!pItem)
        return VXSize(0, 0);
    const SIZE size = pItem->GetSize();
    return VXSize(std::max<int>(0, size.cx), std::max<int>(0, size.cy));
}

int BorderRowMetric(const CWString& strSection, std::u16string_view strKey, int nDefault)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    return pSkinning ? pSkinning->GetInt(strSection.View(), strKey, nDefault) : nDefault;
}

// The texts fitted into the space, one pixel at a time off the widest that is not at nFixed
// (-1: none); texts that fit keep their widths.
std::vector<int> BorderRowFitWidths(const std::vector<int>& anWidths, int nSpace, int nFixed)
{
    std::vector<int> anFitted = anWidths;
    // Texts of 100 and 90 in a space of 160 become 100 and 60 when nFixed is 0, and 80 and 80 when
    // nFixed is -1.
    const std::vector<int> anFixed = nFixed >= 0 ? std::vector<int>{nFixed} : std::vector<int>{};
    (void)VXHeaderListCtrl::DistributeWidths(anFitted, anWidths, std::max(nSpace, 0), 3, 0, anFixed);
    return anFitted;
}

// A transparent off-screen picture of the given size, and its pixels.
struct SBorderRowCanvas {
    VXPaintImage image;
    std::shared_ptr<CGdiSurface> spSurface;

    // Has to return true before Pixel is called, because Pixel uses spSurface without testing it.
    bool Make(int nWidth, int nHeight)
    {
        if (!image.SetSize(nWidth, nHeight))
            return false;
        // The surface belongs to the bitmap selected into the image's device context, so whatever
        // is drawn through that context can be read back by Pixel.
        spSurface = GetBitmapSurface(static_cast<HBITMAP>(GetCurrentObject(image.GetDC(), OBJ_BITMAP)));
        if (!spSurface)
            return false;
        const std::lock_guard lock(spSurface->Mutex());
        // Zero is a fully transparent pixel. HitTestButton relies on this start: a pixel the
        // button did not paint keeps an alpha of 0.
        spSurface->Clear(0);
        return true;
    }
    uint32_t Pixel(int x, int y) const
    {
        // GDI may hold drawing calls back in a batch, and they have to reach the bitmap before its
        // memory is read.
        GdiFlush();
        const std::lock_guard lock(spSurface->Mutex());
        spSurface->Flush();
        return spSurface->GetPixel(x, y);
    }
};

} // namespace

// The spacings for one layout pass. ReadMetrics fetches them anew each time, so changed skin
// values count from the next layout.
struct VXBorderRow::SMetrics {
    int nImageToText = 6;
    int nFirstTextOffset = 8;
    int nMarginLeft = 8;
    int nMarginRight = 8;
    int nOverlapLeft = 0;
    int nOverlapRight = 0;
    int bFinalSameWidth = 1;
};

// ---- Items the row places

void VXBorderRowText::Paint(VXDrawContext& dc, VXPoint, int)
{
    const HDC hDC = dc.GetDC();
    const CWString strText = GetString(u"Text");
    if (!hDC || GetRect().IsRectEmpty())
        return;
    RECT rc = GetRect().ToRECT();
    // MeasureTextWidth added this width for the arrow, so it is taken off again to keep the text
    // out of the arrow's space.
    if (GetInt(u"Draw Drop Arrow"))
        rc.right -= c_nDropArrowWidth;
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, static_cast<COLORREF>(GetInt(u"Text Color")));
    const HGDIOBJ hOld = SelectObject(hDC, GetStockObject(DEFAULT_GUI_FONT));
    // A text that BorderRowFitWidths cut down ends in an ellipsis here. DT_NOPREFIX shows an
    // ampersand as a character instead of underlining the next one.
    DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rc,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(hDC, hOld);
}

int VXBorderRowText::MeasureTextWidth()
{
    const VXSize size = MeasureWindowText(GetString(u"Text").View(),
                                          static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), 0, 0x7FFFFFFF);
    // The scale is a percentage in whole-number division, and the arrow is added unscaled: 80
    // pixels at a scale of 150 give 120, or 132 with the arrow.
    return size.cx * m_nScaleX / 100 + (GetInt(u"Draw Drop Arrow") ? c_nDropArrowWidth : 0);
}

void VXBorderRowImage::Paint(VXDrawContext& dc, VXPoint, int)
{
    if (const CVXSkinItem* pItem = BorderRowSkinItem(m_strSection, m_strItem.View()); pItem && dc.GetDC())
        pItem->Draw(dc.GetDC(), GetRect().ToRECT(), 0, 255);
}

// ---- VXBorderRow

VXBorderRow::VXBorderRow(VXItemHostWnd* pHost, const CWString& strSection) : section(strSection), m_pHost(pHost)
{
    // This height holds until the first layout of a non-empty rectangle, which sets it to 0 when
    // no button is current.
    m_nBorderHeight = BorderRowItemSize(section, u"BorderRow").cy;
}

VXBorderRow::~VXBorderRow() = default;

VXBorderRow::SMetrics VXBorderRow::ReadMetrics() const
{
    SMetrics m;
    m.nImageToText = BorderRowMetric(section, u"ImageToTextSpacing", 6);
    m.nFirstTextOffset = BorderRowMetric(section, u"FirstItemTextOffset", 8);
    m.nMarginLeft = BorderRowMetric(section, u"InternalMarginLeft", 8);
    m.nMarginRight = BorderRowMetric(section, u"InternalMarginRight", 8);
    m.nOverlapLeft = BorderRowMetric(section, u"OverlapLeft", 0);
    m.nOverlapRight = BorderRowMetric(section, u"OverlapRight", 0);
    m.bFinalSameWidth = BorderRowMetric(section, u"MakeFinalItemSameWidth", 1);
    return m;
}

void VXBorderRow::SetRect(const VXRect& rc)
{
    // The base stores the rectangle first, because Layout reads it back through GetRect.
    VXSkinItem::SetRect(rc);
    Layout();
}

void VXBorderRow::AddButton(const VXBorderRowButton& button)
{
    // The row keeps its own copy on the heap, so a reference from GetButton stays valid while more
    // buttons are added, until RemoveAllButtons.
    m_aButtons.push_back(std::make_unique<VXBorderRowButton>(button));
}

void VXBorderRow::RemoveAllButtons()
{
    RemovePlacedItems();
    // The value of current is not reset and may now lie past the last button, which is why Layout,
    // GetContentRect and GetDrawingOrder check it against the count.
    m_aButtons.clear();
}

void VXBorderRow::RemovePlacedItems()
{
    // The close list holds null for a button without a close box, so null entries are passed over.
    // Clearing both lists keeps IsCloseItem from matching an item that has left the host.
    for (std::vector<VXSkinItem*>* papItems : {&m_apTextItems, &m_apCloseItems}) {
        for (VXSkinItem* pItem : *papItems)
            if (pItem && m_pHost)
                m_pHost->RemoveItemChild(pItem);
        papItems->clear();
    }
}

// Walks from left to right with x as the button's left edge and cx as the position inside it:
// margin, image, text, close box, state image, margin. Returns the right edge of the last button,
// or the row's left edge when there are none. With bPlace false nothing is stored, so Layout can
// use it purely for measuring.
int VXBorderRow::LayoutPass(const std::vector<int>& anTextWidths, bool bPlace)
{
    const SMetrics m = ReadMetrics();
    const VXRect& rcRow = GetRect();
    const int nCount = GetButtonCount();
    // A row 30 high with a strip of 4 gives buttons 24 high. They start at 0 with the strip at the
    // bottom and at 3 with it on top, where they cover the strip's last line.
    const int nHeight = rcRow.Height() - m_nBorderHeight - 2;
    const int nTop = borderAtBottom ? rcRow.top : rcRow.top + m_nBorderHeight - 1;
    int x = leftMargin + rcRow.left - (overlapFirstButton ? m.nOverlapLeft : 0);
    int nRight = rcRow.left;
    for (int i = 0; i < nCount; ++i) {
        VXBorderRowButton& button = *m_aButtons[static_cast<size_t>(i)];
        const bool bCurrent = i == current;
        const int nTextLeft = i == 0 ? m.nFirstTextOffset : m.nOverlapRight;
        // No neighbour follows the last button, so it can do without the extra overlap on its
        // right when MakeFinalItemSameWidth is 0.
        const int nRightOverlap = i == nCount - 1 && !m.bFinalSameWidth ? 0 : m.nOverlapLeft;
        const VXSize image = BorderRowItemSize(button.imageSection, button.imageItem.View());
        // With the strip at the bottom the current button takes the first pair and the others the
        // second; with the strip on top it is the other way round.
        const bool bSame = bCurrent == (borderAtBottom != 0);
        const VXSize state = BorderRowItemSize(bSame ? stateSectionSame : stateSectionOther,
                                               (bSame ? stateItemSame : stateItemOther).View());
        const VXSize close = button.closable && bCurrent ? BorderRowItemSize(section, u"Close") : VXSize(0, 0);
        auto centred = [&](int nLeft, VXSize size) {
            const int nY = nTop + (nHeight - size.cy) / 2;
            return VXRect(nLeft, nY, nLeft + size.cx, nY + size.cy);
        };
        int cx = x + m.nMarginLeft + nTextLeft;
        const VXRect rcImage = centred(cx, image);
        cx += image.cx + (image.cx > 0 ? m.nImageToText : 0);
        const int nText = std::max(0, anTextWidths[static_cast<size_t>(i)]);
        VXRect rcText(cx, nTop, cx + nText, nTop + nHeight);
        cx += nText;
        const VXRect rcClose = close.cx > 0 ? centred(cx, close) : VXRect();
        cx += close.cx;
        const VXRect rcState = state.cx > 0 ? centred(cx, state) : VXRect();
        cx += state.cx + m.nMarginRight + nRightOverlap;
        const VXRect rcButton(x, nTop, cx, nTop + nHeight);
        nRight = rcButton.right;
        // Take overlaps of 10 left and 4 right, the other metrics at their defaults, a row
        // starting at 0 and a first text of 50 without pictures. The button starts at -10, its
        // text runs from 6 to 56, and it ends at 56 + 8 + 10 = 74. The next one starts at 74 - 4 -
        // 10 = 60, so the two share 14 pixels.
        x = cx - m.nOverlapRight - m.nOverlapLeft;
        if (!bPlace)
            continue;
        button.index = i;
        button.rcButton = rcButton;
        button.rcImage = image.cx > 0 ? rcImage : VXRect();
        button.rcClose = rcClose;
        button.rcStateImage = rcState;
        // Only the text is shifted; the image, close box and state image stay centred. The extra
        // pixel down goes to the current button with the strip at the bottom, and to the others
        // with it on top.
        const int nShiftY = bCurrent == (borderAtBottom != 0) ? 1 : 0;
        rcText.OffsetRect(button.textShiftX + textOffset.x, nShiftY + textOffset.y);
        button.rcText = rcText;
    }
    return nRight;
}

// Removes the items of the previous layout, then measures, fits and places again. An empty
// rectangle returns before that, so the earlier items and button rectangles stay as they were.
void VXBorderRow::Layout()
{
    if (GetRect().IsRectEmpty())
        return;
    RemovePlacedItems();
    const bool bValidCurrent = current >= 0 && current < GetButtonCount();
    m_nBorderHeight = bValidCurrent ? BorderRowItemSize(section, u"BorderRow").cy : 0;

    std::vector<int> anNatural;
    {
        VXBorderRowText measure(fontScaleX, fontScaleY);
        for (int i = 0; i < GetButtonCount(); ++i) {
            const VXBorderRowButton& button = *m_aButtons[static_cast<size_t>(i)];
            if (button.fixedTextWidth >= 0) {
                anNatural.push_back(button.fixedTextWidth);
                continue;
            }
            measure.SetString(u"Text", button.text);
            // The arrow appears only on the current button, so text widths depend on current and a
            // change of it needs a new layout.
            measure.SetInt(u"Draw Drop Arrow", button.hasMenu && i == current ? 1 : 0);
            anNatural.push_back(measure.MeasureTextWidth());
        }
    }
    std::vector<int> anWidths = anNatural;
    if (maximumWidth > 0 && !anNatural.empty()) {
        const SMetrics m = ReadMetrics();
        // With all texts at 0 the pass yields what margins, pictures and overlaps take. Two bare
        // buttons with default metrics and no left margin need 24 + 16 = 40, so a maximumWidth of
        // 200 leaves 160 for the texts.
        const int nFrames = LayoutPass(std::vector<int>(anNatural.size(), 0), false) - GetRect().left;
        const int nSpace = maximumWidth - (overlapFirstButton ? 0 : m.nOverlapLeft) - leftMargin - m.nOverlapRight -
                           nFrames;
        anWidths = BorderRowFitWidths(anNatural, nSpace, bValidCurrent ? current : -1);
        // The first try spares the current button's text. If the others cannot give up enough, the
        // second try lets it shrink too.
        if (std::accumulate(anWidths.begin(), anWidths.end(), 0) > nSpace)
            anWidths = BorderRowFitWidths(anNatural, nSpace, -1);
    }
    // This comes after the fitting, so the first button's fitted width counts for the whole row,
    // even where another text is longer.
    if (uniformWidth && !anWidths.empty())
        std::fill(anWidths.begin(), anWidths.end(), anWidths.front());
    LayoutPass(anWidths, true);

    // Without a host the rectangles are still stored for painting and hit tests; only the child
    // items are left out.
    if (!m_pHost)
        return;
    for (int i = 0; i < GetButtonCount(); ++i) {
        const VXBorderRowButton& button = *m_aButtons[static_cast<size_t>(i)];
        auto* pText = new VXBorderRowText(fontScaleX, fontScaleY);
        pText->SetString(u"Text", button.text);
        pText->SetInt(u"Text Color", static_cast<int>(i == current ? button.currentTextColour : button.textColour));
        if (button.hasMenu && i == current) {
            pText->SetInt(u"Draw Drop Arrow", 1);
            pText->SetInt(u"Has Auto Show Menu", 1);
        }
        pText->SetRect(button.rcText);
        m_pHost->AddChild(VXWndRef::FromItem(pText));
        m_apTextItems.push_back(pText);
        VXSkinItem* pClose = nullptr;
        if (!button.rcClose.IsRectEmpty()) {
            pClose = new VXBorderRowImage(section, CWString(u"Close"));
            pClose->SetRect(button.rcClose);
            m_pHost->AddChild(VXWndRef::FromItem(pClose));
        }
        // Null is stored too, so that index i means the same button in both item lists.
        m_apCloseItems.push_back(pClose);
    }
}

bool VXBorderRow::IsCloseItem(const VXSkinItem* pItem) const
{
    return pItem && std::find(m_apCloseItems.begin(), m_apCloseItems.end(), pItem) != m_apCloseItems.end();
}

VXSize VXBorderRow::GetIdealSize(int nWidth) const
{
    // The right edge comes from the last layout, so a button added since then is not yet measured.
    const int nRight = m_aButtons.empty() ? 0 : m_aButtons.back()->rcButton.right - GetRect().left;
    return VXSize(nWidth + nRight,
                  BorderRowItemSize(section, u"Button").cy + BorderRowItemSize(section, u"BorderRow").cy);
}

VXRect VXBorderRow::GetContentRect() const
{
    VXRect rc = GetRect();
    rc.left += GetIdealSize(0).cx;
    // The strip takes space only while a valid button is current, in line with Layout, which sets
    // its height to 0 otherwise.
    if (current >= 0 && current < GetButtonCount()) {
        if (borderAtBottom)
            rc.bottom -= m_nBorderHeight;
        else
            rc.top += m_nBorderHeight;
    }
    return rc;
}

VXRect VXBorderRow::GetTextRect(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetButtonCount() ? m_aButtons[static_cast<size_t>(nIndex)]->rcText : VXRect();
}

// Later entries cover earlier ones. Four buttons with current at 1 give 3, 2, 0, 1.
std::vector<int> VXBorderRow::GetDrawingOrder() const
{
    std::vector<int> anOrder;
    for (int i = GetButtonCount() - 1; i >= 0; --i)
        if (i != current)
            anOrder.push_back(i);
    if (current >= 0 && current < GetButtonCount())
        anOrder.push_back(current);
    return anOrder;
}

// Gives the state of the "Button" item to draw: 1 for the current button, 2 for another one under
// the pointer, 0 for the rest. The index must be valid.
int VXBorderRow::ButtonState(int nIndex, VXPoint ptCursor) const
{
    if (nIndex == current)
        return 1;
    return VXRect::PtInRect(&m_aButtons[static_cast<size_t>(nIndex)]->rcButton, ptCursor.x, ptCursor.y) ? 2 : 0;
}

int VXBorderRow::HitTestButton(VXPoint pt) const
{
    const VXRect& rcRow = GetRect();
    const CVXSkinItem* pButtonItem = BorderRowSkinItem(section, u"Button");
    int nFound = -1;
    // The loop does not stop at the first hit: a later button lies on top, so the last hit wins.
    for (const int i : GetDrawingOrder()) {
        const VXBorderRowButton& button = *m_aButtons[static_cast<size_t>(i)];
        if (!VXRect::PtInRect(&button.rcButton, pt.x, pt.y))
            continue;
        if (!pButtonItem) {
            nFound = i;
            continue;
        }
        SBorderRowCanvas canvas;
        if (!canvas.Make(rcRow.Width(), rcRow.Height()))
            continue;
        VXRect rcLocal = button.rcButton;
        rcLocal.OffsetRect(-rcRow.left, -rcRow.top);
        pButtonItem->Draw(canvas.image.GetDC(), rcLocal.ToRECT(), ButtonState(i, pt), 255);
        // The top byte is the alpha value. Where it is 0 the face left the point transparent, and
        // a button found further down keeps the hit.
        if (canvas.Pixel(pt.x - rcRow.left, pt.y - rcRow.top) >> 24)
            nFound = i;
    }
    return nFound;
}

int VXBorderRow::OnClick(VXPoint pt)
{
    const int nIndex = HitTestButton(pt);
    // A click beside the buttons counts only with allowNoCurrent, and then sets current to -1.
    if (nIndex < 0 && !allowNoCurrent)
        return 0;
    if (nIndex == current)
        return 0;
    current = nIndex;
    // The new current button can gain an arrow or a close box and the strip can come or go, so
    // widths and items are made anew.
    Layout();
    return 1;
}

void VXBorderRow::DrawButtonFace(HDC hDC, const VXRect& rc, int nIndex, VXPoint ptCursor) const
{
    if (const CVXSkinItem* pButtonItem = BorderRowSkinItem(section, u"Button")) {
        pButtonItem->Draw(hDC, rc.ToRECT(), ButtonState(nIndex, ptCursor), 255);
        return;
    }
    const HBRUSH hBrush = CreateSolidBrush(nIndex == current ? RGB(255, 255, 255) : RGB(224, 224, 224));
    const RECT rcFill = rc.ToRECT();
    FillRect(hDC, &rcFill, hBrush);
    DeleteObject(hBrush);
}

void VXBorderRow::PaintButtonFace(HDC hDC, int nIndex, VXPoint ptOrigin) const
{
    if (!hDC || nIndex < 0 || nIndex >= GetButtonCount())
        return;
    VXRect rc = m_aButtons[static_cast<size_t>(nIndex)]->rcButton;
    rc.OffsetRect(-ptOrigin.x, -ptOrigin.y);
    // The point stands for no pointer, so a button that does not cover it is drawn without the
    // hover state.
    DrawButtonFace(hDC, rc, nIndex, VXPoint(-1, -1));
}

// Draws each button on its own transparent canvas, blends that onto the target and puts the
// pictures on top before the next button follows. A later button therefore covers the pictures of
// an earlier one as well. The texts are drawn by the items in the host; only their colour is set
// here.
void VXBorderRow::Paint(VXDrawContext& dc, VXPoint ptCursor, int)
{
    const VXRect& rcRow = GetRect();
    const HDC hTarget = dc.GetDC();
    if (!GetInt(u"Visible", 1) || rcRow.IsRectEmpty() || !hTarget)
        return;
    VXRect rcStrip(0, 0, rcRow.Width(), rcRow.Height());
    if (borderAtBottom)
        rcStrip.top = rcStrip.bottom - m_nBorderHeight;
    else
        rcStrip.bottom = rcStrip.top + m_nBorderHeight;
    const CVXSkinItem* pStripItem = BorderRowSkinItem(section, u"BorderRow");
    for (const int i : GetDrawingOrder()) {
        const VXBorderRowButton& button = *m_aButtons[static_cast<size_t>(i)];
        const bool bCurrent = i == current;
        if (static_cast<size_t>(i) < m_apTextItems.size() && m_apTextItems[static_cast<size_t>(i)])
            m_apTextItems[static_cast<size_t>(i)]->SetInt(
                u"Text Color", static_cast<int>(bCurrent ? button.currentTextColour : button.textColour));
        SBorderRowCanvas canvas;
        if (!canvas.Make(rcRow.Width(), rcRow.Height()))
            return;
        const HDC hCanvas = canvas.image.GetDC();
        VXRect rcLocal = button.rcButton;
        rcLocal.OffsetRect(-rcRow.left, -rcRow.top);
        // The strip goes down with the current button, the last in the order, so it lies over the
        // other buttons and under the current face.
        if (bCurrent && m_nBorderHeight > 0) {
            if (pStripItem) {
                pStripItem->Draw(hCanvas, rcStrip.ToRECT(), 0, 255);
            } else {
                const HBRUSH hBrush = CreateSolidBrush(RGB(128, 128, 128));
                const RECT rc = rcStrip.ToRECT();
                FillRect(hCanvas, &rc, hBrush);
                DeleteObject(hBrush);
            }
        }
        DrawButtonFace(hCanvas, rcLocal, i, ptCursor);
        GdiFlush();
        AlphaBlend(hTarget, rcRow.left, rcRow.top, rcRow.Width(), rcRow.Height(), hCanvas, 0, 0, rcRow.Width(),
                   rcRow.Height(), BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});

        if (!button.rcImage.IsRectEmpty()) {
            if (drawImages) {
                // An image with a single state uses state 0 for the current button too, as the
                // state is capped at the count less one.
                if (const CVXSkinItem* pImage = BorderRowSkinItem(button.imageSection, button.imageItem.View()))
                    pImage->Draw(hTarget, button.rcImage.ToRECT(),
                                 std::min(pImage->GetStateCount() - 1, bCurrent ? 1 : 0), 255);
            } else if (imagePainter) {
                imagePainter->DrawButtonImage(hTarget, button.rcImage, button.values[0]);
            }
        }
        if (!button.rcStateImage.IsRectEmpty()) {
            // The choice has to match the one in LayoutPass, which sized the rectangle for that
            // same item.
            const bool bSame = bCurrent == (borderAtBottom != 0);
            if (const CVXSkinItem* pState = BorderRowSkinItem(bSame ? stateSectionSame : stateSectionOther,
                                                              (bSame ? stateItemSame : stateItemOther).View()))
                pState->Draw(hTarget, button.rcStateImage.ToRECT(), 0, 255);
        }
    }
}
