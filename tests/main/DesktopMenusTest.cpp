// Menus and popups on a desktop with a window manager: each menu of the menu bar opens where the
// user sees it (on a main window that fills the screen, as a new user's does, and on a smaller
// one) and goes again with Escape; Alt+F opens the File menu; a right-click menu opens at the
// pointer; a choice list drops down in the Options dialog; a tooltip shows over a button; the
// search box's menu button shows what it is and opens the box's menu. A
// keyboard walk of the View menu that opens and leaves each item with Right and Left chooses
// nothing. The Options dialog's page list does not scroll sideways.

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "DesktopTest.h"
#include "support/ProgramProcess.h"
#include "system/log/DebugLog.h"

namespace {

// Places in the program's standard look, from the main window's top left corner.
struct SMenuTitle {
    const char* pszName;
    int x;
};
constexpr SMenuTitle kMenuTitles[] = {{"File", 15},    {"Edit", 47},   {"View", 82},
                                      {"Player", 125}, {"Tools", 169}, {"Help", 208}};
constexpr int kMenuBarY = 14;
constexpr POINT kOptionsItem{190, 269}; // the last item of Tools
constexpr POINT kRipItem{21, 108};      // Tools > Rip CD..., from the title
// The search box's menu button, from the main window's top right corner.
constexpr POINT kSearchButton{-122, 61};
constexpr int kSearchButtonReach = 9;
// In the Options dialog, from its client area's top left corner: the General page and its
// "Jump on play (audio)" choice.
constexpr POINT kGeneralPage{61, 161};
// The page list's foot, from the client area's bottom left corner.
constexpr RECT kPageListFoot{12, -66, 140, -56};
constexpr POINT kJumpOnPlayChoice{277, 226};
// The search box above the pages, from the dialog's client area's top.
constexpr int kOptionsSearchY = 19;

constexpr int kMenuReach = 400;
constexpr SIZE kTooltipSize{40, 14};

class DesktopMenusTest : public CDesktopTest {
protected:
    // Where a menu opened at the point may show (other parts of the window change by themselves:
    // the volume bar, the player's display).
    static RECT MenuPlace(POINT pt) { return RECT{pt.x - 24, pt.y, pt.x + kMenuReach, pt.y + kMenuReach}; }
    RECT BelowTitle(POINT ptTitle) const { return MenuPlace(POINT{ptTitle.x, MainWindow().top + kMenuBarHeight}); }
    POINT TitlePoint(const SMenuTitle& title) const
    {
        return POINT{MainWindow().left + title.x, MainWindow().top + kMenuBarY};
    }

    // Tools > Options...; the dialog's client area on the screen.
    bool OpenOptionsDialog(RECT& rcDialog)
    {
        const POINT ptTools = TitlePoint(kMenuTitles[4]);
        Desktop().Click(ptTools.x, ptTools.y);
        SettledScreen();
        Desktop().Click(MainWindow().left + kOptionsItem.x, MainWindow().top + kOptionsItem.y);
        return WaitForWindow("options", "Options", rcDialog);
    }

