#pragma once
// VXItemViewLasso: the mouse behaviour that the tree-list level gives every kit list:
// rubber-band ("lasso") selection with automatic scrolling on timer 3000, the decision
// between a lasso and a drag when the mouse moves with a button held, and the throttled
// automatic scrolling used while dragging over a list. The list window embeds it and calls
// it from its handlers; the report control fills in the press record at a button press.
//
// Rulings:
// - AutoScrollTo never sleeps: a throttled step within 40 ms of the previous one is
//   skipped, so the UI thread stays free and scrolling still advances at most one step per
//   40 ms on the program's clock.
// - Drawing the lasso belongs to the list painting: it draws the skin item "Lasso" of the
//   section "List" over GetOverlayRect.
// Thread: the UI thread.

#include <cstdint>

#include "platform/window/Message.h"
#include "ui/framework/ItemViewLayout.h"

// What the report control records at a button press.
struct VXItemViewPress {
    VXViewItem* pItem = nullptr;
    int nPart = -1;
    int bWasSelected = 0;
    POINT pt{};       // client coordinates
    int bPending = 0; // a press waits for its click, drag or lasso
    int bClickConsumed = 0;
};

class VXItemViewLasso {
public:
    static constexpr UINT_PTR kLassoTimer = 3000;
    static constexpr UINT kLassoPeriod = 40;
    static constexpr int kLassoScrollMargin = 36;
    static constexpr uint64_t kAutoScrollInterval = 40;
    static constexpr int kOverlaySlack = 16;

    explicit VXItemViewLasso(VXListItemView& view) : m_view(view) {}
    VXItemViewLasso(const VXItemViewLasso&) = delete;
    VXItemViewLasso& operator=(const VXItemViewLasso&) = delete;
    virtual ~VXItemViewLasso();

    // 0: no drag (the standard list control notifies its parent).
    virtual int BeginDrag(const VXItemList& /*items*/) { return 0; }
    // 0 keeps a press from becoming a drag (client point of the press).
    virtual int CanStartDrag(POINT /*pt*/) { return 1; }
    virtual int CanStartLasso(POINT pt);
    // The click-to-edit level records the cell under the cursor here.
    virtual void OnLassoEnded() {}

    // After the report control's own handling of WM_MOUSEMOVE (nFlags its MK_ bits).
    void OnMouseMove(WPARAM nFlags, POINT pt);
    // Before the report control's handling of a button release: ends a running lasso and
    // marks the click consumed; true then.
    bool OnButtonUp();
    // True for the lasso's own timer.
    bool OnTimer(UINT_PTR nId);
    void UpdateLasso(POINT pt);
    int EndLasso();
    // Client coordinates; 1 when the view scrolled.
    int AutoScrollTo(POINT pt, int bThrottle);
    // The lasso in client coordinates, normalised and limited to the items area grown by 16
    // pixels; empty when no lasso runs.
    VXRect GetOverlayRect();

    VXItemViewPress& Press() { return m_press; }
    const VXItemList& GetDragItems() const { return m_aDragItems; }
    const VXItemRect& GetLassoRect() const { return m_rcLasso; }
    bool IsLassoActive() const { return m_bLassoActive != 0; }
    bool GetLassoAdds() const { return m_bLassoAdds != 0; }
    void SetLassoEnabled(int v) { m_bLassoEnabled = v; }
    void SetLassoLeftButton(int v) { m_bLassoLeftButton = v; }

protected:
    VXItemRect PointToContent(POINT pt);
    void RefreshWindow();

    VXListItemView& m_view;
    VXItemViewPress m_press;
    VXItemList m_aDragItems;
    VXItemRect m_rcLasso; // start (left, top) and current point (right, bottom); not normalised
    int m_bLassoEnabled = 0;
    int m_bLassoActive = 0;
    int m_bLassoAdds = 0;
    int m_bLassoLeftButton = 0;
    WPARAM m_nButtons = 0; // MK_ bits of the last move
    bool m_bAutoScrolled = false;
    uint64_t m_nLastAutoScroll = 0;
    bool m_bHaveLastMove = false;
    POINT m_ptLastMove{};
};
