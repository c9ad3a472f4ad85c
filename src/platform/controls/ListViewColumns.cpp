// The list view's columns, kept in its header child (which owns their widths and order), its
// extended styles, and the header's notices passed on to the parent.

#include <algorithm>

#include "platform/base/Rect.h"
#include "platform/controls/Header.h"
#include "platform/controls/ListViewControl.h"
#include "platform/controls/ViewDrawing.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

// The header is asked first, and the index it answers is where the record goes. m_aColumns must
// stay parallel to the header's items, so a refusal leaves it untouched.
int CListView::InsertColumn(int nColumn, const LVCOLUMNW& column)
{
    if (nColumn < 0 || !m_hHeader)
        return -1;
    // An index past the end appends: with three columns, 10 becomes 3.
    nColumn = std::min(nColumn, ColumnCount());
    SListViewColumn added;
    if (column.mask & LVCF_FMT)
        added.fmt = column.fmt;
    // LPSTR_TEXTCALLBACKW is a marker value, not an address, and must not be read as text.
    if (column.mask & LVCF_TEXT && column.pszText && column.pszText != LPSTR_TEXTCALLBACKW)
        added.strText = column.pszText;
    // The default is the clamped index. Columns pushed to the right keep the sub-item they had, so
    // after an insert in the middle two columns can show the same one.
    added.iSubItem = column.mask & LVCF_SUBITEM ? column.iSubItem : nColumn;
    if (column.mask & LVCF_IMAGE)
        added.iImage = column.iImage;
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_WIDTH | HDI_TEXT;
    item.fmt = HDF_STRING | (added.fmt & LVCFMT_JUSTIFYMASK);
    // A column given no width starts at 0, and so does one given a negative width.
    item.cxy = column.mask & LVCF_WIDTH ? std::max(column.cx, 0) : 0;
    // Borrowed from added, so the move into m_aColumns has to wait until the header has handled
    // the message.
    item.pszText = const_cast<LPWSTR>(added.strText.c_str());
    if (column.mask & LVCF_IMAGE) {
        item.mask |= HDI_IMAGE;
        item.iImage = column.iImage;
    }
    if (column.mask & LVCF_ORDER) {
        item.mask |= HDI_ORDER;
        item.iOrder = column.iOrder;
    }
    const int nIndex = static_cast<int>(
        SendMessageW(m_hHeader, HDM_INSERTITEMW, nColumn, reinterpret_cast<LPARAM>(&item)));
    if (nIndex < 0)
        return -1;
    m_aColumns.insert(m_aColumns.begin() + nIndex, std::move(added));
    Layout();
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return nIndex;
}

bool CListView::DeleteColumn(int nColumn)
{
    // The order of the tests matters: the header is sent only a valid index, and the record is
    // erased only after the header has dropped its item.
    if (nColumn < 0 || nColumn >= ColumnCount() || !SendMessageW(m_hHeader, HDM_DELETEITEM, nColumn, 0))
        return false;
    m_aColumns.erase(m_aColumns.begin() + nColumn);
    Layout();
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return true;
}

// Collects in item just what the header has to know, while the stored record takes the fields that
// painting and GetColumn read.
bool CListView::SetColumn(int nColumn, const LVCOLUMNW& column)
{
    if (nColumn < 0 || nColumn >= ColumnCount())
        return false;
    SListViewColumn& stored = m_aColumns[nColumn];
    HDITEMW item{};
    if (column.mask & LVCF_FMT) {
        stored.fmt = column.fmt;
        item.mask |= HDI_FORMAT;
        item.fmt = HDF_STRING | (column.fmt & LVCFMT_JUSTIFYMASK);
    }
    if (column.mask & LVCF_TEXT) {
        stored.strText = column.pszText && column.pszText != LPSTR_TEXTCALLBACKW ? column.pszText : u"";
        item.mask |= HDI_TEXT;
        // Points into the stored string, so the new text must be assigned before this line.
        item.pszText = const_cast<LPWSTR>(stored.strText.c_str());
    }
    if (column.mask & LVCF_WIDTH) {
        item.mask |= HDI_WIDTH;
        item.cxy = std::max(column.cx, 0);
    }
    if (column.mask & LVCF_SUBITEM)
        stored.iSubItem = column.iSubItem;
    if (column.mask & LVCF_IMAGE) {
        stored.iImage = column.iImage;
        item.mask |= HDI_IMAGE;
        item.iImage = column.iImage;
    }
    if (column.mask & LVCF_ORDER) {
        item.mask |= HDI_ORDER;
        item.iOrder = column.iOrder;
    }
    // A change of sub-item alone leaves item.mask at 0: the header is not asked, but the rows are
    // still laid out and repainted, as they now show another text.
    if (item.mask && !SendMessageW(m_hHeader, HDM_SETITEMW, nColumn, reinterpret_cast<LPARAM>(&item)))
        return false;
    Layout();
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return true;
}

