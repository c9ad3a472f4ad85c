/*
 * Lays out, draws and drives a list of items that it owns. Layout stores the items' rectangles
 * unscrolled in m_arcLayout, and scrolling changes m_dOffset, which GetItemRect takes off again;
 * hit tests, arrows and drawing rest on these two. HandleAction offers an action to the sink first
 * and then turns it into a change of selection or offset. Draw ages the effect scene, gives
 * visible items an effect object, fades out those that went out of view, and paints the highlight,
 * the items and the scroll bar. Animate carries flicks on and fires the delayed activation.
 */
#include "ui/fullscreen/DivantaScreenObjectList.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/NumberText.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/window/Input.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "ui/framework/SliderModel.h"
#include "ui/fullscreen/DivantaListEffects.h"
#include "ui/fullscreen/DivantaListInterface.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaRowTransition.h"
#include "ui/fullscreen/DivantaSkin.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaWnd.h"
#include "ui/fullscreen/DXEffectObject.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXTransform.h"

namespace {

constexpr double kWrapPauseMs = 500.0;
constexpr int kNumpad0 = 0x60;
constexpr double kKeypadResetMs = 5000.0;
constexpr double kKeypadCycleMs = 2000.0;
constexpr double kLetterResetMs = 1500.0;
// Indexed by the digit less '2': the key 7 takes entry 5, "pqrs".
constexpr const char16_t* kPhoneLetters[] = {u"abc", u"def", u"ghi", u"jkl", u"mno", u"pqrs", u"tuv", u"wxyz"};
// The window's menu actions a walk off the list's side runs.
constexpr int kMenuActionNavigationRoller = 16;
constexpr int kMenuActionLeaveRight = 9;

POINT RectCentre(const VXRect& rc)
{
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// The right and bottom edges are exclusive, so a pixel on the border of two touching items belongs
// to one of them.
bool RectHolds(const VXRect& rc, int x, int y)
{
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

bool RectsMeet(const VXRect& a, const VXRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Frames further apart age the scene by this only: on a slow machine a glide still shows as one.
constexpr double kLongestSceneStepMs = 50.0;
// The depth a flight is seen from.
constexpr double kSceneViewDistance = 500.0;
constexpr float kCrossFadeMs = 250.0F;

// The window's engine; a list outside a window makes its objects with an engine never started.
CDXCore* ListEngine(CDivantaTheme* pTheme)
{
    // Shared by the lists without a theme, so m_pEngine starts out non-null and is used unchecked.
    static CDXCore s_unstarted;
    return pTheme ? &pTheme->GetEngine() : &s_unstarted;
}

// Lets go of an effect object. The caller's pointer is cleared, since the object now only plays
// its exit and AdvanceScene has the scene drop it once it has expired. A null pointer is accepted,
// so a record that was not shown can be ended too.
void EndEffect(CDXEffectObject*& pEffect, const char16_t* pszEffect, double dMs)
{
    if (!pEffect)
        return;
    (void)pEffect->StopDrawSource();
    (void)pEffect->End(pszEffect, float(dMs));
    pEffect = nullptr;
}

// Squared because the distances are only compared with each other, and in 64 bits because an
// offset of 50000 pixels already overflows 32 bits when squared.
int64_t SquaredDistanceToCentre(const VXRect& rc, int x, int y)
{
    const POINT pt = RectCentre(rc);
    const int64_t dx = int64_t(x) - pt.x;
    const int64_t dy = int64_t(y) - pt.y;
    return dx * dx + dy * dy;
}

// The union of non-empty rectangles, gathered in a loop.
struct SDivantaItemsUnion {
    int nLeft = INT_MAX;
    int nTop = INT_MAX;
    int nRight = INT_MIN;
    int nBottom = INT_MIN;
    void Add(const VXRect& rc)
    {
        if (rc.IsRectEmpty())
            return;
        nLeft = std::min(nLeft, int(rc.left));
        nTop = std::min(nTop, int(rc.top));
        nRight = std::max(nRight, int(rc.right));
        nBottom = std::max(nBottom, int(rc.bottom));
    }
    // Left still exceeds right when no rectangle with an area was added, and the union is then
    // empty.
    VXRect Get() const { return nLeft > nRight ? VXRect() : VXRect(nLeft, nTop, nRight, nBottom); }
};

// The first of the items [nFrom, nEnd) holding the point, the layout sorted along the scroll
// axis (x when horizontal, else y): no item ending before the point or starting past it can.
template <bool bHorizontal>
int HitSortedRun(const VXRect* pLayout, int nFrom, int nEnd, int lx, int ly)
{
    const int nAt = bHorizontal ? lx : ly;
    int i = nFrom;
    while (i < nEnd && (bHorizontal ? pLayout[i].right : pLayout[i].bottom) <= nAt)
        ++i;
    // The cells of one grid line share the same span along the axis, so the run goes on past a
    // miss until an item starts beyond the point.
    for (; i < nEnd && (bHorizontal ? pLayout[i].left : pLayout[i].top) <= nAt; ++i)
        if (RectHolds(pLayout[i], lx, ly))
            return i;
    return -1;
}

} // namespace

POINT DivantaPointFromParam(int nParam)
{
    // The 16-bit casts bring back the sign: 0x0014FFF6 gives x = -10 and y = 20.
    return POINT{int(int16_t(uint32_t(nParam) & 0xFFFFU)), int(int16_t(uint32_t(nParam) >> 16))};
}

int DivantaParamFromPoint(POINT pt)
{
    // The inverse of DivantaPointFromParam for coordinates from -32768 to 32767; higher bits are
    // cut off. The mask keeps a negative x from spilling into y.
    return int((uint32_t(pt.y) << 16) | (uint32_t(pt.x) & 0xFFFFU));
}

CDivantaScreenObjectList::CDivantaScreenObjectList(CDivantaTheme* pTheme)
    : CDivantaScreen(pTheme), m_pEngine(ListEngine(pTheme))
{
    auto* pScene = new CDXSceneRoot(m_pEngine);
    m_scene.Set(pScene);
}

// The effect objects hang in the scene, so they are ended before the scene is reset. The base
// class then takes the list off the screen stack.
CDivantaScreenObjectList::~CDivantaScreenObjectList()
{
    for (SRecord& record : m_aRecords) {
        EndEffect(record.pEffect, nullptr, 0.0);
        ReleaseDivantaScreenObject(record.pObject);
    }
    if (m_pOwnEffect)
        (void)m_pOwnEffect->End(nullptr, 0.0F);
    m_scene.Reset();
}

int CDivantaScreenObjectList::Close()
{
    if (m_bClosing)
        return 0;
    (void)RemoveAll(CWString());
    // Set after the items are gone; from here on Layout refuses, and a second Close returns 0.
    m_bClosing = true;
    if (m_pOwnEffect)
        (void)m_pOwnEffect->End(nullptr, 0.0F);
    m_pOwnEffect = nullptr;
    return 1;
}

int CDivantaScreenObjectList::ApplyPreset(const CWString& strName)
{
    if (strName.CompareNoCase(u"Single Image") != 0)
        return 0;
    // One row and one column make the single cell as large as the view. An unknown name returns
    // before anything is changed.
    SetStyle(kDivantaStyleItemsPerScreen);
    SetItemsPerScreen(1, 1);
    SetFocusable(0);
    SetClickable(0);
    return 1;
}

// The list takes the object over and gives it back through ReleaseDivantaScreenObject. Records and
// rectangles are parallel arrays and must grow and shrink together; the new rectangle is empty
// until the next Layout.
int CDivantaScreenObjectList::AddItem(CDivantaScreenObject* pObject)
{
    if (!pObject)
        return 0;
    pObject->SetIndex(GetCount());
    SRecord record;
    record.pObject = pObject;
    m_aRecords.push_back(std::move(record));
    m_arcLayout.emplace_back();
    // The empty rectangle sits at the origin and may break the order the bisections need, so the
    // flag is dropped until a layout finds it again.
    m_bAxisSorted = false;
    return 1;
}

// The items after the removed one move down an index and are told so, but their rectangles stay
// put until the next Layout. The selection index and the offset are left alone, so a caller that
// needs them to follow must set them.
int CDivantaScreenObjectList::RemoveItem(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return 0;
    EndEffect(m_aRecords[size_t(nIndex)].pEffect, nullptr, 0.0);
    ReleaseDivantaScreenObject(m_aRecords[size_t(nIndex)].pObject);
    m_aRecords.erase(m_aRecords.begin() + nIndex);
    m_arcLayout.erase(m_arcLayout.begin() + nIndex);
    for (int i = 0; i < GetCount(); ++i)
        m_aRecords[size_t(i)].pObject->SetIndex(i);
    return 1;
}

int CDivantaScreenObjectList::RemoveAll(const CWString& strTransition)
{
    // Keeps Layout out while records are being released, in case an object's release leads back
    // into the list.
    m_bClearing = true;
    // Items that leave with a transition stay in the scene under the own effect object until
    // their exits end; without one, nothing stays and the own object (and its flight) goes on.
    const char16_t* pszAny = nullptr;
    double dAnyMs = 0.0;
    if (m_pOwnEffect && GetDivantaRowExit(strTransition, false, &pszAny, &dAnyMs)) {
        (void)m_pOwnEffect->End(u"Wait", 2500.0F);
        m_pOwnEffect = nullptr;
    }
    for (int i = 0; i < GetCount(); ++i) {
        SRecord& record = m_aRecords[size_t(i)];
        const char16_t* pszExit = nullptr;
        double dMs = 0.0;
        if (!GetDivantaRowExit(strTransition, i == m_nSelection, &pszExit, &dMs))
            pszExit = nullptr;
        EndEffect(record.pEffect, pszExit, dMs);
        ReleaseDivantaScreenObject(record.pObject);
    }
    m_aRecords.clear();
    m_arcLayout.clear();
    m_rcItems = VXRect();
    m_dOffset = 0.0;
    m_nScrollMin = m_nScrollMax = 0;
    m_motion.StopFlick();
    // A delayed activation counted on an item that is now gone, so it is dropped. The selection
    // index itself is kept.
    m_nDelayedIndex = -1;
    m_dDelayedDueMs = -1.0;
    // With an empty target MoveHighlight starts the next highlight on its item instead of gliding
    // from the old level's place.
    m_rcHighlightTo = VXRect();
    m_bClearing = false;
    return 1;
}

CDivantaScreenObject* CDivantaScreenObjectList::GetItem(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_aRecords[size_t(nIndex)].pObject : nullptr;
}

int CDivantaScreenObjectList::FindItem(const CDivantaScreenObject* pObject) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_aRecords[size_t(i)].pObject == pObject)
            return i;
    return -1;
}

VXRect CDivantaScreenObjectList::GetItemRect(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return VXRect();
    VXRect rc = m_arcLayout[size_t(nIndex)];
    // The offset is cut to whole pixels here and in the hit tests alike, so what is drawn and what
    // is hit agree. A layout top of 300 at offset 120.7 shows at 180.
    const int nOffset = int(m_dOffset);
    if (m_bHorizontal)
        rc.OffsetRect(-nOffset, 0);
    else
        rc.OffsetRect(0, -nOffset);
    return rc;
}

VXRect CDivantaScreenObjectList::GetItemsBounds() const
{
    VXRect rcBounds = m_rcItems;
    const int nOffset = int(m_dOffset);
    if (m_bHorizontal)
        rcBounds.OffsetRect(-nOffset, 0);
    else
        rcBounds.OffsetRect(0, -nOffset);
    return rcBounds;
}

// With bPartial one shared pixel is enough; without it the whole item must lie inside the view,
// and an item without area does not count.
bool CDivantaScreenObjectList::IsItemVisible(int nIndex, bool bPartial) const
{
    const VXRect rc = GetItemRect(nIndex);
    const VXRect& rcView = GetRect();
    if (bPartial)
        return RectsMeet(rc, rcView);
    return !rc.IsRectEmpty() && rc.left >= rcView.left && rc.top >= rcView.top && rc.right <= rcView.right &&
           rc.bottom <= rcView.bottom;
}

int CDivantaScreenObjectList::FirstEndingAfter(int nEdge) const
{
    // The items' ends along the scroll axis do not fall with the index.
    int nLow = 0;
    // Bisection for the first item ending past the edge, or the item count when there is none. It
    // needs ends that do not fall, which its caller checks with IsOrdered.
    int nHigh = GetCount();
    while (nLow < nHigh) {
        const int nMid = (nLow + nHigh) / 2;
        if (ScrollAxisEnd(GetItemRect(nMid)) <= nEdge)
            nLow = nMid + 1;
        else
            nHigh = nMid;
    }
    return nLow;
}

int CDivantaScreenObjectList::GetFirstVisible() const
{
    if (!IsOrdered()) {
        for (int i = 0; i < GetCount(); ++i)
            if (IsItemVisible(i, true))
                return i;
        return -1;
    }
    for (int i = FirstEndingAfter(ScrollAxisStart(GetRect())); i < GetCount(); ++i) {
        if (IsItemVisible(i, true))
            return i;
        // Starts do not fall either, so once an item begins at or past the view's end no later one
        // can show.
        if (ScrollAxisStart(GetItemRect(i)) >= ScrollAxisEnd(GetRect()))
            break;
    }
    return -1;
}

int CDivantaScreenObjectList::GetLastVisible() const
{
    if (!IsOrdered()) {
        for (int i = GetCount() - 1; i >= 0; --i)
            if (IsItemVisible(i, true))
                return i;
        return -1;
    }
    const int nFirst = GetFirstVisible();
    if (nFirst < 0)
        return -1;
    int nLast = nFirst;
    for (int i = nFirst + 1; i < GetCount(); ++i) {
        if (ScrollAxisStart(GetItemRect(i)) >= ScrollAxisEnd(GetRect()))
            break;
        // Items in between may be empty or lie beside the view, so the walk keeps the last one
        // that showed instead of stopping at the first that does not.
        if (IsItemVisible(i, true))
            nLast = i;
    }
    return nLast;
}

int CDivantaScreenObjectList::HitTest(int x, int y, bool bWithin, bool bNearest) const
{
    if (bWithin && !RectHolds(GetRect(), x, y))
        return -1;
    // The nearest item needs a distance to the candidates and unordered items may overlap, so both
    // cases visit the items one by one.
    if (bNearest || !IsOrdered())
        return HitTestVisiting(x, y, bWithin, bNearest);
    if (!bWithin)
        return HitTestOrdered(x, y);
    const int nIndex = HitTestOrdered(x, y);
    return nIndex >= 0 && IsItemVisible(nIndex, true) ? nIndex : -1;
}

int CDivantaScreenObjectList::HitTestVisiting(int x, int y, bool bWithin, bool bNearest) const
{
    const int nCount = GetCount();
    int nBest = -1;
    int64_t nBestDistance = INT64_MAX;
    // No selection (-1) starts at 0, and the inner maximum keeps the clamp's bounds in order for
    // an empty list.
    const int nStart = std::clamp(m_nSelection, 0, std::max(0, nCount - 1));
    // The selection, then one after, one before, two after...
    for (int nVisit = 0; nVisit < nCount; ++nVisit) {
        // With selection 3 of 6 items the visits go 3, 4, 2, 5, 1, 0. Where items overlap, the one
        // visited first, close to the selection, is therefore the one hit.
        const int nStep = (nVisit + 1) / 2;
        int nIndex = nVisit % 2 == 1 ? nStart + nStep : nStart - nStep;
        if (nIndex < 0)
            nIndex += nCount;
        else if (nIndex >= nCount)
            nIndex -= nCount;
        if (bWithin && !IsItemVisible(nIndex, true))
            continue;
        const VXRect rc = GetItemRect(nIndex);
        if (RectHolds(rc, x, y))
            return nIndex;
        if (!bNearest)
            continue;
        const int64_t nDistance = SquaredDistanceToCentre(rc, x, y);
        // Strictly less, so of two equally distant items the one visited earlier stays.
        if (nDistance < nBestDistance) {
            nBestDistance = nDistance;
            nBest = nIndex;
        }
    }
    return nBest;
}

int CDivantaScreenObjectList::HitTestOrdered(int x, int y) const
{
    // In layout coordinates; the items do not overlap, so the one holding the point is the
    // answer in any visiting order: the selection's neighbours first, then by bisection.
    const int nOffset = int(m_dOffset);
    const int lx = m_bHorizontal ? x + nOffset : x;
    const int ly = m_bHorizontal ? y : y + nOffset;
    const int nAt = m_bHorizontal ? lx : ly;
    const int nCount = int(m_arcLayout.size());
    const int nStart = std::clamp(m_nSelection, 0, std::max(0, nCount - 1));
    constexpr int kNeighbours = 24;
    const int nNearEnd = std::min(nCount, nStart + kNeighbours);
    // With item 100 selected, items 76 to 123 are tried before the bisection. The pointer and the
    // arrows tend to ask close to the selection.
    int i = std::max(0, nStart - kNeighbours);
    if (m_bAxisSorted) {
        const int nHit = m_bHorizontal ? HitSortedRun<true>(m_arcLayout.data(), i, nNearEnd, lx, ly)
                                       : HitSortedRun<false>(m_arcLayout.data(), i, nNearEnd, lx, ly);
        if (nHit >= 0)
            return nHit;
    } else {
        for (; i < nNearEnd; ++i)
            if (RectHolds(m_arcLayout[size_t(i)], lx, ly))
                return i;
    }
    // The first item that ends past the point is found by bisection, then items are tried until
    // one starts beyond it; several may span the same place along the axis.
    for (i = LayoutIndexPast(nAt, true, -1); i < nCount && ScrollAxisStart(m_arcLayout[size_t(i)]) <= nAt; ++i)
        if (RectHolds(m_arcLayout[size_t(i)], lx, ly))
            return i;
    return -1;
}

int CDivantaScreenObjectList::LayoutIndexPast(int nEdge, bool bEnds, int nHint) const
{
    // False up to some index and true from there on, as the layout is sorted. The function returns
    // that index, or the item count when no edge lies past nEdge.
    const auto Past = [&](int i) {
        const VXRect& rc = m_arcLayout[size_t(i)];
        return (bEnds ? ScrollAxisEnd(rc) : ScrollAxisStart(rc)) > nEdge;
    };
    const int nCount = GetCount();
    int nLow = 0;
    int nHigh = nCount;
    // A hint brackets the answer with doubling steps before the bisection. From hint 10, already
    // past, it tries 9, 7 and 3; if 3 is not past, the answer lies in 4 to 7.
    if (nHint >= 0 && nHint < nCount && Past(nHint)) {
        nHigh = nHint;
        for (int nStep = 1; nHigh - nStep >= 0; nStep *= 2) {
            if (!Past(nHigh - nStep)) {
                nLow = nHigh - nStep + 1;
                break;
            }
            nHigh -= nStep;
        }
    } else if (nHint >= 0 && nHint < nCount) {
        // The mirror case: from hint 10, not yet past, it tries 11, 13 and 17; if 17 is the first
        // that is past, the bisection is left with 14 to 17.
        nLow = nHint + 1;
        for (int nStep = 1; nLow + nStep - 1 < nCount; nStep *= 2) {
            if (Past(nLow + nStep - 1)) {
                nHigh = nLow + nStep - 1;
                break;
            }
            nLow += nStep;
        }
    }
    while (nLow < nHigh) {
        const int nMid = nLow + (nHigh - nLow) / 2;
        if (Past(nMid))
            nHigh = nMid;
        else
            nLow = nMid + 1;
    }
    return nLow;
}

// Tells OnArrow how many pixels it may advance at once without skipping one that could end the
// walk. It returns at least 1, and exactly 1 where nothing can be said: an unsorted layout or a
// probe outside the bounds.
int CDivantaScreenObjectList::ProbeRun(POINT pt, POINT step, const VXRect& rcSelected, const VXRect& rcBounds) const
{
    if (!m_bAxisSorted || !IsOrdered() || !RectHolds(rcBounds, pt.x, pt.y))
        return 1;
    // Along the walk: the probe's place, the direction, the bounds' last pixel.
    const bool bAlongX = step.x != 0;
    const int nAt = bAlongX ? pt.x : pt.y;
    const int nDirection = bAlongX ? step.x : step.y;
    const int nStart = bAlongX ? rcBounds.left : rcBounds.top;
    const int nEnd = bAlongX ? rcBounds.right : rcBounds.bottom;
    // Steps to the first pixel outside the bounds. With bounds 0 to 300 and the probe at 50 that
    // is 250 going right (pixel 300) and 51 going left (pixel -1).
    const int nOut = nDirection > 0 ? nEnd - nAt : nAt - nStart + 1;
    // The steps that lie inside the selected item: every pixel there is stepped over.
    int nSelectedFirst = 1;
    int nSelectedLast = 0;
    const int nAcross = bAlongX ? pt.y : pt.x;
    if (nAcross >= (bAlongX ? rcSelected.top : rcSelected.left) &&
        nAcross < (bAlongX ? rcSelected.bottom : rcSelected.right)) {
        const int nItemStart = bAlongX ? rcSelected.left : rcSelected.top;
        const int nItemLast = (bAlongX ? rcSelected.right : rcSelected.bottom) - 1;
        // From 50 inside a selected item spanning 0 to 100, moving right, the steps 1 to 49 stay
        // on the item. With the next item starting at 110 the run becomes 49 + 11 = 60.
        nSelectedFirst = std::max(1, nDirection > 0 ? nItemStart - nAt : nAt - nItemLast);
        nSelectedLast = nDirection > 0 ? nItemLast - nAt : nAt - nItemStart;
    }
    // From inside the selected item (where the walk starts) straight to its far side.
    int nRun = nSelectedFirst == 1 && nSelectedLast >= 1 ? 1 : NextHeldDistance(pt, step, nOut);
    if (nRun >= nSelectedFirst && nRun <= nSelectedLast)
        nRun = nSelectedLast + NextHeldDistance(POINT{pt.x + step.x * nSelectedLast, pt.y + step.y * nSelectedLast},
                                                step, nOut - nSelectedLast);
    // The upper limit makes the walk land on the first pixel outside, where OnArrow must decide
    // about neighbours and wrapping.
    return std::clamp(nRun, 1, nOut);
}

// Steps from the probe to the next pixel held by an item on its line, at most nCap. A result that
// is too short is harmless, as OnArrow looks again from there; one that is too long would jump
// over an item.
int CDivantaScreenObjectList::NextHeldDistance(POINT pt, POINT step, int nCap) const
{
    // In layout coordinates: along the scroll axis and across it.
    constexpr int kScanned = 64;
    const int nOffset = int(m_dOffset);
    const int nAlong = (m_bHorizontal ? pt.x : pt.y) + nOffset;
    const int nAcross = m_bHorizontal ? pt.y : pt.x;
    const auto AcrossStart = [&](const VXRect& rc) { return int(m_bHorizontal ? rc.top : rc.left); };
    const auto AcrossEnd = [&](const VXRect& rc) { return int(m_bHorizontal ? rc.bottom : rc.right); };
    const auto HoldsAcross = [&](const VXRect& rc) {
        return AcrossStart(rc) <= nAcross && nAcross < AcrossEnd(rc) && ScrollAxisStart(rc) < ScrollAxisEnd(rc);
    };
    const int nCount = GetCount();
    const int nHint = std::clamp(m_nSelection, 0, std::max(0, nCount - 1));
    const int nDirection = step.x + step.y;
    if ((step.x != 0) == m_bHorizontal) {
        // Along the scroll axis: the items' starts and ends rise with the index.
        if (nDirection > 0) {
            const int nFirst = nAlong + 1;
            int nScanned = 0;
            for (int i = LayoutIndexPast(nFirst, true, nHint); i < nCount; ++i) {
                const VXRect& rc = m_arcLayout[size_t(i)];
                // After 64 items off the line the search stops at the present item's start, a
                // shorter run that passes nothing over, because items before it were off the line.
                if (++nScanned > kScanned || HoldsAcross(rc))
                    return std::min(nCap, std::max(ScrollAxisStart(rc), nFirst) - nAlong);
            }
            return nCap;
        }
        const int nFirst = nAlong - 1;
        int nScanned = 0;
        for (int i = LayoutIndexPast(nFirst, false, nHint) - 1; i >= 0; --i) {
            const VXRect& rc = m_arcLayout[size_t(i)];
            // An item's last pixel is its end less one: from 120 back to an item spanning 0 to 100
            // the distance is 120 - 99 = 21.
            if (++nScanned > kScanned || HoldsAcross(rc))
                return std::min(nCap, nAlong - std::min(ScrollAxisEnd(rc) - 1, nFirst));
        }
        return nCap;
    }
    // Across it: the items that span the probe's place along the axis.
    const int nLast = LayoutIndexPast(nAlong, false, nHint);
    int i = LayoutIndexPast(nAlong, true, nHint);
    // Too many items share this place to look at each, so the walk falls back to a single pixel.
    if (nLast - i > kScanned)
        return 1;
    int nNearest = nCap;
    for (; i < nLast; ++i) {
        const VXRect& rc = m_arcLayout[size_t(i)];
        if (AcrossStart(rc) >= AcrossEnd(rc))
            continue;
        // The order across the axis is not known, so the nearest of the spanning items is taken.
        // The next pixel may already lie inside one, which makes the distance 1.
        if (nDirection > 0 && AcrossEnd(rc) > nAcross + 1)
            nNearest = std::min(nNearest, std::max(AcrossStart(rc), nAcross + 1) - nAcross);
        else if (nDirection < 0 && AcrossStart(rc) < nAcross)
            nNearest = std::min(nNearest, nAcross - std::min(AcrossEnd(rc) - 1, nAcross - 1));
    }
    return nNearest;
}

bool CDivantaScreenObjectList::IsSelected(int nIndex, bool bRequireActive) const
{
    // The first test keeps an index of -1 from counting as selected when there is no selection.
    return m_nSelection >= 0 && nIndex == m_nSelection && (!bRequireActive || IsActive());
}

// Moves the selection and returns 0 when it is already there. The sink hears of the change once
// with the old selection still in place and once when layout and scrolling are done. The layout
// comes before the scroll because sizes may depend on the selection. An index outside the list,
// such as -1, is stored too, and the scroll and dirty marks then ignore it.
int CDivantaScreenObjectList::SetSelection(int nIndex, bool bScroll)
{
    if (nIndex == m_nSelection)
        return 0;
    const int nOld = m_nSelection;
    if (m_pSink)
        m_pSink->OnSelectionChanging(this, nOld, nIndex);
    m_nSelection = nIndex;
    if (m_bRelayoutOnSelect)
        (void)Layout(nullptr);
    if (bScroll)
        (void)ScrollTo(nIndex, false);
    MarkItemDirty(nOld);
    MarkItemDirty(nIndex);
    if (m_pSink)
        m_pSink->OnSelectionChanged(this, nOld, nIndex);
    return 1;
}

void CDivantaScreenObjectList::SetEdgeBehaviour(bool bWrapHorizontally, bool bWrapVertically, bool bLeaveLeft,
                                                bool bLeaveRight)
{
    m_bWrapHorizontally = bWrapHorizontally;
    m_bWrapVertically = bWrapVertically;
    m_bLeaveLeft = bLeaveLeft;
    m_bLeaveRight = bLeaveRight;
}

void CDivantaScreenObjectList::SetHoverBehaviour(bool bSelects, bool bActivates)
{
    m_bHoverSelects = bSelects;
    m_bHoverActivates = bActivates;
}

void CDivantaScreenObjectList::SetHighlightItem(const CDivantaSkinItem* pItem)
{
    // The pointer is kept, not the item, so the skin item must outlive its use here. The cached
    // picture goes too, since its size alone would not show that its source changed.
    m_pHighlight = pItem;
    m_spHighlightImage.reset();
    m_spHighlightPicture.reset();
}

void CDivantaScreenObjectList::SetHighlightImage(const VXPaintImage* pImage)
{
    // Done first, so a null or empty image leaves the list with neither an item nor an image to
    // highlight with.
    SetHighlightItem(nullptr);
    if (!pImage || !pImage->GetBits() || pImage->GetWidth() <= 0 || pImage->GetHeight() <= 0)
        return;
    auto spCopy = std::make_unique<VXPaintImage>();
    if (!spCopy->SetSize(pImage->GetWidth(), pImage->GetHeight()))
        return;
    // GDI may still hold drawing calls in its batch; flushing them makes the bits complete before
    // they are read directly.
    GdiFlush();
    std::copy_n(pImage->GetBits(), size_t(pImage->GetWidth()) * size_t(pImage->GetHeight()), spCopy->GetBits());
    m_spHighlightImage = std::move(spCopy);
}

void CDivantaScreenObjectList::UseSkinHighlight()
{
    const CDivantaSkinItem& item = GetOwner()->GetSkin().GetList().selection;
    // A skin without its own selection picture highlights with the list's selected background.
    SetHighlightItem(item.IsEmpty() ? &GetOwner()->GetSkin().GetList().background : &item);
}

IDivantaObjectList* CDivantaScreenObjectList::GetListInterface()
{
    if (!m_spInterface)
        m_spInterface = std::make_unique<CDivantaListInterface>(*this);
    return m_spInterface.get();
}

void CDivantaScreenObjectList::ActivateSelectionAfter(double dMs)
{
    // The item is remembered along with the due time, and Animate activates only if it is still
    // the selected one by then. A new call replaces the one that was waiting.
    m_nDelayedIndex = m_nSelection;
    m_dDelayedDueMs = m_age.ElapsedMs() + dMs;
}

// Returns 0 for an index outside the list, which StepPage and OnWheel use to notice that an end is
// reached. An item already wholly shown counts as success and moves nothing unless forced.
int CDivantaScreenObjectList::ScrollTo(int nIndex, bool bForce)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return 0;
    if (!bForce && IsItemVisible(nIndex, false))
        return 1;
    const VXRect& rcItem = m_arcLayout[size_t(nIndex)];
    const int nViewStart = ScrollAxisStart(GetRect());
    // Along the scroll axis, from the view's start: the item's start is the largest offset
    // that still shows it.
    const int nItemStart = ScrollAxisStart(rcItem) - nViewStart;
    const int nOffset = ScrollIntoView(int(m_dOffset), nItemStart, ScrollAxisEnd(rcItem) - ScrollAxisStart(rcItem),
                                       ScrollAxisEnd(GetRect()) - nViewStart, nItemStart, bForce);
    // Raises the range before the offset is set, as SetScrollOffset would otherwise cut it back,
    // for instance to 0 when no range is computed.
    m_nScrollMax = std::max(m_nScrollMax, nOffset);
    return SetScrollOffset(double(nOffset), false);
}

