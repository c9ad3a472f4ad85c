// The built program as a user starts it, headless, with a libburn stdio: pseudo-drive as its
// writer: detection at start-up lists the writer in the tree, three songs dropped on it join its
// queue on disc 1 with the list-order prefixes "1-" to "3-", and the drive's view lists them "In
// Queue" (named by the saved file-name rule, "$CUSTOM_FILENAME$").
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
#include <vector>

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

// The songs (tab-separated paths) dropped on the stdio writer's item and burned from the
// Burner page; each step that was reached, in order. The queue's log line is checked when given.
struct SBurnSteps {
    bool bShown = false, bDetected = false, bViewShown = false, bQueued = false, bListed = false, bStatus = false,
         bSnapped = false, bButton = false, bBurnt = false, bAnswered = false;
};

SBurnSteps DropAndBurn(const fs::path& home, const fs::path& writer, const std::string& strSongs,
                       const std::string& strQueuedLog, const std::string& strStatusLog)
{
    SBurnSteps steps;
    const fs::path input = home / "desktop-input";
    if (mkfifo(input.c_str(), 0600) != 0)
        return steps;
    SProgramStart start;
    start.screenshot = home / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_STDIO_WRITER", writer.string()}};
    const pid_t nProgram = StartProgram({}, start);
    if (nProgram <= 0)
        return steps;
    steps.bShown = WaitForScreenshot(start.screenshot);
    steps.bDetected = steps.bShown && WaitForProgramLog("Writer drives detected");
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    // The writer is the first place of Drives & Devices.
    const std::string strPoint = TreeRowPoint(rcTree, kFirstDeviceRow);
    // The writer's item is chosen first (the tree drops on its current item); its name is longer
    // than the tree is wide, so a tooltip may stand where the songs are dropped.
    const bool bClicked = steps.bDetected && ClickFirstDevicePlace(input, rcTree);
    steps.bViewShown = bClicked && WaitForProgramLog("CCDView::Initialize\t0 tracks on");
    const bool bDropped = steps.bViewShown && WriteProgramInput(input, "drop " + strPoint + ' ' + strSongs + '\n');
    steps.bQueued = bDropped && WaitForProgramLog(strQueuedLog);
    steps.bListed = steps.bQueued && WaitForProgramLog("CDiscTrackListCtrl::AnalyseIfDue\t");
    // The Burner page of the action window tells what the queue holds.
    steps.bStatus = steps.bListed && WriteProgramInput(input, "command 23002 0\n") && WaitForProgramLog(strStatusLog);
    const fs::path shot = home / "queue.png";
    steps.bSnapped = steps.bStatus && WriteProgramInput(input, "snapshot " + shot.string() + '\n') &&
                     WaitUntil([&] { return fs::exists(shot.string() + ".layout"); });
    // Burn: the checks pass, the disc is written and the progress page ends complete; the
    // question after the burn is closed, which clears the queue.
    int nX = 0;
    int nY = 0;
    steps.bButton = steps.bSnapped && WaitUntil([&] { return ReadBurnButton(nX, nY); });
    steps.bBurnt = steps.bButton &&
                   WriteProgramInput(input, "click " + std::to_string(nX) + ' ' + std::to_string(nY) + '\n') &&
                   WaitForProgramLog("CActionWindowPageBurnProgress::OnHVCommand\tComplete: " + writer.string());
    const fs::path asked = home / "asked.png";
    const bool bAsked = steps.bBurnt && WaitForProgramLog("Asking after the burn") &&
                        WriteProgramInput(input, "snapshot " + asked.string() + '\n') && WaitForScreenshot(asked);
    steps.bAnswered = bAsked && WriteProgramInput(input, "type 27\n") && WaitForProgramLog("Burn complete answered 0");
    EXPECT_EQ(EndProgram(nProgram), 0);
    return steps;
}

