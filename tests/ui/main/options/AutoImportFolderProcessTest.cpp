// The built program, headless: Tools > Options > Library & Folders, "Add Folder..." and, in the
// Auto-Import Folder dialog, an empty folder typed over what its folder box offers; OK there
// and OK in Options. A tagged song copied into the folder then reaches the library once the
// folder has been quiet, and the library's watch list in the settings names the folder.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace auto_import_folder_process {

// Places on the 1920 x 1080 headless desktop: the menu bar's "Tools" and its "Options...", the
// Options dialog's "Library & Folders" page and that page's "Add Folder..." row; the
// Auto-Import Folder dialog's folder box and OK (the dialog stands at the top left corner of
// the main window); the Options dialog's OK.
constexpr int kToolsX = 169;
constexpr int kToolsY = 13;
constexpr int kOptionsItemX = 190;
constexpr int kOptionsItemY = 268;
constexpr int kLibraryPageX = 601;
constexpr int kLibraryPageY = 452;
constexpr int kAddFolderX = 802;
constexpr int kAddFolderY = 317;
constexpr int kFolderBoxX = 180;
constexpr int kFolderBoxY = 108;
constexpr int kFolderOkX = 341;
constexpr int kFolderOkY = 224;
constexpr int kOptionsOkX = 1142;
constexpr int kOptionsOkY = 794;
constexpr int kVkShift = 0x10;
constexpr int kVkEnd = 0x23;
constexpr int kVkHome = 0x24;
constexpr auto kSettling = std::chrono::milliseconds(700);
// A new watch takes the changes of its first 5 s for the program's own and passes them over; a
// change after that is imported once the folder has been quiet for 20 s (with a margin for a
// loaded machine).
constexpr auto kWatchIgnoring = std::chrono::milliseconds(5500);
constexpr auto kImportPatience = std::chrono::seconds(40);

class AutoImportFolderProcessTest : public CHalvoraTest {
protected:
    static bool Input(const fs::path& input, const std::string& strLines)
    {
        const bool bWritten = WriteProgramInput(input, strLines);
        std::this_thread::sleep_for(kSettling);
        return bWritten;
    }
    static std::string Click(int x, int y) { return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n'; }
    bool Snapshot(const fs::path& input, const char* pszName) const
    {
        const fs::path shot = HomePath() / pszName;
        const bool bShot = WriteProgramInput(input, "snapshot " + shot.string() + '\n') && WaitForScreenshot(shot);
        if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOTS")) {
            std::error_code error;
            fs::copy_file(shot, fs::path(pszKeep) / shot.filename(), fs::copy_options::overwrite_existing, error);
        }
        return bShot;
    }
    // Whether a file of the program's settings holds the text.
    bool SettingsHold(const std::string& strText) const
    {
        for (const auto& entry : fs::recursive_directory_iterator(HomePath() / "data")) {
            if (entry.is_regular_file() && entry.path().extension() != ".txt" &&
                ReadTextFile(entry.path()).find(strText) != std::string::npos)
                return true;
        }
        return false;
    }
};

TEST_F(AutoImportFolderProcessTest, AFolderAddedInOptionsIsWatchedAndASongCopiedThereIsImported)
{
    const fs::path folder = HomePath() / "watched";
    fs::create_directories(folder);
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    // The start-up's own auto-import run goes first, so that it does not restart the watch.
    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog("Expanded 'Navigation'") &&
                        WaitForProgramLog("CLoaderThread::PerformAction\tAction 18");
    const bool bPage = bShown && Input(input, Click(kToolsX, kToolsY)) &&
                       Input(input, Click(kOptionsItemX, kOptionsItemY)) &&
                       Input(input, Click(kLibraryPageX, kLibraryPageY)) &&
                       WaitForProgramLog("Options page: Library & Folders") && Snapshot(input, "library-page.png");
    const bool bDialog = bPage && Input(input, Click(kAddFolderX, kAddFolderY)) &&
                         WaitForProgramLog("CSynchronizeDatabaseFolderDlg::OnInitDialog") &&
                         Snapshot(input, "auto-import-folder.png");
    const std::string strTyping = "type " + std::to_string(kVkEnd) + "\npress " + std::to_string(kVkShift) + "\ntype " +
                                  std::to_string(kVkHome) + "\nrelease " + std::to_string(kVkShift) + "\ntext " +
                                  folder.string() + '\n';
    const bool bAdded = bDialog && Input(input, Click(kFolderBoxX, kFolderBoxY)) && Input(input, strTyping) &&
                        Snapshot(input, "folder-typed.png") && Input(input, Click(kFolderOkX, kFolderOkY)) &&
                        WaitForProgramLog("CPropertiesLibraryFoldersDlg::AddWatchFolder\tAdded " + folder.string()) &&
                        Snapshot(input, "folder-added.png");
    const bool bStored = bAdded && Input(input, Click(kOptionsOkX, kOptionsOkY)) &&
                         WaitForProgramLog("Stored 1 auto-import folders") &&
                         WaitForProgramLog("Watching folder '" + folder.string());
    bool bImported = false;
    if (bStored) {
        // Nothing tells when the watch stops passing changes over: its time is waited for.
        std::this_thread::sleep_for(kWatchIgnoring);
        const fs::path song = folder / "Copied Song.mp3";
        std::ofstream(song, std::ios::binary) << TaggedMp3Bytes("Copied Song", "Artist", "Album");
        bImported = WaitForProgramLog("Detected change (ignore: 0)") &&
                    WaitForProgramLog("New File: " + song.string(), kImportPatience) &&
                    WaitForProgramLog("Saved library (1)");
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the program showed no main window";
    EXPECT_TRUE(bPage) << "Tools > Options showed no Library & Folders page";
    EXPECT_TRUE(bDialog) << "Add Folder... opened no Auto-Import Folder dialog";
    EXPECT_TRUE(bAdded) << "the typed folder was not added to the page";
    EXPECT_TRUE(bStored) << "OK did not store the folder and start watching it";
    EXPECT_TRUE(bImported) << "the song copied into the folder was not imported";
    EXPECT_TRUE(SettingsHold(folder.string())) << "the settings hold no watch list naming the folder";
}

} // namespace auto_import_folder_process