int CDivantaScreenObjectList::SetScrollOffset(double dOffset, bool bForce)
{
    // The limits are in order here: FindScrollRange leaves the minimum below the maximum or both
    // at 0, and ScrollTo only raises the maximum.
    dOffset = GetCount() > 0 ? std::clamp(dOffset, double(m_nScrollMin), double(m_nScrollMax)) : 0.0;
    if (!bForce && dOffset == m_dOffset)
        return 1;
    m_dOffset = dOffset;
    PlaceScrollBar();
    TellRects();
    return 1;
}

void CDivantaScreenObjectList::TellRects()
{
    for (int i = 0; i < GetCount(); ++i)
        m_aRecords[size_t(i)].pObject->SetRect(m_arcLayout[size_t(i)]);
}

CWString CDivantaScreenObjectList::GetStateText() const
{
    CWString strState;
    strState.AppendCountedToken(IntToText(m_nSelection).View());
    strState.AppendCountedToken(IntToText(int(m_dOffset)).View());
    return strState;
}

// Reads the selection and then the offset, in the order GetStateText writes them. The offset is
// applied second because selecting may scroll by itself. A selection that no longer exists becomes
// the first item, and the offset is held to the present range.
void CDivantaScreenObjectList::SetStateText(const CWString& strText)
{
    CWString strState = strText;
    int nSelection = strState.ReadCountedInt(ETokenRead::Remove, 0);
    const int nOffset = strState.ReadCountedInt(ETokenRead::Remove, -1);
    if (nSelection < 0 || nSelection >= GetCount())
        nSelection = 0;
    (void)SetSelection(nSelection, true);
    (void)SetScrollOffset(double(nOffset), false);
}

