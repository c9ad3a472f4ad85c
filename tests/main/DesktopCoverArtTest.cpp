// Cover art on the desktop against a loopback Kordex server: the user opens Audio, selects the
// album's two songs (a click and Shift+Down), opens Cover Art > "Get From Internet..." from the list's menu with the
// mouse; the chooser comes up, looks the album up on the server and shows it; Enter saves the
// proposed picture, which TagLib then reads from both files.

#include <filesystem>
#include <string>

#include "DesktopTest.h"
#include "support/GeneratedTags.h"
#include "support/ProgramProcess.h"
#include "tools/coverart/KordexTestCover.h"

namespace fs = std::filesystem;

namespace {

// The Audio view's first two rows, from the view's top left corner.
constexpr POINT kCoverArtFirstRow{208, 171};
// From the point of the right click: the list menu's "Cover Art", and in its submenu
// "Get From Internet...".
constexpr POINT kCoverArtMenuItem{40, 204};
constexpr POINT kGetFromInternetItem{245, 204 + 74};

class DesktopCoverArtTest : public CDesktopTest {
protected:
    void ClickAt(POINT pt, unsigned nButton = 1)
    {
        Desktop().Click(pt.x, pt.y, nButton);
        SettledScreen();
    }
};

TEST_F(DesktopCoverArtTest, TheChooserFromTheListMenuSavesTheServersPictureIntoTheAlbumsFiles)
{
    const fs::path music = HomePath() / "music";
    WriteTaggedSongs(music, 2);
    const fs::path mp3 = music / "Album 0" / "Song 0.mp3";
    const fs::path flac = music / "Album 0" / "Song 1.flac";
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));

    if (!CreateVXImage())
        GTEST_SKIP() << "the tools module (image objects) is not available";
    // The Kordex server answers every search with its one picture.
    CHttpTestServer server;
    const std::string strCover = ServeKordexCover(server, HomePath(), 64, 64, RGB(30, 140, 200));
    ASSERT_FALSE(strCover.empty());

    ASSERT_TRUE(StartOnDesktop());
    ClickAt(PointIn("Main Frame - Tree", kAudioInTree));
    ASSERT_TRUE(WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t2 files")) << "Audio did not list the two songs";
    const POINT ptFirst = PointIn("Main Frame - HV View 1", kCoverArtFirstRow);
    ClickAt(ptFirst);
    ASSERT_TRUE(WaitForProgramLog("Status: Song 0 (")) << "the first song was not selected";
    const size_t nBeforeSecond = ProgramLogMark();
    Desktop().PressKey("Down", {"Shift_L"});
    ASSERT_TRUE(WaitForProgramLogAfter(nBeforeSecond, "Status: ")) << "Shift+Down selected nothing more";
    SettledScreen();
    ClickAt(ptFirst, 3);
    ASSERT_TRUE(WaitForProgramLog("File list menu for 2 files")) << "a right click on the songs opened no menu";
    WaitForScreen("list-menu", [](const SScreenImage&) { return true; });
    const POINT ptCoverArt{ptFirst.x + kCoverArtMenuItem.x, ptFirst.y + kCoverArtMenuItem.y};
    Desktop().MovePointer(ptCoverArt.x, ptCoverArt.y);
    ClickAt(ptCoverArt);
    WaitForScreen("cover-art-submenu", [](const SScreenImage&) { return true; });
    ClickAt({ptFirst.x + kGetFromInternetItem.x, ptFirst.y + kGetFromInternetItem.y});

    RECT rcChooser{};
    ASSERT_TRUE(WaitForWindow("chooser", "Get Cover Art", rcChooser)) << "Get From Internet... opened no chooser";
    ASSERT_TRUE(WaitForProgramLog("Looked up albums 1 to 1 of 1")) << "the chooser did not look the album up";
    // The chooser's lists are drawn on the screen: its client area is not one colour.
    EXPECT_TRUE(WaitForScreen("chooser-looked-up", [&](const SScreenImage& screen) {
        for (int y = rcChooser.top; y < rcChooser.bottom; y += 3)
            for (int x = rcChooser.left; x < rcChooser.right; x += 3)
                if (screen.At(x, y) != screen.At(rcChooser.left, rcChooser.top))
                    return true;
        return false;
    })) << "the chooser's window shows nothing";
    ASSERT_TRUE(WaitUntil([&] { return Desktop().HasFocusIn("Get Cover Art"); })) << "the chooser has no focus";
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLog("Saved 2 files, 0 albums to submit")) << "Enter saved nothing";

    const auto fnHasCover = [&](const fs::path& path) {
        const std::vector<std::string> aPictures = ReadTagLibPictures(path);
        return aPictures.size() == 1 && aPictures[0] == strCover;
    };
    EXPECT_TRUE(WaitUntil([&] { return fnHasCover(mp3) && fnHasCover(flac); }))
        << "TagLib reads " << ReadTagLibPictures(mp3).size() << " and " << ReadTagLibPictures(flac).size()
        << " pictures, not the server's";
    // The chooser closes after its last page.
    EXPECT_TRUE(WaitUntil([&] {
        RECT rc{};
        return !Desktop().FindWindow("Get Cover Art", rc);
    })) << "the chooser stayed open after its only page was saved";
}

} // namespace
