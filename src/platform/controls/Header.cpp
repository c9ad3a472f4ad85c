// The header control: items in display order, divider tracking, click and drag reordering.

#include "platform/controls/Header.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/controls/StandardControl.h"
#include "platform/controls/ViewDrawing.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Input.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace {

// Half the width of the zone around a divider where a press starts sizing.
constexpr int kHeaderDividerGrip = 4;
// Room kept for the sort arrow and the padding either side of an item's content.
constexpr int kHeaderArrowWidth = 14;
// Taken off both sides of an item, so an item 100 wide starting at x 0 has its content from 6 to
// 94.
constexpr int kHeaderPadding = 6;

// One column as stored. Its index in m_aItems is the number callers use; where it is shown is kept
// apart in m_anOrder. strText is the item's own copy, so a caller's buffer need not outlive the
// message.
struct SHeaderItem {
    int cxy = 0;
    std::u16string strText;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
    // Painting draws an image only for an index of 0 or more, so an item inserted without
    // HDI_IMAGE shows none.
    int iImage = I_IMAGECALLBACK;
    HBITMAP hbm = nullptr;
};

// A press on an item goes from Idle to Pressing and, past the drag threshold, to Dragging; a press
// on a divider goes from Idle to Tracking. Release, loss of the capture or deletion of an item
// returns to Idle.
enum class EHeaderMode { Idle, Pressing, Dragging, Tracking };

// Two lists carry the state: m_aItems by item index and m_anOrder by display position. m_anOrder
// must stay a permutation of the item indexes, as painting and hit testing use its values as
// indexes without a check. The parent is asked through Notify and may send messages back, even
// deletions, before the call returns, so an index or reference held across a Notify has to be
// checked or fetched again.
class CHeaderControl : public CStandardControl {
public:
    using CStandardControl::CStandardControl;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    int Count() const { return static_cast<int>(m_aItems.size()); }
    bool IsValid(int nIndex) const { return nIndex >= 0 && nIndex < Count(); }
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    RECT ItemRect(int nIndex) const;
    HDHITTESTINFO HitTest(POINT pt) const;
    // The display position an item dragged to x lands on.
    int DropPosition(int x) const;

    // For the notices that ask, a nonzero result is the parent's refusal. pItem is writable, so
    // the parent can also alter a proposal, which callers then read back.
    LRESULT Notify(UINT nCode, int nItem, HDITEMW* pItem, int nButton = 0) const;
    int InsertItem(int nIndex, const HDITEMW& item);
    BOOL DeleteItem(int nIndex);
    BOOL GetItem(int nIndex, HDITEMW& item) const;
    // Asks the parent (HDN_ITEMCHANGINGW), applies what it left in the record, then tells it.
    BOOL ChangeItem(int nIndex, HDITEMW change);
    BOOL SetOrder(int nCount, const int* anOrder);
    void MoveToPosition(int nIndex, int nPosition);

    void OnPaint();
    void OnButtonDown(POINT pt);
    void OnMouseMove(POINT pt);
    void OnButtonUp(POINT pt);
    void OnDoubleClick(POINT pt);
    void EndMode();

    std::vector<SHeaderItem> m_aItems;
    std::vector<int> m_anOrder; // display position -> item index
    HIMAGELIST m_hImages = nullptr;

    EHeaderMode m_eMode = EHeaderMode::Idle;
    // An item index, not a display position; -1 while Idle.
    int m_nActive = -1;
    POINT m_ptDown{};
    int m_nTrackOffset = 0;
    // The width last proposed while Tracking, but the pointer's x while Dragging, so it can be
    // read only together with m_eMode.
    int m_nTrackWidth = 0;
    // Stops a refused drag from being proposed again on each further move of the same press.
    bool m_bDragRefused = false;
};

// Adds up the widths of the items shown before this one. With widths 100, 50, 80 and the order 2,
// 0, 1, item 0 spans 80 to 180. An index missing from m_anOrder gives an empty rectangle.
RECT CHeaderControl::ItemRect(int nIndex) const
{
    RECT rcClient;
    GetClientRect(m_hWnd, &rcClient);
    int x = 0;
    for (int nItem : m_anOrder) {
        if (nItem == nIndex)
            return RECT{x, 0, x + m_aItems[nItem].cxy, rcClient.bottom};
        x += m_aItems[nItem].cxy;
    }
    return RECT{};
}