// Places the items, finds the scroll range, re-clamps the offset and brings the selection into
// view, in this order because each step reads the result of the one before. It returns 0 while the
// list is being cleared or closed, while the theme closes, or when a layout is already running.
int CDivantaScreenObjectList::Layout(const VXRect* pRect)
{
    if (m_bClearing || m_bClosing || m_bInLayout || GetOwner()->IsClosing())
        return 0;
    m_bInLayout = true;
    // SetRect calls OnRectChanged, which asks for a layout again; m_bInLayout turns that call away
    // and this pass goes on with the new rectangle.
    if (pRect && !(*pRect == GetRect()))
        (void)CDivantaScreen::SetRect(*pRect);
    const VXRect rcView = GetRect();
    if (m_pSink)
        m_pSink->OnLayout(this);
    // The style is read after the sink was told, so a style, grid size or spacing that it sets in
    // OnLayout already applies to this pass.
    if (m_eStyle == EStyle::ItemsPerScreen) {
        m_rcItems = PlaceItemsPerScreen(rcView);
    } else {
        m_arcPlaced.resize(m_aRecords.size());
        if (m_eStyle == EStyle::Freeform)
            PlaceFreeform();
        else
            PlaceFlexible(rcView);
        Align(rcView);
        m_rcItems = StorePlaced();
    }
    FindScrollRange();
    // The objects have their new rectangles; only a clamped offset tells them again.
    (void)SetScrollOffset(m_dOffset, false);
    PlaceScrollBar();
    (void)ScrollTo(m_nSelection, false);
    m_bInLayout = false;
    return 1;
}

