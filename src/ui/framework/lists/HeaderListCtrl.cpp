/*
 * Adds columns to the tree list by means of a standard Windows header control, created as a child
 * when first needed. The header holds the columns' texts, widths and order; LayoutHeader places it
 * and caches the columns' rectangles, from which cells, hit tests and grid lines are worked out.
 * Changes made in code mark the layout dirty, while changes made by the user arrive as header
 * notices, which post WM_VX_COLUMNSCHANGED so that the layout follows once the header has
 * finished. AutoSizeColumns measures a sample of rows and can fit the widths to the room there is.
 * m_bSettingWidth is raised while the layout itself sets widths, which keeps it from asking for
 * another layout.
 */
#include "ui/framework/lists/HeaderListCtrl.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowRegion.h"
#include "system/modules/IToolsImage.h"
#include "ui/framework/SkinMetrics.h"

namespace {

constexpr UINT kHeaderListItemMask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_IMAGE | HDI_ORDER;
// ReadHeaderItem passes this size to the header, so the buffers its callers hand in must be this
// long.
constexpr int kHeaderListTextBuffer = 1024;
constexpr int kHeaderListTextPadding = 12;
constexpr int kHeaderListStripPadding = 8;
// With more than a few samples, a column may take the width at this share of the sorted samples
// instead of the widest, if that saves at least the slack below.
constexpr double kHeaderListPercentile = 0.85;
constexpr int kHeaderListPercentileSlack = 16;

int HeaderListClampWidth(int nWidth)
{
    return std::clamp(nWidth, kVXColumnMinWidth, kVXColumnMaxWidth);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Column owner

int VXDefaultColumnOwner::GetSortColumn(int, int& nSortLevel, int& nDirection)
{
    nSortLevel = -1;
    nDirection = 1;
    return 1;
}

// The string is newly allocated and the caller has to free it.
BSTR VXDefaultColumnOwner::GetSkinSection()
{
    return SysAllocString(u"List");
}

BSTR VXDefaultColumnOwner::GetHeaderSkinSection()
{
    return SysAllocString(u"HeaderBar");
}

// ---------------------------------------------------------------------------------------
// The header child

VXHeaderListCtrl::VXHeaderListCtrl() = default;

VXHeaderListCtrl::~VXHeaderListCtrl()
{
    DestroyHeader();
}

// Gives the header, or null; with bCreate 0 it never makes one, so a query on a list without
// columns leaves no window behind. Creation needs the list's own window and can fail, so callers
// check the result.
VXHeaderWnd* VXHeaderListCtrl::GetHeader(int bCreate)
{
    if (m_spHeader && m_spHeader->IsWindow())
        return m_spHeader.get();
    if (!bCreate || !IsWindow())
        return nullptr;
    RegisterStandardControls();
    m_spHeader = MakeVXWnd<VXHeaderWnd>();
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | HDS_BUTTONS | HDS_DRAGDROP | HDS_FULLDRAG;
    // Bound after creation: the header keeps its own procedure and talks to the list by notices.
    if (!VXWnd::Create(m_spHeader.get(), 0, VXHeaderWnd::GetStdClassName(), CWString(), dwStyle, 0, nullptr, false,
                       false, VXRect(), VXWndRef::FromWnd(this))) {
        m_spHeader.reset();
        return nullptr;
    }
    ::SendMessageW(m_spHeader->GetHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()), FALSE);
    return m_spHeader.get();
}

void VXHeaderListCtrl::DestroyHeader()
{
    if (!m_spHeader)
        return;
    // The member is emptied before the window is destroyed, so messages that arrive meanwhile find
    // no header. It also lets the destructor, OnDestroying and WM_DESTROY all call this, whichever
    // comes first.
    VXWndPtr<VXHeaderWnd> spHeader = std::move(m_spHeader);
    if (spHeader->IsWindow())
        spHeader->Destroy();
}

// Leaves the cached column rectangles as they are; LayoutHeader rebuilds them in the next layout.
void VXHeaderListCtrl::MarkColumnsDirty()
{
    VXItemViewUpdate update(*this);
    MarkDirty(kDirtyLayout);
}

int VXHeaderListCtrl::GetColumnCount()
{
    VXHeaderWnd* pHeader = GetHeader(0);
    if (!pHeader)
        return 0;
    return static_cast<int>(::SendMessageW(pHeader->GetHwnd(), HDM_GETITEMCOUNT, 0, 0));
}

// ---------------------------------------------------------------------------------------
// Columns

int VXHeaderListCtrl::InsertColumn(const char16_t* pszText, int nPosition, int nFormat, int nWidth)
{
    VXHeaderWnd* pHeader = GetHeader(1);
    if (!pHeader)
        return -1;
    // The header's item structure takes a writable pointer, hence the copy. A null text is left
    // out of the mask, and a negative position becomes 0, the front.
    std::u16string strText = pszText ? pszText : u"";
    HDITEMW item{};
    item.mask = HDI_WIDTH | HDI_FORMAT;
    item.cxy = nWidth;
    item.fmt = nFormat;
    if (pszText) {
        item.mask |= HDI_TEXT;
        item.pszText = strText.data();
        item.cchTextMax = static_cast<int>(strText.size());
    }
    const int nIndex = static_cast<int>(::SendMessageW(pHeader->GetHwnd(), HDM_INSERTITEMW,
                                                       static_cast<WPARAM>(std::max(nPosition, 0)),
                                                       reinterpret_cast<LPARAM>(&item)));
    MarkColumnsDirty();
    return nIndex;
}

int VXHeaderListCtrl::DeleteColumn(int nIndex)
{
    VXHeaderWnd* pHeader = GetHeader(0);
    if (!pHeader)
        return 0;
    const int nResult = static_cast<int>(::SendMessageW(pHeader->GetHwnd(), HDM_DELETEITEM, nIndex, 0));
    if (nResult)
        MarkColumnsDirty();
    return nResult;
}

int VXHeaderListCtrl::DeleteAllColumns()
{
    VXHeaderWnd* pHeader = GetHeader(0);
    if (!pHeader)
        return 0;
    int bAny = 0;
    // Goes from the last column to the first, so the remaining indexes do not shift, and asks for
    // one layout at the end instead of one per column.
    for (int nCount = GetColumnCount(); nCount > 0; --nCount) {
        if (!::SendMessageW(pHeader->GetHwnd(), HDM_DELETEITEM, nCount - 1, 0))
            break;
        bAny = 1;
    }
    if (bAny)
        MarkColumnsDirty();
    return bAny;
}

// Fills anOrder with column indexes in display order: {2, 0, 1} means that column 2 stands
// leftmost. On failure the array is empty and the result 0.
int VXHeaderListCtrl::GetColumnOrder(std::vector<int>& anOrder)
{
    anOrder.clear();
    VXHeaderWnd* pHeader = GetHeader(0);
    const int nCount = GetColumnCount();
    if (!pHeader || nCount <= 0)
        return 0;
    anOrder.resize(static_cast<size_t>(nCount));
    if (!::SendMessageW(pHeader->GetHwnd(), HDM_GETORDERARRAY, nCount, reinterpret_cast<LPARAM>(anOrder.data()))) {
        anOrder.clear();
        return 0;
    }
    return nCount;
}

// anOrder lists column indexes in display order and has to cover all columns, as the header
// expects one entry for each.
int VXHeaderListCtrl::SetColumnOrder(int nCount, const int* anOrder)
{
    VXHeaderWnd* pHeader = GetHeader(0);
    if (!pHeader || !anOrder)
        return 0;
    const int nResult = static_cast<int>(
        ::SendMessageW(pHeader->GetHwnd(), HDM_SETORDERARRAY, nCount, reinterpret_cast<LPARAM>(anOrder)));
    MarkColumnsDirty();
    return nResult;
}

int VXHeaderListCtrl::MoveColumnToPosition(int nColumn, int nPosition)
{
    std::vector<int> anOrder;
    GetColumnOrder(anOrder);
    const auto it = std::find(anOrder.begin(), anOrder.end(), nColumn);
    if (it == anOrder.end())
        return 0;
    anOrder.erase(it);
    // The position counts after the column has been taken out. Moving column 0 to position 2 in
    // {0, 1, 2, 3} leaves {1, 2, 3} and gives {1, 2, 0, 3}; a position too large puts the column
    // last.
    const int nAt = std::clamp(nPosition, 0, static_cast<int>(anOrder.size()));
    anOrder.insert(anOrder.begin() + nAt, nColumn);
    return SetColumnOrder(static_cast<int>(anOrder.size()), anOrder.data());
}

int VXHeaderListCtrl::OrderToIndex(int nPosition)
{
    VXHeaderWnd* pHeader = GetHeader(0);
    if (!pHeader || nPosition < 0 || nPosition >= GetColumnCount())
        return -1;
    return static_cast<int>(::SendMessageW(pHeader->GetHwnd(), HDM_ORDERTOINDEX, nPosition, 0));
}

// The reverse of OrderToIndex: in the order {2, 0, 1}, column 0 stands at position 1. An unknown
// column gives -1.
int VXHeaderListCtrl::IndexToOrder(int nIndex)
{
    std::vector<int> anOrder;
    GetColumnOrder(anOrder);
    const auto it = std::find(anOrder.begin(), anOrder.end(), nIndex);
    return it == anOrder.end() ? -1 : static_cast<int>(it - anOrder.begin());
}

bool VXHeaderListCtrl::ReadHeaderItem(int nIndex, HDITEMW& item, char16_t* pszText)
{
    VXHeaderWnd* pHeader = GetHeader(0);
    if (!pHeader)
        return false;
    // Cleared first, so no field of an earlier read remains. pszText must have room for
    // kHeaderListTextBuffer characters.
    item = HDITEMW{};
    item.mask = kHeaderListItemMask;
    item.pszText = pszText;
    item.cchTextMax = kHeaderListTextBuffer;
    return ::SendMessageW(pHeader->GetHwnd(), HDM_GETITEMW, nIndex, reinterpret_cast<LPARAM>(&item)) != 0;
}

int VXHeaderListCtrl::GetColumnText(int nIndex, CWString& strText)
{
    strText.Empty();
    char16_t szText[kHeaderListTextBuffer] = {};
    HDITEMW item{};
    if (!ReadHeaderItem(nIndex, item, szText))
        return 0;
    strText = CWString(szText);
    return 1;
}

// Fills just the fields that column.mask asks for, in the manner of a list view. The format is the
// header's own value, copied without conversion.
int VXHeaderListCtrl::GetColumn(int nIndex, LVCOLUMNW& column)
{
    char16_t szText[kHeaderListTextBuffer] = {};
    HDITEMW item{};
    if (!ReadHeaderItem(nIndex, item, szText))
        return 0;
    if (column.mask & LVCF_FMT)
        column.fmt = item.fmt;
    if (column.mask & LVCF_WIDTH)
        column.cx = item.cxy;
    if ((column.mask & LVCF_TEXT) && column.pszText && column.cchTextMax > 0) {
        const std::u16string_view text(szText);
        // One place is kept for the terminator: a buffer of 5 receives "Arti" from "Artist".
        const size_t nCopy = std::min(text.size(), static_cast<size_t>(column.cchTextMax - 1));
        std::copy_n(text.data(), nCopy, column.pszText);
        column.pszText[nCopy] = 0;
    }
    if (column.mask & LVCF_IMAGE)
        column.iImage = item.iImage;
    if (column.mask & LVCF_ORDER)
        column.iOrder = item.iOrder;
    return 1;
}

int VXHeaderListCtrl::SetColumnWidth(int nIndex, int nWidth)
{
    VXHeaderWnd* pHeader = GetHeader(0);
    if (!pHeader)
        return 0;
    // A negative width stands for the full client width, so the list view's automatic-size values
    // do not measure anything here.
    if (nWidth < 0)
        nWidth = GetClientRect().Width();
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    if (!::SendMessageW(pHeader->GetHwnd(), HDM_GETITEMW, nIndex, reinterpret_cast<LPARAM>(&item)))
        return 0;
    // An unchanged width also returns 0, without a layout, so 0 does not have to mean failure.
    if (item.cxy == nWidth)
        return 0;
    item.cxy = nWidth;
    const int nResult = static_cast<int>(
        ::SendMessageW(pHeader->GetHwnd(), HDM_SETITEMW, nIndex, reinterpret_cast<LPARAM>(&item)));
    // During a layout the caller caches the rectangles itself; marking the columns dirty here
    // would ask for a further layout.
    if (!m_bSettingWidth)
        MarkColumnsDirty();
    return nResult;
}

int VXHeaderListCtrl::GetColumnRect(int nIndex, VXRect& rc, int bScrolled)
{
    // Brings the cache up to date first. Inside a layout this is skipped, because it would start a
    // layout within the running one.
    if (!IsInLayout())
        RecalcLayout(0);
    rc = VXRect();
    if (nIndex < 0 || nIndex >= static_cast<int>(m_aColumnRects.size()))
        return 0;
    rc = m_aColumnRects[static_cast<size_t>(nIndex)];
    // The cache holds unscrolled positions; with a scroll of 50, a column at 200 is seen at 150.
    if (bScrolled)
        rc.OffsetRect(-static_cast<int>(GetScrollX()), 0);
    return 1;
}

int VXHeaderListCtrl::GetColumnWidth(int nIndex)
{
    VXRect rc;
    GetColumnRect(nIndex, rc, 0);
    return rc.Width();
}

int VXHeaderListCtrl::GetCellRect(VXViewItem* pItem, int nColumn, VXRect& rc)
{
    rc = VXRect();
    const VXItemRect rcItem = GetItemRect(pItem, 1, 1, 0);
    if (rcItem.IsEmpty())
        return 0;
    VXRect rcColumn;
    GetColumnRect(nColumn, rcColumn, 1);
    if (rcColumn.IsRectEmpty()) {
        // An empty rectangle has two meanings: a column that exists but has no width has no cell,
        // while an index outside the columns, as in a list without any, stands for the whole row.
        if (nColumn >= 0 && nColumn < static_cast<int>(m_aColumnRects.size()))
            return 0;
        rc = VXRect(static_cast<int>(rcItem.left), static_cast<int>(rcItem.top), static_cast<int>(rcItem.right),
                    static_cast<int>(rcItem.bottom));
        return 1;
    }
    // Cut to the item, so the first column starts at the row's indent, as it is painted.
    const int nLeft = std::max(rcColumn.left, static_cast<int>(rcItem.left));
    const int nRight = std::min(rcColumn.right, static_cast<int>(rcItem.right));
    // Nothing of the column lies within the row, for example when the indent is wider than the
    // column.
    if (nRight <= nLeft)
        return 0;
    rc = VXRect(nLeft, static_cast<int>(rcItem.top), nRight, static_cast<int>(rcItem.bottom));
    return 1;
}

// Gives one rectangle per cached column, so arc[i] belongs to column i; a column of no width or
// beside the row gets an empty one. Unlike GetCellRect, the cells are not cut to the row's indent.
int VXHeaderListCtrl::GetCellRects(std::vector<VXRect>& arc, VXViewItem* pItem)
{
    arc.clear();
    const VXItemRect rcItem = GetItemRect(pItem, 1, 1, 0);
    if (rcItem.IsEmpty())
        return 0;
    const int nScroll = static_cast<int>(GetScrollX());
    for (const VXRect& rcColumn : m_aColumnRects) {
        const int nLeft = rcColumn.left - nScroll;
        const int nRight = rcColumn.right - nScroll;
        if (rcColumn.Width() <= 0 || nRight <= rcItem.left || nLeft >= rcItem.right)
            arc.emplace_back();
        else
            arc.emplace_back(nLeft, static_cast<int>(rcItem.top), nRight, static_cast<int>(rcItem.bottom));
    }
    return static_cast<int>(arc.size());
}

int VXHeaderListCtrl::SetItemTexts(const CWStringArray& texts, int nSelect, const int* anImages)
{
    VXItemViewUpdate update(*this);
    // The texts need a column to stand in, so a list without one gets a single left-aligned
    // column.
    if (GetColumnCount() == 0)
        InsertColumn(u"", 0, HDF_LEFT, 100);
    DeleteAllItems();
    VXViewItem* pSelect = nullptr;
    for (int i = 0; i < texts.GetCount(); ++i) {
        // anImages, when given, needs an entry for each text; without it the rows get -1.
        VXViewItem* pItem = InsertItemWithText(nullptr, texts.GetAt(i), anImages ? anImages[i] : -1, 0);
        if (pItem)
            pItem->SetCheckBits(0);
        if (i == nSelect)
            pSelect = pItem;
    }
    // An nSelect outside the texts selects nothing.
    if (pSelect)
        SelectItem(pSelect, 0, 1, 1);
    return 1;
}

// Gives the column's index, not its display position, or -1. Both edges are left out: with columns
// at 0 to 100 and 100 to 200, x = 100 belongs to neither.
int VXHeaderListCtrl::ColumnFromX(int x)
{
    const int nScroll = static_cast<int>(GetScrollX());
    for (size_t i = 0; i < m_aColumnRects.size(); ++i) {
        const VXRect& rc = m_aColumnRects[i];
        if (x > rc.left - nScroll && x < rc.right - nScroll)
            return static_cast<int>(i);
    }
    return -1;
}

VXViewItem* VXHeaderListCtrl::HitTestCell(int x, int y, int* pnColumn)
{
    // Calls the base class on purpose, as the override below would put the column into the part.
    VXViewItem* pItem = VXTreeListCtrl::HitTest(x, y, nullptr, 0);
    if (pnColumn)
        *pnColumn = pItem ? ColumnFromX(x) : -1;
    return pItem;
}

VXViewItem* VXHeaderListCtrl::HitTest(int x, int y, int* pnPart, int bAllowOutside)
{
    VXViewItem* pItem = VXTreeListCtrl::HitTest(x, y, pnPart, bAllowOutside);
    if (pItem && pnPart && GetColumnCount() > 0) {
        const int nColumn = ColumnFromX(x);
        // Over a column the part becomes the column's index; elsewhere the base class's part
        // stays.
        if (nColumn >= 0)
            *pnPart = nColumn;
    }
    return pItem;
}

// ---------------------------------------------------------------------------------------
// Automatic sizing and fitting

int VXHeaderListCtrl::AutoSizeColumns(int nFirst, int nLast, int nFitMode, int nAvailable)
{
    // Works in three stages: collect sample widths for each column, choose a width from them, and,
    // in fit modes 1 and 2, share out the available width. Other modes, such as the 0 that
    // AutoSizeColumn passes, keep the measured widths. A result of 0 means that no width was
    // touched.
    const int nCount = GetColumnCount();
    if (!HasColumns() || nCount <= 0 || nFitMode == c_nFitNone)
        return 0;
    if (nAvailable == -1) {
        int nBarWidth = 0;
        int nBarHeight = 0;
        GetScrollBarSizes(nBarWidth, nBarHeight);
        // The bar's width is taken off even while it is hidden.
        nAvailable = GetClientRect().Width() - nBarWidth;
    }
    const bool bFitting = nFitMode == 1 || nFitMode == 2;
    if (bFitting && nAvailable <= 0)
        return 0;

    if (nLast == -1 || nLast >= nCount)
        nLast = nCount - 1;
    nFirst = std::max(nFirst, 0);
    if (nFirst > nLast)
        return 0;
    VXItemViewUpdate update(*this);
    VXHeaderWnd* pHeader = GetHeader(0);
    // The header is hidden while its columns change one by one and shown again at the end, so the
    // steps in between are not seen.
    const bool bHeaderShown = pHeader && ::IsWindowVisible(pHeader->GetHwnd());
    if (bHeaderShown)
        ::ShowWindow(pHeader->GetHwnd(), SW_HIDE);
    const size_t nSized = static_cast<size_t>(nLast - nFirst + 1);
    std::vector<std::vector<int>> aSamples(nSized);
    std::vector<int> anHeaderSample(nSized);
    std::vector<int> anPreset(nSized);
    for (size_t i = 0; i < nSized; ++i) {
        const int nColumn = nFirst + static_cast<int>(i);
        CWString strText;
        GetColumnText(nColumn, strText);
        anHeaderSample[i] = MeasureWindowText(strText.View(), GetFont(), 0, kMeasureUnlimited).cx +
                            kHeaderListTextPadding;
        // The caption is the first sample, so the list of samples is never empty when the widest
        // is taken below.
        aSamples[i].push_back(anHeaderSample[i]);
        anPreset[i] = GetPresetWidth(nColumn);
    }

    // Every step-th visible row, measured in the columns without a preset width.
    const bool bCapWide = nSized > 1 && bFitting;
    // With 10000 rows and a sample count of 100, each hundredth row is measured; with fewer rows
    // than the sample count the step is 1 and all are.
    const int nStep = std::max(1, GetItemCount() / std::max(GetSampleRowCount(), 1));
    CGdiObjectHolder measureFont;
    measureFont.CreateDerivedFont(GetFont(), GetMeasureFontWeight(), -1);
    // Falls back to the list's font if the derived one could not be made.
    const HFONT hMeasureFont = measureFont.GetFont() ? measureFont.GetFont() : GetFont();
    auto measureRow = [&](VXViewItem* p) {
        for (size_t i = 0; i < nSized; ++i) {
            if (anPreset[i] > 0)
                continue;
            int nWidth = MeasureCell(nFirst + static_cast<int>(i), p, hMeasureFont);
            if (bCapWide && nWidth > c_nFitMeasureCap - 1)
                nWidth = c_nFitMeasureCap;
            // Cells without a width are not recorded, so blank rows do not pull the percentile
            // down.
            if (nWidth >= 1)
                aSamples[i].push_back(nWidth);
        }
    };
    VXViewItem* pRoot = GetRoot();
    if (IsVirtualRows()) {
        for (int nRow = 0; nRow < GetItemCount(); nRow += nStep)
            measureRow(GetRowItem(nRow));
    } else if (GetItemCount() == pRoot->GetChildCount() && GetHiddenCount() == 0) {
        // A flat list without hidden rows: the sampled rows are found by index, not walked to.
        for (int nRow = 0; nRow < pRoot->GetChildCount(); nRow += nStep)
            measureRow(pRoot->GetChild(nRow));
    } else {
        // Rows in a tree, or with hidden ones among them, have to be walked; hidden rows do not
        // count towards the step.
        int nVisible = 0;
        for (VXViewItem* p = NextItem(nullptr, 1, 0); p; p = NextItem(p, 1, 0))
            if (!p->IsHidden() && nVisible++ % nStep == 0)
                measureRow(p);
    }

    std::vector<int> anWidths(nSized);
    for (size_t i = 0; i < nSized; ++i) {
        const int nColumn = nFirst + static_cast<int>(i);
        int nWidth = anPreset[i];
        if (nWidth <= 0) {
            std::vector<int>& an = aSamples[i];
            std::sort(an.begin(), an.end());
            nWidth = an.back();
            if (nWidth > c_nPercentileFloor && UsePercentile()) {
                // With 21 samples this is an[17]. If the widest is 400 and an[17] is 180, the
                // column gets 180, or the caption's width if that is larger; if an[17] is 390, the
                // gap is under 16 and 400 stays.
                const auto nAt = static_cast<size_t>(std::lround((an.size() - 1) * kHeaderListPercentile));
                const int nPercentile = an[nAt];
                if (nWidth - nPercentile >= kHeaderListPercentileSlack)
                    nWidth = std::max(nPercentile, anHeaderSample[i]);
            }
        }
        anWidths[i] = HeaderListClampWidth(nWidth + GetExtraWidth(nColumn));
    }

    // Fitting needs all columns, since the available width is meant for the whole row. If the
    // distribution gives 0, the measured widths are kept.
    if (bFitting && nFirst == 0 && nLast == nCount - 1) {
        std::vector<int> anFixed;
        for (int nColumn = 0; nColumn < nCount; ++nColumn)
            if (IsFixedWidthColumn(nColumn))
                anFixed.push_back(nColumn);
        std::vector<int> anFitted;
        // Fit mode 2 becomes mode 3, which leaves columns that already fit as they are; fit mode 1
        // spreads the spare room. One pixel of the available width is kept free.
        if (DistributeWidths(anFitted, anWidths, nAvailable - 1, nFitMode == 2 ? 3 : 1, 1, anFixed))
            anWidths = anFitted;
    }
    for (size_t i = 0; i < nSized; ++i)
        SetColumnWidth(nFirst + static_cast<int>(i), anWidths[i]);
    if (bHeaderShown && pHeader->IsWindow()) {
        ::ShowWindow(pHeader->GetHwnd(), SW_SHOWNA);
        ::InvalidateRect(pHeader->GetHwnd(), nullptr, TRUE);
    }
    return 1;
}

int VXHeaderListCtrl::DistributeWidths(std::vector<int>& anOut, const std::vector<int>& anWidths, int nAvailable,
                                       int nMode, int bProportional, const std::vector<int>& anFixed)
{
    // Fits anWidths to nAvailable without touching the header. Columns in anFixed keep their width
    // while the others shrink or grow, except that the last column may take up the rest. It
    // returns 0, with anOut unchanged, if there are no widths or no free width to shrink.
    if (anWidths.empty())
        return 0;
    const size_t nCount = anWidths.size();
    std::vector<bool> abFixed(nCount, false);
    for (int nAt : anFixed)
        if (nAt >= 0 && static_cast<size_t>(nAt) < nCount)
            abFixed[static_cast<size_t>(nAt)] = true;
    int64_t nTotal = 0;
    int64_t nFixedSum = 0;
    int nFreeCount = 0;
    int nWidest = 0;
    for (size_t i = 0; i < nCount; ++i) {
        nTotal += anWidths[i];
        nWidest = std::max(nWidest, anWidths[i]);
        if (abFixed[i])
            nFixedSum += anWidths[i];
        else
            ++nFreeCount;
    }

    std::vector<int> an(anWidths);
    if (nTotal > nAvailable) {
        if (bProportional) {
            const int64_t nFreeTotal = nTotal - nFixedSum;
            if (nFreeTotal <= 0)
                return 0;
            // Only the free columns shrink: {100, 200, 300} with column 0 fixed and 450 available
            // gives a scale of 350 / 500 = 0.7 and {100, 140, 210}. If the fixed columns alone
            // exceed the room, the scale is negative and the free ones end at 0.
            const double dScale = static_cast<double>(nAvailable - nFixedSum) / static_cast<double>(nFreeTotal);
            for (size_t i = 0; i < nCount; ++i)
                if (!abFixed[i])
                    an[i] = std::max(0, static_cast<int>(std::lround(anWidths[i] * dScale)));
        } else {
            // One pixel at a time off the widest free column.
            for (int64_t nSum = nTotal; nSum > nAvailable; --nSum) {
                size_t nWidestAt = nCount;
                for (size_t i = 0; i < nCount; ++i)
                    if (!abFixed[i] && an[i] > 0 && (nWidestAt == nCount || an[i] > an[nWidestAt]))
                        nWidestAt = i;
                // No free column has a pixel left to give, so the sum stays above the available
                // width.
                if (nWidestAt == nCount)
                    break;
                --an[nWidestAt];
            }
        }
    } else if (nMode == 3) {
        // Returns before the last column is stretched, so the room to the right stays empty.
        anOut = an;
        return 1;
    } else if (nMode == 0 && static_cast<int64_t>(nCount) * nWidest < nAvailable) {
        // All columns can be as wide as the widest, so they become equal: {50, 80, 60} in 400
        // gives 133 each, and the last gets 134 below.
        std::fill(an.begin(), an.end(), nAvailable / static_cast<int>(nCount));
    } else if (nMode == 0 || nMode == 1) {
        // The spare room is split evenly: {100, 200, 300} with column 0 fixed and 700 available
        // adds 50 to each of the others. What the division drops goes to the last column.
        const int nExtra = nFreeCount > 0 ? static_cast<int>((nAvailable - nTotal) / nFreeCount) : 0;
        for (size_t i = 0; i < nCount; ++i)
            if (!abFixed[i])
                an[i] = anWidths[i] + nExtra;
    }
    if (nCount >= 2) {
        int64_t nBeforeLast = 0;
        for (size_t i = 0; i + 1 < nCount; ++i)
            nBeforeLast += an[i];
        // Takes up rounding, so the sum meets the available width: {100, 100, 100} shrunk to 250
        // rounds to 83 each, and the last becomes 84. If the columns before it already fill the
        // room, the last keeps its width.
        if (nBeforeLast < nAvailable)
            an.back() = static_cast<int>(nAvailable - nBeforeLast);
    }
    anOut = std::move(an);
    return 1;
}

int VXHeaderListCtrl::AutoSizeColumn(int nColumn)
{
    AutoSizeColumns(nColumn, nColumn, 0, -1);
    return OnColumnsChanged();
}

// ---------------------------------------------------------------------------------------
// Layout and painting

void VXHeaderListCtrl::CacheColumnRects(int nLeft, int nRight)
{
    // Reads the rectangles from the header and shifts them to the list's left side. They are
    // stored by column index and without scrolling; m_nColumnsRight is the rightmost edge in any
    // display order, or -1 without columns.
    m_aColumnRects.clear();
    m_nColumnsRight = -1;
    VXHeaderWnd* pHeader = GetHeader(0);
    if (!pHeader)
        return;
    const HWND hHeader = pHeader->GetHwnd();
    const int nCount = GetColumnCount();
    for (int i = 0; i < nCount; ++i) {
        RECT rc{};
        ::SendMessageW(hHeader, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rc));
        // A lone column without a visible header fills the list. The raised counter keeps this
        // change from marking the layout dirty or posting a message, either of which would bring
        // on another layout.
        if (nCount == 1 && !showHeader) {
            ++m_bSettingWidth;
            SetColumnWidth(0, nRight - nLeft);
            --m_bSettingWidth;
            ::SendMessageW(hHeader, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rc));
        }
        VXRect rcColumn(rc);
        rcColumn.OffsetRect(nLeft, 0);
        m_aColumnRects.push_back(rcColumn);
        m_nColumnsRight = std::max(m_nColumnsRight, rcColumn.right);
    }
}