// Takes client coordinates. Outside the client area the flags can combine, such as HHT_ABOVE with
// HHT_TOLEFT, and iItem stays -1; inside, a single flag is set.
HDHITTESTINFO CHeaderControl::HitTest(POINT pt) const
{
    HDHITTESTINFO info{pt, 0, -1};
    RECT rcClient;
    GetClientRect(m_hWnd, &rcClient);
    if (pt.y < 0)
        info.flags |= HHT_ABOVE;
    if (pt.y >= rcClient.bottom)
        info.flags |= HHT_BELOW;
    if (pt.x < 0)
        info.flags |= HHT_TOLEFT;
    if (pt.x >= rcClient.right)
        info.flags |= HHT_TORIGHT;
    if (info.flags)
        return info;
    // Dividers first: a press near an edge sizes the item left of it; right of an edge, a
    // hidden (zero-width) item there is opened instead.
    int x = 0;
    // The zone runs from 4 before an edge to 3 after it. With widths 100, 0, 50 the edges are 100,
    // 100, 150: at 98 the first item's divider is hit; at 101 the first item matches too, but the
    // hidden second one then replaces it with HHT_ONDIVOPEN.
    for (int nItem : m_anOrder) {
        x += m_aItems[nItem].cxy;
        if (pt.x < x - kHeaderDividerGrip || pt.x >= x + kHeaderDividerGrip)
            continue;
        if (m_aItems[nItem].cxy == 0) {
            if (pt.x >= x) {
                info.flags = HHT_ONDIVOPEN;
                info.iItem = nItem;
            }
        } else if (pt.x < x || info.iItem < 0) {
            // Left of its own edge a later item replaces an earlier match, so with widths 100 and
            // 3 the point 101 sizes the narrow second item. Right of its edge an item is taken
            // only when nothing matched before.
            info.flags = HHT_ONDIVIDER;
            info.iItem = nItem;
        }
    }
    if (info.iItem >= 0)
        return info;
    x = 0;
    for (int nItem : m_anOrder) {
        if (pt.x >= x && pt.x < x + m_aItems[nItem].cxy) {
            info.flags = HHT_ONHEADER;
            info.iItem = nItem;
            return info;
        }
        x += m_aItems[nItem].cxy;
    }
    // Inside the client area, but to the right of the last item.
    info.flags = HHT_NOWHERE;
    return info;
}

// With widths 100, 50, 80 in display order, x 120 gives position 1, a negative x gives 0 and
// anything from 230 on gives the last position, 2. Without items the result is -1, so callers that
// index with it must check the count first.
int CHeaderControl::DropPosition(int x) const
{
    int nLeft = 0;
    for (int nPosition = 0; nPosition < Count(); ++nPosition) {
        nLeft += m_aItems[m_anOrder[nPosition]].cxy;
        if (x < nLeft)
            return nPosition;
    }
    return Count() - 1;
}

LRESULT CHeaderControl::Notify(UINT nCode, int nItem, HDITEMW* pItem, int nButton) const
{
    NMHEADERW nm{};
    nm.iItem = nItem;
    nm.iButton = nButton;
    nm.pitem = pItem;
    return NotifyParent(nm.hdr, nCode);
}