    // Each title clicked shows its menu below the bar; Escape takes it away again.
    void ExpectEveryMenuBarMenuShown(const std::string& strCase)
    {
        for (const SMenuTitle& title : kMenuTitles) {
            SCOPED_TRACE(title.pszName);
            const POINT pt = TitlePoint(title);
            Desktop().MovePointer(pt.x, pt.y);
            const SScreenImage before = SettledScreen();
            Desktop().Click(pt.x, pt.y);
            RECT rcMenu{};
            EXPECT_TRUE(WaitForScreen(
                strCase + '-' + title.pszName,
                [&](const SScreenImage& now) { return ShowsPopup(before, now, BelowTitle(pt), kMenuSize, &rcMenu); }))
                << "the " << title.pszName << " menu did not show; changed: " << rcMenu.left << ',' << rcMenu.top
                << " to " << rcMenu.right << ',' << rcMenu.bottom;
            EXPECT_LE(rcMenu.left, pt.x) << "the menu opens below its title";
            Desktop().PressKey("Escape");
            SScreenChange left;
            EXPECT_TRUE(WaitForScreen(strCase + '-' + title.pszName + "-closed",
                                      [&](const SScreenImage& now) {
                                          left = FindScreenChange(before, now, BelowTitle(pt));
                                          return left.IsEmpty();
                                      }))
                << "the window below the " << title.pszName
                << " menu was not shown again after Escape: " << left.nPixels << " pixels differ in " << left.rcBox.left
                << ',' << left.rcBox.top << " to " << left.rcBox.right << ',' << left.rcBox.bottom;
        }
    }
};

TEST_F(DesktopMenusTest, EveryMenuBarMenuShowsOverAMainWindowThatFillsTheScreen)
{
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_EQ(MainWindow().left, 0);
    ASSERT_EQ(MainWindow().top, 0);
    ASSERT_EQ(MainWindow().right, kDesktopWidth);
    ASSERT_EQ(MainWindow().bottom, kDesktopHeight);

    // Alt+F opens the File menu from the keyboard.
    const SScreenImage before = SettledScreen();
    Desktop().PressKey("f", {"Alt_L"});
    EXPECT_TRUE(WaitForScreen("alt-f", [&](const SScreenImage& now) {
        return ShowsPopup(before, now, BelowTitle(TitlePoint(kMenuTitles[0])), kMenuSize);
    })) << "Alt+F showed no File menu";
    Desktop().PressKey("Escape");
    Desktop().PressKey("Escape");

    ExpectEveryMenuBarMenuShown("full");
}

TEST_F(DesktopMenusTest, EveryMenuBarMenuShowsOverASmallerMainWindow)
{
    StoreMainWindowPlace(RECT{140, 60, 1140, 700});
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_LT(MainWindow().right - MainWindow().left, kDesktopWidth);
    ExpectEveryMenuBarMenuShown("smaller");
}

TEST_F(DesktopMenusTest, ARightClickMenuInTheTreeShowsAtThePointer)
{
    ASSERT_TRUE(StartOnDesktop());
    // Audio selected first: its view takes the window's right side.
    const POINT pt = PointIn("Main Frame - Tree", kAudioInTree);
    const size_t nMark = ProgramLogMark();
    Desktop().Click(pt.x, pt.y);
    // The empty library's Audio view offers an import; the user here is after the tree's menu.
    ASSERT_TRUE(DismissImportOffer(nMark)) << "the empty Audio view offered no import";
    const SScreenImage before = SettledScreen();
    Desktop().Click(pt.x, pt.y, 3);
    RECT rcMenu{};
    EXPECT_TRUE(WaitForScreen("tree-menu", [&](const SScreenImage& now) {
        return ShowsPopup(before, now, MenuPlace(POINT{pt.x, pt.y + 4}), kMenuSize, &rcMenu);
    })) << "a right-click on Audio showed no menu";
    EXPECT_LE(std::abs(rcMenu.left - pt.x), 24) << "the menu opens at the pointer";
}

TEST_F(DesktopMenusTest, AChoiceDropsDownInTheOptionsDialog)
{
    ASSERT_TRUE(StartOnDesktop());
    RECT rcDialog{};
    ASSERT_TRUE(OpenOptionsDialog(rcDialog)) << "Tools > Options... showed no dialog";
    Desktop().Click(rcDialog.left + kGeneralPage.x, rcDialog.top + kGeneralPage.y);
    const POINT ptChoice{rcDialog.left + kJumpOnPlayChoice.x, rcDialog.top + kJumpOnPlayChoice.y};
    Desktop().MovePointer(ptChoice.x, ptChoice.y);
    const SScreenImage before = SettledScreen();
    Desktop().Click(ptChoice.x, ptChoice.y);
    const RECT rcBelow{rcDialog.left, ptChoice.y + 8, rcDialog.right, rcDialog.bottom};
    RECT rcList{};
    EXPECT_TRUE(WaitForScreen("options-choice", [&](const SScreenImage& now) {
        return ShowsPopup(before, now, rcBelow, kMenuSize, &rcList);
    })) << "the choice's list did not drop down";
    Desktop().PressKey("Escape");
    Desktop().PressKey("Escape");
}

TEST_F(DesktopMenusTest, ATooltipShowsOverTheSearchButton)
{
    ASSERT_TRUE(StartOnDesktop());
    const POINT pt{MainWindow().right + kSearchButton.x, MainWindow().top + kSearchButton.y};
    const SScreenImage before = SettledScreen();
    Desktop().MovePointer(pt.x, pt.y);
    Desktop().MovePointer(pt.x + 1, pt.y + 1);
    const RECT rcBelow{pt.x - 200, pt.y + 8, pt.x + 200, pt.y + 80};
    EXPECT_TRUE(WaitForScreen("tooltip", [&](const SScreenImage& now) {
        return ShowsPopup(before, now, rcBelow, kTooltipSize);
    })) << "no tooltip under the search button";
}

// The button at the left of the search box is its menu: it shows a magnifier with a menu's
// arrow in the skin's blue-grey, not a plain box, and a click opens the box's menu below it.
TEST_F(DesktopMenusTest, TheSearchBoxsMenuButtonShowsItsMarkAndOpensTheBoxsMenu)
{
    ASSERT_TRUE(StartOnDesktop());
    const POINT pt{MainWindow().right + kSearchButton.x, MainWindow().top + kSearchButton.y};
    const SScreenImage before = SettledScreen();
    int nMark = 0;
    int nGrey = 0;
    for (int y = pt.y - kSearchButtonReach; y <= pt.y + kSearchButtonReach; ++y)
        for (int x = pt.x - kSearchButtonReach; x <= pt.x + kSearchButtonReach; ++x) {
            const uint32_t nPixel = before.At(x, y);
            const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
            nMark += b - r >= 20 && r < 120 ? 1 : 0;
            nGrey += std::abs(r - b) < 8 && std::abs(r - g) < 8 && r < 200 ? 1 : 0;
        }
    EXPECT_GE(nMark, 20) << "the menu button shows no mark of its own";
    EXPECT_LT(nGrey, 8) << "the menu button is drawn as a plain grey box";

    Desktop().Click(pt.x, pt.y);
    EXPECT_TRUE(WaitForScreen("search-menu", [&](const SScreenImage& now) {
        return ShowsPopup(before, now, RECT{pt.x - kMenuReach, pt.y, pt.x + 24, pt.y + kMenuReach}, kMenuSize);
    })) << "the menu button opened no menu";
    Desktop().PressKey("Escape");
}

// Tools > Rip CD... is greyed on a machine without a drive; resting the pointer on it says why.
TEST_F(DesktopMenusTest, AGreyedMenuCommandSaysWhyUnderThePointer)
{
    ASSERT_TRUE(StartOnDesktop());
    const POINT ptTools = TitlePoint(kMenuTitles[4]);
    Desktop().MovePointer(ptTools.x, ptTools.y);
    const SScreenImage before = SettledScreen();
    Desktop().Click(ptTools.x, ptTools.y);
    SScreenImage menu;
    ASSERT_TRUE(WaitForScreen("tools-menu", [&](const SScreenImage& now) {
        menu = now;
        return ShowsPopup(before, now, BelowTitle(ptTools), kMenuSize);
    })) << "the Tools menu did not show";
    const POINT ptRip{ptTools.x + kRipItem.x, ptTools.y + kRipItem.y};
    Desktop().MovePointer(ptRip.x, ptRip.y);
    Desktop().MovePointer(ptRip.x + 1, ptRip.y);
    const RECT rcBelow{ptRip.x - 60, ptRip.y + 7, ptRip.x + 500, ptRip.y + 80};
    EXPECT_TRUE(WaitForScreen("rip-why", [&](const SScreenImage& now) {
        return ShowsPopup(menu, now, rcBelow, kTooltipSize);
    })) << "nothing said why Rip CD... is greyed";
    Desktop().PressKey("Escape");
}

// The Options dialog's search, typed into its box: a page's name or a row's label finds the page.
TEST_F(DesktopMenusTest, TheOptionsSearchFindsThePagesOfWhatTheProgramHas)
{
    ASSERT_TRUE(StartOnDesktop());
    RECT rcDialog{};
    ASSERT_TRUE(OpenOptionsDialog(rcDialog)) << "Tools > Options... showed no dialog";
    const POINT ptSearch{(rcDialog.left + rcDialog.right) / 2, rcDialog.top + kOptionsSearchY};
    const struct {
        const char* pszTyped;
        const char* pszPage;
    } kSearches[] = {
        {"podcast", "Podcast"}, {"burn", "Burning"}, {"Redetect", "Burning"}, {"server", "Library & Folders"}};
    for (const auto& search : kSearches) {
        SCOPED_TRACE(search.pszTyped);
        Desktop().Click(ptSearch.x, ptSearch.y);
        Desktop().PressKey("a", {"Control_L"});
        Desktop().PressKey("BackSpace");
        const size_t nMark = ProgramLogMark();
        Desktop().TypeText(search.pszTyped);
        const std::string strFinds = std::string("COptionsDlg::ApplySearch\t'") + search.pszTyped + "' finds ";
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, strFinds)) << "the search did not run";
        const std::string strLog = ReadTextFileFrom(HomePath() / "data" / "Log.txt", nMark);
        const size_t nAt = strLog.find(strFinds) + strFinds.size();
        const std::string strFound = strLog.substr(nAt, strLog.find('\n', nAt) - nAt);
        EXPECT_NE(("|" + strFound + "|").find(std::string("|") + search.pszPage + "|"), std::string::npos)
            << "found " << strFound;
        WaitForScreen(std::string("options-search-") + search.pszTyped, [](const SScreenImage&) { return true; });
    }
}

