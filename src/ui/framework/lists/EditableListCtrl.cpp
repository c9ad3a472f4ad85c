/*
 * Edits list cells in place: it opens an editor over a cell, moves it from cell to cell by key and
 * writes the text back. A click stores its cell and time, a second one starts a timer, and the
 * timer leads through BeginEditItem to BeginEdit. The editor reports to OnEditorEvent, which
 * commits, destroys the editor and resets the edit state. A non-null m_spEditor means an edit is
 * running, and m_bEnding blocks re-entry while it closes. Any focus change or scroll can end the
 * edit, so code after one must test m_spEditor again.
 */
#include "ui/framework/lists/EditableListCtrl.h"

#include <algorithm>

#include "platform/base/Time.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/MessageTime.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/framework/lists/ItemDrawing.h"

namespace {

constexpr int kEditableWidthPercent = 75;
constexpr int kEditableHeightPercent = 65;
constexpr int kEditableScrollMargin = 12;

} // namespace

VXEditableListCtrl::VXEditableListCtrl() = default;

VXEditableListCtrl::~VXEditableListCtrl()
{
    // The window is destroyed while this class is still whole. In a base destructor virtual calls
    // would no longer reach the overrides here, such as OnDestroying.
    if (VXSkinWnd::GetHwnd() && ::IsWindow(VXSkinWnd::GetHwnd()))
        Destroy();
}

void VXEditableListCtrl::DestroyEditor()
{
    // Moved out first, so m_spEditor is already null when destroying the window causes focus
    // events. OnEditorEvent then finds no editor and returns.
    VXWndPtr<VXEditFrame> spEditor = std::move(m_spEditor);
    if (spEditor && spEditor->GetHwnd() && ::IsWindow(spEditor->GetHwnd()))
        spEditor->Destroy();
}

void VXEditableListCtrl::OnDestroying()
{
    DestroyEditor();
    VXFindListCtrl::OnDestroying();
}

CWString VXEditableListCtrl::GetEditText(VXViewItem* pItem, int nColumn)
{
    return pItem ? pItem->GetText(std::max(nColumn, 0)) : CWString();
}

VXItemRect VXEditableListCtrl::GetEditRect(const VXItemList& items, int)
{
    // The column is ignored: the rectangle comes from the first item's whole item part. A list
    // that edits separate columns has to override this.
    if (items.empty())
        return VXItemRect();
    VXItemParts parts;
    if (!GetItemParts(*this, items.front(), parts))
        return VXItemRect();
    return ToContentRect(VXItemRect{parts.item.left, parts.item.top, parts.item.right, parts.item.bottom});
}

VXWndPtr<VXEditFrame> VXEditableListCtrl::CreateEditor(const VXItemList& items, int nColumn)
{
    if (items.empty())
        return nullptr;
    auto spEditor = MakeVXWnd<VXEditFrame>(false);
    if (!spEditor->Create(VXWndRef::FromWnd(this), 0))
        return nullptr;
    spEditor->SetValueText(GetEditText(items.front(), nColumn));
    return spEditor;
}

int VXEditableListCtrl::CommitEdit(const VXItemList& items, int nColumn, const CWString& strText)
{
    for (VXViewItem* p : items)
        p->SetText(strText, std::max(nColumn, 0));
    // A result other than 0 makes OnEditorEvent flush the changes. An override returns 0 when it
    // stored nothing.
    return 1;
}

int VXEditableListCtrl::HandleKey(UINT nKey, int bIsChar)
{
    if (m_spEditor)
        return 0;
    return VXFindListCtrl::HandleKey(nKey, bIsChar);
}

void VXEditableListCtrl::NotifyFocusLost()
{
    // With no cell remembered, the click that brings the focus back counts as a first click and
    // does not open the editor.
    m_pClickedItem = nullptr;
    VXFindListCtrl::NotifyFocusLost();
}

void VXEditableListCtrl::RememberCellAt(VXPoint pt)
{
    int nPart = 0;
    VXViewItem* pItem = HitTest(pt.x, pt.y, &nPart, 0);
    m_pClickedItem = pItem;
    m_nClickedColumn = pItem ? std::max(nPart, 0) : 0;
}