// An index past the end appends; a negative one fails with -1. Fields whose mask bit is missing
// keep the defaults of SHeaderItem, so an item without HDI_WIDTH starts hidden.
int CHeaderControl::InsertItem(int nIndex, const HDITEMW& item)
{
    if (nIndex < 0)
        return -1;
    nIndex = std::min(nIndex, Count());
    SHeaderItem added;
    if (item.mask & HDI_WIDTH)
        added.cxy = std::max(item.cxy, 0);
    // LPSTR_TEXTCALLBACKW is a marker, not the address of a string, so it must not be copied from;
    // the text then stays empty.
    if ((item.mask & HDI_TEXT) && item.pszText && item.pszText != LPSTR_TEXTCALLBACKW)
        added.strText = item.pszText;
    if (item.mask & HDI_FORMAT)
        added.fmt = item.fmt;
    if (item.mask & HDI_LPARAM)
        added.lParam = item.lParam;
    if (item.mask & HDI_IMAGE)
        added.iImage = item.iImage;
    if (item.mask & HDI_BITMAP)
        added.hbm = item.hbm;
    m_aItems.insert(m_aItems.begin() + nIndex, added);
    // Items from nIndex on have moved up by one, so their numbers in the order must follow before
    // the new one goes in. Inserting at 1 into the order 2, 0, 1 gives 3, 0, 2 and then, without
    // HDI_ORDER, 3, 1, 0, 2.
    for (int& nItem : m_anOrder) {
        if (nItem >= nIndex)
            ++nItem;
    }
    int nPosition = nIndex;
    if (item.mask & HDI_ORDER)
        nPosition = item.iOrder;
    nPosition = std::clamp(nPosition, 0, static_cast<int>(m_anOrder.size()));
    m_anOrder.insert(m_anOrder.begin() + nPosition, nIndex);
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return nIndex;
}

BOOL CHeaderControl::DeleteItem(int nIndex)
{
    if (!IsValid(nIndex))
        return FALSE;
    // Done before the erase, since m_nActive may name the deleted item or one whose index is about
    // to change. Deleting any item therefore ends a press, drag or sizing in progress.
    if (m_eMode != EHeaderMode::Idle)
        EndMode();
    m_aItems.erase(m_aItems.begin() + nIndex);
    m_anOrder.erase(std::find(m_anOrder.begin(), m_anOrder.end(), nIndex));
    // Closes the gap in the numbering: after item 1 is removed from 3, 1, 0, 2, the remaining 3,
    // 0, 2 becomes 2, 0, 1.
    for (int& nItem : m_anOrder) {
        if (nItem > nIndex)
            --nItem;
    }
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return TRUE;
}

BOOL CHeaderControl::GetItem(int nIndex, HDITEMW& item) const
{
    if (!IsValid(nIndex))
        return FALSE;
    const SHeaderItem& stored = m_aItems[nIndex];
    if (item.mask & HDI_WIDTH)
        item.cxy = stored.cxy;
    if ((item.mask & HDI_TEXT) && item.pszText && item.cchTextMax > 0) {
        // cchTextMax counts the terminating null, so a buffer of 5 receives "Stat" from "Status".
        // A text that does not fit is cut without an error.
        const size_t nCopy = std::min(stored.strText.size(), static_cast<size_t>(item.cchTextMax - 1));
        std::copy_n(stored.strText.data(), nCopy, item.pszText);
        item.pszText[nCopy] = 0;
    }
    if (item.mask & HDI_FORMAT)
        item.fmt = stored.fmt;
    if (item.mask & HDI_LPARAM)
        item.lParam = stored.lParam;
    if (item.mask & HDI_IMAGE)
        item.iImage = stored.iImage;
    if (item.mask & HDI_BITMAP)
        item.hbm = stored.hbm;
    // The position is not stored with the item; it is looked up in m_anOrder.
    if (item.mask & HDI_ORDER)
        item.iOrder = static_cast<int>(std::find(m_anOrder.begin(), m_anOrder.end(), nIndex) - m_anOrder.begin());
    return TRUE;
}

// The record is taken by value, so what the parent writes into its fields during the notice does
// not reach the caller's record.
BOOL CHeaderControl::ChangeItem(int nIndex, HDITEMW change)
{
    if (!IsValid(nIndex))
        return FALSE;
    if (Notify(HDN_ITEMCHANGINGW, nIndex, &change))
        return FALSE;
    if (!IsValid(nIndex))
        return FALSE; // the parent deleted it meanwhile
    // Fetched only after the notice: an insertion or deletion by the parent can move the vector's
    // storage and would leave an earlier reference dangling.
    SHeaderItem& stored = m_aItems[nIndex];
    if (change.mask & HDI_WIDTH)
        stored.cxy = std::max(change.cxy, 0);
    if (change.mask & HDI_TEXT)
        stored.strText = change.pszText && change.pszText != LPSTR_TEXTCALLBACKW ? change.pszText : u"";
    if (change.mask & HDI_FORMAT)
        stored.fmt = change.fmt;
    if (change.mask & HDI_LPARAM)
        stored.lParam = change.lParam;
    if (change.mask & HDI_IMAGE)
        stored.iImage = change.iImage;
    if (change.mask & HDI_BITMAP)
        stored.hbm = change.hbm;
    if (change.mask & HDI_ORDER)
        MoveToPosition(nIndex, change.iOrder);
    InvalidateRect(m_hWnd, nullptr, TRUE);
    // Sent last, so a parent that queries the item from this notice already sees the new values.
    Notify(HDN_ITEMCHANGEDW, nIndex, &change);
    return TRUE;
}

