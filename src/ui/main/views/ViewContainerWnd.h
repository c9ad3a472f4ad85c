#pragma once
// CHVViewContainerWnd: the base window of every main view, the window that fills the view area
// of a view tab. It creates itself under the view area, registers with the router so that it
// gets the 34xxx notifications, owns the pane layout in which the subclass places its children
// under pane names (BuildLayout), reacts to the view notifications in one place and tears down
// in a fixed order: destroying flag, OnViewRefresh(1), the layout, the router entry, then the
// children. The view information it shows belongs to the tab's CHVViewContent; once created,
// the window owns this object, which goes when the window does.
//
// Notifications: 34003 and 34044 rebuild the layout (hidden meanwhile); 34007 with mask bit
// 0x10 is the content update (the first one clears the saved search unless the tab holds 1 on
// its state stack, later ones refresh; each brings the search box and the tab's search into
// line); 34039 builds the layout; 34060 refreshes the view of the active tab. After OnDestroy
// began every command answers 0.
// Thread: the UI thread.

#include <memory>

#include "app/core/Router.h"
#include "ui/framework/LayoutWnd.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/views/PaneLayout.h"

class CHVViewTab;

inline constexpr const char16_t* kViewContainerClassName = u"HV View Container";
inline constexpr int kHVCViewAreaUpdating = 34003;
inline constexpr int kHVCViewNotify1 = 34039;
inline constexpr int kHVCViewNotify2 = 34040;
inline constexpr int kHVCHeaderRolled = 34044;
inline constexpr int kHVCSearchChanged = 34060;
inline constexpr intptr_t kViewUpdateContent = 0x10;
inline constexpr intptr_t kViewUpdateFileList = 0x04;

// Destroys a child window that is still alive (views tear their children down with it).
void DestroyLiveWindow(VXWnd* pWnd);

class CHVViewContainerWnd : public VXLayoutWnd, public IHVViewWindow, public IHVCommandTarget {
public:
    CHVViewContainerWnd();
    ~CHVViewContainerWnd() override;

    // Creates the window under the parent for the view information (kept, not owned) and runs
    // Initialize; 0 on failure (the window may exist then: deleting the object destroys it).
    virtual int Create(const VXWndRef& refParent, CHVViewInfo* pViewInfo, intptr_t nParam);
    // Rebuilds the panes while the window is hidden; a hidden view stays hidden. 1.
    virtual int RebuildLayout();
    // Called once by Create after the window exists: subclasses make their children. 1.
    virtual int Initialize(intptr_t /*nParam*/) { return 1; }
    // Called by OnDestroy after the router entry is gone: subclasses destroy their children. 1.
    virtual int DestroyChildren() { return 1; }
    // 0 on content updates after the first and search changes of the tab, 1 while destroying.
    virtual int OnViewRefresh(int /*nClosing*/) { return 1; }
    // Non-zero when handled.
    virtual int OnViewNotify(int nCode, intptr_t nParam);
    // A new, empty pane layout owned by this window; subclasses add their panes after it. 1.
    virtual int BuildLayout();

    CHVViewInfo* GetViewInfo() const { return m_pViewInfo; }
    CHVPaneLayout* GetPaneLayout() const { return m_spLayout.get(); }
    bool IsFirstUpdatePending() const { return m_bFirstUpdate; }
    bool IsDestroying() const { return m_bDestroying; }

    // ---- IHVViewWindow
    bool CreateViewWindow(const VXWndRef& refParent, CHVViewInfo* pViewInfo, intptr_t nParam) override;
    VXWndRef GetViewWindowRef() const override { return VXWndRef::FromHwnd(GetHwnd()); }
    void ReleaseToWindow() override { m_bOwnedByWindow = true; }

    // ---- IHVCommandTarget: the kind of the view's place, so notices aimed at a kind reach it.
    int GetCommandTargetId() const override { return m_pViewInfo ? m_pViewInfo->GetKind() : -1; }

protected:
    void OnDestroying() override;
    void OnNcDestroy() override;
    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    // The panes cover the area: nothing to erase, no flicker.
    LRESULT OnEraseBackground(HDC /*hDC*/) override { return 1; }
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    // The kit's layout step on every size change: the panes over the client area.
    void LayoutChildren(VXLayoutRect& area) override;

private:
    // The main window's search box and the tab's view information (the active tab's without one).
    static void SyncSearchWithTab(const CHVViewTab* pTab);

    std::unique_ptr<CHVPaneLayout> m_spLayout;
    CHVViewInfo* m_pViewInfo = nullptr;
    bool m_bFirstUpdate = true;
    bool m_bDestroying = false;
    bool m_bRegistered = false;
    bool m_bOwnedByWindow = false;
};
