#pragma once
// VXLayoutRect: carves rectangles off an area for layout and painting. The full area is the
// rectangle it was made from and never changes; cuts read and shrink the remaining area.
// Nothing is normalised: cutting more than there is leaves a zero or negative extent.
// Thread: any (a plain value, used on the stack of one layout or paint pass).

#include <climits>

#include "ui/framework/Geometry.h"

class VXBasicWnd;

class VXLayoutRect {
public:
    // The gap that stands for the area's own spacing.
    static constexpr int c_nSpacingGap = INT_MAX;

    // Both areas left unset (empty): the target of an assignment or a cut.
    VXLayoutRect() = default;
    VXLayoutRect(const VXLayoutRect&) = default;
    VXLayoutRect& operator=(const VXLayoutRect&) = default;
    virtual ~VXLayoutRect() = default;

    void Init(int nLeft, int nTop, int nRight, int nBottom);
    void Init(const VXRect& rc) { Init(rc.left, rc.top, rc.right, rc.bottom); }
    void InitFromSize(int nWidth, int nHeight);
    // The window's client rectangle; empty for a null object or one without a live window.
    void InitFromClient(const VXBasicWnd* pWnd);

    // nWhich non-zero: the remaining area; zero: the full area.
    VXRect& GetArea(int nWhich) { return nWhich ? remainingArea : fullArea; }
    const VXRect& GetArea(int nWhich) const { return nWhich ? remainingArea : fullArea; }
    int ScaleWidth(int nWhich, float fFactor) const;
    int ScaleHeight(int nWhich, float fFactor) const;

    // A new layout with this full area and spacing whose remaining area is the piece.
    VXLayoutRect CutLeft(int nWidth, int nGap, bool bShrink);
    VXLayoutRect CutRight(int nWidth, int nGap, bool bShrink);
    VXLayoutRect CutTop(int nHeight, int nGap, bool bShrink);
    VXLayoutRect CutBottom(int nHeight, int nGap, bool bShrink);

    // A box against one edge; a negative extent means the remaining one.
    VXRect CutLeftBox(int nWidth, int nHeight, int nGap, bool bCenter, bool bShrink, bool bNoClip);
    VXRect CutRightBox(int nWidth, int nHeight, int nGap, bool bCenter, bool bShrink, bool bNoClip);
    VXRect CutTopBox(int nHeight, int nWidth, int nGap, bool bCenter, bool bShrink, bool bNoClip);
    VXRect CutBottomBox(int nHeight, int nWidth, int nGap, bool bCenter, bool bShrink, bool bNoClip);
    // A box centred in the remaining area, reduced by the margin on each side; the area stays.
    VXRect CenterBox(int nWidth, int nHeight, int nMargin, bool bNoClip) const;

    void InsetLeft(int n) { remainingArea.left += n; }
    void InsetRight(int n) { remainingArea.right -= n; }
    void InsetTop(int n) { remainingArea.top += n; }
    void InsetBottom(int n) { remainingArea.bottom -= n; }
    void Inset(int n);
    // Fractions of the remaining width and height taken before any edge moves.
    void InsetByFractions(float fLeft, float fTop, float fRight, float fBottom);
    // Both areas become (0, 0, W, H) of the remaining area and the spacing 0; returns 1.
    int MoveToOrigin();

    VXRect fullArea;
    VXRect remainingArea;
    int spacing = 0;

private:
    enum class EEdge { Left, Right, Top, Bottom };
    int ResolveGap(int nGap) const { return nGap == c_nSpacingGap ? spacing : nGap; }
    VXLayoutRect CutPiece(EEdge eEdge, int nSize, int nGap, bool bShrink);
    VXRect CutBox(EEdge eEdge, int nWidth, int nHeight, int nGap, bool bCenter, bool bShrink, bool bNoClip);
};
