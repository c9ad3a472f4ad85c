#pragma once
// VXScrollBar: the kit's skinned scroll bar, a child window beside the window it scrolls
// (its owner). It keeps its own scroll state, paints from the skin's "Scrollbar" items (or a
// plain face), tracks the mouse with auto-repeat (timers 100 and 101), turns the wheel into
// steps and pushes every new position to the owner as WM_HSCROLL / WM_VSCROLL.
// VXSizeGrip fills the corner between two bars; VXScrollBarSet is the horizontal bar, the
// vertical bar and the corner piece of one owner.
//
// Rulings:
// - Positions are 32-bit. The scroll messages carry only the low 16 bits of the position,
//   so owners read GetPos from the bar instead of the message word.
// - The handle is at least 16 pixels long but never longer than the track, so it never
//   covers the arrows of a short bar.
// - Wheel deltas below a notch add up (VXWheelAccumulator) instead of being dropped.
// Thread: the UI thread.

#include "platform/window/ScrollBar.h"
#include "ui/framework/ItemViewWheel.h"
#include "ui/framework/SkinWnd.h"
#include "ui/framework/WndRef.h"

class CVXSkinItem;

inline constexpr const char16_t* kVXScrollBarClassName = u"Vantrel Scrollbar Class";

class VXScrollBar : public VXSkinWnd {
public:
    static constexpr UINT_PTR c_nTimerTrack = 100;
    static constexpr UINT_PTR c_nTimerArrow = 101;
    static constexpr int c_nMinHandle = 16;

    // Pressed parts.
    enum EPart {
        PartNone = 0,
        PartHandle = 1,
        PartTrack = 2,
        PartFirstArrow = 3,
        PartSecondArrow = 4,
        PartWheelBack = 5,
        PartWheelForward = 6
    };
    // Visibility modes.
    static constexpr int c_nModeAuto = 1;
    static constexpr int c_nModeAlways = 2;
    static constexpr int c_nModeNever = 3;

    VXScrollBar();
    ~VXScrollBar() override;

    const char* GetTypeName() const override { return "VXScrollBar"; }
    bool Create(bool bHorizontal, const VXWndRef& refParent, const VXWndRef& refOwner);
    // Whether the bar is needed; a rectangle becomes the available rectangle first. Raw
    // ignores the visibility mode.
    int IsShown(const VXRect* pAvailable, bool bRaw);
    int GetThickness() const;
    // Stores the state (normalised), shows or hides the bar; *pbLayout becomes 1 when shown.
    int SetScrollInfo(const SCROLLINFO* pInfo, int* pbLayout);
    void ScrollByWheel(int nDelta);
    void NotifyOwner(bool bRedrawSelf);
    // Clamps to [min, max - page + 1]; 1 when the position changed (the owner is told).
    int SetPosition(int nPos, bool bRedrawSelf);

    const SCROLLINFO& GetInfo() const { return m_info; }
    int GetPos() const { return m_info.nPos; }
    int GetMaxPos() const { return m_info.nMax - static_cast<int>(m_info.nPage) + 1; }
    bool IsHorizontal() const { return m_bHorizontal; }
    int GetPressedPart() const { return m_nPressedPart; }
    const VXRect& GetHandleRect() const { return m_rcHandle; }
    // The handle's start and length along the bar for a client length.
    void GetHandleSpan(int nLength, int& nStart, int& nHandle) const;

    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    int GetCursorId(VXPoint pt) override;
    void OnMouseLeave() override;

    int visibilityMode = c_nModeAuto;
    int lineStep = 1;
    int pageSteps = 0;
    int directNotify = 0;
    CWString section{u"Scrollbar"};

protected:
    void OnTimer(UINT_PTR nId) override;
    void OnMouseMove(VXPoint pt) override;
    void OnLButtonDown(VXPoint pt) override;
    // A second click soon after the first is a press as well: clicking an arrow quickly steps on.
    void OnLButtonDblClk(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnMouseWheel(UINT nDelta, VXPoint ptClient) override;

private:
    bool StoreScrollInfo(SCROLLINFO& info);
    int HitTest(VXPoint pt, int& nGrab) const;
    int Step(VXPoint pt, bool bRedrawSelf);
    int ClientLength() const;
    VXPoint CursorInClient() const;
    void Repaint();
    int PartState(int nPart, const VXRect& rc, VXPoint ptCursor, bool bActive) const;
    void DrawPart(VXDrawContext& dc, const CVXSkinItem* pItem, const VXRect& rc, int nState, int nArrow);
    bool OwnerIsListView() const;

    bool m_bHorizontal = false;
    SCROLLINFO m_info{};
    int m_bPressed = 0;
    VXWndRef m_refParent;
    VXWndRef m_refOwner;
    int m_nPressedPart = PartNone;
    int m_nGrabOffset = 0;
    VXRect m_rcHandle;
    int m_bListViewOwner = 0;
    VXRect m_rcAvailable;
    int m_nWheelNotches = 1;
    int m_bRepaintPending = 0;
    uint64_t m_nPendingSince = 0;
    VXWheelAccumulator m_wheel;
};

class VXSizeGrip : public VXSkinWnd {
public:
    const char* GetTypeName() const override { return "VXSizeGrip"; }
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    CWString section{u"Scrollbar"};
};

class VXScrollBarSet {
public:
    VXScrollBarSet();
    VXScrollBarSet(const VXScrollBarSet&) = delete;
    VXScrollBarSet& operator=(const VXScrollBarSet&) = delete;
    ~VXScrollBarSet();

    void Create(const VXWndRef& refOwner);
    // Extents are the scrollable ranges (content less page); a bar is needed when above 0.
    void Update(int nHorizontalMode, int nHorizontalExtent, int nHorizontalPos, int nHorizontalPage,
                int nHorizontalLine, int nVerticalMode, int nVerticalExtent, int nVerticalPos, int nVerticalPage,
                int nVerticalLine, int nVerticalPageSteps, const VXWndRef& refOwner);
    // Cuts the bars off the layout rectangle; 0 when a window is missing.
    int Place(VXRect& rcLayout);
    // Places the three windows at given rectangles (empty hides).
    void PlaceAt(const VXRect& rcVertical, const VXRect& rcHorizontal, const VXRect& rcCorner);
    static void PlaceChildWindow(const VXWndRef& refChild, const VXRect& rc);

    VXScrollBar& Horizontal() { return *m_spHorizontal; }
    VXScrollBar& Vertical() { return *m_spVertical; }
    VXSizeGrip& Corner() { return *m_spCorner; }
    bool IsCreated() const { return m_bCreated != 0; }

private:
    VXWndPtr<VXScrollBar> m_spHorizontal;
    VXWndPtr<VXScrollBar> m_spVertical;
    VXWndPtr<VXSizeGrip> m_spCorner;
    int m_bCreated = 0;
};
