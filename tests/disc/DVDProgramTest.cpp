// The built program as a user starts it, headless, with a generated VIDEO_TS folder standing
// as a DVD in a drive: the drive's view shows the DVD's one entry with its titles, "Rip Disc"
// and the Rip page's button copy the disc under the File Location DVD rule's folder, and the
// copy is byte-identical to the source under upper-case names.

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "disc/DVDFixtures.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// The tree's row of the folder disc's drive: after Start, Playing Now, Audio, Images, Video and
// Playlists.
constexpr int kDVDTreeRowHeight = 17;
constexpr int kDVDTreeRow = 6;

class DVDProgramTest : public CHalvoraTest {
protected:
    fs::path Disc() const { return HomePath() / "MYFILM"; }
    fs::path Videos() const { return HomePath() / "Videos"; }

    POINT LoggedPoint(const std::string& strText) const
    {
        const std::string strLog = ReadTextFile(HomePath() / "data" / "Log.txt");
        const size_t nAt = strLog.rfind(strText);
        int x = -1, y = -1;
        if (nAt != std::string::npos && std::sscanf(strLog.c_str() + nAt + strText.size(), "%d %d", &x, &y) != 2)
            x = -1;
        return POINT{x, y};
    }
    bool ClickLoggedPoint(const fs::path& input, const std::string& strText)
    {
        POINT pt{-1, -1};
        return WaitUntil([&] { return (pt = LoggedPoint(strText)).x >= 0; }) &&
               WriteProgramInput(input, "click " + std::to_string(pt.x) + ' ' + std::to_string(pt.y) + '\n');
    }
};

TEST_F(DVDProgramTest, RipDiscCopiesTheDVDInTheDriveUnderItsFileLocationFolder)
{
    // Two title sets, the first in two VOBs; a lower-case name on the disc.
    ASSERT_TRUE(dvdtest::WriteDVDFolder(Disc(), {{40, 24}, {16}}));
    fs::rename(Disc() / "VIDEO_TS" / "VTS_02_1.VOB", Disc() / "VIDEO_TS" / "vts_02_1.vob");
    {
        CSettingsKey preferences;
        ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(
            preferences.WriteString(u"File Location - Video Location", CWString::FromUtf8(Videos().string() + "/")));
        ASSERT_TRUE(preferences.WriteInt(u"Ripping - Eject After Ripping", 0));
        ASSERT_TRUE(preferences.Flush());
        CloseSettingsRegistry();
    }
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_FOLDER_DISC", Disc().string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bListed = WaitForScreenshot(start.screenshot) && WaitForProgramLog("(/dev/halvora-folder-disc)");
    const RECT rcTree = bListed ? ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"] : RECT{};
    const bool bDiscShown = bListed &&
                            WriteProgramInput(input, "click " + std::to_string(rcTree.left + 40) + ' ' +
                                                         std::to_string(rcTree.top + kDVDTreeRowHeight * kDVDTreeRow +
                                                                        kDVDTreeRowHeight / 2) +
                                                         '\n') &&
                            WaitForProgramLog("CDiscView::Initialize\t1 tracks on");
    const bool bTitles = bDiscShown && WaitForProgramLog("VIDEO_TS.dvd;1: 2 titles") &&
                         WaitForProgramLog("Title 2 (AC3 6-ch English) 2:00");
    const bool bStartPage = bDiscShown && ClickLoggedPoint(input, "Button 'Rip Disc' at ");
    const bool bRipClicked = bStartPage && ClickLoggedPoint(input, "Rip button at ");
    const bool bComplete = bRipClicked && WaitForProgramLog("CDVDCopyThread::Thread\tresult=0") &&
                           WaitForProgramLog("Notification 34030 (0)");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bDiscShown) << "the drive's view did not show the DVD's entry";
    EXPECT_TRUE(bTitles) << "the DVD's titles were not scanned";
    ASSERT_TRUE(bRipClicked) << "no Rip Disc header button or Rip page button to click";
    ASSERT_TRUE(bComplete) << "the DVD rip did not complete";

    const fs::path copy = Videos() / "DVD Movies" / "MYFILM" / "VIDEO_TS";
    int nFiles = 0;
    for (const auto& entry : fs::directory_iterator(Disc() / "VIDEO_TS")) {
        std::string strUpper = entry.path().filename().string();
        for (char& ch : strUpper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(dvdtest::ReadBytes(entry.path()) == dvdtest::ReadBytes(copy / strUpper)) << strUpper;
        ++nFiles;
    }
    EXPECT_EQ(nFiles, 10);
    EXPECT_EQ(std::distance(fs::directory_iterator(copy), fs::directory_iterator()), nFiles);
    // The copy entered the library under the DVD's name.
    const fs::path exported = HomePath() / "library.xml";
    const pid_t nExport = StartProgram({"/ExportToXML", exported.string()});
    ASSERT_GT(nExport, 0);
    EXPECT_EQ(ProgramExitCode(nExport), 0);
    const std::string strLibrary = ReadTextFile(exported);
    EXPECT_NE(strLibrary.find("DVD Movies/MYFILM/VIDEO_TS/VIDEO_TS.IFO"), std::string::npos);
}

} // namespace
