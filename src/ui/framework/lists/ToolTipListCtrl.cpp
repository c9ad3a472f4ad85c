/*
 * Gives a report list two independent tooltip sources, one for whole items and one for cell text
 * that doesn't fit. The list's window procedure passes pointer movement to each source's tip
 * window, which calls back through its source for a key, then text, delay and placement. The key
 * packs row and column into one number, so each callback looks the item up again instead of
 * holding a pointer to it. Both sources refer back to the list and are released before the list's
 * own teardown continues.
 */
#include "ui/framework/lists/ToolTipListCtrl.h"

#include <algorithm>

#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "ui/framework/lists/ItemDrawing.h"

namespace {

constexpr int kToolTipListCellOffset = 6;

// A key is the row's visible index plus 1 in the low half and the column in the high half.
int ToolTipListColumn(uint64_t nKey)
{
    return static_cast<int>(nKey >> 32);
}

} // namespace

// The window waits for the pointer: a list that is never pointed at (the pages of the
// Options dialog that a search makes) makes no window.
VXListToolTipSource::VXListToolTipSource(VXToolTipListCtrl& list, EKind eKind)
    : m_list(list), m_eKind(eKind), m_spWnd(MakeVXWnd<VXToolTipWnd>())
{
}

// Returns true at once when the window exists, so it can be called on each mouse move. The source
// is attached only after creation succeeds; after a failure the next call tries again.
bool VXListToolTipSource::EnsureWindow()
{
    if (m_spWnd->GetHwnd())
        return true;
    if (!m_spWnd->Create(m_list.GetHwnd()))
        return false;
    m_spWnd->SetSource(this);
    return true;
}

VXListToolTipSource::~VXListToolTipSource()
{
    // The handle is checked with IsWindow as well, since the window may already be gone. The
    // source is detached before Destroy so that the tip can't call back into an object being
    // destroyed.
    if (m_spWnd->GetHwnd() && ::IsWindow(m_spWnd->GetHwnd())) {
        m_spWnd->SetSource(nullptr);
        m_spWnd->Destroy();
    }
}

VXViewItem* VXListToolTipSource::ItemFromKey(uint64_t nKey)
{
    // The cast keeps only the low half, dropping the column. Zero there means no row, which is why
    // rows are stored plus 1.
    const auto nRow = static_cast<uint32_t>(nKey);
    if (nRow == 0)
        return nullptr;
    return m_list.GetItemByIndex(static_cast<int>(nRow - 1));
}

uint64_t VXListToolTipSource::GetKey(VXPoint ptScreen)
{
    const HWND hWnd = m_list.GetHwnd();
    if (!hWnd)
        return 0;
    POINT pt = ptScreen.ToPOINT();
    ::ScreenToClient(hWnd, &pt);
    int nColumn = 0;
    VXViewItem* pItem = m_list.HitTest(pt.x, pt.y, &nColumn, 0);
    if (!pItem || pItem->m_nVisibleIndex < 0)
        return 0;
    // Column 2 of visible row 4 gives 0x0000000200000005. A negative column is clamped to 0 so
    // that it decodes as the first column, and the plus 1 keeps row 0, column 0 distinct from the
    // "nothing here" result 0.
    return (static_cast<uint64_t>(std::max(nColumn, 0)) << 32) | (static_cast<uint64_t>(pItem->m_nVisibleIndex) + 1);
}

int VXListToolTipSource::GetContent(uint64_t nKey, CWString& strText, VXPaintImage*& pImage)
{
    strText.Empty();
    pImage = nullptr;
    VXViewItem* pItem = ItemFromKey(nKey);
    if (!pItem)
        return 0;
    const int nColumn = ToolTipListColumn(nKey);
    if (m_eKind == EKind::Item)
        return m_list.GetItemToolTipText(pItem, nColumn, strText, 0);
    VXRect rc;
    // Cell text gets a tip only while it is cut off; the rectangle is needed just for the call.
    if (!m_list.IsCellTextTruncated(pItem, nColumn, rc))
        return 0;
    // The cell's text as it stands: the tip reads markup.
    strText = EscapeMarkupText(pItem->GetText(nColumn));
    return strText.IsEmpty() ? 0 : 1;
}

int VXListToolTipSource::GetDelay(uint64_t)
{
    return m_eKind == EKind::Item ? m_list.GetItemToolTipValue(0, 0) : c_nCellTextValue;
}

// Item tips keep the rectangle they were given. A cell text tip is laid over the cell's own text,
// shifted up and left by the offset: text at (100, 40) puts the tip at (94, 34). A negative
// incoming width or height is replaced by that of the text.
void VXListToolTipSource::AdjustRect(uint64_t nKey, VXRect& rc)
{
    if (m_eKind == EKind::Item)
        return;
    VXViewItem* pItem = ItemFromKey(nKey);
    VXRect rcText;
    if (!pItem || !m_list.IsCellTextTruncated(pItem, ToolTipListColumn(nKey), rcText))
        return;
    const int cx = rc.Width() < 0 ? rcText.Width() : rc.Width();
    const int cy = rc.Height() < 0 ? rcText.Height() : rc.Height();
    rc = VXRect::FromOriginSize(rcText.left - kToolTipListCellOffset, rcText.top - kToolTipListCellOffset, cx, cy);
}

