/*
 * Runs a navigation tree in which an item owns the view info that describes its place, and passes
 * most questions about a place (rename, delete, drag, drop, play) on to that view info. A
 * selection change leads through OnSelectionChanged to OnItemSelected, which shows the view in the
 * active tab; notices about a changed view come back through HandleTreeCommand and move the
 * selection to match. m_bSuppressSelect, m_bSelecting and m_pLastShown keep these two directions
 * from triggering each other. A refill replaces the items, so code that may cause one keeps an
 * item's path or checks IsItemInTree before using a pointer again.
 */
#include "ui/main/tree/HVTreeCtrl.h"
#include "ui/main/tree/TreeHandler.h"

#include <algorithm>
#include <utility>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "library/databases/DatabaseRights.h"
#include "library/organise/BrowserScheme.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFileMap.h"
#include "platform/gdi/Bitmap.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/Image.h"
#include "system/tools/MessageBox.h"
#include "system/tools/SmallIcons.h"
#include "system/tools/Translation.h"
#include "ui/main/editors/ViewTemplatesDlg.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSection.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/transfer/ClipboardHelper.h"
#include "ui/main/transfer/DragSource.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/views/ViewTab.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"

namespace {

// The two answers to an availability query. Both differ from 0, which HandleTreeCommand takes from
// a view info as no answer.
constexpr int kAvailable = 1;
constexpr int kUnavailable = 2;
constexpr int kAutoExpandSettingId = 37;
constexpr int kChangeGroupThreshold = 100;
// The parameter of a rename posted by an item's menu.
constexpr intptr_t kRenameAfterMenu = 1;
constexpr intptr_t kNotifyTreeDeleted = 32;

// The view-info section of the tree's context menu: the first place's own items.
CHVViewInfo* ViewInfoOfData(const VXViewItem* pItem)
{
    // The item data is the raw pointer CreateItem released into the item. A null item gives null,
    // so the result of a lookup can be passed straight in.
    return pItem ? reinterpret_cast<CHVViewInfo*>(pItem->m_nData) : nullptr;
}

} // namespace

// False without a library. A library that has no rights object counts as writable; only one whose
// rights say read-only is refused.
bool IsLibraryWritable()
{
    HVDB* pDatabase = GetHVDB();
    const CDatabaseRights* pRights = pDatabase ? pDatabase->GetDatabaseRights() : nullptr;
    return pDatabase && !(pRights && pRights->IsReadOnly());
}

CHVTreeCtrl::CHVTreeCtrl()
{
    // Several items may be selected at once; CanSelectItems then narrows that to playlists.
    SetSingleSelect(0);
    SetAutoCollapse(0);
    editable = 1;
    clickToEdit = 0;
}

CHVTreeCtrl::~CHVTreeCtrl()
{
    // The window and the items have to go while this destructor runs: after it, virtual calls no
    // longer reach the OnItemRemoved of this class, which deletes the view infos.
    if (VXSkinWnd::GetHwnd() && ::IsWindow(VXSkinWnd::GetHwnd()))
        Destroy();
    // Items that outlive the window still own their view infos.
    DeleteAllItems();
}

// ---------------------------------------------------------------------------------------
// Items

VXViewItem* CHVTreeCtrl::CreateItem(VXViewItem* pParent, std::unique_ptr<CHVViewInfo>& spViewInfo)
{
    VXViewItem* pItem = NewItem(pParent);
    // Ownership has not moved yet. When no item could be made, the caller's pointer still holds
    // the view info.
    if (!pItem || !spViewInfo)
        return pItem;
    pItem->m_strText = spViewInfo->GetDisplayName();
    pItem->m_nImage = GetSmallIconHelper().GetIconIndex(spViewInfo->GetSmallIconImageName());
    // From here on the item owns the view info, until OnItemRemoved takes it back and deletes it.
    pItem->m_nData = reinterpret_cast<VXItemData>(spViewInfo.release());
    return pItem;
}

VXViewItem* CHVTreeCtrl::AddViewInfoItem(VXViewItem* pParent, std::unique_ptr<CHVViewInfo> spViewInfo, bool bExpandable)
{
    if (!spViewInfo)
        return nullptr;
    VXViewItem* pItem = CreateItem(pParent, spViewInfo);
    if (!pItem)
        return nullptr;
    if (!InsertItem(pParent, pItem, kItemInsertLast))
        return nullptr;
    if (bExpandable) {
        SetExpandable(pItem, 1);
        InvalidateItem(pItem);
    }
    return pItem;
}

void CHVTreeCtrl::DrawImage(int nImage, HDC hDC, int x, int y, int nWidth, int nHeight)
{
    // Icons registered since the strip was copied lie beyond its end.
    if (nImage >= 0 && (!m_spIconStrip || (nImage + 1) * m_spIconStrip->GetHeight() > m_spIconStrip->GetWidth()))
        CopyIconStrip();
    // The icons are square cells side by side, so the strip's height is the size of one. A strip
    // 16 high and 160 wide holds icons 0 to 9; icon 10 would need a width of 176.
    const int nSize = m_spIconStrip ? m_spIconStrip->GetHeight() : 0;
    // An icon that even a fresh copy of the strip doesn't hold, or a strip that could not be made,
    // is left to the base class.
    if (nImage < 0 || nSize <= 0 || (nImage + 1) * nSize > m_spIconStrip->GetWidth())
        return CKeyedTreeListCtrl::DrawImage(nImage, hDC, x, y, nWidth, nHeight);
    // The constant alpha of 255 leaves the transparency to the pixels' own alpha, which AlphaBlend
    // expects to be premultiplied into the colours.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(hDC, x, y, nWidth, nHeight, m_spIconStrip->GetDC(), nImage * nSize, 0, nSize, nSize, blend);
}

