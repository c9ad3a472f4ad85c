/*
 * Extends the system tree view with click-to-expand, search by typing, guarded label editing, drag
 * and drop and tool tips by item path. Keys are caught in PreTranslateMessage before the control
 * sees them, window messages go through OnMessage, and the control's notifications through
 * OnChildNotify. All of them ask the virtual hooks near the top, whose defaults a derived tree
 * overrides. A click on the selected item waits on a timer that a double click cancels. Branches
 * are remembered as text paths and looked up again, so no stale handle is used. Initialize needs
 * the window to exist.
 */
#include "ui/framework/lists/ExtendedTreeCtrl.h"

#include "core/CharCase.h"
#include "platform/base/Rect.h"
#include "platform/base/Time.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/TreeView.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/WindowDC.h"
#include "system/modules/IToolsSkinning.h"
#include "system/modules/IToolsStrings.h"
#include "system/tools/Skinning.h"
#include "system/tools/StringHelper.h"
#include "ui/framework/lists/ItemDrawing.h"
#include "ui/framework/lists/TreeListCtrl.h"

namespace {

// It is tested against the high word of lParam, so bit 30 of the whole value (0x40000000) appears
// as 0x4000.
constexpr WPARAM kExtTreeRepeatFlag = 0x4000; // the previous-key-state bit of the key flags

} // namespace

// The tree's drop target: hands the drag's steps to the tree while it exists.
class CTreeCtrlEx::CDropTarget final : public CComObject<IDropTarget> {
public:
    // The pointer is not owned. COM may hold this object longer than the tree lives, so the tree
    // calls Detach and each method then answers E_UNEXPECTED.
    explicit CDropTarget(CTreeCtrlEx* pTree) : m_pTree(pTree) {}
    void Detach() { m_pTree = nullptr; }

    HRESULT DragEnter(IDataObject* /*pData*/, DWORD nKeys, POINTL pt, DWORD* pnEffect) override
    {
        if (!m_pTree)
            return E_UNEXPECTED;
        // A new drag must not inherit the hover time of the last one, or an item could expand at
        // once.
        m_pTree->ResetDragOver();
        return DragOver(nKeys, pt, pnEffect);
    }
    HRESULT DragOver(DWORD nKeys, POINTL pt, DWORD* pnEffect) override
    {
        if (!m_pTree)
            return E_UNEXPECTED;
        const DWORD nAllowed = pnEffect ? *pnEffect : DROPEFFECT_NONE;
        const DWORD nEffect = m_pTree->OnDragOverItem(nKeys, ClientPoint(pt), nAllowed);
        // pnEffect brings in the allowed effects and takes out the chosen one. The scroll flag
        // passes although the source does not list it: with copy allowed, an answer of move |
        // scroll leaves scroll alone.
        if (pnEffect)
            *pnEffect = nEffect & (nAllowed | DROPEFFECT_SCROLL);
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        if (!m_pTree)
            return E_UNEXPECTED;
        m_pTree->LeaveDragOver();
        return S_OK;
    }
    HRESULT Drop(IDataObject* pData, DWORD nKeys, POINTL pt, DWORD* pnEffect) override
    {
        if (!m_pTree)
            return E_UNEXPECTED;
        const DWORD nAllowed = pnEffect ? *pnEffect : DROPEFFECT_NONE;
        // The target is found again from the drop point, not taken from the last DragOver, so the
        // highlight has no say in where the data goes.
        const HTREEITEM hTarget = m_pTree->HitTestItem(ClientPoint(pt));
        const DWORD nOffered = m_pTree->GetDropEffect(hTarget, nKeys, nAllowed) & nAllowed;
        DWORD nEffect = DROPEFFECT_NONE;
        if (nOffered != DROPEFFECT_NONE)
            nEffect = m_pTree->DropOnItem(pData, hTarget, nKeys, nOffered) & nAllowed;
        // The drop hook can bring down the tree, which clears m_pTree through Detach, so it is
        // tested again.
        if (m_pTree) {
            m_pTree->ResetDragOver();
            m_pTree->LeaveDragOver();
        }
        if (pnEffect)
            *pnEffect = nEffect;
        return S_OK;
    }

private:
    POINT ClientPoint(POINTL pt) const
    {
        POINT ptClient{pt.x, pt.y};
        ::ScreenToClient(m_pTree->m_hWnd, &ptClient);
        return ptClient;
    }

    CTreeCtrlEx* m_pTree;
};

CTreeCtrlEx::CTreeCtrlEx() : m_toolTipSource(*this)
{
}

