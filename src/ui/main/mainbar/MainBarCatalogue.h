#pragma once
// The main window's bars in data: the menus behind menu titles and menu buttons, the menu
// titles the menu bar shows in each UI mode, the entries of a view header's navigation bar and
// the catalogue of every entry that can be placed on a bar. The toolbar window turns these
// records into its entries.
// Thread: any.

#include <span>
#include <vector>

#include "core/WString.h"

// The menu numbers of the menu titles and menu buttons.
inline constexpr int kMainMenuFile = 1;
inline constexpr int kMainMenuEdit = 2;
inline constexpr int kMainMenuView = 3;
inline constexpr int kMainMenuPlayer = 4;
inline constexpr int kMainMenuTools = 5;
inline constexpr int kMainMenuHelp = 6;
inline constexpr int kMainMenuNavigation = 7;
inline constexpr int kMainMenuQuickPlay = 10;
inline constexpr int kMainMenuMode = 11;
inline constexpr int kMainMenuZones = 12;

// The product option that keeps the menu titles in the slim view.
inline constexpr int kOptionSlimViewMenus = 83;
// The layout version of the main window's stored bars.
inline constexpr char16_t kMainBarSettingsVersion[] = u"1.0.19";

struct SMainMenu {
    int nMenu = 0;
    const char16_t* pszTitle = nullptr; // untranslated
    bool bMnemonic = false;             // the menu bar's titles get an Alt mnemonic
};

// The menu of that number; null for a number without a menu (8, 9 and any unknown one).
const SMainMenu* FindMainMenu(int nMenu);

// The menus whose titles the menu bar shows in the UI mode, in order: File to Help, without
// Edit in the slim and display views, and none in the slim view unless the product keeps them.
std::vector<int> GetMenuBarMenus(int nUIMode, bool bSlimViewMenus);

// The UI modes that show the menu bar's defaults and allow no customising.
bool IsReducedUIMode(int nUIMode);

enum class EMainBarEntryKind { Command, MenuButton };

struct SMainBarEntry {
    const char16_t* pszIcon = nullptr; // the small icon's name, also how the entry is known
    EMainBarEntryKind eKind = EMainBarEntryKind::Command;
    int nCommand = 0;               // the menu number of a menu button
    const char16_t* pszParam = u""; // decimal text; menu buttons carry "-1"
    int nOption = 0;                // the product option that must be set; 0: always
};

// Every entry that can be placed on a bar after the menu titles, in catalogue order.
std::span<const SMainBarEntry> GetCatalogueEntries();

// The navigation bar of a view header: Back and Forward, then Refresh and Home when offered.
std::vector<SMainBarEntry> GetNavigationBarEntries(bool bRefresh, bool bHome);