VXRect VXListToolTipSource::GetAnchorRect(uint64_t nKey, VXPoint ptScreen)
{
    VXViewItem* pItem = ItemFromKey(nKey);
    const HWND hWnd = m_list.GetHwnd();
    if (pItem && hWnd) {
        const VXItemRect rcItem = m_list.GetItemRect(pItem, 1, 1, 0);
        // A row narrower than the items area anchors the tip to the row, clipped to the list
        // window: a row spanning 500 to 620 in a window ending at 600 yields 500 to 600. Wider
        // rows, or a key without an item, fall back to the single pixel at the pointer.
        if (rcItem.Width() < m_list.GetItemsArea().Width()) {
            VXRect rc = m_list.ContentRectToScreen(m_list.ToContentRect(rcItem));
            RECT rcWindow{};
            ::GetWindowRect(hWnd, &rcWindow);
            const VXRect rcLimit(rcWindow);
            VXRect rcOut;
            VXRect::IntersectRect(&rc, &rcLimit, &rcOut);
            return rcOut;
        }
    }
    return VXRect(ptScreen.x, ptScreen.y, ptScreen.x + 1, ptScreen.y + 1);
}

// ---------------------------------------------------------------------------------------

VXToolTipListCtrl::~VXToolTipListCtrl()
{
    // Destroying here, not in a base destructor, lets virtual calls still reach this class's
    // overrides.
    if (VXSkinWnd::GetHwnd() && ::IsWindow(VXSkinWnd::GetHwnd()))
        Destroy();
}

void VXToolTipListCtrl::OnCreateChildren()
{
    VXReportCtrl::OnCreateChildren();
    EnableItemToolTips(1);
    EnableTextToolTips();
}

void VXToolTipListCtrl::OnDestroying()
{
    // The tips go first, while the list they refer to is still whole.
    m_spItemTips.reset();
    m_spTextTips.reset();
    VXReportCtrl::OnDestroying();
}

// Enabling twice keeps the existing source; disabling destroys it together with its tip window, so
// other code must check the pointer for null.
int VXToolTipListCtrl::EnableItemToolTips(int bEnable)
{
    if (!bEnable)
        m_spItemTips.reset();
    else if (!m_spItemTips)
        m_spItemTips = std::make_unique<VXListToolTipSource>(*this, VXListToolTipSource::EKind::Item);
    return 1;
}

int VXToolTipListCtrl::EnableTextToolTips()
{
    if (!m_spTextTips)
        m_spTextTips = std::make_unique<VXListToolTipSource>(*this, VXListToolTipSource::EKind::CellText);
    return 1;
}

void VXToolTipListCtrl::HideItemToolTip()
{
    if (m_spItemTips)
        m_spItemTips->Window().Hide();
}

int VXToolTipListCtrl::IsCellTextTruncated(VXViewItem* pItem, int, VXRect& rcScreen)
{
    VXItemParts parts;
    if (!pItem || !GetItemParts(*this, pItem, parts))
        return 0;
    POINT ptTopLeft{parts.text.left, parts.text.top};
    ::ClientToScreen(GetHwnd(), &ptTopLeft);
    // Filled in even when the text fits, but left untouched when there is no item or its parts
    // can't be had.
    rcScreen = VXRect::FromOriginSize(ptTopLeft.x, ptTopLeft.y, parts.text.Width(), parts.text.Height());
    // Text 80 wide that wants 120 counts as truncated; a text area with no width doesn't.
    return parts.text.Width() >= 1 && parts.text.Width() < pItem->GetDesiredWidth(true, true) ? 1 : 0;
}

void VXToolTipListCtrl::MarkDirty(uint32_t nBits)
{
    // A tip tells of the row under the pointer: rows that move or go take it away.
    if (nBits & (kDirtyColumns | kDirtyScroll | kDirtyInsert | kDirtyDelete | kDirtySort))
        HideItemToolTip();
    VXReportCtrl::MarkDirty(nBits);
}

LRESULT VXToolTipListCtrl::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // The pointer left the list, or the list went out of sight or out of use: no tip stays.
    const bool bGone = nMessage == WM_MOUSELEAVE || nMessage == WM_CANCELMODE ||
                       ((nMessage == WM_SHOWWINDOW || nMessage == WM_ENABLE) && !wParam);
    const bool bBusy = bGone || IsInputLocked() || IsContextMenuSuppressed() || IsMenuShowing() || ReservedHook();
    const bool bMove = nMessage == WM_MOUSEMOVE || nMessage == WM_NCMOUSEMOVE;
    for (VXListToolTipSource* pSource : {m_spItemTips.get(), m_spTextTips.get()}) {
        // Only a mouse move while the list isn't busy may create the tip window. For other
        // messages a source without a window is skipped, as is one that is disabled or already
        // released.
        if (!pSource || !(pSource->Window().GetHwnd() || (bMove && !bBusy && pSource->EnsureWindow())))
            continue;
        if (bBusy)
            pSource->Window().Hide();
        else if (bMove)
            pSource->Window().Track();
    }
    const LRESULT nResult = VXReportCtrl::WindowProc(nMessage, wParam, lParam);
    // A repainted row may tell another story than the tip shown over it (a download ended).
    if (nMessage == WM_PAINT && m_spItemTips && m_spItemTips->Window().GetHwnd())
        m_spItemTips->Window().Refresh();
    return nResult;
}
