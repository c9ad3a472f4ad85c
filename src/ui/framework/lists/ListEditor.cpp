/*
 * Turns user input on a list into calls on a handler that owns the entries, and rebuilds the
 * visible rows when the handler reports a change. Buttons, the popup menu, the Delete key and
 * double clicks meet in ExecuteCommand, which picks the operation by its translated text; dragging
 * calls the handler's Move from DragTo. FillList then reads the entries again, one row for each,
 * so a row index is also an entry index. While it works, the filling flag blocks nested fills and
 * the selection notices they cause. Entry structure comes from levels alone: FindSibling,
 * GetParentIndex and GetSubtreeSize derive it on each call, and nothing is cached between
 * commands.
 */
#include "ui/framework/lists/ListEditor.h"

#include <algorithm>

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/SkinMetrics.h"

namespace {

constexpr const char16_t* kListEditorClassName = u"Vantrel Control Class";
constexpr int kListEditorTextInset = 8;

// The translated text is also the identity of a command: buttons store it, and CanExecute and
// ExecuteCommand compare against it. Both sides must pass the same source string through here, and
// two commands need different translations to be told apart.
CWString ListEditorText(const char16_t* sz)
{
    return Translate(CWString(sz));
}

// Gives a rectangle of zero size at the cursor, in screen coordinates, for commands started by a
// double click, which have no button to anchor to.
VXRect ListEditorCursorAnchor()
{
    POINT pt{};
    ::GetCursorPos(&pt);
    return VXRect(pt.x, pt.y, pt.x, pt.y);
}

} // namespace

// ---------------------------------------------------------------------------------------
// The list

void VXListEditorList::OnCreateChildren()
{
    VXListCtrl::OnCreateChildren();
    SetSeparateCaret(0);
}

// Delete runs the same Remove command as the button. The key is consumed with 1 even when there is
// nothing to remove, so the base list does not see it.
int VXListEditorList::HandleKey(UINT nKey, int bIsChar)
{
    // VK_DELETE is 0x2E, which is also the character code of a period. Without the bIsChar test,
    // typing a period would remove the selected entry.
    if (nKey != VK_DELETE || bIsChar)
        return VXListCtrl::HandleKey(nKey, bIsChar);
    const int nSelected = m_editor.GetSelectedIndex();
    const CWString strRemove = ListEditorText(u"Remove");
    if (m_editor.CanExecute(strRemove, nSelected))
        m_editor.ExecuteCommand(strRemove, m_editor.GetEntryScreenRect(nSelected));
    return 1;
}

// The hint is the same for each entry and each column; only a missing item gets no tooltip.
int VXListEditorList::GetItemToolTipText(VXViewItem* pItem, int, CWString& strText, int)
{
    if (!pItem)
        return 0;
    strText = ListEditorText(u"Drag items to reorder list");
    return 1;
}

// Performs one reordering step at once. The passed items are not used, because DragTo asks the
// list for its dragged items itself; the cursor is converted to client coordinates, which its hit
// test expects.
int VXListEditorList::BeginDrag(const VXItemList&)
{
    POINT pt{};
    ::GetCursorPos(&pt);
    ::ScreenToClient(GetHwnd(), &pt);
    m_editor.DragTo(VXPoint(pt.x, pt.y));
    return 1;
}

void VXListEditorList::OnLButtonDblClk(VXPoint pt)
{
    // The notices sent below can run host commands that close the editor, so the list object is
    // kept alive until this method returns.
    CKeepAlive keep(this);
    int nPart = 0;
    // The hit test comes before the base class call, because handling the double click may refill
    // the list and change what lies under the point.
    const bool bOnItem = HitTest(pt.x, pt.y, &nPart, 0) != nullptr;
    VXListCtrl::OnLButtonDblClk(pt);
    // A double click on no entry activates too: the editor adds there.
    if (!bOnItem && IsWindow())
        SendNotice(kVXListNoticeActivate);
}

// Rebuilds the press record after a drag step, when a refill may have replaced the item that was
// pressed. Null clears it: both flags become 0. The member and the record from Press() must name
// the same item.
void VXListEditorList::SetPressed(VXViewItem* pItem)
{
    m_pPressedItem = pItem;
    VXItemViewPress& press = Press();
    press.pItem = pItem;
    press.nPart = -1;
    press.bWasSelected = pItem && pItem->IsSelected() ? 1 : 0;
    press.bPending = pItem ? 1 : 0;
}