void VXEditableListCtrl::SetNeighbourFields(const VXWndRef& refPrevious, const VXWndRef& refNext)
{
    m_refPreviousField = refPrevious;
    m_refNextField = refNext;
}

int VXEditableListCtrl::OnItemClick(VXViewItem* pItem, VXPoint pt)
{
    ::KillTimer(GetHwnd(), kVXListTimerClickToEdit);
    int nPart = 0;
    VXViewItem* pHit = HitTest(pt.x, pt.y, &nPart, 0);
    const int nColumn = std::max(nPart, 0);
    const bool bSameCell = pHit && pHit == m_pClickedItem && nColumn == m_nClickedColumn;
    // Must follow the comparison above, since it overwrites the cell of the previous click.
    RememberCellAt(pt);
    // When the user clicked, not when a busy thread got to the click.
    const auto nNow = static_cast<DWORD>(GetMessageTime());
    if (pHit) {
        // The modes exclude each other in this order: checking beats editing at once, which beats
        // the timed second click. The time test subtracts as DWORD, so it survives the wrap of the
        // tick count: from 0xFFFFFF00 to 0x00000100 gives 512 ms, still under 2000.
        if (checkOnClick) {
            SetCheckState(pHit, pHit->GetCheckBits() == 0 ? 1 : 0);
        } else if (editOnFirstClick) {
            BeginEditItem(pHit, nColumn, 0);
        } else if (bSameCell && m_bHadClick && DWORD(nNow - m_nLastClickTime) < c_nSecondClickMs) {
            ::SetTimer(GetHwnd(), kVXListTimerClickToEdit, c_nOpenDelayMs, nullptr);
        }
    }
    m_nLastClickTime = nNow;
    m_bHadClick = true;
    return VXFindListCtrl::OnItemClick(pItem, pt);
}

void VXEditableListCtrl::OnLButtonDblClk(VXPoint pt)
{
    ::KillTimer(GetHwnd(), kVXListTimerClickToEdit);
    m_pClickedItem = nullptr;
    VXFindListCtrl::OnLButtonDblClk(pt);
}

void VXEditableListCtrl::OnTimer(UINT_PTR nId)
{
    if (nId != kVXListTimerClickToEdit) {
        VXFindListCtrl::OnTimer(nId);
        return;
    }
    ::KillTimer(GetHwnd(), nId);
    // Half a second has passed since the click, so the conditions are tested anew. The one
    // selected row must still be the pressed one, and rows with children are left to expand.
    if (!editable || !clickToEdit || GetSelectedCount(0) != 1)
        return;
    VXViewItem* pItem = GetFirstSelectedItem(0);
    if (!pItem || pItem != GetPressedItem() || pItem->GetChildCount() > 0 || pItem->HasFlag(kItemExpandable))
        return;
    BeginEditItem(pItem, -1, 0);
}

int VXEditableListCtrl::BeginEditItem(VXViewItem* pItem, int nColumn, int bNoEditor)
{
    VXItemList items;
    if (pItem) {
        EnsureItemVisible(pItem, 1, 0);
        SetCaretItem(pItem, 0, 1);
        items.push_back(pItem);
    } else {
        // Without an item the edit covers the whole selection, and CommitEdit later writes the
        // same text to each of its items.
        GetSelectedItems(items);
    }
    return BeginEdit(nColumn, items, bNoEditor);
}