void CHVTreeCtrl::CopyIconStrip()
{
    std::unique_ptr<CVXImage> spStrip = CreateVXImage();
    // A strip that failed to copy is dropped rather than kept half done. DrawImage tests
    // m_spIconStrip and can do without it.
    if (spStrip && !GetSmallIconHelper().CopyIconStrip(*spStrip))
        spStrip.reset();
    m_spIconStrip = MakePaintImage(spStrip.get());
}

void CHVTreeCtrl::OnItemRemoved(VXViewItem* pItem)
{
    // Takes the view info back from the item. It is deleted when this method returns, after the
    // base class has handled the removal with the item data already cleared.
    std::unique_ptr<CHVViewInfo> spOwned(ViewInfoOfData(pItem));
    pItem->m_nData = 0;
    // A pointer left behind could match a new item made at the same address, and
    // OnSelectionChanged would then take that item for the one already shown.
    if (pItem == m_pLastShown)
        m_pLastShown = nullptr;
    CKeyedTreeListCtrl::OnItemRemoved(pItem);
}

CHVViewInfo* CHVTreeCtrl::ViewInfoOfItem(VXViewItem* pItem) const
{
    // Null stands for the focused item. The tree check guards against pointers kept from before a
    // refill, which ViewInfoOfData alone would follow.
    if (!pItem)
        pItem = GetFocusedItem();
    return IsItemInTree(pItem) ? ViewInfoOfData(pItem) : nullptr;
}

// The caret wins over the selection. The commands that act on one item go by this, so code that
// selects an item for them moves the caret as well.
VXViewItem* CHVTreeCtrl::GetFocusedItem() const
{
    if (VXViewItem* pCaret = GetCaretItem())
        return pCaret;
    return GetFirstSelectedItem(0);
}

// The pointers still belong to the items and are good only until those are removed. With nothing
// selected the focused item stands in; items without a view info are skipped, so the result can be
// empty.
void CHVTreeCtrl::SelectedViewInfos(std::vector<CHVViewInfo*>& apViewInfos) const
{
    apViewInfos.clear();
    VXItemList items;
    GetSelectedItems(items);
    if (items.empty())
        if (VXViewItem* pFocused = GetFocusedItem())
            items.push_back(pFocused);
    for (VXViewItem* pItem : items)
        if (CHVViewInfo* pViewInfo = ViewInfoOfData(pItem))
            apViewInfos.push_back(pViewInfo);
}

void CHVTreeCtrl::ResetItem(VXViewItem* pItem)
{
    ResetItemChildren(pItem);
}

// The answer 0 means that the view has no place in the tree: FindItem then gives null, and
// SelectViewInfo and SelectCurrentViewItem leave the selection as it is.
int CHVTreeCtrl::GetTreePath(const CHVViewInfo&, CWStringArray& aNames)
{
    aNames.RemoveAll();
    return 0;
}

VXViewItem* CHVTreeCtrl::FindItem(const CHVViewInfo& viewInfo)
{
    CWStringArray aNames;
    if (!GetTreePath(viewInfo, aNames))
        return nullptr;
    return FindItemByNames(aNames);
}

VXViewItem* CHVTreeCtrl::FindItemByNames(const CWStringArray& aNames)
{
    VXViewItem* pItem = GetRoot();
    for (int i = 0; i < aNames.GetCount() && pItem; ++i) {
        // Children may be filled in only when their parent opens, so an item without any is
        // expanded before its children are searched. The root is searched as it stands.
        if (pItem != GetRoot() && pItem->GetChildCount() == 0)
            ExpandItem(pItem, 1, 0);
        pItem = FindChildByText(pItem, aNames[i]);
    }
    // An empty list of names ends at the root, which counts as nothing found.
    return pItem == GetRoot() ? nullptr : pItem;
}

int CHVTreeCtrl::SelectViewInfo(const CHVViewInfo& viewInfo)
{
    VXViewItem* pItem = FindItem(viewInfo);
    if (!pItem)
        return 0;
    SelectItem(pItem, 0, 1, 1);
    SetCaretItem(pItem, 1, 1);
    return 1;
}

// Builds the text from the item upwards, putting each parent in front: "Live", then "Rock\Live",
// then "Music\Rock\Live". The root is left out. SelectLocation and GetLocationFiles take the same
// form apart again.
CWString CHVTreeCtrl::GetItemLocation(const VXViewItem* pItem) const
{
    CWString strLocation;
    for (; pItem && pItem != GetRoot(); pItem = GetParentItem(pItem))
        strLocation = strLocation.IsEmpty() ? pItem->GetText(0) : pItem->GetText(0) + u"\\" + strLocation;
    return strLocation;
}

