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
constexpr const char16_t* kPhoneLetters[] = {u"abc", u"def", u"ghi", u"jkl", u"mno", u"pqrs", u"tuv", u"wxyz"};
// The window's menu actions a walk off the list's side runs.
constexpr int kMenuActionNavigationRoller = 16;
constexpr int kMenuActionLeaveRight = 9;

POINT RectCentre(const VXRect& rc)
{
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

bool RectHolds(const VXRect& rc, int x, int y)
{
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

bool RectsMeet(const VXRect& a, const VXRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

VXRect UnionOf(const VXRect& a, const VXRect& b)
{
    if (a.IsRectEmpty())
        return b;
    return VXRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom));
}

// Frames further apart age the scene by this only: on a slow machine a glide still shows as one.
constexpr double kLongestSceneStepMs = 50.0;
// The depth a flight is seen from.
constexpr double kSceneViewDistance = 500.0;
constexpr float kCrossFadeMs = 250.0F;

// The window's engine; a list outside a window makes its objects with an engine never started.
CDXCore* ListEngine(CDivantaTheme* pTheme)
{
    static CDXCore s_unstarted;
    return pTheme ? &pTheme->GetEngine() : &s_unstarted;
}

void EndEffect(CDXEffectObject*& pEffect, const char16_t* pszEffect, double dMs)
{
    if (!pEffect)
        return;
    (void)pEffect->StopDrawSource();
    (void)pEffect->End(pszEffect, float(dMs));
    pEffect = nullptr;
}

int64_t SquaredDistanceToCentre(const VXRect& rc, int x, int y)
{
    const POINT pt = RectCentre(rc);
    const int64_t dx = int64_t(x) - pt.x;
    const int64_t dy = int64_t(y) - pt.y;
    return dx * dx + dy * dy;
}

} // namespace

POINT DivantaPointFromParam(int nParam)
{
    return POINT{int(int16_t(uint32_t(nParam) & 0xFFFFU)), int(int16_t(uint32_t(nParam) >> 16))};
}

int DivantaParamFromPoint(POINT pt)
{
    return int((uint32_t(pt.y) << 16) | (uint32_t(pt.x) & 0xFFFFU));
}

CDivantaScreenObjectList::CDivantaScreenObjectList(CDivantaTheme* pTheme)
    : CDivantaScreen(pTheme), m_pEngine(ListEngine(pTheme))
{
    auto* pScene = new CDXSceneRoot(m_pEngine);
    m_scene.Set(pScene);
}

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
    SetStyle(kDivantaStyleItemsPerScreen);
    SetItemsPerScreen(1, 1);
    SetFocusable(0);
    SetClickable(0);
    return 1;
}

int CDivantaScreenObjectList::AddItem(CDivantaScreenObject* pObject)
{
    if (!pObject)
        return 0;
    pObject->SetIndex(GetCount());
    SRecord record;
    record.pObject = pObject;
    m_aRecords.push_back(std::move(record));
    return 1;
}

int CDivantaScreenObjectList::RemoveItem(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return 0;
    EndEffect(m_aRecords[size_t(nIndex)].pEffect, nullptr, 0.0);
    ReleaseDivantaScreenObject(m_aRecords[size_t(nIndex)].pObject);
    m_aRecords.erase(m_aRecords.begin() + nIndex);
    for (int i = 0; i < GetCount(); ++i)
        m_aRecords[size_t(i)].pObject->SetIndex(i);
    return 1;
}

int CDivantaScreenObjectList::RemoveAll(const CWString& strTransition)
{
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
    m_rcItems = VXRect();
    m_dOffset = 0.0;
    m_nScrollMin = m_nScrollMax = 0;
    m_motion.StopFlick();
    m_nDelayedIndex = -1;
    m_dDelayedDueMs = -1.0;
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
    VXRect rc = m_aRecords[size_t(nIndex)].rcLayout;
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

bool CDivantaScreenObjectList::IsItemVisible(int nIndex, bool bPartial) const
{
    const VXRect rc = GetItemRect(nIndex);
    const VXRect& rcView = GetRect();
    if (bPartial)
        return RectsMeet(rc, rcView);
    return !rc.IsRectEmpty() && rc.left >= rcView.left && rc.top >= rcView.top && rc.right <= rcView.right &&
           rc.bottom <= rcView.bottom;
}

bool CDivantaScreenObjectList::IsOrdered() const
{
    return m_strStyle != CWString(kDivantaStyleFreeform);
}

int CDivantaScreenObjectList::FirstEndingAfter(int nEdge) const
{
    // The items' ends along the scroll axis do not fall with the index.
    int nLow = 0;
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
        if (IsItemVisible(i, true))
            nLast = i;
    }
    return nLast;
}