// A dialog belongs to the main window: a click on the main window, which fills the screen, leaves
// the dialog above it.
// The click on the window it disables also rings the bell and flashes the dialog, which is in
// front already: its urgency hint goes on and off again.
TEST_F(DesktopMenusTest, TheOptionsDialogStaysAboveTheMainWindowClickedBesideIt)
{
    ASSERT_TRUE(StartOnDesktop());
    RECT rcDialog{};
    ASSERT_TRUE(OpenOptionsDialog(rcDialog)) << "Tools > Options... showed no dialog";
    const SScreenImage before = SettledScreen();
    const POINT ptBeside = PointIn("Main Frame - Action Window", POINT{90, 380});
    ASSERT_LT(ptBeside.x, rcDialog.left);
    EXPECT_FALSE(Desktop().AsksForAttention("Options"));
    (void)Desktop().TakeBells();
    Desktop().Click(ptBeside.x, ptBeside.y);
    EXPECT_TRUE(WaitUntilPromptly([&] { return Desktop().AsksForAttention("Options"); }, std::chrono::seconds(2)))
        << "the dialog did not flash";
    EXPECT_TRUE(WaitUntilPromptly([&] { return !Desktop().AsksForAttention("Options"); }, std::chrono::seconds(3)))
        << "the dialog's flashing did not end";
    int nBells = 0;
    EXPECT_TRUE(WaitUntilPromptly([&] { return (nBells += Desktop().TakeBells()) > 0; }, std::chrono::seconds(2)))
        << "no bell rang";
    EXPECT_EQ(1, nBells);
    // The dialog's buttons, which its focus does not change.
    const RECT rcButtons{rcDialog.left, rcDialog.bottom - 48, rcDialog.right, rcDialog.bottom};
    SScreenChange change;
    WaitForScreen(
        "options-beside",
        [&](const SScreenImage& now) {
            change = FindScreenChange(before, now, rcButtons);
            return !change.IsEmpty();
        },
        std::chrono::seconds(2));
    EXPECT_TRUE(change.IsEmpty()) << "the dialog's buttons went from the screen: " << change.nPixels
                                  << " pixels changed";
}