// Empty parts are dropped, so "Music\Rock\" and "Music\Rock" lead to the same item.
int CHVTreeCtrl::SelectLocation(const CWString& strLocation)
{
    CWStringArray aNames;
    (void)aNames.Split(strLocation.View(), u"\\", false, ESplitEmpty::DropAll);
    VXViewItem* pItem = aNames.GetCount() > 0 ? FindItemByNames(aNames) : nullptr;
    if (!pItem)
        return 0;
    SelectItem(pItem, 0, 1, 1);
    SetCaretItem(pItem, 1, 1);
    return 1;
}

int CHVTreeCtrl::GetLocationFiles(const CWString& strLocation, CMediaInfoArray& files)
{
    CWStringArray aNames;
    (void)aNames.Split(strLocation.View(), u"\\", false, ESplitEmpty::DropAll);
    VXViewItem* pItem = aNames.GetCount() > 0 ? FindItemByNames(aNames) : nullptr;
    // An empty location, or one the tree doesn't have, falls back to the first selected item, so
    // the files may come from another place than the one asked for.
    if (!pItem)
        pItem = GetNextSelectedItem(nullptr, 1);
    CHVViewInfo* pViewInfo = pItem ? ViewInfoOfData(pItem) : nullptr;
    if (!pViewInfo)
        return 0;
    HVDB* pDatabase = GetHVDB();
    // The smartlists are invalidated before the place is read, so that GetFiles doesn't answer
    // from their earlier results.
    if (CPlaylistsExDB* pPlaylists = pDatabase ? pDatabase->GetPLDB() : nullptr)
        (void)pPlaylists->InvalidateSmartlists();
    return pViewInfo->GetFiles(files, nullptr, -1);
}

// ---------------------------------------------------------------------------------------
// Selection

int CHVTreeCtrl::CanSelectItems(const VXItemList& items)
{
    // The rule applies to the selection as it would become: the new items joined with those
    // already selected, each counted once.
    VXItemList all(items);
    for (VXViewItem* p = GetNextSelectedItem(nullptr, 1); p; p = GetNextSelectedItem(p, 1))
        if (std::find(all.begin(), all.end(), p) == all.end())
            all.push_back(p);
    if (all.size() <= 1)
        return 1;
    // A single item of any kind was let through above. Beyond that every item must be a playlist:
    // adding a second playlist to a selected one passes, adding an item of another kind refuses
    // the whole selection.
    return std::all_of(all.begin(), all.end(),
                       [](VXViewItem* p) {
                           const CHVViewInfo* pViewInfo = ViewInfoOfData(p);
                           return pViewInfo && pViewInfo->GetKind() == eViewKindPlaylist;
                       })
               ? 1
               : 0;
}

int CHVTreeCtrl::AllowSelect(VXViewItem* pItem, int bSelect, intptr_t nExtra)
{
    // Kept for OnSelectionChanged, which hands the value to OnItemSelected and clears it again.
    // Deselecting leaves it alone, so the old item's removal from the selection can't overwrite
    // it.
    if (bSelect)
        m_nSelectFlags = nExtra;
    return CKeyedTreeListCtrl::AllowSelect(pItem, bSelect, nExtra);
}

int CHVTreeCtrl::OnSelectionChanged()
{
    const int nResult = CKeyedTreeListCtrl::OnSelectionChanged();
    VXViewItem* pItem = GetFirstSelectedItem(1);
    // The same item is shown again only when it carries the reselect flag. An empty selection
    // resets m_pLastShown to null, so choosing the former item afterwards does show it.
    if (pItem != m_pLastShown || (pItem && pItem->HasFlag(kItemReselect))) {
        // Recorded even when showing is suppressed; otherwise the next change would show a view
        // for a selection that was only meant to follow along.
        m_pLastShown = pItem;
        if (pItem && !m_bSuppressSelect && m_bSelectShowsView)
            OnItemSelected(pItem, m_nSelectFlags);
    }
    // Cleared so that a later selection made by code doesn't inherit the flags of this one.
    m_nSelectFlags = 0;
    return nResult;
}

int CHVTreeCtrl::OnItemSelected(VXViewItem* pItem, intptr_t nFlags)
{
    if (!m_bSelectShowsView || m_bSuppressSelect || !IsItemInTree(pItem))
        return 0;
    CHVViewInfo* pViewInfo = ViewInfoOfData(pItem);
    if (!pViewInfo)
        return 0;
    // A place may name another view to be shown in its stead. The member owns that view info until
    // the end of this method, so pShown stays valid whichever of the two it points to.
    m_spRedirect = pViewInfo->GetSelectionTarget(m_nSelectionCode);
    const bool bRedirected = m_spRedirect != nullptr;
    CHVViewInfo* pShown = bRedirected ? m_spRedirect.get() : pViewInfo;
    int nResult = 0;
    if (pShown->CanShowView()) {
        CLogScope scope(eLogGeneral, u"CHVTreeCtrl::OnItemSelected");
        scope.Log(u"Showing %s", pShown->GetDisplayName().GetString());
        BeginSelecting();
        // While this is set, HandleTreeCommand ignores notices that the view changed, since they
        // come from the very selection being carried out here.
        m_bSelecting = 1;
        if (CHVViewTab* pTab = GetActiveViewTab())
            nResult = CHVViewTabView::Of(*pTab).ShowViewInfo(*pShown, 0, (nFlags & 1) != 0);
        m_bSelecting = 0;
        EndSelecting();
        // Showing a view can refill the tree and delete this item together with its view info, so
        // pShown is used again only if the item is still there.
        if (IsItemInTree(pItem)) {
            if (!pShown->AfterShown())
                nResult = 0;
            // Posted rather than sent: it arrives after m_bSelecting is cleared, and the tree can
            // then move its selection to the place that is really shown.
            if (bRedirected && VXSkinWnd::GetHwnd())
                ::PostMessageW(VXSkinWnd::GetHwnd(), WM_HVCOMMAND, kTreeNoticeViewChanged, 0);
        }
    }
    m_spRedirect.reset();
    return nResult;
}

