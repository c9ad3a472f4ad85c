/*
 * Draws one line of text with an optional label column in front, an image and a drop arrow, all
 * driven by the item's named properties. EnsureFont turns the properties into m_font and
 * m_cachedFont, and MeasureInFont then measures in that font, so EnsureFont has to run first
 * whenever a property or the hover state may have changed. Paint lays out the label, then the text
 * with image and arrow, and clips or scrolls what does not fit. The label borrows the same font
 * members at a different scale, so label and text each build their font before use.
 */
#include "ui/framework/SkinTextItem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/Text.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/framework/SkinItems.h"
#include "ui/framework/SkinMetrics.h"

namespace {

constexpr const char16_t* kTextSizeScale = u"Text Size Scale";

LOGFONTW TextItemDefaultFont()
{
    LOGFONTW logFont{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    // A weight of 0 means "don't care" to GDI and would stay 0 under any weight scale, so it
    // becomes a real weight before it is multiplied.
    if (logFont.lfWeight == 0)
        logFont.lfWeight = FW_NORMAL;
    return logFont;
}

COLORREF TextItemColour(COLORREF cr, int nProductColour)
{
    return cr == CLR_INVALID ? static_cast<COLORREF>(GetProductInfoInt(nProductColour)) : cr;
}

// Returns an empty size when there is no image list or the index is negative; Paint takes a width
// of 0 as "no image".
VXSize TextItemImageSize(const VXSkinItem& item)
{
    const auto hImages = static_cast<HIMAGELIST>(item.GetPointer(u"Image"));
    if (!hImages || item.GetInt(u"Image Index", 0) < 0)
        return VXSize();
    int cx = 0;
    int cy = 0;
    ImageList_GetIconSize(hImages, &cx, &cy);
    return VXSize(cx, cy);
}

// Sets the size scale for a while (the label's) and puts it back.
class CTextItemScaleScope {
public:
    // Only the property is put back at the end of the scope. A font built meanwhile stays in the
    // item, so the next user must call EnsureFont again.
    CTextItemScaleScope(VXSkinItem& item, int nScale) : m_item(item), m_nSaved(item.GetInt(kTextSizeScale, 100))
    {
        m_item.SetInt(kTextSizeScale, nScale);
    }
    ~CTextItemScaleScope() { m_item.SetInt(kTextSizeScale, m_nSaved); }
    CTextItemScaleScope(const CTextItemScaleScope&) = delete;
    CTextItemScaleScope& operator=(const CTextItemScaleScope&) = delete;

private:
    VXSkinItem& m_item;
    int m_nSaved;
};

} // namespace

CSkinTextItem::CSkinTextItem(const CWString& strText, bool bDropArrow, bool bEnabled, unsigned nDrawFlags,
                             COLORREF crText, COLORREF crHighlight, int nSizeScale, int nWeightScale)
{
    SetString(u"Text", strText);
    SetInt(u"Draw Drop Arrow", bDropArrow ? 1 : 0);
    SetInt(u"Enabled", bEnabled ? 1 : 0);
    SetInt(u"Text Draw Flags", static_cast<int>(nDrawFlags));
    SetInt(u"Text Color", static_cast<int>(TextItemColour(crText, kSkinTextDefaultColour)));
    SetInt(u"Text Hilight Color", static_cast<int>(TextItemColour(crHighlight, kSkinTextDefaultHighlight)));
    SetInt(kTextSizeScale, nSizeScale);
    SetInt(u"Text Weight Scale", nWeightScale);
    SetInt(u"Text Italic", 0);
}

CWString CSkinTextItem::GetDisplayText() const
{
    const CWString strText = GetString(u"Text");
    return GetInt(u"Translate", 0) ? Translate(strText) : strText;
}

int CSkinTextItem::EnsureFont(bool bHovered)
{
    const bool bEnabled = GetInt(u"Enabled", 1) != 0;
    bool bUnderline = GetInt(u"Text Underline", bEnabled ? 1 : 0) != 0;
    // This property overrides "Text Underline" altogether: the underline then depends on hovering
    // alone.
    if (GetInt(u"Text Underline On Mouse Over", 0))
        bUnderline = bHovered;
    const LOGFONTW defaultFont = TextItemDefaultFont();
    const int nDefaultHeight = defaultFont.lfHeight;
    int nSizeScale = GetInt(kTextSizeScale, 100);
    // With a default font height of 12, a scale of -24 becomes 200. The result is written back, so
    // later reads see an ordinary percentage; inside a CTextItemScaleScope that written value is
    // dropped again when the scope ends.
    if (nSizeScale < 0 && nDefaultHeight != 0) {
        // An absolute size: the percentage that a font of that size has of the default font.
        nSizeScale = std::abs(static_cast<int>(static_cast<long long>(-nSizeScale) * 100 / std::abs(nDefaultHeight)));
        SetInt(kTextSizeScale, nSizeScale);
    }
    LOGFONTW logFont = defaultFont;
    logFont.lfHeight = static_cast<LONG>(static_cast<long long>(nDefaultHeight) * nSizeScale / 100);
    logFont.lfWeight = static_cast<LONG>(static_cast<long long>(defaultFont.lfWeight) *
                                         GetInt(u"Text Weight Scale", 100) / 100);
    logFont.lfItalic = GetInt(u"Text Italic", 0) ? 1 : 0;
    logFont.lfUnderline = bUnderline ? 1 : 0;
    // The whole description is compared, so a hover that changes the underline also makes a new
    // font, while an unchanged repaint keeps the old one.
    if (m_font.Get() && std::memcmp(&logFont, &m_cachedFont, sizeof(logFont)) == 0)
        return 1;
    m_font.CreateFontIndirect(logFont);
    m_cachedFont = logFont;
    ++m_nFontBuilds;
    return 1;
}

int CSkinTextItem::GetFontScale()
{
    EnsureFont(false);
    const int nDefault = std::abs(static_cast<int>(TextItemDefaultFont().lfHeight));
    if (nDefault <= 0)
        return 100;
    // The division comes first and truncates: a font of height 18 over a default of 12 gives 100,
    // and one of 24 gives 200.
    return std::abs(static_cast<int>(m_cachedFont.lfHeight)) / nDefault * 100;
}

VXSize CSkinTextItem::MeasureText(const CWString& strText)
{
    EnsureFont(false);
    return MeasureInFont(strText);
}

// Relies on m_cachedFont describing m_font, so the caller must have run EnsureFont for the state
// it wants. The font is part of the key: the same text at another scale, weight or underline is a
// separate entry.
VXSize CSkinTextItem::MeasureInFont(const CWString& strText)
{
    for (const SMeasuredText& kept : m_aMeasured) {
        if (kept.bValid && kept.strText == strText && std::memcmp(&kept.font, &m_cachedFont, sizeof(kept.font)) == 0)
            return kept.size;
    }
    // Slots are reused in turn, so a miss overwrites the entry that was measured longest ago,
    // whether or not it was read since.
    SMeasuredText& slot = m_aMeasured[m_nNextMeasured];
    m_nNextMeasured = (m_nNextMeasured + 1) % m_aMeasured.size();
    slot.strText = strText;
    slot.font = m_cachedFont;
    slot.size = MeasureWindowText(strText.View(), m_font.GetFont(), kTextNoClip, kMeasureUnlimited);
    slot.bValid = true;
    ++m_nMeasures;
    return slot.size;
}

int CSkinTextItem::GetLabelWidth(bool bWithGaps)
{
    const CWString strLabel = GetString(u"Text Label");
    if (strLabel.IsEmpty())
        return 0;
    // A fixed width is taken as it stands, without measuring and without scaling.
    int nWidth = GetInt(u"Text Label Width", 0);
    if (nWidth == 0) {
        // The label's scale is relative to the text's: a label at 80 on an item at 150 is measured
        // at 120.
        const int nScale = GetInt(u"Text Label Size Scale", 100) * GetInt(kTextSizeScale, 100) / 100;
        CTextItemScaleScope scope(*this, nScale);
        nWidth = MeasureText(strLabel).cx;
    }
    if (bWithGaps)
        nWidth += GetInt(u"Text Label Left Gap", 0) + GetInt(u"Text Label Right Gap", 0);
    return nWidth;
}

VXSize CSkinTextItem::GetSize()
{
    VXSize size = MeasureText(GetDisplayText());
    size.cx += GetLabelWidth(true);
    if (GetInt(u"Draw Drop Arrow", 1))
        size.cx += kSkinTextArrowWidth;
    return size;
}

int CSkinTextItem::GetCursor(VXPoint)
{
    return GetInt(u"Enabled", 1) && GetInt(u"Visible", 1) ? kVXCursorHandId : 0;
}

// Draws the optional grid first, since its fills would cover the label, and then the label itself.
// It leaves the label's font in m_font, which is why Paint calls EnsureFont again afterwards.
int CSkinTextItem::PaintLabel(HDC hDC, COLORREF crText, bool bHovered)
{
    const VXRect& rc = GetRect();
    const CWString strLabel = GetString(u"Text Label");
    const int nLabelScale = GetInt(u"Text Label Size Scale", 100);
    CTextItemScaleScope scope(*this, nLabelScale * GetInt(kTextSizeScale, 100) / 100);
    EnsureFont(bHovered);
    const VXSize measured = MeasureInFont(strLabel);
    const int nFixedWidth = GetInt(u"Text Label Width", 0);
    const int nLeft = rc.left + GetInt(u"Text Label Left Gap", 0);
    // A label smaller than the text is moved down 2 pixels.
    const int nTop = rc.top + (nLabelScale < 100 ? 2 : 0);
    const VXRect rcCell(nLeft, nTop, nLeft + (nFixedWidth ? nFixedWidth : measured.cx), nTop + measured.cy);
    const int nRightGap = GetInt(u"Text Label Right Gap", 0);
    const int nLabelFill = GetInt(u"Text Label Grid Color Label", -1);
    const int nBorder = GetInt(u"Text Label Grid Color Border", -1);
    // The grid needs both the label fill and the border colour; the text side's fill is optional
    // on top of that. The columns part halfway through the right gap: a label cell ending at 60
    // with a gap of 8 splits at 64, so the label side fills up to 64 with its border line in
    // column 63, and the text side starts at 65.
    if (nLabelFill != -1 && nBorder != -1) {
        const int nSplit = rcCell.right + nRightGap / 2;
        FillSolidRect(hDC, VXRect(rc.left, rc.top, nSplit, rc.bottom), static_cast<COLORREF>(nLabelFill));
        FillSolidRect(hDC, VXRect(nSplit - 1, rc.top, nSplit, rc.bottom), static_cast<COLORREF>(nBorder));
        FillSolidRect(hDC, VXRect(rc.left, rc.bottom - 1, nSplit, rc.bottom), static_cast<COLORREF>(nBorder));
        FillSolidRect(hDC, VXRect(nSplit + 1, rc.bottom - 1, rc.right, rc.bottom), static_cast<COLORREF>(nBorder));
        const int nTextFill = GetInt(u"Text Label Grid Color Text", -1);
        if (nTextFill != -1)
            FillSolidRect(hDC, VXRect(nSplit + 1, rc.top, rc.right, rc.bottom), static_cast<COLORREF>(nTextFill));
    }
    const auto nLabelColour = static_cast<COLORREF>(GetInt(u"Text Label Color", static_cast<int>(crText)));
    DrawSkinText(hDC, strLabel.View(), rcCell, static_cast<unsigned>(GetInt(u"Text Draw Flags", 0)), m_font.GetFont(),
                 nLabelColour);
    const int nTextLeft = rcCell.right + nRightGap;
    // Capped at the item's right edge, so a label that is too wide leaves an empty text area and
    // not one of negative width.
    return nTextLeft < rc.right ? nTextLeft : rc.right;
}

void CSkinTextItem::PaintArrow(HDC hDC, const VXRect& rcArrow, COLORREF cr) const
{
    const int nCentreY = rcArrow.top + rcArrow.Height() / 2;
    const int nLeft = rcArrow.left + 2;
    // Four rows of 7, 5, 3 and 1 pixels, each indented one more than the last, form a triangle
    // pointing down. Starting 2 pixels in, the widest row leaves 2 pixels on the right of the 11
    // pixel box.
    for (int i = 0; i < 4; ++i) {
        const int nLength = 7 - 2 * i;
        FillSolidRect(hDC, VXRect(nLeft + i, nCentreY - 1 + i, nLeft + i + nLength, nCentreY + i), cr);
    }
}

void CSkinTextItem::Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags)
{
    const HDC hDC = dc.GetDC();
    const VXRect rc = GetRect();
    if (!hDC || rc.IsRectEmpty() || GetInt(u"Visible", 1) == 0)
        return;
    CWString strText = GetDisplayText();
    // Trailing control characters, such as line breaks, would otherwise count in the measured
    // width and be drawn.
    while (strText.GetLength() > 0 && strText[strText.GetLength() - 1] < 32)
        strText = strText.Left(strText.GetLength() - 1);
    const bool bHasLabel = GetString(u"Text Label").IsNotEmpty();
    if (strText.IsEmpty() && !bHasLabel)
        return;
    // A non-zero nFlags counts as hovered even when the cursor is elsewhere; a disabled item is
    // never hovered.
    const bool bHovered = GetInt(u"Enabled", 1) != 0 && (HitTest(ptCursor, false) || nFlags != 0);
    const auto crText = static_cast<COLORREF>(GetInt(bHovered ? u"Text Hilight Color" : u"Text Color", 0xFFFFFF));
    VXRect rcArea = rc;
    if (bHasLabel)
        rcArea.left = PaintLabel(hDC, crText, bHovered);
    if (strText.IsEmpty())
        return;

    // Needed even after an earlier call: PaintLabel may have left the label's font in place.
    EnsureFont(bHovered);
    auto nDrawFlags = static_cast<unsigned>(GetInt(u"Text Draw Flags", 0));
    const VXSize measured = MeasureInFont(strText);
    VXRect rcText(rcArea.left, rcArea.top, rcArea.left + measured.cx, rcArea.top + measured.cy);
    // The vertical position is worked out here and its flag cleared, so that DrawSkinText does not
    // apply it a second time. Text taller than the item is cut to the item: 30 pixels centred in
    // 20 would run from -5 to 25 and is limited to 0 to 20.
    if (nDrawFlags & kSkinTextCentreV) {
        rcText.top = rc.top + (rc.Height() - measured.cy) / 2;
        nDrawFlags &= ~kSkinTextCentreV;
    } else if (nDrawFlags & kSkinTextBottom) {
        rcText.top = rc.bottom - measured.cy;
        nDrawFlags &= ~kSkinTextBottom;
    }
    rcText.bottom = rcText.top + measured.cy;
    rcText.top = std::max(rcText.top, rc.top);
    rcText.bottom = std::min(rcText.bottom, rc.bottom);

    const int nArrow = GetInt(u"Draw Drop Arrow", 1) ? kSkinTextArrowWidth : 0;
    const VXSize image = TextItemImageSize(*this);
    int nShown = measured.cx;
    VXRect rcImage;
    VXRect rcArrow;
    // Image, text and arrow are aligned as one block, and only the text gives way when space is
    // short. In an area of 100 with an image of 16 and the arrow's 11, a text of 120 is cut to 73;
    // a text of 40 makes a block of 67, which starts at 33 when right aligned. The horizontal
    // flags are cleared because the block is already placed.
    if (nArrow || image.cx) {
        nShown = std::max(0, std::min(measured.cx, rcArea.Width() - nArrow - image.cx));
        const int nBlock = image.cx + nShown + nArrow;
        int x = rcArea.left;
        if (nDrawFlags & kSkinTextCentreH)
            x = rcArea.left + (rcArea.Width() - nBlock) / 2;
        else if (nDrawFlags & kSkinTextRight)
            x = rcArea.right - nBlock;
        nDrawFlags &= ~(kSkinTextCentreH | kSkinTextRight);
        rcImage = VXRect(x, rc.top + (rc.Height() - image.cy) / 2, x + image.cx, rc.top + (rc.Height() + image.cy) / 2);
        rcText.left = rcImage.right;
        rcText.right = rcText.left + nShown;
        rcArrow = VXRect(rcText.right, rcText.top, rcText.right + nArrow, rcText.bottom);
    } else {
        // Without image or arrow the text gets the full area and keeps its horizontal flags, so
        // DrawSkinText does the aligning.
        nShown = std::min(measured.cx, rcArea.Width());
        rcText.left = rcArea.left;
        rcText.right = rcArea.right;
    }

    int nOverflow = measured.cx - nShown;
    const int nSaved = SaveDC(hDC);
    // The clip keeps overflowing text off the label, image and arrow. It must be gone again before
    // those last two are drawn, as they lie outside the text rectangle.
    IntersectClipRect(hDC, rcText.left, rcText.top, rcText.right, rcText.bottom);
    if (nOverflow > 0 && GetInt(u"Text Scroll Enabled", 0)) {
        if (GetInt(u"Text Scroll Mode", 0) == 1) {
            const CWString strFirst = strText + kSkinTextScrollJoint;
            // In this mode the scroll distance is the first copy plus the joint, so at position
            // 1.0 the second copy stands exactly where the first began and the jump back to 0 does
            // not show.
            nOverflow = MeasureInFont(strFirst).cx;
            strText = strFirst + strText;
        }
        // An overflow of 60 at position 0.5 moves the text 30 pixels left. The rectangle is
        // widened by the overflow to hold the whole text, and centring is dropped because it would
        // shift the start.
        const auto nOffset = static_cast<int>(nOverflow * GetDouble(u"Text Scroll Position", 0.0));
        const VXRect rcScrolled(rcText.left - nOffset, rcText.top, rcText.right + nOverflow, rcText.bottom);
        DrawSkinText(hDC, strText.View(), rcScrolled, nDrawFlags & ~kSkinTextCentreH, m_font.GetFont(), crText);
    } else {
        DrawSkinText(hDC, strText.View(), rcText, nDrawFlags, m_font.GetFont(), crText);
    }
    RestoreDC(hDC, nSaved);
    if (image.cx)
        ImageList_Draw(static_cast<HIMAGELIST>(GetPointer(u"Image")), GetInt(u"Image Index", 0), hDC, rcImage.left,
                       rcImage.top, ILD_TRANSPARENT);
    // The arrow is left out when fewer than 3 pixels of its box fall inside the item.
    if (nArrow && rcArrow.left + 3 <= rc.right)
        PaintArrow(hDC, rcArrow, crText);
}