CTreeCtrlEx::~CTreeCtrlEx()
{
    // Covers a tree whose OnDestroy did not run. Revoking needs a live window, while detaching is
    // needed in either case.
    if (m_spDropTarget) {
        if (m_hWnd)
            RevokeDragDrop(m_hWnd);
        m_spDropTarget->Detach();
    }
}

// ---- Hooks

void CTreeCtrlEx::Initialize(BOOL bAllowDrag)
{
    // Makes the control send the wide notifications, the ones whose codes OnChildNotify compares.
    SendMessage(CCM_SETUNICODEFORMAT, 1);
    m_spToolTip = MakeVXWnd<VXToolTipWnd>();
    if (!m_spToolTip->Create(m_hWnd))
        m_spToolTip.reset();
    if (bAllowDrag) {
        // The target is registered once, even if Initialize is called again. RegisterDragDrop
        // needs OLE initialised on this thread.
        if (!m_spDropTarget) {
            m_spDropTarget = CComPtr<CDropTarget>::Adopt(new CDropTarget(this));
            RegisterDragDrop(m_hWnd, m_spDropTarget.Get());
        }
        // The first argument is removed, the second added: without TVS_DISABLEDRAGDROP the control
        // reports the start of a left-button drag.
        ModifyStyle(TVS_DISABLEDRAGDROP, 0);
    } else {
        ModifyStyle(0, TVS_DISABLEDRAGDROP);
    }
}

// Asked for changes made by the program through ExpandItem and for the user's through
// TVN_ITEMEXPANDING. FALSE stops either.
BOOL CTreeCtrlEx::CanExpandItem(HTREEITEM /*hItem*/, BOOL /*bExpanding*/)
{
    return TRUE;
}

// Called when a held key is released, so that costly work can wait until the selection stops
// moving.
BOOL CTreeCtrlEx::OnSelectionSettled(HTREEITEM /*hItem*/)
{
    return TRUE;
}

void CTreeCtrlEx::FocusControl()
{
    SetFocus();
}

BOOL CTreeCtrlEx::ActivateItem(HTREEITEM /*hItem*/)
{
    return FALSE;
}

// FALSE keeps both ways of starting a drag, left and right button, from going on to BeginDragItem.
BOOL CTreeCtrlEx::CanDragItem(HTREEITEM /*hItem*/)
{
    return FALSE;
}

BOOL CTreeCtrlEx::BeginDragItem(HTREEITEM /*hItem*/)
{
    return FALSE;
}

CWString CTreeCtrlEx::GetItemText(HTREEITEM hItem) const
{
    if (!hItem)
        return CWString();
    constexpr int kMaxLabel = 4096;
    CWString strText;
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = strText.GetBuffer(kMaxLabel);
    item.cchTextMax = kMaxLabel;
    // Ends the buffer before the request, so that a failed call leaves an empty string for
    // ReleaseBuffer to measure and not random memory.
    item.pszText[0] = 0;
    const bool bOk = SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != 0;
    strText.ReleaseBuffer(-1);
    return bOk ? strText : CWString();
}

// OnEndLabelEdit acts on three answers. The result accepts or refuses the name, strFinal may
// change it, and bVeto leaves the label as the hook left it.
BOOL CTreeCtrlEx::RenameItem(HTREEITEM /*hItem*/, const CWString& /*strNew*/, CWString& /*strFinal*/, BOOL& /*bVeto*/)
{
    return FALSE;
}

BOOL CTreeCtrlEx::AllowClickToggle(HTREEITEM /*hItem*/, BOOL /*bExpanding*/)
{
    return TRUE;
}

// Asked on each drag step and once more at the drop. With DROPEFFECT_NONE the drop hook is not
// called.
DWORD CTreeCtrlEx::GetDropEffect(HTREEITEM /*hTarget*/, DWORD /*grfKeyState*/, DWORD /*dwAllowed*/)
{
    return DROPEFFECT_NONE;
}

DWORD CTreeCtrlEx::DropOnItem(IDataObject* /*pData*/, HTREEITEM /*hTarget*/, DWORD /*grfKeyState*/, DWORD /*dwEffect*/)
{
    return DROPEFFECT_NONE;
}

// ---- Operations