int CDivantaScreenObjectList::HitTest(int x, int y, bool bWithin, bool bNearest) const
{
    if (bWithin && !RectHolds(GetRect(), x, y))
        return -1;
    const int nCount = GetCount();
    if (!bNearest && IsOrdered()) {
        const int nIndex = HitTestOrdered(x, y);
        return nIndex >= 0 && (!bWithin || IsItemVisible(nIndex, true)) ? nIndex : -1;
    }
    int nBest = -1;
    int64_t nBestDistance = INT64_MAX;
    const int nStart = std::clamp(m_nSelection, 0, std::max(0, nCount - 1));
    // The selection, then one after, one before, two after...
    for (int nVisit = 0; nVisit < nCount; ++nVisit) {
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
    const int nCount = GetCount();
    const int nStart = std::clamp(m_nSelection, 0, std::max(0, nCount - 1));
    constexpr int kNeighbours = 24;
    for (int i = std::max(0, nStart - kNeighbours); i < std::min(nCount, nStart + kNeighbours); ++i)
        if (RectHolds(m_aRecords[size_t(i)].rcLayout, lx, ly))
            return i;
    const int nAt = m_bHorizontal ? lx : ly;
    int nLow = 0;
    int nHigh = nCount;
    while (nLow < nHigh) {
        const int nMid = (nLow + nHigh) / 2;
        if (ScrollAxisEnd(m_aRecords[size_t(nMid)].rcLayout) <= nAt)
            nLow = nMid + 1;
        else
            nHigh = nMid;
    }
    for (int i = nLow; i < nCount && ScrollAxisStart(m_aRecords[size_t(i)].rcLayout) <= nAt; ++i)
        if (RectHolds(m_aRecords[size_t(i)].rcLayout, lx, ly))
            return i;
    return -1;
}

bool CDivantaScreenObjectList::IsSelected(int nIndex, bool bRequireActive) const
{
    return m_nSelection >= 0 && nIndex == m_nSelection && (!bRequireActive || IsActive());
}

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

void CDivantaScreenObjectList::SetHighlightItem(const SDivantaSkinItem* pItem)
{
    m_pHighlight = pItem;
    m_spHighlightImage.reset();
    m_spHighlightPicture.reset();
}

void CDivantaScreenObjectList::SetHighlightImage(const VXPaintImage* pImage)
{
    SetHighlightItem(nullptr);
    if (!pImage || !pImage->GetBits() || pImage->GetWidth() <= 0 || pImage->GetHeight() <= 0)
        return;
    auto spCopy = std::make_unique<VXPaintImage>();
    if (!spCopy->SetSize(pImage->GetWidth(), pImage->GetHeight()))
        return;
    GdiFlush();
    std::copy_n(pImage->GetBits(), size_t(pImage->GetWidth()) * size_t(pImage->GetHeight()), spCopy->GetBits());
    m_spHighlightImage = std::move(spCopy);
}

void CDivantaScreenObjectList::UseSkinHighlight()
{
    const SDivantaSkinItem& item = GetOwner()->GetSkin().GetList().selection;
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
    m_nDelayedIndex = m_nSelection;
    m_dDelayedDueMs = m_age.ElapsedMs() + dMs;
}

int CDivantaScreenObjectList::ScrollTo(int nIndex, bool bForce)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return 0;
    if (!bForce && IsItemVisible(nIndex, false))
        return 1;
    const VXRect& rcItem = m_aRecords[size_t(nIndex)].rcLayout;
    const int nViewStart = ScrollAxisStart(GetRect());
    const int nViewEnd = ScrollAxisEnd(GetRect());
    const int nItemStart = ScrollAxisStart(rcItem);
    const int nItemEnd = ScrollAxisEnd(rcItem);
    int nOffset = int(m_dOffset);
    if (bForce)
        nOffset = (nItemStart + nItemEnd) / 2 - (nViewStart + nViewEnd) / 2;
    else if (nItemStart - nOffset < nViewStart)
        nOffset = nItemStart - nViewStart;
    else if (nItemEnd - nOffset > nViewEnd)
        nOffset = nItemEnd - nViewEnd;
    nOffset = std::max(0, nOffset);
    m_nScrollMax = std::max(m_nScrollMax, nOffset);
    return SetScrollOffset(double(nOffset), false);
}