BOOL CHeaderControl::SetOrder(int nCount, const int* anOrder)
{
    if (nCount != Count() || !anOrder)
        return FALSE;
    std::vector<int> anNew(anOrder, anOrder + nCount);
    // A valid order sorts to 0, 1, 2 and so on. The order 2, 0, 1 passes; 0, 0, 2 fails at the
    // second entry. The current order is left alone until the whole array has passed.
    std::vector<int> anSorted = anNew;
    std::sort(anSorted.begin(), anSorted.end());
    for (int i = 0; i < nCount; ++i) {
        if (anSorted[i] != i)
            return FALSE; // not a permutation of the items
    }
    m_anOrder = std::move(anNew);
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return TRUE;
}

// nPosition is counted with the item already taken out, which makes it the item's final position:
// moving item 0 to 2 in 0, 1, 2, 3 leaves 1, 2, 3 and then gives 1, 2, 0, 3. Positions out of
// range are clamped. Repainting is left to the caller.
void CHeaderControl::MoveToPosition(int nIndex, int nPosition)
{
    auto it = std::find(m_anOrder.begin(), m_anOrder.end(), nIndex);
    if (it == m_anOrder.end())
        return;
    m_anOrder.erase(it);
    nPosition = std::clamp(nPosition, 0, static_cast<int>(m_anOrder.size()));
    m_anOrder.insert(m_anOrder.begin() + nPosition, nIndex);
}

