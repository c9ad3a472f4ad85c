#pragma once
// CStockRulesMenu: the stock rules the search editor's "Add Stock Rule" button offers, as a kit
// popup menu whose items carry a search text (a rule, or a modifier when it begins with "~").
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/window/WinUser.h"
#include "ui/framework/kit/Menu.h"

inline constexpr int kStockSearchItemId = 1000;

class CStockRulesMenu {
public:
    explicit CStockRulesMenu(HWND hOwner);

    // The menu's top level, filled with the stock rules.
    const VXMenuLevel& GetRoot() const { return *m_pRoot; }
    // Shows the menu below the rectangle (screen) and answers the chosen search; empty when none.
    CWString Pick(const RECT& rcButton);

private:
    void Fill();

    VXMenu m_menu;
    VXMenuLevel* m_pRoot;
};