int VXListEditorList::ShowItemMenu(const VXItemList&, POINT)
{
    // The empty rectangle means "no anchor given"; ShowCommandMenu then uses the selected entry
    // instead of the click point.
    m_editor.ShowCommandMenu(VXRect());
    return 1;
}

// ---------------------------------------------------------------------------------------
// Creation and buttons

VXListEditor::VXListEditor() = default;

VXListEditor::~VXListEditor() = default;

bool VXListEditor::Create(VXListEditorHandler* pHandler, const VXWndRef& refParent)
{
    // Stored before the window is created, so that the first fill in OnCreateChildren can already
    // read entries. The editor keeps a plain pointer and does not delete it, so the handler must
    // outlive its use here.
    handler = pHandler;
    if (!VXWnd::CreateWithClass(this, kListEditorClassName, refParent))
        return false;
    const LONG_PTR nExStyle = ::GetWindowLongPtrW(GetHwnd(), GWL_EXSTYLE);
    // Lets dialog keyboard navigation step into the child controls; without this style the Tab key
    // would treat the editor as a single control.
    if (!(nExStyle & WS_EX_CONTROLPARENT))
        ::SetWindowLongPtrW(GetHwnd(), GWL_EXSTYLE, nExStyle | WS_EX_CONTROLPARENT);
    return true;
}

void VXListEditor::OnCreateChildren()
{
    VXContainerWnd::OnCreateChildren();
    m_spList = MakeVXWnd<VXListEditorList>(*this);
    m_spList->SetBorder(1);
    // Commands work on one index from GetSelectedIndex, so the list must not allow several
    // selected entries.
    m_spList->SetSingleSelect(1);
    m_spList->editable = 0;
    if (!m_spList->Create(VXWndRef::FromWnd(this), VXRect(), static_cast<UINT>(NextFreeChildId())))
        return;
    // Report rows without a header: the only column always spans the list.
    m_spList->SetListStyle(m_spList->GetListStyle() | LVS_REPORT | LVS_NOCOLUMNHEADER);
    // This button is kept apart from the buttons vector, so DestroyButtons leaves it alone and the
    // command menu does not list it. LayoutChildren shows it when the column is too low for the
    // separate buttons.
    VXButton* pCommands = MakeButton(ListEditorText(u"Commands..."));
    commandsButton = VXWndRef::FromWnd(pCommands);
    ::ShowWindow(commandsButton.GetHwnd(), SW_HIDE);
    FillList(1, 0);
}

VXButton* VXListEditor::MakeButton(const CWString& strText)
{
    // The base class must be named here: the editor's own AddButton has other parameters and hides
    // the inherited one. The cast gives null if the registered object is not a VXButton.
    return dynamic_cast<VXButton*>(VXContainerWnd::AddButton(strText).GetRegisteredWnd());
}

VXButton* VXListEditor::GetCommandsButton() const
{
    return dynamic_cast<VXButton*>(KitObjectFromHandle(commandsButton.GetHwnd()));
}

// Expects the translated text, as stored by AddButton, and returns the first match. All dividers
// share one text, so a search for it finds only the first.
VXButton* VXListEditor::FindButton(const CWString& strText) const
{
    for (const auto& spEntry : buttons) {
        if (spEntry->text == strText)
            return dynamic_cast<VXButton*>(KitObjectFromHandle(spEntry->button.GetHwnd()));
    }
    return nullptr;
}

void VXListEditor::DestroyButtons()
{
    for (const auto& spEntry : buttons) {
        const HWND hButton = spEntry->button.GetHwnd();
        // The entry leaves the container's child array before its window is destroyed, so the
        // array does not keep a reference to a dead window.
        const int nIndex = FindChild(spEntry->button);
        if (nIndex >= 0)
            children.RemoveAt(nIndex);
        // The object is looked up while the window still exists, because the entry holds only a
        // window reference. Its deletion comes after DestroyWindow and is left to DeleteWhenIdle.
        VXMessageWnd* pKit = KitObjectFromHandle(hButton);
        if (hButton && ::IsWindow(hButton))
            ::DestroyWindow(hButton);
        if (pKit)
            VXMessageWnd::DeleteWhenIdle(pKit);
    }
    buttons.clear();
}