// An unchanged rectangle is neither stored nor reported. Only a new size can make the item's
// picture stale; an item that merely moved keeps it.
void CDivantaScreenObjectList::StoreRect(size_t nIndex, VXRect rcNew)
{
    VXRect& rcOld = m_arcLayout[nIndex];
    if (rcNew == rcOld)
        return;
    if (m_bRedrawOnResize && (rcNew.Width() != rcOld.Width() || rcNew.Height() != rcOld.Height()))
        m_aRecords[nIndex].bDirty = true;
    rcOld = rcNew;
    m_aRecords[nIndex].pObject->SetRect(rcNew);
}

VXRect CDivantaScreenObjectList::PlaceItemsPerScreen(const VXRect& rcView)
{
    const size_t nCount = m_aRecords.size();
    if (nCount == 0)
        return VXRect();
    // The gaps are taken off before dividing: 320 pixels in 3 columns with spacing 10 give cells
    // of 100, starting at 0, 110 and 220. A remainder of the division is left over at the end.
    const int nCellWidth = (rcView.Width() - (m_nColumns - 1) * m_nSpacingX) / m_nColumns;
    const int nCellHeight = (rcView.Height() - (m_nRows - 1) * m_nSpacingY) / m_nRows;
    // A vertical grid fills a row at a time, a horizontal one a column: lines of nAcross cells
    // across the scroll axis, one pitch apart along it.
    const size_t nAcross = size_t(m_bHorizontal ? m_nRows : m_nColumns);
    const int nPitchX = nCellWidth + m_nSpacingX;
    const int nPitchY = nCellHeight + m_nSpacingY;
    const int nAcrossX = m_bHorizontal ? 0 : nPitchX;
    const int nAcrossY = m_bHorizontal ? nPitchY : 0;
    const int nAlongX = m_bHorizontal ? nPitchX : 0;
    const int nAlongY = m_bHorizontal ? 0 : nPitchY;
    // Rounded up, so a partly filled line counts: 7 items at 3 to a line make 3 lines.
    const int nLines = int((nCount + nAcross - 1) / nAcross);
    // From the first cell's start to the last line's end.
    const int nExtent = (nLines - 1) * (m_bHorizontal ? nPitchX : nPitchY) + (m_bHorizontal ? nCellWidth : nCellHeight);
    const int nMove = AlignMove(nExtent, m_bHorizontal ? rcView.Width() : rcView.Height());
    const int nFirstX = rcView.left + (m_bHorizontal ? nMove : 0);
    const int nFirstY = rcView.top + (m_bHorizontal ? 0 : nMove);
    const VXRect* const pLayout = m_arcLayout.data();
    const auto Place = [&](size_t i, int x, int y) {
        // One test of the four sides, the new rectangle made only when it differs.
        const VXRect& rcOld = pLayout[i];
        // Exclusive-or leaves 0 for equal values, so the combined result is 0 only when the four
        // sides all match.
        if (((rcOld.left ^ x) | (rcOld.top ^ y) | (rcOld.right ^ (x + nCellWidth)) |
             (rcOld.bottom ^ (y + nCellHeight))) != 0) [[unlikely]]
            StoreRect(i, VXRect(x, y, x + nCellWidth, y + nCellHeight));
    };
    if (nAcross == 1) {
        for (size_t i = 0; i < nCount; ++i)
            Place(i, nFirstX + int(i) * nAlongX, nFirstY + int(i) * nAlongY);
    } else {
        for (size_t i = 0, nLine = 0; i < nCount; ++nLine) {
            const int nLineX = nFirstX + int(nLine) * nAlongX;
            const int nLineY = nFirstY + int(nLine) * nAlongY;
            const size_t nLineEnd = std::min(nCount, i + nAcross);
            for (int nCell = 0; i < nLineEnd; ++i, ++nCell)
                Place(i, nLineX + nCell * nAcrossX, nLineY + nCell * nAcrossY);
        }
    }
    // A negative spacing larger than the cell makes the lines run backwards, and the bisections
    // must then not be used.
    m_bAxisSorted = (m_bHorizontal ? nPitchX : nPitchY) >= 0;
    if (nCellWidth <= 0 || nCellHeight <= 0)
        return VXRect();
    // The cells share one size, and the first line is the longest: the union spans the first
    // and last cells of the first line and of the last.
    const int nAcrossSpan = int(std::min(nCount, nAcross) - 1);
    const int nAlongSpan = nLines - 1;
    // The minimum and maximum with 0 keep the union right for a negative pitch, where the last
    // cell lies before the first. For 7 items in 3 columns both spans are 2 pitches.
    const int nLeft = nFirstX + std::min(0, nAcrossSpan * nAcrossX) + std::min(0, nAlongSpan * nAlongX);
    const int nTop = nFirstY + std::min(0, nAcrossSpan * nAcrossY) + std::min(0, nAlongSpan * nAlongY);
    const int nRight = nFirstX + std::max(0, nAcrossSpan * nAcrossX) + std::max(0, nAlongSpan * nAlongX);
    const int nBottom = nFirstY + std::max(0, nAcrossSpan * nAcrossY) + std::max(0, nAlongSpan * nAlongY);
    return VXRect(nLeft, nTop, nRight + nCellWidth, nBottom + nCellHeight);
}

VXRect CDivantaScreenObjectList::StorePlaced()
{
    SDivantaItemsUnion items;
    bool bSorted = true;
    for (size_t i = 0; i < m_arcPlaced.size(); ++i) {
        const VXRect& rc = m_arcPlaced[i];
        StoreRect(i, rc);
        items.Add(rc);
        // Both starts and ends must not fall. Two items side by side in a flexible row with
        // heights 30 and 20 share a top, but their ends fall, so such a layout is not sorted.
        if (i > 0)
            bSorted = bSorted && ScrollAxisStart(rc) >= ScrollAxisStart(m_arcPlaced[i - 1]) &&
                      ScrollAxisEnd(rc) >= ScrollAxisEnd(m_arcPlaced[i - 1]);
    }
    m_bAxisSorted = bSorted;
    return items.Get();
}

