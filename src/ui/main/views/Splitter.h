#pragma once
// CHVSplitter: divides a rectangle of its owner window into two panes with a bar between them.
// It is no window itself: Layout computes the panes and moves the two panes' windows and its
// bar window (a kit VXSplitterWnd, which reports drags, double clicks and arrow clicks back).
// Each splitter has a name; the bar's position and the lock mode (one pane collapsed) are
// stored per name in the preferences ("Splitter - Position (name)", "Splitter - Lock Mode
// (name)"), so that every splitter comes back where the user left it.
//
// Modes: 0 the position is a percentage of the space, 1 pane 1's size in pixels, 2 pane 2's
// size in pixels; 3, 4 and 5 give both panes their preferred sizes and share what is left
// with pane 1, with pane 2, or by the ratio. A fixed position is used as it is and never
// stored; in mode 0 it is a percentage like a stored one.
// Thread: the UI thread.

#include <array>
#include <functional>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "ui/framework/MessageWnd.h"

class VXSplitterWnd;

inline constexpr int kSplitterBarControlId = 1000;
// Pane 2's configuration asks for a bar window with a non-zero first value.
inline constexpr int kSplitterConfigBar = 0;

class CHVSplitter {
public:
    struct SPane {
        int nIndex = 0;
        std::array<int, 8> anConfig{};
        int nMinimum = 0;
        int nPreferred = 0;
        bool bCollapsible = false;
        RECT rc{};
    };
    // Everything Setup takes after the mode and the name.
    struct SSetup {
        bool bVertical = true;
        int nMode = 0;
        CWString strName;
        int nBarWidth = 8;
        int nFixedPosition = -1;
        int nDefaultPosition = -1;
        int anMinimum[2] = {0, 0};
        bool abCollapsible[2] = {false, false};
        int anPreferred[2] = {0, 0};
        std::array<int, 8> anConfig1{};
        std::array<int, 8> anConfig2{};
    };

    CHVSplitter();
    ~CHVSplitter();
    CHVSplitter(const CHVSplitter&) = delete;
    CHVSplitter& operator=(const CHVSplitter&) = delete;

    void SetOwner(HWND hOwner) { m_hOwner = hOwner; }
    HWND GetOwner() const { return m_hOwner; }
    // A bar width of -1 is the skin's "Splitter"/"DefaultSize" (8 without a skin). The bar
    // window is created once, when pane 2's configuration asks for it and the bar is wider
    // than 0.
    void Setup(const SSetup& setup);

    // Computes the panes in rc and moves hPane1, hPane2 (either may be null) and the bar.
    void Layout(const RECT& rc, HWND hPane1, HWND hPane2);
    // Only computes: the panes' and the bar's rectangles for rc (stored positions are read,
    // and a default position is written back, as in Layout).
    void Compute(const RECT& rc);
    // Layout again over the last rectangle and windows, with the relayout flag set; a visible
    // owner does not draw meanwhile and is updated afterwards. A splitter inside a pane layout
    // lets the layout arrange all its panes again instead (SetRelayoutHandler).
    void Relayout();
    void SetRelayoutHandler(std::function<void()> fnRelayout) { m_fnRelayout = std::move(fnRelayout); }
    // True while a layout forced by a position or lock change runs.
    bool IsRelayout() const { return m_bRelayout; }

    static int GetPositionSetting(const CWString& strName);
    static void SetPositionSetting(const CWString& strName, int nValue);
    static void ClearPositionSetting(const CWString& strName);
    static int GetLockModeSetting(const CWString& strName);
    static void SetLockModeSetting(const CWString& strName, int nValue);
    static void ResetLockMode(const CWString& strName) { SetLockModeSetting(strName, 0); }
    void SetPosition(int nValue, bool bRelayout);
    void SetLockMode(int nValue);

    // The bar window's reports (VXSplitterWnd codes); the point of a drag is in the owner's
    // client coordinates.
    void OnDragEnded(POINT ptClient);
    void OnDoubleClick();
    // An arrow whose state is on (ArrowUp) or off (ArrowDown) was clicked.
    void OnArrow(bool bStateOn);

    const SPane& GetPane(int nIndex) const { return m_aPanes[nIndex != 0 ? 1 : 0]; }
    const RECT& GetBarRect() const { return m_rcBar; }
    const CWString& GetName() const { return m_strName; }
    int GetMode() const { return m_nMode; }
    bool IsVertical() const { return m_bVertical; }
    int GetBarWidth() const { return m_nBarWidth; }
    bool GetArrowState(int nIndex) const { return m_abArrowStates[nIndex != 0 ? 1 : 0]; }
    VXSplitterWnd* GetBarWindow() const { return m_spBar.get(); }

private:
    static int OnBarNotify(int nCode, const VXRect* pRect, uintptr_t nUserData);
    int ReadLockMode() const;
    void ComputeArrowStates(int nLock);
    // The position in pixels of the mode's own pane (pane 2 in mode 2) for the space.
    int ResolvePosition(int nSpace);
    void ComputeSizes(int nSpace, int nLock, int& nSize1, int& nSize2);
    void CreateBarWindow();

    HWND m_hOwner = nullptr;
    std::array<SPane, 2> m_aPanes;
    RECT m_rcBar{};
    VXWndPtr<VXSplitterWnd> m_spBar;
    int m_nMode = 0;
    bool m_bVertical = true;
    CWString m_strName;
    int m_nBarWidth = 8;
    int m_nFixedPosition = -1;
    int m_nDefaultPosition = -1;
    float m_fRatio = 0.5f;
    std::array<bool, 2> m_abArrowStates{false, true};
    bool m_bRelayout = false;
    RECT m_rcLast{};
    HWND m_ahLastPanes[2] = {nullptr, nullptr};
    std::function<void()> m_fnRelayout;
};
