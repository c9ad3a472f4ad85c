// The built program as a user starts it, headless, with a libburn stdio: pseudo-drive as its
// writer: detection at start-up lists the writer in the tree, three songs dropped on it join its
// queue on disc 1 with the list-order prefixes "1-" to "3-", and the drive's view lists them "In
// Queue".
// Burn on the Burner page writes the data disc: the progress page ends complete, the question
// after the burn is answered, and the image read back with libisofs holds the songs under their
// disc names beside "Playlist.m3u".

#include <cstdint>

#include <libisofs/libisofs.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/log/DebugLog.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

class BurnProgramTest : public CHalvoraTest {};

// The image's file at the disc path, as libisofs reads it back; "missing" without it.
std::string ReadImageFile(const fs::path& image, const std::string& strPath)
{
    IsoDataSource* pSource = nullptr;
    IsoReadOpts* pOpts = nullptr;
    IsoImage* pImage = nullptr;
    std::string strContent = "missing";
    if (iso_init() < 0 || iso_data_source_new_from_file(image.c_str(), &pSource) < 0 ||
        iso_read_opts_new(&pOpts, 0) < 0 || iso_image_new("check", &pImage) < 0 ||
        iso_image_import(pImage, pSource, pOpts, nullptr) < 0) {
        strContent = "unreadable";
    } else {
        IsoNode* pNode = nullptr;
        if (iso_tree_path_to_node(pImage, strPath.c_str(), &pNode) == 1 && iso_node_get_type(pNode) == LIBISO_FILE) {
            IsoStream* pStream = iso_file_get_stream(reinterpret_cast<IsoFile*>(pNode));
            strContent.clear();
            char szBuffer[4096];
            int nRead = 0;
            if (iso_stream_open(pStream) >= 0) {
                while ((nRead = iso_stream_read(pStream, szBuffer, sizeof(szBuffer))) > 0)
                    strContent.append(szBuffer, static_cast<size_t>(nRead));
                (void)iso_stream_close(pStream);
            }
        }
    }
    if (pImage)
        iso_image_unref(pImage);
    if (pOpts)
        iso_read_opts_free(pOpts);
    if (pSource)
        iso_data_source_unref(pSource);
    return strContent;
}

// The screen rectangle of the Burner page's button as the page last logged it.
bool ReadBurnButton(int& nX, int& nY)
{
    const std::string strLog = ReadTextFile(GetLogFilePath().ToUtf8());
    const size_t nAt = strLog.rfind("Button at ");
    int nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;
    if (nAt == std::string::npos ||
        std::sscanf(strLog.c_str() + nAt, "Button at %d %d %d %d", &nLeft, &nTop, &nRight, &nBottom) != 4 ||
        nRight <= nLeft)
        return false;
    nX = (nLeft + nRight) / 2;
    nY = (nTop + nBottom) / 2;
    return true;
}

