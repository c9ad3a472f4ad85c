// Importing on the desktop: the user chooses File > Library > Import..., types the folder of 20
// tagged songs into the folder chooser and takes it with Enter; the summary tells the import,
// and the Audio view then lists the 20 songs, a row each. Audio of an empty library offers the
// same import by itself, once. File > Library > Clear Library... asks first and then empties the
// Audio view, the songs staying on disk. And the time from the
// program's start to its first frame on the screen with a library of 10,000 songs, printed for
// a person to follow.

#include <cstdio>
#include <filesystem>
#include <string>

#include "DesktopTest.h"
#include "platform/window/Window.h"
#include "support/ProgramProcess.h"
#include "system/log/DebugLog.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr int kImportedSongs = 20;
constexpr int kClearedSongs = 6;
// The sanitizer builds check the same road with a tenth: their speed tells nothing.
constexpr int kLargeLibrarySongs = ScaledUnderSanitizers(10000);

// Places in the program's standard look, from the main window's top left corner: the File
// menu's title, its Library item, and the Library submenu's Import... item beside it.
constexpr POINT kFileTitle{15, 14};
constexpr POINT kLibraryItem{40, 104};
constexpr POINT kImportItem{226, 104};
constexpr POINT kClearLibraryItem{226, 214};
// Back Up Library... and Restore Library... in the Library submenu of a program with one library.
constexpr POINT kBackupLibraryItem{226, 278};
constexpr POINT kRestoreLibraryItem{226, 296};
// The listed libraries in the Library submenu: Default, then Second.
constexpr POINT kDefaultLibraryItem{226, 168};
constexpr POINT kSecondLibraryItem{226, 186};
// Clear Library in the Confirm Clear Library dialog's client area.
constexpr POINT kClearLibraryButton{229, 134};
// In the folder chooser, from its client area's top left corner: the path box above the tree.
// The folder box and Import in the Import Folder dialog's client area.
constexpr POINT kFolderBox{147, 88};
constexpr POINT kImportButton{339, 191};
// In the summary box, from its client area's bottom right corner: its OK button.
constexpr POINT kSummaryOk{-57, -28};
// The Audio view's song rows in the Name column, from the view's top left corner: below their
// album's heading.
constexpr RECT kAudioNameCells{172, kFirstSongInAudio.y - 7, 310, 660};
// The two lines an empty library's Audio view explains itself with, over its first rows.
constexpr int kExplanationHeight = 48;
// The Audio view's Artist and Album panes below their "All" rows, from the view's top left corner.
constexpr RECT kPaneValueRows{4, 70, 340, 130};

class DesktopImportTest : public CDesktopTest {
protected:
    POINT InMainWindow(POINT pt) const { return POINT{MainWindow().left + pt.x, MainWindow().top + pt.y}; }

