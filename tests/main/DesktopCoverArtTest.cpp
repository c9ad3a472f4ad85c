// Cover art on the desktop against a loopback Kordex server: the user opens Audio, selects the
// album's two songs (a click and Shift+Down), opens Cover Art > "Get From Internet..." from the list's menu with the
// mouse; the chooser comes up, looks the album up on the server and shows it; Enter saves the
// proposed picture, which TagLib then reads from both files.
// And Cover Art > "Add From File...": the user picks a picture of the disk in the file chooser
// and lets it be copied to the cover-art place; TagLib then reads that picture from the song.
// The automatic submission that follows is held by the server, and the end of the session
// still ends the program.

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DesktopTest.h"
#include "support/GeneratedTags.h"
#include "support/ProgramProcess.h"
#include "tools/coverart/KordexTestCover.h"

namespace fs = std::filesystem;

namespace {

// From the point of the right click: the list menu's "Cover Art", and in its submenu
// "Get From Internet...".
constexpr POINT kCoverArtMenuItem{40, 204};
constexpr POINT kGetFromInternetItem{245, 204 + 74};
constexpr POINT kAddFromFileItem{245, 204 + 28};

// The Kordex server holds the automatic submission's first question until it is let go, so
// that the program is still submitting when the test ends its session.
class CHeldKordexSubmission {
public:
    explicit CHeldKordexSubmission(CHttpTestServer& server)
    {
        CSettingsKey key;
        EXPECT_TRUE(key.Open(kKordexSettingsKey, kSettingsCreate) &&
                    key.WriteString(kKordexServerSetting, CWString::FromUtf8(server.Url(""))));
        key.Close();
        CloseSettingsRegistry();
        // The server's threads may answer a question after this object is gone: they share
        // the hold rather than point into it.
        server.SetHandler([spHold = m_spHold](const CHttpTestServer::SRequest& request, std::string&) {
            if (request.strPath != "/cgi-bin/CoverArtExists.cgi")
                return false;
            std::unique_lock lock(spHold->mutex);
            spHold->bAsked = true;
            spHold->changed.notify_all();
            spHold->changed.wait(lock, [&] { return spHold->bReleased; });
            return false;
        });
    }
    ~CHeldKordexSubmission()
    {
        std::lock_guard lock(m_spHold->mutex);
        m_spHold->bReleased = true;
        m_spHold->changed.notify_all();
    }

    bool WaitUntilAsked()
    {
        std::unique_lock lock(m_spHold->mutex);
        return m_spHold->changed.wait_for(lock, kProgramPatience, [this] { return m_spHold->bAsked; });
    }

private:
    struct SHold {
        std::mutex mutex;
        std::condition_variable changed;
        bool bAsked = false;
        bool bReleased = false;
    };
    std::shared_ptr<SHold> m_spHold = std::make_shared<SHold>();
};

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
    // The program's start-up work done: on a slow machine a window it makes meanwhile may take
    // the foreground from a menu.
    ASSERT_TRUE(WaitForProgramLog("CLoaderThread::Thread\tFinish"));
    ClickAt(PointIn("Main Frame - Tree", kAudioInTree));
    ASSERT_TRUE(WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t2 files")) << "Audio did not list the two songs";
    const POINT ptFirst = PointIn("Main Frame - HV View 1", kFirstSongInAudio);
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

TEST_F(DesktopCoverArtTest, AddFromFileInTheListMenuPutsTheChosenPictureIntoTheSongsTagAndTheSessionStillEnds)
{
    const fs::path music = HomePath() / "music";
    WriteTaggedSongs(music, 1);
    const fs::path mp3 = music / "Album 0" / "Song 0.mp3";
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    std::unique_ptr<CVXImage> spPicture = CreateVXImage();
    if (!spPicture)
        GTEST_SKIP() << "the tools module (image objects) is not available";
    const fs::path picture = HomePath() / "pictures" / "front.jpg";
    fs::create_directories(picture.parent_path());
    // Large enough for the automatic submission to send it.
    ASSERT_TRUE(spPicture->CreateBlank(160, 160, RGB(200, 60, 40), 255) &&
                spPicture->SaveJpeg(CWString::FromUtf8(picture.string()).View(), 90));
    std::ifstream in(picture, std::ios::binary);
    const std::string strPicture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CHttpTestServer server;
    CHeldKordexSubmission held(server);

    ASSERT_TRUE(StartOnDesktop());
    // The program's start-up work done: on a slow machine a window it makes meanwhile may take
    // the foreground from a menu.
    ASSERT_TRUE(WaitForProgramLog("CLoaderThread::Thread\tFinish"));
    ClickAt(PointIn("Main Frame - Tree", kAudioInTree));
    ASSERT_TRUE(WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t1 files")) << "Audio did not list the song";
    const POINT ptFirst = PointIn("Main Frame - HV View 1", kFirstSongInAudio);
    ClickAt(ptFirst);
    ClickAt(ptFirst, 3);
    ASSERT_TRUE(WaitForProgramLog("File list menu for 1 files")) << "a right click on the song opened no menu";
    const POINT ptCoverArt{ptFirst.x + kCoverArtMenuItem.x, ptFirst.y + kCoverArtMenuItem.y};
    Desktop().MovePointer(ptCoverArt.x, ptCoverArt.y);
    ClickAt(ptCoverArt);
    WaitForScreen("cover-art-submenu", [](const SScreenImage&) { return true; });
    ClickAt({ptFirst.x + kAddFromFileItem.x, ptFirst.y + kAddFromFileItem.y});

    RECT rcChooser{};
    ASSERT_TRUE(WaitForWindow("chooser", "Select image file", rcChooser)) << "Add From File... opened no chooser";
    Desktop().TypeText(picture.string());
    Desktop().PressKey("Return");
    RECT rcQuestion{};
    ASSERT_TRUE(WaitForWindow("copy-question", "Copy Image", rcQuestion)) << "no question about copying the picture";
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<std::string> aPictures = ReadTagLibPictures(mp3);
        return aPictures.size() == 1 && aPictures[0] == strPicture;
    })) << "TagLib reads "
        << ReadTagLibPictures(mp3).size() << " pictures, not the chosen one";
    ASSERT_TRUE(held.WaitUntilAsked()) << "the new picture was not submitted";
    // The submission is still running: the session's end stops it without a question.
    EXPECT_TRUE(EndOnDesktop());
}

} // namespace