BOOL CTreeCtrlEx::ExpandItem(HTREEITEM hItem, UINT nCode)
{
    if (!hItem)
        return FALSE;
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_CHILDREN;
    item.hItem = hItem;
    if (!SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) || item.cChildren == 0)
        return FALSE;
    const bool bExpanded = (SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), TVIS_EXPANDED) &
                            TVIS_EXPANDED) != 0;
    // An open item changes if the code lacks TVE_EXPAND (2), a closed one if it lacks TVE_COLLAPSE
    // (1). Collapsing an open item gives 1 & 2 = 0 and goes on; expanding it again gives 2 and
    // returns FALSE, before the hook is asked.
    const bool bChanges = bExpanded ? !(nCode & TVE_EXPAND) : !(nCode & TVE_COLLAPSE);
    if (!bChanges || !CanExpandItem(hItem, (nCode & TVE_EXPAND) ? TRUE : FALSE))
        return FALSE;
    return Expand(hItem, nCode);
}

BOOL CTreeCtrlEx::DeleteAllItems()
{
    SendMessage(WM_SETREDRAW, FALSE);
    // Without this the control would move the selection to a neighbour as items vanish, with a
    // notification each time.
    SendMessage(TVM_SELECTITEM, TVGN_CARET, 0);
    // The handles are gathered before anything is deleted, because a deleted item can no longer
    // lead to its sibling.
    std::vector<HTREEITEM> ahRoots;
    for (HTREEITEM h = Next(nullptr, TVGN_ROOT); h; h = Next(h, TVGN_NEXT))
        ahRoots.push_back(h);
    for (auto it = ahRoots.rbegin(); it != ahRoots.rend(); ++it) {
        Expand(*it, TVE_COLLAPSE);
        DeleteItem(*it);
    }
    SendMessage(WM_SETREDRAW, TRUE);
    return TRUE;
}

BOOL CTreeCtrlEx::EnsureVisibleKeepScroll(HTREEITEM hItem)
{
    // EnsureVisible may also scroll sideways to show a long label. The old position is noted so
    // that only the vertical part of the scroll remains.
    const int nOldX = GetScrollPos(m_hWnd, SB_HORZ);
    SendMessage(WM_SETREDRAW, FALSE);
    const BOOL bScrolled = EnsureVisible(hItem);
    // The scroll bars follow the view once redrawing is back on.
    SendMessage(WM_SETREDRAW, TRUE);
    if (bScrolled && GetScrollPos(m_hWnd, SB_HORZ) != nOldX) {
        SetScrollPos(m_hWnd, SB_HORZ, nOldX, FALSE);
        const WORD nPos = static_cast<WORD>(nOldX);
        // SetScrollPos moves just the bar. These messages, the same as a user's drag of the thumb,
        // move the content to match.
        SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, nPos));
        SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, nPos));
        SendMessage(WM_HSCROLL, SB_ENDSCROLL);
    }
    return bScrolled;
}

void CTreeCtrlEx::SelectAndShow(HTREEITEM hItem)
{
    if (hItem != GetSelectedItem())
        SelectItem(hItem);
    if (!hItem)
        return;
    // The next sibling is shown first and the item last, so the item wins if both do not fit.
    if (HTREEITEM hNext = Next(hItem, TVGN_NEXT))
        EnsureVisibleKeepScroll(hNext);
    EnsureVisibleKeepScroll(hItem);
}

// Builds the key of the tool tip map: child C of B under root A gives A\B\C, and a null item an
// empty string.
CWString CTreeCtrlEx::GetItemPath(HTREEITEM hItem) const
{
    std::vector<CWString> astrPath;
    StorePath(astrPath, hItem);
    CWString strPath;
    for (size_t i = 0; i < astrPath.size(); ++i) {
        if (i > 0)
            strPath += u"\\";
        strPath += astrPath[i];
    }
    return strPath;
}

void CTreeCtrlEx::StorePath(std::vector<CWString>& astrPath, HTREEITEM hItem) const
{
    astrPath.clear();
    // Climbs from the item to its root and inserts in front, so index 0 is the root, the order
    // FindItemByPath walks.
    for (HTREEITEM h = hItem; h; h = Next(h, TVGN_PARENT))
        astrPath.insert(astrPath.begin(), GetItemText(h));
}

HTREEITEM CTreeCtrlEx::FindChildByText(HTREEITEM hParent, const CWString& strText) const
{
    // A null parent means the top level, which lets FindItemByPath begin with no item found.
    HTREEITEM h = hParent ? Next(hParent, TVGN_CHILD) : Next(nullptr, TVGN_ROOT);
    for (; h; h = Next(h, TVGN_NEXT)) {
        if (EqualsNoCaseUnits(GetItemText(h).View(), strText.View()))
            return h;
    }
    return nullptr;
}

// Returns the deepest match, not only a full one: for A, B, X without a child X it gives B. An
// empty path, or one whose first part is missing, gives null.
HTREEITEM CTreeCtrlEx::FindItemByPath(const std::vector<CWString>& astrPath) const
{
    HTREEITEM hFound = nullptr;
    for (const auto& strPart : astrPath) {
        HTREEITEM h = FindChildByText(hFound, strPart);
        if (!h)
            break;
        hFound = h;
    }
    return hFound;
}

