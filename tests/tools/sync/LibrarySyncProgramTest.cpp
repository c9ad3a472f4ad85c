// The built program against a loopback library server serving ten generated tracks: File >
// "Synchronize Libraries...", the server's address typed into the dialog, OK; the tracks land
// under the audio location's rule, the local library has them with the server's fields and the
// main window's list shows them. The job's progress page waits in the action window until
// Close is pressed there, then goes.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup/AppCommandLineActions.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Keyboard.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/archive/Zip.h"
#include "system/log/DebugLog.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

namespace fs = std::filesystem;

// Content gives each track its own letter counted from 'a', so letters stop being lower-case ones
// beyond 26 tracks.
constexpr int kTracks = 10;
// Only the horizontal position is fixed; the vertical one is worked out from the menu bar's
// rectangle in the screenshot's layout.
constexpr int kFileMenuX = 14;

// Drives the program from outside: commands go in through a named pipe, progress is read from its
// log, and positions on screen come from the layout stored with a screenshot.
class LibrarySyncProgramTest : public CHalvoraTest {
protected:
    fs::path Input() const { return HomePath() / "desktop-input"; }
    fs::path Synced() const { return HomePath() / "Synced"; }
    static CWString Utf(const fs::path& path) { return CWString::FromUtf8(path.string()); }
    static std::string Track(int n) { return "track" + std::to_string(n) + ".mp3"; }
    // Track 0 is "ID3" and 2000 times 'a', track 3 is "ID3" and 2003 times 'd'. As both letter and
    // length differ, a mixed-up or shortened file cannot compare equal.
    static std::string Content(int n) { return "ID3" + std::string(2000 + n, char('a' + n)); }