std::string ReadWhole(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
    const SBurnSteps steps = DropAndBurn(
        HomePath(), writer, strSongs,
        "CBurnQueue::AddFiles\t3 files queued on " + writer.string() +
            ", 1 discs: 1:1-Unknown Artist - Song 1.mp3, 1:2-Unknown Artist - Song 2.mp3, 1:3-Unknown Artist - Song "
            "3.mp3",
        "CActionWindowPageStartBurner::RefreshState\tStatus: 3 files - 1 MB - ");
    ASSERT_TRUE(steps.bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(steps.bDetected) << "the writer was not detected";
    ASSERT_TRUE(steps.bViewShown) << "the writer's view did not open";
    ASSERT_TRUE(steps.bQueued) << "the dropped songs were not queued on one disc";
    EXPECT_TRUE(
        WaitForProgramLog("CDiscTrackListCtrl::AnalyseIfDue\t3 tracks in " + writer.string() + ", the first: In Queue"))
        << "the writer's view did not list the queue with its status";
    EXPECT_TRUE(steps.bStatus) << "the Burner page did not show the queue's status";
    EXPECT_TRUE(steps.bSnapped) << "no snapshot of the writer's view";
    ASSERT_TRUE(steps.bButton) << "the Burner page showed no Burn button";
    ASSERT_TRUE(steps.bBurnt) << "the burn did not end complete";
    EXPECT_TRUE(steps.bAnswered) << "the question after the burn was not answered";
    for (int i = 1; i <= 3; ++i) {
        const std::string strName = std::to_string(i) + "-Unknown Artist - Song " + std::to_string(i) + ".mp3";
        EXPECT_TRUE(ReadImageFile(writer, "/" + strName) ==
                    ReadWhole(HomePath() / ("Song " + std::to_string(i) + ".mp3")))
            << strName;
    }
    EXPECT_EQ(ReadImageFile(writer, "/Playlist.m3u"), "1-Unknown Artist - Song 1.mp3\r\n2-Unknown Artist - Song "
                                                      "2.mp3\r\n3-Unknown Artist - Song 3.mp3\r\n");
}

// "Same as Original" folders: the songs, with long and non-Latin names in deep folders, go on the
// disc under their own folder paths, whole, and the disc's playlist names exactly those paths.
TEST_F(BurnProgramTest, OriginalFolderNamesPutLongNonLatinSongsInTheirFoldersAndThePlaylistFindsThem)
{
    const fs::path writer = HomePath() / "writer.iso";
    {
        CSettingsKey preferences;
        ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(preferences.WriteInt(u"Burning - CD Type", 1));
        ASSERT_TRUE(preferences.Flush());
        CSettingsKey writerKey;
        ASSERT_TRUE(writerKey.Open(u"CD Writer", kSettingsCreate));
        ASSERT_TRUE(writerKey.WriteString(u"Folder Template", u"$ORIGINAL_FOLDERNAME$"));
        ASSERT_TRUE(writerKey.Flush());
        CloseSettingsRegistry();
    }
    fs::path folder = HomePath() / "Música";
    for (int nLevel = 0; nLevel < 9; ++nLevel)
        folder /= "Ordner " + std::to_string(nLevel) + " – Größe";
    const std::vector<std::string> astrNames = {std::string(90, 'l') + ".mp3", "日本語の歌.mp3",
                                                "Песня \xF0\x9F\x8E\xB5.mp3"};
    fs::create_directories(folder);
    std::string strSongs;
    for (size_t i = 0; i < astrNames.size(); ++i) {
        std::ofstream(folder / astrNames[i], std::ios::binary)
            << Id3v23Tag(Id3v2TextFrame("TIT2", "Song " + std::to_string(i))) + MpegFrames(4 + static_cast<int>(i));
        strSongs += (strSongs.empty() ? "" : "\t") + (folder / astrNames[i]).string();
    }
    const SBurnSteps steps = DropAndBurn(HomePath(), writer, strSongs, "CBurnQueue::AddFiles\t3 files queued on ",
                                         "CActionWindowPageStartBurner::RefreshState\tStatus: 3 files - ");
    ASSERT_TRUE(steps.bQueued) << "the dropped songs were not queued";
    ASSERT_TRUE(steps.bBurnt) << "the burn did not end complete";
    // The folder path without its leading "/", as the disc holds it.
    const std::string strDiscFolder = folder.string().substr(1) + "/";
    std::string strPlaylist;
    for (const std::string& strName : astrNames) {
        EXPECT_TRUE(ReadImageFile(writer, "/" + strDiscFolder + strName) == ReadWhole(folder / strName))
            << "/" + strDiscFolder + strName
            << " differs or is missing; the playlist: " << ReadImageFile(writer, "/Playlist.m3u");
        strPlaylist += strDiscFolder + strName + "\r\n";
    }
    std::string strRead = ReadImageFile(writer, "/Playlist.m3u");
    EXPECT_EQ(strRead.size(), strPlaylist.size()) << strRead;
    for (const std::string& strName : astrNames)
        EXPECT_NE(strRead.find(strDiscFolder + strName + "\r\n"), std::string::npos) << strRead;
}

} // namespace