bool CTreeCtrlEx::IsSelfOrAncestor(HTREEITEM hItem, HTREEITEM hCandidate) const
{
    // Lets callers pass the result of FindItemByPath untested, since null counts as no ancestor.
    // An item counts as its own ancestor.
    if (!hCandidate)
        return false;
    for (HTREEITEM h = hItem; h; h = Next(h, TVGN_PARENT)) {
        if (h == hCandidate)
            return true;
    }
    return false;
}

HTREEITEM CTreeCtrlEx::FindNextByPrefix(HTREEITEM hStart, const CWString& strPrefix) const
{
    if (strPrefix.IsEmpty())
        return nullptr;
    const HTREEITEM hRoot = Next(nullptr, TVGN_ROOT);
    // The search starts behind hStart, so typing the same letter again moves on. With A, B, C
    // visible and B as start, it tries C, wraps to A, tries B last and stops at C. Items in closed
    // branches are not visited.
    HTREEITEM hFirst = hStart ? Next(hStart, TVGN_NEXTVISIBLE) : nullptr;
    if (!hFirst)
        hFirst = hRoot;
    const auto nLength = static_cast<size_t>(strPrefix.GetLength());
    const CStringHelper* pHelper = GetStringHelper();
    bool bWrapped = false;
    for (HTREEITEM h = hFirst; h;) {
        const CWString strLabel = GetItemText(h);
        if (static_cast<size_t>(strLabel.GetLength()) >= nLength) {
            const std::u16string_view svStart = strLabel.View().substr(0, nLength);
            // Both comparisons ignore case or follow the helper's name rules, and either way only
            // the first nLength units of the label take part.
            const int nCompare = pHelper ? pHelper->CompareNames(svStart, strPrefix.View())
                                         : CompareNoCaseUnits(svStart, strPrefix.View());
            if (nCompare == 0)
                return h;
        }
        h = Next(h, TVGN_NEXTVISIBLE);
        if (!h && !bWrapped) {
            bWrapped = true;
            h = hRoot;
        }
        if (h == hFirst)
            break;
    }
    return nullptr;
}

void CTreeCtrlEx::SetItemLabel(HTREEITEM hItem, const CWString& strText)
{
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_TEXT;
    item.hItem = hItem;
    // The cast is needed because one structure serves reading and writing. TVM_SETITEMW only reads
    // the text.
    item.pszText = const_cast<LPWSTR>(strText.GetString());
    SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void CTreeCtrlEx::SetItemToolTip(const CWString& strPath, const CWString& strText)
{
    // An empty text removes the entry. The key must equal what GetItemPath returns, so after a
    // rename the text stays under the old path and no longer shows.
    if (strText.IsEmpty())
        m_mapToolTips.RemoveKey(strPath);
    else
        m_mapToolTips.SetValue(strPath, strText);
}

HWND CTreeCtrlEx::EditItemLabel(HTREEITEM hItem)
{
    if (!hItem)
        return nullptr;
    // Saved first, because the begin notification that TVM_EDITLABELW causes blanks the label.
    // OnEndLabelEdit restores it from here.
    m_strSavedLabel = GetItemText(hItem);
    // TVN_BEGINLABELEDITW is refused unless this is set, so a click on a label starts no edit. It
    // is cleared below too, in case the control sent no notification.
    m_bEditArmed = TRUE;
    HWND hEdit = reinterpret_cast<HWND>(SendMessage(TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(hItem)));
    m_bEditArmed = FALSE;
    return hEdit;
}

HTREEITEM CTreeCtrlEx::HitTestItem(POINT ptClient, UINT* pnFlags) const
{
    TVHITTESTINFO hit{};
    hit.pt = ptClient;
    SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (pnFlags)
        *pnFlags = hit.flags;
    // pnFlags gets the raw flags even when the point misses. The item is returned just for the
    // hits in the mask.
    return (hit.flags & c_nItemHitMask) ? hit.hItem : nullptr;
}

POINT CTreeCtrlEx::CursorClientPos() const
{
    POINT pt{0, 0};
    if (!m_hWnd)
        return pt;
    GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    return pt;
}

// ---- Tooltips

uint64_t CTreeCtrlEx::CToolTipSource::GetKey(VXPoint ptScreen)
{
    POINT pt = ptScreen.ToPOINT();
    ::ScreenToClient(m_tree.m_hWnd, &pt);
    // The item handle serves as the key: it stays the same while the pointer moves within an item,
    // and 0 means no item.
    return reinterpret_cast<uint64_t>(m_tree.HitTestItem(pt));
}

int CTreeCtrlEx::CToolTipSource::GetContent(uint64_t nKey, CWString& strText, VXPaintImage*& pImage)
{
    pImage = nullptr;
    const auto hItem = reinterpret_cast<HTREEITEM>(nKey);
    // Only paths the owner gave a text are looked up: hovering adds nothing to the map.
    strText = hItem ? m_tree.m_mapToolTips.GetValue(m_tree.GetItemPath(hItem)) : CWString();
    return strText.IsEmpty() ? 0 : 1;
}

VXRect CTreeCtrlEx::CToolTipSource::GetAnchorRect(uint64_t nKey, VXPoint ptScreen)
{
    // TVM_GETITEMRECT expects the item handle inside the rectangle it will fill. If there is no
    // item or no rectangle, the anchor is one pixel at the pointer: (100, 50) gives (100, 50, 101,
    // 51).
    RECT rc = TreeItemRectRequest(reinterpret_cast<HTREEITEM>(nKey));
    if (!nKey || !m_tree.SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc)))
        return VXRect(ptScreen.x, ptScreen.y, ptScreen.x + 1, ptScreen.y + 1);
    POINT ptTopLeft{rc.left, rc.top};
    POINT ptBottomRight{rc.right, rc.bottom};
    ::ClientToScreen(m_tree.m_hWnd, &ptTopLeft);
    ::ClientToScreen(m_tree.m_hWnd, &ptBottomRight);
    return VXRect(ptTopLeft.x, ptTopLeft.y, ptBottomRight.x, ptBottomRight.y);
}