void CHVTreeCtrl::SelectCurrentViewItem()
{
    CHVViewInfo* pCurrent = GetCurrentViewInfo();
    if (!pCurrent)
        return;
    // The old value is put back at the end instead of 0, because Repopulate may already have
    // suppressed showing when this runs within its refill.
    const int bSuppress = m_bSuppressSelect;
    m_bSuppressSelect = 1;
    if (VXViewItem* pItem = FindItem(*pCurrent)) {
        SelectItem(pItem, 0, 1, 1);
        SetCaretItem(pItem, 1, 1);
        // Marks the item as shown already, so that a later selection notice for it doesn't load
        // the view again.
        m_pLastShown = pItem;
    }
    m_bSuppressSelect = bSuppress;
}

void CHVTreeCtrl::Repopulate()
{
    // The refill makes new items: the caret goes back to its place, so that a menu opened on a
    // place before a library change still acts on that place.
    const VXViewItem* pCaret = GetCaretItem();
    // Kept as a path because the refill deletes the item the caret pointer refers to.
    const CWString strCaretPath = pCaret ? GetItemPath(pCaret) : CWString();
    const int bSuppress = m_bSuppressSelect;
    m_bSuppressSelect = 1;
    Refill();
    if (strCaretPath.IsNotEmpty())
        if (VXViewItem* pItem = FindItemByPath(strCaretPath))
            SetCaretItem(pItem, 1, 0);
    m_bSuppressSelect = bSuppress;
}

int CHVTreeCtrl::OnRefillItemsRestored()
{
    // The selection follows the view on display rather than the items selected before the refill.
    SelectCurrentViewItem();
    return 1;
}