    // File, then Library: its submenu opens beside it.
    bool OpenLibraryMenu()
    {
        const POINT ptFile = InMainWindow(kFileTitle);
        Desktop().MovePointer(ptFile.x, ptFile.y);
        SScreenImage before = SettledScreen();
        Desktop().Click(ptFile.x, ptFile.y);
        const RECT rcBelowBar{MainWindow().left, MainWindow().top + kMenuBarHeight, MainWindow().left + 400,
                              MainWindow().top + 400};
        RECT rcFileMenu{};
        if (!WaitForScreen("file-menu", [&](const SScreenImage& now) {
                return ShowsPopup(before, now, rcBelowBar, kMenuSize, &rcFileMenu);
            })) {
            ADD_FAILURE() << "File showed no menu";
            return false;
        }
        before = SettledScreen();
        const POINT ptLibrary = InMainWindow(kLibraryItem);
        Desktop().MovePointer(ptLibrary.x, ptLibrary.y);
        const RECT rcBeside{rcFileMenu.right, rcFileMenu.top, rcFileMenu.right + 400, rcFileMenu.top + 400};
        if (!WaitForScreen("library-menu",
                           [&](const SScreenImage& now) { return ShowsPopup(before, now, rcBeside, kMenuSize); })) {
            ADD_FAILURE() << "File > Library showed no submenu";
            return false;
        }
        return true;
    }
    // In the Import Folder dialog: the folder typed over what its folder box offers, then Import.
    // The summary tells what was imported (its picture is kept); its OK closes it.
    bool ImportTypedFolder(const RECT& rcImport, const fs::path& folder)
    {
        Desktop().Click(rcImport.left + kFolderBox.x, rcImport.top + kFolderBox.y);
        Desktop().PressKey("End");
        Desktop().PressKey("Home", {"Shift_L"});
        Desktop().TypeText(folder.string());
        SettledScreen();
        WaitForScreen("folder-typed", [](const SScreenImage&) { return true; });
        Desktop().Click(rcImport.left + kImportButton.x, rcImport.top + kImportButton.y);
        RECT rcSummary{};
        if (!WaitForWindow("summary", "Summary", rcSummary)) {
            ADD_FAILURE() << "the import showed no summary";
            return false;
        }
        Desktop().Click(rcSummary.right + kSummaryOk.x, rcSummary.bottom + kSummaryOk.y);
        if (!WaitForScreen("summary-closed", [&](const SScreenImage&) {
                RECT rc{};
                return !Desktop().FindWindow("Summary", rc);
            })) {
            ADD_FAILURE() << "the summary's OK did not close it";
            return false;
        }
        return true;
    }
    // Audio in the tree, and the rows of names its view shows once it listed nFiles files.
    int ShowAudioRows(int nFiles)
    {
        const POINT ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
        const size_t nMark = ProgramLogMark();
        Desktop().Click(ptAudio.x, ptAudio.y);
        return ListedAudioRows(nMark, nFiles, "audio-listed");
    }
    int ListedAudioRows(size_t nMark, int nFiles, const std::string& strScreen)
    {
        EXPECT_TRUE(
            WaitForProgramLogAfter(nMark, "CFileViewListCtrl::ReloadFiles\t" + std::to_string(nFiles) + " files"))
            << "the Audio view did not list " << nFiles << " files";
        const POINT ptView = PointIn("Main Frame - HV View 1", POINT{0, 0});
        // An empty view explains itself in its first rows ("There are no files."): no name is
        // left in the rows below.
        const int nTop = nFiles == 0 ? kExplanationHeight : 0;
        const RECT rcNames{ptView.x + kAudioNameCells.left, ptView.y + kAudioNameCells.top + nTop,
                           ptView.x + kAudioNameCells.right, ptView.y + kAudioNameCells.bottom};
        int nLines = 0;
        WaitForScreen(strScreen, [&](const SScreenImage& now) { return (nLines = TextLines(now, rcNames)) == nFiles; });
        return nLines;
    }

    // The lines of text (or a selected row's band) down a rectangle of the screen: runs of
    // pixel rows holding a dark pixel.
    static int TextLines(const SScreenImage& screen, const RECT& rc)
    {
        int nLines = 0;
        bool bInLine = false;
        for (int y = rc.top; y < rc.bottom; ++y) {
            bool bDark = false;
            for (int x = rc.left; x < rc.right && !bDark; ++x) {
                const uint32_t n = screen.At(x, y);
                bDark = ((n >> 16) & 0xFF) + ((n >> 8) & 0xFF) + (n & 0xFF) < 3 * 128;
            }
            nLines += bDark && !bInLine ? 1 : 0;
            bInLine = bDark;
        }
        return nLines;
    }
};

TEST_F(DesktopImportTest, ImportFromTheFileMenusLibraryListsTheTypedFoldersSongsInTheAudioView)
{
    const fs::path folder = HomePath() / "New Songs";
    WriteTaggedSongs(folder, kImportedSongs);
    ASSERT_TRUE(StartOnDesktop());

    ASSERT_TRUE(OpenLibraryMenu());

    // Import... opens the Import Folder dialog; the user types the folder over what its folder
    // box offers.
    const POINT ptImport = InMainWindow(kImportItem);
    Desktop().Click(ptImport.x, ptImport.y);
    RECT rcImport{};
    ASSERT_TRUE(WaitForProgramLog("CSynchronizeDatabaseFolderDlg::OnInitDialog")) << "Import... opened no dialog";
    ASSERT_TRUE(WaitForWindow("import-folder", "Import Folder", rcImport)) << "no Import Folder dialog showed";
    ASSERT_TRUE(ImportTypedFolder(rcImport, folder));

    // Audio lists the songs: the program says so, and the screen shows a row for each.
    EXPECT_EQ(ShowAudioRows(kImportedSongs), kImportedSongs) << "rows of names in the Audio view";
}