// Format, text, sub-item and image come from the stored record; width and order are worked out
// afresh, since the user can change them in the header.
bool CListView::GetColumn(int nColumn, LVCOLUMNW& column) const
{
    if (nColumn < 0 || nColumn >= ColumnCount())
        return false;
    const SListViewColumn& stored = m_aColumns[nColumn];
    if (column.mask & LVCF_FMT)
        column.fmt = stored.fmt;
    if (column.mask & LVCF_WIDTH)
        column.cx = RectWidth(ColumnRect(nColumn));
    if (column.mask & LVCF_TEXT)
        ViewCopyText(stored.strText, column.pszText, column.cchTextMax);
    if (column.mask & LVCF_SUBITEM)
        column.iSubItem = stored.iSubItem;
    if (column.mask & LVCF_IMAGE)
        column.iImage = stored.iImage;
    if (column.mask & LVCF_ORDER) {
        const std::vector<int> anOrder = ColumnOrder();
        // The order lists column indexes from left to right, so a column's place is where its
        // index is found: in {2, 0, 1}, column 0 has order 1.
        column.iOrder = static_cast<int>(std::find(anOrder.begin(), anOrder.end(), nColumn) - anOrder.begin());
    }
    return true;
}

bool CListView::SetColumnWidth(int nColumn, int nWidth)
{
    if (nColumn < 0 || nColumn >= ColumnCount())
        return false;
    if (nWidth == LVSCW_AUTOSIZE || nWidth == LVSCW_AUTOSIZE_USEHEADER) {
        // A memory DC serves for measuring only. The control's font must be selected for the
        // widths to be right, and the old one goes back before the DC is deleted.
        HDC hdc = CreateCompatibleDC(nullptr);
        HGDIOBJ hOld = SelectObject(hdc, GetFont());
        int nWidest = 0;
        const int nSubItem = m_aColumns[nColumn].iSubItem;
        // Only the rows on screen are measured, so owner data stays cheap.
        const int nLast = std::min(Count(), m_nTop + CountPerPage() + 1);
        // The extra row allows for one partly visible at the bottom. With m_nTop 20 and 10 per
        // page, rows 20 to 30 are measured; with 25 items the loop stops after 24.
        for (int nItem = m_nTop; nItem < nLast; ++nItem)
            nWidest = std::max(nWidest, ViewTextWidth(hdc, ItemText(nItem, nSubItem).c_str()));
        if (nWidth == LVSCW_AUTOSIZE_USEHEADER)
            nWidest = std::max(nWidest, ViewTextWidth(hdc, m_aColumns[nColumn].strText.c_str()) + 8);
        SelectObject(hdc, hOld);
        DeleteDC(hdc);
        // Room around the text: a widest text of 100 gives 112. With LVSCW_AUTOSIZE_USEHEADER, a
        // title 110 wide counts as 118 and gives 130.
        nWidth = nWidest + 12;
        if (nColumn == 0) {
            // The first column also holds the icon and whatever stands before it, so the distance
            // from the column's left edge to the icon's right edge is added.
            const RECT rcIcon = ItemPart(m_nTop, LVIR_ICON);
            nWidth += std::max<int>(0, rcIcon.right - ColumnRect(0).left);
        }
    }
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = std::max(nWidth, 0);
    // No layout is needed here: the header reports the new width with HDN_ITEMCHANGEDW, and
    // OnHeaderNotify makes the rows follow.
    return SendMessageW(m_hHeader, HDM_SETITEMW, nColumn, reinterpret_cast<LPARAM>(&item)) != 0;
}

