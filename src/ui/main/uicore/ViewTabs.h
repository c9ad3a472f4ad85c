#pragma once
// CHVViewTabs: the UI core's operations on its view tabs and split groups: finding the tab of a
// window, activating and cycling tabs, adding, closing and removing them, the number of split
// groups, whether tabs are enabled, a tab's last view and the status that views report. It
// works on the tabs and groups of the UI core's record and tells the other windows through the
// command bus (34002 before 34003 on activation, 34007 for a stale tab, 34011 for a new
// status). The split views (mode, groups, their tabs and active tabs, the active tab) live in
// the preferences: loaded when the main UI window is made, saved whenever another tab becomes
// the active one.
// Thread: the UI thread.

#include "app/core/UICore.h"
#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CMediaInfoArray;

class CHVViewTabs {
public:
    explicit CHVViewTabs(CHVUICore& core) : m_core(core) {}

    int GetActiveViewTabIndex() const;
    CHVViewTab* FindActiveViewTab() const { return m_core.FindViewTab(-1); }
    // A negative id: the active tab.
    CHVViewTab* FindViewTab(int nId) const { return m_core.FindViewTab(nId); }
    HWND GetViewWindowOfWindow(HWND hWnd) const;
    bool IsWindowInActiveTab(HWND hWnd) const;
    // The window's tab belongs to a split group that shows another tab.
    bool IsWindowInHiddenTab(HWND hWnd) const;
    // The first group holding the id; null for a negative id or none.
    CHVSplitGroup* GetSplitGroupOfTab(int nId) const;

    // An id that no tab has activates the first tab; a negative id the active one.
    void SetActiveViewTab(int nId, bool bForce);
    // Steps through the tabs of all groups, group after group (0: the first tab).
    void CycleViewTab(int nDirection, bool bForce);
    void ActivateViewTabAtPoint(POINT ptScreen);
    void ActivateViewTabOfWindow(HWND hWnd);
    // The new tab's id, or -1 (tabs disabled, no such group).
    int AddViewTab(int nGroup, bool bShowHome, bool bInsertAfterCurrent);
    int AddViewTabToActiveGroup();
    // 1 when closed; a group's last tab is not closed.
    int CloseViewTab(int nId);
    int RemoveViewTab(int nId);
    int SetSplitCount(int nCount);
    static bool AreTabsEnabled();
    void SetTabsEnabled(bool bEnabled);
    // Writes the key of the tab's view under "Properties\Views" as "Last View (<id>)"; 0 when
    // there is no such tab.
    int SaveTabLastView(int nId, const CWString* pViewKey);
    // A view's file list (may be null), window and status text; 34011 only when they changed.
    int SetViewStatus(const CMediaInfoArray* pFiles, HWND hWnd, const CWString& strText);
    // Every tab goes (the main UI window is being destroyed).
    void ClearViewTabs();

    // Stores the split mode (1 side by side, else stacked), lays the main UI window out and
    // sends 34007 with 0.
    void SetSplitMode(int nMode);
    void SaveSplitViews() const;
    // Makes the stored split views and their tabs (one view unless bSeveralViews: the
    // product's option 7); a tab id stored twice is taken once; a tab that exists already and
    // is stored nowhere joins the first view.
    void LoadSplitViews(bool bSeveralViews);

private:
    void UpdateStaleTab(CHVViewTab& tab);

    CHVUICore& m_core;
};