void CDivantaScreenObjectList::PlaceFlexible(const VXRect& rcView)
{
    int x = rcView.left;
    int y = rcView.top;
    int nRowHeight = 0;
    bool bRowEmpty = true;
    for (size_t i = 0; i < m_aRecords.size(); ++i) {
        SIZE size = m_aRecords[i].pObject->GetSize(rcView);
        // A width of 0 or less, or one wider than the view, becomes the view's width.
        if (size.cx <= 0 || size.cx > rcView.Width())
            size.cx = rcView.Width();
        if (size.cy > rcView.Height())
            size.cy = rcView.Height();
        // A row breaks only when it already holds an item, so one that fits nowhere cannot leave
        // an empty row behind. In a view 300 wide with spacing 10, widths of 140 sit at 0 and 150,
        // and the third starts a new row below the tallest.
        if (!bRowEmpty && x + size.cx > rcView.right) {
            x = rcView.left;
            y += nRowHeight + m_nSpacingY;
            nRowHeight = 0;
            bRowEmpty = true;
        }
        // The first item of a row is cut at the right edge.
        const int nRight = std::min(int(rcView.right), x + int(size.cx));
        m_arcPlaced[i] = VXRect(x, y, nRight, y + int(size.cy));
        x += int(size.cx) + m_nSpacingX;
        nRowHeight = std::max(nRowHeight, int(size.cy));
        bRowEmpty = false;
    }
}

void CDivantaScreenObjectList::PlaceFreeform()
{
    for (size_t i = 0; i < m_aRecords.size(); ++i)
        m_arcPlaced[i] = m_aRecords[i].pObject->GetRect();
}

// Alignment 1 keeps the items at the view's start, 2 moves them to its end and other values centre
// them: an extent of 200 in a view of 300 moves by 0, 100 or 50. Items that do not fit stay at the
// start, since they scroll.
int CDivantaScreenObjectList::AlignMove(int nExtent, int nView) const
{
    if (m_nAlignment == 1 || nExtent >= nView)
        return 0;
    return m_nAlignment == 2 ? nView - nExtent : (nView - nExtent) / 2;
}

void CDivantaScreenObjectList::Align(const VXRect& rcView)
{
    if (m_aRecords.empty() || m_nAlignment == 1)
        return;
    // Measured from the first item's start to the last item's end, and the whole set moves
    // together, so the gaps between items stay as they were placed.
    const int nExtent = ScrollAxisEnd(m_arcPlaced.back()) - ScrollAxisStart(m_arcPlaced.front());
    const int nMove = AlignMove(nExtent, m_bHorizontal ? rcView.Width() : rcView.Height());
    if (nMove == 0)
        return;
    for (VXRect& rc : m_arcPlaced)
        rc.OffsetRect(m_bHorizontal ? nMove : 0, m_bHorizontal ? 0 : nMove);
}

void CDivantaScreenObjectList::FindScrollRange()
{
    m_nScrollMin = m_nScrollMax = 0;
    if (!m_bComputeScrollRange || m_aRecords.empty())
        return;
    const VXRect& rcView = GetRect();
    // The smallest offset at which the last item ends inside the view.
    m_nScrollMax = std::max(0, ScrollAxisEnd(m_arcLayout.back()) - ScrollAxisEnd(rcView));
    // The largest offset at which the first item is still wholly shown.
    const VXRect& rcFirst = m_arcLayout.front();
    const bool bFirstShown = !rcFirst.IsRectEmpty() && RectHolds(rcView, rcFirst.left, rcFirst.top) &&
                             rcFirst.right <= rcView.right && rcFirst.bottom <= rcView.bottom;
    m_nScrollMin = bFirstShown ? std::max(0, ScrollAxisStart(rcFirst) - ScrollAxisStart(rcView)) : 0;
    // Content that fits has no range. A view of 300 with items ending at 1000 gives a maximum of
    // 700; with items ending at 250 both limits are 0, and CanStep reports nothing to scroll.
    if (m_nScrollMin >= m_nScrollMax)
        m_nScrollMin = m_nScrollMax = 0;
}

void CDivantaScreenObjectList::SetStyle(const CWString& strStyle)
{
    const bool bKnown = strStyle == CWString(kDivantaStyleItemsPerScreen) ||
                        strStyle == CWString(kDivantaStyleFlexibleHeight) ||
                        strStyle == CWString(kDivantaStyleFreeform);
    // An unknown name falls back to the grid. The enum is set from the same text so that Layout
    // need not compare strings, and the two must change together.
    m_strStyle = bKnown ? strStyle : CWString(kDivantaStyleItemsPerScreen);
    m_eStyle = m_strStyle == kDivantaStyleFreeform         ? EStyle::Freeform
               : m_strStyle == kDivantaStyleFlexibleHeight ? EStyle::FlexibleHeight
                                                           : EStyle::ItemsPerScreen;
}

void CDivantaScreenObjectList::SetItemsPerScreen(int nRows, int nColumns)
{
    // At least one of each, because PlaceItemsPerScreen divides by both.
    m_nRows = std::max(1, nRows);
    m_nColumns = std::max(1, nColumns);
}

void CDivantaScreenObjectList::SetSpacing(int nHorizontal, int nVertical)
{
    m_nSpacingX = nHorizontal;
    m_nSpacingY = nVertical;
}

int CDivantaScreenObjectList::GetColumnsExtent(int nCount, int nColumns, int nWidth) const
{
    nColumns = std::max(1, nColumns);
    nCount = std::min(nCount, nColumns);
    if (nWidth == -1)
        nWidth = GetWidth();
    // The width nCount columns take, gaps between them included: 2 of 3 columns in 320 pixels with
    // spacing 10 take 100 + 10 + 100 = 210. Floats keep the fraction of a cell until the end.
    const float fCell = float(nWidth - m_nSpacingX * (nColumns - 1)) / float(nColumns);
    return int(fCell * float(nCount) + float((nCount - 1) * m_nSpacingX));
}

int CDivantaScreenObjectList::GetRowsExtent(int nItemHeight, int nCount, int nHeight) const
{
    if (nHeight == -1)
        nHeight = GetHeight();
    const int nPitch = nItemHeight + m_nSpacingY;
    // As many rows as fit at the wanted height, which then stretch to fill it. Items of 90 with
    // spacing 10 in 320 pixels make 3 rows of 100, so 2 items take 210. A pitch of 0 must not be
    // divided by.
    const int nRows = std::max(1, nPitch != 0 ? nHeight / nPitch : 1);
    nCount = std::min(nCount, nRows);
    const float fCell = float(nHeight - m_nSpacingY * (nRows - 1)) / float(nRows);
    return int(fCell * float(nCount) + float((nCount - 1) * m_nSpacingY));
}

int CDivantaScreenObjectList::SetHorizontal(bool bHorizontal)
{
    // Sorted along the other axis until the next layout finds otherwise.
    if (bHorizontal != m_bHorizontal)
        m_bAxisSorted = false;
    m_bHorizontal = bHorizontal;
    return 1;
}

void CDivantaScreenObjectList::MarkItemDirty(int nIndex)
{
    // Indexes outside the list are ignored, so SetSelection can pass an old selection of -1.
    if (nIndex >= 0 && nIndex < GetCount())
        m_aRecords[size_t(nIndex)].bDirty = true;
}

void CDivantaScreenObjectList::MarkAllDirty()
{
    for (SRecord& record : m_aRecords)
        record.bDirty = true;
}

int CDivantaScreenObjectList::Activate()
{
    return GetOwner()->GetScreens().Activate(this);
}

void CDivantaScreenObjectList::SetAnimationTimes(double dFadeIn, double dFadeOut, double dMove,
                                                 const char16_t* pszMoveEffect)
{
    // A negative time or a null effect name keeps the present setting, so a caller can change one
    // value alone.
    if (dFadeIn >= 0)
        m_dFadeInMs = dFadeIn;
    if (dFadeOut >= 0)
        m_dFadeOutMs = dFadeOut;
    if (dMove >= 0)
        m_dMoveMs = dMove;
    if (pszMoveEffect)
        m_strMoveEffect = pszMoveEffect;
}

void CDivantaScreenObjectList::SetCrossFade(bool bCrossFade, bool bMoveFirst)
{
    m_bCrossFade = bCrossFade;
    m_bMoveFirst = bMoveFirst;
}

int CDivantaScreenObjectList::StepPage(int nDirection)
{
    if (nDirection == 0 || m_aRecords.empty())
        return 0;
    // With items 5 to 9 showing, back asks for item 4 and forward for item 10. Past either end the
    // index does not exist and the result is 0.
    return nDirection < 0 ? ScrollTo(GetFirstVisible() - 1, false) : ScrollTo(GetLastVisible() + 1, false);
}

int CDivantaScreenObjectList::SetScrollFraction(double dFraction, bool bNotify)
{
    const int nFirst = GetFirstVisible();
    const CWString strFirst = nFirst >= 0 ? GetItem(nFirst)->GetText() : CWString();
    (void)SetScrollOffset(std::round(m_nScrollMin + (m_nScrollMax - m_nScrollMin) * dFraction), false);
    const int nNewFirst = GetFirstVisible();
    // Text is shown only when another item came first and its text differs from the former one's,
    // so a drag across items with equal text does not repeat it.
    if (bNotify && nNewFirst != nFirst && nNewFirst >= 0) {
        const CWString strNew = GetItem(nNewFirst)->GetText();
        if (strNew != strFirst)
            GetOwner()->ShowText(strNew.GetString(), UINT32_MAX, 1000.0F, 1, 0, 1);
    }
    return 1;
}

int CDivantaScreenObjectList::CanStep(int nDirection) const
{
    if (m_aRecords.empty() || m_nScrollMax <= m_nScrollMin)
        return 0;
    // A step remains as long as the end item in that direction is not wholly in view.
    return !IsItemVisible(nDirection < 0 ? 0 : GetCount() - 1, false) ? 1 : 0;
}

