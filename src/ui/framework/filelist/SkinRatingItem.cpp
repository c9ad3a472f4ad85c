/*
 * Lays out, draws and hit-tests a row of rating stars with a clear button, and writes a clicked
 * rating to files. GetStarRects is the one source of the layout, so painting, cursor and clicks
 * agree on where each star is. RatingAtPoint turns a point into a rating and falls back to the
 * stored "Text", which lets PaintToDC use it both for the preview and for the resting state.
 * ApplyClick uses the same test in click mode, then changes the files inside one change group. The
 * item's rectangle must be set before any of these are called.
 */
#include "ui/framework/filelist/SkinRatingItem.h"

#include <algorithm>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/FieldRef.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Monitors.h"
#include "system/log/LogScope.h"
#include "system/tools/Skinning.h"
#include "system/window/WindowRelations.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/LayoutRect.h"
#include "ui/framework/SkinItems.h"

namespace {

constexpr COLORREF kRatingPlainSet = RGB(232, 176, 40);
constexpr COLORREF kRatingPlainPreview = RGB(250, 208, 90);
constexpr COLORREF kRatingPlainEmpty = RGB(150, 150, 150);

const CVXSkinItem* RatingSkinItem(std::u16string_view strWindow, std::u16string_view strItem)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    // Null without a skin, which sends the callers to the plain sizes and drawings.
    return pSkinning ? pSkinning->GetItem(strWindow, strItem) : nullptr;
}

const CVXSkinItem* RatingStar()
{
    return RatingSkinItem(u"List", u"Rating");
}

const CVXSkinItem* RatingClearPlace()
{
    return RatingSkinItem(u"PlayerBar", u"SearchClearButton");
}

SIZE RatingSizeOf(const CVXSkinItem* pItem)
{
    if (!pItem)
        return SIZE{kRatingPlainSize, kRatingPlainSize};
    const SIZE size = pItem->GetSize();
    // A negative width counts by its absolute value, so -16 gives a star 16 wide.
    return SIZE{size.cx < 0 ? -size.cx : size.cx, size.cy};
}

// A five-pointed star filling the rectangle, outlined, filled when bFilled.
void PaintPlainStar(HDC hDC, const VXRect& rc, COLORREF cr, bool bFilled)
{
    // Corners as fractions of the rectangle, clockwise from the top, outer and inner in turn.
    // Scaling by the width less 1 keeps them inside: 13 wide gives offsets 0 to 12, and 0.62 falls
    // on 7.
    static constexpr double kPoints[10][2] = {{0.50, 0.00}, {0.62, 0.36}, {1.00, 0.38}, {0.70, 0.61}, {0.80, 1.00},
                                              {0.50, 0.77}, {0.20, 1.00}, {0.30, 0.61}, {0.00, 0.38}, {0.38, 0.36}};
    POINT aPoints[10];
    for (int i = 0; i < 10; ++i)
        aPoints[i] = POINT{rc.left + static_cast<LONG>(kPoints[i][0] * (rc.Width() - 1)),
                           rc.top + static_cast<LONG>(kPoints[i][1] * (rc.Height() - 1))};
    const HPEN hPen = CreatePen(PS_SOLID, 1, cr);
    const HBRUSH hBrush = bFilled ? CreateSolidBrush(cr) : nullptr;
    const HGDIOBJ hOldPen = SelectObject(hDC, hPen);
    // The null brush leaves the inside of an empty star unpainted, so the background shows
    // through.
    const HGDIOBJ hOldBrush = SelectObject(hDC, hBrush ? static_cast<HGDIOBJ>(hBrush) : GetStockObject(NULL_BRUSH));
    Polygon(hDC, aPoints, 10);
    // The old objects go back first, because GDI cannot properly delete a pen or brush that is
    // still selected.
    SelectObject(hDC, hOldBrush);
    SelectObject(hDC, hOldPen);
    if (hBrush)
        DeleteObject(hBrush);
    DeleteObject(hPen);
}