// Replaces the whole set, including buttons a host added earlier, so those must be added again
// afterwards. The order of the calls is also the order in the command menu. allowNesting is read
// here, so it must be set before this call.
void VXListEditor::CreateButtons(int bWithEdit, int bWithPreset, int bShowMoveUp, int bShowMoveDown)
{
    DestroyButtons();
    AddButton(ListEditorText(u"Add..."), 1, 1);
    if (bWithEdit)
        AddButton(ListEditorText(u"Edit..."), 1, 1);
    AddButton(ListEditorText(u"Remove"), 1, 1);
    if (bWithPreset)
        AddButton(ListEditorText(u"Preset"), 1, 1);
    // A divider is an ordinary entry that is not shown in the column; ShowCommandMenu turns it
    // into a separator.
    AddButton(c_pszDivider, 0, 0);
    // Passing 0 for bShowMoveUp or bShowMoveDown keeps the button out of the column only. The
    // entry still exists, so the command stays in the menu.
    AddButton(ListEditorText(u"Move Up"), 0, bShowMoveUp);
    AddButton(ListEditorText(u"Move Down"), 0, bShowMoveDown);
    if (allowNesting) {
        AddButton(c_pszDivider, 0, 0);
        AddButton(ListEditorText(u"Nest"), 0, 1);
        AddButton(ListEditorText(u"Unnest"), 0, 1);
    }
    RecalcLayout(true);
}

void VXListEditor::AddButton(const CWString& strText, int bTopGroup, int bShown)
{
    auto spEntry = std::make_unique<ListEditorButton>();
    spEntry->text = strText;
    spEntry->topGroup = bTopGroup;
    spEntry->shown = bShown;
    spEntry->button = VXWndRef::FromWnd(MakeButton(strText));
    buttons.push_back(std::move(spEntry));
    // The entry must already be in the vector, since UpdateButtonState works by index. This gives
    // a button added after the last fill its right enabled state.
    UpdateButtonState(static_cast<int>(buttons.size()) - 1);
}

// ---------------------------------------------------------------------------------------
// The entries

int VXListEditor::GetCount()
{
    // A missing handler or a negative answer counts as an empty list, so callers can use the
    // result directly as a loop bound.
    return handler ? std::max(handler->GetCount(this), 0) : 0;
}

int VXListEditor::GetLevel(int nIndex)
{
    return handler && nIndex >= 0 && nIndex < GetCount() ? handler->GetLevel(this, nIndex) : 0;
}

// Walks back to the nearest earlier entry with a smaller level. With levels 0, 1, 2, 1, the parent
// of index 3 is 0: index 2 is deeper, index 1 is equal, and index 0 is the first with a smaller
// level. The result is -1 for an invalid index too.
int VXListEditor::GetParentIndex(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return -1;
    const int nLevel = GetLevel(nIndex);
    for (int i = nIndex - 1; i >= 0; --i) {
        if (GetLevel(i) < nLevel)
            return i;
    }
    return -1;
}

// Counts the nested entries without the entry itself. With levels 0, 1, 2, 1, 0, index 0 gives 3,
// index 1 gives 1 and index 4 gives 0.
int VXListEditor::GetSubtreeSize(int nIndex)
{
    const int nCount = GetCount();
    if (nIndex < 0 || nIndex >= nCount)
        return 0;
    const int nLevel = GetLevel(nIndex);
    int nSize = 0;
    while (nIndex + 1 + nSize < nCount && GetLevel(nIndex + 1 + nSize) > nLevel)
        ++nSize;
    return nSize;
}

int VXListEditor::FindSibling(int nIndex, int nDirection, int& nNewIndex)
{
    nNewIndex = -1;
    const int nCount = GetCount();
    if (nIndex < 0 || nIndex >= nCount)
        return -1;
    const int nLevel = GetLevel(nIndex);
    for (int i = nIndex + nDirection; i >= 0 && i < nCount; i += nDirection) {
        const int nOther = GetLevel(i);
        if (nOther > nLevel)
            continue;
        // A smaller level marks the end of the parent's group, so an entry cannot move out of its
        // parent this way.
        if (nOther < nLevel)
            return -1;
        // Moving up lands on the sibling's own index. Moving down, the sibling and its subtree
        // slide up by the moved block. With levels 0, 1, 0, 1, 1, moving index 0 down finds
        // sibling 2 and gives 2 + 2 - 1 = 3: the sibling's three rows come first, then the moved
        // entry.
        nNewIndex = nDirection < 0 ? i : i + GetSubtreeSize(i) - GetSubtreeSize(nIndex);
        return i;
    }
    return -1;
}