// ---- Dragging

void CTreeCtrlEx::StartDrag(HTREEITEM hItem)
{
    if (!CanDragItem(hItem))
        return;
    // Set just for the length of BeginDragItem, so that OnGetDragImage can tell which item is
    // dragged. An override must therefore run the whole drag before it returns.
    m_hDragItem = hItem;
    BeginDragItem(hItem);
    m_hDragItem = nullptr;
}

DWORD CTreeCtrlEx::OnDragOverItem(DWORD grfKeyState, POINT ptClient, DWORD dwAllowed)
{
    const HTREEITEM hTarget = HitTestItem(ptClient);
    const DWORD nEffect = GetDropEffect(hTarget, grfKeyState, dwAllowed);
    if (!hTarget) {
        ResetDragOver();
        SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
        return nEffect;
    }
    const DWORD nNow = GetTickCount();
    // A new target restarts the hover clock and asks for one scroll. The unsigned subtractions
    // below stay right when the tick count wraps.
    if (hTarget != m_hDragOverItem) {
        m_hDragOverItem = hTarget;
        m_nDragOverSince = nNow;
        m_bAutoExpanded = FALSE;
        m_bDragScrollPending = true;
    } else if (!m_bAutoExpanded && nNow - m_nDragOverSince > c_nAutoExpandMs) {
        // Set before the attempt, so an item that cannot expand is tried once per hover and not on
        // each mouse step.
        m_bAutoExpanded = TRUE;
        ExpandItem(hTarget, TVE_EXPAND);
    }
    // Showing the neighbours scrolls at the top and bottom edges; the steps are spaced out by
    // time rather than by sleeping on the UI thread.
    if (m_bDragScrollPending && (!m_bDragScrolled || nNow - m_nLastDragScroll >= c_nDragScrollMs)) {
        // The first scroll needs no wait. Later ones are spaced by c_nDragScrollMs, and a request
        // that comes too early stays pending for the next DragOver.
        m_bDragScrollPending = false;
        m_bDragScrolled = true;
        m_nLastDragScroll = nNow;
        if (HTREEITEM hPrevious = Next(hTarget, TVGN_PREVIOUSVISIBLE))
            EnsureVisibleKeepScroll(hPrevious);
        if (HTREEITEM hNext = Next(hTarget, TVGN_NEXTVISIBLE))
            EnsureVisibleKeepScroll(hNext);
        // The target comes last, so it stays in view even when its neighbours do not fit.
        EnsureVisibleKeepScroll(hTarget);
    }
    SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(hTarget));
    return nEffect;
}

// The time of the last scroll is kept on purpose of spacing: leaving an item and entering another
// does not allow a faster scroll.
void CTreeCtrlEx::ResetDragOver()
{
    m_hDragOverItem = nullptr;
    m_nDragOverSince = 0;
    m_bAutoExpanded = FALSE;
    m_bDragScrollPending = false;
}