int CHVTreeCtrl::CanAutoExpand(VXViewItem* pItem)
{
    if (!GetSettingsHelper().GetById(kAutoExpandSettingId))
        return 0;
    const CHVViewInfo* pViewInfo = ViewInfoOfData(pItem);
    // Items without a view info may open; the others decide for themselves.
    return !pViewInfo || pViewInfo->AllowsTreeSelection(1) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Activation, tooltips, rename, drag and menu

int CHVTreeCtrl::OnItemActivate(VXViewItem* pItem, VXPoint)
{
    CHVViewInfo* pViewInfo = ViewInfoOfData(pItem);
    if (!pViewInfo)
        return 0;
    pViewInfo->Play();
    if (VXSkinWnd::GetHwnd() && ::IsWindowVisible(VXSkinWnd::GetHwnd()))
        ::InvalidateRect(VXSkinWnd::GetHwnd(), nullptr, FALSE);
    return 1;
}

bool CHVTreeCtrl::Create(const VXWndRef& refParent, const VXRect& rc, UINT nId)
{
    if (!CKeyedTreeListCtrl::Create(refParent, rc, nId))
        return false;
    EnableItemToolTips(1);
    return true;
}

int CHVTreeCtrl::GetItemToolTipText(VXViewItem* pItem, int, CWString& strText, int)
{
    return GetItemTooltip(pItem, strText);
}

int CHVTreeCtrl::GetItemTooltip(VXViewItem* pItem, CWString& strText)
{
    const CHVViewInfo* pViewInfo = ViewInfoOfData(pItem);
    strText = pViewInfo ? pViewInfo->GetTooltip() : CWString();
    return strText.IsEmpty() ? 0 : 1;
}

bool CHVTreeCtrl::CanRenameItem(VXViewItem* pItem) const
{
    const CHVViewInfo* pViewInfo = ViewInfoOfData(pItem);
    // A count of 0 passes too, because the caret alone can name the item. With several items
    // selected the answer is no, as a rename takes a single item. A null item gives false.
    return pViewInfo && GetSelectedCount(0) <= 1 && IsLibraryWritable() && pViewInfo->CanRename();
}

bool CHVTreeCtrl::CanDeleteItem(VXViewItem* pItem) const
{
    const CHVViewInfo* pViewInfo = ViewInfoOfData(pItem);
    return pViewInfo && GetSelectedCount(0) <= 1 && IsLibraryWritable() && pViewInfo->CanDelete();
}

int CHVTreeCtrl::CanEdit(const VXItemList& items, int)
{
    return items.size() == 1 && CanRenameItem(items.front()) ? 1 : 0;
}

CWString CHVTreeCtrl::GetEditText(VXViewItem* pItem, int)
{
    const CHVViewInfo* pViewInfo = ViewInfoOfData(pItem);
    return pViewInfo ? pViewInfo->GetRenameText() : CWString();
}

int CHVTreeCtrl::CommitEdit(const VXItemList& items, int, const CWString& strText)
{
    VXViewItem* pItem = items.size() == 1 ? items.front() : nullptr;
    CHVViewInfo* pViewInfo = ViewInfoOfData(pItem);
    if (!pViewInfo || !pViewInfo->Rename(strText))
        return 0;
    // The text is read back from the view info, which may show the new name in another form than
    // the one typed.
    pItem->m_strText = pViewInfo->GetDisplayName();
    InvalidateItem(pItem);
    if (pItem != GetFocusedItem())
        return 1;
    // Asked before the view is shown, since showing it can remove the item and delete pViewInfo
    // with it.
    const bool bRepopulate = pViewInfo->RefreshTreeAfterRename() != 0;
    // The renamed place shows again under its new name.
    m_pLastShown = nullptr;
    OnItemSelected(pItem, 0);
    if (bRepopulate)
        Repopulate();
    return 1;
}

int CHVTreeCtrl::RenameFocusedItem()
{
    VXViewItem* pItem = GetFocusedItem();
    if (!pItem || !CanRenameItem(pItem))
        return 0;
    if (IsMenuShowing()) {
        // The item's menu and the list settle the focus as they close, which would end an editor
        // opened now: it opens once they have.
        m_strRenameAfterMenu = GetItemPath(pItem);
        ::PostMessageW(VXSkinWnd::GetHwnd(), WM_HVCOMMAND, kTreeCmdRename, kRenameAfterMenu);
        return 1;
    }
    return BeginEditItem(pItem, 0, 0);
}

int CHVTreeCtrl::RenameItemAfterMenu()
{
    // The stored path serves one request and is emptied as it is taken. The item is looked up and
    // checked anew, because the tree or the library's rights may have changed while the menu
    // closed.
    VXViewItem* pItem = FindItemByPath(std::exchange(m_strRenameAfterMenu, CWString()));
    return pItem && CanRenameItem(pItem) ? BeginEditItem(pItem, 0, 0) : 0;
}

// All or nothing: one item that can't be dragged cancels the drag for the whole selection.
int CHVTreeCtrl::BeginDrag(const VXItemList& items)
{
    std::vector<const CHVViewInfo*> apViewInfos;
    for (VXViewItem* pItem : items) {
        const CHVViewInfo* pViewInfo = ViewInfoOfData(pItem);
        if (!pViewInfo || !pViewInfo->CanDrag())
            return 0;
        apViewInfos.push_back(pViewInfo);
    }
    if (apViewInfos.empty())
        return 0;
    if (CDragDropHelper* pPayload = GetDragPayload())
        BeginTreeItemsDrag(*pPayload, apViewInfos.data(), static_cast<int>(apViewInfos.size()), VXSkinWnd::GetHwnd());
    return 1;
}

int CHVTreeCtrl::ShowItemMenu(const VXItemList&, POINT ptScreen)
{
    std::vector<CHVViewInfo*> apViewInfos;
    SelectedViewInfos(apViewInfos);
    if (apViewInfos.empty())
        return 1;
    // A clone, so the context stays valid even if a command chosen from the menu refills the tree
    // and deletes the item's own view info.
    SetContextViewInfo(apViewInfos.front()->Clone());
    {
        // The inner block destroys the menu before the context view info is taken away from it.
        CHVMenu menu(1, 1, VXWndRef::FromHwnd(VXSkinWnd::GetHwnd()));
        if (menu.AddSection(CWString(), MakeTreeItemSection(apViewInfos)))
            menu.TrackAtPoint(1, ptScreen.x, ptScreen.y);
    }
    SetContextViewInfo(nullptr);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Drops

CHVViewInfo* CHVTreeCtrl::ViewInfoOfTransferTarget() const
{
    // A drag over blank space has no target: the current item is only where the last one was.
    if (IsDragOver())
        return GetDragItem() ? ViewInfoOfItem(GetDragItem()) : nullptr;
    // Without a drag, as in a paste, the focused item is the target.
    return ViewInfoOfItem(nullptr);
}

int CHVTreeCtrl::FillTransferChoices(CTransferData& transfer)
{
    CHVViewInfo* pViewInfo = ViewInfoOfTransferTarget();
    // A reset payload already offers Move and Copy. They are cleared first so that the view info,
    // or the base class after it, offers only its own actions.
    transfer.ClearActions();
    if (!pViewInfo || !pViewInfo->GetDropChoices(transfer))
        return CKeyedTreeListCtrl::FillTransferChoices(transfer);
    return 1;
}

int CHVTreeCtrl::GetDropFileMode(CTransferData& transfer)
{
    const CHVViewInfo* pViewInfo = ViewInfoOfTransferTarget();
    return pViewInfo ? pViewInfo->GetDropFileMode() : CKeyedTreeListCtrl::GetDropFileMode(transfer);
}

int CHVTreeCtrl::ConfirmTransfer(CTransferData& transfer)
{
    CHVViewInfo* pViewInfo = ViewInfoOfTransferTarget();
    return pViewInfo ? pViewInfo->ConfirmDrop(transfer) : CKeyedTreeListCtrl::ConfirmTransfer(transfer);
}

int CHVTreeCtrl::ExecuteTransfer(CTransferData& transfer)
{
    CHVViewInfo* pViewInfo = ViewInfoOfTransferTarget();
    if (!pViewInfo)
        return 0;
    // A query only asks whether the drop would work, so it leaves before the busy display, the
    // change group and the messages.
    if (transfer.m_bQuery)
        return pViewInfo->Drop(transfer);
    transfer.ShowBusy(VXSkinWnd::GetHwnd(), Translate(u"Working..."));
    HVDB* pDatabase = GetHVDB();
    CMediaFileMap* pFiles = pDatabase ? pDatabase->GetFileMap() : nullptr;
    // Gathers the file changes of the drop into one group. Only a group opened here is closed
    // here, so a refused BeginChangeGroup is left alone.
    const bool bGroup = pFiles && pFiles->BeginChangeGroup();
    const int nResult = pViewInfo->Drop(transfer);
    // Closed whether or not the drop succeeded, and before the message box, so the group doesn't
    // stay open while the user reads.
    if (bGroup)
        pFiles->ConfirmChangeGroup(kChangeGroupThreshold);
    if (!nResult)
        ShowMessageBox(transfer.GetErrorMessage(), Translate(u"Information"));
    else if (transfer.m_nRefresh != 0)
        PostHVCommandArgs(kTreeCmdRefresh);
    return nResult;
}

// ---------------------------------------------------------------------------------------
// Commands

void CHVTreeCtrl::OnSetFocus(const VXWndRef& refLosing)
{
    CKeyedTreeListCtrl::OnSetFocus(refLosing);
    if (CHVRouter* pRouter = GetRouter())
        pRouter->SetGlobalFocusedWindow(VXSkinWnd::GetHwnd(), true);
}

LRESULT CHVTreeCtrl::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    return HandleTreeCommand(static_cast<int>(wParam), static_cast<intptr_t>(lParam));
}

int CHVTreeCtrl::HandleTreeCommand(int nCode, intptr_t nParam)
{
    // Taken before the focused view info is asked: this rename belongs to the stored path, not to
    // whatever has the focus by now.
    if (nCode == kTreeCmdRename && nParam == kRenameAfterMenu)
        return RenameItemAfterMenu();
    VXViewItem* pFocused = GetFocusedItem();
    // The focused place has the first say on commands and queries alike; any answer but 0 ends the
    // matter.
    if (CHVViewInfo* pViewInfo = ViewInfoOfData(pFocused))
        if (const int nAnswer = pViewInfo->HandleCommand(nCode, nParam))
            return nAnswer;
    // A negative code asks whether the command of that number is available: -kTreeCmdPaste asks
    // about paste, kTreeCmdPaste does it.
    if (nCode < 0)
        return QueryEditCommand(-nCode);
    switch (nCode) {
    case kTreeCmdCopy:
    case kTreeCmdCut:
    case kTreeCmdPaste:
    case kTreeCmdDelete:
    case kTreeCmdRename:
        return RunEditCommand(nCode);
    case kTreeCmdNewDiscFolder:
        return NewDiscFolder();
    case kTreeCmdNewExplorerFolder:
        return NewExplorerFolder();
    case kTreeCmdImportFolder:
        return ImportExplorerFolder();
    case kTreeCmdSelectAndRip:
        // Selected first, because the rip command is only posted and finds the new selection when
        // it runs.
        if (pFocused)
            SelectItem(pFocused, 0, 1, 1);
        PostHVCommandArgs(kTreeCmdRipCD);
        return 1;
    case kTreeCmdExpandAll:
        return ExpandAllItems(nParam);
    case kTreeCmdResetSchemes:
        return ResetViewSchemes();
    case kTreeCmdAddLibraryView:
        return AddLibraryViewHere();
    case kTreeNoticeViewChanged:
    case kTreeNoticeViewAreaUpdating:
        // A notice caused by the tree's own selection is skipped; any other moves the selection to
        // the current view without showing it again.
        if (m_bSelectShowsView && !m_bSelecting)
            SelectCurrentViewItem();
        return 0;
    case kTreeNotice34005:
        return 1;
    case kTreeNoticeUpdateView:
    case kTreeNoticeSettingsApplied:
        // Other changes leave the tree as it is; a refill is costly and replaces every item.
        if (m_bSelectShowsView && (nParam & kTreeContentsBit))
            Repopulate();
        return 0;
    case kTreeNoticeCollectPanes:
        // The parameter is the address of the caller's vector, so this code has to be sent and not
        // posted: the vector must outlive the call.
        if (auto* pWindows = reinterpret_cast<std::vector<HWND>*>(nParam))
            pWindows->push_back(VXSkinWnd::GetHwnd());
        return 0;
    default:
        return OnCommand(nCode, nParam);
    }
}

// Takes the code as a positive number. Where the question goes on to OnPasteCommand or OnCommand
// it is negated again, so that it is still read as a query there.
int CHVTreeCtrl::QueryEditCommand(int nCode)
{
    VXViewItem* pFocused = GetFocusedItem();
    const CHVViewInfo* pViewInfo = ViewInfoOfData(pFocused);
    switch (nCode) {
    case kTreeCmdExpandAll:
        return VXSkinWnd::GetHwnd() && ::IsWindowVisible(VXSkinWnd::GetHwnd()) ? kAvailable : kUnavailable;
    case kTreeCmdNewExplorerFolder:
    case kTreeCmdImportFolder:
        return FocusedExplorerFolder().IsNotEmpty() ? kAvailable : kUnavailable;
    case kTreeCmdDelete:
        return CanDeleteItem(pFocused) ? kAvailable : kUnavailable;
    case kTreeCmdRename:
        return CanRenameItem(pFocused) ? kAvailable : kUnavailable;
    case kTreeCmdPaste:
        return OnPasteCommand(-kTreeCmdPaste, 1);
    case kTreeCmdCopy:
    case kTreeCmdCut: {
        std::vector<CHVViewInfo*> apViewInfos;
        SelectedViewInfos(apViewInfos);
        // The test for an empty list is needed because all_of is true for no items. Like
        // CopyItems, it wants every item to allow dragging.
        const bool bCanDrag = !apViewInfos.empty() && std::all_of(apViewInfos.begin(), apViewInfos.end(),
                                                                  [](const CHVViewInfo* p) { return p->CanDrag(); });
        return bCanDrag ? kAvailable : kUnavailable;
    }
    case kTreeCmdEditView: {
        const auto* pLibrary = dynamic_cast<const CHVLibraryViewInfo*>(pViewInfo);
        return pLibrary && pLibrary->GetDepth() >= 2 && pLibrary->EndsAtScheme() ? kAvailable : kUnavailable;
    }
    default:
        return OnCommand(-nCode, 0);
    }
}

int CHVTreeCtrl::RunEditCommand(int nCode)
{
    switch (nCode) {
    case kTreeCmdCopy:
        return CopyItems(false);
    case kTreeCmdCut:
        return CopyItems(true);
    case kTreeCmdPaste:
        return OnPasteCommand(kTreeCmdPaste, 1);
    case kTreeCmdDelete:
        return DeleteFocusedItem();
    case kTreeCmdRename:
        return RenameFocusedItem();
    default:
        return 0;
    }
}

int CHVTreeCtrl::CopyItems(bool bCut)
{
    std::vector<CHVViewInfo*> apViewInfos;
    SelectedViewInfos(apViewInfos);
    if (apViewInfos.empty())
        return 0;
    std::vector<const CHVViewInfo*> apConst;
    for (CHVViewInfo* pViewInfo : apViewInfos) {
        // One item that can't be dragged stops the whole copy, and the clipboard keeps what it
        // had.
        if (!pViewInfo->CanDrag())
            return 0;
        apConst.push_back(pViewInfo);
    }
    CHVToolsCore* pTools = GetToolsCore();
    auto* pClipboard = pTools ? dynamic_cast<CClipboardHelper*>(pTools->GetClipboard()) : nullptr;
    // The last argument is true for a copy and false for a cut. Without a clipboard helper of the
    // expected class nothing is done and the answer is 0.
    return pClipboard ? pClipboard->CopyTreeItems(apConst.data(), static_cast<int>(apConst.size()), !bCut) : 0;
}

int CHVTreeCtrl::DeleteFocusedItem()
{
    VXViewItem* pItem = GetFocusedItem();
    // CanDeleteItem is false for an item without a view info, so the call on the pointer after it
    // is sound.
    if (!CanDeleteItem(pItem) || !ViewInfoOfData(pItem)->Delete())
        return 0;
    // Deleting the place may already have refilled the tree or removed the item, so it is removed
    // here only if it is still present.
    if (IsItemInTree(pItem))
        DeleteItem(pItem);
    PostHVCommandArgs(kTreeNoticeUpdateView, kNotifyTreeDeleted);
    return 1;
}

int CHVTreeCtrl::ExpandAllItems(intptr_t nParam)
{
    if (ExpandAll(nParam != 0 ? 1 : 0))
        return 1;
    return OnCommand(kTreeCmdExpandAll, nParam);
}

int CHVTreeCtrl::NewDiscFolder()
{
    VXViewItem* pItem = GetFocusedItem();
    const CHVViewInfo* pViewInfo = ViewInfoOfData(pItem);
    const SHVTreeDiscLayout& layout = GetTreeDiscLayout();
    if (!pViewInfo || pViewInfo->GetKind() != eViewKindDisc || pViewInfo->HasNoDrive() || !layout.fnAddFolder)
        return 0;
    SelectItem(pItem, 0, 1, 1);
    // Opened before the name is chosen, so the children already there are loaded and
    // MakeUniqueChildText can avoid their names.
    ExpandItem(pItem, 1, 0);
    const CWString strName = MakeUniqueChildText(kNewFolderName, pItem);
    std::unique_ptr<CHVViewInfo> spFolder = MakeViewInfoOfKind(eViewKindDisc);
    if (!spFolder)
        return 0;
    // The new view info is built before the layout changes, since that change may delete the
    // parent's view info. Paths end in "/": "Music/" and the name "Live" give "Music/Live/".
    spFolder->SetString(u"Drive", pViewInfo->GetDrive());
    spFolder->SetString(u"Path", pViewInfo->GetPath() + strName + u"/");
    // A changed layout re-populates the tree, which then lists the new folder itself.
    const CWString strParentPath = GetItemPath(pItem);
    if (!layout.fnAddFolder(*pViewInfo, strName))
        return 0;
    // The old pointer may be stale after the layout changed, so the parent is found again by its
    // path.
    pItem = FindItemByPath(strParentPath);
    VXViewItem* pFolder = pItem ? FindChildByText(pItem, strName) : nullptr;
    // Added by hand only if the refill didn't list the folder already; adding it regardless would
    // show it twice.
    if (!pFolder && pItem) {
        pFolder = AddViewInfoItem(pItem, std::move(spFolder), false);
        if (pFolder)
            pFolder->m_strText = strName;
    }
    if (!pFolder)
        return 0;
    SelectItem(pFolder, 0, 1, 1);
    ::PostMessageW(VXSkinWnd::GetHwnd(), WM_HVCOMMAND, kTreeCmdRename, 0);
    return 1;
}

// Empty for a focused item of any other kind. The queries for the new folder and import commands
// use that as their test.
CWString CHVTreeCtrl::FocusedExplorerFolder() const
{
    const CHVViewInfo* pViewInfo = ViewInfoOfData(GetFocusedItem());
    return pViewInfo && pViewInfo->GetKind() == eViewKindExplorer ? pViewInfo->GetPath() : CWString();
}

int CHVTreeCtrl::NewExplorerFolder()
{
    VXViewItem* pItem = GetFocusedItem();
    const CWString strParent = FocusedExplorerFolder();
    if (strParent.IsEmpty())
        return 0;
    ExpandItem(pItem, 1, 0);
    CWString strFolder = strParent;
    // The check keeps a parent that already ends in "/" from getting a second one; the last
    // character can be read because the path isn't empty.
    if (strFolder.GetAt(strFolder.GetLength() - 1) != u'/')
        strFolder += u"/";
    strFolder += kNewFolderName;
    MakeFileNameUnique(strFolder);
    // Making the folder rests on this call: no other step before the children are read again does
    // it, and its failure is reported as a failed creation. The command still counts as handled.
    if (!IsFolderWritable(strFolder, false)) {
        ShowMessageBox(Translate(u"Failed to create folder."), Translate(u"Information"));
        return 1;
    }
    // The folder's children are read from disk again, so the new one comes in its place with the
    // shell's own answer about subfolders.
    ExpandItem(pItem, 0, 0);
    ResetItem(pItem);
    ExpandItem(pItem, 1, 0);
    // The children's paths end in "/", so the new path needs it too for the comparison to match.
    const CWString strNewPath = strFolder + u"/";
    for (VXViewItem* pChild = pItem->GetChild(0); pChild; pChild = pChild->m_pNext) {
        const CHVViewInfo* pChildInfo = ViewInfoOfData(pChild);
        // The caret moves along with the selection because the posted rename acts on the focused
        // item. If no child matches, no rename is started.
        if (pChildInfo && pChildInfo->GetPath() == strNewPath) {
            SelectItem(pChild, 0, 1, 1);
            SetCaretItem(pChild, 1, 1);
            ::PostMessageW(VXSkinWnd::GetHwnd(), WM_HVCOMMAND, kTreeCmdRename, 0);
            break;
        }
    }
    return 1;
}

int CHVTreeCtrl::ImportExplorerFolder()
{
    const CWString strFolder = FocusedExplorerFolder();
    CHVToolsCore* pTools = GetToolsCore();
    CSynchronizeDatabase* pImport = pTools && strFolder.IsNotEmpty() ? pTools->GetSynchronizeDatabase(true) : nullptr;
    if (!pImport)
        return 0;
    CWStringArray astrPaths;
    astrPaths.Add(strFolder);
    (void)pImport->ImportPath(astrPaths, true, false, false);
    return 1;
}

int CHVTreeCtrl::AddLibraryViewHere()
{
    HVDB* pDatabase = GetHVDB();
    // A read-only library answers 1 as well: the command is handled, with nothing added.
    if (!pDatabase || !IsLibraryWritable())
        return 1;
    bool bOpenOptions = false;
    const CRefPtr<CBrowserScheme> spScheme = AddLibraryView(*pDatabase, ViewInfoOfData(GetFocusedItem()), bOpenOptions);
    if (!spScheme)
        return 1;
    // The refill comes first, since SelectViewInfo can find the new view only once the tree lists
    // it.
    Repopulate();
    // The new view is shown, so a blank one is built in the view options on itself, not on the
    // view shown before.
    const bool bShown = SelectViewInfo(CHVLibraryViewInfo(spScheme->GetID())) != 0;
    if (bOpenOptions && bShown)
        PostHVCommandArgs(kTreeCmdEditView);
    return 1;
}

int CHVTreeCtrl::ResetViewSchemes()
{
    // Any answer but Yes leaves the schemes alone.
    if (AskMessageBox(Translate(u"Are you sure you want to reset all of your saved view schemes to the defaults?"),
                      Translate(u"Confirm Reset Saved View Schemes"), MB_YESNO, IDNO) != IDYES)
        return 1;
    // The tabs go to their default views while the schemes the open views may refer to are still
    // loaded.
    if (CMainUIWnd* pMainUI = GetMainUIWnd())
        for (const auto& spTab : GetUICore()->GetViewTabs())
            pMainUI->ShowDefaultView(spTab->GetId());
    HVDB* pDatabase = GetHVDB();
    // In a read-only library the saved schemes are kept, while the steps after this one still run.
    if (CBrowserDB* pSchemes = pDatabase ? pDatabase->GetBSDB() : nullptr; pSchemes && IsLibraryWritable()) {
        pSchemes->ReleaseAll();
        pSchemes->SetDirty(true);
    }
    CHVToolsCore* pTools = GetToolsCore();
    // Runs after the release, so the media modes' schemes are brought up to date against the
    // emptied set, and the refill below then lists the result.
    if (CMediaModeHelper* pMediaModes = pTools ? pTools->GetMediaModeHelper() : nullptr)
        pMediaModes->UpdateMediaModeSchemes(true);
    Repopulate();
    return 1;
}
