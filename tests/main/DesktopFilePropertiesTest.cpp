// A file's properties from the menus as a user opens them: with a row of Audio selected,
// Edit > Properties opens the action window's Tag page on that file (its fields, not "no files
// selected"), and the row's right-click menu then shows Properties once.

#include <filesystem>
#include <string>

#include "DesktopTest.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPropertiesSongs = 2;
// The Edit menu's title on the menu bar and its Properties item, from the main window's top left corner.
constexpr POINT kEditTitle{47, 14};
constexpr POINT kPropertiesItem{75, 86};
// The menu is looked for below the clicked row: the row repaints as the menu takes the focus
// from the list, and would join the menu's box.
constexpr int kBelowRow = 10;
// Properties in the row's menu, from the top left corner of its part below the row.
constexpr POINT kPropertiesInRowMenu{40, 74 - kBelowRow};
// The row's menu holds a dozen items: taller than the row's tooltip, which may show first.
constexpr SIZE kRowMenuSize{120, 150};

class DesktopFilePropertiesTest : public CDesktopTest {
protected:
    // The first row's right-click menu on the screen.
    RECT OpenRowMenu(const std::string& strName)
    {
        const POINT pt = PointIn("Main Frame - HV View 1", kFirstSongInAudio);
        Desktop().MovePointer(pt.x, pt.y);
        const SScreenImage before = SettledScreen();
        m_beforeMenu = before;
        // The program may still be busy with its start-up work: the menu comes once it is made.
        const size_t nMark = ProgramLogMark();
        Desktop().Click(pt.x, pt.y, 3);
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, "File list menu for")) << "no menu was made for the row";
        const RECT rcWithin{pt.x - 24, pt.y + kBelowRow, pt.x + 400, kDesktopHeight};
        EXPECT_TRUE(WaitForScreen(strName, [&](const SScreenImage& now) {
            return ShowsPopup(before, now, rcWithin, kRowMenuSize);
        })) << "no menu at the row";
        RECT rcMenu{};
        EXPECT_TRUE(ShowsPopup(before, SettledScreen(), rcWithin, kRowMenuSize, &rcMenu));
        return rcMenu;
    }
    // Waits for the menu at rcMenu to go: what lay under it shows again (a busy program keeps a
    // closed menu on the screen a while, and the screen holds still meanwhile).
    void WaitForMenuGone(const RECT& rcMenu)
    {
        const long nArea = static_cast<long>(rcMenu.right - rcMenu.left) * (rcMenu.bottom - rcMenu.top);
        EXPECT_TRUE(WaitForScreen("menu-gone", [&](const SScreenImage& now) {
            return FindScreenChange(m_beforeMenu, now, rcMenu).nPixels * 5 < nArea;
        })) << "the menu stayed";
    }
    void Click(const char* pszPart, POINT pt, int nButton = 1)
    {
        const POINT ptScreen = PointIn(pszPart, pt);
        Desktop().Click(ptScreen.x, ptScreen.y, nButton);
        SettledScreen();
    }
    SScreenImage m_beforeMenu;
};

TEST_F(DesktopFilePropertiesTest, PropertiesOpensTheSelectedFilesTagPage)
{
    const fs::path music = HomePath() / "music";
    WriteTaggedSongs(music, kPropertiesSongs);
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    ASSERT_TRUE(StartOnDesktop());
    Click("Main Frame - Tree", kAudioInTree);
    ASSERT_TRUE(WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t2 files")) << "Audio listed no files";
    Click("Main Frame - HV View 1", kFirstSongInAudio);
    ASSERT_TRUE(WaitForProgramLog("Status: Song 0 (")) << "the row was not selected";

    const size_t nMark = ProgramLogMark();
    ASSERT_TRUE(OpenMenuBarMenu("edit-menu", kEditTitle));
    Desktop().Click(MainWindow().left + kPropertiesItem.x, MainWindow().top + kPropertiesItem.y);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Expanded 'File Properties'")) << "Properties opened no page";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "CActionWindowPageTag::Update\tShowing 1 files"))
        << "the Tag page did not show the selected file";
    WaitForScreen("properties", [](const SScreenImage&) { return true; });

    // The program's start-up work done (on a slow machine it runs into the steps above, and a
    // window it makes may take the foreground from a menu).
    EXPECT_TRUE(WaitForProgramLog("CLoaderThread::Thread\tFinish"));
    // The row's own menu: Properties chosen there, the menu shows no second Properties after.
    const RECT rcMenu1 = OpenRowMenu("row-menu");
    Desktop().Click(rcMenu1.left + kPropertiesInRowMenu.x, rcMenu1.top + kPropertiesInRowMenu.y);
    WaitForMenuGone(rcMenu1);
    // The row clicked again, as a user picks up where the menu left off.
    Click("Main Frame - HV View 1", kFirstSongInAudio);
    const RECT rcMenu2 = OpenRowMenu("row-menu-again");
    EXPECT_EQ(rcMenu2.bottom - rcMenu2.top, rcMenu1.bottom - rcMenu1.top) << "the menu grew an item";
    Desktop().PressKey("Escape");
}

} // namespace
