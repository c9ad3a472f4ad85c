// The built program on a library of generated tagged MP3 and FLAC files: an album selected in
// the file list gets its cover from Cover Art > "Get From Internet..." against a loopback
// service through the chooser window's save button, and TagLib reads the picture back from
// both files; the other album's file keeps none.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/GeneratedTags.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Image.h"
#include "tools/coverart/InternetImage.h"
#include "tools/coverart/KordexTestCover.h"

namespace {

namespace fs = std::filesystem;

constexpr auto kMenuSettling = std::chrono::milliseconds(700);
// Below the point of the right click: the file-list menu's "Cover Art", and in its submenu
// "Get From Internet...".
constexpr int kCoverArtItemY = 204;
constexpr int kGetOnlineX = 245;
constexpr int kGetOnlineY = kCoverArtItemY + 74;

class CoverArtProgramTest : public CHalvoraTest {
protected:
    fs::path Input() const { return HomePath() / "desktop-input"; }
    bool Send(const std::string& strLines)
    {
        const bool bWritten = WriteProgramInput(Input(), strLines);
        std::this_thread::sleep_for(kMenuSettling);
        return bWritten;
    }
    static std::string At(int x, int y) { return std::to_string(x) + ' ' + std::to_string(y); }
    void KeepShot(const fs::path& shot, const char* pszName)
    {
        if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOT"); pszKeep && fs::exists(shot))
            fs::copy_file(shot, fs::path(pszKeep) / pszName, fs::copy_options::overwrite_existing);
    }
};

TEST_F(CoverArtProgramTest, GetFromInternetOnASelectedAlbumPutsItsPictureIntoTheTags)
{
    const fs::path music = HomePath() / "music";
    fs::create_directories(music);
    const fs::path mp3 = music / "harbour1.mp3";
    const fs::path flac = music / "harbour2.flac";
    const fs::path other = music / "zother.mp3";
    std::ofstream(mp3, std::ios::binary) << TaggedMp3Bytes("Harbour One", "Tessel", "Harbour Lights");
    std::ofstream(flac, std::ios::binary) << TaggedFlacBytes("Harbour Two", "Tessel", "Harbour Lights");
    std::ofstream(other, std::ios::binary) << TaggedMp3Bytes("Zephyr", "Zenna", "Zither");
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));

    // The service answers every search with one cover.
    if (!CreateVXImage())
        GTEST_SKIP() << "the tools module (image objects) is not available";
    CHttpTestServer server;
    const std::string strCover = ServeKordexCover(server, HomePath(), 48, 32, RGB(200, 120, 40));
    ASSERT_FALSE(strCover.empty());

    ASSERT_EQ(0, mkfifo(Input().c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", Input().string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog("ReloadFiles\t3 files");
    const RECT rcView = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - HV View 1"] : RECT{};
    // Sorted by name, the album's two rows lead the list below the column header.
    const int x = rcView.left + 120;
    const int yFirst = rcView.top + 28;
    const int ySecond = yFirst + 17;
    const fs::path sortedShot = HomePath() / "sorted.png";
    const bool bSorted = bShown && Send("click " + At(x, rcView.top + 8) + '\n') &&
                         Send("snapshot " + sortedShot.string() + '\n') && WaitForScreenshot(sortedShot);
    KeepShot(sortedShot, "sorted.png");
    const bool bMenu = bSorted && Send("click " + At(x, yFirst) + '\n') &&
                       Send("press 16\nclick " + At(x, ySecond) + "\nrelease 16\n") &&
                       Send("rclick " + At(x, ySecond) + '\n') && WaitForProgramLog("File list menu for 2 files");
    // The menu opens at the click: its "Cover Art" submenu follows "Library Tools".
    const bool bCoverArt = bMenu && Send("move " + At(x + 40, ySecond + kCoverArtItemY) + '\n') &&
                           Send("click " + At(x + 40, ySecond + kCoverArtItemY) + '\n');
    const fs::path menuShot = HomePath() / "menu.png";
    const bool bShot = bCoverArt && Send("snapshot " + menuShot.string() + '\n') && WaitForScreenshot(menuShot);
    KeepShot(menuShot, "menu.png");
    // The chooser opens and looks the album up; its save button stores the proposed cover.
    const bool bChooser = bShot && Send("click " + At(x + kGetOnlineX, ySecond + kGetOnlineY) + '\n') &&
                          WaitForProgramLog("Looked up albums 1 to 1 of 1");
    const fs::path chooserShot = HomePath() / "chooser.png";
    const bool bChooserShot = bChooser && Send("snapshot " + chooserShot.string() + '\n') &&
                              WaitForScreenshot(chooserShot);
    KeepShot(chooserShot, "chooser.png");
    const RECT rcSave = bChooserShot ? ReadScreenshotLayout(chooserShot)["Get Cover Art - Save"] : RECT{};
    const bool bLookedUp = rcSave.right > rcSave.left &&
                           Send("click " + At((rcSave.left + rcSave.right) / 2, (rcSave.top + rcSave.bottom) / 2) +
                                '\n') &&
                           WaitForProgramLog("Saved 2 files, 0 albums to submit");
    const auto fnHasCover = [&](const fs::path& path) {
        const std::vector<std::string> aPictures = ReadTagLibPictures(path);
        return aPictures.size() == 1 && aPictures[0] == strCover;
    };
    // The tag saver writes the files after the lookup.
    const bool bTagged = bLookedUp && WaitUntil([&] { return fnHasCover(mp3) && fnHasCover(flac); });
    KeepShot(HomePath() / "data" / "Log.txt", "Log.txt");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the program listed no songs";
    ASSERT_TRUE(bMenu) << "a right click on the selected album opened no file-list menu";
    ASSERT_TRUE(bShot);
    ASSERT_TRUE(bChooser) << "Get From Internet... opened no chooser that looked the album up";
    ASSERT_TRUE(bLookedUp) << "the chooser's save stored no cover for the album's two files";
    EXPECT_TRUE(bTagged) << "TagLib reads " << ReadTagLibPictures(mp3).size() << " and "
                         << ReadTagLibPictures(flac).size() << " pictures, not the served cover";
    EXPECT_TRUE(ReadTagLibPictures(other).empty()) << "the other album got a picture";
    EXPECT_EQ(3, server.GetRequestCount()) << "one search and one download for the album, and the server told of "
                                              "the chosen picture";
}

} // namespace
