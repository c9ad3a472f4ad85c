#pragma once
// The stock searches the search editor's "Add Stock Rule" button offers: a kit menu whose
// items carry a search text (a rule, or a modifier when it begins with "~").
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/window/WinUser.h"

class VXMenuLevel;

inline constexpr int kStockSearchItemId = 1000;

void FillStockSearchMenu(VXMenuLevel& menu);
// Shows the menu below the rectangle (screen) and answers the chosen search; empty when none.
CWString PickStockSearch(HWND hOwner, const RECT& rcButton);
