// A Name edit in the Tag page on the desktop: the user opens Audio in the tree, selects the file,
// opens the action window's Tag page, clicks the Name row and types a new name. The file gets the
// name (read back with TagLib) and keeps every other tag as it was, and the status bar, which told
// the selected file's old name, tells the new one. The same name typed in the list's own cell
// editor (F2) reaches the file and the status bar too. A star clicked in the Tag page rates the
// file in the form other players read.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "DesktopTest.h"
#include "support/GeneratedTags.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

// Places in the program's standard layout, from the top left corner of the named part.
// The action window's home list: Shopping Cart, Burner, Rip Disc, Handheld, Camera, Build
// Playlist, Tag.
constexpr POINT kTagEntry{34, 132};
constexpr POINT kNameRowValue{106, 156};
constexpr char kTypedName[] = "Zed Song";
// The Tag page's fourth star, below the file's format and play count.
constexpr POINT kFourthStar{113, 61};

class DesktopTagEditTest : public CDesktopTest {
protected:
    fs::path Song() const { return HomePath() / "music" / "song.mp3"; }

    // An MP3 with every tag that the library reads, and a year.
    void WriteSong()
    {
        fs::create_directories(Song().parent_path());
        std::ofstream(Song(), std::ios::binary) << Id3v23Tag(Id3v2TextFrame("TIT2", "First Name")) + MpegFrames(40);
        ASSERT_TRUE(WriteEveryTagFieldCase(Song()));
        ASSERT_TRUE(WriteTagLibProperties(Song(), {{"DATE", {"1965"}}}));
    }
    void Click(const char* pszPart, POINT pt)
    {
        const POINT ptScreen = PointIn(pszPart, pt);
        Desktop().Click(ptScreen.x, ptScreen.y);
        SettledScreen();
    }
};