// A cross in the rectangle.
void PaintPlainClear(HDC hDC, const VXRect& rc, bool bHot)
{
    const HPEN hPen = CreatePen(PS_SOLID, bHot ? 2 : 1, bHot ? RGB(200, 40, 40) : kRatingPlainEmpty);
    const HGDIOBJ hOld = SelectObject(hDC, hPen);
    MoveToEx(hDC, rc.left + 3, rc.top + 3, nullptr);
    LineTo(hDC, rc.right - 3, rc.bottom - 3);
    // LineTo leaves out its end point, hence the uneven offsets. In a 13 x 13 rectangle at 0,0 the
    // first stroke covers 3,3 to 9,9 and this one 9,3 to 3,9, so the cross is even.
    MoveToEx(hDC, rc.right - 4, rc.top + 3, nullptr);
    LineTo(hDC, rc.left + 2, rc.bottom - 3);
    SelectObject(hDC, hOld);
    DeleteObject(hPen);
}

} // namespace

CSkinRatingItem::CSkinRatingItem(HWND hHost, const CWString& strRatingField)
    : m_hHost(hHost), m_strRatingField(strRatingField)
{
}

void CSkinRatingItem::SetFixedScreenPoint(const POINT* pPoint)
{
    if (pPoint)
        m_ptFixedScreen = *pPoint;
    else
        m_ptFixedScreen.reset();
}

bool CSkinRatingItem::GetStarRects(SRatingRects& rects) const
{
    const CVXSkinItem* pStar = RatingStar();
    const CVXSkinItem* pClear = RatingClearPlace();
    const SIZE star = RatingSizeOf(pStar);
    const SIZE clear = RatingSizeOf(pClear);
    VXLayoutRect area;
    area.Init(GetRect());
    area.InsetLeft(leftIndent);
    // Each cut takes its box from what the previous one left, so the order of the cuts is the
    // order on screen, with the clear button last.
    for (VXRect& rc : rects.stars)
        rc = area.CutLeftBox(star.cx, star.cy, 0, true, true, true);
    rects.clear = area.CutLeftBox(clear.cx, clear.cy, 0, true, true, true);
    return pStar && pClear;
}

int CSkinRatingItem::RatingAtPoint(bool bClickMode, bool* pbOver, VXPoint pt) const
{
    // -1 stands for no hit, since 0 is a real result: the clear button.
    int nResult = -1;
    POINT ptScreen{pt.x, pt.y};
    if (m_ptFixedScreen)
        ptScreen = *m_ptFixedScreen;
    else if (m_hHost)
        ClientToScreen(m_hHost, &ptScreen);
    // The screen point serves only this test, which rejects a mouse over another window. The
    // rectangles below are still compared with pt, even when a fixed screen point is set.
    const bool bOverHost = !m_hHost || IsPointOverWindow(m_hHost, 0, ptScreen);
    if (bOverHost && VXRect::PtInRect(&GetRect(), pt.x, pt.y)) {
        SRatingRects rects;
        GetStarRects(rects);
        for (int i = 0; i < kRatingStarCount && nResult < 0; ++i)
            if (VXRect::PtInRect(&rects.stars[i], pt.x, pt.y))
                nResult = i + 1;
        // The clear button counts only for clicks. With a rating of 4 and the mouse on it,
        // painting still gets 4 and a click gets 0.
        if (nResult < 0 && bClickMode && VXRect::PtInRect(&rects.clear, pt.x, pt.y))
            nResult = 0;
    }
    if (pbOver)
        *pbOver = nResult != -1;
    return nResult != -1 ? nResult : GetInt(u"Text", 0);
}

VXSize CSkinRatingItem::GetSize()
{
    const CVXSkinItem* pStar = RatingStar();
    const CVXSkinItem* pClear = RatingClearPlace();
    if (!pStar || !pClear)
        return VXSize(-1, -1);
    const SIZE star = RatingSizeOf(pStar);
    const SIZE clear = RatingSizeOf(pClear);
    // With an indent of 4, a clear button 12 wide and stars 16 wide, the width is 4 + 12 + 80 + 2
    // = 98.
    return VXSize(leftIndent + clear.cx + kRatingStarCount * star.cx + 2, std::max(star.cy, clear.cy));
}