void CTreeCtrlEx::LeaveDragOver()
{
    ResetDragOver();
    if (m_hWnd)
        SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
}

LRESULT CTreeCtrlEx::OnGetDragImage(LPARAM lParam)
{
    auto* pInfo = reinterpret_cast<VXDragImageInfo*>(lParam);
    if (!pInfo)
        return 0;
    *pInfo = VXDragImageInfo();
    // The answer is still 1, with the structure emptied, so the asker can tell no image from an
    // unhandled message.
    if (!m_hDragItem)
        return 1;
    RECT rc = TreeItemRectRequest(m_hDragItem);
    if (!SendMessage(TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&rc)) || IsRectEmptyValue(rc))
        return 1;
    const int cx = rc.right - rc.left;
    const int cy = rc.bottom - rc.top;
    const HDC hWindow = ::GetDC(m_hWnd);
    const HDC hMem = CreateCompatibleDC(hWindow);
    HBITMAP hBitmap = hMem ? CreateCompatibleBitmap(hWindow, cx, cy) : nullptr;
    if (hBitmap) {
        const HGDIOBJ hOld = SelectObject(hMem, hBitmap);
        FillSolidRect(hMem, VXRect(0, 0, cx, cy), kVXDragImageKey);
        BitBlt(hMem, 0, 0, cx, cy, hWindow, rc.left, rc.top, SRCCOPY);
        // The bitmap must leave the memory DC before the asker may use it. It is not deleted here,
        // since it is handed over in the structure.
        SelectObject(hMem, hOld);
        const POINT ptCursor = CursorClientPos();
        pInfo->sizeDragImage = SIZE{cx, cy};
        pInfo->hbmpDragImage = hBitmap;
        pInfo->crColorKey = kVXDragImageKey;
        // The pointer's place inside the image: a cursor at x 50 over an item that starts at x 20
        // gives 30.
        pInfo->ptOffset = POINT{ptCursor.x - rc.left, ptCursor.y - rc.top};
    }
    if (hMem)
        DeleteDC(hMem);
    ::ReleaseDC(m_hWnd, hWindow);
    return 1;
}

// ---- Clicks

void CTreeCtrlEx::ClearPendingClick()
{
    m_hPendingClick = nullptr;
    m_nPendingClickFlags = 0;
    m_bPendingNoCollapse = FALSE;
}

void CTreeCtrlEx::OnClick()
{
    UINT nFlags = 0;
    TVHITTESTINFO hit{};
    hit.pt = CursorClientPos();
    SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    nFlags = hit.flags;
    const HTREEITEM hItem = hit.hItem;
    // Kept for OnDoubleClick, so a double click on an expand button or on empty space activates
    // nothing.
    m_bOffItemClick = (!hItem || (nFlags & TVHT_ONITEMBUTTON)) ? TRUE : FALSE;
    m_astrClickPath.clear();
    if (hItem && (nFlags & TVHT_ONITEMBUTTON)) {
        // Using the button of the click-expanded branch, or of an item within it, means the user
        // now controls it. It is forgotten and will not be closed automatically.
        if (IsSelfOrAncestor(hItem, FindItemByPath(m_astrAutoExpandedPath)))
            m_astrAutoExpandedPath.clear();
        StorePath(m_astrClickPath, hItem);
    }
    // Only a click on the item that is already selected can toggle it. The timer leaves time for a
    // double click to cancel.
    if (hItem && hItem == GetSelectedItem()) {
        m_hPendingClick = hItem;
        m_nPendingClickFlags = nFlags;
        m_bPendingNoCollapse = FALSE;
        SetTimer(c_nClickToggleTimer, c_nClickToggleMs);
    }
    FocusControl();
}

