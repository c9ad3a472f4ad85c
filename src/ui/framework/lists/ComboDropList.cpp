/*
 * Shows the rows of a combo box in a popup list and hands the chosen texts back to the box's data.
 * Show runs the popup: GetControlWindow makes and fills the list, GetIdealSize measures it,
 * OnPlaced scrolls to the selection and passes on the opening key, and OnClosed collects the
 * choice and destroys the list. Keys and clicks in the list end it through Close, and the accept
 * flag in the shared data decides whether the choice counts.
 */
#include "ui/framework/lists/ComboDropList.h"

#include <algorithm>

#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/tools/Image.h"
#include "system/tools/Skinning.h"

namespace {

constexpr DWORD kComboDropListStyle = LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER;
constexpr int kComboDropExtraWidth = 16;
constexpr int kComboDropMinChars = 4;
constexpr int kComboDropWidthFactor = 3;

// A skin without a positive width falls back to the system's scroll bar width.
int ComboDropScrollBarWidth()
{
    const CVXSkinning* pSkin = GetSkinning(false);
    const int nSkinWidth = pSkin ? pSkin->GetInt(u"Scrollbar", u"VerticalBackground", -1) : -1;
    return nSkinWidth > 0 ? nSkinWidth : GetSystemMetrics(SM_CXVSCROLL);
}

} // namespace

// ---- VXComboDropList

VXComboDropList::VXComboDropList(VXComboData& data, VXComboPopup& popup) : m_data(data), m_popup(popup)
{
}

VXComboDropList::~VXComboDropList()
{
    MarkDeleting();
    if (IsWindow())
        Destroy();
}

int VXComboDropList::OnItemClick(VXViewItem* pItem, VXPoint pt)
{
    // Closing the popup leads to DestroyList, which gives up the popup's hold on this list, so the
    // object is kept alive until the method has returned.
    CKeepAlive keep(this);
    const int nResult = VXListCtrl::OnItemClick(pItem, pt);
    // The base has handled the click by now, so its selection is in place when the choice is
    // collected. A multi-select list stays open for further ticks.
    if (pItem && !m_data.IsMultiSelect())
        m_popup.Close();
    return nResult;
}

void VXComboDropList::OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags)
{
    switch (nKey) {
    case VK_RETURN:
    case VK_LEFT:
        m_popup.Close();
        return;
    case VK_TAB:
        m_popup.Close();
        // Once the list is gone the box's container moves the focus on.
        if (VXComboBox* pOwner = m_data.GetOwner(); pOwner && pOwner->IsWindow())
            ::PostMessageW(pOwner->GetHwnd(), WM_KEYDOWN, VK_TAB, 0);
        return;
    case VK_ESCAPE:
        // Cleared before Close, because OnClosed reads it and then skips AcceptRows.
        m_data.accept = 0;
        m_popup.Close();
        return;
    case VK_RIGHT:
        if (VXViewItem* pCaret = GetCaretItem(); pCaret && pCaret->GetChildCount() > 0)
            ExpandItem(pCaret, -1, 1);
        return;
    case VK_DELETE:
        if (m_data.GetOwner() && m_data.GetOwner()->historyDeletable) {
            DeleteFocusedEntry();
            return;
        }
        break;
    default:
        break;
    }
    VXListCtrl::OnKeyDown(nKey, nRepeat, nFlags);
}

// Removes the entry from the data and from the list, then selects the row that moved up into its
// place. The data comes first because the text is read from the row. Deleting index 4 of 5 rows
// leaves 4, so min(4, 3) picks the new last row.
void VXComboDropList::DeleteFocusedEntry()
{
    VXViewItem* pCaret = GetCaretItem();
    if (!pCaret)
        pCaret = GetFirstSelectedItem(0);
    if (!pCaret)
        return;
    const int nIndex = GetItemIndex(pCaret);
    m_data.DeleteItemText(pCaret->GetText(0));
    DeleteItem(pCaret);
    const int nCount = GetRoot()->GetChildCount();
    if (nCount == 0)
        return;
    VXViewItem* pNext = GetItemByIndex(std::min(nIndex, nCount - 1));
    SelectItem(pNext, 0, 1, 1);
    SetCaretItem(pNext, 1, 1);
}

// ---- VXComboPopup

VXComboPopup::VXComboPopup() = default;

VXComboPopup::~VXComboPopup()
{
    DestroyList();
}

bool VXComboPopup::Show(VXComboData& data, const VXRect& rcScreen)
{
    m_pData = &data;
    // Arms OnClosed for this run; without it a popup shown a second time would neither collect its
    // choice nor drop its list.
    m_bCollected = false;
    VXComboBox* pOwner = data.GetOwner();
    const HWND hOwner = pOwner ? pOwner->GetHwnd() : nullptr;
    bool bDestroyed = false;
    VXPopupContentHandler::Show(VXWndRef::FromHwnd(hOwner), 0, rcScreen, -1, &bDestroyed);
    // A list that could not be made leaves the box as it was.
    OnClosed();
    // The box may be destroyed while its list is open, so the handle taken at the start is tested
    // again.
    return hOwner && ::IsWindow(hOwner);
}

void VXComboPopup::Close()
{
    VXPopupContentHandler::Close();
}

