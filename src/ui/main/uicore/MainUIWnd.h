#pragma once
// CMainUIWnd: the child of the main frame in which the whole standard interface lives: the
// navigation tree, the action window, the views of the view tabs, the player bar, the borders
// and the status bar are its children, placed by its layout tree (CMainLayout) that the main
// UI helpers fill for the current UI mode. A change that touches several children raises the
// redraw lock (the window hides at 1); layout requests made meanwhile run once at the
// outermost unlock, which shows the window again. It replaces the view of a view tab
// (SetHVView) and reacts to the mode-changed, skin-changed and reload notifications.
//
// The layout comes from the application's helper (from the factory) when there is one, else
// from the base helper; the application's helper reaches the base helper's parts and
// operations through IMainUIParts.
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "app/frame/MainUIHelper.h"
#include "core/WString.h"
#include "ui/framework/LayoutWnd.h"
#include "ui/main/uicore/HVMainUIHelper.h"
#include "ui/main/uicore/MainLayout.h"

inline constexpr const char16_t* kMUIMinimumTreeWidth = u"HV: Minimum Tree Width";
inline constexpr const char16_t* kMUIMinimumRightViewWidth = u"HV: Minimum Right View Width";

class ISkinnedFrameHost;

// A view a tab can show: until the view informations of the library views exist, the main UI
// window asks this much of them.
class IMainUIViewInfo {
public:
    virtual ~IMainUIViewInfo() = default;
    virtual CWString GetName() const = 0;
    // True for a view information that only acts (for example opens a dialog) and makes no view.
    virtual bool CreatesNoView() const { return false; }
    // The view window, a child of hParent; null when none could be made.
    virtual HWND CreateView(HWND hParent, int nTabId) = 0;
};

// The view a tab shows when nothing else was asked for (a new tab, a tab whose view could not
// be made): the views install it at start-up; without it, or when it gives nothing, the
// stand-in view.
using FMainUIDefaultView = std::function<std::unique_ptr<IMainUIViewInfo>()>;
void SetMainUIDefaultView(FMainUIDefaultView fnDefaultView);
// The view a tab starts in when the main UI window makes its tabs or the split views grow (the
// Startup options install it); without it, or when it gives nothing, the default view.
using FMainUIStartupView = std::function<std::unique_ptr<IMainUIViewInfo>(int nTabId)>;
void SetMainUIStartupView(FMainUIStartupView fnStartupView);

// Brings the search box and a tab's view information into line (-1: the active tab): the view
// information keeps the search it has and, for the active tab, the box shows its search
// choices, text and scope without searching again. The search box's layer installs how;
// without it nothing happens.
using FTabSearchSync = std::function<void(int nTabId)>;
void SetTabSearchSync(FTabSearchSync fnSync);

// A view's content changed: the current view of a tab that is hidden in its split group is only
// marked stale (it updates when shown); otherwise the update notices go out for the window
// (a mask of -1 becomes 16). Nothing for a null window. 1.
int NotifyViewChanged(HWND hView, int nMask);

// A main UI window's creation fills the views of its parts and then refreshes every view: the
// number of the creation under way (never 0), or 0 outside one. A list filled within the same
// creation at the library's current revision shows what a reload would, and need not reload.
int GetMainUICreationInProgress();

// Numbers one creation of the main UI window while it lives (CMainUIWnd::Create holds one).
class CMainUICreation {
public:
    CMainUICreation();
    ~CMainUICreation();
    CMainUICreation(const CMainUICreation&) = delete;
    CMainUICreation& operator=(const CMainUICreation&) = delete;

private:
    int m_nOuter;
};

// The action window ranks above the UI core: its layer installs what the main UI window asks
// of it; without them there is no action window to keep in step.
struct SMainUIActionWindowHooks {
    // The window of the action window's "Playback Display" page; null while it has none.
    std::function<HWND()> fnFindDisplayPage;
    // Opens the page; it becomes the expanded one only when the expanded page is "Navigation"
    // or there is none.
    std::function<void()> fnShowDisplayPage;
    std::function<void()> fnRemoveDisplayPage;
    // The expanded page takes the current state again.
    std::function<void()> fnRefresh;
};
void SetMainUIActionWindowHooks(SMainUIActionWindowHooks hooks);

