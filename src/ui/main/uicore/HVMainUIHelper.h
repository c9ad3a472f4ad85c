#pragma once
// CHVMainUIHelper: the base main UI helper. It owns the parts of the main window (navigation
// tree, action window, player bar, the two borders, the status bar, the display view's
// playback display), creates and destroys them in a fixed order, and adds them to the main UI
// window's layout tree for the current UI mode: the views of the split groups right of the
// tree column, framed by the left and right borders, the status strip and the player strip.
// The application's helper (CHVPlayerAppMainUIHelper) builds on these operations through the
// main UI window. Parts whose own windows this program does not have yet are plain stand-ins.
// Thread: the UI thread.

#include <functional>
#include <vector>

#include "app/frame/PaneLayout.h"
#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "ui/framework/MessageWnd.h"
#include "ui/main/bars/SkinBarWnd.h"
#include "ui/main/mainbar/HVToolbarWnd.h"
#include "ui/main/playerbar/PlayerBarWnd.h"
#include "ui/main/uicore/MainUIDisplay.h"
#include "ui/main/uicore/MainUIPartWnd.h"

class CMainUIWnd;

// Where the floating player bar of a full-screen skin goes over the monitor rectangle: 600
// wide, 0.65 of the width above that, at most 0.95 of it and at least 240, centred, just under
// the top; nHeight (negative: the rest of the rectangle) high.
RECT FloatingPlayerBarRect(const RECT& rcMonitor, int nHeight);

// The view windows the view area shows: one per split group (its current tab's view), every
// tab's view window, and whether the groups stand side by side; each group's tabs' views in
// order with the index of its current one.
struct SMainUISplitViews {
    std::vector<HWND> ahGroupViews;
    std::vector<HWND> ahAllViews;
    bool bSideBySide = true;
    std::vector<std::vector<HWND>> aahGroupTabs;
    std::vector<int> anGroupCurrent;
};

// The navigation tree ranks above the UI core: its layer installs the maker of its window, a
// child of the given main UI window; without one (or when it fails) the tree is a stand-in.
using FNavigationTreeMaker = std::function<VXWndPtr<VXWnd>(const VXWndRef& refParent)>;
void SetNavigationTreeMaker(FNavigationTreeMaker fnMaker);
// The search box ranks above the UI core too: its layer installs the maker of the main
// window's box, a child of the given main UI window; without one the window has no search box.
using FSearchBoxMaker = std::function<VXWndPtr<VXWnd>(const VXWndRef& refParent)>;
void SetSearchBoxMaker(FSearchBoxMaker fnMaker);
// The action window ranks above the UI core too: its layer installs the maker of the window, a
// child of the given main UI window whose ideal height is the height it needs; without one
// (or when it fails) the action window is a stand-in.
using FActionWindowsMaker = std::function<VXWndPtr<VXWnd>(const VXWndRef& refParent)>;
void SetActionWindowsMaker(FActionWindowsMaker fnMaker);

// The status bar ranks above the UI core too: its layer installs the maker of the main
// window's bar, a child of the given main UI window that shows the status text
// (IMainUIStatusText); without one (or when it fails) the bar is a stand-in.
using FStatusBarMaker = std::function<VXWndPtr<VXWnd>(const VXWndRef& refParent)>;
void SetStatusBarMaker(FStatusBarMaker fnMaker);

inline constexpr UINT_PTR kMainUIFullScreenTimer = 100;
inline constexpr UINT kMainUIFullScreenTimerMs = 250;

