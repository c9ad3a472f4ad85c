/*
 * Builds the entries of a pane's context menu, each posting a command rather than acting on the
 * panes itself. The tagging and arranging entries come first unless the section was made
 * refresh-only, and the two selection-clearing entries close the menu in both cases. The arranging
 * entries are filled by a nested CPaneMenuSection for the same pane index.
 */
#include "ui/main/panes/PaneHeaderMenuSection.h"

#include "system/commands/HVCommand.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/panes/PaneMenuSection.h"
#include "ui/main/panes/PanesWnd.h"

namespace {

HVCommand PanesCommand(const CPanesWnd& panes, int nCode, intptr_t nParam)
{
    HVCommand command;
    command.code = nCode;
    command.param = nParam;
    command.withinWindow = panes.GetHwnd();
    return command;
}

} // namespace

int CPaneHeaderMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    if (!m_bRefreshOnly) {
        if (m_panes.GetTaggingMode()) {
            menu.AddCommand(pPopup, nullptr, Translate(u"Rename"), PanesCommand(m_panes, kHVCPaneRename, 0));
            menu.AddCommand(pPopup, nullptr, Translate(u"Delete"), PanesCommand(m_panes, kHVCPaneDelete, 0));
            pPopup->AddSeparator();
        }
        VXMenuLevel* pPane = pPopup->AddSubmenu(Translate(u"Pane"));
        // Without the submenu the fill ends here with 0, and the entries that clear selections are
        // not added.
        if (!pPane)
            return 0;
        menu.AddCommand(pPane, nullptr, Translate(u"Show Check Boxes"), PanesCommand(m_panes, kHVCToggleCheckBoxes, 0));
        pPane->AddSeparator();
        (void)menu.AddSection(CWString(), std::make_unique<CPaneMenuSection>(m_panes, m_nPane), pPane);
    }
    // A negative index means the menu was opened away from a pane's header.
    if (m_nPane >= 0)
        menu.AddCommand(pPopup, nullptr, Translate(u"Clear Selection"),
                        PanesCommand(m_panes, kHVCRefreshPane, m_nPane));
    menu.AddCommand(pPopup, nullptr, Translate(u"Clear All Selections"), PanesCommand(m_panes, kHVCRefreshPane, -1));
    return 1;
}