// Makes the list on the first call and returns the same one until DestroyList. If the window
// cannot be created the list is dropped at once, so the other methods find no list and do nothing.
VXWndRef VXComboPopup::GetControlWindow()
{
    if (m_spList)
        return VXWndRef::FromWnd(m_spList.get());
    if (!m_pData || !m_pData->GetOwner())
        return VXWndRef();
    m_spList = MakeVXWnd<VXComboDropList>(*m_pData, *this);
    VXComboDropList& list = *m_spList;
    if (m_pData->IsMultiSelect())
        list.listViewExStyle = LVS_EX_CHECKBOXES;
    if (!list.CreateWithStyle(VXWndRef::FromWnd(m_pData->GetOwner()), kComboDropListStyle, VXRect(), 0)) {
        m_spList.reset();
        return VXWndRef();
    }
    list.ModifyStyle(WS_VISIBLE, WS_BORDER);
    // Stays at -1 when BuildRows reports no selected row; it then matches no index and nothing is
    // selected.
    int nSelectedRow = -1;
    const std::vector<SVXComboRow> aRows = m_pData->BuildRows(&nSelectedRow);
    VXViewItem* pSelected = nullptr;
    {
        VXItemViewUpdate update(list);
        list.InsertColumn(u"", 0, HDF_LEFT, 100);
        for (size_t i = 0; i < aRows.size(); ++i) {
            VXViewItem* pItem = list.InsertTextItem(static_cast<int>(i), aRows[i].text);
            if (pItem && m_pData->IsMultiSelect())
                list.SetCheck(pItem, aRows[i].checked ? 1 : 0);
            if (static_cast<int>(i) == nSelectedRow)
                pSelected = pItem;
        }
        if (pSelected) {
            list.SelectItem(pSelected, 0, 1, 1);
            list.SetCaretItem(pSelected, 1, 1);
        }
    }
    return VXWndRef::FromWnd(m_spList.get());
}

VXSize VXComboPopup::GetIdealSize()
{
    if (!m_spList || !m_pData)
        return VXSize(0, 0);
    int nWidest = 0;
    for (VXViewItem* pItem = m_spList->GetItemByIndex(0); pItem;
         pItem = m_spList->GetItemByIndex(m_spList->GetItemIndex(pItem) + 1))
        nWidest = std::max(nWidest, static_cast<int>(MeasureText(pItem->GetText(0).View()).cx));
    if (nWidest == 0)
        nWidest = GetAverageCharWidth(nullptr) * kComboDropMinChars;
    // A widest text of 120 and a scroll bar of 17 give 120 + 17 + 16 = 153. A box with a client
    // width of 40 caps that at 3 * 40 = 120.
    int nWidth = nWidest + ComboDropScrollBarWidth() + kComboDropExtraWidth;
    if (VXComboBox* pOwner = m_pData->GetOwner(); pOwner && pOwner->IsWindow())
        nWidth = std::min(nWidth, kComboDropWidthFactor * pOwner->GetClientRect().Width());
    // Rows are laid out in the list's own width: give it the size it will have first.
    const HWND hList = m_spList->GetHwnd();
    ::SetWindowPos(hList, nullptr, 0, 0, nWidth, VXComboDropList::c_nMaxHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    // The list's ideal height leaves out the window border, so the difference between window and
    // client height is added before the cap.
    const int nBorder = m_spList->GetWindowRect().Height() - m_spList->GetClientRect().Height();
    const int nHeight = std::min(m_spList->GetIdealSize().cy + nBorder, VXComboDropList::c_nMaxHeight);
    return VXSize(nWidth, nHeight);
}

void VXComboPopup::OnPlaced()
{
    if (!m_spList || !m_pData)
        return;
    if (VXViewItem* pFirst = m_spList->GetFirstSelectedItem(0))
        m_spList->EnsureItemVisible(pFirst, 0, 0);
    // The key that opened the list goes on to its type-ahead.
    if (m_pData->openKey > 0) {
        // The handle and key are copied first: a key such as Return closes the list, and the
        // messages after it must not depend on the members.
        const HWND hList = m_spList->GetHwnd();
        const auto nKey = static_cast<WPARAM>(m_pData->openKey);
        ::SendMessageW(hList, WM_KEYDOWN, nKey, 0);
        // The key codes of letters equal their capitals, so 'C' is sent on as the character 'c'.
        if (nKey >= 'A' && nKey <= 'Z')
            ::SendMessageW(hList, WM_CHAR, nKey - 'A' + 'a', 0);
        ::SendMessageW(hList, WM_KEYUP, nKey, 0);
    }
}

// A single-select list gives at most one text, a multi-select list the texts of its ticked rows in
// list order. The result is empty when nothing is chosen.
std::vector<CWString> VXComboPopup::GetChosenTexts() const
{
    std::vector<CWString> aChosen;
    if (!m_spList || !m_pData)
        return aChosen;
    if (!m_pData->IsMultiSelect()) {
        if (VXViewItem* pFirst = m_spList->GetFirstSelectedItem(0))
            aChosen.push_back(pFirst->GetText(0));
        return aChosen;
    }
    for (int i = 0;; ++i) {
        VXViewItem* pItem = m_spList->GetItemByIndex(i);
        if (!pItem)
            break;
        if (pItem->GetCheckBits() == 1)
            aChosen.push_back(pItem->GetText(0));
    }
    return aChosen;
}

void VXComboPopup::OnClosed()
{
    if (m_bCollected)
        return;
    // Set before AcceptRows, so that a second call, such as the one at the end of Show, returns at
    // once and the choice is handed over once.
    m_bCollected = true;
    if (m_pData && m_pData->accept && m_spList)
        m_pData->AcceptRows(GetChosenTexts());
    DestroyList();
}

void VXComboPopup::DestroyList()
{
    // Reset before the list goes, so that controlWindow does not outlast the window it refers to.
    controlWindow.Reset();
    m_spList.reset();
}

void InstallVXComboDropDown()
{
    // Each call of the factory makes a new popup, which belongs to the caller.
    SetVXComboPopupFactory([] { return std::make_unique<VXComboPopup>(); });
}