// What the main UI window, the UI core and the frame ask of a main UI helper: creating,
// laying out and destroying the parts, the mode's fixed size and frame insets, the status
// text, the reactions to a new view, mode and skin, the full-screen timer and the parts
// themselves. The defaults are a helper without parts: nothing made, nothing laid out, no
// fixed size, no insets, the status text ignored.
class IHVMainUIHelper {
public:
    virtual ~IHVMainUIHelper() = default;
    virtual void CreateParts() {}
    virtual void Destroy() {}
    virtual int Layout(CPaneLayout& /*root*/) { return 0; }
    virtual SIZE GetFixedSize() { return SIZE{-1, -1}; }
    virtual RECT GetFrameInsets(const RECT& /*rc*/) { return RECT{}; }
    virtual bool StaysOnTop() { return false; }
    virtual void SetStatusText(const CWString& /*strText*/, bool /*bSharedMemoryName*/) {}
    virtual int OnViewCreated() { return 0; }
    virtual void OnModeChanged() {}
    virtual void OnSkinChanged() {}
    virtual void OnFullScreenTimer(bool /*bMoved*/) {}
    virtual int OnViewPanesChanged() { return 0; }
    virtual HWND GetPlayerBar() const { return nullptr; }
    virtual HWND GetSearchBox() const { return nullptr; }
    virtual HWND GetActionWindows() const { return nullptr; }
    virtual HWND GetStatusBar() const { return nullptr; }
    virtual HWND GetMenuBar() const { return nullptr; }
    virtual HWND GetTree() const { return nullptr; }
};

class CHVMainUIHelper : public IHVMainUIHelper {
public:
    // Stores "Visualizations Visible", "HV: Minimum Tree Width" and "HV: Minimum Right View
    // Width" (each written only when it differs).
    explicit CHVMainUIHelper(CMainUIWnd& mainUI);
    ~CHVMainUIHelper() override;
    CHVMainUIHelper(const CHVMainUIHelper&) = delete;
    CHVMainUIHelper& operator=(const CHVMainUIHelper&) = delete;

    // Menu bar, search box (hidden until laid out; the player bar hosts it), status bar, tree,
    // action window, player bar, borders: children of the main UI window.
    void CreateParts() override;
    // After a skin change: a new search box, a player bar of the new skin's family and the
    // menu bar it hosts; the old ones go first.
    void RecreateBars();
    // Destroys the parts in order; a second call finds nothing left.
    void Destroy() override;
    // The elements of the current UI mode. 1.
    int Layout(CPaneLayout& root) override;
    // Slim view: (-1, the player bar's height); otherwise (-1, -1).
    SIZE GetFixedSize() override;
    // Slim view: rc itself; otherwise all zero.
    RECT GetFrameInsets(const RECT& rc) override;
    bool StaysOnTop() override;
    // The status bar shows the text. Texts naming a shared-memory block are not read.
    void SetStatusText(const CWString& strText, bool bSharedMemoryName) override;
    void OnModeChanged() override;
    // Timer 100 in the display view and Divanta: in the full-screen modes the player bar and
    // the cursor show while the mouse moves (or rests over the frame parts, or a menu or a
    // popup is open) and hide after a pause.
    void OnFullScreenTimer(bool bMoved) override;
    int OnViewPanesChanged() override { return 1; }

    HWND GetMenuBar() const override { return HandleOf(m_spMenuBar); }
    HWND GetPlayerBar() const override { return HandleOf(m_spPlayerBar); }
    HWND GetActionWindows() const override { return HandleOf(m_spActionWindows); }
    HWND GetStatusBar() const override { return HandleOf(m_spStatusBar); }
    HWND GetTree() const override { return HandleOf(m_spTree); }
    HWND GetLeftBorder() const { return HandleOf(m_spLeftBorder); }
    HWND GetRightBorder() const { return HandleOf(m_spRightBorder); }
    HWND GetPlaybackDisplay() const { return HandleOf(m_spPlaybackDisplay); }
    HWND GetSearchBox() const override { return HandleOf(m_spSearchBox); }
    VXWnd* GetSearchBoxWnd() const { return m_spSearchBox.get(); }
    CHVToolbarWnd* GetMenuBarWnd() const { return m_spMenuBar.get(); }
    // The status bar's text holder (the bar or its stand-in); null without a bar.
    IMainUIStatusText* GetStatusBarText() const { return dynamic_cast<IMainUIStatusText*>(m_spStatusBar.get()); }
    CPlayerBarWnd* GetPlayerBarWnd() const { return m_spPlayerBar.get(); }