TEST_F(DesktopMenusTest, AKeyboardWalkOfTheViewMenuWithRightAndLeftChoosesNothing)
{
    ASSERT_TRUE(StartOnDesktop());
    const POINT ptView = TitlePoint(kMenuTitles[2]);
    Desktop().Click(ptView.x, ptView.y);
    SettledScreen();
    const size_t nMark = ProgramLogMark();
    // Each item is lingered on, as a user reads it, before Right.
    for (int i = 0; i < 12; ++i) {
        Desktop().PressKey("Down");
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        Desktop().PressKey("Right");
        SettledScreen();
        Desktop().PressKey("Left");
        SettledScreen();
    }
    Desktop().PressKey("Escape");
    Desktop().PressKey("Escape");
    SettledScreen();
    const std::string strWalk = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
    EXPECT_EQ(strWalk.find("Setting UI mode:"), std::string::npos) << "the walk changed the view";
}

TEST_F(DesktopMenusTest, TheOptionsPageListHasNoSideScrollBar)
{
    ASSERT_TRUE(StartOnDesktop());
    RECT rcDialog{};
    ASSERT_TRUE(OpenOptionsDialog(rcDialog)) << "Tools > Options... showed no dialog";
    // The strip at the list's foot, below its last page, where a side scroll bar would stand.
    const RECT rcFoot{rcDialog.left + kPageListFoot.left, rcDialog.bottom + kPageListFoot.top,
                      rcDialog.left + kPageListFoot.right, rcDialog.bottom + kPageListFoot.bottom};
    const SScreenImage screen = SettledScreen();
    EXPECT_GT(screen.ShareOfColour(rcFoot, 0xffffff), 0.95) << "the page list shows a side scroll bar";
    Desktop().PressKey("Escape");
}

} // namespace