void CHeaderControl::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWnd, &ps);
    RECT rcClient;
    GetClientRect(m_hWnd, &rcClient);
    // Covers the whole client area, which is why WM_ERASEBKGND can report the erasing as done.
    ViewFillSolid(hdc, rcClient, GetSysColor(COLOR_BTNFACE));
    HGDIOBJ hOldFont = SelectObject(hdc, GetFont());
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    const bool bButtons = Style() & HDS_BUTTONS;
    for (int nItem : m_anOrder) {
        RECT rc = ItemRect(nItem);
        if (rc.right <= rc.left)
            continue;
        const SHeaderItem& item = m_aItems[nItem];
        const bool bPressed = m_eMode == EHeaderMode::Pressing && m_nActive == nItem;
        RECT rcEdge = rc;
        DrawEdge(hdc, &rcEdge, bPressed ? BDR_SUNKENOUTER : (bButtons ? EDGE_RAISED : BDR_RAISEDINNER),
                 bPressed ? BF_RECT : (bButtons ? BF_RECT : BF_RIGHT | BF_BOTTOM));
        RECT rcContent{rc.left + kHeaderPadding, rc.top, rc.right - kHeaderPadding, rc.bottom};
        // Shifts the content, not the edge already drawn, for the pressed look. The opposite shift
        // at the end of the loop must run as well, or the following items would be drawn
        // displaced.
        if (bPressed)
            OffsetViewportOrgEx(hdc, 1, 1, nullptr);
        if (item.fmt & (HDF_SORTUP | HDF_SORTDOWN)) {
            // The arrow takes its room from the right end of the content. An item from 0 to 100
            // has its arrow from 80 to 94 and its label ends at 80; in a very narrow item the
            // arrow starts at the content's left edge instead. With both sort bits set, HDF_SORTUP
            // decides.
            const RECT rcArrow{std::max(rcContent.left, rcContent.right - kHeaderArrowWidth), rc.top, rcContent.right,
                               rc.bottom};
            ViewDrawArrow(hdc, rcArrow, item.fmt & HDF_SORTUP, GetSysColor(COLOR_BTNSHADOW));
            rcContent.right = rcArrow.left;
        }
        int cxImage = 0, cyImage = 0;
        // The format bit, a list and a real index are all needed. The size is read here too, and
        // the label then gives up the image's width plus a gap of 2.
        if ((item.fmt & HDF_IMAGE) && m_hImages && item.iImage >= 0 &&
            ImageList_GetIconSize(m_hImages, &cxImage, &cyImage)) {
            const int y = (rc.top + rc.bottom - cyImage) / 2;
            if (item.fmt & HDF_BITMAP_ON_RIGHT) {
                ImageList_Draw(m_hImages, item.iImage, hdc, rcContent.right - cxImage, y, ILD_TRANSPARENT);
                rcContent.right -= cxImage + 2;
            } else {
                ImageList_Draw(m_hImages, item.iImage, hdc, rcContent.left, y, ILD_TRANSPARENT);
                rcContent.left += cxImage + 2;
            }
        }
        const int nJustify = item.fmt & HDF_JUSTIFYMASK;
        // Keeps the label from running into its neighbours. Clip regions are in device
        // coordinates, so this one does not move with the pressed shift. Selecting it copies it,
        // so the handle still has to be deleted here.
        HRGN hClip = CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom);
        ExtSelectClipRgn(hdc, hClip, RGN_AND);
        ViewDrawLabel(hdc, item.strText.c_str(), rcContent,
                      nJustify == HDF_RIGHT ? DT_RIGHT : (nJustify == HDF_CENTER ? DT_CENTER : DT_LEFT));
        SelectClipRgn(hdc, nullptr);
        DeleteObject(hClip);
        if (bPressed)
            OffsetViewportOrgEx(hdc, -1, -1, nullptr);
    }
    // Marks the left edge of the item now shown at the drop position. The count is checked because
    // DropPosition gives -1 for an empty header.
    if (m_eMode == EHeaderMode::Dragging && Count() > 0) {
        const RECT rcTarget = ItemRect(m_anOrder[DropPosition(m_nTrackWidth)]);
        const RECT rcMark{rcTarget.left, rcTarget.top, rcTarget.left + 2, rcTarget.bottom};
        ViewFillSolid(hdc, rcMark, GetSysColor(COLOR_HIGHLIGHT));
    }
    SelectObject(hdc, hOldFont);
    EndPaint(m_hWnd, &ps);
}

void CHeaderControl::OnButtonDown(POINT pt)
{
    const HDHITTESTINFO hit = HitTest(pt);
    if (hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = m_aItems[hit.iItem].cxy;
        // The parent may refuse the sizing, and it may delete items while handling the notice,
        // hence the second check of the index before any state is set.
        if (Notify(HDN_BEGINTRACKW, hit.iItem, &item))
            return;
        if (!IsValid(hit.iItem))
            return;
        m_eMode = EHeaderMode::Tracking;
        m_nActive = hit.iItem;
        m_nTrackWidth = m_aItems[hit.iItem].cxy;
        // Remembers how far from the edge the press was, so the edge does not jump to the pointer.
        // For an item from 100 to 180 pressed at 182 the offset is 2; moving to 202 then gives a
        // width of 202 - 2 - 100 = 100.
        m_nTrackOffset = pt.x - ItemRect(hit.iItem).right;
        SetCapture(m_hWnd);
        return;
    }
    // Without HDS_BUTTONS a press on an item starts nothing, so there are neither clicks nor
    // drags.
    if ((hit.flags & HHT_ONHEADER) && (Style() & HDS_BUTTONS)) {
        m_eMode = EHeaderMode::Pressing;
        m_nActive = hit.iItem;
        m_ptDown = pt;
        m_bDragRefused = false;
        SetCapture(m_hWnd);
        InvalidateRect(m_hWnd, nullptr, TRUE);
    }
}

