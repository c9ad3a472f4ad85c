/*
 * Works on rectangles whose right and bottom edges are exclusive, so equal edges already mean
 * empty. Add and Subtract share one cutting step: Add trims the new rectangle by those held,
 * Subtract trims those held by the new one. Both collect results in a separate list, so m_arc is
 * not changed while it is being read. Touching pieces are not merged, so the list can grow with
 * many small updates.
 */
#include "platform/window/UpdateRegion.h"

#include <algorithm>

bool IsRectEmptyValue(const RECT& rc)
{
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

RECT IntersectRects(const RECT& a, const RECT& b)
{
    RECT rc{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Rectangles that miss each other would otherwise give inverted edges; one fixed empty value
    // lets RectsEqual compare such results.
    if (IsRectEmptyValue(rc))
        return RECT{0, 0, 0, 0};
    return rc;
}

bool RectsEqual(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

// The parts of rc outside rcCut, as up to four disjoint bands.
void AppendDifference(const RECT& rc, const RECT& rcCut, std::vector<RECT>& aOut)
{
    const RECT rcInter = IntersectRects(rc, rcCut);
    if (IsRectEmptyValue(rcInter)) {
        aOut.push_back(rc);
        return;
    }
    // The top and bottom bands take the full width and the side bands only the cut's height, so no
    // corner is listed twice. Cutting {10,10,20,20} from {0,0,30,30} gives {0,0,30,10},
    // {0,20,30,30}, {0,10,10,20} and {20,10,30,20}.
    if (rc.top < rcInter.top)
        aOut.push_back(RECT{rc.left, rc.top, rc.right, rcInter.top});
    if (rcInter.bottom < rc.bottom)
        aOut.push_back(RECT{rc.left, rcInter.bottom, rc.right, rc.bottom});
    if (rc.left < rcInter.left)
        aOut.push_back(RECT{rc.left, rcInter.top, rcInter.left, rcInter.bottom});
    if (rcInter.right < rc.right)
        aOut.push_back(RECT{rcInter.right, rcInter.top, rc.right, rcInter.bottom});
}

} // namespace

// Keeps the rectangles disjoint: only the parts of rc not yet covered are added.
void CUpdateRegion::Add(const RECT& rc)
{
    if (IsRectEmptyValue(rc))
        return;
    std::vector<RECT> aPieces{rc};
    for (const auto& rcHave : m_arc) {
        std::vector<RECT> aNext;
        for (const auto& rcPiece : aPieces)
            AppendDifference(rcPiece, rcHave, aNext);
        aPieces = std::move(aNext);
        if (aPieces.empty())
            return;
    }
    m_arc.insert(m_arc.end(), aPieces.begin(), aPieces.end());
}

void CUpdateRegion::Subtract(const RECT& rc)
{
    if (IsRectEmptyValue(rc) || m_arc.empty())
        return;
    std::vector<RECT> aNext;
    for (const auto& rcHave : m_arc)
        AppendDifference(rcHave, rc, aNext);
    m_arc = std::move(aNext);
}

void CUpdateRegion::Intersect(const RECT& rc)
{
    // An empty rc overlaps nothing, so it clears the region.
    std::vector<RECT> aNext;
    for (const auto& rcHave : m_arc) {
        const RECT rcInter = IntersectRects(rcHave, rc);
        if (!IsRectEmptyValue(rcInter))
            aNext.push_back(rcInter);
    }
    m_arc = std::move(aNext);
}

void CUpdateRegion::Offset(LONG dx, LONG dy)
{
    for (auto& rc : m_arc)
        rc = RECT{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
}

RECT CUpdateRegion::GetBounds() const
{
    if (m_arc.empty())
        return RECT{0, 0, 0, 0};
    // Starting from a real entry matters: starting from zeros would pull the point (0, 0) into the
    // bounds.
    RECT rcBounds = m_arc.front();
    for (const auto& rc : m_arc) {
        rcBounds.left = std::min(rcBounds.left, rc.left);
        rcBounds.top = std::min(rcBounds.top, rc.top);
        rcBounds.right = std::max(rcBounds.right, rc.right);
        rcBounds.bottom = std::max(rcBounds.bottom, rc.bottom);
    }
    return rcBounds;
}