CWString CDivantaScreenObjectList::GetPageText() const
{
    if (m_aRecords.empty())
        return CWString::FormatNew(u"%d-%d of %d", 0, 0, 0);
    // Counted from 1; with no item in view both indexes are -1 and show as 0.
    return CWString::FormatNew(u"%d-%d of %d", GetFirstVisible() + 1, GetLastVisible() + 1, GetCount());
}

double CDivantaScreenObjectList::GetScrollFraction() const
{
    // The inverse of SetScrollFraction. The divisor of at least 1 gives 0 when there is no range.
    return (m_dOffset - m_nScrollMin) / double(std::max(m_nScrollMax - m_nScrollMin, 1));
}

int CDivantaScreenObjectList::HandleAction(int nAction, int nParam)
{
    if (GetOwner()->IsClosing())
        return 0;
    // A click during a flick only stops it.
    if (nAction == eDivantaActionClick && m_motion.IsMoving()) {
        m_motion.StopFlick();
        return 1;
    }
    // The sink may take an action before the list does. Activation has no case below, so it
    // succeeds only if the sink handles it; OnClick and Animate pass the sink's answer on or
    // ignore it.
    if (m_pSink && m_pSink->OnCommand(this, nAction, nParam))
        return 1;
    switch (nAction) {
    case eDivantaActionLeft:
    case eDivantaActionRight:
    case eDivantaActionUp:
    case eDivantaActionDown:
        return OnArrow(nAction);
    case eDivantaActionPageUp:
        // A page is 85 percent of the view, so part of what was shown stays in sight.
        return ScrollBy(-0.85);
    case eDivantaActionPageDown:
        return ScrollBy(0.85);
    case eDivantaActionClick:
        return OnClick(DivantaPointFromParam(nParam));
    case eDivantaActionFirst:
        return (void)SetSelection(0, true), 1;
    case eDivantaActionLast:
        return GetCount() < 2 ? 0 : ((void)SetSelection(GetCount() - 1, true), 1);
    case eDivantaActionWheel:
        return OnWheel(nParam);
    case eDivantaActionTypedKey:
        return OnTypedKey(nParam);
    case eDivantaActionHover:
        return OnHover(DivantaPointFromParam(nParam));
    case eDivantaActionDragStart:
    case eDivantaActionDrag:
    case eDivantaActionDragEnd:
        return OnDrag(nAction, DivantaPointFromParam(nParam));
    default:
        return 0;
    }
}

int CDivantaScreenObjectList::OnArrow(int nDirection)
{
    static constexpr POINT kSteps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // The table is indexed by the action code, so the left, right, up and down codes must stay
    // consecutive and in this order.
    const POINT step = kSteps[nDirection - eDivantaActionLeft];
    const VXRect rcSelected = GetItemRect(m_nSelection);
    const VXRect rcBounds = GetItemsBounds();
    POINT pt = RectCentre(rcSelected);
    bool bWrapped = false;
    bool bDownTried = false;
    int nFound = -1;
    // Bounds the walk even when gaps and a wrap make it long. A selection without a rectangle
    // skips the walk and the arrow is not handled.
    const int nLimit = 4 * (rcBounds.Width() + rcBounds.Height()) + 8;
    // A pixel at a time from the selection's centre, the pixels only stepped over passed at
    // once; past the bounds the walk wraps once.
    for (int nSteps = 0; nSteps < nLimit && !rcSelected.IsRectEmpty();) {
        const int nRun = std::min(ProbeRun(pt, step, rcSelected, rcBounds), nLimit - nSteps);
        nSteps += nRun;
        pt.x += step.x * nRun;
        pt.y += step.y * nRun;
        if (RectHolds(rcSelected, pt.x, pt.y))
            continue;
        if (RectHolds(rcBounds, pt.x, pt.y)) {
            const int nCandidate = HitTest(pt.x, pt.y, false, false);
            if (nCandidate >= 0 && nCandidate != m_nSelection) {
                nFound = nCandidate;
                break;
            }
            // The probe is over a gap between items, or on the selection where items overlap, so
            // the walk goes on.
            continue;
        }
        if (nDirection == eDivantaActionDown && !bDownTried) {
            // The first item of a shorter last row of a grid.
            bDownTried = true;
            // With 7 items in 3 columns, Down from item 5 finds nothing in its own column; this
            // probe, half an item in from the left and half an item below the selection, finds
            // item 6.
            const int nBelow = HitTest(rcBounds.left + rcSelected.Width() / 2,
                                       rcSelected.bottom + rcSelected.Height() / 2, false, false);
            if (nBelow >= 0 && nBelow != m_nSelection) {
                nFound = nBelow;
                break;
            }
        }
        // A neighbouring screen comes before wrapping: the search starts at the point where the
        // walk left the list.
        if (GetOwner()->GetScreens().ActivateInDirection(step.x, step.y, pt)) {
            m_wrap.Restart();
            return 1;
        }
        if (!bWrapped) {
            bWrapped = true;
            // The probe moves to the opposite edge and walks on in the same direction. If this
            // side does not wrap, it stays outside, and the next step reaches the leaving actions
            // below.
            if (m_bWrapHorizontally && pt.x <= rcBounds.left)
                pt.x = rcBounds.right;
            else if (m_bWrapHorizontally && pt.x >= rcBounds.right)
                pt.x = rcBounds.left;
            else if (m_bWrapVertically && pt.y <= rcBounds.top)
                pt.y = rcBounds.bottom;
            else if (m_bWrapVertically && pt.y >= rcBounds.bottom)
                pt.y = rcBounds.top;
            continue;
        }
        CDivantaWnd* pWindow = GetOwner()->GetWindow();
        if (pWindow && m_bLeaveLeft && pt.x <= rcBounds.left)
            (void)pWindow->ExecuteMenuAction(kMenuActionNavigationRoller, 0);
        else if (pWindow && m_bLeaveRight && pt.x >= rcBounds.right)
            (void)pWindow->ExecuteMenuAction(kMenuActionLeaveRight, DivantaParamFromPoint(RectCentre(rcSelected)));
        break;
    }
    // A held key stops at the edge; a fresh press wraps.
    const bool bSelect = nFound >= 0 && (!bWrapped || m_wrap.ElapsedMs() >= kWrapPauseMs);
    // Restarted on each press, so the repeats of a held key keep the pause from building up at the
    // edge.
    m_wrap.Restart();
    // A wrap that came too early still counts as handled, since there was an item to go to; 0
    // means no item was found.
    if (!bSelect)
        return nFound >= 0 ? 1 : 0;
    (void)SetSelection(nFound, true);
    return 1;
}

int CDivantaScreenObjectList::ScrollTarget(int nIndex, double dPages, const VXRect& rcBounds) const
{
    const VXRect rc = GetItemRect(nIndex);
    POINT pt = RectCentre(rc);
    // The item's centre moves by a share of the view: -0.85 of a height of 400 is 340 pixels up.
    // Beyond the bounds the end item is taken, otherwise the item closest to the moved point.
    const int nMove = int(std::lround(dPages * (m_bHorizontal ? GetWidth() : GetHeight())));
    (m_bHorizontal ? pt.x : pt.y) += nMove;
    const int nAt = m_bHorizontal ? pt.x : pt.y;
    if (nAt >= ScrollAxisEnd(rcBounds))
        return GetCount() - 1;
    if (nAt < ScrollAxisStart(rcBounds))
        return 0;
    const int nNearest = HitTest(pt.x, pt.y, false, true);
    return nNearest >= 0 ? nNearest : (dPages > 0 ? GetCount() - 1 : 0);
}

int CDivantaScreenObjectList::ScrollBy(double dPages)
{
    if (dPages == 0.0) {
        m_wrap.Restart();
        return 0;
    }
    if (m_aRecords.empty())
        return 0;
    if (dPages > 0 && m_nSelection == GetCount() - 1 && m_wrap.ElapsedMs() >= kWrapPauseMs) {
        m_wrap.Restart();
        // Wrapping goes through HandleAction, so the sink may refuse or replace it just as it may
        // for the key itself.
        return HandleAction(eDivantaActionFirst, 0);
    }
    if (dPages < 0 && m_nSelection == 0 && m_wrap.ElapsedMs() >= kWrapPauseMs) {
        m_wrap.Restart();
        return HandleAction(eDivantaActionLast, 0);
    }
    const VXRect rcBounds = GetItemsBounds();
    const int nEdge = dPages > 0 ? GetLastVisible() : GetFirstVisible();
    // Both targets are found before anything scrolls, because ScrollTo changes the offset that
    // GetItemRect subtracts. The view's edge and the selection so move by the same distance.
    const int nScrollTo = ScrollTarget(std::max(nEdge, 0), dPages, rcBounds);
    const int nSelect = ScrollTarget(std::max(m_nSelection, 0), dPages, rcBounds);
    (void)ScrollTo(nScrollTo, false);
    (void)SetSelection(nSelect, true);
    m_wrap.Restart();
    return 1;
}

int CDivantaScreenObjectList::OnClick(POINT pt)
{
    // The scroll bar is asked before the items: its arrows step, and a click elsewhere on it jumps
    // to that fraction.
    if (ShowsScrollBar() && m_scrollBar.HitTest(pt) >= 0) {
        const int nPart = m_scrollBar.HitTest(pt);
        if (nPart == eDivantaScrollUp || nPart == eDivantaScrollDown)
            return StepPage(nPart == eDivantaScrollUp ? -1 : 1), 1;
        return SetScrollFraction(m_scrollBar.FractionAt(pt.y), true);
    }
    const int nIndex = HitTest(pt.x, pt.y, true, false);
    if (nIndex < 0)
        return 0;
    (void)Activate();
    const int nOld = m_nSelection;
    (void)SetSelection(nIndex, true);
    // In this mode a click on another item only selects it, and a click on the item already
    // selected activates it.
    if (m_bClickSelectsFirst && nOld != nIndex)
        return 1;
    return HandleAction(eDivantaActionActivate, 0);
}