int VXListEditor::GetSelectedIndex()
{
    if (!m_spList)
        return -1;
    VXViewItem* pItem = m_spList->GetFirstSelectedItem(0);
    return pItem ? m_spList->GetItemIndex(pItem) : -1;
}

// Yields an empty rectangle when there is no list or no such entry, which ShowCommandMenu also
// reads as "no anchor".
VXRect VXListEditor::GetEntryScreenRect(int nIndex)
{
    VXViewItem* pItem = m_spList && nIndex >= 0 ? m_spList->GetItemByIndex(nIndex) : nullptr;
    if (!pItem)
        return VXRect();
    const VXItemRect rc = m_spList->GetItemRect(pItem, 1, 1, 0);
    POINT aPoints[2] = {{static_cast<LONG>(rc.left), static_cast<LONG>(rc.top)},
                        {static_cast<LONG>(rc.right), static_cast<LONG>(rc.bottom)}};
    ::ClientToScreen(m_spList->GetHwnd(), &aPoints[0]);
    ::ClientToScreen(m_spList->GetHwnd(), &aPoints[1]);
    return VXRect(aPoints[0].x, aPoints[0].y, aPoints[1].x, aPoints[1].y);
}

// With bRefill 0 only the selection and the button states are brought up to date. An nSelect of -1
// keeps the current row on a refill, or row 0 if none was selected; without a refill it leaves the
// selection untouched.
void VXListEditor::FillList(int bRefill, int nSelect)
{
    if (filling || !m_spList)
        return;
    // Selecting a row below can send a selection notice; this flag makes OnReportNotify ignore it
    // and stops a nested call from clearing the rows halfway.
    filling = 1;
    if (bRefill) {
        VXItemViewUpdate update(*m_spList);
        // The selection and the scroll position must be read before the rows are deleted, as both
        // would be lost with them.
        if (nSelect == -1)
            nSelect = std::max(GetSelectedIndex(), 0);
        const int64_t nScrollY = m_spList->GetScrollY();
        m_spList->DeleteAllItems();
        m_spList->DeleteAllColumns();
        m_spList->InsertColumn(ListEditorText(u"Name").GetString(), 0, 0, -1);
        const int nCount = GetCount();
        for (int i = 0; i < nCount; ++i) {
            CWString strText;
            for (int nLevel = GetLevel(i); nLevel > 0; --nLevel)
                strText += indentText;
            // Needs no handler check: without a handler GetCount gives 0 and the loop does not
            // run. The indent is repeated once per level, so level 2 with the default of four
            // spaces puts eight before the text.
            strText += handler->GetText(this, i);
            m_spList->InsertItemWithText(nullptr, strText);
        }
        m_spList->SetScrollPosition(m_spList->GetScrollX(), nScrollY);
    }
    if (nSelect >= 0) {
        if (VXViewItem* pItem = m_spList->GetItemByIndex(nSelect))
            m_spList->SelectItem(pItem, 0, 1, 1, 0);
    }
    // Runs after the selection is set, because CanExecute judges most built-in commands by the
    // selected index.
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
        UpdateButtonState(i);
    filling = 0;
}

// ---------------------------------------------------------------------------------------
// Commands

void VXListEditor::UpdateButtonState(int nEntry)
{
    if (nEntry < 0 || nEntry >= static_cast<int>(buttons.size()))
        return;
    const ListEditorButton& entry = *buttons[static_cast<size_t>(nEntry)];
    if (const HWND hButton = entry.button.GetHwnd())
        ::EnableWindow(hButton, CanExecute(entry.text, GetSelectedIndex()) ? TRUE : FALSE);
}