    // The server's library of ten tracks, zipped as the server sends it.
    std::string MakeServerLibrary()
    {
        const fs::path folder = HomePath() / "server-library";
        fs::create_directories(folder);
        {
            // The inner block ends the library's life before its folder is packed. EXPECT is used
            // throughout, as ASSERT cannot return from a function that has a result.
            HVDB library(u"Server", Utf(folder) + u"/");
            library.SetMergeBuiltInFields(true);
            EXPECT_TRUE(library.Load());
            for (int n = 0; n < kTracks; ++n) {
                CMediaFile* pRecord = library.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
                pRecord->SetString(u"Filename", CWString::FromUtf8("files/" + Track(n)), false);
                pRecord->SetString(u"Name", CWString::FromUtf8("Track " + std::to_string(n)), false);
                // The first five tracks get one artist and album, the other five another; the
                // check at the end of the test builds its paths from the same split.
                pRecord->SetString(u"Artist", n < 5 ? u"Tessel" : u"Zenna", false);
                pRecord->SetString(u"Album", n < 5 ? u"Harbour" : u"Zither", false);
                pRecord->SetString(u"Media Type", u"Audio", false);
                pRecord->SetString(u"File Type", u"mp3", false);
                pRecord->SetString(u"Comment", CWString::FromUtf8("remote " + std::to_string(n)), false);
            }
            // Saved before it is unloaded, since the archive is made from the files in the folder.
            EXPECT_TRUE(library.Save(false, true));
            library.Unload(false);
        }
        const fs::path zip = HomePath() / "server.zip";
        EXPECT_EQ(1, ZipFolder(Utf(folder) + u"/", u"*.*", Utf(zip), 0));
        std::ifstream in(zip, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Home, then Down to the item of the menu level logged after the mark, then the key that
    // opens it; empty when it is not there or greyed.
    static std::string KeysToItem(size_t nMark, const std::string& strText, int nOpenKey)
    {
        std::istringstream in(ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark));
        // Home brings the selection to a known place, so the number of Down keys depends only on
        // the items that come before the wanted one.
        std::string strKeys = "type " + std::to_string(VK_HOME) + '\n';
        for (std::string strLine; std::getline(in, strLine);) {
            const size_t nItem = strLine.find("Menu item: ");
            if (nItem == std::string::npos)
                continue;
            // 11 is the length of "Menu item: ". The rest has the form state|name, such as
            // "enabled|E&xit".
            const std::string strItem = strLine.substr(nItem + 11);
            const size_t nBar = strItem.find('|');
            std::string strName = strItem.substr(nBar + 1);
            while (!strName.empty() && (strName.back() == '\r' || strName.back() == '\n'))
                strName.pop_back();
            // The "&" marks the access key and is not part of the name looked for: "E&xit" is
            // compared as "Exit".
            std::erase(strName, '&');
            const std::string strState = strItem.substr(0, nBar);
            // Down passes over items that cannot be selected, so only these three states count as
            // a step.
            const bool bSelectable = strState == "enabled" || strState == "submenu" || strState == "toggle";
            // Compared before a Down is added, so the item itself costs no step. With an enabled
            // item, a greyed one and then "Library", the keys are Home, one Down and the opening
            // key.
            if (strName == strText)
                return bSelectable ? strKeys + "type " + std::to_string(nOpenKey) + '\n' : std::string();
            if (bSelectable)
                strKeys += "type " + std::to_string(VK_DOWN) + '\n';
        }
        // The item was not logged at this level; the caller takes the empty string as a failed
        // step, as it does for a greyed item.
        return std::string();
    }
};

TEST_F(LibrarySyncProgramTest, SynchronizeLibrariesBringsTheServersTracksIntoTheLibrary)
{
    CHttpTestServer server;
    server.SetAnswer("/GetLibrary", MakeServerLibrary());
    server.SetAnswer("/GetVersion", "", "X-Server-Version: 1.0\r\nX-Database-Version: 18\r\n");
    for (int n = 0; n < kTracks; ++n)
        server.AddFile(Track(n), Content(n));
    {
        // The block closes the key before the settings are closed. The program is another process,
        // so the audio path has to be stored before it starts.
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Library Sync - Audio Path", Utf(Synced()) + u"/[Artist]/[Album]/"));
    }
    CloseSettingsRegistry();

    // The pipe is made before the program starts, because the program is given its path in the
    // environment.
    ASSERT_EQ(0, mkfifo(Input().c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    // The shipped product definition, as a user has it.
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", Input().string()}, {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    // The last ASSERT before the program is ended. From here on each step keeps its result in a
    // bool, since leaving the test early would skip EndProgram and leave the program running.
    ASSERT_GT(nProgram, 0);
    // Start-up's background steps end first: the menu then lists what it will run.
    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog("CLoaderThread::Thread\tFinish");
    const RECT rcBar = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Menu Bar"] : RECT{};
    // The mark is taken before the input is sent, so an older line in the log cannot satisfy the
    // wait that follows.
    size_t nMark = ProgramLogMark();
    // Each step starts with the result of the one before, so after a failure the remaining ones
    // are passed over without waiting for their log lines. The click goes to the middle of the
    // bar's height.
    const bool bMenu = bShown &&
                       WriteProgramInput(Input(), "click " + std::to_string(kFileMenuX) + ' ' +
                                                      std::to_string((rcBar.top + rcBar.bottom) / 2) + '\n') &&
                       WaitForProgramLogAfter(nMark, "Exit Halvora");
    // File > Library > Synchronize Libraries...
    const std::string strToLibrary = bMenu ? KeysToItem(nMark, "Library", VK_RIGHT) : std::string();
    // A fresh mark, so that KeysToItem next reads the submenu's items and not those of the File
    // menu. Right opens a submenu, Return runs an item.
    nMark = ProgramLogMark();
    const bool bLibrary = !strToLibrary.empty() && WriteProgramInput(Input(), strToLibrary) &&
                          WaitForProgramLogAfter(nMark, "Synchronize Libraries...");
    const std::string strKeys = bLibrary ? KeysToItem(nMark, "Synchronize Libraries...", VK_RETURN) : std::string();
    nMark = ProgramLogMark();
    const bool bDialog = !strKeys.empty() && WriteProgramInput(Input(), strKeys) &&
                         WaitForProgramLogAfter(nMark, "Library Sync options shown");
    // As in the job's tests, seven characters of scheme are replaced; with an empty path the
    // address has no "/" at its end.
    const std::string strAddress = "d01o://" + server.Url("").substr(7);
    const fs::path dialogShot = HomePath() / "dialog.png";
    // The snapshot command is sent after the text, so once the picture is there the address has
    // been typed.
    const bool bTyped = bDialog &&
                        WriteProgramInput(Input(), "text " + strAddress + "\nsnapshot " + dialogShot.string() + '\n') &&
                        WaitForScreenshot(dialogShot);
    // Copied before the assertions, so a run that fails later leaves its picture too. Nothing is
    // copied unless the variable is set.
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOT"); pszKeep && fs::exists(dialogShot))
        fs::copy_file(dialogShot, fs::path(pszKeep) / "library-sync.png", fs::copy_options::overwrite_existing);
    const bool bComplete = bTyped && WriteProgramInput(Input(), "type " + std::to_string(VK_RETURN) + '\n') &&
                           WaitForProgramLogAfter(nMark, "Complete (");
    // The main window's list, empty at start, takes the synchronised tracks in as after an import.
    const bool bListed = bComplete && WaitForProgramLogAfter(nMark, "CFileViewListCtrl::ReloadFiles\t" +
                                                                        std::to_string(kTracks) + " files");
    // Depends on bComplete and not on bListed: a list that was not refreshed is reported on its
    // own and does not stop the steps for the page.
    const bool bOpened = bComplete &&
                         WaitForProgramLogAfter(nMark, "CWaitingPageClient::Open\tLibrary Sync: page opened");
    // The job waits on its page in the action window until the user presses Close there.
    const fs::path pageShot = HomePath() / "page.png";
    // The picture is taken only after the button has changed to "Close", because the click below
    // uses the button's place in it.
    const bool bWaiting = bOpened && WaitForProgramLogAfter(nMark, "CActionWindowPageWaiting::ResetButton\tClose") &&
                          WriteProgramInput(Input(), "snapshot " + pageShot.string() + '\n') &&
                          WaitForScreenshot(pageShot);
    // Not const, because looking up a name with [] adds an empty rectangle when it is absent,
    // which the next check then turns down.
    std::map<std::string, RECT> mapPage = bWaiting ? ReadScreenshotLayout(pageShot) : std::map<std::string, RECT>{};
    const RECT rcButton = mapPage["Progress - Button"];
    const RECT rcActions = mapPage["Main Frame - Action Window"];
    // The width test comes first for a reason: if both names were absent, all edges would be 0 and
    // the button would count as inside the window.
    const bool bInActions = rcButton.right > rcButton.left && rcButton.left >= rcActions.left &&
                            rcButton.right <= rcActions.right && rcButton.top >= rcActions.top &&
                            rcButton.bottom <= rcActions.bottom;
    // The button's click gets its own mark, as the log already has lines from the job and its
    // page.
    nMark = ProgramLogMark();
    const bool bClosed = bInActions &&
                         WriteProgramInput(Input(), "click " + std::to_string((rcButton.left + rcButton.right) / 2) +
                                                        ' ' + std::to_string((rcButton.top + rcButton.bottom) / 2) +
                                                        '\n') &&
                         WaitForProgramLogAfter(nMark, "LibrarySync\tFinish (") &&
                         WaitForProgramLogAfter(nMark, "CWaitingPageClient::Close\tPage closed");
    const fs::path closedShot = HomePath() / "closed.png";
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOT"); pszKeep && fs::exists(pageShot))
        fs::copy_file(pageShot, fs::path(pszKeep) / "library-sync-page.png", fs::copy_options::overwrite_existing);
    // The page counts as gone when a new picture's layout no longer names its button.
    const bool bGone = bClosed && WriteProgramInput(Input(), "snapshot " + closedShot.string() + '\n') &&
                       WaitForScreenshot(closedShot) && !ReadScreenshotLayout(closedShot).contains("Progress - Button");
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOT"); pszKeep)
        fs::copy_file(HomePath() / "data" / "Log.txt", fs::path(pszKeep) / "library-sync-log.txt",
                      fs::copy_options::overwrite_existing);
    // Ended before the assertions, so that none of them can leave it running, and before its
    // library is opened below.
    EXPECT_EQ(0, EndProgram(nProgram));
    // The assertions follow the order of the steps, so the first message names the step that broke
    // the chain and not a later one that was merely passed over.
    ASSERT_TRUE(bMenu) << "the File menu did not open";
    ASSERT_TRUE(bLibrary) << "File > Library did not open";
    ASSERT_FALSE(strKeys.empty()) << "no enabled Synchronize Libraries... in the File menu";
    ASSERT_TRUE(bDialog) << "the Library Sync dialog did not open";
    ASSERT_TRUE(bTyped);
    ASSERT_TRUE(bComplete) << "the sync did not complete";
    EXPECT_TRUE(bListed) << "the main window's list did not show the synchronised tracks";
    ASSERT_TRUE(bOpened) << "the job's progress page did not open in the action window";
    ASSERT_TRUE(bWaiting) << "the page did not offer Close";
    ASSERT_TRUE(bInActions) << "the page's button is not in the action window";
    ASSERT_TRUE(bClosed) << "pressing Close did not end the job";
    EXPECT_TRUE(bGone) << "the page stayed after the job ended";

    // Opens the program's library from its folder in this process, so the checks see only what the
    // program has saved.
    HVDB library(kDefaultLibraryName, Utf(HomePath() / "data" / "Library") + u"/");
    ASSERT_TRUE(library.Load());
    for (int n = 0; n < kTracks; ++n) {
        const fs::path path = Synced() / (n < 5 ? "Tessel/Harbour" : "Zenna/Zither") / Track(n);
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(Content(n), std::string(std::istreambuf_iterator<char>(in), {})) << path;
        CMediaFile* pRecord = library.GetMFDB()->FindFile(Utf(path), kSavedInLibrary);
        // Stops here if the record is missing, because the lines below read its fields.
        ASSERT_NE(nullptr, pRecord) << path;
        // The name "Track 3" cannot come from the file name "track3.mp3", and the files hold no
        // such text, so a match shows that the server's field was taken over.
        EXPECT_EQ(CWString::FromUtf8("Track " + std::to_string(n)), pRecord->GetString(u"Name"));
        EXPECT_EQ(CWString::FromUtf8("remote " + std::to_string(n)), pRecord->GetString(u"Comment"));
    }
}

} // namespace