// The top bar and the source window of the skin families that have them rank above the UI
// core: their layer installs the maker of such a window (a child of the main UI window; the top
// bar hosts the main window's menu bar); without one, or when it fails, the family has none.
using FFamilyWindowMaker =
    std::function<VXWndPtr<VXWnd>(EFamilyWindow eWindow, const VXWndRef& refParent, CHVToolbarWnd* pMenuBar)>;
void SetFamilyWindowMaker(FFamilyWindowMaker fnMaker);

class CMainUIWnd : public VXLayoutWnd, public IMainUIParts {
public:
    static constexpr const char16_t* c_pszClassName = u"MainUIWnd";

    CMainUIWnd();
    ~CMainUIWnd() override;

    const char* GetTypeName() const override { return "CMainUIWnd"; }

    // 1 at once when the window exists; otherwise the kit's creation result. On success it
    // registers with the router, loads the split views and creates the parts; with bShow it
    // refreshes under the redraw lock, which lays out and shows the window.
    int Create(bool bShow, const VXWndRef& refParent);
    using VXWnd::Destroy;
    // The first call unregisters, drops the layout, the view tabs' views and the parts; with
    // bDestroyWindow the window goes too.
    void Destroy(bool bDestroyWindow);

    // 0 while busy; a pending mark under the redraw lock, else a layout now. 1.
    int RequestLayout();
    void LockRedraw();
    void UnlockRedraw();
    int GetRedrawLock() const { return m_nRedrawLock; }
    bool IsLayoutPending() const { return m_bLayoutPending; }
    int UpdateLayout();
    void RebuildLayout();
    void Resize();
    // Created on first use; the skin-changed notification drops it.
    CMainLayout* GetLayout();
    CMainLayout* GetLayoutIfAny() const { return m_spLayout.get(); }

    // Replaces the view of the tab with the id (negative: the active tab); the old view goes
    // first. Without a view information, or when it makes nothing, the default view takes its
    // place. 1; 0 without such a tab.
    int SetHVView(IMainUIViewInfo* pViewInfo, int nTabId, bool bUpdateAll);
    // SetHVView with the default view.
    int ShowDefaultView(int nTabId);
    // SetHVView with the tab's start-up view.
    int ShowStartupView(int nTabId);
    // The current view of each split group and every tab's view; each tab is its own group,
    // side by side, while the UI core has no split groups.
    SMainUISplitViews GetSplitViews() const;
    using FSplitViews = std::function<SMainUISplitViews()>;
    // Replaces where the split views come from; empty restores the UI core's tabs.
    void SetSplitViewsSource(FSplitViews fnSource) { m_fnSplitViews = std::move(fnSource); }

    bool HasFixedSize();
    bool HasFixedWidth();
    bool HasFixedHeight();
    // The frame's inner area (what drags it as the caption does) for its client rectangle.
    RECT GetFrameInnerRect(const RECT& rcClient);
    // A sizing border is offered: width or height is free, not maximised, not in Divanta.
    bool CanResizeFrame();

    CWString ReadMUIString(const CWString& strName, const CWString& strDefault);
    int ReadMUIInt(const CWString& strName, int nDefault);
    // Written (and, with bRelayout, a layout requested) only when the stored text differs.
    void WriteMUIString(const CWString& strName, const CWString& strValue, bool bRelayout);
    void WriteMUIInt(const CWString& strName, int nValue, bool bRelayout);

    // Display windows handed to the current zone's playback engine to draw video into; the
    // first attachment is the one in use. In the display view a new pair goes behind the one
    // in use unless bReplace.
    void AttachDisplayWindow(HWND hFirst, HWND hSecond, bool bReplace);
    // Drops the attachments of that window and of vanished windows; the engines learn of a new
    // first attachment.
    void DetachDisplayWindow(HWND hWindow);
    // The current zone's engine gets the first attachment, every other engine none.
    void ReattachDisplayWindows();
    // The action window's "Playback Display" page follows playback: it shows while the current
    // zone plays and no other display window is attached, and goes otherwise. 0 while the
    // program shuts down or without an action window; else 1.
    int UpdatePlaybackDisplayPage();
    // The action window, when there is one, takes the current state again.
    void RefreshActionWindow();
    const std::vector<std::pair<HWND, HWND>>& GetDisplayWindows() const { return m_aDisplayWindows; }
    // The zone's display window of this window, made on first use (the engines keep none).
    HWND GetZoneDisplay(int nZone);