void CTreeCtrlEx::OnClickToggleTimer()
{
    KillTimer(c_nClickToggleTimer);
    const HTREEITEM hItem = m_hPendingClick;
    const UINT nFlags = m_nPendingClickFlags;
    const BOOL bNoCollapse = m_bPendingNoCollapse;
    // The pending click is copied and cleared before the hooks run, since expanding can bring in
    // new events.
    ClearPendingClick();
    if (!hItem)
        return;
    // The control has already handled a click on the button. Toggling here as well would undo it.
    if ((nFlags & TVHT_ONITEMBUTTON) || hItem == FindItemByPath(m_astrClickPath)) {
        m_astrClickPath.clear();
        return;
    }
    const bool bExpanded = (SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), TVIS_EXPANDED) &
                            TVIS_EXPANDED) != 0;
    if (bExpanded) {
        if (!bNoCollapse && hItem == GetSelectedItem()) {
            if (AllowClickToggle(hItem, FALSE))
                ExpandItem(hItem, TVE_COLLAPSE);
            m_astrAutoExpandedPath.clear();
            m_astrClickPath.clear();
        }
        return;
    }
    // Asked before the old branch closes, but acted on after it: a refusal leaves this item shut,
    // yet the old branch closes all the same. With A open by click, a click on A\B keeps A, and
    // one on C closes it.
    const BOOL bAllowed = AllowClickToggle(hItem, TRUE);
    // One click-expanded branch at a time: the last one closes unless it leads here.
    const HTREEITEM hAutoExpanded = FindItemByPath(m_astrAutoExpandedPath);
    if (hAutoExpanded && !IsSelfOrAncestor(hItem, hAutoExpanded) && AllowClickToggle(hAutoExpanded, FALSE))
        ExpandItem(hAutoExpanded, TVE_COLLAPSE);
    if (!bAllowed) {
        m_astrClickPath.clear();
        return;
    }
    StorePath(m_astrAutoExpandedPath, hItem);
    ExpandItem(hItem, TVE_EXPAND);
    m_astrClickPath.clear();
}

void CTreeCtrlEx::OnDoubleClick()
{
    // The first click of the pair armed the timer. Without this the item would toggle right after
    // being activated.
    KillTimer(c_nClickToggleTimer);
    ClearPendingClick();
    if (!m_bOffItemClick)
        ActivateItem(GetSelectedItem());
}

// ---- Keys

bool CTreeCtrlEx::OnKeyDownBeforeTree(const MSG& msg)
{
    const HWND hEdit = GetEditControl();
    const auto nKey = static_cast<UINT>(msg.wParam);
    if (nKey == VK_RETURN && !hEdit) {
        // An item with the drop highlight takes precedence over the selection. The search by
        // letters below picks its start in the same way.
        HTREEITEM hItem = Next(nullptr, TVGN_DROPHILITE);
        ActivateItem(hItem ? hItem : GetSelectedItem());
        return true;
    }
    if ((nKey == VK_ESCAPE || nKey == VK_RETURN) && hEdit) {
        // Ending the edit by destroying it commits; Escape, still down, makes it a cancel.
        ::DestroyWindow(hEdit);
        return true;
    }
    if (nKey >= 'A' && nKey <= 'Z') {
        const DWORD nNow = GetTickCount();
        // Letters typed within c_nTypeAheadMs of each other join up: S then E looks for SE, and
        // after a longer pause E starts afresh. Virtual key codes of letters equal their capitals.
        if (nNow - m_nLastTypeAhead >= c_nTypeAheadMs)
            m_strTypeAhead = CWString(static_cast<char16_t>(nKey));
        else
            m_strTypeAhead += static_cast<char16_t>(nKey);
        m_nLastTypeAhead = nNow;
        if (hEdit || GetKeyState(VK_CONTROL) < 0)
            return false;
        HTREEITEM hStart = Next(nullptr, TVGN_DROPHILITE);
        if (!hStart)
            hStart = GetSelectedItem();
        if (HTREEITEM hFound = FindNextByPrefix(hStart, m_strTypeAhead)) {
            SelectItem(hFound);
            EnsureVisibleKeepScroll(hFound);
        }
        // Handled even without a match, so the control's own search does not run on the same key.
        return true;
    }
    // Only a held key sets this. Its release in PreTranslateMessage then reports the selection
    // once, not for each item passed.
    if ((HIWORD(msg.lParam) & kExtTreeRepeatFlag) && nKey != VK_SHIFT && nKey != VK_CONTROL && nKey != VK_MENU)
        m_bKeyRepeating = TRUE;
    return false;
}

BOOL CTreeCtrlEx::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg || !m_hWnd)
        return FALSE;
    if (m_spToolTip && m_spToolTip->GetHwnd()) {
        m_spToolTip->SetSource(&m_toolTipSource);
        if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE)
            m_spToolTip->Track();
    }
    if (pMsg->message == WM_KEYDOWN)
        return OnKeyDownBeforeTree(*pMsg) ? TRUE : FALSE;
    if (pMsg->message == WM_KEYUP && m_bKeyRepeating) {
        m_bKeyRepeating = FALSE;
        OnSelectionSettled(GetSelectedItem());
    }
    return FALSE;
}

// ---- Label editing

