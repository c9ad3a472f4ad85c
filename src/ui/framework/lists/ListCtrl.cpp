/*
 * A column or tile list that speaks the Win32 list-view messages and notices on top of the kit's
 * header list. Rows may carry no text or image of their own; these are then asked for on demand,
 * from a callback first and from the parent window second. Painting fills a cell record once for
 * the row and once per cell and passes it to the cell routines, and measuring, drag and tip tests
 * fill the same record, so they follow the same cell settings. Image lists are kept by kind, with
 * a separate set naming those the list owns and destroys. Notices reach the parent synchronously,
 * so some handlers hold the list alive and check its window afterwards.
 */
#include "ui/framework/lists/ListCtrl.h"

#include <algorithm>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/tools/Skinning.h"
#include "ui/framework/lists/ItemDrawing.h"
#include "ui/framework/SkinItem.h"
#include "ui/framework/SkinMetrics.h"

namespace {

constexpr int kListCtrlCheckGlyph = 16;
constexpr int kListCtrlCheckStates = 3;
constexpr int kListCtrlRowSlack = 16;
constexpr int kListCtrlMeasurePadding = 10;
constexpr int kListCtrlInsertMark = 2;
constexpr int kListCtrlProgressMinWidth = 10;

// The row item records are carved from the same pool slots as the standard items.
static_assert(sizeof(VXListRowItem) == sizeof(VXTreeItem), "row items share the standard item's pool slots");

VXListCtrl* ListCtrlOf(const VXViewItem* pItem)
{
    // The cast is unchecked and relies on row items belonging to a VXListCtrl, as those made by
    // NewItem do. An item without a view gives null, which the callers test.
    return pItem ? static_cast<VXListCtrl*>(pItem->m_pView) : nullptr;
}

void ListCtrlCopyText(const CWString& strText, LPWSTR pszBuffer, int nBuffer)
{
    if (!pszBuffer || nBuffer <= 0)
        return;
    // One place is kept for the terminator: "abcdef" into a buffer of 4 gives "abc". A null or
    // empty buffer is left alone.
    const int nCopy = std::min(strText.GetLength(), nBuffer - 1);
    std::copy_n(strText.GetString(), nCopy, pszBuffer);
    pszBuffer[nCopy] = 0;
}

const CVXSkinItem* ListCtrlSkinItem(std::u16string_view strSection, std::u16string_view strItem)
{
    // Null when there is no skinning or the lookup finds nothing; the drawing code then falls back
    // to plain frames and fills.
    const CVXSkinning* pSkinning = GetSkinning();
    return pSkinning ? pSkinning->GetItem(strSection, strItem) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Row items

void VXListRowItem::Release()
{
    // The view is read before the destructor runs, because the member must not be touched
    // afterwards. The memory goes back to the view's pool, the counterpart of TakeItemSlot in
    // NewItem, so a row must not be deleted with delete.
    VXItemView* pView = m_pView;
    this->~VXListRowItem();
    pView->RecycleItemMemory(this);
}

bool VXListRowItem::HasOwnText(int) const
{
    // The column is ignored: one stored text in any column makes the row answer for all its
    // columns itself, and the callback and parent are no longer asked.
    return !m_strText.IsEmpty() || m_spTexts;
}

CWString VXListRowItem::GetText(int nColumn) const
{
    // A row with own text answers here; the others go to GetRowText, which turns to the callback
    // and the parent for them, so the two functions do not call each other in a circle.
    if (HasOwnText(nColumn))
        return VXTreeItem::GetText(nColumn);
    VXListCtrl* pList = ListCtrlOf(this);
    if (!pList)
        return CWString();
    return pList->GetRowText(const_cast<VXListRowItem*>(this), nColumn);
}

int VXListRowItem::GetHeight() const
{
    VXListCtrl* pList = ListCtrlOf(this);
    if (!pList)
        return VXTreeItem::GetHeight();
    // A tile's height includes the vertical spacing and is decided before the hidden-row flag is
    // looked at.
    if (pList->IsIconMode())
        return pList->m_sizeTile.cy + pList->m_sizeTileSpacing.cy;
    // A row without its own line stays hidden whatever its image needs.
    if (HasFlag(kItemNoRow))
        return 0;
    // The taller of text and image wins. With a line height of 13 the text needs 16; an icon of 32
    // raises the row to 34, while one of 13 needs 15 and leaves it at 16.
    const int nTextHeight = pList->GetLineHeight() + 3;
    if (pList->listImages) {
        int cx = 0;
        int cy = 0;
        ImageList_GetIconSize(pList->listImages, &cx, &cy);
        if (cy + 2 > nTextHeight)
            return cy + 2;
    }
    return nTextHeight;
}

int VXListRowItem::GetSpaceAfter() const
{
    VXListCtrl* pList = ListCtrlOf(this);
    return pList && pList->IsIconMode() ? pList->m_sizeTileSpacing.cy : 0;
}

int VXListRowItem::GetTileGap() const
{
    VXListCtrl* pList = ListCtrlOf(this);
    return pList && pList->IsIconMode() ? pList->m_sizeTileSpacing.cx : 0;
}

int VXListRowItem::Draw(VXListCtrl& list, int nPass, VXListPaintContext& paint)
{
    // The row is painted whole in pass 1; other passes and a missing DC report 0, nothing drawn.
    if (nPass != 1 || !paint.hDC)
        return 0;
    const HDC hDC = paint.hDC;
    const int nRow = list.GetItemIndex(this);
    const int nStateImage = list.GetItemStateImage(nRow);
    const VXItemRect rcItem64 = list.GetItemRect(this, 1, 1, 0);
    if (rcItem64.IsEmpty())
        return 0;
    const VXRect rcItem(static_cast<int>(rcItem64.left), static_cast<int>(rcItem64.top),
                        static_cast<int>(rcItem64.right), static_cast<int>(rcItem64.bottom));

    VXViewItem* pCaret = list.GetCaretItem();
    // The caret row is highlighted even when it is not selected. Other selected rows are
    // highlighted while the caret row is selected too, or while there is no caret, so a caret on
    // an unselected row is highlighted alone.
    const bool bHighlighted = this == pCaret || (pCaret && pCaret->IsSelected() && IsSelected()) ||
                              (!pCaret && IsSelected());
    const VXPoint ptCursor = list.GetPaintCursor();
    // The row under the mouse is not hot while an insert mark is shown; the anchor row is hot
    // wherever the mouse is.
    const bool bHot = (list.IsCursorOverWindow() && VXRect::PtInRect(&rcItem, ptCursor.x, ptCursor.y) &&
                       list.insertMarkRow < 0) ||
                      this == list.GetAnchorItem();

    VXListCellInfo info;
    // Column -1 asks FillCellInfo for the row as a whole. Its emphasis is saved in a local because
    // the record is reset for the cells below.
    InitCellInfo(info, &list, nRow, -1);
    list.FillCellInfo(info);
    const int bEmphasised = info.bEmphasised;

    // The row, at most 16 pixels beyond the surface on each side.
    const VXRect rcClip = list.GetClientRectUsed();
    VXRect rcRow = rcItem;
    rcRow.left = std::max(rcRow.left, rcClip.left - kListCtrlRowSlack);
    rcRow.right = std::min(rcRow.right, rcClip.right + kListCtrlRowSlack);
    if (list.plainSelection) {
        // The name is emptied for this one call and then put back, since it belongs to the list
        // and other drawing still needs it.
        const CWString strSelection = list.selectionItemName;
        list.selectionItemName.Empty();
        DrawItemSelection(list, hDC, this, bHighlighted, rcRow, bHot);
        list.selectionItemName = strSelection;
    } else {
        DrawItemSelection(list, hDC, this, bHighlighted, rcRow, bHot);
    }
    list.DrawGridLines(this, hDC, rcItem.top, rcItem.bottom);

    const VXListColours& colours = list.Colours();
    // Emphasis decides first, then highlight, then hot, so an emphasised row under the mouse keeps
    // its emphasised colour.
    COLORREF crText = colours.text;
    if (bEmphasised)
        crText = bHighlighted ? colours.emphasisedSelectedText : colours.emphasisedText;
    else if (bHighlighted)
        crText = colours.selectedText;
    else if (bHot)
        crText = colours.hotText;

    // Without columns the whole item is treated as a single cell with column 0.
    std::vector<VXRect> aCells;
    if (list.HasColumns() && list.GetColumnCount() > 0)
        list.GetCellRects(aCells, this);
    else
        aCells.push_back(rcItem);
    // The leftmost cell that can be seen is found by position, not index, and empty rectangles are
    // left out.
    int nFirstLeft = INT32_MAX;
    for (const VXRect& rc : aCells)
        if (!rc.IsRectEmpty())
            nFirstLeft = std::min(nFirstLeft, rc.left);
    POINT ptScreen = ptCursor.ToPOINT();
    ::ClientToScreen(list.GetHwnd(), &ptScreen);
    const HFONT hFont = list.GetItemFont(list.IsTopLevel(this) != 0);
    for (size_t nColumn = 0; nColumn < aCells.size(); ++nColumn) {
        VXRect rcCell = aCells[nColumn];
        if (rcCell.IsRectEmpty())
            continue;
        // The leftmost cell must not begin before the item itself: with the cell at 0 and the item
        // at 20 it starts at 20. The other cells keep their column edges.
        if (rcCell.left == nFirstLeft)
            rcCell.left = std::max(rcCell.left, rcItem.left);
        // The reset comes first, then position and mouse, then FillCellInfo, so the filling code
        // can already hit-test the cell it describes. A reset any later would wipe these values.
        ResetCellInfo(nRow, static_cast<int>(nColumn), info);
        info.hDC = hDC;
        info.rcCell = rcCell;
        info.ptScreen = ptScreen;
        info.ptClient = ptCursor.ToPOINT();
        info.bMouseOverCell = bHot && VXRect::PtInRect(&rcCell, ptCursor.x, ptCursor.y) ? 1 : 0;
        // Added after the reset, which puts the default text flags back.
        if (HasFlag(kItemTextOption))
            info.nTextFlags |= kVXCellTextMarkup;
        list.FillCellInfo(info);
        // The cell's fill covers the selection drawn earlier and must come before the images and
        // text.
        if (info.crBackground != CLR_INVALID)
            FillSolidRect(hDC, rcCell, info.crBackground);
        VXRect rcCheck;
        VXRect rcImage;
        VXRect rcText;
        LayoutCell(info, rcCheck, rcImage, rcText);
        DrawCellImages(rcCheck, info, hDC, rcImage, nStateImage);
        // DrawCellText shrinks this copy to the drawn text. The layout's own rectangle is kept,
        // because its left edge is still needed when nothing was drawn.
        VXRect rcDrawn = rcText;
        if (!rcText.IsRectEmpty())
            DrawCellText(info, hDC, rcDrawn, hFont, crText);
        // Without drawn text an empty rectangle at the left edge of the text room stands in, so
        // the bar starts there.
        if (info.nProgress >= 0)
            list.DrawProgress(hDC, info, rcDrawn.IsRectEmpty() ? VXRect(rcText.left, 0, rcText.left, 0) : rcDrawn);
        if (info.bComboLook)
            list.DrawComboLook(hDC, info);
    }

    if (list.insertMarkRow >= 0) {
        const bool bAbove = list.insertMarkRow == nRow;
        // A mark normally sits on the top edge of the row it names. Behind the last row there is
        // no such row, so the last one draws it at its bottom: in a list of 5 rows, mark 5 is
        // drawn by row 4.
        const bool bBelow = list.insertMarkRow == nRow + 1 && !list.NextItem(this, 0, 1);
        if (bAbove || bBelow) {
            const int y = bAbove ? rcItem.top : rcItem.bottom - kListCtrlInsertMark;
            FillSolidRect(hDC, VXRect(rcItem.left + list.insertMarkIndent, y, rcItem.right, y + kListCtrlInsertMark),
                          colours.emphasisedText);
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// The list

VXListCtrl::VXListCtrl()
{
    clearOnEmptyClick = 1;
    SetExtendedKeys(1);
    SetSeparateCaret(0);
    SetAutoExpandSelection(0);
    SetSelectNeighbourOnDelete(0);
    SetSingleSelect(0);
    alternateRows = 1;
}

VXListCtrl::~VXListCtrl()
{
    // The window goes while the object is still a VXListCtrl; in a base destructor, messages sent
    // during destruction would no longer reach this class's overrides.
    if (VXSkinWnd::GetHwnd() && ::IsWindow(VXSkinWnd::GetHwnd()))
        Destroy();
    DeleteAllItems();
    // Lists handed in through SetImageList stay the caller's; those recorded as owned are
    // destroyed here.
    for (const auto& [nKind, hList] : m_mapImageLists)
        if (m_mapOwnedImageLists.count(nKind))
            ImageList_Destroy(hList);
}

VXViewItem* VXListCtrl::NewItem(VXViewItem*)
{
    static_assert(sizeof(VXListRowItem) == sizeof(VXTreeItem));
    // The row is constructed in a pool slot and given back by Release. Null means no slot was
    // available, and callers have to check for it.
    void* pMemory = TakeItemSlot();
    return pMemory ? new (pMemory) VXListRowItem(this) : nullptr;
}

bool VXListCtrl::CreateWithStyle(const VXWndRef& refParent, DWORD dwStyle, const VXRect& rc, UINT nId)
{
    if (!Create(refParent, rc, nId))
        return false;
    // The styles are applied after creation because ApplyStyles reads the window's extended style,
    // which needs the handle.
    m_dwListStyle = dwStyle;
    ApplyStyles();
    ::SetWindowPos(GetHwnd(), nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void VXListCtrl::SetListStyle(DWORD dwStyle)
{
    m_dwListStyle = dwStyle;
    ApplyStyles();
}

void VXListCtrl::ApplyStyles()
{
    VXHeaderListCtrl::ApplyStyles();
    showHeader = (m_dwListStyle & LVS_NOCOLUMNHEADER) ? 0 : 1;
    // LVS_ICON is 0, so a style without any type bits means icon mode; a column list has to pass
    // LVS_REPORT.
    m_bIconMode = (m_dwListStyle & LVS_TYPEMASK) == LVS_ICON ? 1 : 0;
    SetSingleSelect((m_dwListStyle & LVS_SINGLESEL) ? 1 : 0);
    SetShowChecks((listViewExStyle & LVS_EX_CHECKBOXES) ? 1 : 0);
    // The window's client edge can switch the setting on here; without that style the earlier
    // value stays.
    if (const HWND hWnd = GetHwnd())
        clientEdge = (GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) ? 1 : clientEdge;
    MarkColumnsDirty();
}

VXViewItem* VXListCtrl::InsertTextItem(int nPosition, const CWString& strText, int nImage)
{
    VXViewItem* pItem = NewItem(nullptr);
    if (!pItem)
        return nullptr;
    // An empty text is not stored, so the row still counts as having none and keeps asking the
    // callback or the parent.
    if (!strText.IsEmpty())
        pItem->SetText(strText, 0);
    pItem->m_nImage = nImage;
    pItem->m_nData = 0;
    // nWhere is either one of the insert constants or the address of the sibling to insert after.
    // With 5 rows, position 2 goes behind child 1; 0 or less goes first, and 5 or more goes last.
    intptr_t nWhere = kItemInsertLast;
    const int nCount = GetRoot()->GetChildCount();
    if (nPosition <= 0)
        nWhere = kItemInsertFirst;
    else if (nPosition < nCount)
        nWhere = reinterpret_cast<intptr_t>(GetRoot()->GetChild(nPosition - 1));
    return InsertItem(nullptr, pItem, nWhere);
}

void VXListCtrl::SetItemText(VXViewItem* pItem, int nColumn, const CWString& strText)
{
    if (!ValidateItem(pItem))
        return;
    pItem->SetText(strText, nColumn);
    InvalidateItem(pItem);
}

int VXListCtrl::SetItemState(int nIndex, UINT nState, UINT nMask)
{
    // Selection is the one state handled here; a mask without it returns 0 and changes nothing.
    if (!(nMask & LVIS_SELECTED))
        return 0;
    const int bSelect = (nState & LVIS_SELECTED) ? 1 : 0;
    // Index -1 addresses all items, as in the list-view message this serves.
    if (nIndex == -1)
        return SelectAll(bSelect);
    VXViewItem* pItem = GetItemByIndex(nIndex);
    if (!pItem)
        return 0;
    return SelectItem(pItem, 1, bSelect, 0);
}

int VXListCtrl::SetCheck(VXViewItem* pItem, int nState)
{
    SetCheckState(pItem, nState);
    return nState;
}

int VXListCtrl::DeleteItemAt(int nIndex)
{
    VXViewItem* pItem = GetItemByIndex(nIndex);
    return pItem ? DeleteItem(pItem) : 0;
}

int VXListCtrl::EnsureIndexVisible(int nIndex)
{
    VXViewItem* pItem = GetItemByIndex(nIndex);
    if (!pItem)
        return 0;
    // Collapsed ancestors are opened from the nearest outwards, stopping before the root, so the
    // row has a place on screen before it is scrolled to.
    for (VXViewItem* pParent = pItem->m_pParent; pParent && pParent != GetRoot(); pParent = pParent->m_pParent)
        if (!pParent->IsExpanded())
            ExpandItem(pParent, 1, 0);
    return EnsureItemVisible(pItem, 0, 0);
}

int VXListCtrl::GetRowsPerPage()
{
    // Counted in text rows, without regard to taller images: an area of 200 and a line height of
    // 13 give 200 / 16 = 12. Both limits of 1 matter, the first against dividing by 0, the second
    // so a page is at least one row.
    const int nRowHeight = std::max(GetLineHeight() + 3, 1);
    return std::max(1, GetItemsArea().Height() / nRowHeight);
}

int VXListCtrl::GetItemRectAt(int nIndex, VXRect& rc, int nPart)
{
    rc = VXRect();
    VXViewItem* pItem = GetItemByIndex(nIndex);
    if (!pItem)
        return 0;
    const VXItemRect rcItem = GetItemRect(pItem, 1, 1, 0);
    if (rcItem.IsEmpty())
        return 0;
    rc = VXRect(static_cast<int>(rcItem.left), static_cast<int>(rcItem.top), static_cast<int>(rcItem.right),
                static_cast<int>(rcItem.bottom));
    // The icon part is the same square that LayoutCell gives the check box area, 18 for a row of
    // 20. Other part codes get the whole row.
    if (nPart == LVIR_ICON) {
        const int nSize = std::max(rc.Height() - 2, 0);
        const int nTop = rc.top + (rc.Height() - nSize) / 2;
        rc = VXRect(rc.left, nTop, rc.left + nSize, nTop + nSize);
    }
    return rc.IsRectEmpty() ? 0 : 1;
}

int VXListCtrl::GetCellRectAt(int nIndex, VXRect& rc, int nColumn)
{
    rc = VXRect();
    VXViewItem* pItem = GetItemByIndex(nIndex);
    return pItem && GetCellRect(pItem, nColumn, rc) && !rc.IsRectEmpty() ? 1 : 0;
}

int VXListCtrl::HitTestPoint(POINT pt, UINT* pnFlags, int* pnColumn)
{
    int nColumn = -1;
    VXViewItem* pItem = HitTestCell(pt.x, pt.y, &nColumn);
    // The column is reported even when no item was hit, so callers have to look at the returned
    // index first.
    if (pnColumn)
        *pnColumn = nColumn;
    if (!pItem)
        return -1;
    // The bit is added to the caller's flags, not assigned, so what was in them before stays.
    if (pnFlags)
        *pnFlags |= LVHT_ONITEM;
    return GetItemIndex(pItem);
}

// The position is the item that the next GetNextSelectedIndex call will report, or null when there
// is none. Virtual rows are found through the selection's indices, others by walking the items and
// skipping hidden ones.
VXListPosition VXListCtrl::GetFirstSelectedPosition()
{
    if (IsVirtualRows())
        return GetRowItem(GetRowSelection().Next(0));
    for (VXViewItem* p = NextItem(nullptr, 0, 0); p; p = NextItem(p, 0, 0))
        if (p->IsSelected() && !p->IsHidden())
            return p;
    return nullptr;
}

int VXListCtrl::GetNextSelectedIndex(VXListPosition& position)
{
    // The caller may have deleted the row between two calls. Such a position ends the walk with -1
    // instead of being followed.
    if (!position || !IsItemInTree(position)) {
        position = nullptr;
        return -1;
    }
    const int nIndex = GetItemIndex(position);
    if (IsVirtualRows()) {
        // The current index is fixed first and the position then moves on, so the caller receives
        // this row while already holding the next.
        position = GetRowItem(GetRowSelection().Next(nIndex + 1));
        return nIndex;
    }
    VXViewItem* p = NextItem(position, 0, 0);
    while (p && (!p->IsSelected() || p->IsHidden()))
        p = NextItem(p, 0, 0);
    position = p;
    return nIndex;
}

CWString VXListCtrl::GetRowText(VXViewItem* pItem, int nColumn)
{
    if (!pItem)
        return CWString();
    // Items of another kind and rows with own text answer directly. The qualified name switches
    // virtual dispatch off, so an override cannot lead back into this function.
    if (auto* pRow = dynamic_cast<VXListRowItem*>(pItem); !pRow || pRow->HasOwnText(nColumn))
        return pItem->VXViewItem::GetText(nColumn);
    const int nRow = GetItemIndex(pItem);
    ++m_nTextRequests;
    CWString strText;
    // The callback goes first; when it declines, the parent gets LVN_GETDISPINFOW with a zeroed
    // buffer, so a parent that ignores the notice yields an empty text.
    if (GetCallbackText(nRow, nColumn, strText))
        return strText;
    char16_t szText[c_nTextBuffer] = {};
    NMLVDISPINFOW info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = nRow;
    info.item.iSubItem = nColumn;
    info.item.pszText = szText;
    info.item.cchTextMax = c_nTextBuffer;
    NotifyParent(info.hdr, LVN_GETDISPINFOW);
    if (!info.item.pszText)
        return CWString();
    // The parent may answer with a pointer of its own.
    const std::u16string_view text(info.item.pszText);
    // The text ends at its terminator or at c_nTextBuffer - 1 characters, also when the parent
    // supplied its own pointer.
    return CWString(text.substr(0, std::min<size_t>(text.size(), c_nTextBuffer - 1)));
}

int VXListCtrl::GetItemStateImage(int nRow)
{
    VXViewItem* pItem = GetItemByIndex(nRow);
    // An image stored in the item wins, then the callback, then the parent. The -1 set before each
    // question survives when nobody answers and means no image.
    if (pItem && pItem->m_nImage != -1)
        return pItem->m_nImage;
    int nImage = -1;
    if (GetCallbackImage(nRow, nImage))
        return nImage;
    NMLVDISPINFOW info{};
    info.item.mask = LVIF_IMAGE;
    info.item.iItem = nRow;
    info.item.iImage = -1;
    NotifyParent(info.hdr, LVN_GETDISPINFOW);
    return info.item.iImage;
}

LRESULT VXListCtrl::NotifyParent(NMHDR& header, UINT nCode)
{
    const HWND hWnd = GetHwnd();
    const HWND hParent = hWnd ? ::GetParent(hWnd) : nullptr;
    // Without a window or a parent nothing is sent and the header stays unfilled, so callers
    // preset their structures to the answer they want in that case.
    if (!hParent)
        return 0;
    header.hwndFrom = hWnd;
    header.idFrom = static_cast<UINT_PTR>(GetWindowLongW(hWnd, GWL_ID));
    header.code = nCode;
    // The parent gets the address of the header and casts it back to the full structure, so the
    // header must be that structure's first member. SendMessage returns after the handler has run,
    // which is why structures on the caller's stack will do.
    return ::SendMessageW(hParent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// ---------------------------------------------------------------------------------------
// Image lists

HIMAGELIST VXListCtrl::GetImageList(int nKind) const
{
    const auto it = m_mapImageLists.find(nKind);
    return it == m_mapImageLists.end() ? nullptr : it->second;
}

void VXListCtrl::StoreImageList(int nKind, HIMAGELIST hList, bool bOwned)
{
    if (const auto it = m_mapImageLists.find(nKind); it != m_mapImageLists.end()) {
        // Erasing the kind from the owned set tells whether the old list was ours, and the list is
        // destroyed only then. A null hList thus simply removes the kind.
        if (m_mapOwnedImageLists.erase(nKind))
            ImageList_Destroy(it->second);
        m_mapImageLists.erase(it);
        // Set when a stored list is replaced or removed, not when a kind is filled for the first
        // time.
        m_bImageListsChanged = 1;
    }
    if (hList) {
        m_mapImageLists[nKind] = hList;
        if (bOwned)
            m_mapOwnedImageLists.insert(nKind);
    }
    Invalidate();
}

void VXListCtrl::SetImageList(HIMAGELIST hSource, int nKind)
{
    // Not owned: the caller must keep the list alive while it is set here and destroy it itself.
    StoreImageList(nKind, hSource, false);
}

HIMAGELIST VXListCtrl::BuildCheckBoxStrip()
{
    // Three glyphs of 16 side by side, 48 in all, for the states 0, 1 and 2. The check bits are
    // later used directly as the index, so this order must stay.
    const int nWidth = kListCtrlCheckGlyph * kListCtrlCheckStates;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = nWidth;
    // A negative height makes the bitmap top-down, with its first row at the top.
    bmi.bmiHeader.biHeight = -kListCtrlCheckGlyph;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* pBits = nullptr;
    const HDC hDC = CreateCompatibleDC(nullptr);
    const HBITMAP hBitmap = CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    // Either handle may have failed alone, so each is freed separately before giving up.
    if (!hDC || !hBitmap) {
        if (hBitmap)
            DeleteObject(hBitmap);
        if (hDC)
            DeleteDC(hDC);
        return nullptr;
    }
    const HGDIOBJ hOld = SelectObject(hDC, hBitmap);
    for (int nState = 0; nState < kListCtrlCheckStates; ++nState)
        DrawCheckBox(nState, hDC, nState * kListCtrlCheckGlyph, 0, kListCtrlCheckGlyph);
    // The bitmap leaves the DC before the image list reads it, since a bitmap should not be
    // selected in a DC while another call uses it.
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    HIMAGELIST hList = ImageList_Create(kListCtrlCheckGlyph, kListCtrlCheckGlyph, ILC_COLOR32, kListCtrlCheckStates, 1);
    // ImageList_Add splits the bitmap by the icon width, so this one call adds three images. It
    // copies the pixels, so the bitmap can be deleted below.
    if (hList)
        ImageList_Add(hList, hBitmap, nullptr);
    DeleteObject(hBitmap);
    return hList;
}

void VXListCtrl::UseSkinCheckImages()
{
    if (HIMAGELIST hList = BuildCheckBoxStrip())
        StoreImageList(kVXListImagesState, hList, true);
}

void VXListCtrl::SetShowChecks(int v)
{
    VXHeaderListCtrl::SetShowChecks(v);
    // Switching off drops the strip. Switching on builds it when none is stored, so repeated calls
    // from ApplyStyles do not draw it again and a list supplied by the caller is kept.
    if (!v) {
        StoreImageList(kVXListImagesCheckBoxes, nullptr, false);
        return;
    }
    if (!GetImageList(kVXListImagesCheckBoxes))
        if (HIMAGELIST hList = BuildCheckBoxStrip())
            StoreImageList(kVXListImagesCheckBoxes, hList, true);
}

// ---------------------------------------------------------------------------------------
// Callback rows and tiles

int VXListCtrl::IsItemInUse(const VXViewItem* pItem)
{
    const auto contains = [pItem](const VXItemList& items) {
        return std::find(items.begin(), items.end(), pItem) != items.end();
    };
    // A presenter keeps its row's record until the presenters are updated.
    VXViewItem* pRow = const_cast<VXViewItem*>(pItem);
    // The list still holds pointers to these rows through a press, a click, a presenter, an edit
    // or a drag; giving back their records would leave those pointers dangling.
    return pItem == GetPressedItem() || pItem == GetClickedItem() || GetPresenter(pRow) || contains(m_aEditItems) ||
                   contains(GetDragItems())
               ? 1
               : 0;
}

void VXListCtrl::SetItemCount(int nCount)
{
    nCount = std::max(nCount, 0);
    if (IsVirtualRows()) {
        SetVirtualRowCount(nCount);
        return;
    }
    // Rows nested under rows are not a flat count: start again (the root is replaced).
    if (GetItemCount() != GetRoot()->GetChildCount())
        DeleteAllItems();
    // The root is fetched after the possible DeleteAllItems above, which replaces it; a pointer
    // taken earlier would be stale.
    VXViewItem* pRoot = GetRoot();
    const int nOld = pRoot->GetChildCount();
    if (nCount == nOld)
        return;
    VXItemViewUpdate update(*this);
    MarkDirty(kDirtyInsert);
    if (nCount == 0) {
        DeleteAllItems();
        return;
    }
    if (nCount < nOld) {
        // From the end, so nothing is searched or moved.
        VXItemArray& children = *pRoot->GetChildren(false);
        // Going from 10 rows to 7 detaches 9, 8 and 7, in that order.
        for (int i = nOld - 1; i >= nCount; --i) {
            VXViewItem* pItem = children.Detach(i);
            int nItems = 0;
            int nHidden = 0;
            // The subtree is counted before it is forgotten and released, because the item cannot
            // be read afterwards.
            CountSubtree(pItem, nItems, nHidden);
            m_nItemCount -= nItems;
            m_nHiddenCount -= nHidden;
            ForgetSubtree(pItem);
            pItem->Release();
        }
        // The new last row still points at a released sibling, so the chain is cut here. The index
        // is valid because a count of 0 was handled above.
        children.GetAt(nCount - 1)->m_pNext = nullptr;
        MarkDirty(kDirtyDelete);
    } else {
        // The child array is asked for the final count up front, before the rows are appended one
        // by one.
        pRoot->GetChildren(true, nCount);
        for (int i = nOld; i < nCount; ++i) {
            VXViewItem* pItem = NewItem(pRoot);
            // If a row cannot be made or inserted, the loop stops and the list keeps the rows it
            // has.
            if (!pItem || !InsertItem(nullptr, pItem, kItemInsertAppend))
                break;
        }
    }
    m_nHiddenCount = 0;
}

SIZE VXListCtrl::GetTileSize()
{
    if (!m_bIconMode)
        return SIZE{};
    SIZE size = m_sizeTile;
    // In page mode a tile takes the full client width, which matches the one tile per line set in
    // LayoutHeader. Outside icon mode the size is 0 by 0.
    if (GetPageMode())
        size.cx = GetClientRect().Width();
    return size;
}

void VXListCtrl::SetTileSize(SIZE size, SIZE spacing)
{
    m_sizeTile = size;
    m_sizeTileSpacing = spacing;
    MarkColumnsDirty();
}

// ---------------------------------------------------------------------------------------
// Measuring, hit tests and tips

int VXListCtrl::MeasureCell(int nColumn, VXViewItem* pItem, HFONT hFont)
{
    VXListCellInfo info;
    InitCellInfo(info, this, GetItemIndex(pItem), nColumn);
    // bMeasuring tells FillCellInfo that nothing is being painted; the record's DC stays null and
    // its cell rectangle empty.
    info.bMeasuring = 1;
    FillCellInfo(info);
    int nWidth = 0;
    bool bAny = false;
    if (!info.bNoText) {
        CWString strText;
        GetCellText(info, strText);
        if (!strText.IsEmpty()) {
            VXPaintImage scratch;
            if (scratch.SetSize(1, 1)) {
                CGdiObjectHolder cellFont;
                if (info.bFontSet && cellFont.CreateFontIndirect(info.font))
                    hFont = cellFont.GetFont();
                const HGDIOBJ hOld = hFont ? SelectObject(scratch.GetDC(), hFont) : nullptr;
                SIZE size{};
                if (info.nTextFlags & kVXCellTextMarkup)
                    size.cx = DrawMarkupText(scratch.GetDC(), strText, VXRect(), info.nTextFlags, true);
                else
                    GetTextExtentPoint32W(scratch.GetDC(), strText.GetString(), strText.GetLength(), &size);
                if (hOld)
                    SelectObject(scratch.GetDC(), hOld);
                // A scratch image that cannot be made adds no text width, but the cell still
                // counts as having content.
                nWidth += size.cx;
            }
            bAny = true;
        }
    }
    if (info.nImage >= 0) {
        SIZE size{};
        GetCellImageSize(info, size, 1);
        nWidth += size.cx;
        bAny = true;
    }
    // Text of 60 with an image of 16 gives 60 + 16 + 4 + 10 = 90. A cell with neither returns -1,
    // which tells it apart from a narrow one.
    return bAny ? nWidth + kListCtrlMeasurePadding : -1;
}

int VXListCtrl::CanSizeColumnAt(int nColumn)
{
    return GetColumnOwner()->CanSizeColumn(nColumn);
}

namespace {

// A cell record of (item, column) for a client point, as the row painter would fill it.
bool ListCtrlCellAt(VXListCtrl& list, VXViewItem* pItem, int nColumn, POINT ptClient, VXListCellInfo& info)
{
    VXRect rcCell;
    // A missing item or an empty cell gives false and leaves the record untouched, so callers must
    // not read it then.
    if (!pItem || !list.GetCellRect(pItem, nColumn, rcCell) || rcCell.IsRectEmpty())
        return false;
    InitCellInfo(info, &list, list.GetItemIndex(pItem), nColumn);
    info.rcCell = rcCell;
    info.ptClient = ptClient;
    // Mouse and markup are set before FillCellInfo, in the order the row painter uses.
    info.bMouseOverCell = VXRect::PtInRect(&rcCell, ptClient.x, ptClient.y) ? 1 : 0;
    if (pItem->HasFlag(kItemTextOption))
        info.nTextFlags |= kVXCellTextMarkup;
    list.FillCellInfo(info);
    return true;
}

} // namespace

int VXListCtrl::CanStartDrag(POINT pt)
{
    // The base class can refuse a drag; the checks below can only refuse further ones.
    if (!VXHeaderListCtrl::CanStartDrag(pt))
        return 0;
    if (m_bIconMode || !(m_nButtons & MK_LBUTTON))
        return 1;
    int nColumn = -1;
    VXViewItem* pItem = HitTestCell(pt.x, pt.y, &nColumn);
    VXListCellInfo info;
    if (!ListCtrlCellAt(*this, pItem, std::max(nColumn, 0), pt, info))
        return 1;
    // With the left button held, a press on the text itself refuses the drag, while the image and
    // the blank part of the cell allow it. A press outside any cell has already been allowed
    // above.
    return IsPointOnText(info) ? 0 : 1;
}

int VXListCtrl::GetInPlaceTipRect(VXViewItem* pItem, int nColumn, VXRect& rcScreen)
{
    if (m_bIconMode)
        return 0;
    VXListCellInfo info;
    if (!ListCtrlCellAt(*this, pItem, nColumn, POINT{}, info))
        return 0;
    VXRect rc;
    int bTruncated = 0;
    GetTextRect(info, rc, GetFont(), bTruncated);
    // A tip is shown for cut-off text alone. rcScreen is written on success and left as it was
    // otherwise.
    if (!bTruncated || rc.IsRectEmpty())
        return 0;
    rcScreen = ClientToScreenRect(rc);
    return 1;
}

int VXListCtrl::IsCellTextTruncated(VXViewItem* pItem, int nColumn, VXRect& rcScreen)
{
    return GetInPlaceTipRect(pItem, nColumn, rcScreen);
}

// ---------------------------------------------------------------------------------------
// Notices

void VXListCtrl::FillActivate(NMITEMACTIVATE& notify, VXViewItem* pItem, VXPoint pt)
{
    notify.iItem = pItem && IsItemInTree(pItem) ? GetItemIndex(pItem) : -1;
    // A point outside the columns is reported as column 0, while a missing item keeps -1 as its
    // index.
    notify.iSubItem = std::max(ColumnFromX(pt.x), 0);
    notify.ptAction = pt.ToPOINT();
}

int VXListCtrl::OnItemClick(VXViewItem* pItem, VXPoint pt)
{
    NMITEMACTIVATE notify{};
    // The index is taken before the base handler runs, because that handler may delete or move the
    // row.
    FillActivate(notify, pItem, pt);
    // The base handler may destroy the window or release the list. The keep-alive covers the
    // object, and the IsWindow check keeps a notice from being sent for a window that is gone.
    CKeepAlive keep(this);
    const int nResult = VXHeaderListCtrl::OnItemClick(pItem, pt);
    if (IsWindow())
        NotifyParent(notify.hdr, NM_CLICK);
    return nResult;
}

int VXListCtrl::OnItemActivate(VXViewItem* pItem, VXPoint pt)
{
    NMITEMACTIVATE notify{};
    FillActivate(notify, pItem, pt);
    CKeepAlive keep(this);
    const int nResult = VXHeaderListCtrl::OnItemActivate(pItem, pt);
    if (IsWindow())
        NotifyParent(notify.hdr, NM_DBLCLK);
    return nResult;
}

int VXListCtrl::BeginDrag(const VXItemList& items)
{
    if (items.empty())
        return 0;
    NMLISTVIEW notify{};
    // The notice names the first dragged row; an empty set was refused above, so front() is valid.
    notify.iItem = GetItemIndex(items.front());
    NotifyParent(notify.hdr, LVN_BEGINDRAG);
    return 1;
}

int VXListCtrl::OnSelectionChanged()
{
    NMLISTVIEW notify{};
    // Index -1 names no single row: the parent hears that the selection changed and has to ask for
    // the selected rows itself.
    notify.iItem = -1;
    notify.iSubItem = 0;
    notify.uNewState = LVIS_SELECTED;
    CKeepAlive keep(this);
    // The parent is told before the base class acts, the reverse of the click handlers. If it
    // destroys the window, the base step is skipped and 1 returned.
    NotifyParent(notify.hdr, LVN_ITEMCHANGED);
    if (!IsWindow())
        return 1;
    return VXHeaderListCtrl::OnSelectionChanged();
}

// ---------------------------------------------------------------------------------------
// Layout and painting

void VXListCtrl::GetScrollBarSizes(int& nVerticalWidth, int& nHorizontalHeight)
{
    VXHeaderListCtrl::GetScrollBarSizes(nVerticalWidth, nHorizontalHeight);
    // Tiles wrap to the width of the area, so icon mode needs no horizontal scroll bar.
    if (m_bIconMode)
        nHorizontalHeight = 0;
}

int VXListCtrl::LayoutHeader(VXRect& rcArea)
{
    int nPerRow = 1;
    // An area of 500 with tiles of 100 and a gap of 10 holds 500 / 110 = 4 per line. The inner
    // limit avoids dividing by 0 when no tile size is set, the outer one keeps at least one tile
    // in a narrow window.
    if (m_bIconMode && !GetPageMode())
        nPerRow = std::max(1, rcArea.Width() / std::max<int>(m_sizeTile.cx + m_sizeTileSpacing.cx, 1));
    SetColumns(nPerRow);
    return VXHeaderListCtrl::LayoutHeader(rcArea);
}

int VXListCtrl::DrawItem(int nPass, VXViewItem* pItem, VXListPaintContext& paint)
{
    // Rows of this list paint themselves; other kinds of item fall back to the base class's
    // drawing.
    if (auto* pRow = dynamic_cast<VXListRowItem*>(pItem))
        return pRow->Draw(*this, nPass, paint);
    return VXHeaderListCtrl::DrawItem(nPass, pItem, paint);
}

void VXListCtrl::DrawListBackground(VXDrawContext& dc, const VXRect& rcItems, const VXRect& rcPaint)
{
    // The base background goes first, since the strip and the empty-list text are painted over it.
    VXHeaderListCtrl::DrawListBackground(dc, rcItems, rcPaint);
    PaintListBackground(dc.GetDC(), rcItems);
}

void VXListCtrl::PaintListBackground(HDC hDC, const VXRect& rcItems)
{
    const VXRect rcClient = GetClientRect();
    const VXRect rcHeader = GetHeaderArea();
    // The strip between the header and the items keeps the list's colour.
    if (!m_bIconMode && GetColumnCount() > 0 && rcItems.top > rcHeader.top + m_nHeaderHeight)
        FillSolidRect(hDC, VXRect(rcItems.left, rcHeader.top + m_nHeaderHeight, rcItems.right, rcItems.top),
                      colours.back);
    // Hidden rows are subtracted, so a list whose rows are all hidden shows its empty text as
    // well.
    if (GetItemCount() - GetHiddenCount() > 0)
        return;
    // The empty list's text starts below the column header, never under it.
    VXRect rcEmpty = rcClient;
    if (!m_bIconMode && GetColumnCount() > 0)
        rcEmpty.top = std::max(rcEmpty.top, rcHeader.top + m_nHeaderHeight);
    PaintEmptyList(hDC, rcEmpty);
}

void VXListCtrl::DrawProgress(HDC hDC, const VXListCellInfo& info, const VXRect& rcText)
{
    // The bar begins behind the drawn text, so the caller passes the rectangle that DrawCellText
    // shrank. A room of 10 pixels or less gets no bar.
    const int nLeft = rcText.right + c_nProgressMargin;
    const int nRight = info.rcCell.right - c_nProgressMargin;
    if (nRight - nLeft <= kListCtrlProgressMinWidth)
        return;
    const VXRect rcBar(nLeft, info.rcCell.top + 2, nRight, info.rcCell.bottom - 2);
    const int nProgress = std::clamp(info.nProgress, 0, 100);
    // A bar 80 wide at 25 percent gets a front of 20. The clamp before it keeps values above 100
    // inside the frame, and at 0 the front is empty and just the back is drawn.
    const VXRect rcFront(rcBar.left, rcBar.top, rcBar.left + rcBar.Width() * nProgress / 100, rcBar.bottom);
    const CVXSkinItem* pBack = ListCtrlSkinItem(u"ProgressBar", u"Back");
    const CVXSkinItem* pFront = ListCtrlSkinItem(u"ProgressBar", u"Front");
    if (pBack)
        pBack->Draw(hDC, rcBar.ToRECT(), 0, 255);
    else
        FrameSolidRect(hDC, rcBar, colours.gridLine);
    if (rcFront.IsRectEmpty())
        return;
    if (pFront)
        pFront->Draw(hDC, rcFront.ToRECT(), 0, 255);
    else
        FillSolidRect(hDC, rcFront, colours.selection);
}

void VXListCtrl::DrawComboLook(HDC hDC, const VXListCellInfo& info)
{
    std::vector<CWString> aChoices;
    const std::u16string_view choices = info.strChoices.View();
    for (size_t nStart = 0;;) {
        const size_t nBar = choices.find(u'|', nStart);
        // "A|B" gives two choices and an empty string gives one empty choice. When no bar is left,
        // npos as the length takes the rest of the string.
        aChoices.emplace_back(choices.substr(nStart, nBar == std::u16string_view::npos ? nBar : nBar - nStart));
        if (nBar == std::u16string_view::npos)
            break;
        nStart = nBar + 1;
    }
    // An index outside the choices, such as the default -1, shows an empty field.
    const CWString strChoice = info.nChoice >= 0 && info.nChoice < static_cast<int>(aChoices.size())
                                   ? aChoices[static_cast<size_t>(info.nChoice)]
                                   : CWString();
    const VXRect rcField = info.rcCell;
    // The kit's drop-down field: a border on the left, the drop button on the right.
    const VXSize sides = GetComboFrameSides();
    const COLORREF crFrame = info.bMouseOverCell ? colours.selection : colours.gridLine;
    if (const CVXSkinItem* pFrame = ListCtrlSkinItem(u"Combo", u"Frame")) {
        pFrame->Draw(hDC, rcField.ToRECT(), info.bMouseOverCell ? 1 : 0, 255);
    } else {
        FrameSolidRect(hDC, rcField, crFrame);
        const VXRect rcButton(rcField.right - sides.cy, rcField.top, rcField.right, rcField.bottom);
        FrameSolidRect(hDC, rcButton, crFrame);
        const VXPoint ptArrow = rcButton.CenterPoint();
        // The arrow is three one-pixel lines, 7, 5 and 3 wide, each starting one pixel further
        // right and ending one further left, which makes a triangle pointing down.
        for (int i = 0; i < 3; ++i)
            FillSolidRect(hDC, VXRect(ptArrow.x - 3 + i, ptArrow.y - 1 + i, ptArrow.x + 4 - i, ptArrow.y + i),
                          colours.text);
    }
    // The text keeps clear of the left border and ends where the drop button begins.
    RECT rcText = VXRect(rcField.left + sides.cx + 2, rcField.top, rcField.right - sides.cy, rcField.bottom).ToRECT();
    SetBkMode(hDC, TRANSPARENT);
    DrawTextW(hDC, strChoice.GetString(), strChoice.GetLength(), &rcText,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// ---------------------------------------------------------------------------------------
// List-view messages

LRESULT VXListCtrl::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    const int nIndex = static_cast<int>(wParam);
    switch (nMessage) {
    case LVM_GETITEMCOUNT:
        // Hidden rows are left out, so the count can be smaller than the number of items held.
        return GetItemCount() - GetHiddenCount();
    case LVM_GETITEMRECT: {
        auto* pRect = reinterpret_cast<RECT*>(lParam);
        if (!pRect)
            return 0;
        VXRect rc;
        // The caller passes the wanted part in the rectangle's left field, so it is read here
        // before the result overwrites it.
        const int bResult = GetItemRectAt(nIndex, rc, pRect->left);
        *pRect = rc.ToRECT();
        return bResult;
    }
    case LVM_GETHEADER: {
        VXHeaderWnd* pHeader = GetHeader(0);
        return reinterpret_cast<LRESULT>(pHeader ? pHeader->GetHwnd() : nullptr);
    }
    case LVM_SETITEMSTATE: {
        const auto* pItem = reinterpret_cast<const LVITEMW*>(lParam);
        if (!pItem)
            return 0;
        if (pItem->stateMask & LVIS_STATEIMAGEMASK) {
            // The state image number sits in bits 12 to 15, with 1 for unchecked and 2 for
            // checked. 0x1000 therefore gives 0, and 0x2000 or any other value gives 1.
            const int nCheck = ((pItem->state & LVIS_STATEIMAGEMASK) >> 12) == 1 ? 0 : 1;
            if (nIndex == -1) {
                SetAllChecks(nCheck);
                return 1;
            }
            VXViewItem* pTarget = GetItemByIndex(nIndex);
            // The added bit makes the answer nonzero for a row that was found, whatever
            // SetCheckState returns.
            return pTarget ? SetCheckState(pTarget, nCheck) | 1 : 0;
        }
        return SetItemState(nIndex, pItem->state, pItem->stateMask);
    }
    case LVM_GETITEMSTATE: {
        VXViewItem* pItem = GetItemByIndex(nIndex);
        if (!pItem || !(static_cast<UINT>(lParam) & LVIS_STATEIMAGEMASK))
            return 0;
        // Any nonzero check bits are reported as checked, so a partly checked row also answers
        // 0x2000.
        return pItem->GetCheckBits() != 0 ? 0x2000 : 0x1000;
    }
    case LVM_SETICONSPACING:
        // Accepted without effect; tile size and spacing come from SetTileSize.
        return 1;
    case LVM_GETSUBITEMRECT: {
        auto* pRect = reinterpret_cast<RECT*>(lParam);
        if (!pRect)
            return 0;
        VXRect rc;
        // The column arrives in the rectangle's top field and is read before the result replaces
        // it.
        const int bResult = GetCellRectAt(nIndex, rc, pRect->top);
        *pRect = rc.ToRECT();
        return bResult;
    }
    case LVM_SUBITEMHITTEST: {
        auto* pInfo = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!pInfo)
            return -1;
        int nColumn = -1;
        pInfo->iItem = HitTestPoint(pInfo->pt, &pInfo->flags, &nColumn);
        // The column is at least 0 even on a miss; the index of -1 is what tells the sender that
        // no row was hit.
        pInfo->iSubItem = std::max(nColumn, 0);
        return pInfo->iItem;
    }
    case LVM_GETITEMW: {
        auto* pItem = reinterpret_cast<LVITEMW*>(lParam);
        // This message carries the row in the structure, while LVM_GETITEMTEXTW below carries it
        // in wParam.
        VXViewItem* pRow = pItem ? GetItemByIndex(pItem->iItem) : nullptr;
        if (!pRow)
            return 0;
        // Text is the one field filled in; for other mask bits the structure keeps what the sender
        // put there.
        if (pItem->mask & LVIF_TEXT)
            ListCtrlCopyText(GetRowText(pRow, pItem->iSubItem), pItem->pszText, pItem->cchTextMax);
        return 1;
    }
    case LVM_GETITEMTEXTW: {
        auto* pItem = reinterpret_cast<LVITEMW*>(lParam);
        VXViewItem* pRow = pItem ? GetItemByIndex(nIndex) : nullptr;
        if (!pRow)
            return 0;
        const CWString strText = GetRowText(pRow, pItem->iSubItem);
        ListCtrlCopyText(strText, pItem->pszText, pItem->cchTextMax);
        return std::min(pItem->cchTextMax, strText.GetLength());
    }
    case LVM_GETVIEW:
        return m_bIconMode ? LV_VIEW_ICON : LV_VIEW_DETAILS;
    case WM_PAINT: {
        const LRESULT nResult = VXHeaderListCtrl::WindowProc(nMessage, wParam, lParam);
        // A paint is the end of a message: the records of rows scrolled away can go.
        ReleaseIdleRows();
        return nResult;
    }
    default:
        return VXHeaderListCtrl::WindowProc(nMessage, wParam, lParam);
    }
}
