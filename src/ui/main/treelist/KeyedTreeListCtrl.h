#pragma once
// CKeyedTreeListCtrl: the tree list that the category panes and the navigation tree build on.
// On top of the kit tree list it registers with the command router, takes drops through its
// own drop-target host (a drag that rests on a closed node for more than a second opens it),
// and refreshes marked items in the background: a marked item is asked to refresh its data on
// every tick of timer 200 until it is gone or five seconds have passed since it was marked.
//
// Rulings:
// - A marked item is remembered by its texts from the top down, not by a "\"-joined text
//   split again later, so names that contain "\" (legal on Linux) still find their item.
// - The refresh walk never creates lazy children: an item that is not there is forgotten.
// - The hovered item of a drag becomes the current (caret) item, not the selection, so a
//   tree whose selection shows a view does not switch views while something is dragged over.
// - A drop takes the item under its point, not the current item: a drop from the desktop has
//   no drag over the control before it to move the current item there.
// Thread: the UI thread.

#include <cstdint>

#include "core/StringMaps.h"
#include "core/WStringArray.h"
#include "ui/framework/lists/TreeListCtrl.h"
#include "ui/main/drop/DropTargetHost.h"

class CKeyedTreeListCtrl : public VXTreeListCtrl, public CDropTargetHost {
public:
    static constexpr UINT_PTR c_nRefreshTimer = 200;
    static constexpr UINT c_nRefreshPeriodMs = 250;
    // A marked item is refreshed while fewer than this many milliseconds have passed.
    static constexpr uint64_t c_nRefreshSpanMs = 4999;
    // A drag resting on one item longer than this opens it.
    static constexpr uint64_t c_nHoverOpenMs = 1000;

    CKeyedTreeListCtrl();
    ~CKeyedTreeListCtrl() override;
    const char* GetTypeName() const override { return "CKeyedTreeListCtrl"; }

    // The kit creation, then the router and the drop target.
    bool Create(const VXWndRef& refParent, const VXRect& rc, UINT nId) override;

    // Refreshes the item (and the item its path leads to later) for the next five seconds.
    void MarkItemForRefresh(const VXViewItem* pItem);
    int GetMarkedCount() const { return m_mapMarked.GetCount(); }
    bool IsRefreshTimerRunning() const { return m_bRefreshTimer; }

    // A window the control owns (a subclass's in-place editor); destroyed with the control.
    void SetOwnedChild(VXWndPtr<VXWnd> spChild) { m_spOwnedChild = std::move(spChild); }
    VXWnd* GetOwnedChild() const { return m_spOwnedChild.get(); }

    // ---- Drop target
    DWORD DragOver(IDataObject* pData, POINT ptClient) override;
    // A drop from the desktop comes with no drag over the control first: it picks its item too.
    int Drop(IDataObject* pData, POINT ptClient) override;
    void OnDragLeave() override;
    // The item under the pointer of the drag or drop; null over blank space and outside one.
    VXViewItem* GetDragItem() const { return m_pDragItem; }
    // Between a drag's first move over the control (or a drop) and its end.
    bool IsDragOver() const { return m_bDragOver; }
    bool WasOpenedByHover() const { return m_bOpenedByHover; }

    // The item's own refresh: 1 when its data changed and it must be drawn again.
    virtual int RefreshItemData(VXViewItem* /*pItem*/) { return 0; }
    // A subclass's extra answer; none by default.
    virtual int GetExtraState() { return 0; }

protected:
    void OnTimer(UINT_PTR nId) override;
    void OnDestroying() override;
    // One tick of timer 200.
    void RefreshMarkedItems();
    // The item under the point becomes the current item and the drag's item, before the
    // transfer asks what it may do there.
    void PickDragItem(POINT ptClient);
    // The hovered item: remembered with the time it arrived, opened once after the wait.
    void TrackDragItem(VXViewItem* pItem);

private:
    struct SMarkedPath {
        CWStringArray astrTexts;
        uint64_t nMarkedAt = 0;
    };
    void StopRefreshTimer();

    CStringMapNoCase<SMarkedPath> m_mapMarked;
    bool m_bRefreshTimer = false;
    bool m_bRegistered = false;
    VXViewItem* m_pDragItem = nullptr;
    uint64_t m_nDragSince = 0;
    bool m_bOpenedByHover = false;
    bool m_bDropHighlight = false;
    bool m_bDragOver = false;
    VXWndPtr<VXWnd> m_spOwnedChild;
};
