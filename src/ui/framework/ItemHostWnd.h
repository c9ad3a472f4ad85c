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

    // A text item (SkinItems.h) with its text, "Enabled", format and colours, added to the
    // child list; without bKeepFormat the format gets 4096 added.
    VXWndRef AddTextItem(const CWString& strText, int bEnabled, unsigned nFormat, COLORREF crText, COLORREF crHighlight,
                         bool bKeepFormat);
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

    double HoldElapsedMs() const;
    void RestartHoldStopwatch();
    void InvalidateIfLive();
    bool ReleaseItems(VXPoint pt);
};