TEST_F(DesktopImportTest, AnEmptyLibrarysAudioViewOffersTheImportAndListsTheFolderTakenThere)
{
    const fs::path folder = HomePath() / "Offered Songs";
    WriteTaggedSongs(folder, kImportedSongs);
    ASSERT_TRUE(StartOnDesktop());

    // Audio of the empty library opens the Import Folder dialog by itself.
    const POINT ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
    const size_t nMark = ProgramLogMark();
    Desktop().Click(ptAudio.x, ptAudio.y);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "CFileViewListCtrl::ReloadFiles\t0 files")) << "Audio did not open";
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "CSynchronizeDatabaseFolderDlg::OnInitDialog"))
        << "the empty Audio view offered no import";
    RECT rcImport{};
    ASSERT_TRUE(WaitForWindow("offered-import", "Import Folder", rcImport)) << "no Import Folder dialog showed";
    ASSERT_TRUE(ImportTypedFolder(rcImport, folder));

    // The Audio view under it lists the songs it took; the offer came once.
    EXPECT_EQ(ListedAudioRows(nMark, kImportedSongs, "offered-listed"), kImportedSongs)
        << "rows of names in the Audio view";
    const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
    const std::string strOffer = "CSynchronizeDatabaseFolderDlg::OnInitDialog";
    const size_t nFirst = strLog.find(strOffer);
    EXPECT_EQ(strLog.find(strOffer, nFirst + strOffer.size()), std::string::npos)
        << "the import was offered more than once";
}

TEST_F(DesktopImportTest, ClearLibraryFromTheFileMenusLibraryAsksFirstAndEmptiesTheAudioView)
{
    const fs::path folder = HomePath() / "Songs";
    WriteTaggedSongs(folder, kClearedSongs);
    SProgramStart start;
    start.outputFile = HomePath() / "import.txt";
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", folder.string()}, start), 4 * kProgramPatience));
    SetProgramEnvironment("HALVORA_LOG_MENUS", "1");
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_EQ(ShowAudioRows(kClearedSongs), kClearedSongs) << "rows of names in the Audio view";
    const POINT ptView = PointIn("Main Frame - HV View 1", POINT{0, 0});
    const RECT rcPaneValues{ptView.x + kPaneValueRows.left, ptView.y + kPaneValueRows.top,
                            ptView.x + kPaneValueRows.right, ptView.y + kPaneValueRows.bottom};
    ASSERT_EQ(TextLines(SettledScreen(), rcPaneValues), 1) << "the panes show the one artist and album";

    size_t nMark = ProgramLogMark();
    ASSERT_TRUE(OpenLibraryMenu());
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Menu shown at depth 1"));
    bool bOffered = false;
    for (const SLoggedMenuItem& item : WaitForLoggedMenuLevel(nMark))
        bOffered = bOffered || (item.strText.find("Clear Library") != std::string::npos && item.IsSelectable());
    EXPECT_TRUE(bOffered) << "Clear Library... is not offered";
    const POINT ptClear = InMainWindow(kClearLibraryItem);
    Desktop().Click(ptClear.x, ptClear.y);
    RECT rcConfirm{};
    ASSERT_TRUE(WaitForWindow("confirm-clear", "Confirm Clear Library", rcConfirm)) << "Clear Library... asked nothing";
    nMark = ProgramLogMark();
    Desktop().Click(rcConfirm.left + kClearLibraryButton.x, rcConfirm.top + kClearLibraryButton.y);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "HVDB::ClearLibrary\tFields reverted: 0; saved: 1"))
        << "the library was not cleared";
    // The emptied view explains itself in its first rows ("There are no files."): no name is left
    // in the rows below.
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "CFileViewListCtrl::ReloadFiles\t0 files"))
        << "the Audio view did not list 0 files";
    // The emptied library's Audio view offers the import; the user here only clears.
    EXPECT_TRUE(DismissImportOffer(nMark)) << "the emptied Audio view offered no import";
    const RECT rcBelowExplanation{ptView.x + kAudioNameCells.left, ptView.y + kAudioNameCells.top + kExplanationHeight,
                                  ptView.x + kAudioNameCells.right, ptView.y + kAudioNameCells.bottom};
    EXPECT_TRUE(WaitForScreen("audio-cleared", [&](const SScreenImage& now) {
        return TextLines(now, rcBelowExplanation) == 0;
    })) << "rows of names left in the Audio view";
    EXPECT_TRUE(WaitForScreen("panes-cleared", [&](const SScreenImage& now) {
        return TextLines(now, rcPaneValues) == 0;
    })) << "the panes still show the artist and album";
    int nSongs = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        nSongs += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(nSongs, kClearedSongs) << "the songs stay on disk";
}

