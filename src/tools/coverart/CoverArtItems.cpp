/*
 * Measures and paints the rows and tiles of the cover-art chooser. Both Draw methods work in pass
 * 1 only: they fill the background, which also yields the text colour, and then place picture and
 * text inside an inset rectangle. The items hold plain pointers to candidates owned elsewhere, so
 * a candidate has to outlive its use here or be cleared from the item first. A row looks its file
 * up by key each time its text is built.
 */
#include "tools/coverart/CoverArtItems.h"

#include <algorithm>

#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Text.h"
#include "system/modules/FieldNames.h"
#include "system/tools/Image.h"
#include "system/tools/Translation.h"
#include "tools/coverart/CoverArtResults.h"
#include "tools/coverart/GetCoverArtWorker.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/framework/MarkupText.h"
#include "ui/framework/SkinDrawing.h"

namespace {

constexpr int kRowLines = 2;
constexpr int kRowPadding = 8;
constexpr int kMeasureWidth = 256;
constexpr int kTileThird = 3;

bool IsHovered(VXListWnd& list, const VXRect& rc)
{
    const VXPoint pt = list.GetPaintCursor();
    return list.IsCursorOverWindow() && VXRect::PtInRect(&rc, pt.x, pt.y);
}

// The item's background as the kit draws rows: selected, hovered or plain.
COLORREF DrawBackground(VXListWnd& list, VXViewItem* pItem, const VXRect& rc, HDC hDC)
{
    const VXListColours& colours = list.Colours();
    // Selection is tested before hovering, so a selected item under the cursor keeps the selection
    // colour. The returned text colour depends on selection alone.
    const bool bSelected = list.IsItemHighlighted(pItem) != 0;
    COLORREF crBack = colours.back;
    if (bSelected)
        crBack = colours.selection;
    else if (IsHovered(list, rc))
        crBack = colours.hotRow;
    FillSolidRect(hDC, rc, crBack);
    return bSelected ? colours.selectedText : colours.text;
}

VXRect ItemRect(VXListWnd& list, VXViewItem* pItem)
{
    const VXItemRect rc = list.GetItemRect(pItem, 1, 1, 0);
    return VXRect(static_cast<int>(rc.left), static_cast<int>(rc.top), static_cast<int>(rc.right),
                  static_cast<int>(rc.bottom));
}

// Takes 4 pixels off each side, so a 40-pixel row leaves 32 for content. An item less than 8 high
// gives a negative height, which is why the callers test the height before drawing a picture.
VXRect Inset(const VXRect& rc)
{
    return VXRect(rc.left + kCoverArtItemInset, rc.top + kCoverArtItemInset, rc.right - kCoverArtItemInset,
                  rc.bottom - kCoverArtItemInset);
}

} // namespace

int CCoverArtFileItem::GetHeight() const
{
    // The empty text stands for one line. With 17 pixels a line the row is 17 * 2 + 8 = 42; with
    // 15 it would be 38 and is raised to 40.
    const int nLine = ::MeasureText(u"", nullptr, kTextWordWrap, kMeasureWidth).cy;
    return std::max(nLine * kRowLines + kRowPadding, kCoverArtRowMinimumHeight);
}

CWString CCoverArtFileItem::GetMarkup() const
{
    CMediaFileMap* pMap = GetCurrentFileMap();
    CMediaFile* pFile = pMap ? pMap->GetFile(m_nFileKey) : nullptr;
    CWString strTitle;
    if (!pFile)
        strTitle = Translate(u"Invalid File");
    else if (IsTVGuideEntry(pFile))
        strTitle = pFile->GetString(kFieldName);
    else
        strTitle = pFile->GetCoverArtKey();
    // Title and caption are data, so they are escaped: a "<" in an album name would otherwise be
    // read as markup. The lookup flag is tested before the candidate, so a candidate stays out of
    // the text until the flag is set.
    CWString strMarkup = u"<b>" + EscapeMarkupText(strTitle) + u"</b>";
    if (!m_bLookedUp)
        strMarkup += Translate(u"\r\nLookup in progress...");
    else if (m_pCandidate)
        strMarkup += u"\r\n" + EscapeMarkupText(m_pCandidate->GetDescription());
    else
        strMarkup += Translate(u"\r\nNo results found");
    return strMarkup;
}