int CSkinRatingItem::GetCursor(VXPoint pt)
{
    // A disabled or hidden item shows no hand, even over a star.
    if (!GetInt(u"Enabled", 1) || !GetInt(u"Visible", 1) || !VXRect::PtInRect(&GetRect(), pt.x, pt.y))
        return 0;
    SRatingRects rects;
    GetStarRects(rects);
    for (const VXRect& rc : rects.stars)
        if (VXRect::PtInRect(&rc, pt.x, pt.y))
            return kVXCursorHandId;
    return VXRect::PtInRect(&rects.clear, pt.x, pt.y) ? kVXCursorHandId : 0;
}

void CSkinRatingItem::Paint(VXDrawContext& dc, VXPoint ptCursor, int)
{
    PaintToDC(dc.GetDC(), ptCursor);
}

void CSkinRatingItem::PaintToDC(HDC hDC, VXPoint ptCursor) const
{
    const VXRect& rc = GetRect();
    if (!hDC || rc.IsRectEmpty() || GetInt(u"Visible", 1) == 0)
        return;
    const CVXSkinItem* pStar = RatingStar();
    const CVXSkinItem* pClear = RatingSkinItem(u"List", u"RatingClear");
    SRatingRects rects;
    GetStarRects(rects);
    const int nShown = RatingAtPoint(false, nullptr, ptCursor);
    const bool bHovered = VXRect::PtInRect(&rc, ptCursor.x, ptCursor.y);
    // The row ends at the first star that would pass the right edge, so a narrow cell shows fewer
    // stars, never a cut one.
    for (int i = 0; i < kRatingStarCount && rects.stars[i].right <= rc.right; ++i) {
        const bool bLit = i + 1 <= nShown;
        // With a stored rating of 2 and the mouse on star 4, stars 1 to 4 get frame 2 and star 5
        // frame 0. With the mouse away, stars 1 and 2 get frame 1.
        const int nFrame = bLit ? (bHovered ? 2 : 1) : 0;
        if (pStar)
            pStar->Draw(hDC, rects.stars[i].ToRECT(), nFrame, 255);
        else
            PaintPlainStar(hDC, rects.stars[i],
                           nFrame == 2 ? kRatingPlainPreview
                           : bLit      ? kRatingPlainSet
                                       : kRatingPlainEmpty,
                           bLit);
    }
    // The clear button appears only under a hovering mouse, when there is a rating to clear and
    // room for the whole button.
    if (!bHovered || GetInt(u"Text", 0) == 0 || rects.clear.right > rc.right)
        return;
    const bool bOnClear = VXRect::PtInRect(&rects.clear, ptCursor.x, ptCursor.y);
    if (pClear)
        pClear->Draw(hDC, rects.clear.ToRECT(), bOnClear ? 1 : 0, 255);
    else
        PaintPlainClear(hDC, rects.clear, bOnClear);
}

int CSkinRatingItem::ApplyClick(const CMediaInfoArray& files, VXPoint pt)
{
    bool bOver = false;
    const int nRating = RatingAtPoint(true, &bOver, pt);
    // The rating alone cannot show a miss, because RatingAtPoint then returns the stored one;
    // without this test a click beside the stars would write that to every file.
    if (!bOver)
        return 1;
    // The list's own library; a list bound to none means the current library.
    HVDB* pDatabase = files.GetDatabase() ? files.GetDatabase() : GetHVDB();
    CMediaFileMap* pMap = pDatabase ? pDatabase->GetFileMap() : nullptr;
    if (!pMap)
        return 1;
    CLogScope scope(eLogDatabase, u"CSkinRatingItem::ApplyClick");
    scope.Log(u"Rating %d file(s) with %d", files.GetCount(), nRating);
    // Nothing may return between here and ConfirmChangeGroup, or the group would stay open; a key
    // without a file is therefore skipped.
    pMap->BeginChangeGroup();
    const CFieldRef field(m_strRatingField);
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = pMap->GetFile(files.GetKeyAt(i));
        if (!pFile)
            continue;
        // Clearing empties the field instead of storing 0 in it.
        if (nRating == 0)
            pFile->ClearField(field, true);
        else
            pFile->SetInt64(field, nRating, true);
    }
    pMap->ConfirmChangeGroup(kRatingConfirmThreshold);
    return 1;
}