void CHeaderControl::OnMouseMove(POINT pt)
{
    if (m_eMode == EHeaderMode::Tracking) {
        const int nWidth = std::max(0, pt.x - m_nTrackOffset - static_cast<int>(ItemRect(m_nActive).left));
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = nWidth;
        // A refusal here ends the sizing at once; the item keeps the width it has at that moment.
        if (Notify(HDN_TRACKW, m_nActive, &item)) {
            EndMode();
            return;
        }
        m_nTrackWidth = nWidth;
        // With HDS_FULLDRAG each move resizes the item; otherwise the width is only proposed to
        // the parent and applied on release.
        if (Style() & HDS_FULLDRAG)
            ChangeItem(m_nActive, item);
        return;
    }
    if (m_eMode == EHeaderMode::Pressing && (Style() & HDS_DRAGDROP) && !m_bDragRefused &&
        (std::abs(pt.x - m_ptDown.x) > GetSystemMetrics(SM_CXDRAG) ||
         std::abs(pt.y - m_ptDown.y) > GetSystemMetrics(SM_CYDRAG))) {
        HDITEMW item{};
        // When refused, the mode stays Pressing, so releasing over the same item still counts as a
        // click.
        if (Notify(HDN_BEGINDRAG, m_nActive, &item)) {
            m_bDragRefused = true;
            return;
        }
        m_eMode = EHeaderMode::Dragging;
    }
    if (m_eMode == EHeaderMode::Dragging) {
        m_nTrackWidth = pt.x; // the drop point while dragging
        InvalidateRect(m_hWnd, nullptr, TRUE);
    }
}

void CHeaderControl::OnButtonUp(POINT pt)
{
    // EndMode resets the mode and the active item, so they are saved first. Ending before the
    // notices means the parent's handlers run with the capture released and the control Idle.
    const EHeaderMode eMode = m_eMode;
    const int nItem = m_nActive;
    const int nTrackWidth = m_nTrackWidth;
    EndMode();
    if (!IsValid(nItem))
        return;
    switch (eMode) {
    case EHeaderMode::Tracking: {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = nTrackWidth;
        Notify(HDN_ENDTRACKW, nItem, &item);
        // The parent may have changed the width in the record or deleted the item. When the width
        // already matches, as it can after HDS_FULLDRAG moves, no change notices are sent.
        if (IsValid(nItem) && item.cxy != m_aItems[nItem].cxy)
            ChangeItem(nItem, item);
        break;
    }
    case EHeaderMode::Pressing:
        // A click needs the release on the body of the item that was pressed; releasing on a
        // divider or another item cancels it.
        if (HitTest(pt).iItem == nItem && (HitTest(pt).flags & HHT_ONHEADER))
            Notify(HDN_ITEMCLICKW, nItem, nullptr);
        break;
    case EHeaderMode::Dragging: {
        HDITEMW item{};
        item.mask = HDI_ORDER;
        item.iOrder = DropPosition(pt.x);
        // The parent can refuse the move or put another position into the record, so iOrder is
        // read again after the notice.
        if (!Notify(HDN_ENDDRAG, nItem, &item) && IsValid(nItem)) {
            MoveToPosition(nItem, item.iOrder);
            InvalidateRect(m_hWnd, nullptr, TRUE);
        }
        break;
    }
    case EHeaderMode::Idle:
        break;
    }
}

void CHeaderControl::OnDoubleClick(POINT pt)
{
    const HDHITTESTINFO hit = HitTest(pt);
    if (hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN))
        Notify(HDN_DIVIDERDBLCLICKW, hit.iItem, nullptr);
    else if (hit.flags & HHT_ONHEADER)
        Notify(HDN_ITEMDBLCLICKW, hit.iItem, nullptr);
}

void CHeaderControl::EndMode()
{
    const bool bRedraw = m_eMode == EHeaderMode::Pressing || m_eMode == EHeaderMode::Dragging;
    // Must come before ReleaseCapture, which sends WM_CAPTURECHANGED to this window; finding the
    // mode Idle, that handler does nothing.
    m_eMode = EHeaderMode::Idle;
    m_nActive = -1;
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    if (bRedraw)
        InvalidateRect(m_hWnd, nullptr, TRUE);
}