int CDivantaScreenObjectList::SetScrollOffset(double dOffset, bool bForce)
{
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
        m_aRecords[size_t(i)].pObject->SetRect(m_aRecords[size_t(i)].rcLayout);
}

CWString CDivantaScreenObjectList::GetStateText() const
{
    CWString strState;
    strState.AppendCountedToken(IntToText(m_nSelection).View());
    strState.AppendCountedToken(IntToText(int(m_dOffset)).View());
    return strState;
}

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

int CDivantaScreenObjectList::Layout(const VXRect* pRect)
{
    if (m_bClearing || m_bClosing || m_bInLayout || GetOwner()->IsClosing())
        return 0;
    m_bInLayout = true;
    if (pRect && !(*pRect == GetRect()))
        (void)CDivantaScreen::SetRect(*pRect);
    const VXRect rcView = GetRect();
    if (m_pSink)
        m_pSink->OnLayout(this);
    m_arcPlaced.resize(m_aRecords.size());
    if (m_strStyle == CWString(kDivantaStyleFreeform))
        PlaceFreeform();
    else if (m_strStyle == CWString(kDivantaStyleFlexibleHeight))
        PlaceFlexible(rcView);
    else
        PlaceItemsPerScreen(rcView);
    Align(rcView);
    m_rcItems = VXRect();
    for (int i = 0; i < GetCount(); ++i) {
        SRecord& record = m_aRecords[size_t(i)];
        const VXRect& rcNew = m_arcPlaced[size_t(i)];
        if (m_bRedrawOnResize &&
            (rcNew.Width() != record.rcLayout.Width() || rcNew.Height() != record.rcLayout.Height()))
            record.bDirty = true;
        if (!(rcNew == record.rcLayout)) {
            record.rcLayout = rcNew;
            record.pObject->SetRect(record.rcLayout);
        }
        if (!record.rcLayout.IsRectEmpty())
            m_rcItems = UnionOf(m_rcItems, record.rcLayout);
    }
    FindScrollRange();
    // The objects have their new rectangles; only a clamped offset tells them again.
    (void)SetScrollOffset(m_dOffset, false);
    PlaceScrollBar();
    (void)ScrollTo(m_nSelection, false);
    m_bInLayout = false;
    return 1;
}

void CDivantaScreenObjectList::PlaceItemsPerScreen(const VXRect& rcView)
{
    const int nCellWidth = (rcView.Width() - (m_nColumns - 1) * m_nSpacingX) / m_nColumns;
    const int nCellHeight = (rcView.Height() - (m_nRows - 1) * m_nSpacingY) / m_nRows;
    // The cell steps along the fill direction, a row (or column) at a time.
    int nColumn = 0;
    int nRow = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const int nLeft = rcView.left + nColumn * (nCellWidth + m_nSpacingX);
        const int nTop = rcView.top + nRow * (nCellHeight + m_nSpacingY);
        m_arcPlaced[size_t(i)] = VXRect(nLeft, nTop, nLeft + nCellWidth, nTop + nCellHeight);
        if (m_bHorizontal && ++nRow == m_nRows) {
            nRow = 0;
            ++nColumn;
        } else if (!m_bHorizontal && ++nColumn == m_nColumns) {
            nColumn = 0;
            ++nRow;
        }
    }
}

