// The built program as a user starts it, headless, with a three-track BIN/CUE image standing as
// an audio CD in a drive and the Kordex host set to a loopback server: the drive's view lists
// the three tracks named by the server; "Look Up Disc Information Again" from the drive's menu
// asks the server once more; "CD Information..." opens the dialog, the album is renamed and OK
// writes it to the three tracks; leaving the drive's view submits the edited disc to the
// server; a rip of the drive then gives FLAC files with those names.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace cd_lookup_program {

constexpr int kSectorBytes = 2352;
constexpr int kTrackSectors = 150;
// The tree's row of Audio; the image's drive is the first place of Drives & Devices.
constexpr int kAudioTreeRow = 2;
constexpr int kKeyHome = 0x24;
constexpr int kKeyEnd = 0x23;
constexpr int kKeyDown = 0x28;
constexpr int kKeyReturn = 0x0D;
constexpr int kKeyShift = 0x10;
constexpr int kKeyTab = 0x09;
constexpr int kKeySpace = 0x20;

std::string Key(int nKey, const char* pszVerb = "type")
{
    return std::string(pszVerb) + ' ' + std::to_string(nKey) + '\n';
}

std::string KordexAnswer()
{
    std::string strAnswer = "<Kordex version=\"1.0\">";
    const char* apszTitles[] = {"first light", "second wind", "third rail"};
    for (int i = 0; i < 3; ++i)
        strAnswer += std::string("<Matches><Track><Title>") + apszTitles[i] +
                     "</Title><Artist>the loopback band</Artist><Album>server album</Album><Genre>Rock</Genre>"
                     "<Year>1999</Year><Position>" +
                     std::to_string(i + 1) + "</Position></Track></Matches>";
    return strAnswer + "</Kordex>";
}

// The Home-then-Down presses that make the item hot in the last menu the log showed past the
// mark; -1 when it is not there.
int DownsToMenuItem(const fs::path& log, size_t nMark, const std::string& strItem)
{
    const std::string strLog = ReadTextFile(log);
    const size_t nShown = strLog.rfind("Menu shown at depth 0");
    if (nShown == std::string::npos || nShown < nMark)
        return -1;
    int nDowns = 0;
    bool bFirst = true;
    for (size_t nAt = strLog.find("Menu item: ", nShown); nAt != std::string::npos;
         nAt = strLog.find("Menu item: ", nAt + 1)) {
        const size_t nBar = strLog.find('|', nAt);
        const size_t nEnd = strLog.find('\n', nAt);
        const std::string strState = strLog.substr(nAt + 11, nBar - nAt - 11);
        const std::string strText = strLog.substr(nBar + 1, nEnd - nBar - 1);
        const bool bSelectable = strState == "enabled" || strState == "toggle" || strState == "submenu";
        if (bFirst && !bSelectable)
            ++nDowns;
        bFirst = false;
        if (!bSelectable)
            continue;
        if (strText.rfind(strItem, 0) == 0)
            return nDowns;
        ++nDowns;
    }
    return -1;
}

class CDLookupProgramTest : public CHalvoraTest {
protected:
    void WriteImage()
    {
        std::string strImage;
        for (int i = 0; i < 3 * kTrackSectors * kSectorBytes; ++i)
            strImage += static_cast<char>((i * 13 + i / kSectorBytes) & 0xFF);
        std::ofstream(HomePath() / "disc.bin", std::ios::binary) << strImage;
        std::ofstream(HomePath() / "disc.cue")
            << "FILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
               "  TRACK 02 AUDIO\r\n    INDEX 01 00:02:00\r\n  TRACK 03 AUDIO\r\n    INDEX 01 00:04:00\r\n";
    }
    void SetRipping()
    {
        CSettingsKey ripping;
        ASSERT_TRUE(ripping.Open(u"Ripping", kSettingsCreate));
        ASSERT_TRUE(ripping.WriteString(u"Encoder Name", u"FLAC"));
        CSettingsKey preferences;
        ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(preferences.WriteString(u"File Location - Recorded Location",
                                            CWString::FromUtf8((HomePath() / "Music").string() + "/")));
        ASSERT_TRUE(preferences.WriteInt(u"Ripping - Eject After Ripping", 0));
        ASSERT_TRUE(preferences.Flush());
    }
    void SetKordexHost()
    {
        CSettingsKey kordex;
        ASSERT_TRUE(kordex.Open(u"Kordex", kSettingsCreate));
        const std::string strUrl = m_server.Url("/");
        const std::string strHost = strUrl.substr(7, strUrl.size() - 8);
        ASSERT_TRUE(kordex.WriteString(u"Host", CWString::FromUtf8(strHost)));
        ASSERT_TRUE(kordex.Flush());
        CloseSettingsRegistry();
    }

    CHttpTestServer m_server;
};