TEST_F(BurnProgramTest, SongsDroppedOnAStdioWriterAreQueuedOnDiscOneWithListOrderPrefixes)
{
    const fs::path writer = HomePath() / "writer.iso";
    {
        CSettingsKey preferences;
        ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(preferences.WriteInt(u"Burning - CD Type", 1));
        ASSERT_TRUE(preferences.WriteInt(u"Burning - Prefix List Order", 1));
        ASSERT_TRUE(preferences.Flush());
        CSettingsKey writerKey;
        ASSERT_TRUE(writerKey.Open(u"CD Writer", kSettingsCreate));
        ASSERT_TRUE(writerKey.WriteString(u"Filename Template", u"$CUSTOM_FILENAME$"));
        ASSERT_TRUE(writerKey.Flush());
        CloseSettingsRegistry();
    }
    std::string strSongs;
    for (int i = 1; i <= 3; ++i) {
        const fs::path song = HomePath() / ("Song " + std::to_string(i) + ".mp3");
        std::ofstream(song, std::ios::binary)
            << Id3v23Tag(Id3v2TextFrame("TIT2", "Song " + std::to_string(i))) + MpegFrames(4);
        strSongs += (strSongs.empty() ? "" : "\t") + song.string();
    }
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_STDIO_WRITER", writer.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const bool bDetected = bShown && WaitForProgramLog("Writer drives detected");
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    // The writer is the first place of Drives & Devices.
    const std::string strPoint = TreeRowPoint(rcTree, kFirstDeviceRow);
    // The writer's item is chosen first (the tree drops on its current item); its name is longer
    // than the tree is wide, so a tooltip may stand where the songs are dropped.
    const bool bClicked = bDetected && WriteProgramInput(input, OpenTreeGroupInput(rcTree, kDrivesAndDevicesRow) +
                                                                    "click " + strPoint + '\n');
    const bool bViewShown = bClicked && WaitForProgramLog("CDiscView::Initialize\t0 tracks on");
    const bool bDropped = bViewShown && WriteProgramInput(input, "drop " + strPoint + ' ' + strSongs + '\n');
    const bool bQueued = bDropped && WaitForProgramLog("CBurnQueue::AddFiles\t3 files queued on " + writer.string() +
                                                       ", 1 discs: 1:1-Song 1.mp3, 1:2-Song 2.mp3, 1:3-Song 3.mp3");
    const bool bListed = bQueued && WaitForProgramLog("CDiscTrackListCtrl::AnalyseIfDue\t3 tracks in " +
                                                      writer.string() + ", the first: In Queue");
    // The Burner page of the action window tells what the queue holds.
    const bool bStatus = bListed && WriteProgramInput(input, "command 23002 0\n") &&
                         WaitForProgramLog("CActionWindowPageStartBurner::RefreshState\tStatus: 3 files - 1 MB - ");
    const fs::path shot = HomePath() / "queue.png";
    const bool bSnapped = bStatus && WriteProgramInput(input, "snapshot " + shot.string() + '\n') &&
                          WaitUntil([&] { return fs::exists(shot.string() + ".layout"); });
    // Burn: the checks pass, the disc is written and the progress page ends complete; the
    // question after the burn is closed, which clears the queue.
    int nX = 0;
    int nY = 0;
    const bool bButton = bSnapped && WaitUntil([&] { return ReadBurnButton(nX, nY); });
    const bool bBurnt = bButton &&
                        WriteProgramInput(input, "click " + std::to_string(nX) + ' ' + std::to_string(nY) + '\n') &&
                        WaitForProgramLog("CActionWindowPageBurnProgress::OnHVCommand\tComplete: " + writer.string());
    const fs::path asked = HomePath() / "asked.png";
    const bool bAsked = bBurnt && WaitForProgramLog("Asking after the burn") &&
                        WriteProgramInput(input, "snapshot " + asked.string() + '\n') && WaitForScreenshot(asked);
    const bool bAnswered = bAsked && WriteProgramInput(input, "type 27\n") &&
                           WaitForProgramLog("Burn complete answered 0");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bDetected) << "the writer was not detected";
    ASSERT_TRUE(bViewShown) << "the writer's view did not open";
    ASSERT_TRUE(bQueued) << "the dropped songs were not queued on one disc";
    EXPECT_TRUE(bListed) << "the writer's view did not list the queue with its status";
    EXPECT_TRUE(bStatus) << "the Burner page did not show the queue's status";
    EXPECT_TRUE(bSnapped) << "no snapshot of the writer's view";
    ASSERT_TRUE(bButton) << "the Burner page showed no Burn button";
    ASSERT_TRUE(bBurnt) << "the burn did not end complete";
    EXPECT_TRUE(bAnswered) << "the question after the burn was not answered";
    for (int i = 1; i <= 3; ++i) {
        const std::string strName = std::to_string(i) + "-Song " + std::to_string(i) + ".mp3";
        std::ifstream song(HomePath() / ("Song " + std::to_string(i) + ".mp3"), std::ios::binary);
        const std::string strSong((std::istreambuf_iterator<char>(song)), std::istreambuf_iterator<char>());
        EXPECT_EQ(ReadImageFile(writer, "/" + strName), strSong) << strName;
    }
    EXPECT_EQ(ReadImageFile(writer, "/Playlist.m3u"), "1-Song 1.mp3\r\n2-Song 2.mp3\r\n3-Song 3.mp3\r\n");
}

} // namespace