// The casts to short keep the sign: while the mouse is captured, points left of or above the
// control are negative, and a low word of 0xFFFB has to become -5, not 65531.
POINT HeaderPointFrom(LPARAM lParam)
{
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

LRESULT CHeaderControl::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        OnButtonDown(HeaderPointFrom(lParam));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(HeaderPointFrom(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(HeaderPointFrom(lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(HeaderPointFrom(lParam));
        return 0;
    case WM_RBUTTONUP: {
        NMHDR nm{};
        NotifyParent(nm, NM_RCLICK);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // lParam is the window gaining the capture. Losing it to another one abandons the current
        // action, and a drag then leaves the order as it was.
        if (reinterpret_cast<HWND>(lParam) != m_hWnd && m_eMode != EHeaderMode::Idle) {
            m_eMode = EHeaderMode::Idle;
            m_nActive = -1;
            InvalidateRect(m_hWnd, nullptr, TRUE);
        }
        return 0;
    case HDM_GETITEMCOUNT:
        return Count();
    case HDM_INSERTITEMW:
        return lParam ? InsertItem(static_cast<int>(wParam), *reinterpret_cast<const HDITEMW*>(lParam)) : -1;
    case HDM_DELETEITEM:
        return DeleteItem(static_cast<int>(wParam));
    case HDM_GETITEMW:
        return lParam ? GetItem(static_cast<int>(wParam), *reinterpret_cast<HDITEMW*>(lParam)) : FALSE;
    case HDM_SETITEMW:
        return lParam ? ChangeItem(static_cast<int>(wParam), *reinterpret_cast<const HDITEMW*>(lParam)) : FALSE;
    case HDM_GETITEMRECT:
        if (!lParam || !IsValid(static_cast<int>(wParam)))
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(static_cast<int>(wParam));
        return TRUE;
    case HDM_HITTEST: {
        if (!lParam)
            return -1;
        auto* pInfo = reinterpret_cast<HDHITTESTINFO*>(lParam);
        *pInfo = HitTest(pInfo->pt);
        return pInfo->iItem;
    }
    case HDM_GETORDERARRAY: {
        auto* anOrder = reinterpret_cast<int*>(lParam);
        // wParam is the room in the caller's array, counted in entries; a smaller array is refused
        // rather than partly filled.
        if (!anOrder || static_cast<int>(wParam) < Count())
            return FALSE;
        std::copy(m_anOrder.begin(), m_anOrder.end(), anOrder);
        return TRUE;
    }
    case HDM_SETORDERARRAY:
        return SetOrder(static_cast<int>(wParam), reinterpret_cast<const int*>(lParam));
    case HDM_ORDERTOINDEX:
        return static_cast<int>(wParam) >= 0 && static_cast<int>(wParam) < Count() ? m_anOrder[wParam] : -1;
    case HDM_LAYOUT: {
        auto* pLayout = reinterpret_cast<HDLAYOUT*>(lParam);
        if (!pLayout || !pLayout->prc || !pLayout->pwpos)
            return FALSE;
        RECT& rc = *pLayout->prc;
        // Takes the font height plus 8, but no more than the rectangle offers. With a font height
        // of 16 in a rectangle from 0 to 200 the header gets 24, and the top moves to 24, leaving
        // the rest to the caller's content. The control does not move itself; the caller applies
        // the WINDOWPOS.
        const int nHeight = (Style() & HDS_HIDDEN) ? 0
                                                   : std::min<int>(ViewFontHeight(GetFont()) + 8, rc.bottom - rc.top);
        *pLayout->pwpos = WINDOWPOS{m_hWnd, nullptr, rc.left, rc.top, rc.right - rc.left, nHeight, SWP_NOZORDER};
        rc.top += nHeight;
        return TRUE;
    }
    case HDM_SETIMAGELIST: {
        HIMAGELIST hOld = m_hImages;
        m_hImages = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        // The previous list goes back to the caller and is not destroyed here.
        return reinterpret_cast<LRESULT>(hOld);
    }
    case HDM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(m_hImages);
    default:
        return CStandardControl::WindowProc(nMessage, wParam, lParam);
    }
}

} // namespace

void RegisterHeaderControl()
{
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all. The redraw styles repaint
    // everything on a resize, as item rectangles follow the client height.
    RegisterStandardControlClass<CHeaderControl>(WC_HEADERW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}