LRESULT CTreeCtrlEx::OnEndLabelEdit(const NMTVDISPINFOW& info)
{
    const HTREEITEM hItem = info.item.hItem;
    const bool bEscape = GetKeyState(VK_ESCAPE) < 0;
    // The text is null when the control cancelled the edit. That, an empty name and Escape all
    // bring back the saved label.
    if (!info.item.pszText || !info.item.pszText[0] || bEscape) {
        SetItemLabel(hItem, m_strSavedLabel);
        FocusControl();
        return 0;
    }
    const CWString strNew(info.item.pszText);
    FocusControl();
    // The new text is in the tree before the hook runs, so a hook that asks for the item's text or
    // path gets the new name.
    SetItemLabel(hItem, strNew);
    CWString strFinal = strNew;
    BOOL bVeto = FALSE;
    const BOOL bAccepted = RenameItem(hItem, strNew, strFinal, bVeto);
    if (bVeto)
        return 0;
    if (!bAccepted) {
        SetItemLabel(hItem, m_strSavedLabel);
        return 0;
    }
    FocusControl();
    SelectAndShow(hItem);
    if (strFinal != strNew) {
        // Returning 0 keeps the control from putting the typed text over the final name set here.
        SetItemLabel(hItem, strFinal);
        return 0;
    }
    return 1;
}

// ---- Messages

void CTreeCtrlEx::OnDestroy()
{
    KillTimer(c_nClickToggleTimer);
    ClearPendingClick();
    m_spToolTip.reset();
    // Done in WM_DESTROY while the handle is still valid. Clearing the pointer keeps the
    // destructor from revoking a second time.
    if (m_spDropTarget) {
        RevokeDragDrop(m_hWnd);
        m_spDropTarget->Detach();
        m_spDropTarget = nullptr;
    }
    DeleteAllItems();
}

bool CTreeCtrlEx::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    // The number is obtained at run time and so cannot be a case label. Zero is excluded because
    // it would match WM_NULL.
    if (nMessage == VXTreeListCtrl::GetDragImageMessage() && nMessage != 0) {
        nResult = OnGetDragImage(lParam);
        return true;
    }
    switch (nMessage) {
    case WM_DESTROY:
        OnDestroy();
        nResult = Default();
        return true;
    case WM_ERASEBKGND: {
        const CVXSkinning* pSkinning = GetSkinning(false);
        if (pSkinning && pSkinning->IsActive()) {
            // Claiming the background as erased keeps the plain colour from flashing up under an
            // active skin.
            nResult = 1;
            return true;
        }
        return false;
    }
    case WM_MOUSEMOVE:
        nResult = Default();
        // The control reports left-button drags itself, while right-button ones start here. The
        // window is tested because the default handling ran first.
        if ((wParam & MK_RBUTTON) && m_hWnd) {
            const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            StartDrag(HitTestItem(pt));
        }
        return true;
    case WM_TIMER:
        if (wParam != c_nClickToggleTimer)
            return false;
        OnClickToggleTimer();
        nResult = 0;
        return true;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick();
        // Default is not called, so the control does not also expand or collapse the item.
        nResult = 0;
        return true;
    default:
        return CTreeCtrl::OnMessage(nMessage, wParam, lParam, nResult);
    }
}

BOOL CTreeCtrlEx::OnChildNotify(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (nMessage != WM_NOTIFY || !lParam)
        return CTreeCtrl::OnChildNotify(nMessage, wParam, lParam, pResult);
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    LRESULT nResult = 0;
    switch (pHeader->code) {
    case TVN_ITEMEXPANDINGW: {
        const auto* pInfo = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        // The notification has the reverse sense of the hook: a result of 1 forbids the change.
        nResult = CanExpandItem(pInfo->itemNew.hItem, (pInfo->action & TVE_EXPAND) ? TRUE : FALSE) ? 0 : 1;
        break;
    }
    case TVN_BEGINDRAGW:
        StartDrag(reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemNew.hItem);
        break;
    case TVN_BEGINLABELEDITW: {
        // Used up at once, so one call of EditItemLabel permits one edit.
        const BOOL bArmed = m_bEditArmed;
        m_bEditArmed = FALSE;
        if (bArmed)
            SetItemLabel(reinterpret_cast<const NMTVDISPINFOW*>(lParam)->item.hItem, CWString(u""));
        nResult = bArmed ? 0 : 1;
        break;
    }
    case TVN_ENDLABELEDITW:
        nResult = OnEndLabelEdit(*reinterpret_cast<const NMTVDISPINFOW*>(lParam));
        break;
    case NM_CLICK:
        OnClick();
        break;
    default:
        return CTreeCtrl::OnChildNotify(nMessage, wParam, lParam, pResult);
    }
    // For the codes handled above the result goes back to the control. With 0, as after NM_CLICK,
    // it carries on with its own handling.
    if (pResult)
        *pResult = nResult;
    return TRUE;
}
