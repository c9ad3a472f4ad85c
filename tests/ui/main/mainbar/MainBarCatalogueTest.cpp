// The menu titles of each UI mode and the catalogue's order and options.

#include <gtest/gtest.h>

#include <vector>

#include "app/core/UICore.h"
#include "ui/main/mainbar/MainBarCatalogue.h"

namespace {

// Checks the tables behind the menu bar, the catalogue and the navigation bar by calling their
// lookup functions directly, without a window or services. Mode and options are passed as
// arguments, so no case depends on another. Menus are compared by id and in order.
TEST(MainBarCatalogueTest, MenuBarTitlesFollowTheUIMode)
{
    const std::vector<int> anAll = {1, 2, 3, 4, 5, 6};
    // Id 2 is Edit, which the slim and display views leave out.
    const std::vector<int> anWithoutEdit = {1, 3, 4, 5, 6};
    struct SCase {
        int nMode;
        bool bSlimMenus;
        std::vector<int> anExpected;
    };
    const SCase aCases[] = {
        {kUIModeStandard, false, anAll},
        {kUIModeSkinPlayer, false, anAll},
        {kUIModeSlimView, false, {}},
        {kUIModeSlimView, true, anWithoutEdit},
        {kUIModeDisplayWindowed, false, anWithoutEdit},
        {kUIModeDisplayFullScreen, false, anWithoutEdit},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(GetMenuBarMenus(c.nMode, c.bSlimMenus), c.anExpected) << c.nMode << " " << c.bSlimMenus;
}

TEST(MainBarCatalogueTest, MenusEightAndNineDoNotExist)
{
    EXPECT_EQ(FindMainMenu(8), nullptr);
    EXPECT_EQ(FindMainMenu(9), nullptr);
    ASSERT_NE(FindMainMenu(7), nullptr);
    // Menu 7 can be looked up but claims no Alt letter.
    EXPECT_FALSE(FindMainMenu(7)->bMnemonic);
    ASSERT_NE(FindMainMenu(1), nullptr);
    EXPECT_TRUE(FindMainMenu(1)->bMnemonic);
}

TEST(MainBarCatalogueTest, CatalogueKeepsItsOrderAndOptionalButtons)
{
    const auto aEntries = GetCatalogueEntries();
    // Both optional buttons are included: the function returns the whole table with each entry's
    // option number, and leaves the filtering to whoever loads it. 61 fixed entries and 2 optional
    // ones make 63.
    ASSERT_EQ(aEntries.size(), 63u);
    EXPECT_EQ(CWString(aEntries.front().pszIcon), CWString(u"RipCD"));
    EXPECT_EQ(aEntries.front().nCommand, 23001);
    EXPECT_EQ(CWString(aEntries.back().pszIcon), CWString(u"Tagged"));
    int nOptional = 0;
    for (const SMainBarEntry& entry : aEntries) {
        if (entry.eKind == EMainBarEntryKind::MenuButton) {
            EXPECT_EQ(CWString(entry.pszParam), CWString(u"-1")) << CWString(entry.pszIcon).ToUtf8();
        }
        if (entry.nOption != 0)
            ++nOptional;
    }
    EXPECT_EQ(nOptional, 2);
}

TEST(MainBarCatalogueTest, NavigationBarOffersRefreshAndHomeOnlyWhenAsked)
{
    EXPECT_EQ(GetNavigationBarEntries(false, false).size(), 2u);
    const auto aAll = GetNavigationBarEntries(true, true);
    ASSERT_EQ(aAll.size(), 4u);
    // The optional buttons come after the two fixed ones, so those keep positions 0 and 1.
    EXPECT_EQ(aAll[2].nCommand, 22007);
    EXPECT_EQ(aAll[3].nCommand, 22020);
}

} // namespace