TEST_F(DesktopTagEditTest, ANameTypedInTheTagPageReachesTheFileAndNoOtherTagChanges)
{
    WriteSong();
    const auto mapBefore = ReadAllTagLibProperties(Song());
    const pid_t nImport = StartProgram({"/SilentImport", Song().parent_path().string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(0, ProgramExitCode(nImport));

    ASSERT_TRUE(StartOnDesktop());
    const size_t nBeforeAudio = ProgramLogMark();
    Click("Main Frame - Tree", kAudioInTree);
    ASSERT_TRUE(WaitForProgramLogAfter(nBeforeAudio, "CFileViewListCtrl::ReloadFiles\t1 file"))
        << "Audio listed no file";
    Click("Main Frame - HV View 1", kFirstSongInAudio);
    Click("Main Frame - Action Window", kTagEntry);
    Click("Main Frame - Action Window", kNameRowValue);
    ASSERT_TRUE(WaitForProgramLog("StartUniversalEdit\tField: Name; Files: 1;")) << "no editor opened on the Name row";
    WaitForScreen("name-editor", [](const SScreenImage&) { return true; });
    const std::string strOldName = TagFieldCases().front().m_aTag.front();
    ASSERT_TRUE(WaitForProgramLog("Status: " + strOldName + " (")) << "the status bar did not tell the selected file";
    const SScreenImage before = SettledScreen();
    Desktop().TypeText(kTypedName);
    Desktop().PressKey("Return");
    WaitForScreen("name-typed", [](const SScreenImage&) { return true; });

    const bool bWritten = WaitUntil(
        [&] { return ReadTagLibValues(Song(), "TITLE") == std::vector<std::string>{kTypedName}; });
    EXPECT_TRUE(bWritten) << "the file's title is still " << ReadTagLibValues(Song(), "TITLE").front();
    auto mapAfter = ReadAllTagLibProperties(Song());
    auto mapExpected = mapBefore;
    mapExpected["TITLE"] = {kTypedName};
    for (const auto& [strKey, aValues] : mapExpected) {
        const auto it = mapAfter.find(strKey);
        EXPECT_TRUE(it != mapAfter.end() && it->second == aValues)
            << strKey << " changed: " << (it == mapAfter.end() ? "(gone)" : testing::PrintToString(it->second));
    }
    for (const auto& [strKey, aValues] : mapAfter)
        EXPECT_TRUE(mapExpected.count(strKey)) << strKey << " was added: " << testing::PrintToString(aValues);

    // The status bar shows the new name: the program says so, and its strip on the screen changed.
    const RECT rcStatus = Parts().at("Main Frame - Status");
    EXPECT_TRUE(WaitForProgramLog(std::string("Status: ") + kTypedName + " ("))
        << "the status bar still tells the old name";
    EXPECT_TRUE(WaitForScreen("status-follows", [&](const SScreenImage& now) {
        return !FindScreenChange(before, now, rcStatus).IsEmpty();
    })) << "the status bar's strip on the screen did not change";
}

// The fourth star clicked in the Tag page's header rates the file: the MP3 gets the POPM frame
// other players read, with their step for four stars, and no other tag changes.
TEST_F(DesktopTagEditTest, AStarClickedInTheTagPageRatesTheFileAsOtherPlayersReadIt)
{
    WriteSong();
    const auto mapBefore = ReadAllTagLibProperties(Song());
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", Song().parent_path().string()})));
    ASSERT_TRUE(StartOnDesktop());
    Click("Main Frame - Tree", kAudioInTree);
    ASSERT_TRUE(WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t1 file")) << "Audio listed no file";
    Click("Main Frame - HV View 1", kFirstSongInAudio);
    Click("Main Frame - Action Window", kTagEntry);
    WaitForScreen("tag-page", [](const SScreenImage&) { return true; });
    Click("Main Frame - Action Window", kFourthStar);

    EXPECT_TRUE(WaitUntil([&] { return ReadPopmRating(Song()) == 196; }))
        << "the file's POPM rating is " << ReadPopmRating(Song());
    const auto mapAfter = ReadAllTagLibProperties(Song());
    EXPECT_EQ(mapAfter, mapBefore) << "only the rating changed";
}

// The list's own in-place edit: F2 on the selected row opens its Name cell; the typed name
// reaches the file, and the status bar tells it.
TEST_F(DesktopTagEditTest, ANameTypedInTheListReachesTheFileAndTheStatusBar)
{
    WriteSong();
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", Song().parent_path().string()})));
    ASSERT_TRUE(StartOnDesktop());
    Click("Main Frame - Tree", kAudioInTree);
    ASSERT_TRUE(WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t1 file")) << "Audio listed no file";
    Click("Main Frame - HV View 1", kFirstSongInAudio);
    const std::string strOldName = TagFieldCases().front().m_aTag.front();
    ASSERT_TRUE(WaitForProgramLog("Status: " + strOldName + " (")) << "the status bar did not tell the selected file";
    const SScreenImage before = SettledScreen();
    Desktop().PressKey("F2");
    ASSERT_TRUE(WaitForProgramLog("StartUniversalEdit\tField: Name; Files: 1;")) << "F2 opened no editor on the name";
    WaitForScreen("list-editor", [](const SScreenImage&) { return true; });
    Desktop().TypeText(kTypedName);
    Desktop().PressKey("Return");

    EXPECT_TRUE(WaitUntil([&] { return ReadTagLibValues(Song(), "TITLE") == std::vector<std::string>{kTypedName}; }))
        << "the file's title is still " << ReadTagLibValues(Song(), "TITLE").front();
    EXPECT_TRUE(WaitForProgramLog(std::string("Status: ") + kTypedName + " ("))
        << "the status bar still tells the old name";
    const RECT rcStatus = Parts().at("Main Frame - Status");
    EXPECT_TRUE(WaitForScreen("list-status-follows", [&](const SScreenImage& now) {
        return !FindScreenChange(before, now, rcStatus).IsEmpty();
    })) << "the status bar's strip on the screen did not change";
}

} // namespace