TEST_F(CDLookupProgramTest, TracksOfAnImageAreNamedByKordexAndCDInformationRenamesTheAlbum)
{
    WriteImage();
    m_server.SetAnswer("/cgi-bin/TrackLookup.cgi", KordexAnswer(), "Content-Type: text/xml\r\n");
    m_server.SetAnswer("/cgi-bin/TrackAdd.cgi", "<Kordex version=\"1.0\"/>", "Content-Type: text/xml\r\n");
    SetRipping();
    SetKordexHost();
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()},
                          {"HALVORA_CD_IMAGE", (HomePath() / "disc.cue").string()},
                          {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    // The image's drive is the first place of Drives & Devices, opened once the tree is there.
    const bool bTree = WaitForScreenshot(start.screenshot) && WaitForProgramLog(kShippedTopLevel);
    const RECT rcTree = bTree ? ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"] : RECT{};
    const bool bListed = bTree && WriteProgramInput(input, OpenTreeGroupInput(rcTree, kDrivesAndDevicesRow)) &&
                         WaitForProgramLog("(/dev/halvora-cd-image)");
    const int x = rcTree.left + 40;
    const int y = rcTree.top + kTreeRowHeight * kFirstDeviceRow + kTreeRowHeight / 2;
    const bool bShown = bListed &&
                        WriteProgramInput(input, "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n') &&
                        WaitForProgramLog("CCDView::Initialize\t3 tracks on");
    const bool bNamed = bShown && WaitForProgramLog("track=1, name=First Light, album=Server Album") &&
                        WaitForProgramLog("track=3, name=Third Rail, album=Server Album");
    // An item of the drive's menu chosen with the keys.
    auto chooseFromDriveMenu = [&](const std::string& strItem) {
        const size_t nMenuMark = ProgramLogMark();
        int nDowns = -1;
        if (!WriteProgramInput(input, "rclick " + std::to_string(x) + ' ' + std::to_string(y) + '\n') ||
            !WaitUntil(
                [&] { return (nDowns = DownsToMenuItem(HomePath() / "data" / "Log.txt", nMenuMark, strItem)) >= 0; }))
            return false;
        std::string strChoose = Key(kKeyHome);
        for (int i = 0; i < nDowns; ++i)
            strChoose += Key(kKeyDown);
        return WriteProgramInput(input, strChoose + Key(kKeyReturn));
    };
    // "Look Up Disc Information Again" asks the server once more.
    const size_t nAgainMark = ProgramLogMark();
    const bool bAgain = bNamed && chooseFromDriveMenu("Look Up Disc Information Again") &&
                        WaitForProgramLogAfter(nAgainMark, "lookup again=1, in thread=0") &&
                        WaitUntil([&] { return m_server.GetRequestCount() == 2; }) &&
                        WaitForProgramLogAfter(nAgainMark, "CCDFileAnalyzerThread::Run\t3 files on");
    // "CD Information..." renames the album.
    const size_t nMark = ProgramLogMark();
    const bool bMenu = bAgain && chooseFromDriveMenu("CD Information...");
    const bool bDialog = bMenu &&
                         WaitForProgramLogAfter(nMark, "CCDInformationDlg::OnInitDialog\t3 tracks of Server Album");
    // The Album edit has the focus: its text replaced by "renamed"; then Shift+Tab twice to OK.
    std::string strTyping = Key(kKeyHome) + Key(kKeyShift, "press") + Key(kKeyEnd) + Key(kKeyShift, "release");
    for (const char ch : std::string("RENAMED"))
        strTyping += Key(ch);
    strTyping += Key(kKeyShift, "press") + Key(kKeyTab) + Key(kKeyTab) + Key(kKeyShift, "release") + Key(kKeySpace);
    const bool bWritten = bDialog && WriteProgramInput(input, strTyping) &&
                          WaitForProgramLogAfter(nMark, "track=3, name=Third Rail, album=renamed");
    // Leaving the drive's view for Audio sends the edited disc to Kordex in the background.
    const int yAudio = rcTree.top + kTreeRowHeight * kAudioTreeRow + kTreeRowHeight / 2;
    CHttpTestServer::SRequest submission;
    const bool bSubmitted =
        bWritten && WriteProgramInput(input, "click " + std::to_string(x) + ' ' + std::to_string(yAudio) + '\n') &&
        WaitUntil([&] {
            for (const CHttpTestServer::SRequest& request : m_server.GetRequests()) {
                if (request.strPath == "/cgi-bin/TrackAdd.cgi")
                    submission = request;
            }
            return !submission.strPath.empty();
        });
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the drive's view did not list the image's three tracks";
    ASSERT_TRUE(bNamed) << "the tracks were not named by the Kordex server";
    ASSERT_TRUE(bAgain) << "Look Up Disc Information Again did not look the disc up again";
    ASSERT_TRUE(bMenu) << "the drive's menu offered no CD Information...";
    ASSERT_TRUE(bDialog) << "CD Information did not open on the disc's tracks";
    ASSERT_TRUE(bWritten) << "OK did not write the renamed album to the tracks";
    ASSERT_TRUE(bSubmitted) << "leaving the edited disc's view sent nothing to Kordex";
    EXPECT_EQ(submission.strMethod, "PUT");
    EXPECT_NE(submission.strBody.find("<Album>renamed</Album><Title>Third Rail</Title>"), std::string::npos)
        << submission.strBody;
    // The drive ripped: its tracks, as the library now names them, become the files.
    SProgramStart rip;
    rip.aEnvironment = {{"HALVORA_CD_IMAGE", (HomePath() / "disc.cue").string()}};
    const pid_t nRip = StartProgram({"/Rip", "/dev/halvora-cd-image"}, rip);
    ASSERT_GT(nRip, 0);
    const bool bRipped = WaitForProgramLog("Rip complete");
    EXPECT_EQ(EndProgram(nRip), 0);
    ASSERT_TRUE(bRipped) << "the rip did not complete";
    for (const char* pszName : {"First Light", "Second Wind", "Third Rail"}) {
        const fs::path file = HomePath() / "Music" / "The Loopback Band" / "renamed" /
                              (std::string("The Loopback Band - ") + pszName + ".flac");
        EXPECT_TRUE(fs::exists(file)) << file;
    }
}

} // namespace cd_lookup_program