int CDivantaScreenObjectList::OnWheel(int nSteps)
{
    if (nSteps == 0)
        return 0;
    // Positive steps go towards the start, and the amount beyond the sign is not used.
    const int nResult = nSteps > 0 ? ScrollTo(GetFirstVisible() - 1, false) : ScrollTo(GetLastVisible() + 1, false);
    if (nResult == 0)
        return 0;
    // The item that scrolled under the pointer is hovered.
    POINT pt{0, 0};
    if (CDivantaWnd* pWindow = GetOwner()->GetWindow();
        pWindow && pWindow->GetHwnd() && ::GetCursorPos(&pt) && ::ScreenToClient(pWindow->GetHwnd(), &pt))
        (void)HandleAction(eDivantaActionHover, DivantaParamFromPoint(pt));
    return nResult;
}

int CDivantaScreenObjectList::OnHover(POINT pt)
{
    // Takes the nearest visible item, so a pointer over a gap inside the view still counts as over
    // an item.
    const int nIndex = HitTest(pt.x, pt.y, true, true);
    if (nIndex < 0)
        return 0;
    if (!m_bHoverSelects && !m_bHoverActivates)
        return 1;
    if (!IsActive())
        (void)Activate();
    // During a flick the selection follows the pointer without scrolling, which would work against
    // the running motion.
    if (m_bHoverSelects)
        (void)SetSelection(nIndex, !m_motion.IsMoving());
    return 1;
}

int CDivantaScreenObjectList::OnTypedKey(int nKey)
{
    // Keypad digits become the plain ones: 0x62 turns into '2'.
    if (nKey >= kNumpad0 && nKey <= kNumpad0 + 9)
        nKey = nKey - kNumpad0 + '0';
    const double dSince = m_typing.ElapsedMs();
    if (nKey == '0')
        return HandleAction(eDivantaActionLast, 0), 1;
    if (nKey == '1') {
        m_strTyped.Empty();
        return HandleAction(eDivantaActionFirst, 0), 1;
    }
    if (nKey >= '2' && nKey <= '9') {
        const CWString strLetters(kPhoneLetters[nKey - '2']);
        if (dSince > kKeypadResetMs)
            m_strTyped.Empty();
        const int nLength = m_strTyped.GetLength();
        const int nAt = nLength > 0 ? strLetters.Find(m_strTyped[nLength - 1]) : -1;
        // The same key within 2 s replaces its last letter with the next: 2 pressed twice gives
        // "b", and a fourth quick press comes back to "a". Another key, or a pause of 2 to 5 s,
        // appends: 2 and then 3 give "ad".
        if (dSince < kKeypadCycleMs && nKey == m_nLastTypedKey && nAt >= 0) {
            m_strTyped = m_strTyped.Left(nLength - 1);
            m_strTyped += strLetters[(nAt + 1) % strLetters.GetLength()];
        } else {
            m_strTyped += strLetters[0];
        }
    } else if (nKey >= 'A' && nKey <= 'Z') {
        // Letters need no cycling, so the typed text is dropped after a shorter pause of 1.5 s.
        if (dSince > kLetterResetMs)
            m_strTyped.Empty();
        m_strTyped += char16_t(nKey - 'A' + 'a');
    } else {
        return 0;
    }
    m_nLastTypedKey = nKey;
    m_typing.Restart();
    const int nCount = GetCount();
    for (int i = 0; i < nCount; ++i) {
        // The search starts at the selection itself and wraps round, so typing one more letter
        // stays on an item that still matches.
        const int nIndex = (std::max(m_nSelection, 0) + i) % nCount;
        if (GetItem(nIndex)->MatchesPrefix(m_strTyped, m_strTyped.GetLength())) {
            (void)SetSelection(nIndex, true);
            return 1;
        }
    }
    // A key without a match is still handled, and its letter stays in the typed text.
    return 1;
}

int CDivantaScreenObjectList::OnDrag(int nAction, POINT pt)
{
    if (nAction == eDivantaActionDragStart) {
        // Decided once at the start, so a drag that begins on the bar keeps moving the bar even
        // when the pointer slides off it.
        m_bBarDrag = ShowsScrollBar() && m_scrollBar.HitTest(pt) >= 0;
        m_motion.SetRange(double(m_nScrollMax));
        if (!m_bBarDrag)
            m_motion.StartDrag(m_bHorizontal ? pt.x : pt.y, m_dOffset);
        return 1;
    }
    if (nAction == eDivantaActionDragEnd) {
        m_motion.EndDrag();
        m_bBarDrag = false;
        return 1;
    }
    if (m_bBarDrag)
        return SetScrollFraction(m_scrollBar.FractionAt(pt.y), true);
    if (!m_motion.IsDragging())
        return 0;
    (void)SetScrollOffset(m_motion.DragTo(m_bHorizontal ? pt.x : pt.y), false);
    // Restarted on each move, so the first animated step after the release covers only the time
    // since the last one.
    m_frameTime.Restart();
    return 1;
}

void CDivantaScreenObjectList::Animate()
{
    // One step covers at most a tenth of a second, so a long gap between frames does not throw the
    // list far.
    const double dSeconds = std::min(0.1, m_frameTime.ElapsedMs(true) / 1000.0);
    if (m_motion.IsMoving()) {
        const double dOffset = m_motion.Step(dSeconds);
        if (std::abs(dOffset - m_dOffset) > 0.01)
            (void)SetScrollOffset(dOffset, true);
    }
    if (m_dDelayedDueMs >= 0 && m_age.ElapsedMs() >= m_dDelayedDueMs) {
        const int nIndex = m_nDelayedIndex;
        // Cleared before the action runs, because the sink may set up a new delayed activation or
        // replace the items while handling it.
        m_nDelayedIndex = -1;
        m_dDelayedDueMs = -1.0;
        if (nIndex >= 0 && nIndex == m_nSelection)
            (void)HandleAction(eDivantaActionActivate, 0);
    }
    if (IsAnimating())
        m_pEngine->NoteSceneMoving();
}

bool CDivantaScreenObjectList::IsAnimating() const
{
    // A pending delayed activation counts as movement too, though nothing moves on the screen
    // until it is due.
    return m_motion.IsMoving() || m_dDelayedDueMs >= 0 || m_rcHighlight != m_rcHighlightTo;
}

VXRect CDivantaScreenObjectList::MoveHighlight()
{
    // The target is empty when the list is not active or nothing is selected. A new target sets
    // off from where the highlight is at that moment, so changing the selection halfway through a
    // glide does not make it jump.
    const VXRect rcTarget = HasHighlight() && IsActive() ? GetItemRect(m_nSelection) : VXRect();
    if (rcTarget != m_rcHighlightTo) {
        // The first highlight of a level starts on its item; later ones glide after the selection.
        m_rcHighlightFrom = m_rcHighlightTo.IsRectEmpty() || rcTarget.IsRectEmpty() ? rcTarget : m_rcHighlight;
        m_rcHighlightTo = rcTarget;
        m_highlightMove.Restart();
    }
    m_rcHighlight = ApproachDivantaRect(m_rcHighlightFrom, m_rcHighlightTo, m_highlightMove.ElapsedMs());
    return m_rcHighlight;
}

CDXEffectObject* CDivantaScreenObjectList::GetItemEffect(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_aRecords[size_t(nIndex)].pEffect : nullptr;
}

CDXEffectObject* CDivantaScreenObjectList::GetEffectObject()
{
    if (!m_pOwnEffect) {
        // Made on demand under the scene root and used as the parent of the items' effects. A
        // transition in RemoveAll gives the old one away, so pointers to it should not be kept
        // across that call.
        m_pOwnEffect = new CDXEffectObject(m_pEngine, GetOwner(), CWString(), m_scene.Get());
        m_pOwnEffect->SetDrawsChildren(true);
    }
    return m_pOwnEffect;
}

int CDivantaScreenObjectList::PlayTransition(const char16_t* pszName)
{
    const bool bIn = pszName && CWString(pszName).CompareNoCase(u"Flip In") == 0;
    const bool bOut = pszName && CWString(pszName).CompareNoCase(u"Flip Out") == 0;
    // Other names, and null, play nothing and still return 1.
    if (!bIn && !bOut)
        return 1;
    // A level that left with a transition took the own object with it; the one that flies in
    // is the one the new items will be drawn under.
    CDXTransformNode* pNode = GetEffectObject()->GetTransformNode();
    if (bIn)
        pNode->FlyIn();
    else
        pNode->FlyOut();
    return 1;
}

int CDivantaScreenObjectList::SetClipWindow(int nMode, float fEdge, bool bGrow)
{
    // DrawScene reads the mode: 1 clips to the whole list, 2 only at its left and right sides, and
    // other values do not clip.
    m_nClipMode = nMode;
    m_fClipEdge = fEdge;
    m_bClipGrow = bGrow;
    // The drawing takes the clip from the mode and the list's rectangle each time.
    return m_pOwnEffect ? 1 : nMode;
}

void CDivantaScreenObjectList::AdvanceScene()
{
    // A level change stops the time of the frame after it (the engine's speed factor).
    const double dMs = std::min(kLongestSceneStepMs, m_sceneTime.ElapsedMs(true)) * m_pEngine->GetSpeedFactor();
    CDXObject* pScene = m_scene.Get();
    // Objects already expired are dropped before they would be aged again, and those that expire
    // in this step are dropped below, before they are drawn.
    pScene->RemoveExpired();
    (void)pScene->Update(float(dMs));
    pScene->RemoveExpired();
}

CDXEffectObject* CDivantaScreenObjectList::NewItemEffect(const VXRect& rc, const char16_t* pszEffect, double dMs)
{
    auto* pEffect = new CDXEffectObject(m_pEngine, GetOwner(), m_strItemEffectName, GetEffectObject());
    (void)pEffect->Animate(rc, dMs > 0.0 ? pszEffect : nullptr, float(dMs));
    return pEffect;
}

void CDivantaScreenObjectList::PaintEffect(SRecord& record, const VXRect& rc)
{
    if (record.pObject->GetKind() == eDivantaObjectHidden || rc.IsRectEmpty())
        return;
    VXPaintImage picture;
    if (!picture.SetSize(rc.Width(), rc.Height()))
        return;
    picture.Clear();
    // When the object draws nothing, its effect keeps the picture it had.
    if (record.pObject->Draw(rc.Width(), rc.Height(), &picture))
        (void)record.pEffect->SetImage(&picture);
}

