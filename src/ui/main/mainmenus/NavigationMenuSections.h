#pragma once
// Menus that move around the library and arrange the views:
// CTreeFavoritesMenuSection (the menu bar's Navigation menu and the View menu's submenu): the
// tree's favorites with Add and Organize, then the history, refresh and search commands. A
// favorite chosen selects its place in the tree, which shows it. CViewSchemeMenuSection: the view schemes under the
// active library view's top-level scheme. CViewSchemeTreeMenuSection: every view scheme,
// grouped by its top level, for the view-scheme title. CSplitViewMenuSection: how many views
// the right side shows, in rows or columns, and whether they have tabs.
// A chosen scheme is shown in the active tab directly (no view information travels through
// the command bus).
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/WndRef.h"
#include "ui/main/menus/MenuSection.h"

inline constexpr int kFavoriteAdd = 100;
inline constexpr int kFavoriteOrganize = 101;
inline constexpr int kFavoriteFirst = 200;
inline constexpr int kSchemeItem = 1000;
inline constexpr int kSplitShowFirst = 1000;
inline constexpr int kSplitRows = 2000;
inline constexpr int kSplitColumns = 2001;
inline constexpr int kSplitShowTabs = 3000;

// The node's path split as the scheme menus show it: the element after the root as the top,
// the rest joined with ": "; false for a path of fewer than two elements.
bool SplitSchemePath(const CWString& strPath, CWString& strTop, CWString& strRest);

class CNavigationTreeWnd;
class CTreeFavorites;

// The main window's navigation tree, and the favorites it keeps; null without one.
CNavigationTreeWnd* GetMainNavigationTree();
CTreeFavorites* MainTreeFavorites();

class CTreeFavoritesMenuSection final : public VXCommandHandler {
public:
    // Null favorites: only the commands.
    explicit CTreeFavoritesMenuSection(CTreeFavorites* pFavorites) : m_pFavorites(pFavorites) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    // Asks for a name for the tree's focused place and adds it.
    void AddFocusedPlace();

    CTreeFavorites* m_pFavorites;
};

class CViewSchemeMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;
};

class CViewSchemeTreeMenuSection final : public VXCommandHandler {
public:
    // The scheme of the owner's library view is the current one; a chosen scheme is shown in
    // the owner's view tab (the active one without an owner).
    explicit CViewSchemeTreeMenuSection(int nCurrentScheme, HWND hOwner = nullptr)
        : m_nCurrentScheme(nCurrentScheme), m_hOwner(hOwner)
    {
    }
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    int m_nCurrentScheme;
    HWND m_hOwner;
};

class CSplitViewMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;
};
