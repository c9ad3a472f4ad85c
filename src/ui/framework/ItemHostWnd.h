#pragma once
// VXItemHostWnd: a container whose windowless skin items behave like controls. It tells the
// items of pointer, button, wheel and timer events, keeps the state properties their painting
// reads ("Left Button Down", "Clicked", "Hold Down"), turns a press and release inside one
// item into a click and a long press on a repeating item into repeat steps, and gives items
// cursors, tooltips and automatic menus. Tab moves the focus within a cycle of windows.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "ui/framework/ContainerWnd.h"

class CSkinButtonItem;
class CSkinSliderItem;
class CSkinTextItem;
class VXToolTipWnd;

class VXItemHostWnd : public VXContainerWnd {
public:
    static constexpr UINT_PTR c_nTimerHold = 10000;
    static constexpr UINT c_nHoldInterval = 100;
    static constexpr double c_dHoldThreshold = 500.0;

    // Event codes of OnItemEvent and VXSkinItem::OnEvent.
    enum EItemEvent { MouseEnter = 0, MouseLeave = 1, Timer = 2, MouseMove = 3, Press = 4, Release = 5, Wheel = 6 };

    VXItemHostWnd();
    ~VXItemHostWnd() override;

    const char* GetTypeName() const override { return "VXItemHostWnd"; }
    bool PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    int RemoveItemChild(VXSkinItem* pItem) override;
    VXSkinItem* ItemFromPoint(VXPoint pt) override;
    void NotifyItemsAtPoint(VXPoint pt) override;

    virtual int UpdateItemCursor();
    virtual int NeedsRepaintOnMouseMove(VXPoint /*pt*/) { return 1; }
    virtual CWString GetToolTipText(VXPoint /*pt*/) { return CWString(); }
    virtual void OnItemClicked(int /*nIndex*/, VXSkinItem* /*pItem*/) {}
    virtual void OnItemHoldRepeat(int /*nIndex*/, VXSkinItem* /*pItem*/, double /*dElapsedMs*/) {}
    virtual int OnItemEvent(int /*nCode*/, int /*nFirst*/, int /*nSecond*/) { return 0; }

    // The adders of the skin items: each makes its item, adds it to the children and stores it
    // in rpSlot (not owned: the children own it); an item already in the slot is removed first.
    // A text item's draw flags get 0x1000 added unless bKeepFlags.
    CSkinButtonItem* AddImageItem(CSkinButtonItem*& rpSlot, const CWString& strText, const CWString& strSkinWindow,
                                  const CWString& strSkinItem);
    CSkinTextItem* AddTextItem(CSkinTextItem*& rpSlot, bool bEnabled, const CWString& strText, bool bDropArrow,
                               unsigned nFlags, COLORREF crText, COLORREF crHighlight, int nSizeScale, int nWeightScale,
                               bool bKeepFlags);
    CSkinSliderItem* AddSliderItem(CSkinSliderItem*& rpSlot, const CWString& strProgressWindow,
                                   const CWString& strProgressItem, const CWString& strPageWindow,
                                   const CWString& strPageItem, const CWString& strTrackWindow,
                                   const CWString& strTrackItem);
    // Every item moves to (0, 0, 0, 0) (before a layout places the visible ones).
    void ResetAllItems() { ResetItemRects(); }
    int EnsureToolTip(int nAutoHideMs);
    int RefreshToolTip(VXPoint pt);
    // The host's OnItemEvent, then every item's OnEvent in list order.
    void BroadcastEvent(int nCode, int nFirst, int nSecond);
    VXToolTipWnd* GetToolTip() const { return m_spToolTip.get(); }
    bool IsPressed() const { return m_bPressed; }

    std::vector<VXWndRef> focusCycle;

protected:
    void OnDestroy() override;
    void OnTimer(UINT_PTR nId) override;
    void OnMouseMove(VXPoint pt) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnRButtonDown(VXPoint pt) override;
    void OnRButtonUp(VXPoint pt) override;
    void OnLButtonDblClk(VXPoint pt) override;
    void OnMouseWheel(UINT nDelta, VXPoint ptClient) override;
    bool OnSetCursor(const VXWndRef& refWnd, int nHitCode, UINT nMouseMessage) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

private:
    bool m_bPressed = false;
    std::unique_ptr<VXToolTipWnd> m_spToolTip;
    VXPoint m_ptLastMouse{-1, -1};
    VXSkinItem* m_pHeldItem = nullptr;
    LONGLONG m_nHoldStart = 0;

    template <typename TItem>
    TItem* PutInSlot(TItem*& rpSlot, TItem* pItem);
    double HoldElapsedMs() const;
    void RestartHoldStopwatch();
    void InvalidateIfLive();
    bool ReleaseItems(VXPoint pt);
};