int VXHeaderListCtrl::LayoutHeader(VXRect& rcArea)
{
    const VXRect rcClient = GetClientRect();
    if (rcClient.Width() != m_sizeLastClient.cx || rcClient.Height() != m_sizeLastClient.cy) {
        const bool bWidthChanged = rcClient.Width() != m_sizeLastClient.cx;
        m_sizeLastClient = SIZE{rcClient.Width(), rcClient.Height()};
        // The columns are fitted again only when the width has changed, and not while a divider is
        // being dragged, as that would overwrite the user's width.
        if (bWidthChanged && HasColumns() && m_nTrackingStartWidth == -1 && GetFitMode() != c_nFitNone) {
            // As with the client's width, the vertical bar's room is kept while no bar is laid out.
            int nBarWidth = 0;
            int nBarHeight = 0;
            GetScrollBarSizes(nBarWidth, nBarHeight);
            // A bar that is laid out has already narrowed rcArea. With a client width of 500 and a
            // bar of 17, a right edge of 483 means that the room is taken; at 500 the 17 still
            // have to come off.
            const bool bBarLaidOut = rcClient.right - rcArea.right > (GetBorder() ? 1 : 0);
            ++m_bSettingWidth;
            AutoSizeColumns(0, -1, GetFitMode(), rcArea.Width() - (bBarLaidOut ? 0 : nBarWidth));
            --m_bSettingWidth;
        }
    }

    // The header is created even when it will not be shown, because it is where the columns are
    // kept.
    VXHeaderWnd* pHeader = GetHeader(1);
    VXRect rcStrip;
    if (pHeader && HasColumns() && showHeader && GetColumnCount() > 0) {
        int nHeight = MeasureWindowText(u"", GetFont(), 0, kMeasureUnlimited).cy;
        if (nHeight <= 0)
            nHeight = lineHeight;
        // In a very low list the strip gets no more than the area's height, so rcArea cannot turn
        // negative.
        nHeight = std::min(nHeight + kHeaderListStripPadding, std::max(rcArea.Height(), 0));
        rcStrip = VXRect(rcArea.left, rcArea.top, rcArea.right, rcArea.top + nHeight);
        rcArea.top += nHeight;
    }
    m_nHeaderHeight = rcStrip.Height();
    CacheColumnRects(rcArea.left, rcArea.right);

    if (pHeader) {
        const HWND hHeader = pHeader->GetHwnd();
        if (!rcStrip.IsRectEmpty()) {
            const int nScroll = static_cast<int>(GetScrollX());
            const int64_t nContent = std::max<int64_t>(GetContentWidth(), m_nColumnsRight - rcArea.left);
            // The header window is as wide as the content and is moved left by the scroll
            // position, so the captions follow the cells.
            const int nWidth = static_cast<int>(std::max<int64_t>(nContent, rcStrip.Width()));
            ::SetWindowPos(hHeader, nullptr, rcStrip.left - nScroll, rcStrip.top, nWidth, rcStrip.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            // The columns' rectangles take their height from the header, placed only now.
            CacheColumnRects(rcArea.left, rcArea.right);
            // Limits the wide header to the part above the rows: scrolled by 150 with a strip of
            // 400, the region runs from 150 to 550 in the header's own coordinates.
            const HRGN hVisible = CreateRectRgn(nScroll, 0, nScroll + rcStrip.Width(), rcStrip.Height());
            // Windows owns the region once it is set, so it is deleted here only when setting it
            // failed.
            if (hVisible && !::SetWindowRgn(hHeader, hVisible, TRUE))
                DeleteObject(hVisible);
            ::InvalidateRect(hHeader, nullptr, TRUE);
        } else {
            ::SetWindowPos(hHeader, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        }
    }
    return VXTreeListCtrl::LayoutHeader(rcArea);
}

void VXHeaderListCtrl::DrawGridLines(VXViewItem*, HDC hDC, int nTop, int nBottom)
{
    if (!hDC || !alternateRows || !HasColumns())
        return;
    const int nScroll = static_cast<int>(GetScrollX());
    const HBRUSH hBrush = CreateSolidBrush(colours.gridLine);
    for (const VXRect& rc : m_aColumnRects) {
        // The line lies on the column's last pixel and starts one pixel above the row, so the
        // lines of neighbouring rows join.
        const int x = rc.right - nScroll - 1;
        const RECT rcLine{x, nTop - 1, x + 1, nBottom};
        ::FillRect(hDC, &rcLine, hBrush);
    }
    DeleteObject(hBrush);
}

// Has the header paint at once, in the same pass as the rows, instead of when its own paint
// message comes up.
int VXHeaderListCtrl::PaintFinished(HDC hDC, const VXRect& rcPaint)
{
    if (VXHeaderWnd* pHeader = GetHeader(1))
        ::UpdateWindow(pHeader->GetHwnd());
    return VXTreeListCtrl::PaintFinished(hDC, rcPaint);
}

// ---------------------------------------------------------------------------------------
// Editing

int VXHeaderListCtrl::IsCellEditable(VXViewItem*, int nColumn)
{
    if (!HasColumns() || nColumn < 0 || nColumn >= GetColumnCount())
        return 0;
    return editable;
}

int VXHeaderListCtrl::CanEdit(const VXItemList& items, int nColumn)
{
    if (GetColumnCount() == 0)
        return VXTreeListCtrl::CanEdit(items, nColumn);
    // With columns, the first item answers for the whole selection; with no items, the column
    // alone decides.
    return IsCellEditable(items.empty() ? nullptr : items.front(), nColumn);
}

VXItemRect VXHeaderListCtrl::GetEditRect(const VXItemList& items, int nColumn)
{
    if (items.empty() || GetColumnCount() == 0)
        return VXTreeListCtrl::GetEditRect(items, nColumn);
    VXRect rc;
    if (!GetCellRect(items.front(), nColumn, rc))
        return VXItemRect();
    // GetCellRect works in scrolled client coordinates, while the edit rectangle is kept in
    // content coordinates.
    return ToContentRect(VXItemRect{rc.left, rc.top, rc.right, rc.bottom});
}

// ---------------------------------------------------------------------------------------
// Header notices

LRESULT VXHeaderListCtrl::OnHeaderItemClick(NMHEADERW* pNotify)
{
    // Passes the click on to the list's parent in the form a standard list view uses:
    // LVN_COLUMNCLICK with iItem -1 and the column in iSubItem.
    NMLISTVIEW notify{};
    notify.hdr.hwndFrom = GetHwnd();
    notify.hdr.idFrom = static_cast<UINT_PTR>(GetWindowLongW(GetHwnd(), GWL_ID));
    notify.hdr.code = LVN_COLUMNCLICK;
    notify.iItem = -1;
    notify.iSubItem = pNotify ? pNotify->iItem : -1;
    const HWND hParent = ::GetParent(GetHwnd());
    if (!hParent)
        return 0;
    return ::SendMessageW(hParent, WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
}

LRESULT VXHeaderListCtrl::OnHeaderRightClick(NMHDR*)
{
    return 0;
}

// The header applies the new order only after this notice returns 0, so the layout is posted
// rather than done here. The 1 in lParam also brings on OnColumnsChanged.
LRESULT VXHeaderListCtrl::OnHeaderEndDrag(NMHEADERW* pNotify)
{
    ::PostMessageW(GetHwnd(), WM_VX_COLUMNSCHANGED, pNotify ? pNotify->iItem : 0, 1);
    return 0;
}

LRESULT VXHeaderListCtrl::OnHeaderDividerDoubleClick(NMHEADERW* pNotify)
{
    // The header does not size by itself.
    if (pNotify && CanSizeColumnAt(pNotify->iItem))
        AutoSizeColumn(pNotify->iItem);
    return 1;
}

LRESULT VXHeaderListCtrl::OnHeaderBeginTrack(NMHEADERW* pNotify, LRESULT nResult)
{
    if (!pNotify)
        return nResult;
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    if (VXHeaderWnd* pHeader = GetHeader(0))
        ::SendMessageW(pHeader->GetHwnd(), HDM_GETITEMW, pNotify->iItem, reinterpret_cast<LPARAM>(&item));
    // A result of 1 tells the header not to start the drag.
    if (!CanSizeColumnAt(pNotify->iItem))
        return 1;
    if (nResult)
        return nResult;
    // Any value other than -1 marks a running drag; LayoutHeader and OnHeaderEndTrack test for it.
    m_nTrackingStartWidth = item.cxy;
    if (horizontalBarMode == 3) {
        horizontalBarMode = 1;
        ::PostMessageW(GetHwnd(), WM_VX_COLUMNSCHANGED, pNotify->iItem, 0);
    }
    return 0;
}

LRESULT VXHeaderListCtrl::OnHeaderItemChanging(NMHEADERW* pNotify)
{
    // Widths set by the layout itself pass unchanged and post nothing.
    if (m_bSettingWidth || !pNotify)
        return 0;
    // Changes the header's own pending item, so the dragged divider stops at the limits. The
    // message posted next carries 0: this notice comes repeatedly during a drag, and
    // OnColumnsChanged waits for the end of it.
    if (pNotify->pitem && (pNotify->pitem->mask & HDI_WIDTH))
        pNotify->pitem->cxy = HeaderListClampWidth(pNotify->pitem->cxy);
    ::PostMessageW(GetHwnd(), WM_VX_COLUMNSCHANGED, pNotify->iItem, 0);
    return 0;
}

LRESULT VXHeaderListCtrl::OnHeaderEndTrack(NMHEADERW* pNotify)
{
    if (m_nTrackingStartWidth == -1 || !pNotify)
        return 0;
    VXItemViewUpdate update(*this);
    // Cleared before the message is posted, so the layout that follows no longer takes the drag
    // for running.
    m_nTrackingStartWidth = -1;
    if (pNotify->pitem && (pNotify->pitem->mask & HDI_WIDTH))
        pNotify->pitem->cxy = HeaderListClampWidth(pNotify->pitem->cxy);
    ::PostMessageW(GetHwnd(), WM_VX_COLUMNSCHANGED, pNotify->iItem, 1);
    if (VXHeaderWnd* pHeader = GetHeader(0))
        ::RedrawWindow(pHeader->GetHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    return 0;
}

LRESULT VXHeaderListCtrl::OnHeaderNotify(NMHDR* pNotify)
{
    // The larger structure is valid for the header's own HDN codes; NM_RCLICK brings a plain
    // NMHDR, so that case uses pNotify.
    auto* pHeaderNotify = reinterpret_cast<NMHEADERW*>(pNotify);
    switch (pNotify->code) {
    case HDN_ITEMCLICKW: {
        // While a click is being handled, HDN_BEGINDRAG below is refused, so a handler that runs
        // its own message loop does not start moving a column.
        ++m_bInHeaderClick;
        const LRESULT nResult = OnHeaderItemClick(pHeaderNotify);
        --m_bInHeaderClick;
        return nResult;
    }
    case NM_RCLICK: {
        ++m_bInHeaderClick;
        const LRESULT nResult = OnHeaderRightClick(pNotify);
        --m_bInHeaderClick;
        return nResult;
    }
    case HDN_ENDDRAG:
        return OnHeaderEndDrag(pHeaderNotify);
    case HDN_DIVIDERDBLCLICKA:
    case HDN_DIVIDERDBLCLICKW:
        return OnHeaderDividerDoubleClick(pHeaderNotify);
    case HDN_BEGINTRACKA:
    case HDN_BEGINTRACKW:
        return OnHeaderBeginTrack(pHeaderNotify, 0);
    case HDN_ITEMCHANGINGA:
    case HDN_ITEMCHANGINGW:
        return OnHeaderItemChanging(pHeaderNotify);
    case HDN_ENDTRACKA:
    case HDN_ENDTRACKW:
        return OnHeaderEndTrack(pHeaderNotify);
    case HDN_BEGINDRAG:
        // 1 refuses the drag, 0 lets the header carry it out.
        return m_bInHeaderClick || !CanMoveColumnAt(pHeaderNotify->iItem) ? 1 : 0;
    default:
        return 0;
    }
}

LRESULT VXHeaderListCtrl::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_VX_COLUMNSCHANGED: {
        {
            // The inner block ends the update before OnColumnsChanged is called.
            VXItemViewUpdate update(*this);
            MarkDirty(kDirtyLayout);
        }
        if (lParam)
            OnColumnsChanged();
        return 0;
    }
    case WM_VX_GETCOLUMNOWNER:
        return reinterpret_cast<LRESULT>(m_pColumnOwner);
    case WM_NOTIFY: {
        auto* pNotify = reinterpret_cast<NMHDR*>(lParam);
        // Notices from other child windows go on to the base class.
        if (pNotify && m_spHeader && pNotify->hwndFrom == m_spHeader->GetHwnd())
            return OnHeaderNotify(pNotify);
        break;
    }
    case WM_DESTROY:
        // Breaks rather than returns, because the base class has to see WM_DESTROY as well.
        DestroyHeader();
        break;
    default:
        break;
    }
    return VXTreeListCtrl::WindowProc(nMessage, wParam, lParam);
}

void VXHeaderListCtrl::OnDestroying()
{
    DestroyHeader();
    VXTreeListCtrl::OnDestroying();
}
