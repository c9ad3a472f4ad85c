#pragma once
// VXReportCtrl: the first interactive level of the kit's lists. It creates the list window
// (also in the place of a placeholder or over an existing window), maps keys (navigation,
// expansion, space, Enter, type-ahead), handles the mouse (click, double click, middle-button
// auto-scroll, right click, wheel, hover), runs the context-menu protocol (a posted
// WM_VX_LISTMENU), sends the list notices to its parent (WM_VX_REPORTNOTIFY: 1 selection
// changed, 2 item activated, 3 focus lost, 4 check states changed), answers the list
// commands, keeps the kit scroll bars in step with the view and refills without losing the
// user's place.
//
// Rulings:
// - Scroll positions come from the bars' own 32-bit positions, never from the 16-bit word
//   of the scroll messages, so lists taller than 65,535 pixels scroll exactly.
// - The posted context-menu point keeps the low and high 16 bits of the client point, as
//   signed values.
// - Menus: ShowItemMenu calls itemMenu when set (the kit menu plugs in there); without it
//   nothing is shown.
// Thread: the UI thread.

#include <functional>

#include "ui/framework/kit/AutoScroll.h"
#include "ui/framework/kit/ScrollBar.h"
#include "ui/framework/lists/ListWnd.h"

inline constexpr const char16_t* kVXReportClassName = u"Vantrel Report Control Class";
inline constexpr const char16_t* kVXReportWindowName = u"Vantrel Report Control";
// Posted by a list to itself: a context menu at a client point (lParam y << 16 | x).
inline constexpr UINT WM_VX_LISTMENU = WM_USER + 1;
// List notices (wParam of WM_VX_REPORTNOTIFY).
inline constexpr UINT kVXListNoticeSelection = 1;
inline constexpr UINT kVXListNoticeActivate = 2;
inline constexpr UINT kVXListNoticeFocusLost = 3;
inline constexpr UINT kVXListNoticeChecks = 4;
// List commands.
inline constexpr int kVXListCmdSelectAll = 21002;
inline constexpr int kVXListCmdInvert = 21003;
inline constexpr int kVXListCmdSelectNone = 21015;
inline constexpr int kVXListCmdRefresh = 34000;
inline constexpr int kVXListCmdRelayout = 34043;

class VXReportCtrl : public VXListWnd {
public:
    // Time limits of the keyboard and mouse.
    static constexpr uint64_t c_nTypeAheadMs = 999;
    static constexpr uint64_t c_nClickGuardMs = 10;

    VXReportCtrl();
    ~VXReportCtrl() override;

    const char* GetTypeName() const override { return "VXReportCtrl"; }

    virtual bool Create(const VXWndRef& refParent, const VXRect& rc, UINT nId);
    virtual int CreateInPlaceOf(const VXWndRef& refParent, UINT nId, int bClientEdge);
    virtual int Refill();
    virtual int HandleKey(UINT nKey, int bIsChar);
    // Screen coordinates.
    virtual VXPoint GetContextMenuPoint(VXViewItem* pFallback = nullptr);
    virtual void NotifyFocusLost();
    // 1 when handled; a negated code asks for availability.
    virtual int OnCommand(int nCommand, LPARAM nArgument);
    virtual int BeginRefill(int bClear);
    virtual int FillItems() { return 1; }
    virtual int EndRefill();
    virtual int OnRefillItemsRestored() { return 0; }
    virtual int OnItemClick(VXViewItem* pItem, VXPoint pt);
    virtual int OnItemMiddleClick(VXViewItem* pItem, VXPoint pt);
    virtual int OnItemActivate(VXViewItem* pItem, VXPoint pt);
    virtual int IsContextMenuSuppressed() { return 0; }
    virtual int IsInputLocked() { return 0; }
    virtual int ReservedHook() { return 0; }
    virtual void ApplyStyles();

    int CollectSelectedItems(VXItemList& items, VXViewItem* pUnderCursor, int bReplace);
    VXViewItem* FirstSelectedItem(int bCaret, int bSelect);
    int ResetItemChildren(VXViewItem* pItem);
    void SendNotice(UINT nCode);

