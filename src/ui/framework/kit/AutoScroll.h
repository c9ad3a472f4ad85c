#pragma once
// VXMiddleScrollWnd: the middle-button auto-scroll window. A middle press in a kit list
// opens a small round popup under the cursor; while the cursor is away from the start point
// the target scrolls on every tick (timer 8171), faster the farther away, through a
// VXAutoScrollSink. The next button press, key or wheel turn ends it: the window loses the
// capture, destroys itself and the object deletes itself.
//
// The icon it shows and the nine direction cursors are drawn in memory for its direction set:
// triangles (11 wide, 6 rows) and corner triangles (legs of 8) around a 5 x 5 diamond.
// Thread: the UI thread (the hooks are thread hooks and find the window through one
// process-wide pointer, so at most one auto-scroll runs at a time).

#include "ui/framework/Wnd.h"
#include "ui/framework/WndRef.h"

class VXAutoScrollSink {
public:
    virtual ~VXAutoScrollSink() = default;
    virtual void Scroll(int nHorizontalStep, int nVerticalStep) = 0;
};

inline constexpr const char16_t* kVXMiddleScrollClassName = u"Vantrel Middle Scroll Window Class";

class VXMiddleScrollWnd : public VXWnd {
public:
    static constexpr UINT_PTR c_nTimer = 8171;
    static constexpr int c_nSize = 36;
    static constexpr int c_nDeadZone = 16;
    // Direction bits.
    static constexpr int c_nVertical = 1;
    static constexpr int c_nHorizontal = 2;
    // Cursor indexes.
    enum ECursor {
        CursorNeutral,
        CursorUp,
        CursorDown,
        CursorLeft,
        CursorRight,
        CursorUpLeft,
        CursorUpRight,
        CursorDownRight,
        CursorDownLeft
    };

    const char* GetTypeName() const override { return "VXMiddleScrollWnd"; }

    // Starts auto-scrolling at a screen point; null (and nothing) for no directions or when
    // the window cannot be made. The window owns itself.
    static VXMiddleScrollWnd* Start(VXAutoScrollSink* pSink, int nDivisor, UINT nPeriod, int nDirections,
                                    const VXWndRef& refTarget, VXPoint ptStart);
    // The running one, or null.
    static VXMiddleScrollWnd* GetActive();

    void UpdateSteps(VXPoint ptCursor);
    int GetHorizontalStep() const { return m_nHorizontalStep; }
    int GetVerticalStep() const { return m_nVerticalStep; }
    int GetCursorIndex() const { return m_nCursor; }
    // The cursor of an index; null when the direction set has no such direction.
    HCURSOR GetCursorHandle(int nIndex) const;
    bool HasMoved() const { return m_bMoved != 0; }

protected:
    void OnDestroy() override;
    void OnTimer(UINT_PTR nId) override;
    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    void OnMouseMove(VXPoint pt) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnMButtonDown(VXPoint pt) override;
    void OnMButtonUp(VXPoint pt) override;
    void OnRButtonDown(VXPoint pt) override;
    void OnRButtonUp(VXPoint pt) override;
    void OnXButtonDown(VXPoint pt, UINT nButton) override;
    void OnXButtonUp(VXPoint pt, UINT nButton) override;
    void OnCaptureChanged(const VXWndRef& refGaining) override;
    bool OnSetCursor(const VXWndRef& refWnd, int nHitCode, UINT nMouseMessage) override;
    void OnDestroyed() override;

private:
    VXMiddleScrollWnd() = default;
    ~VXMiddleScrollWnd() override = default;
    static LRESULT CALLBACK KeyboardHook(int nCode, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK MouseHook(int nCode, WPARAM wParam, LPARAM lParam);
    void OnButtonDown();
    void OnButtonUp();
    void ComputeSteps(VXPoint ptCursor);
    void BuildImages();
    void DestroyImages();

    HHOOK m_hKeyboardHook = nullptr;
    HHOOK m_hMouseHook = nullptr;
    VXAutoScrollSink* m_pSink = nullptr;
    int m_bMoved = 0;
    VXPoint m_ptStart;
    VXWndRef m_refTarget;
    HCURSOR m_ahCursors[9] = {};
    HICON m_hIcon = nullptr;
    int m_nCursor = CursorNeutral;
    int m_nDirections = 0;
    int m_nHorizontalStep = 0;
    int m_nDivisor = 1;
    int m_nVerticalStep = 0;
};