// Decides for buttons, menu items, the Delete key and double clicks alike. Texts that match no
// built-in command, such as "Preset" or a host's own, are always enabled.
bool VXListEditor::CanExecute(const CWString& strText, int nSelected)
{
    const int nCount = GetCount();
    int nNewIndex = -1;
    if (strText == ListEditorText(u"Add..."))
        return true;
    if (strText == ListEditorText(u"Remove") || strText == ListEditorText(u"Edit..."))
        return nSelected >= 0;
    if (strText == ListEditorText(u"Move Up"))
        return FindSibling(nSelected, -1, nNewIndex) >= 0;
    if (strText == ListEditorText(u"Move Down"))
        return FindSibling(nSelected, 1, nNewIndex) >= 0;
    if (strText == ListEditorText(u"Nest")) {
        // Nesting needs an earlier sibling to become the parent. With levels 0, 1, index 1 is
        // already the first child, because the entry before it is shallower, so the command is
        // refused.
        if (nSelected < 1 || nSelected >= nCount || GetLevel(nSelected - 1) < GetLevel(nSelected))
            return false;
        const int nParent = FindSibling(nSelected, -1, nNewIndex);
        return handler && handler->Nest(this, true, nSelected, nParent, nNewIndex);
    }
    if (strText == ListEditorText(u"Unnest")) {
        if (nSelected < 0 || nSelected >= nCount || GetLevel(nSelected) < 1)
            return false;
        // The new parent is the parent's parent. For an entry at level 1 the inner call finds the
        // top-level parent and the outer one gives -1, which the handler reads as the top level.
        return handler && handler->Nest(this, true, nSelected, GetParentIndex(GetParentIndex(nSelected)), nNewIndex);
    }
    return true;
}

void VXListEditor::ExecuteCommand(const CWString& strText, const VXRect& rcAnchor)
{
    if (!handler)
        return;
    const int nCount = GetCount();
    const int nSelected = GetSelectedIndex();
    const bool bValid = nSelected >= 0 && nSelected < nCount;
    bool bChanged = false;
    int nNewSelection = nSelected;
    // Handler calls may open dialogs or close the editor, so the object is held until the end, and
    // the window is checked again before the refill.
    CKeepAlive keep(this);
    if (strText == ListEditorText(u"Add...")) {
        // Inserts right after the selected entry, or at the end without a selection. The same
        // index is the default new selection, which the handler can overwrite through the
        // reference.
        const int nInsert = nSelected >= 0 ? nSelected + 1 : nCount;
        nNewSelection = nInsert;
        bChanged = handler->Add(this, nInsert, rcAnchor, nNewSelection);
    } else if (strText == ListEditorText(u"Edit...")) {
        if (!bValid)
            return;
        bChanged = handler->Edit(this, nSelected, rcAnchor);
    } else if (strText == ListEditorText(u"Remove")) {
        if (!bValid)
            return;
        bChanged = handler->Remove(this, nSelected, rcAnchor);
        // Counted after the removal, since nested entries may have gone too. Removing index 2 of 3
        // selects min(2, 1) = 1; an emptied list gives -1, raised to 0.
        nNewSelection = std::max(std::min(nSelected, GetCount() - 1), 0);
    } else if (strText == ListEditorText(u"Move Up") || strText == ListEditorText(u"Move Down")) {
        if (!bValid)
            return;
        const int nDirection = strText == ListEditorText(u"Move Up") ? -1 : 1;
        // FindSibling also writes the landing index into nNewSelection. Move receives the
        // sibling's index instead, and the two differ when subtrees are involved.
        const int nTarget = FindSibling(nSelected, nDirection, nNewSelection);
        if (nTarget < 0 || nTarget == nSelected)
            return;
        bChanged = handler->Move(this, nSelected, nTarget);
    } else if (strText == ListEditorText(u"Nest") || strText == ListEditorText(u"Unnest")) {
        if (!bValid)
            return;
        int nUnused = -1;
        // Must compute the same parent as CanExecute, so that the handler performs the change it
        // was asked to test.
        const int nParent = strText == ListEditorText(u"Nest") ? FindSibling(nSelected, -1, nUnused)
                                                               : GetParentIndex(GetParentIndex(nSelected));
        bChanged = handler->Nest(this, false, nSelected, nParent, nNewSelection);
    } else {
        // No index check is made here, so the handler can receive -1 when nothing is selected.
        bChanged = handler->Command(this, nSelected, strText, rcAnchor);
    }
    if (bChanged && GetHwnd())
        FillList(1, nNewSelection);
}

