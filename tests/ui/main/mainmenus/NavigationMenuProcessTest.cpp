// The built program, headless, with a favorite saved before it starts: the navigation tree
// loads it, the Navigation menu (under View) lists it with Add and Organize, and choosing it
// shows its place.

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// In the program's standard look on the headless desktop: "View" in the menu bar, "Navigation"
// in its menu, and the first row of that submenu.
constexpr POINT kViewTitle{82, 13};
constexpr POINT kNavigationItem{108, 149};
constexpr POINT kFirstNavigationRow{264, 149};

class NavigationMenuProcessTest : public CHalvoraTest {};

std::string ClickAt(POINT pt)
{
    return "click " + std::to_string(pt.x) + ' ' + std::to_string(pt.y) + '\n';
}

TEST_F(NavigationMenuProcessTest, AFavoriteSavedBeforeStartIsListedAndShowsItsPlaceWhenChosen)
{
    ASSERT_TRUE(OpenPreferencesKey());
    (void)g_PreferencesKey.WriteString(u"Tree Favorites", u"(14:Favorites (v4))(8:My Queue)(11:Playing Now)");
    ClosePreferencesKey();
    CloseSettingsRegistry();
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};

    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const fs::path menu = HomePath() / "navigation-menu.png";
    const bool bListed = bShown &&
                         WriteProgramInput(input, ClickAt(kViewTitle) + ClickAt(kNavigationItem) + "snapshot " +
                                                      menu.string() + '\n') &&
                         WaitForScreenshot(menu);
    const bool bChosen = bListed && WriteProgramInput(input, ClickAt(kFirstNavigationRow)) &&
                         WaitForProgramLog("Going to the favorite Playing Now") &&
                         WaitForProgramLog("Showing Playing Now");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bListed) << "the Navigation menu did not open";
    EXPECT_TRUE(bChosen) << "choosing the favorite did not show its place";
}

} // namespace