    // ---- Engine callbacks
    int OnCaretRemoved() override;
    int UpdateNow() override;
    int OnSelectionChanged() override;
    int CanFlush() override;
    int FlushChanges() override;
    int ShowItemMenu(const VXItemList& items, POINT ptScreen) override;
    void GetScrollBarSizes(int& nVerticalWidth, int& nHorizontalHeight) override;
    int NeedsVerticalBar(const VXRect& rcItems) override;
    int NeedsHorizontalBar(const VXRect& rcItems) override;
    int UpdateScrollBars() override;
    int PlaceScrollBars(const VXRect& rcVertical, const VXRect& rcHorizontal, const VXRect& rcCorner) override;
    int CanScrollHorizontally() override { return horizontalBarMode != 3; }

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    void OnCreateChildren() override;
    void OnDestroying() override;
    void OnMouseLeave() override;

    VXScrollBarSet& ScrollBars() { return m_scrollBars; }
    VXViewItem* GetPressedItem() const { return m_pPressedItem; }
    int GetPressedPart() const { return m_nPressedPart; }
    // Whether the pressed item was selected before the press changed the selection.
    bool PressedWasSelected() const { return m_bPressedWasSelected != 0; }
    void ForgetPressedItem()
    {
        m_pPressedItem = nullptr;
        m_nPressedPart = -1;
    }
    int GetMenuItemIndex() const { return m_nMenuItemIndex; }
    bool IsMenuShowing() const { return m_bMenuShowing != 0; }
    const CWString& GetTypeAheadText() const { return m_strTypeAhead; }

    // The menu seam: (the items, the screen point, the list) -> 1 when handled.
    std::function<int(const VXItemList&, POINT, VXReportCtrl&)> itemMenu;
    int releaseConsumed = 0;
    DWORD replacedStyle = 0;
    DWORD replacedExStyle = 0;
    DWORD listViewExStyle = 0;
    int clearOnEmptyClick = 0;
    int middleClickSelects = 0;
    int clientEdge = 0;

protected:
    using VXListWnd::OnCommand;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnMouseMove(VXPoint pt) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnLButtonDblClk(VXPoint pt) override;
    void OnMButtonDown(VXPoint pt) override;
    void OnMButtonUp(VXPoint pt) override;
    void OnRButtonDown(VXPoint pt) override;
    void OnRButtonUp(VXPoint pt) override;
    void OnMouseWheel(UINT nDelta, VXPoint ptClient) override;
    void OnMouseHWheel(UINT nDelta, VXPoint ptClient) override;
    void OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags) override;
    void OnChar(UINT nChar, UINT nRepeat, UINT nFlags) override;
    void OnVScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar) override;
    void OnHScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar) override;
    bool OnContextMenu(const VXWndRef& refWnd, VXPoint ptScreen) override;
    void OnKillFocus(const VXWndRef& refReceiving) override;
    bool OnSetCursor(const VXWndRef& refWnd, int nHitCode, UINT nMouseMessage) override;
    LRESULT OnGetFont() override;
    LRESULT OnGetDlgCode() override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;

    void RecordPress(VXPoint pt);
    // The pending caret: with separateCaret 0 it is cleared, else cleared and made visible.
    void SettleCaret();
    void OnListMenu(VXPoint ptClient);
    int TypeAhead(char16_t ch);
    int MoveByKey(UINT nKey);
    // After a key moved the selection: a caret left on an item the selection no longer holds
    // (the place a tree last showed, a menu's item) goes, or it would keep the highlight and be
    // the item that the edit commands act on.
    void ReleaseCaretOffSelection();
    bool IsBarVisible(VXScrollBar& bar) const;

    class CAutoScrollSink : public VXAutoScrollSink {
    public:
        explicit CAutoScrollSink(VXReportCtrl& list) : m_list(list) {}
        void Scroll(int nHorizontalStep, int nVerticalStep) override;

    private:
        VXReportCtrl& m_list;
    };

    CAutoScrollSink m_autoScrollSink;
    VXScrollBarSet m_scrollBars;
    int m_bRefilling = 0;
    CWStringArray m_savedViewState;
    int m_nMenuItemIndex = -1;
    uint64_t m_nLastKeyTime = 0;
    bool m_bHadKey = false;
    CWString m_strTypeAhead;
    VXViewItem* m_pPressedItem = nullptr;
    int m_nPressedPart = -1;
    int m_bPressedWasSelected = 0;
    VXPoint m_ptPress;
    int m_bButtonHeld = 0;
    int m_bReplaced = 0;
    VXPoint m_ptLastMouse{-1, -1};
    DWORD m_nLastClickTime = 0; // GetMessageTime of the last click's release
    bool m_bHadClick = false;
    int m_bMenuShowing = 0;
};