void VXListEditor::ShowCommandMenu(const VXRect& rcAnchor)
{
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(this), nullptr);
    const int nSelected = GetSelectedIndex();
    for (const auto& spEntry : buttons) {
        // Goes through all entries, including those not shown in the column, so suppressed Move
        // commands can still be reached here.
        if (spEntry->text == c_pszDivider)
            pRoot->AddSeparator();
        else
            pRoot->AddItem(c_nMenuId, spEntry->text, CanExecute(spEntry->text, nSelected) ? 0 : kVXMenuDisabled);
    }
    pRoot->AddSeparator();
    // The hint has id 0 while commands share c_nMenuId, so the test at the end cannot take it for
    // a command. With a shared id, the text is what tells the commands apart.
    pRoot->AddItem(0, ListEditorText(u"Drag items to reorder list"), kVXMenuDisabled);
    VXRect rcMenuAnchor = rcAnchor;
    if (rcMenuAnchor == VXRect())
        rcMenuAnchor = GetEntryScreenRect(nSelected);

    CKeepAlive keep(this);
    // The text is copied out, because the chosen item belongs to the menu or the tracking result.
    // If tracking reports destruction, the id stays -1 and nothing runs.
    CWString strChosen;
    int nChosenId = -1;
    if (menuTracker) {
        if (VXMenuItem* pItem = menuTracker(menu, rcMenuAnchor)) {
            nChosenId = pItem->id;
            strChosen = pItem->text;
        }
    } else {
        VXMenuResult result;
        bool bDestroyed = false;
        menu.Track(result, rcMenuAnchor, &bDestroyed);
        if (!bDestroyed) {
            nChosenId = result.m_nId;
            strChosen = result.m_strText;
        }
    }
    if (nChosenId == c_nMenuId && GetHwnd())
        ExecuteCommand(strChosen, rcMenuAnchor);
}

void VXListEditor::OnCommand(UINT nId)
{
    for (const auto& spEntry : buttons) {
        const HWND hButton = spEntry->button.GetHwnd();
        // Buttons are recognised by their child window id. The button's screen rectangle becomes
        // the anchor, so a handler can open its popup next to it.
        if (hButton && static_cast<UINT>(::GetWindowLongPtrW(hButton, GWL_ID)) == nId) {
            RECT rc{};
            ::GetWindowRect(hButton, &rc);
            ExecuteCommand(spEntry->text, VXRect(rc.left, rc.top, rc.right, rc.bottom));
            VXContainerWnd::OnCommand(nId);
            return;
        }
    }
    const HWND hCommands = commandsButton.GetHwnd();
    if (hCommands && static_cast<UINT>(::GetWindowLongPtrW(hCommands, GWL_ID)) == nId) {
        RECT rc{};
        ::GetWindowRect(hCommands, &rc);
        ShowCommandMenu(VXRect(rc.left, rc.top, rc.right, rc.bottom));
    }
    VXContainerWnd::OnCommand(nId);
}

void VXListEditor::OnReportNotify(VXMessageWnd* pSender, UINT nCode)
{
    if (m_spList && pSender == m_spList.get()) {
        if (nCode == kVXListNoticeSelection && !filling) {
            // Changes neither rows nor selection; it only refreshes the button states for the new
            // selection before the handler hears of it.
            FillList(0, -1);
            if (handler)
                handler->OnSelectionChanged(this, GetSelectedIndex());
        } else if (nCode == kVXListNoticeActivate) {
            // The entry under the last mouse press, if any.
            VXViewItem* pPressed = m_spList->Press().pItem;
            // A refill may have deleted the pressed item, so the pointer is used only after the
            // list confirms that it still holds it.
            const bool bOnEntry = pPressed && m_spList->IsItemInTree(pPressed);
            const CWString strCommand = ListEditorText(bOnEntry ? u"Edit..." : u"Add...");
            // This index serves only the CanExecute test; ExecuteCommand reads the selection again
            // for itself.
            const int nIndex = bOnEntry ? m_spList->GetItemIndex(pPressed) : GetSelectedIndex();
            if (CanExecute(strCommand, nIndex))
                ExecuteCommand(strCommand, ListEditorCursorAnchor());
        }
    }
    VXContainerWnd::OnReportNotify(pSender, nCode);
}