int VXEditableListCtrl::BeginEdit(int nColumn, const VXItemList& items, int bNoEditor)
{
    if (nColumn == -1)
        nColumn = m_nClickedColumn;
    if (!CanEdit(items, nColumn))
        return 0;
    // With bNoEditor the call is a mere question: 1 says the cell could be edited, and nothing
    // changes.
    if (bNoEditor)
        return 1;
    const HWND hWnd = GetHwnd();
    // Taking the focus makes an open editor report its end, which commits through OnEditorEvent
    // and resets the edit fields. The new state is therefore stored after this point, and the
    // keep-alive covers handlers that release the list.
    CKeepAlive keep(this);
    ::SetFocus(hWnd);
    DestroyEditor();
    m_bEnding = 0;
    m_aEditItems = items;
    m_nEditColumn = m_nClickedColumn = nColumn;
    m_pClickedItem = items.empty() ? nullptr : items.front();
    if (!m_pClickedItem)
        return 0;
    m_spEditor = CreateEditor(items, nColumn);
    if (!m_spEditor)
        return 0;
    m_spEditor->sink = this;
    // Read back from the editor and not from the cell, so that OnEditorEvent compares like with
    // like.
    m_strTextAtOpen = m_spEditor->GetJoinedValues();

    // Placement: at least the cell, at most 75 % x 65 % of the items area.
    const VXItemRect rcCell = GetEditRect(items, nColumn);
    const VXRect rcItems = GetItemsArea();
    VXSize size = m_spEditor->GetIdealSize();
    size.cx = std::max<int64_t>(size.cx, rcCell.Width());
    size.cy = std::max<int64_t>(size.cy, rcCell.Height());
    // The cap beats the cell size. In an items area of 400 x 200 the limits are 300 and 130, so an
    // ideal width of 350 becomes 300, and so does a cell 380 wide.
    if (size.cx >= rcItems.Width() * kEditableWidthPercent / 100)
        size.cx = rcItems.Width() * kEditableWidthPercent / 100;
    if (size.cy >= rcItems.Height() * kEditableHeightPercent / 100)
        size.cy = rcItems.Height() * kEditableHeightPercent / 100;
    VXItemRect rcEditor{rcCell.left, rcCell.top, rcCell.left + size.cx, rcCell.top + size.cy};
    ScrollRectIntoView(rcEditor.left, rcEditor.top, rcEditor.right, rcEditor.bottom, 3, kEditableScrollMargin);
    // Scrolling can reach MarkDirty, which ends the edit by moving the focus, so the editor may be
    // gone here.
    if (!m_spEditor)
        return 0;
    const VXItemRect rcClient = ToClientRect(rcEditor, 1, 1);
    VXRect rc(static_cast<int>(std::max<int64_t>(rcClient.left, rcItems.left)),
              static_cast<int>(std::max<int64_t>(rcClient.top, rcItems.top)),
              static_cast<int>(std::min<int64_t>(rcClient.right, rcItems.right)),
              static_cast<int>(std::min<int64_t>(rcClient.bottom, rcItems.bottom)));
    HideItemToolTip();
    m_spEditor->ShowAt(rc, true);
    ::UpdateWindow(hWnd);
    return 1;
}

int VXEditableListCtrl::OnEditFrameNotify(VXEditFrame*, int nCode, int nKey)
{
    return OnEditorEvent(nCode, nKey);
}

int VXEditableListCtrl::OnEditorEvent(int nCode, int nKey)
{
    if (!m_spEditor)
        return 0;
    if (nCode == VXEditFrame::c_nCodeKey)
        return OnEditorKey(nKey);
    if (nCode != VXEditFrame::c_nCodeEnded && nCode != VXEditFrame::c_nCodeFocusLeft)
        return 1;
    if (m_bEnding)
        return 1;
    CKeepAlive keep(this);
    // Stays set until the editor is destroyed and the caret reset, because both can cause focus
    // events or MarkDirty calls that would end the edit a second time.
    m_bEnding = 1;
    // Items may have been removed while the editor was open. Only those left may be written to,
    // and with none left the text is dropped.
    PruneItemArray(m_aEditItems);
    const int nReason = m_spEditor->GetEndReason();
    if (!m_aEditItems.empty() && nReason != VXEditFrame::c_nEndCancelled) {
        // The editor's result: for a checked list the value bag, not its edit line.
        const CWString strText = m_spEditor->GetJoinedValues();
        if (strText != m_strTextAtOpen || nReason == VXEditFrame::c_nEndConfirmed) {
            if (CommitEdit(m_aEditItems, m_nEditColumn, strText))
                FlushChanges();
        }
    }
    DestroyEditor();
    SetCaretItem(nullptr, 0, 1);
    m_bEnding = 0;
    m_aEditItems.clear();
    m_nEditColumn = -1;
    ForgetPressedItem();
    // The list takes the focus back unless it went to a window outside the list.
    const HWND hWnd = GetHwnd();
    const HWND hFocus = ::GetFocus();
    if (hWnd && (nCode == VXEditFrame::c_nCodeEnded || !hFocus || hFocus == hWnd || ::IsChild(hWnd, hFocus)))
        ::SetFocus(hWnd);
    return 1;
}