void CListView::SetExtendedStyle(DWORD dwMask, DWORD dwStyle)
{
    if (!dwMask)
        dwMask = ~0U;
    const DWORD dwOld = m_dwExStyle;
    // Bits outside the mask survive: 0x21 with mask and style 0x04 becomes 0x25.
    m_dwExStyle = (m_dwExStyle & ~dwMask) | (dwStyle & dwMask);
    // Acts only when the style goes from off to on, so setting it again does not touch existing
    // ticks. With owner data m_aRows is empty and the loop does nothing.
    if ((m_dwExStyle & LVS_EX_CHECKBOXES) && !(dwOld & LVS_EX_CHECKBOXES)) {
        for (auto& row : m_aRows) {
            if (!(row.nState & LVIS_STATEIMAGEMASK))
                row.nState |= INDEXTOSTATEIMAGEMASK(1);
        }
    } else if (!(m_dwExStyle & LVS_EX_CHECKBOXES) && (dwOld & LVS_EX_CHECKBOXES)) {
        for (auto& row : m_aRows)
            row.nState &= ~LVIS_STATEIMAGEMASK;
    }
    if (m_hHeader) {
        LONG_PTR nHeaderStyle = GetWindowLongPtrW(m_hHeader, GWL_STYLE);
        nHeaderStyle = (m_dwExStyle & LVS_EX_HEADERDRAGDROP) ? (nHeaderStyle | HDS_DRAGDROP)
                                                             : (nHeaderStyle & ~static_cast<LONG_PTR>(HDS_DRAGDROP));
        SetWindowLongPtrW(m_hHeader, GWL_STYLE, nHeaderStyle);
    }
    Layout();
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CListView::OnCreate()
{
    DWORD dwHeaderStyle = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
    if (!(Style() & LVS_NOSORTHEADER))
        dwHeaderStyle |= HDS_BUTTONS;
    // Created hidden and without size; Layout places it. If creation fails m_hHeader stays null,
    // and InsertColumn then answers -1.
    m_hHeader = CreateWindowExW(0, WC_HEADERW, u"", dwHeaderStyle, 0, 0, 0, 0, m_hWnd, nullptr, nullptr, nullptr);
    if (m_hHeader)
        SendMessageW(m_hHeader, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()), 0);
    Layout();
}

// Each path returns the parent's answer, so a refusal gets back to the header.
LRESULT CListView::OnHeaderNotify(NMHDR& header)
{
    // The parent hears the header's own notices first (it may refuse a change).
    HWND hParent = GetParent(m_hWnd);
    // Item and code are copied before the send because the parent receives the record itself and
    // may write to it.
    const int nColumn = reinterpret_cast<const NMHEADERW&>(header).iItem;
    const UINT nCode = header.code;
    const LRESULT nResult = hParent ? SendMessageW(hParent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header))
                                    : 0;
    if (!IsWindow(m_hWnd))
        return nResult;
    switch (nCode) {
    case HDN_ITEMCLICKW:
        // The column's index travels as the sub-item, with -1 as the item. It is not the column's
        // stored iSubItem, which may differ.
        if (!(Style() & LVS_NOSORTHEADER))
            NotifyItem(LVN_COLUMNCLICK, -1, nColumn);
        return nResult;
    case HDN_ITEMCHANGEDW:
    case HDN_ENDDRAG:
        // The columns moved or changed width: the rows follow (after the header's reorder).
        PostMessageW(m_hWnd, WM_SIZE, 0, 0);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return nResult;
    default:
        return nResult;
    }
}
