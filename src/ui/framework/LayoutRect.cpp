/*
 * Divides a starting rectangle into smaller ones by successive cuts from its edges. The public cut
 * methods pick an edge and pass on to CutPiece, which returns another layout that can be cut
 * further, or to CutBox, which returns a plain rectangle. A shrinking cut moves one edge of
 * remainingArea, so the order of the calls decides where things end up.
 */
#include "ui/framework/LayoutRect.h"

#include "ui/framework/BasicWnd.h"

void VXLayoutRect::Init(int nLeft, int nTop, int nRight, int nBottom)
{
    fullArea = VXRect(nLeft, nTop, nRight, nBottom);
    remainingArea = fullArea;
    // Each Init clears the spacing, so a caller that wants c_nSpacingGap to resolve to something
    // has to set it afterwards.
    spacing = 0;
}

void VXLayoutRect::InitFromSize(int nWidth, int nHeight)
{
    Init(0, 0, nWidth, nHeight);
}

void VXLayoutRect::InitFromClient(const VXBasicWnd* pWnd)
{
    if (!VXBasicWnd::IsWindowSafe(pWnd)) {
        Init(0, 0, 0, 0);
        return;
    }
    Init(pWnd->GetClientRect());
}

int VXLayoutRect::ScaleWidth(int nWhich, float fFactor) const
{
    // The cast drops the fraction: a width of 101 at 0.5 gives 50.
    return static_cast<int>(static_cast<float>(GetArea(nWhich).Width()) * fFactor);
}

int VXLayoutRect::ScaleHeight(int nWhich, float fFactor) const
{
    return static_cast<int>(static_cast<float>(GetArea(nWhich).Height()) * fFactor);
}

VXLayoutRect VXLayoutRect::CutPiece(EEdge eEdge, int nSize, int nGap, bool bShrink)
{
    // Copied before the area moves, so the piece starts with the three edges it shares with the
    // area; the switch then sets only the fourth, inner edge.
    VXLayoutRect piece(*this);
    VXRect& rc = remainingArea;
    VXRect& out = piece.remainingArea;
    // The gap is taken from the area but is not part of the piece. With left 10, size 50 and gap
    // 4, the piece spans 10 to 60 and the area goes on from 64. The size is not limited to what
    // remains.
    const int nStep = nSize + ResolveGap(nGap);
    switch (eEdge) {
    case EEdge::Left:
        out.right = rc.left + nSize;
        if (bShrink)
            rc.left += nStep;
        break;
    case EEdge::Right:
        out.left = rc.right - nSize;
        if (bShrink)
            rc.right -= nStep;
        break;
    case EEdge::Top:
        out.bottom = rc.top + nSize;
        if (bShrink)
            rc.top += nStep;
        break;
    case EEdge::Bottom:
        out.top = rc.bottom - nSize;
        if (bShrink)
            rc.bottom -= nStep;
        break;
    }
    return piece;
}

VXLayoutRect VXLayoutRect::CutLeft(int nWidth, int nGap, bool bShrink)
{
    return CutPiece(EEdge::Left, nWidth, nGap, bShrink);
}

VXLayoutRect VXLayoutRect::CutRight(int nWidth, int nGap, bool bShrink)
{
    return CutPiece(EEdge::Right, nWidth, nGap, bShrink);
}

VXLayoutRect VXLayoutRect::CutTop(int nHeight, int nGap, bool bShrink)
{
    return CutPiece(EEdge::Top, nHeight, nGap, bShrink);
}

VXLayoutRect VXLayoutRect::CutBottom(int nHeight, int nGap, bool bShrink)
{
    return CutPiece(EEdge::Bottom, nHeight, nGap, bShrink);
}

