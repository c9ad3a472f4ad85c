/*
 * Turns a cell record into rectangles, pixels and hit-test answers. A caller resets the record,
 * fills it and sets its cell rectangle; LayoutCell then divides that rectangle between check box,
 * image and text. Painting, tips and hit tests start from the same layout, so the mouse meets a
 * part where it was drawn. Drawing and the text rectangle also share one preparation step, which
 * picks the text, translates it and marks find matches. No state is kept between calls: what the
 * routines share is the record and the list it points to.
 */
#include "ui/framework/lists/ListCell.h"

#include <algorithm>

#include "core/TextCleanup.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/lists/ListCtrl.h"

namespace {

constexpr int kListCellBoxGap = 3;
constexpr int kListCellImageGap = 4;
constexpr int kListCellImageInset = 2;
constexpr int kListCellTextLeft = 5;
constexpr int kListCellTextRight = 3;
constexpr int kListCellDefaultImage = 16;
// The same bit as kVXCellTextEllipsis, so prepared text that does not fit ends in an ellipsis even
// when the cell did not ask for one.
constexpr uint32_t kListCellDrawFlag = 0x10000;
// Product settings of the find highlight (0x00BBGGRR).
constexpr int kListCellFindTextSetting = 26;
constexpr int kListCellFindBackSetting = 30;

VXRect ListCellItemRect(VXListCtrl& list, int nItem)
{
    VXViewItem* pItem = list.GetItemByIndex(nItem);
    // An index without an item gives an empty rectangle; LayoutCell then computes a zero-sized
    // check box from it instead of failing.
    if (!pItem)
        return VXRect();
    const VXItemRect rc = list.GetItemRect(pItem, 1, 1, 0);
    return VXRect(static_cast<int>(rc.left), static_cast<int>(rc.top), static_cast<int>(rc.right),
                  static_cast<int>(rc.bottom));
}

int ListCellImageCount(HIMAGELIST hList)
{
    return hList ? ImageList_GetImageCount(hList) : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The record

void InitCellInfo(VXListCellInfo& info, VXListCtrl* pList, int nItem, int nColumn)
{
    // The whole record is assigned, so an override text, font, colour or image left by the
    // previous cell cannot leak into this one. Painting reuses one record along a row and depends
    // on that.
    info = VXListCellInfo();
    info.pList = pList;
    info.nItem = nItem;
    info.nColumn = nColumn;
}

void ResetCellInfo(int nItem, int nColumn, VXListCellInfo& info)
{
    // The list pointer is passed by value, so it is read before InitCellInfo wipes the record it
    // comes from.
    InitCellInfo(info, info.pList, nItem, nColumn);
}

// Opacity goes back to 255 here, so a cell that wants a faded image must set nImageOpacity after
// this call. The strip count is at least 1 because GetCellImageSize divides by it.
void SetCellImage(VXListCellInfo& info, HIMAGELIST hImageList, int nImage, int nAlign, int bInteractive, int nStrips)
{
    info.hImageList = hImageList;
    info.nImage = nImage;
    info.nImageAlign = nAlign;
    info.bInteractive = bInteractive;
    info.nImageStrips = std::max(nStrips, 1);
    info.nImageOpacity = 255;
}

LOGFONTW* GetCellFont(VXListCellInfo& info, int bCreate)
{
    // A font handed out once is handed out again, so changes made through the pointer add up.
    // Changing it is not enough to have it drawn: the drawing and measuring code looks at
    // bFontSet, which the caller has to set.
    if (info.bFontSet || info.bFontFilled)
        return &info.font;
    if (!bCreate)
        return nullptr;
    const HFONT hFont = info.pList ? info.pList->GetFont() : nullptr;
    // With no list, no list font or a failed query, the stock GUI font fills the record, so a
    // creating call returns a pointer to a usable description.
    if (!hFont || !GetObjectW(hFont, sizeof(info.font), &info.font))
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(info.font), &info.font);
    info.bFontFilled = 1;
    return &info.font;
}

// An explicit size in the record wins, then the image list's icon size, then a 16 by 16 default
// for an image index without a list. An icon 64 wide with 4 strips counts as 16 wide, and the
// width does not drop below 1.
void GetCellImageSize(const VXListCellInfo& info, SIZE& size, int bWithMargin)
{
    size = SIZE{};
    if (info.nImageWidth > 0 && info.nImageHeight > 0) {
        size = SIZE{info.nImageWidth, info.nImageHeight};
    } else if (info.hImageList) {
        int cx = 0;
        int cy = 0;
        ImageList_GetIconSize(info.hImageList, &cx, &cy);
        size = SIZE{std::max(cx / std::max(info.nImageStrips, 1), 1), cy};
    } else if (info.nImage >= 0) {
        size = SIZE{kListCellDefaultImage, kListCellDefaultImage};
    }
    // The gap belongs to an image; a cell without one must not grow by 4 pixels when it is
    // measured.
    if (bWithMargin && size.cx > 0)
        size.cx += kListCellImageGap;
}

// ---------------------------------------------------------------------------------------
// Layout

void LayoutCell(VXListCellInfo& info, VXRect& rcCheck, VXRect& rcImage, VXRect& rcText, int nOffsetX, int nOffsetY)
{
    rcCheck = rcImage = rcText = VXRect();
    VXListCtrl* pList = info.pList;
    const VXRect& rcCell = info.rcCell;
    // nAdvance is the room taken from the cell's left edge by the check box and a left image,
    // nRightReserve the room a right image takes from the other side. The text gets what remains
    // between them.
    int nAdvance = 0;
    int nRightReserve = 0;
    if (!info.bNoImages && pList) {
        const HIMAGELIST hState = pList->GetImageList(kVXListImagesState);
        const bool bState = ListCellImageCount(hState) > 0;
        // The box belongs to column 0 and is placed from the item's rectangle, not the cell's.
        if (info.nColumn == 0) {
            const VXRect rcItem = ListCellItemRect(*pList, info.nItem);
            if ((pList->checkBoxArea && bState) || pList->rowImages || info.pImageObject) {
                // A square one pixel short of the row at top and bottom: a row 20 high gives a box
                // of 18, starting 1 below the row's top.
                const int nSize = std::max(rcItem.Height() - 2, 0);
                const int nTop = rcItem.top + (rcItem.Height() - nSize) / 2;
                rcCheck = VXRect(rcItem.left, nTop, rcItem.left + nSize, nTop + nSize);
                nAdvance = nSize + kListCellBoxGap;
            } else if (const HIMAGELIST hBoxes = pList->GetImageList(kVXListImagesCheckBoxes)) {
                int cx = 0;
                int cy = 0;
                ImageList_GetIconSize(hBoxes, &cx, &cy);
                // Check box glyphs keep their own size. With the row at 0 and a 16-pixel glyph the
                // box covers 2 to 18, nAdvance becomes 19, and text without an image starts at 19
                // + 5 = 24.
                const int nLeft = rcItem.left + kListCellImageInset;
                const int nTop = rcItem.top + (rcItem.Height() - cy) / 2;
                rcCheck = VXRect(nLeft, nTop, nLeft + cx, nTop + cy);
                nAdvance = cx + kListCellBoxGap;
            }
        }
        // An index alone is not enough: some list must be there to supply the picture, be it the
        // cell's own, the row images or a filled state list.
        if (info.nImage >= 0 && (info.hImageList || pList->rowImages || bState)) {
            SIZE size{};
            GetCellImageSize(info, size, 0);
            // A cell narrower than its image cuts the width, down to 0 for a collapsed cell, which
            // leaves an empty rectangle that is not drawn.
            size.cx = std::min<LONG>(size.cx, std::max(rcCell.Width(), 0));
            // The added 1 puts an odd spare pixel above the image: 16 in a cell of 19 leaves (19 -
            // 16 + 1) / 2 = 2 above and 1 below.
            const int nTop = rcCell.top + (rcCell.Height() - size.cy + 1) / 2;
            int nLeft = 0;
            switch (info.nImageAlign) {
            case 2:
                nLeft = rcCell.right - kListCellImageInset - size.cx;
                nRightReserve = size.cx + kListCellImageGap;
                break;
            case 1:
                nLeft = rcCell.left + (rcCell.Width() - size.cx) / 2;
                // A centred image reserves nothing, so the text rectangle is the same as without
                // it.
                break;
            default:
                nLeft = rcCell.left + kListCellImageInset + nAdvance;
                // Here nAdvance is replaced, not increased, because nLeft already contains it.
                // After a box advance of 19, a 16-pixel image starts at 21 and nAdvance becomes 21
                // + 16 + 4 = 41.
                nAdvance = nLeft + size.cx + kListCellImageGap - rcCell.left;
                break;
            }
            rcImage = VXRect(nLeft, nTop, nLeft + size.cx, nTop + size.cy);
        }
    }
    if (!rcCheck.IsRectEmpty())
        rcCheck.OffsetRect(nOffsetX, nOffsetY);
    if (!rcImage.IsRectEmpty())
        rcImage.OffsetRect(nOffsetX, nOffsetY);
    if (!info.bNoText) {
        const int nLeft = rcCell.left + nAdvance + kListCellTextLeft;
        const int nRight = rcCell.right - kListCellTextRight - nRightReserve;
        // Too little room leaves rcText empty, which the callers take as no text to draw, measure
        // or hit.
        if (nRight > nLeft)
            rcText = VXRect(nLeft, rcCell.top, nRight, rcCell.bottom);
    }
}

// ---------------------------------------------------------------------------------------
// Images

void DrawCellImages(const VXRect& rcCheck, VXListCellInfo& info, HDC hDC, const VXRect& rcImage, int nStateImage)
{
    VXListCtrl* pList = info.pList;
    if (!pList || !hDC)
        return;
    const HIMAGELIST hState = pList->GetImageList(kVXListImagesState);
    if (!rcCheck.IsRectEmpty()) {
        // The cell's own picture is stretched to the box, whatever its size; the lists below are
        // drawn at their icon size.
        if (info.pImageObject && info.pImageObject->GetDC()) {
            StretchBlt(hDC, rcCheck.left, rcCheck.top, rcCheck.Width(), rcCheck.Height(), info.pImageObject->GetDC(), 0,
                       0, info.pImageObject->GetWidth(), info.pImageObject->GetHeight(), SRCCOPY);
        } else if (pList->rowImages) {
            ImageList_Draw(pList->rowImages, nStateImage, hDC, rcCheck.left, rcCheck.top, ILD_TRANSPARENT);
        } else if (ListCellImageCount(hState) > 0) {
            ImageList_Draw(hState, nStateImage, hDC, rcCheck.left, rcCheck.top, ILD_TRANSPARENT);
        } else if (const HIMAGELIST hBoxes = pList->GetImageList(kVXListImagesCheckBoxes)) {
            VXViewItem* pItem = pList->GetItemByIndex(info.nItem);
            // The check bits are the glyph's index in the strip; an index without an item shows
            // glyph 0.
            ImageList_Draw(hBoxes, pItem ? pItem->GetCheckBits() : 0, hDC, rcCheck.left, rcCheck.top, ILD_TRANSPARENT);
        }
    }
    if (rcImage.IsRectEmpty())
        return;
    // The order of preference is the cell's own list, then the row images, then the state list.
    HIMAGELIST hSource = info.hImageList ? info.hImageList : pList->rowImages ? pList->rowImages : hState;
    if (!hSource)
        return;
    if (info.nImageOpacity >= 255) {
        ImageList_DrawEx(hSource, info.nImage, hDC, rcImage.left, rcImage.top, rcImage.Width(), rcImage.Height(),
                         CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
        return;
    }
    // Through a transparent image of its own, blended at the cell's opacity.
    VXPaintImage image;
    if (!image.SetSize(rcImage.Width(), rcImage.Height()))
        return;
    ImageList_DrawEx(hSource, info.nImage, image.GetDC(), 0, 0, rcImage.Width(), rcImage.Height(), CLR_NONE, CLR_NONE,
                     ILD_TRANSPARENT);
    // The constant alpha multiplies the image's own per-pixel alpha, so transparent parts stay
    // transparent and 128 shows the rest at about half strength. The clamp keeps a negative
    // opacity from wrapping round in the BYTE.
    BLENDFUNCTION blend{};
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = static_cast<BYTE>(std::clamp(info.nImageOpacity, 0, 255));
    blend.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(hDC, rcImage.left, rcImage.top, rcImage.Width(), rcImage.Height(), image.GetDC(), 0, 0, rcImage.Width(),
               rcImage.Height(), blend);
}

// ---------------------------------------------------------------------------------------
// Text

void GetCellText(const VXListCellInfo& info, CWString& strText)
{
    // An override counts even when it is empty, so a cell can show nothing without the list being
    // asked for its text.
    if (info.bUseTextOverride) {
        strText = info.strTextOverride;
        return;
    }
    strText.Empty();
    if (!info.pList)
        return;
    // The row record has column -1 and reads the text of column 0.
    if (VXViewItem* pItem = info.pList->GetItemByIndex(info.nItem))
        strText = info.pList->GetRowText(pItem, std::max(info.nColumn, 0));
}

CWString CellMarkupColour(COLORREF cr)
{
    // A COLORREF keeps red in its lowest byte, so red and blue change places: RGB(255, 128, 0) is
    // stored as 0x0080FF and written as FF8000.
    const uint32_t nRgb = (static_cast<uint32_t>(GetRValue(cr)) << 16) | (static_cast<uint32_t>(GetGValue(cr)) << 8) |
                          GetBValue(cr);
    char szHex[16] = {};
    snprintf(szHex, sizeof(szHex), "%X", nRgb);
    return CWString::FromUtf8(szHex);
}

CWString MarkCellFindMatches(const CWString& strText, const std::vector<CWString>& aWords, COLORREF crText,
                             COLORREF crBack)
{
    const CWString strOpen = CWString(u"<font color=\"#") + CellMarkupColour(crText) + CWString(u"\" bgcolor=\"#") +
                             CellMarkupColour(crBack) + CWString(u"\">");
    CWString strOut;
    // nPlain is the first character not yet copied out, nAt the place the next search starts. Both
    // move to the end of each match, so the spans cannot overlap or nest.
    int nPlain = 0;
    for (int nAt = 0; nAt < strText.GetLength();) {
        // The earliest match of any word from here; the longest of those starting there.
        int nBest = -1;
        int nBestLength = 0;
        for (const CWString& strWord : aWords) {
            // An empty word could match with length 0, and the loop would then stop advancing.
            if (strWord.IsEmpty())
                continue;
            const int nFound = strText.FindNoCase(strWord.View(), nAt);
            // With the words "a" and "ab" in "xabc" both match at 1, and the longer one is marked.
            if (nFound >= 0 &&
                (nBest < 0 || nFound < nBest || (nFound == nBest && strWord.GetLength() > nBestLength))) {
                nBest = nFound;
                nBestLength = strWord.GetLength();
            }
        }
        if (nBest < 0)
            break;
        // The pieces are escaped after the search, so a word such as "amp" is looked for in the
        // raw text and cannot hit the inside of an entity.
        CWString strBefore = strText.Mid(nPlain, nBest - nPlain);
        CWString strMatch = strText.Mid(nBest, nBestLength);
        EscapeHtmlEntities(strBefore);
        EscapeHtmlEntities(strMatch);
        strOut += strBefore;
        strOut += strOpen;
        strOut += strMatch;
        strOut += u"</font>";
        nAt = nPlain = nBest + nBestLength;
    }
    // Without a match this is the whole text, still escaped, because the caller flags the result
    // as markup either way.
    CWString strRest = strText.Right(strText.GetLength() - nPlain);
    EscapeHtmlEntities(strRest);
    strOut += strRest;
    return strOut;
}

int DrawMarkupText(HDC hDC, const CWString& strMarkup, const VXRect& rc, uint32_t nFlags, bool bMeasureOnly)
{
    std::vector<VXMarkupRun> aRuns;
    ParseMarkupRuns(strMarkup, aRuns);
    // The DC's current font is the base for the runs, so the caller selects its font before
    // calling.
    const HFONT hBase = static_cast<HFONT>(GetCurrentObject(hDC, OBJ_FONT));
    int nTotal = 0;
    // A first pass only measures, since centred and right-aligned text needs the full width before
    // its first run can be placed: 40 in a room of 100 starts 30 from the left when centred.
    for (const VXMarkupRun& run : aRuns)
        nTotal += DrawMarkupRun(hDC, run, 0, rc, hBase, true);
    if (bMeasureOnly)
        return nTotal;
    int x = rc.left;
    if (nFlags & kVXCellTextCentre)
        x = rc.left + (rc.Width() - nTotal) / 2;
    else if (nFlags & kVXCellTextRight)
        x = rc.right - nTotal;
    for (const VXMarkupRun& run : aRuns)
        x += DrawMarkupRun(hDC, run, x, rc, hBase, false);
    return nTotal;
}

namespace {

UINT ListCellDrawTextFormat(uint32_t nFlags)
{
    UINT nFormat = DT_NOPREFIX;
    if (nFlags & kVXCellTextCentre)
        nFormat |= DT_CENTER;
    if (nFlags & kVXCellTextRight)
        nFormat |= DT_RIGHT;
    if (nFlags & kVXCellTextVCentre)
        nFormat |= DT_VCENTER;
    if (nFlags & kVXCellTextSingleLine)
        nFormat |= DT_SINGLELINE;
    // The path form is tested first because prepared flags carry the plain ellipsis bit as well,
    // which would otherwise hide it.
    if (nFlags & kVXCellTextPathEllipsis)
        nFormat |= DT_PATH_ELLIPSIS;
    else if (nFlags & kVXCellTextEllipsis)
        nFormat |= DT_END_ELLIPSIS;
    return nFormat;
}

// The text to draw and its flags: translated, and with the find matches marked.
CWString ListCellPrepareText(VXListCellInfo& info, uint32_t& nFlags)
{
    CWString strText;
    GetCellText(info, strText);
    nFlags = info.nTextFlags | kListCellDrawFlag;
    VXListCtrl* pList = info.pList;
    if (!pList || strText.IsEmpty())
        return strText;
    // Translation comes before the find marking, so the words are matched against the text the
    // user sees.
    if (pList->translateTexts)
        strText = TranslateWithContext(strText, pList->GetHwnd());
    if (!pList->findActive || pList->findWords.IsEmpty())
        return strText;
    COLORREF crText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    COLORREF crBack = GetSysColor(COLOR_HIGHLIGHT);
    if (GetProductInfo(0)) {
        crText = static_cast<COLORREF>(GetProductInfoInt(kListCellFindTextSetting));
        crBack = static_cast<COLORREF>(GetProductInfoInt(kListCellFindBackSetting));
    }
    std::vector<CWString> aWords;
    for (int i = 0; i < pList->findWords.GetCount(); ++i)
        aWords.push_back(pList->findWords.GetAt(i));
    // Text that already holds markup keeps it; plain text is escaped as it is marked.
    if (nFlags & kVXCellTextMarkup)
        return strText;
    // The result now holds tags, and this flag sends both measuring and drawing down the markup
    // path.
    nFlags |= kVXCellTextMarkup;
    return MarkCellFindMatches(strText, aWords, crText, crBack);
}

// The drawn width of the prepared text in the DC's font.
int ListCellMeasure(HDC hDC, const CWString& strText, uint32_t nFlags)
{
    if (nFlags & kVXCellTextMarkup)
        return DrawMarkupText(hDC, strText, VXRect(), nFlags, true);
    SIZE size{};
    GetTextExtentPoint32W(hDC, strText.GetString(), strText.GetLength(), &size);
    return size.cx;
}

} // namespace

void DrawCellText(VXListCellInfo& info, HDC hDC, VXRect& rcText, HFONT hFont, COLORREF crText)
{
    uint32_t nFlags = 0;
    const CWString strText = ListCellPrepareText(info, nFlags);
    if (strText.IsEmpty() || !hDC) {
        rcText = VXRect();
        return;
    }
    // Declared before the font is selected and destroyed at the end of the function, after the old
    // font is back in the DC; a font must not be deleted while it is selected.
    CGdiObjectHolder cellFont;
    if (info.bFontSet && cellFont.CreateFontIndirect(info.font))
        hFont = cellFont.GetFont();
    const HGDIOBJ hOldFont = hFont ? SelectObject(hDC, hFont) : nullptr;
    SetBkMode(hDC, TRANSPARENT);
    // A colour in the record beats the row's colour passed by the caller.
    const COLORREF crOld = SetTextColor(hDC, info.crText != CLR_INVALID ? info.crText : crText);
    int nWidth = 0;
    if (nFlags & kVXCellTextMarkup) {
        nWidth = DrawMarkupText(hDC, strText, rcText, nFlags, false);
    } else {
        nWidth = ListCellMeasure(hDC, strText, nFlags);
        RECT rc = rcText.ToRECT();
        DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rc, ListCellDrawTextFormat(nFlags));
    }
    SetTextColor(hDC, crOld);
    if (hOldFont)
        SelectObject(hDC, hOldFont);
    // Left-aligned text shrinks the rectangle to what was drawn, so a progress bar can start
    // behind it: a text of 80 in a room of 200 ends at left + 80. Centred and right-aligned text
    // keeps the whole room.
    if (!(nFlags & (kVXCellTextCentre | kVXCellTextRight)))
        rcText.right = std::min(rcText.right, rcText.left + nWidth);
}

void GetTextRect(VXListCellInfo& info, VXRect& rc, HFONT hFont, int& bTruncated)
{
    bTruncated = 0;
    VXRect rcCheck;
    VXRect rcImage;
    LayoutCell(info, rcCheck, rcImage, rc);
    if (rc.IsRectEmpty())
        return;
    uint32_t nFlags = 0;
    const CWString strText = ListCellPrepareText(info, nFlags);
    if (strText.IsEmpty()) {
        rc = VXRect();
        return;
    }
    // A one-pixel image, made for its DC: measuring needs somewhere to select the font. If it
    // cannot be made, rc stays the full text room and the text counts as not truncated.
    VXPaintImage scratch;
    if (!scratch.SetSize(1, 1))
        return;
    CGdiObjectHolder cellFont;
    if (info.bFontSet && cellFont.CreateFontIndirect(info.font))
        hFont = cellFont.GetFont();
    const HDC hDC = scratch.GetDC();
    const HGDIOBJ hOldFont = hFont ? SelectObject(hDC, hFont) : nullptr;
    const int nWidth = ListCellMeasure(hDC, strText, nFlags);
    TEXTMETRICW metrics{};
    GetTextMetricsW(hDC, &metrics);
    if (hOldFont)
        SelectObject(hDC, hOldFont);
    const int nAvailable = rc.Width();
    // A text exactly as wide as its room already counts as truncated.
    bTruncated = nWidth >= nAvailable ? 1 : 0;
    // The line is centred in the cell: a font 16 high in a row of 20 gives a rectangle from 2 to
    // 18. A font taller than the row is limited to the row.
    const int nHeight = std::min<int>(metrics.tmHeight, rc.Height());
    const int nTop = rc.top + (rc.Height() - nHeight) / 2;
    rc = VXRect(rc.left, nTop, rc.left + std::min(nWidth, nAvailable), nTop + nHeight);
}

int IsPointOnText(VXListCellInfo& info)
{
    // The caller must have set bMouseOverCell and ptClient; without the first, the font and layout
    // work is skipped.
    if (!info.bMouseOverCell)
        return 0;
    CGdiObjectHolder font;
    font.CreateFontIndirect(*GetCellFont(info, 1));
    VXRect rc;
    int bTruncated = 0;
    GetTextRect(info, rc, font.GetFont(), bTruncated);
    return VXRect::PtInRect(&rc, info.ptClient.x, info.ptClient.y) ? 1 : 0;
}

int IsPointOnImage(VXListCellInfo& info, int bIncludeCheckBox)
{
    VXRect rcCheck;
    VXRect rcImage;
    VXRect rcText;
    LayoutCell(info, rcCheck, rcImage, rcText);
    if (VXRect::PtInRect(&rcImage, info.ptClient.x, info.ptClient.y))
        return 1;
    return bIncludeCheckBox && VXRect::PtInRect(&rcCheck, info.ptClient.x, info.ptClient.y) ? 1 : 0;
}

void ApplyHoverLink(VXListCellInfo& info)
{
    info.bInteractive = 1;
    if (IsPointOnText(info)) {
        // The list's font is copied in if the cell has none, then underlined. bFontSet has to
        // follow, or the underlined font would stay unused in the record.
        GetCellFont(info, 1)->lfUnderline = 1;
        info.bFontSet = 1;
        info.nHoverCursor = kVXCellHandCursor;
    } else {
        info.bFontSet = 0;
        info.nHoverCursor = 0;
    }
}