void CDivantaScreenObjectList::PlaceFlexible(const VXRect& rcView)
{
    int x = rcView.left;
    int y = rcView.top;
    int nRowHeight = 0;
    bool bRowEmpty = true;
    for (size_t i = 0; i < m_aRecords.size(); ++i) {
        SIZE size = m_aRecords[i].pObject->GetSize(rcView);
        if (size.cx <= 0 || size.cx > rcView.Width())
            size.cx = rcView.Width();
        if (size.cy > rcView.Height())
            size.cy = rcView.Height();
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

void CDivantaScreenObjectList::Align(const VXRect& rcView)
{
    if (m_aRecords.empty() || m_nAlignment == 1)
        return;
    const int nExtent = ScrollAxisEnd(m_arcPlaced.back()) - ScrollAxisStart(m_arcPlaced.front());
    const int nView = m_bHorizontal ? rcView.Width() : rcView.Height();
    if (nExtent >= nView)
        return;
    const int nMove = m_nAlignment == 2 ? nView - nExtent : (nView - nExtent) / 2;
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
    m_nScrollMax = std::max(0, ScrollAxisEnd(m_aRecords.back().rcLayout) - ScrollAxisEnd(rcView));
    // The largest offset at which the first item is still wholly shown.
    const VXRect& rcFirst = m_aRecords.front().rcLayout;
    const bool bFirstShown = !rcFirst.IsRectEmpty() && RectHolds(rcView, rcFirst.left, rcFirst.top) &&
                             rcFirst.right <= rcView.right && rcFirst.bottom <= rcView.bottom;
    m_nScrollMin = bFirstShown ? std::max(0, ScrollAxisStart(rcFirst) - ScrollAxisStart(rcView)) : 0;
    if (m_nScrollMin >= m_nScrollMax)
        m_nScrollMin = m_nScrollMax = 0;
}

void CDivantaScreenObjectList::SetStyle(const CWString& strStyle)
{
    const bool bKnown = strStyle == CWString(kDivantaStyleItemsPerScreen) ||
                        strStyle == CWString(kDivantaStyleFlexibleHeight) ||
                        strStyle == CWString(kDivantaStyleFreeform);
    m_strStyle = bKnown ? strStyle : CWString(kDivantaStyleItemsPerScreen);
}

void CDivantaScreenObjectList::SetItemsPerScreen(int nRows, int nColumns)
{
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
    const float fCell = float(nWidth - m_nSpacingX * (nColumns - 1)) / float(nColumns);
    return int(fCell * float(nCount) + float((nCount - 1) * m_nSpacingX));
}

int CDivantaScreenObjectList::GetRowsExtent(int nItemHeight, int nCount, int nHeight) const
{
    if (nHeight == -1)
        nHeight = GetHeight();
    const int nPitch = nItemHeight + m_nSpacingY;
    const int nRows = std::max(1, nPitch != 0 ? nHeight / nPitch : 1);
    nCount = std::min(nCount, nRows);
    const float fCell = float(nHeight - m_nSpacingY * (nRows - 1)) / float(nRows);
    return int(fCell * float(nCount) + float((nCount - 1) * m_nSpacingY));
}

int CDivantaScreenObjectList::SetHorizontal(bool bHorizontal)
{
    m_bHorizontal = bHorizontal;
    return 1;
}

void CDivantaScreenObjectList::MarkItemDirty(int nIndex)
{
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
    return nDirection < 0 ? ScrollTo(GetFirstVisible() - 1, false) : ScrollTo(GetLastVisible() + 1, false);
}

int CDivantaScreenObjectList::SetScrollFraction(double dFraction, bool bNotify)
{
    const int nFirst = GetFirstVisible();
    const CWString strFirst = nFirst >= 0 ? GetItem(nFirst)->GetText() : CWString();
    (void)SetScrollOffset(std::round(m_nScrollMin + (m_nScrollMax - m_nScrollMin) * dFraction), false);
    const int nNewFirst = GetFirstVisible();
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
    return !IsItemVisible(nDirection < 0 ? 0 : GetCount() - 1, false) ? 1 : 0;
}

CWString CDivantaScreenObjectList::GetPageText() const
{
    if (m_aRecords.empty())
        return CWString::FormatNew(u"%d-%d of %d", 0, 0, 0);
    return CWString::FormatNew(u"%d-%d of %d", GetFirstVisible() + 1, GetLastVisible() + 1, GetCount());
}

double CDivantaScreenObjectList::GetScrollFraction() const
{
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
    if (m_pSink && m_pSink->OnCommand(this, nAction, nParam))
        return 1;
    switch (nAction) {
    case eDivantaActionLeft:
    case eDivantaActionRight:
    case eDivantaActionUp:
    case eDivantaActionDown:
        return OnArrow(nAction);
    case eDivantaActionPageUp:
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
    const POINT step = kSteps[nDirection - eDivantaActionLeft];
    const VXRect rcSelected = GetItemRect(m_nSelection);
    const VXRect rcBounds = GetItemsBounds();
    POINT pt = RectCentre(rcSelected);
    bool bWrapped = false;
    bool bDownTried = false;
    int nFound = -1;
    const int nLimit = 4 * (rcBounds.Width() + rcBounds.Height()) + 8;
    // One pixel at a time from the selection's centre; past the bounds the walk wraps once.
    for (int nSteps = 0; nSteps < nLimit && !rcSelected.IsRectEmpty(); ++nSteps) {
        pt.x += step.x;
        pt.y += step.y;
        if (RectHolds(rcSelected, pt.x, pt.y))
            continue;
        if (RectHolds(rcBounds, pt.x, pt.y)) {
            const int nCandidate = HitTest(pt.x, pt.y, false, false);
            if (nCandidate >= 0 && nCandidate != m_nSelection) {
                nFound = nCandidate;
                break;
            }
            continue;
        }
        if (nDirection == eDivantaActionDown && !bDownTried) {
            // The first item of a shorter last row of a grid.
            bDownTried = true;
            const int nBelow = HitTest(rcBounds.left + rcSelected.Width() / 2,
                                       rcSelected.bottom + rcSelected.Height() / 2, false, false);
            if (nBelow >= 0 && nBelow != m_nSelection) {
                nFound = nBelow;
                break;
            }
        }
        if (GetOwner()->GetScreens().ActivateInDirection(step.x, step.y, pt)) {
            m_wrap.Restart();
            return 1;
        }
        if (!bWrapped) {
            bWrapped = true;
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
    m_wrap.Restart();
    if (!bSelect)
        return nFound >= 0 ? 1 : 0;
    (void)SetSelection(nFound, true);
    return 1;
}

int CDivantaScreenObjectList::ScrollTarget(int nIndex, double dPages, const VXRect& rcBounds) const
{
    const VXRect rc = GetItemRect(nIndex);
    POINT pt = RectCentre(rc);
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
        return HandleAction(eDivantaActionFirst, 0);
    }
    if (dPages < 0 && m_nSelection == 0 && m_wrap.ElapsedMs() >= kWrapPauseMs) {
        m_wrap.Restart();
        return HandleAction(eDivantaActionLast, 0);
    }
    const VXRect rcBounds = GetItemsBounds();
    const int nEdge = dPages > 0 ? GetLastVisible() : GetFirstVisible();
    const int nScrollTo = ScrollTarget(std::max(nEdge, 0), dPages, rcBounds);
    const int nSelect = ScrollTarget(std::max(m_nSelection, 0), dPages, rcBounds);
    (void)ScrollTo(nScrollTo, false);
    (void)SetSelection(nSelect, true);
    m_wrap.Restart();
    return 1;
}

int CDivantaScreenObjectList::OnClick(POINT pt)
{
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
    if (m_bClickSelectsFirst && nOld != nIndex)
        return 1;
    return HandleAction(eDivantaActionActivate, 0);
}

int CDivantaScreenObjectList::OnWheel(int nSteps)
{
    if (nSteps == 0)
        return 0;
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
    const int nIndex = HitTest(pt.x, pt.y, true, true);
    if (nIndex < 0)
        return 0;
    if (!m_bHoverSelects && !m_bHoverActivates)
        return 1;
    if (!IsActive())
        (void)Activate();
    if (m_bHoverSelects)
        (void)SetSelection(nIndex, !m_motion.IsMoving());
    return 1;
}

int CDivantaScreenObjectList::OnTypedKey(int nKey)
{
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
        if (dSince < kKeypadCycleMs && nKey == m_nLastTypedKey && nAt >= 0) {
            m_strTyped = m_strTyped.Left(nLength - 1);
            m_strTyped += strLetters[(nAt + 1) % strLetters.GetLength()];
        } else {
            m_strTyped += strLetters[0];
        }
    } else if (nKey >= 'A' && nKey <= 'Z') {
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
        const int nIndex = (std::max(m_nSelection, 0) + i) % nCount;
        if (GetItem(nIndex)->MatchesPrefix(m_strTyped, m_strTyped.GetLength())) {
            (void)SetSelection(nIndex, true);
            return 1;
        }
    }
    return 1;
}

int CDivantaScreenObjectList::OnDrag(int nAction, POINT pt)
{
    if (nAction == eDivantaActionDragStart) {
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
    m_frameTime.Restart();
    return 1;
}

void CDivantaScreenObjectList::Animate()
{
    const double dSeconds = std::min(0.1, m_frameTime.ElapsedMs(true) / 1000.0);
    if (m_motion.IsMoving()) {
        const double dOffset = m_motion.Step(dSeconds);
        if (std::abs(dOffset - m_dOffset) > 0.01)
            (void)SetScrollOffset(dOffset, true);
    }
    if (m_dDelayedDueMs >= 0 && m_age.ElapsedMs() >= m_dDelayedDueMs) {
        const int nIndex = m_nDelayedIndex;
        m_nDelayedIndex = -1;
        m_dDelayedDueMs = -1.0;
        if (nIndex >= 0 && nIndex == m_nSelection)
            (void)HandleAction(eDivantaActionActivate, 0);
    }
}

VXRect CDivantaScreenObjectList::MoveHighlight()
{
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
        m_pOwnEffect = new CDXEffectObject(m_pEngine, GetOwner(), CWString(), m_scene.Get());
        m_pOwnEffect->SetDrawsChildren(true);
    }
    return m_pOwnEffect;
}

int CDivantaScreenObjectList::PlayTransition(const char16_t* pszName)
{
    const bool bIn = pszName && CWString(pszName).CompareNoCase(u"Flip In") == 0;
    const bool bOut = pszName && CWString(pszName).CompareNoCase(u"Flip Out") == 0;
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

void CDivantaScreenObjectList::PaintEffect(SRecord& record)
{
    const VXRect& rc = record.rcLayout;
    if (record.pObject->GetKind() == eDivantaObjectHidden || rc.IsRectEmpty())
        return;
    VXPaintImage picture;
    if (!picture.SetSize(rc.Width(), rc.Height()))
        return;
    picture.Clear();
    if (record.pObject->Draw(rc.Width(), rc.Height(), &picture))
        (void)record.pEffect->SetImage(&picture);
}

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
        if (m_bCrossFade && !bCreated) {
            if (m_bMoveFirst)
                (void)record.pEffect->Animate(rc, m_strMoveEffect.GetString(), float(m_dMoveMs));
            EndEffect(record.pEffect, u"Fade Out", kCrossFadeMs);
            record.pEffect = NewItemEffect(record.rcDrawn, u"Fade In", kCrossFadeMs);
        }
        PaintEffect(record);
    }
    if (rc != record.rcDrawn) {
        record.rcDrawn = rc;
        (void)record.pEffect->Animate(rc, m_strMoveEffect.GetString(), float(m_dMoveMs));
    }
}

void CDivantaScreenObjectList::HideItem(SRecord& record, const VXRect& rc)
{
    if (record.nHiddenFrames == 0) {
        EndEffect(record.pEffect, u"Fade Out", m_dFadeOutMs);
        record.rcDrawn = VXRect();
        record.bDirty = true;
    }
    record.rcHidden = rc;
    record.nHiddenFrames = std::min(record.nHiddenFrames + 1, INT_MAX - 1);
}

void CDivantaScreenObjectList::DrawScene(HDC hdc, const VXRect& rcHighlight)
{
    const VXRect& rcList = GetRect();
    const POINT ptCentre = RectCentre(rcList);
    for (int i = 0; CDXObject* pChild = m_scene->GetChild(i); ++i) {
        // The items leaving with a transition may fly out of the list.
        const int nSaved = SaveDC(hdc);
        if (pChild == m_pOwnEffect && m_nClipMode == 1)
            (void)IntersectClipRect(hdc, rcList.left, rcList.top, rcList.right, rcList.bottom);
        else if (pChild == m_pOwnEffect && m_nClipMode == 2)
            (void)IntersectClipRect(hdc, rcList.left, INT_MIN / 2, rcList.right, INT_MAX / 2);
        // A flight shows as the depth and alpha of the effect object's transform node.
        const CDXTransformNode* pNode = pChild->FindTransformNode();
        const CDXMotion* pFlight = pNode ? &pNode->GetMotion() : nullptr;
        const double dDepth = pFlight ? std::max(0.0, double(pFlight->m_position.z)) : 0.0;
        const double dAlpha = pFlight && pFlight->m_bAlphaInUse ? std::clamp(double(pFlight->m_fAlpha), 0.0, 1.0) : 1.0;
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
    const auto Scaled = [&](int n, LONG nCentre) { return int(std::lround(nCentre + (n - nCentre) * dScale)); };
    const VXRect rcShown(Scaled(rc.left, ptCentre.x), Scaled(rc.top, ptCentre.y), Scaled(rc.right, ptCentre.x),
                         Scaled(rc.bottom, ptCentre.y));
    BlendDivantaPicture(hdc, *m_spHighlightPicture, rcShown, dAlpha, dScale);
}

void CDivantaScreenObjectList::Draw(HDC hdc)
{
    AdvanceScene();
    const int nFirst = GetFirstVisible();
    const int nLast = GetLastVisible();
    for (int i = 0; i < GetCount(); ++i) {
        SRecord& record = m_aRecords[size_t(i)];
        const bool bVisible = i >= nFirst && i <= nLast && IsItemVisible(i, m_bDrawPartlyVisible);
        record.pObject->Update(bVisible, record.bDirty);
        if (bVisible)
            ShowItem(record, GetItemRect(i));
        else
            HideItem(record, GetItemRect(i));
    }
    const VXRect rcHighlight = MoveHighlight();
    DrawScene(hdc, HasHighlight() && GetCount() > 0 ? rcHighlight : VXRect());
    if (ShowsScrollBar()) {
        const SDivantaSkinList& list = GetOwner()->GetSkin().GetList();
        const COLORREF crBar = list.nTextColor == kDivantaNoColor ? RGB(216, 232, 240) : COLORREF(list.nTextColor);
        m_scrollBar.Draw(hdc, crBar, CanStep(-1) != 0, CanStep(1) != 0);
    }
}

int CDivantaScreenObjectList::OnActiveChanged()
{
    if (GetOwner()->IsClosing())
        return 0;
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
        m_scrollBar.Place(VXRect(), 0, 0.0);
        return 1;
    }
    const RECT rcClient = GetOwner()->GetLayoutRect(u"Client");
    int nWidth = CDivantaScrollBar::GetThickness(int(rcClient.right - rcClient.left),
                                                 GetOwner()->GetOptions().GetSize());
    // A bar of at least a pixel, so that it can be hit.
    nWidth = nWidth < 0 ? rc.Width() : std::clamp(nWidth, 1, rc.Width());
    const int nGap = int(std::lround(0.05 * nWidth));
    m_scrollBar.Place(VXRect(rc.right - nWidth, rc.top, rc.right, rc.bottom), nWidth, GetScrollFraction());
    rc.right = std::max(rc.left, rc.right - nWidth - nGap);
    return 1;
}

void CDivantaScreenObjectList::PlaceScrollBar()
{
    if (!m_bShowScrollBar)
        return;
    const VXRect rcArea = m_scrollBar.GetArea();
    m_scrollBar.Place(rcArea, rcArea.Width(), GetScrollFraction());
}