// File > Library lists the libraries; choosing the second, empty one loads it in place of the
// one in use and the Audio view empties; choosing the first again brings its songs back, and the
// next start opens the library chosen last.
TEST_F(DesktopImportTest, ALibraryChosenInTheFileMenusLibraryTakesThePlaceOfTheOneInUse)
{
    const fs::path folder = HomePath() / "Songs";
    WriteTaggedSongs(folder, kClearedSongs);
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", folder.string()}), 4 * kProgramPatience));
    const fs::path second = HomePath() / "Second Library";
    fs::create_directories(second);
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Properties\\Libraries", key, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Second", CWString::FromUtf8(second.string() + "/")));
    }
    CloseSettingsRegistry();
    SetProgramEnvironment("HALVORA_LOG_MENUS", "1");
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_EQ(ShowAudioRows(kClearedSongs), kClearedSongs) << "rows of names in the Audio view";

    size_t nMark = ProgramLogMark();
    ASSERT_TRUE(OpenLibraryMenu());
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Menu shown at depth 1"));
    std::vector<std::string> aLibraries;
    for (const SLoggedMenuItem& item : WaitForLoggedMenuLevel(nMark)) {
        if (item.strText == "Default" || item.strText == "Second")
            aLibraries.push_back(item.strState + " " + item.strText);
    }
    ASSERT_EQ(aLibraries, (std::vector<std::string>{"enabled Default", "enabled Second"}));
    nMark = ProgramLogMark();
    const POINT ptSecond = InMainWindow(kSecondLibraryItem);
    Desktop().Click(ptSecond.x, ptSecond.y);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "LoadNamedLibrary\tLibrary Second at")) << "Second was not loaded";
    // Second is empty: its Audio view offers the import, which the user here declines.
    nMark = ProgramLogMark();
    const POINT ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
    Desktop().Click(ptAudio.x, ptAudio.y);
    EXPECT_TRUE(DismissImportOffer(nMark)) << "the empty library's Audio view offered no import";
    EXPECT_EQ(ListedAudioRows(nMark, 0, "audio-second"), 0) << "rows of the library before left in the Audio view";

    // Back to Default: its songs come back into the Audio view. The views of Second's places are
    // no longer valid, so the tab goes back along its history to a place still there.
    nMark = ProgramLogMark();
    ASSERT_TRUE(OpenLibraryMenu());
    const POINT ptDefault = InMainWindow(kDefaultLibraryItem);
    Desktop().Click(ptDefault.x, ptDefault.y);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "LoadNamedLibrary\tLibrary Default at")) << "Default was not loaded";
    EXPECT_EQ(ShowAudioRows(kClearedSongs), kClearedSongs) << "the songs of Default did not come back";
    ASSERT_TRUE(EndOnDesktop());
    // The last choice is the library the next start opens.
    ASSERT_TRUE(OpenPreferencesKey());
    const std::string strNext = g_PreferencesKey.ReadString(u"Library Directory").ToUtf8();
    EXPECT_FALSE(strNext.empty());
    EXPECT_EQ(strNext.find("Second Library"), std::string::npos) << "the next start would open Second: " << strNext;
    ClosePreferencesKey();
}

