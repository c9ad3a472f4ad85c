#pragma once
// CPaneMenuSection: the panes' part of a pane's context menu: rename and delete of values
// (tagging), then a "Pane" submenu with check boxes on or off, the pane's refresh, which
// clears its selection, and the items that arrange the panes (CPaneArrangeMenuSection).
// Thread: the UI thread.

#include "ui/main/menus/MenuSection.h"

class CPanesWnd;

class CPaneMenuSection final : public VXCommandHandler {
public:
    CPaneMenuSection(CPanesWnd& panes, int nPane) : m_panes(panes), m_nPane(nPane) {}

    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;

private:
    CPanesWnd& m_panes;
    int m_nPane;
};