int VXEditableListCtrl::OnEditorKey(int nKey)
{
    VXViewItem* pClicked = m_pClickedItem;
    if (!ValidateItem(pClicked))
        return 1;
    const int nRow = pClicked->m_nVisibleIndex;
    const int nRows = GetItemCount() - GetHiddenCount();
    if (nRows <= 0)
        return 1;
    // Copied because opening the next cell first ends this edit, which sets m_nEditColumn to -1.
    const int nColumn = m_nEditColumn;
    const auto open = [&](int nNewRow) {
        // The clamp lets page keys overshoot: page up by 10 from row 3 asks for row -7 and opens
        // row 0.
        BeginEditItem(GetItemByIndex(std::clamp(nNewRow, 0, nRows - 1)), nColumn, 0);
        return 1;
    };
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    switch (nKey) {
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT: {
        const bool bBack = nKey == VK_LEFT || (nKey == VK_TAB && bShift);
        const int nColumns = std::max(GetEditColumnCount(), 1);
        const int nStartIndex = EditColumnToIndex(nColumn);
        int nIndex = nStartIndex;
        int nCandidateRow = nRow;
        // Walks cell by cell until one can be edited. With 3 columns, Tab from index 2 in row 1
        // goes to index 3, which becomes index 0 of row 2. The guard limits the walk to one round
        // of the table plus a step.
        for (int nGuard = 0; nGuard <= nColumns * nRows; ++nGuard) {
            nIndex += bBack ? -1 : 1;
            if (nIndex < 0) {
                nIndex = nColumns - 1;
                --nCandidateRow;
            } else if (nIndex >= nColumns) {
                nIndex = 0;
                ++nCandidateRow;
            }
            if (nCandidateRow < 0) {
                // Tab leaves the list past its first cell if a previous field is set. The arrow
                // keys, and Tab without such a field, wrap to the last row.
                if (nKey == VK_TAB && m_refPreviousField.GetHwnd()) {
                    ::SetFocus(m_refPreviousField.GetHwnd());
                    return 1;
                }
                nCandidateRow = nRows - 1;
            } else if (nCandidateRow >= nRows) {
                if (nKey == VK_TAB && m_refNextField.GetHwnd()) {
                    ::SetFocus(m_refNextField.GetHwnd());
                    return 1;
                }
                nCandidateRow = 0;
            }
            if (nCandidateRow == nRow && nIndex == nStartIndex)
                return 1;
            VXViewItem* pRowItem = GetItemByIndex(nCandidateRow);
            if (!pRowItem || !CanEdit(VXItemList{pRowItem}, IndexToEditColumn(nIndex)))
                continue;
            // Within the same row null is passed, so an edit of several selected rows keeps all of
            // them.
            BeginEditItem(nCandidateRow == nRow ? nullptr : pRowItem, IndexToEditColumn(nIndex), 0);
            return 1;
        }
        return 1;
    }
    case VK_RETURN:
    case VK_DOWN:
        if (nRow + 1 >= nRows) {
            // On the last row the editor reopens in place, which still commits the text.
            BeginEditItem(nullptr, nColumn, 0);
            return 1;
        }
        return open(nRow + 1);
    case VK_PRIOR:
        return open(nRow - std::max(GetPageRows(), 1));
    case VK_NEXT:
        return open(nRow + std::max(GetPageRows(), 1));
    case VK_HOME:
        return open(0);
    case VK_END:
        return open(nRows - 1);
    case VK_UP:
        if (nRow == 0)
            return 1;
        return open(nRow - 1);
    default:
        return 1;
    }
}

int VXEditableListCtrl::OnClearing()
{
    // Moving the focus ends the edit, so its text is committed while the items still exist.
    if (m_spEditor) {
        if (const HWND hWnd = GetHwnd())
            ::SetFocus(hWnd);
    }
    return VXFindListCtrl::OnClearing();
}

void VXEditableListCtrl::MarkDirty(uint32_t nBits)
{
    // A scroll or column change would leave the editor over the wrong cell, so the edit ends
    // first. The m_bEnding test keeps the closing code's own changes from starting this again.
    if ((nBits & (kDirtyColumns | kDirtyScroll)) && m_spEditor && !m_bEnding)
        OnClearing();
    VXFindListCtrl::MarkDirty(nBits);
}