void VXListEditor::DragTo(VXPoint ptMouse)
{
    if (!m_spList || !handler)
        return;
    const int nCount = GetCount();
    if (nCount <= 0)
        return;
    int nPart = 0;
    VXViewItem* pUnder = m_spList->HitTest(ptMouse.x, ptMouse.y, &nPart, 0);
    int nTarget = pUnder ? m_spList->GetItemIndex(pUnder) : -1;
    // Outside the rows the target is clamped: above the items area means the first entry, anywhere
    // else the last.
    if (nTarget < 0)
        nTarget = ptMouse.y < m_spList->GetItemsArea().top ? 0 : nCount - 1;
    const VXItemList& aDragged = m_spList->GetDragItems();
    int nSource = aDragged.empty() ? GetSelectedIndex() : m_spList->GetItemIndex(aDragged.front());
    if (nSource < 0)
        return;
    // A target equal to the source gives -1, but no move follows, because the landing index is
    // then smaller than the target and the test below fails.
    const int nDirection = nTarget > nSource ? 1 : -1;
    int nNewIndex = -1;
    const int nDest = FindSibling(nSource, nDirection, nNewIndex);
    // Moves only once the mouse has reached the row where the entry would land. If an entry with
    // one child sits above a sibling with two, the landing index is 3: the mouse on row 2 does
    // nothing yet, on row 3 it moves the entry.
    if (nDest >= 0 && (nDirection > 0 ? nTarget >= nNewIndex : nTarget <= nNewIndex)) {
        CKeepAlive keep(this);
        if (handler->Move(this, nSource, nDest)) {
            FillList(1, nNewIndex);
            nSource = nNewIndex;
        }
    }
    // The handler may have closed the window during Move, so the list is not touched without both
    // windows.
    if (!GetHwnd() || !m_spList->GetHwnd())
        return;
    // The entry stays pressed, so the next move continues the drag one sibling at a time.
    VXViewItem* pSource = m_spList->GetItemByIndex(nSource);
    m_spList->SetPressed(pSource);
}

// ---------------------------------------------------------------------------------------
// Layout and painting

int VXListEditor::GetButtonColumnHeight() const
{
    const int nShown = static_cast<int>(
        std::count_if(buttons.begin(), buttons.end(), [](const auto& sp) { return sp->shown != 0; }));
    // Gaps lie only between buttons: three at a frame height of 20 need 60 + 2 * 2 = 64. The zero
    // case avoids a negative height.
    return nShown == 0 ? 0 : nShown * GetSkinFrameHeight() + c_nButtonGap * (nShown - 1);
}

void VXListEditor::Enable(bool bEnable)
{
    ::EnableWindow(GetHwnd(), bEnable ? TRUE : FALSE);
    // Layout must run again, because LayoutChildren shows or hides the list by the enabled state.
    RecalcLayout(true);
    ::InvalidateRect(GetHwnd(), nullptr, FALSE);
}