// File > Library > Back Up Library... saves the library into the zip the user names; after
// Clear Library... emptied it, Restore Library... with that zip brings the songs back.
TEST_F(DesktopImportTest, ABackupTakenFromTheFileMenuRestoresTheSongsAfterTheLibraryWasCleared)
{
    const fs::path folder = HomePath() / "Songs";
    WriteTaggedSongs(folder, kClearedSongs);
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", folder.string()}), 4 * kProgramPatience));
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_EQ(ShowAudioRows(kClearedSongs), kClearedSongs) << "rows of names in the Audio view";
    const fs::path archive = HomePath() / "Songs Backup.zip";
    auto chooseFromLibraryMenu = [&](POINT ptItem, const char* pszName, const char* pszChooser) {
        if (!OpenLibraryMenu())
            return false;
        const POINT pt = InMainWindow(ptItem);
        Desktop().Click(pt.x, pt.y);
        RECT rcChooser{};
        if (!WaitForWindow(pszName, pszChooser, rcChooser)) {
            ADD_FAILURE() << pszChooser << " did not open";
            return false;
        }
        Desktop().PressKey("End");
        Desktop().PressKey("Home", {"Shift_L"});
        Desktop().TypeText(archive.string());
        Desktop().PressKey("Return");
        return true;
    };
    auto closeInformation = [&](const char* pszName, const std::string& strLog) {
        EXPECT_TRUE(WaitForProgramLog(strLog)) << strLog;
        RECT rcBox{};
        ASSERT_TRUE(WaitForWindow(pszName, "Information", rcBox)) << "no message after " << pszName;
        Desktop().PressKey("Return");
        EXPECT_TRUE(WaitForScreen(std::string(pszName) + "-closed", [&](const SScreenImage&) {
            RECT rc{};
            return !Desktop().FindWindow("Information", rc);
        }));
    };

    ASSERT_TRUE(chooseFromLibraryMenu(kBackupLibraryItem, "backup-chooser", "Save Library Backup"));
    closeInformation("backup-done", "BackupLibrary\t");
    ASSERT_TRUE(fs::exists(archive)) << "no backup was written";

    size_t nMark = ProgramLogMark();
    ASSERT_TRUE(OpenLibraryMenu());
    const POINT ptClear = InMainWindow(kClearLibraryItem);
    Desktop().Click(ptClear.x, ptClear.y);
    RECT rcConfirm{};
    ASSERT_TRUE(WaitForWindow("confirm-clear", "Confirm Clear Library", rcConfirm));
    Desktop().Click(rcConfirm.left + kClearLibraryButton.x, rcConfirm.top + kClearLibraryButton.y);
    // The emptied library's Audio view offers the import; the user here restores instead.
    ASSERT_TRUE(DismissImportOffer(nMark)) << "the emptied Audio view offered no import";
    ASSERT_EQ(ListedAudioRows(nMark, 0, "audio-cleared"), 0) << "the library was not cleared";

    nMark = ProgramLogMark();
    ASSERT_TRUE(chooseFromLibraryMenu(kRestoreLibraryItem, "restore-chooser", "Select Library Backup"));
    closeInformation("restore-done", "RestoreLibrary\t");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "restored: 1, loaded: 1")) << "the backup was not restored";
    EXPECT_EQ(ListedAudioRows(nMark, kClearedSongs, "audio-restored"), kClearedSongs)
        << "the Audio view did not show the songs again";
}

// Not a check: the figure is printed, and the benchmarks keep the speed goals.
TEST_F(DesktopImportTest, TheTimeToTheFirstFrameWithALargeLibraryIsPrinted)
{
    const fs::path folder = HomePath() / "Large Library";
    WriteTaggedSongs(folder, kLargeLibrarySongs);
    SProgramStart start;
    start.outputFile = HomePath() / "import.txt";
    // A sanitizer build on a busy machine imports slowly.
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", folder.string()}, start), 4 * kProgramPatience));
    const std::string strImported = ReadTextFile(start.outputFile);
    ASSERT_NE(strImported.find("Library now has " + std::to_string(kLargeLibrarySongs) + " files."), std::string::npos)
        << strImported;

    ASSERT_TRUE(StartOnDesktop());
    std::printf("start to first painted frame, %d,%03d files: %lld ms\n", kLargeLibrarySongs / 1000,
                kLargeLibrarySongs % 1000, static_cast<long long>(FirstFrameTime().count()));
    WaitForScreen("first-frame", [](const SScreenImage&) { return true; });
}

} // namespace
