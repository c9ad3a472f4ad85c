#pragma once
// Menus that move around the library and arrange the views:
// CTreeFavoritesMenuSection: the tree's history, refresh and search commands (the favorites
// list joins when the tree keeps one). CViewSchemeMenuSection: the view schemes under the
// active library view's top-level scheme. CViewSchemeTreeMenuSection: every view scheme,
// grouped by its top level, for the view-scheme title. CSplitViewMenuSection: how many views
// the right side shows, in rows or columns, and whether they have tabs.
// A chosen scheme is shown in the active tab directly (no view information travels through
// the command bus).
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/WndRef.h"
#include "ui/main/menus/MenuSection.h"

inline constexpr int kSchemeItem = 1000;
inline constexpr int kSplitShowFirst = 1000;
inline constexpr int kSplitRows = 2000;
inline constexpr int kSplitColumns = 2001;
inline constexpr int kSplitShowTabs = 3000;

// The node's path split as the scheme menus show it: the element after the root as the top,
// the rest joined with ": "; false for a path of fewer than two elements.
bool SplitSchemePath(const CWString& strPath, CWString& strTop, CWString& strRest);

class CTreeFavoritesMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
};

class CViewSchemeMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;
};

class CViewSchemeTreeMenuSection final : public VXCommandHandler {
public:
    // The scheme of the owner's library view is the current one.
    explicit CViewSchemeTreeMenuSection(int nCurrentScheme) : m_nCurrentScheme(nCurrentScheme) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    int m_nCurrentScheme;
};

class CSplitViewMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;
};
