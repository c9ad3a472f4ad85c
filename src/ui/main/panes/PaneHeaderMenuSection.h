#pragma once
// CPaneHeaderMenuSection: the panes' part of a pane's context menu: rename and delete of values
// (tagging), then a "Pane" submenu with check boxes on or off and the items that arrange the
// panes (CPaneMenuSection), then the pane's refresh and the refresh of all panes, which
// clear their selections. Refresh-only (panes that cannot be arranged): only the two refreshes.
// Thread: the UI thread.

#include "ui/main/menus/MenuSection.h"

class CPanesWnd;

class CPaneHeaderMenuSection final : public VXCommandHandler {
public:
    CPaneHeaderMenuSection(CPanesWnd& panes, int nPane, bool bRefreshOnly = false)
        : m_panes(panes), m_nPane(nPane), m_bRefreshOnly(bRefreshOnly)
    {
    }

    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;

private:
    CPanesWnd& m_panes;
    int m_nPane;
    bool m_bRefreshOnly;
};