    // "Main Frame - Tree" and "Main Frame - Action Window" below it; the tree's preferred
    // width goes to nTreeWidth. 1.
    virtual int LayoutTreeColumn(CPaneLayout& root, int& nTreeWidth);
    // left border width, player height, right border width, status height.
    void GetFrameSizes(RECT& rcSizes);
    bool IsCursorOverFrameParts();
    // Borders, status, player and, above the player, the menu bar around the current tree (only
    // the player in the full-screen modes); rcSizes receives the sizes used.
    void LayoutFrameParts(CPaneLayout& root, RECT& rcSizes);
    // A sub-layout with a row of the split groups, each a tab set of its tabs' views that shows
    // the current one; the groups share the area evenly and keep "HV: Minimum Right View Width"
    // while the area has room for every group's minimum.
    CPaneLayout* LayoutViews(CPaneLayout& root);

    bool IsPlayerBarShown() const { return m_bPlayerBarShown; }
    bool IsCursorShown() const { return m_bCursorShown; }
    const RECT& GetLastFrameSizes() const { return m_rcFrameSizes; }

private:
    template <typename T>
    static HWND HandleOf(const VXWndPtr<T>& sp)
    {
        return sp ? sp->GetHwnd() : nullptr;
    }
    // Hidden until a layout shows it.
    void CreateSearchBox();
    // The player bar of the current skin's family, hosting the search box but in the slim view.
    void CreatePlayerBar();
    // The menu bar (kind "Top"), its titles logged; a child of the bar that hosts it, else of
    // the main UI window.
    void CreateMenuBar(CPlayerBarWnd* pHostBar);
    // The height of the menu bar that the slim view shows above a player bar that does not
    // host it; 0 when it has no titles in that view.
    int GetSlimMenuBarHeight() const;
    VXWndPtr<CMainUIPartWnd> MakePart(const CWString& strCaption, COLORREF crFill, VXSize idealSize);
    // A plain bar painted by the skin item "MainFrame"::<item>.
    VXWndPtr<CSkinBarWnd> MakeBorder(const char16_t* pszItem);
    template <typename T>
    static void DestroyPart(VXWndPtr<T>& spPart)
    {
        if (spPart && spPart->GetHwnd() && IsWindow(spPart->GetHwnd()))
            spPart->Destroy();
        spPart.reset();
    }
    int BorderWidth(const char16_t* pszItem, const VXWndPtr<CSkinBarWnd>& spBorder);
    bool HasFullScreenPlayerItem() const;
    bool IsPopupHoldingTheCursor() const;
    // A popup tool window owned by the main UI window for a full-screen player skin, else a
    // child of the main UI window without a region.
    void PlacePlayerBarForMode();
    // The pointer shows the cursor or none as the cursor state says; the display count is
    // moved only when that state changes.
    void ApplyCursorState();
    void ShowFloatingPlayerBar(bool bShow);
    // Shown in the standard modes, hidden in the slim view, the display view and Divanta.
    void ShowSearchBoxForMode();

    CMainUIWnd& m_mainUI;
    VXWndPtr<VXWnd> m_spActionWindows;
    VXWndPtr<CHVToolbarWnd> m_spMenuBar;
    VXWndPtr<CPlayerBarWnd> m_spPlayerBar;
    VXWndPtr<CSkinBarWnd> m_spLeftBorder;
    VXWndPtr<CSkinBarWnd> m_spRightBorder;
    VXWndPtr<VXWnd> m_spSearchBox;
    VXWndPtr<VXWnd> m_spStatusBar;
    VXWndPtr<VXWnd> m_spTree;
    VXWndPtr<CPlaybackDisplayHost> m_spPlaybackDisplay;
    bool m_bPlayerBarShown = true;
    bool m_bCursorShown = true;
    bool m_bCursorHidden = false;
    RECT m_rcFrameSizes{};
    DWORD m_nLastActivity = 0;
    POINT m_ptLastCursor{-1, -1};
};