void VXListEditor::LayoutChildren(VXLayoutRect& area)
{
    if (!m_spList || !m_spList->GetHwnd())
        return;
    EqualizeAttachedWidths();
    const VXRect rcArea = area.GetArea(1);
    const bool bEnabled = ::IsWindowEnabled(GetHwnd()) != FALSE;
    const int nShowCommand = bEnabled ? SW_SHOW : SW_HIDE;
    for (const auto& spEntry : buttons)
        ::ShowWindow(spEntry->button.GetHwnd(), spEntry->shown ? nShowCommand : SW_HIDE);
    ::ShowWindow(m_spList->GetHwnd(), nShowCommand);

    const int nHeight = GetSkinFrameHeight();
    // Starts one gap below zero because the loop adds a gap per button: three at height 20 give -2
    // + 3 * 22 = 64, the same as GetButtonColumnHeight.
    int nNeeded = -c_nButtonGap;
    int nColumnWidth = 0;
    for (const auto& spEntry : buttons) {
        if (!spEntry->shown)
            continue;
        nNeeded += nHeight + c_nButtonGap;
        nColumnWidth = std::max(nColumnWidth, GetChildIdealWidth(spEntry->button));
    }
    const bool bOverflow = rcArea.Height() < nNeeded;
    if (bOverflow)
        nColumnWidth = GetChildIdealWidth(commandsButton);
    // Caps the column so the list keeps some room. In an area 200 wide, a button wanting 150 gets
    // 120, and the list keeps 200 - 120 - 8 = 72.
    nColumnWidth = std::min(nColumnWidth, static_cast<int>(static_cast<float>(rcArea.Width()) * c_fMaxColumnShare));
    nColumnWidth = std::max(nColumnWidth, 0);
    const VXRect rcColumn(rcArea.right - nColumnWidth, rcArea.top, rcArea.right, rcArea.bottom);
    // The right edge is held at or beyond the left one, so a very narrow area gives a list of zero
    // width, not a negative one.
    const VXRect rcList(rcArea.left, rcArea.top, std::max(rcArea.left, rcColumn.left - c_nColumnGap), rcArea.bottom);

    const auto place = [](const VXWndRef& ref, const VXRect& rc, UINT nFlags) {
        ::SetWindowPos(ref.GetHwnd(), nullptr, rc.left, rc.top, rc.Width(), rc.Height(), nFlags);
    };
    const auto idealHeight = [&](const VXWndRef& ref) {
        const int n = GetChildIdealHeight(ref, nColumnWidth);
        return n > 0 ? n : nHeight;
    };
    if (bOverflow) {
        for (const auto& spEntry : buttons)
            ::ShowWindow(spEntry->button.GetHwnd(), SW_HIDE);
        place(commandsButton,
              VXRect(rcColumn.left, rcColumn.top, rcColumn.right, rcColumn.top + idealHeight(commandsButton)),
              SWP_NOZORDER | SWP_SHOWWINDOW);
    } else {
        ::ShowWindow(commandsButton.GetHwnd(), SW_HIDE);
        int y = rcColumn.top;
        for (const auto& spEntry : buttons) {
            if (!spEntry->shown || !spEntry->topGroup)
                continue;
            const int h = idealHeight(spEntry->button);
            place(spEntry->button, VXRect(rcColumn.left, y, rcColumn.right, y + h), SWP_NOZORDER | SWP_SHOWWINDOW);
            y += h + c_nButtonGap;
        }
        y = rcColumn.bottom;
        // The lower group is stacked upwards in reverse, so it still reads in creation order. With
        // the bottom at 300 and heights of 20, "Move Down" takes 280 to 300 and "Move Up" 258 to
        // 278.
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
            if (!(*it)->shown || (*it)->topGroup)
                continue;
            const int h = idealHeight((*it)->button);
            place((*it)->button, VXRect(rcColumn.left, y - h, rcColumn.right, y), SWP_NOZORDER | SWP_SHOWWINDOW);
            y -= h + c_nButtonGap;
        }
    }
    // Has no SWP_SHOWWINDOW on purpose: the list keeps the visibility chosen above for the enabled
    // state.
    place(VXWndRef::FromWnd(m_spList.get()), rcList, SWP_NOZORDER);
}

// Paints in layers: the optional background painter, then the base class, then a message over both
// when the editor is disabled.
bool VXListEditor::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    if (backgroundPainter)
        backgroundPainter->DrawBackground(*this, dc, rcClient);
    const bool bPainted = VXContainerWnd::PaintContent(dc, rcClient, ptCursor);
    if (::IsWindowEnabled(GetHwnd()))
        return bPainted;
    const HDC hDC = dc.GetDC();
    if (!hDC)
        return bPainted;
    RECT rc{rcClient.left + kListEditorTextInset, rcClient.top + kListEditorTextInset,
            rcClient.right - kListEditorTextInset, rcClient.bottom - kListEditorTextInset};
    // The font and background mode belong to the caller's device context, so the old values are
    // kept and put back after the text is drawn.
    const HGDIOBJ hOldFont = ::SelectObject(hDC, GetFont() ? GetFont() : GetStockObject(DEFAULT_GUI_FONT));
    const int nOldMode = ::SetBkMode(hDC, TRANSPARENT);
    const CWString strText = ListEditorText(u"Not available");
    ::DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rc, DT_WORDBREAK | DT_NOPREFIX);
    ::SetBkMode(hDC, nOldMode);
    ::SelectObject(hDC, hOldFont);
    // The message has been drawn, so the result is true whatever the base class returned.
    return true;
}
