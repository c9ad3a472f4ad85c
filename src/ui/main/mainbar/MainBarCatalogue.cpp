/*
 * Keeps the menus and the placeable toolbar entries as constant tables and answers questions about
 * them. The functions hold no state between calls: each result depends on the arguments and the
 * constants alone. Menu numbers tie the two tables together, because a menu button in the
 * catalogue stores in nCommand the number that FindMainMenu looks up.
 */
#include "ui/main/mainbar/MainBarCatalogue.h"

#include <algorithm>
#include <array>

#include "app/core/UICore.h"

namespace {

// A row's position is not its menu number: 7 is at index 6 and 10 at index 7, so look rows up by
// number. Keep the array size equal to the rows, since a spare row would have number 0 and a null
// title.
constexpr std::array<SMainMenu, 10> kMainMenus = {{
    {kMainMenuFile, u"File", true},
    {kMainMenuEdit, u"Edit", true},
    {kMainMenuView, u"View", true},
    {kMainMenuPlayer, u"Player", true},
    {kMainMenuTools, u"Tools", true},
    {kMainMenuHelp, u"Help", true},
    {kMainMenuNavigation, u"Navigation", false},
    {kMainMenuQuickPlay, u"Quick Play", false},
    {kMainMenuMode, u"Mode", false},
    {kMainMenuZones, u"Zones", false},
}};

constexpr EMainBarEntryKind kCmd = EMainBarEntryKind::Command;
constexpr EMainBarEntryKind kMenu = EMainBarEntryKind::MenuButton;
constexpr int kOptionFavoritesButton = 56;
constexpr int kOptionQuickPlayButton = 12;

// Fields left out of a row take their defaults: an empty parameter and option 0, which means no
// condition. Command numbers and icon names repeat, so it takes the command and the parameter
// together to tell rows apart; 22008 stands here with "-1", an empty parameter, "1", "2" and "3".
constexpr std::array<SMainBarEntry, 63> kCatalogue = {{
    {u"RipCD", kCmd, 23001},
    {u"BurnCD", kCmd, 23002},
    {u"RovuVu", kMenu, kMainMenuMode, u"-1"},
    {u"ListStyle", kCmd, 26009},
    {u"ListStyle", kCmd, 22008, u"-1"},
    {u"ListStyle", kCmd, 22008},
    {u"ListStyle", kCmd, 22008, u"1"},
    {u"ListStyle", kCmd, 22008, u"2"},
    {u"ListStyle", kCmd, 22008, u"3"},
    {u"RovuVu", kCmd, 22000, u"1"},
    {u"Record", kCmd, 23003},
    {u"Convert", kCmd, 23004},
    {u"Import", kCmd, 23000},
    {u"Import", kCmd, 23020},
    {u"Print", kCmd, 20002},
    {u"Favorites", kMenu, kMainMenuNavigation, u"-1", kOptionFavoritesButton},
    {u"AddPlaylist", kCmd, 21009},
    {u"AddSmartlist", kCmd, 21010},
    {u"AddPlaylistGroup", kCmd, 21011},
    {u"Copy", kCmd, 21000},
    {u"Paste", kCmd, 21001},
    {u"Rename", kCmd, 21005},
    {u"Delete", kCmd, 21004},
    {u"Properties", kCmd, 21012, u"-1"},
    {u"PluginManager", kCmd, 23009},
    {u"Options", kCmd, 23011},
    {u"Sonwerk", kCmd, 10016},
    {u"Sonwerk", kMenu, kMainMenuZones, u"-1"},
    {u"FullScreen", kCmd, 22001},
    {u"Podcasts", kCmd, 21017},
    {u"PodcastFeed", kCmd, 21018},
    {u"Start", kCmd, 22003},
    {u"PlayingNow", kCmd, 22003, u"1"},
    {u"Playlist", kCmd, 22003, u"3"},
    {u"Devices", kCmd, 22003, u"4"},
    {u"MyComputer", kCmd, 22003, u"5"},
    {u"TVTuner", kCmd, 22003, u"6"},
    {u"WebMedia", kCmd, 22003, u"7"},
    {u"OpenFile", kCmd, 20000},
    {u"OpenURL", kCmd, 20001},
    {u"CopyListeningTo", kCmd, 25015},
    {u"Pictavo", kCmd, 23006},
    {u"VOVozover", kCmd, 23007},
    {u"SkinManager", kCmd, 23010},
    {u"TVTuner", kCmd, 30002},
    {u"ArtistInfo", kCmd, 22010},
    {u"FindCD", kCmd, 22011},
    {u"RecentlyImported", kCmd, 22012},
    {u"TopHitsPlaylist", kCmd, 22013},
    {u"RecentlyPlayed", kCmd, 22014},
    {u"QuickPlay", kMenu, kMainMenuQuickPlay, u"-1", kOptionQuickPlayButton},
    {u"ImageAcquire", kCmd, 20014, u"-1"},
    {u"Email", kCmd, 30008, u"4"},
    {u"RotateLeft", kCmd, 31001},
    {u"RotateRight", kCmd, 31002},
    {u"RotateUpsideDown", kCmd, 31003},
    {u"ImageResize", kCmd, 31004},
    {u"Back", kCmd, 22005},
    {u"Forward", kCmd, 22006},
    {u"Refresh", kCmd, 22007},
    {u"Undo", kCmd, 21006},
    {u"Redo", kCmd, 21007},
    {u"Tagged", kCmd, 21013},
}};

} // namespace

// The pointer leads into the constant table: it stays valid while the program runs and must not be
// freed.
const SMainMenu* FindMainMenu(int nMenu)
{
    const auto it = std::find_if(kMainMenus.begin(), kMainMenus.end(),
                                 [nMenu](const SMainMenu& menu) { return menu.nMenu == nMenu; });
    return it == kMainMenus.end() ? nullptr : &*it;
}

bool IsReducedUIMode(int nUIMode)
{
    return nUIMode == kUIModeSlimView || nUIMode == kUIModeDisplayWindowed || nUIMode == kUIModeDisplayFullScreen;
}

// The standard mode gives 1 to 6. The windowed display mode gives 1, 3, 4, 5, 6, and so does the
// slim view when bSlipViewMenus is set; without it the slim view gives an empty list.
std::vector<int> GetMenuBarMenus(int nUIMode, bool bSlimViewMenus)
{
    if (nUIMode == kUIModeSlimView && !bSlimViewMenus)
        return {};
    std::vector<int> anMenus;
    // Counts through the numbers, so File to Help must stay consecutive and in the order of the
    // bar.
    for (int nMenu = kMainMenuFile; nMenu <= kMainMenuHelp; ++nMenu) {
        if (nMenu == kMainMenuEdit && IsReducedUIMode(nUIMode))
            continue;
        anMenus.push_back(nMenu);
    }
    return anMenus;
}

// A view of the static table, not a copy, so it can be kept.
std::span<const SMainBarEntry> GetCatalogueEntries()
{
    return kCatalogue;
}

// Unlike the catalogue, the entries are returned by value, and the caller must hold the vector
// while it uses data(). With bRefresh alone the result is Back, Forward, Refresh. Home, 22020, has
// no row in the catalogue.
std::vector<SMainBarEntry> GetNavigationBarEntries(bool bRefresh, bool bHome)
{
    std::vector<SMainBarEntry> aEntries = {{u"Back", kCmd, 22005}, {u"Forward", kCmd, 22006}};
    if (bRefresh)
        aEntries.push_back({u"Refresh", kCmd, 22007});
    if (bHome)
        aEntries.push_back({u"Home", kCmd, 22020});
    return aEntries;
}