VXRect VXLayoutRect::CutBox(EEdge eEdge, int nWidth, int nHeight, int nGap, bool bCenter, bool bShrink, bool bNoClip)
{
    VXRect& rc = remainingArea;
    const int nGapUsed = ResolveGap(nGap);
    const int nAreaWidth = rc.Width();
    const int nAreaHeight = rc.Height();
    // Resolved before the clipping and the shrinking below, so both work with a real extent and
    // not with the negative marker.
    if (nWidth < 0)
        nWidth = nAreaWidth;
    if (nHeight < 0)
        nHeight = nAreaHeight;
    // Without bNoClip the box is cut down to the area; with it, a box may reach past the far edge
    // and the shrink can turn the area negative.
    if (!bNoClip) {
        if (nWidth > nAreaWidth)
            nWidth = nAreaWidth;
        if (nHeight > nAreaHeight)
            nHeight = nAreaHeight;
    }
    // The top left corner already suits the left and top edges; the right and bottom edges need
    // one coordinate moved.
    VXPoint ptOrigin(rc.left, rc.top);
    if (eEdge == EEdge::Right)
        ptOrigin.x = rc.right - nWidth;
    if (eEdge == EEdge::Bottom)
        ptOrigin.y = rc.bottom - nHeight;
    const bool bHorizontalEdge = eEdge == EEdge::Top || eEdge == EEdge::Bottom;
    // Centring works across the direction of the cut: a box 20 high cut from the left of an area
    // 100 high starts 40 below its top.
    if (bCenter) {
        if (bHorizontalEdge)
            ptOrigin.x += (nAreaWidth - nWidth) / 2;
        else
            ptOrigin.y += (nAreaHeight - nHeight) / 2;
    }
    const VXRect box = VXRect::FromOriginSize(ptOrigin.x, ptOrigin.y, nWidth, nHeight);
    // The whole strip is given up, including the parts beside a box that is smaller than the area
    // in the other direction.
    if (bShrink) {
        switch (eEdge) {
        case EEdge::Left:
            rc.left += nWidth + nGapUsed;
            break;
        case EEdge::Right:
            rc.right -= nWidth + nGapUsed;
            break;
        case EEdge::Top:
            rc.top += nHeight + nGapUsed;
            break;
        case EEdge::Bottom:
            rc.bottom -= nHeight + nGapUsed;
            break;
        }
    }
    return box;
}

VXRect VXLayoutRect::CutLeftBox(int nWidth, int nHeight, int nGap, bool bCenter, bool bShrink, bool bNoClip)
{
    return CutBox(EEdge::Left, nWidth, nHeight, nGap, bCenter, bShrink, bNoClip);
}

VXRect VXLayoutRect::CutRightBox(int nWidth, int nHeight, int nGap, bool bCenter, bool bShrink, bool bNoClip)
{
    return CutBox(EEdge::Right, nWidth, nHeight, nGap, bCenter, bShrink, bNoClip);
}

// Takes the height first, unlike the left and right variants, and swaps the pair back for CutBox.
VXRect VXLayoutRect::CutTopBox(int nHeight, int nWidth, int nGap, bool bCenter, bool bShrink, bool bNoClip)
{
    return CutBox(EEdge::Top, nWidth, nHeight, nGap, bCenter, bShrink, bNoClip);
}

VXRect VXLayoutRect::CutBottomBox(int nHeight, int nWidth, int nGap, bool bCenter, bool bShrink, bool bNoClip)
{
    return CutBox(EEdge::Bottom, nWidth, nHeight, nGap, bCenter, bShrink, bNoClip);
}

VXRect VXLayoutRect::CenterBox(int nWidth, int nHeight, int nMargin, bool bNoClip) const
{
    const VXRect& rc = remainingArea;
    if (nWidth < 0)
        nWidth = rc.Width();
    if (nHeight < 0)
        nHeight = rc.Height();
    if (!bNoClip) {
        if (nWidth > rc.Width())
            nWidth = rc.Width();
        if (nHeight > rc.Height())
            nHeight = rc.Height();
    }
    // The margin comes off after the defaults and the clipping: a width of -1 with margin 10 in an
    // area 200 wide gives 180.
    nWidth -= 2 * nMargin;
    nHeight -= 2 * nMargin;
    const VXPoint ptCenter = rc.CenterPoint();
    return VXRect::FromOriginSize(ptCenter.x - nWidth / 2, ptCenter.y - nHeight / 2, nWidth, nHeight);
}

void VXLayoutRect::Inset(int n)
{
    remainingArea = VXRect(remainingArea.left + n, remainingArea.top + n, remainingArea.right - n,
                           remainingArea.bottom - n);
}

void VXLayoutRect::InsetByFractions(float fLeft, float fTop, float fRight, float fBottom)
{
    const float fWidth = static_cast<float>(remainingArea.Width());
    const float fHeight = static_cast<float>(remainingArea.Height());
    const int nLeft = static_cast<int>(fWidth * fLeft);
    const int nTop = static_cast<int>(fHeight * fTop);
    const int nRight = static_cast<int>(fWidth * fRight);
    const int nBottom = static_cast<int>(fHeight * fBottom);
    remainingArea.left += nLeft;
    remainingArea.top += nTop;
    remainingArea.right -= nRight;
    remainingArea.bottom -= nBottom;
}

int VXLayoutRect::MoveToOrigin()
{
    // Init takes plain ints, so the extents are already worked out when it overwrites the areas
    // they came from.
    Init(0, 0, remainingArea.Width(), remainingArea.Height());
    return 1;
}