int CCoverArtFileItem::Draw(VXListWnd& list, int nPass, VXListPaintContext& paint)
{
    if (nPass != 1 || !paint.hDC)
        return 1;
    const VXRect rcRow = ItemRect(list, this);
    if (rcRow.Height() <= 0)
        return 1;
    const COLORREF crText = DrawBackground(list, this, rcRow, paint.hDC);
    VXRect rcContent = Inset(rcRow);
    if (m_pCandidate && m_pCandidate->HasPicture() && rcContent.Height() > 0) {
        // The picture gets a square as wide as the content is high. In a 40-pixel row starting at
        // x = 0 the box runs from 4 to 36 and the text begins at 40.
        const VXRect rcBox(rcContent.left, rcContent.top, rcContent.left + rcContent.Height(), rcContent.bottom);
        DrawThumbnailImage(paint.hDC, *m_pCandidate->m_spImage, rcBox, 255, 0);
        rcContent.left = rcBox.right + kCoverArtItemInset;
    }
    const HGDIOBJ hOldFont = SelectObject(paint.hDC, list.GetFont());
    SetBkMode(paint.hDC, TRANSPARENT);
    SetTextColor(paint.hDC, crText);
    const VXMarkupBlock block = LayoutMarkupBlock(paint.hDC, GetMarkup(), rcContent.Width());
    // Centres the text: a 20-pixel block in 32 pixels of content starts 6 down. A block taller
    // than the content starts at the top, not above it.
    const int nTop = rcContent.top + std::max(0, (rcContent.Height() - block.size.cy) / 2);
    DrawMarkupBlock(paint.hDC, block, VXRect(rcContent.left, nTop, rcContent.right, rcContent.bottom));
    SelectObject(paint.hDC, hOldFont);
    return 1;
}

int CCoverArtImageItem::GetHeight() const
{
    auto* pList = dynamic_cast<VXListItemView*>(m_pView);
    // At least one column, because the width is divided by this. A 600-pixel area with 3 columns
    // gives 200-pixel tiles, or 66 without a picture; a view that is no list gives 0, which ends
    // as the minimum of 32.
    const int nColumns = pList ? std::max(pList->GetColumns(), 1) : 1;
    int nSize = pList ? pList->GetItemsArea().Width() / nColumns : 0;
    if (!m_pCandidate || m_pCandidate->GetArea() == 0)
        nSize /= kTileThird;
    return std::max(nSize, kCoverArtTileMinimumSize);
}

int CCoverArtImageItem::Draw(VXListWnd& list, int nPass, VXListPaintContext& paint)
{
    if (nPass != 1 || !paint.hDC)
        return 1;
    const VXRect rcTile = ItemRect(list, this);
    if (rcTile.Height() <= 0)
        return 1;
    const COLORREF crText = DrawBackground(list, this, rcTile, paint.hDC);
    const VXRect rcContent = Inset(rcTile);
    // Tested after the background is filled, so a tile without a candidate still shows selection
    // and hovering.
    if (!m_pCandidate)
        return 1;
    const HGDIOBJ hOldFont = SelectObject(paint.hDC, list.GetFont());
    SetBkMode(paint.hDC, TRANSPARENT);
    SetTextColor(paint.hDC, crText);
    const CWString strCaption = m_pCandidate->GetDescription();
    // The caption's height is taken off the picture's rectangle below, so the two don't overlap:
    // 192 pixels of content with a 16-pixel caption leave 176 for the picture.
    const int nCaptionHeight = ::MeasureText(strCaption.View(), nullptr, 0, kMeasureUnlimited).cy;
    RECT rcCaption = rcContent.ToRECT();
    DrawTextW(paint.hDC, strCaption.GetString(), strCaption.GetLength(), &rcCaption,
              DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(paint.hDC, hOldFont);
    const VXRect rcPicture(rcContent.left, rcContent.top, rcContent.right, rcContent.bottom - nCaptionHeight);
    if (m_pCandidate->HasPicture() && rcPicture.Height() > 0)
        DrawThumbnailImage(paint.hDC, *m_pCandidate->m_spImage, rcPicture, 255, 0);
    return 1;
}

int GetCoverArtTileImage(VXViewItem* pItem, std::unique_ptr<CVXImage>& spImage)
{
    // Cleared first, so the early returns leave no earlier picture with the caller. A null item
    // fails the cast and takes the same way out.
    spImage.reset();
    const auto* pTile = dynamic_cast<CCoverArtImageItem*>(pItem);
    if (!pTile || !pTile->GetCandidate())
        return 0;
    spImage = CreateVXImage();
    if (!spImage)
        return 0;
    (void)spImage->CopyFrom(pTile->GetCandidate()->m_spImage.get());
    return 1;
}