// Makes sure a visible item has an effect object, repaints it if it is dirty and moves it if its
// rectangle changed. The move comes last, so it also applies to an effect object that was just
// made or exchanged.
void CDivantaScreenObjectList::ShowItem(SRecord& record, const VXRect& rc)
{
    record.nHiddenFrames = 0;
    bool bCreated = false;
    if (!record.pEffect) {
        // Back from where it left, or where it is.
        record.pEffect = NewItemEffect(record.rcHidden.IsRectEmpty() ? rc : record.rcHidden, u"Fade In", m_dFadeInMs);
        bCreated = true;
    }
    if (record.bDirty) {
        record.bDirty = false;
        // A changed picture is exchanged by fading the old effect out while a new one fades in
        // where the old one stood. An object made in this very call has nothing to fade from and
        // is simply painted.
        if (m_bCrossFade && !bCreated) {
            if (m_bMoveFirst)
                (void)record.pEffect->Animate(rc, m_strMoveEffect.GetString(), float(m_dMoveMs));
            EndEffect(record.pEffect, u"Fade Out", kCrossFadeMs);
            record.pEffect = NewItemEffect(record.rcDrawn, u"Fade In", kCrossFadeMs);
        }
        PaintEffect(record, rc);
    }
    if (rc != record.rcDrawn) {
        record.rcDrawn = rc;
        (void)record.pEffect->Animate(rc, m_strMoveEffect.GetString(), float(m_dMoveMs));
    }
}

// The first hidden frame ends the effect and marks the item dirty, since the effect object made on
// its return has no picture yet. The empty drawn rectangle makes ShowItem place it again. The
// hidden rectangle follows the scrolling, so the item comes back from the right side.
void CDivantaScreenObjectList::HideItem(SRecord& record, const VXRect& rc)
{
    if (record.nHiddenFrames == 0) {
        EndEffect(record.pEffect, u"Fade Out", m_dFadeOutMs);
        record.rcDrawn = VXRect();
        record.bDirty = true;
    }
    record.rcHidden = rc;
    // The count stops short of the largest integer instead of overflowing while an item stays
    // hidden.
    record.nHiddenFrames = std::min(record.nHiddenFrames + 1, INT_MAX - 1);
}

void CDivantaScreenObjectList::DrawScene(HDC hdc, const VXRect& rcHighlight)
{
    const VXRect& rcList = GetRect();
    const POINT ptCentre = RectCentre(rcList);
    for (int i = 0; CDXObject* pChild = m_scene->GetChild(i); ++i) {
        // The items leaving with a transition may fly out of the list.
        const int nSaved = SaveDC(hdc);
        // Saved and restored around each child, so the clip for the present items does not cut the
        // ones that are leaving.
        if (pChild == m_pOwnEffect && m_nClipMode == 1)
            (void)IntersectClipRect(hdc, rcList.left, rcList.top, rcList.right, rcList.bottom);
        else if (pChild == m_pOwnEffect && m_nClipMode == 2)
            (void)IntersectClipRect(hdc, rcList.left, INT_MIN / 2, rcList.right, INT_MAX / 2);
        // A flight shows as the depth and alpha of the effect object's transform node.
        const CDXTransformNode* pNode = pChild->FindTransformNode();
        const CDXMotion* pFlight = pNode ? &pNode->GetMotion() : nullptr;
        const double dDepth = pFlight ? std::max(0.0, double(pFlight->m_position.z)) : 0.0;
        const double dAlpha = pFlight && pFlight->m_bAlphaInUse ? std::clamp(double(pFlight->m_fAlpha), 0.0, 1.0) : 1.0;
        // Depth makes things smaller: 0 keeps the size, and 500 gives 500 / (500 + 500) = 0.5. A
        // depth in front of the view counts as 0, so nothing is enlarged.
        const double dScale = kSceneViewDistance / (kSceneViewDistance + dDepth);
        // The highlight is the current own effect object's first child: behind the items.
        if (pChild == m_pOwnEffect && !rcHighlight.IsRectEmpty())
            DrawHighlight(hdc, rcHighlight, dAlpha, dScale, ptCentre);
        DrawDXEffectChildren(hdc, pChild, dAlpha, dScale, ptCentre);
        (void)RestoreDC(hdc, nSaved);
    }
}

void CDivantaScreenObjectList::DrawHighlight(HDC hdc, const VXRect& rc, double dAlpha, double dScale, POINT ptCentre)
{
    // The picture is kept between frames and painted again when the size changes, as it does
    // during a glide between items of different size. An image set by the caller wins over the
    // skin item.
    if (!m_spHighlightPicture || m_spHighlightPicture->GetWidth() != rc.Width() ||
        m_spHighlightPicture->GetHeight() != rc.Height()) {
        m_spHighlightPicture = std::make_unique<VXPaintImage>();
        if (!m_spHighlightPicture->SetSize(rc.Width(), rc.Height())) {
            m_spHighlightPicture.reset();
            return;
        }
        m_spHighlightPicture->Clear();
        if (m_spHighlightImage) {
            const BLENDFUNCTION copy{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            (void)AlphaBlend(m_spHighlightPicture->GetDC(), 0, 0, rc.Width(), rc.Height(), m_spHighlightImage->GetDC(),
                             0, 0, m_spHighlightImage->GetWidth(), m_spHighlightImage->GetHeight(), copy);
        } else {
            (void)GetOwner()->DrawSkinItem(m_spHighlightPicture->GetDC(), *m_pHighlight,
                                           RECT{0, 0, rc.Width(), rc.Height()}, 1);
        }
    }
    // Scales about the list's centre, as the items are: with the centre at 200 and a scale of 0.5
    // an edge at 100 moves to 150.
    const auto Scaled = [&](int n, LONG nCentre) { return int(std::lround(nCentre + (n - nCentre) * dScale)); };
    const VXRect rcShown(Scaled(rc.left, ptCentre.x), Scaled(rc.top, ptCentre.y), Scaled(rc.right, ptCentre.x),
                         Scaled(rc.bottom, ptCentre.y));
    BlendDivantaPicture(hdc, *m_spHighlightPicture, rcShown, dAlpha, dScale);
}

// Ages the scene first, so effects that have just run out are not drawn. The items are then shown
// or hidden before the scene is painted, and the scroll bar goes on top.
void CDivantaScreenObjectList::Draw(HDC hdc)
{
    AdvanceScene();
    const int nFirst = GetFirstVisible();
    const int nLast = GetLastVisible();
    for (int i = 0; i < GetCount(); ++i) {
        SRecord& record = m_aRecords[size_t(i)];
        const bool bVisible = i >= nFirst && i <= nLast && IsItemVisible(i, m_bDrawPartlyVisible);
        // Hidden items are told as well, so an object can let go of what it needs only while in
        // view.
        record.pObject->Update(bVisible, record.bDirty);
        if (bVisible)
            ShowItem(record, GetItemRect(i));
        else
            HideItem(record, GetItemRect(i));
    }
    // Followed even when it will not be drawn, so the glide's state stays in step with the
    // selection.
    const VXRect rcHighlight = MoveHighlight();
    DrawScene(hdc, HasHighlight() && GetCount() > 0 ? rcHighlight : VXRect());
    if (ShowsScrollBar()) {
        const SDivantaSkinList& list = GetOwner()->GetSkin().GetList();
        const COLORREF crBar = list.nTextColor == kDivantaNoColor ? RGB(216, 232, 240) : COLORREF(list.nTextColor);
        m_scrollBar.Draw(hdc, GetOwner(), crBar, CanStep(-1) != 0, CanStep(1) != 0);
    }
    if (IsAnimating())
        m_pEngine->NoteSceneMoving();
}

int CDivantaScreenObjectList::OnActiveChanged()
{
    if (GetOwner()->IsClosing())
        return 0;
    // The sink comes first, so what it changes is taken up by the layout that may follow. Without
    // a full redraw only the selected item is painted again, as its look may depend on the focus.
    if (m_pSink)
        m_pSink->OnActiveChanged(this, IsActive());
    if (m_bRelayoutOnActivate)
        (void)Layout(nullptr);
    if (m_bRedrawAllOnActivate)
        MarkAllDirty();
    else
        MarkItemDirty(m_nSelection);
    return 1;
}

int CDivantaScreenObjectList::OnRectChanged()
{
    return Layout(nullptr);
}

int CDivantaScreenObjectList::AdjustRect(VXRect& rc)
{
    if (!m_bShowScrollBar || rc.IsRectEmpty()) {
        // Without a bar its area is emptied, so an old place does not linger.
        m_scrollBar.Place(VXRect(), 0, 0.0);
        return 1;
    }
    const RECT rcClient = GetOwner()->GetLayoutRect(u"Client");
    int nWidth = CDivantaScrollBar::GetThickness(int(rcClient.right - rcClient.left),
                                                 GetOwner()->GetOptions().GetSize());
    // A bar of at least a pixel, so that it can be hit.
    nWidth = nWidth < 0 ? rc.Width() : std::clamp(nWidth, 1, rc.Width());
    const int nGap = int(std::lround(0.05 * nWidth));
    // The fraction is still that of the old layout; PlaceScrollBar corrects it at the end of the
    // layout that follows.
    m_scrollBar.Place(VXRect(rc.right - nWidth, rc.top, rc.right, rc.bottom), nWidth, GetScrollFraction());
    // The list gives up the bar's width and a gap of a twentieth of it: 500 wide with a bar of 20
    // leaves 500 - 20 - 1 = 479. It cannot end before its left edge.
    rc.right = std::max(rc.left, rc.right - nWidth - nGap);
    return 1;
}

void CDivantaScreenObjectList::PlaceScrollBar()
{
    if (!m_bShowScrollBar)
        return;
    // The area set by AdjustRect is kept; only the fraction is new.
    const VXRect rcArea = m_scrollBar.GetArea();
    m_scrollBar.Place(rcArea, rcArea.Width(), GetScrollFraction());
}