    CWString GetStatusText() const;
    CHVMainUIHelper* GetHelper() const { return m_spHelper.get(); }
    CHVPlayerAppMainUIHelper* GetAppHelper() const { return m_spAppHelper.get(); }

    // ---- IMainUIParts
    int GetUIMode() override;
    CWString GetSkinFamily() override;
    HWND GetMainUIWindow() override { return GetHwnd(); }
    HWND GetTree() override;
    // See SetTabSearchSync.
    void SyncSearchWithTab(int nTabId);
    // A search handed to the next view shown: while it is set, bringing a tab's search into
    // line takes it instead of the view information's own.
    void SetCarriedSearch(const CWString& strText, const CWString& strScope);
    void ClearCarriedSearch() { m_bSearchCarried = false; }
    // False when none is carried.
    bool GetCarriedSearch(CWString& strText, CWString& strScope) const;
    HWND GetActionWindows() override;
    HWND GetPlayerBar() override;
    HWND GetLeftBorder() override;
    HWND GetRightBorder() override;
    HWND GetStatusBar() override;
    HWND GetPlaybackDisplay() override;
    HWND GetFullScreenContainer() override;
    SIZE GetIdealSize(HWND hWnd) override;
    using VXLayoutWnd::GetIdealSize;
    int GetActionWindowsPreferredHeight() override;
    SIZE GetSkinItemSize(const CWString& strSection, const CWString& strItem) override;
    bool AreFramePartsShown() override;
    CPaneLayout* CreateViewArea(CPaneLayout& root) override;
    void AddFramePanes(CPaneLayout& root, RECT& rcInsets) override;
    void ComputeFrameInsets(RECT& rcInsets) override;
    int BuildBaseLayout(CPaneLayout& root) override;
    HWND CreateFamilyWindow(EFamilyWindow eWindow) override;
    int GetMUIProperty(const CWString& strName, int nDefault) override { return ReadMUIInt(strName, nDefault); }
    void SetMUIProperty(const CWString& strName, int nValue) override { WriteMUIInt(strName, nValue, true); }
    bool IsAutoSizeTree() override;
    void RecreateSearchAndPlayerBar() override { m_spHelper->RecreateBars(); }

protected:
    void OnTimer(UINT_PTR nId) override;
    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    // The children and the layout's painting cover everything.
    LRESULT OnEraseBackground(HDC /*hDC*/) override { return 1; }
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroying() override;

private:
    // The stored split views; every tab without a view gets the default view.
    void LoadSplitViews();
    // The default view's window for the tab, else the stand-in's.
    HWND CreateDefaultView(int nTabId);

    std::unique_ptr<CMainLayout> m_spLayout;
    std::unique_ptr<CHVMainUIHelper> m_spHelper;
    // What the skinned frame asks of this window, installed while the window exists.
    std::unique_ptr<ISkinnedFrameHost> m_spFrameHost;
    std::unique_ptr<CHVPlayerAppMainUIHelper> m_spAppHelper;
    bool m_bBusy = false;
    bool m_bLayoutPending = false;
    bool m_bInLayout = false;
    bool m_bInResize = false;
    int m_nRedrawLock = 0;
    bool m_bDestroyed = false;
    bool m_bFirstViewShown = false;
    bool m_bRegistered = false;
    bool m_bSearchCarried = false;
    CWString m_strCarriedSearch;
    CWString m_strCarriedScope;
    FSplitViews m_fnSplitViews;
    std::vector<std::pair<HWND, HWND>> m_aDisplayWindows;
    std::vector<VXWndPtr<VXWnd>> m_aspStandInViews;
    std::vector<VXWndPtr<CZoneDisplayWnd>> m_aspZoneDisplays;
    VXWndPtr<VXWnd> m_spLogo;
    std::vector<VXWndPtr<VXWnd>> m_aspFamilyWindows;
};
