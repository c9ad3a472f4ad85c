// The built program imports from its command line: "/SilentImport <folder>" ends with every
// file in the library, also when a first run was killed half way, and says what it did; and
// from its menus: "Import..." asks for a folder, and the library lists the folder's files.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <set>

#include "app/startup/AppCommandLineActions.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Keyboard.h"
#include "support/ProgramProcess.h"
#include "system/log/DebugLog.h"
#include "system/modules/FieldNames.h"
#include "tools/import/ImportTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Enough files that the first run saves at least once before it is killed.
constexpr int kProgramImportFiles = 2500;

class ImportProgramTest : public CHalvoraTest {
protected:
    // Tagged songs in one album folder below the folder.
    static void MakeAlbum(const fs::path& folder, int nSongs)
    {
        fs::create_directories(folder);
        for (int i = 0; i < nSongs; ++i) {
            const std::string strTitle = "Song " + std::to_string(i);
            std::ofstream(folder / (strTitle + ".mp3"), std::ios::binary)
                << Id3v23Tag(Id3v2TextFrame("TIT2", strTitle) + Id3v2TextFrame("TPE1", "Artist") +
                             Id3v2TextFrame("TALB", "Album")) +
                       MpegFrames(2);
        }
    }
    fs::path MakeTree()
    {
        const fs::path root = HomePath() / "media";
        for (int i = 0; i < kProgramImportFiles; ++i) {
            const fs::path path = root / ("Album " + std::to_string(i / 100)) / ("Song " + std::to_string(i) + ".mp3");
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary)
                << Id3v23Tag(Id3v2TextFrame("TIT2", "Song " + std::to_string(i))) + MpegFrames(2);
        }
        return root;
    }

    // The items of the Tools menu, below the menu bar's "Tools" (from the bar's top left).
    static constexpr POINT kToolsMenu = {169, 14};
    static constexpr POINT kImportItem = {189, 40};
    static constexpr POINT kSynchronizeItem = {189, 58};

    fs::path Input() const { return HomePath() / "desktop-input"; }
    fs::path Screenshot() const { return HomePath() / "desktop.png"; }
    // The program with its desktop input, once its first screen is up; -1 when it did not start.
    pid_t StartWithInput()
    {
        if (mkfifo(Input().c_str(), 0600) != 0)
            return -1;
        SProgramStart start;
        start.screenshot = Screenshot();
        start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", Input().string()}};
        return StartProgram({}, start);
    }
    // Clicks the menu bar's "Tools" and, once the program has drawn the menu, the item.
    bool ChooseToolsMenuItem(POINT ptItem)
    {
        const auto fnClick = [](int x, int y) { return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n'; };
        if (!WaitForScreenshot(Screenshot()))
            return false;
        const RECT rcBar = ReadScreenshotLayout(Screenshot())["Main Frame - Menu Bar"];
        const fs::path menu = HomePath() / "menu.png";
        return rcBar.right > rcBar.left &&
               WriteProgramInput(Input(), fnClick(rcBar.left + kToolsMenu.x, rcBar.top + kToolsMenu.y)) &&
               WriteProgramInput(Input(), "snapshot " + menu.string() + '\n') && WaitForScreenshot(menu) &&
               WriteProgramInput(Input(), fnClick(rcBar.left + ptItem.x, rcBar.top + ptItem.y));
    }

    // The library's records of the tree's files, by file name: each must be there once.
    std::multiset<std::string> LibraryFileNames() const
    {
        HVDB library(kDefaultLibraryName, CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"));
        EXPECT_TRUE(library.Load());
        std::multiset<std::string> setNames;
        CMediaInfoArray files(&library);
        CMediaInfoArray::FillFromFileMap(files, library.GetFileMap(), kSavedInLibrary);
        for (int i = 0; i < files.GetCount(); ++i)
            setNames.insert(files.GetFieldByNameAt(i, kFieldFilename).ToUtf8());
        return setNames;
    }
};

TEST_F(ImportProgramTest, SilentImportKilledHalfWayAndRunAgainHasEveryFileOnce)
{
    const fs::path root = MakeTree();
    const pid_t nFirst = StartProgram({"/SilentImport", root.string()});
    ASSERT_GT(nFirst, 0);
    // Killed once it has saved its first thousand additions (or at once, if it finished first).
    WaitForProgramLog("Saved library");
    kill(nFirst, SIGKILL);
    int nStatus = 0;
    waitpid(nFirst, &nStatus, 0);

    const pid_t nSecond = StartProgram({"/SilentImport", root.string()});
    ASSERT_GT(nSecond, 0);
    // A sanitizer build on a busy machine imports the rest slowly.
    EXPECT_EQ(0, ProgramExitCode(nSecond, 4 * kProgramPatience));

    const std::multiset<std::string> setNames = LibraryFileNames();
    EXPECT_EQ(size_t{kProgramImportFiles}, setNames.size());
    for (const std::string& strName : setNames)
        EXPECT_EQ(1U, setNames.count(strName)) << strName;
    EXPECT_EQ(1U, setNames.count((root / "Album 7" / "Song 700.mp3").string()));
}

// Ended by the session's end half way, the import says how far it came, where a script sees it
// and in the log, and its exit code tells the signal.
TEST_F(ImportProgramTest, SilentImportEndedBySignalSaysHowFarItCame)
{
    const fs::path root = MakeTree();
    SProgramStart start;
    start.errorFile = HomePath() / "errors.txt";
    const pid_t nProgram = StartProgram({"/SilentImport", root.string()}, start);
    ASSERT_GT(nProgram, 0);
    ASSERT_TRUE(WaitForProgramLog("Saved library")) << "the import saved nothing";
    EXPECT_EQ(128 + SIGTERM, EndProgram(nProgram));
    const std::string strErrors = ReadTextFile(start.errorFile);
    const size_t nAt = strErrors.find("Import stopped by signal after ");
    ASSERT_NE(nAt, std::string::npos) << strErrors;
    int nDone = 0;
    int nFound = 0;
    ASSERT_EQ(2, std::sscanf(strErrors.c_str() + nAt, "Import stopped by signal after %d of %d files", &nDone, &nFound))
        << strErrors;
    EXPECT_GE(nDone, 1000) << "a thousand were saved";
    EXPECT_LE(nDone, nFound);
    EXPECT_LE(nFound, kProgramImportFiles);
    EXPECT_NE(ReadTextFile(GetLogFilePath().ToUtf8()).find(strErrors.substr(nAt, strErrors.find('\n', nAt) - nAt)),
              std::string::npos);
}

TEST_F(ImportProgramTest, SilentImportSaysWhatItImported)
{
    MakeAlbum(HomePath() / "media" / "Album", 20);
    SProgramStart start;
    start.outputFile = HomePath() / "output.txt";
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", (HomePath() / "media").string()}, start)));
    const std::string strOutput = ReadTextFile(start.outputFile);
    EXPECT_NE(strOutput.find("Library now has 20 files."), std::string::npos) << strOutput;
    EXPECT_NE(strOutput.find("Imported 20 new files."), std::string::npos) << strOutput;
    EXPECT_EQ(size_t{20}, LibraryFileNames().size());
}

// "/Import <folder>" into the running program, the folder holding a playlist of each kind the
// Import Playlist dialog offers, each written in the form its usual writer gives it: each becomes
// an imported playlist of its songs; one that is not of its kind becomes no record.
TEST_F(ImportProgramTest, EachPlaylistKindImportsItsSongsAndABrokenOneMakesNoRecord)
{
    const fs::path folder = HomePath() / "media";
    MakeAlbum(folder / "Album", 2);
    const std::string strFirst = (folder / "Album" / "Song 0.mp3").string();
    const std::string strSecond = "Album/Song 1.mp3";
    const std::string strAsx = "<asx version=\"3.0\"><entry><title>First</title><ref href=\"" + strFirst +
                               "\"/></entry><entry><ref href=\"" + strSecond + "\"/></entry></asx>";
    const std::string strWpl = "<?wpl version=\"1.0\"?><smil><head><title>L</title></head><body><seq><media src=\"" +
                               strFirst + "\"/><media src=\"Album\\Song 1.mp3\"/></seq></body></smil>";
    const std::string strSecondAddress = "file://localhost" + (folder / "Album" / "Song%201.mp3").string();
    // iTunes' XML export: its tracks by id (in no order), then its lists of track ids.
    const auto fnItunesTrack = [](int nId, const std::string& strName, const std::string& strLocation) {
        return "\t\t<key>" + std::to_string(nId) + "</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>" +
               std::to_string(nId) + "</integer>\n\t\t\t<key>Name</key><string>" + strName +
               "</string>\n\t\t\t<key>Kind</key><string>MPEG audio file</string>\n\t\t\t<key>Total "
               "Time</key><integer>1000</integer>\n\t\t\t<key>Location</key><string>" +
               strLocation + "</string>\n\t\t</dict>\n";
    };
    const auto fnItunesList = [](const std::string& strName, const std::string& strExtra,
                                 const std::vector<int>& anIds) {
        std::string strList = "\t\t<dict>\n\t\t\t<key>Name</key><string>" + strName + "</string>\n" + strExtra +
                              "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
        for (const int nId : anIds)
            strList += "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>" + std::to_string(nId) +
                       "</integer>\n\t\t\t\t</dict>\n";
        return strList + "\t\t\t</array>\n\t\t</dict>\n";
    };
    const auto fnItunesXml = [&](const std::string& strLists) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST "
               "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n"
               "\t<key>Major Version</key><integer>1</integer>\n\t<key>Minor Version</key><integer>1</integer>\n"
               "\t<key>Application Version</key><string>12.13.1.3</string>\n"
               "\t<key>Show Content Ratings</key><true/>\n\t<key>Tracks</key>\n\t<dict>\n" +
               fnItunesTrack(2204, "Song 1", strSecondAddress) +
               fnItunesTrack(2202, "First", "file://localhost" + strFirst) +
               "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n" + strLists + "\t</array>\n</dict>\n</plist>\n";
    };
    // iTunes' text export: UTF-16 with its mark, tab-separated, each line ending in a bare "\r".
    const auto fnUtf16 = [](const std::string& strText) {
        std::string strBytes = "\xFF\xFE";
        for (const char ch : strText)
            strBytes += std::string{ch, '\0'};
        return strBytes;
    };
    const std::string strItunesText = fnUtf16(
        "Name\tArtist\tComposer\tAlbum\tGrouping\tGenre\tSize\tTime\tDisc Number\tDisc Count\tTrack "
        "Number\tTrack Count\tYear\tDate Modified\tDate Added\tBit Rate\tSample Rate\tVolume "
        "Adjustment\tKind\tEqualizer\tComments\tPlays\tLast Played\tSkips\tLast Skipped\tMy Rating\tLocation\r"
        "First\tArtist\t\tAlbum\t\t\t1254\t1\t\t\t1\t\t\t19/12/2026 10:00\t19/12/2026 10:00\t128\t44100\t\tMPEG "
        "audio file\t\t\t\t\t\t\t\t" +
        strFirst +
        "\rSong 1\tArtist\t\tAlbum\t\t\t1254\t1\t\t\t2\t\t\t19/12/2026 10:00\t19/12/2026 "
        "10:00\t128\t44100\t\tMPEG audio file\t\t\t\t\t\t\t\t" +
        (folder / "Album" / "Song 1.mp3").string() + "\r");
    // My Movies' collection export: a title per movie, its discs' locations.
    const auto fnMyMoviesTitle = [](const std::string& strTitle, const std::string& strLocation) {
        return "  <Title>\n    <LocalTitle>" + strTitle + "</LocalTitle>\n    <OriginalTitle>" + strTitle +
               "</OriginalTitle>\n    <ProductionYear>2026</ProductionYear>\n    <RunningTime>1</RunningTime>\n"
               "    <Discs>\n      <Disc>\n        <Name>Disc 1</Name>\n        <LocationSideA>" +
               strLocation +
               "</LocationSideA>\n        <LocationTypeSideA>2</LocationTypeSideA>\n      </Disc>\n"
               "    </Discs>\n  </Title>\n";
    };
    // By file name: each becomes the imported playlist of its name.
    const std::map<std::string, std::string> mapLists = {
        {"From m3u.m3u", "#EXTM3U\r\n#EXTINF:1,First\r\n" + strFirst + "\r\n" + strSecond + "\r\n"},
        {"From pls.pls", "[playlist]\nFile1=" + strFirst + "\nTitle1=First\nLength1=1\nFile2=" + strSecond +
                             "\nNumberOfEntries=2\nVersion=2\n"},
        {"From asx.asx", strAsx},
        {"From wax.wax", strAsx},
        {"From wvx.wvx", strAsx},
        {"From wpl.wpl", strWpl},
        {"From zpl.zpl", strWpl},
        {"From xspf.xspf",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">"
         "<trackList><track><location>file://" +
             strFirst +
             "</location></track><track><location>Album/Song%201.mp3</location></track>"
             "</trackList></playlist>"},
        {"From mpl.mpl", "<MPL Version=\"2.0\" Title=\"L\"><Item><Field Name=\"Filename\">" + strFirst +
                             "</Field></Item><Item><Field Name=\"Filename\">" + strSecond + "</Field></Item></MPL>"},
        {"From rmp.rmp", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PACKAGE>\n<ACTION>add</ACTION>\n"
                         "<TRACKLIST>\n<TRACK>\n<TRACKID>1</TRACKID>\n<TITLE>First</TITLE>\n<FILENAME>" +
                             strFirst +
                             "</FILENAME>\n<DURATION>1</DURATION>\n</TRACK>\n<TRACK>\n<TRACKID>2</TRACKID>\n"
                             "<TITLE>Song 1</TITLE>\n<FILENAME>" +
                             strSecond + "</FILENAME>\n</TRACK>\n</TRACKLIST>\n</PACKAGE>\n"},
        {"From itunes playlist.xml", fnItunesXml(fnItunesList("Road",
                                                              "\t\t\t<key>Playlist ID</key><integer>2300</integer>\n"
                                                              "\t\t\t<key>All Items</key><true/>\n",
                                                              {2202, 2204}))},
        {"From itunes library.xml",
         fnItunesXml(fnItunesList("Library", "\t\t\t<key>Master</key><true/>\n\t\t\t<key>Visible</key><false/>\n",
                                  {2202, 2204}) +
                     fnItunesList("Road", "\t\t\t<key>All Items</key><true/>\n", {2204}))},
        {"From itunes text.txt", strItunesText},
        {"From my movies.xml",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Titles>\n" + fnMyMoviesTitle("First", strFirst) +
             fnMyMoviesTitle("Song 1", (folder / "Album" / "Song 1.mp3").string()) + "</Titles>\n"},
    };
    for (const auto& [strFile, strText] : mapLists)
        std::ofstream(folder / strFile, std::ios::binary) << strText;
    std::ofstream(folder / "Broken.asx", std::ios::binary) << "<asx><entry><ref href=\"a.mp3\"></asx>";
    std::ofstream(folder / "Misnamed.wpl", std::ios::binary) << strAsx;
    std::ofstream(folder / "Unpublished.bpl", std::ios::binary) << strFirst << "\n";
    // An XML file that is neither iTunes' nor My Movies' stays a data file.
    std::ofstream(folder / "Notes.xml", std::ios::binary) << "<?xml version=\"1.0\"?><notes><note>a</note></notes>";
    // A music store's package: its downloads are the server's addresses, named by their titles.
    std::ofstream(folder / "Store.rmp", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE PACKAGE SYSTEM \"rmp.dtd\">\n<PACKAGE>\n"
           "<ACTION>download</ACTION>\n<PROVIDER>Store</PROVIDER>\n<SERVER>\n<NETNAME>127.0.0.1:9</NETNAME>\n"
           "<LOCATION>/dl/%fid/%f</LOCATION>\n</SERVER>\n<TRACKLIST>\n<TRACK>\n<TRACKID>5001</TRACKID>\n"
           "<ARTIST>Band</ARTIST>\n<ALBUM>Record</ALBUM>\n<TITLE>Opening</TITLE>\n<TRACKNUM>1</TRACKNUM>\n"
           "<FILENAME>01_opening.mp3</FILENAME>\n<FORMAT>mp3</FORMAT>\n<DURATION>3:05</DURATION>\n</TRACK>\n"
           "</TRACKLIST>\n</PACKAGE>\n";
    // A radio station's list: its stream is named by the list's title.
    const std::string strStream = "http://127.0.0.1:9/radio";
    std::ofstream(folder / "Radio.pls", std::ios::binary)
        << "[playlist]\nFile1=" + strStream + "\nTitle1=Radio One\nLength1=-1\nNumberOfEntries=1\nVersion=2\n";

    SProgramStart start;
    start.errorFile = HomePath() / "errors.txt";
    const pid_t nProgram = StartProgram({"/Import", folder.string()}, start);
    ASSERT_GT(nProgram, 0);
    const bool bClosed = WaitForProgramLog("The import closes its page");
    // Each playlist that cannot be read is named with why, in the summary and, headless, on
    // standard error.
    const std::vector<std::string> astrWhy = {
        (folder / "Broken.asx").string() + " cannot be imported as a playlist: it is not well-formed XML",
        (folder / "Misnamed.wpl").string() + " cannot be imported as a playlist: its root element is not \"smil\"",
        (folder / "Unpublished.bpl").string() +
            " cannot be imported as a playlist: no description of the .bpl form is published, so it is not read",
    };
    for (const std::string& strWhy : astrWhy)
        EXPECT_TRUE(WaitForProgramLog("    " + strWhy)) << "the summary does not say: " << strWhy;
    EXPECT_EQ(0, EndProgram(nProgram)) << "the program's standard error:\n" << ReadTextFile(start.errorFile);
    ASSERT_TRUE(bClosed) << "the import did not finish";
    const std::string strErrors = ReadTextFile(start.errorFile);
    for (const std::string& strWhy : astrWhy)
        EXPECT_NE(strErrors.find("halvora: " + strWhy + "\n"), std::string::npos) << strErrors;

    HVDB library(kDefaultLibraryName, CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"));
    ASSERT_TRUE(library.Load());
    for (const auto& [strFile, strText] : mapLists) {
        SCOPED_TRACE(strFile);
        CRefPtr<CPlaylistEx> spList = library.GetPLDB()->GetPlaylistByPath(
            CWString::FromUtf8("Imported Playlists\\" + fs::path(strFile).stem().string()));
        ASSERT_TRUE(spList) << "no playlist imported";
        CMediaInfoArray entries(&library);
        library.GetPLDB()->GetPlaylistFiles(spList->GetID(), entries);
        ASSERT_EQ(2, entries.GetCount());
        EXPECT_EQ(entries.GetFieldByNameAt(0, kFieldFilename).ToUtf8(), strFirst);
        EXPECT_EQ(entries.GetFieldByNameAt(1, kFieldFilename).ToUtf8(), (folder / "Album" / "Song 1.mp3").string());
    }
    CMediaFile* pStream = library.GetFileMap()->FindFileByFilename(CWString::FromUtf8(strStream), 0xFFFFFFFF);
    ASSERT_NE(nullptr, pStream) << "the radio list's stream has no record";
    EXPECT_EQ(pStream->GetString(kFieldName), u"Radio One");
    CMediaFile* pDownload = library.GetFileMap()->FindFileByFilename(u"http://127.0.0.1:9/dl/5001/01_opening.mp3",
                                                                     0xFFFFFFFF);
    ASSERT_NE(nullptr, pDownload) << "the package's download has no record";
    EXPECT_EQ(pDownload->GetString(kFieldName), u"Opening");
    EXPECT_EQ(nullptr, library.GetFileMap()->FindFileByFilename(
                           CWString::FromUtf8((folder / "Unpublished.bpl").string()), 0xFFFFFFFF));
    CMediaFile* pNotes = library.GetFileMap()->FindFileByFilename(CWString::FromUtf8((folder / "Notes.xml").string()),
                                                                  0xFFFFFFFF);
    EXPECT_TRUE(!pNotes || pNotes->GetString(kFieldMediaType) != u"Playlist") << "a plain XML file is no playlist";
    EXPECT_EQ(nullptr, library.GetFileMap()->FindFileByFilename(CWString::FromUtf8((folder / "Broken.asx").string()),
                                                                0xFFFFFFFF))
        << "an unreadable playlist is no record";
    EXPECT_EQ(nullptr, library.GetFileMap()->FindFileByFilename(CWString::FromUtf8((folder / "Misnamed.wpl").string()),
                                                                0xFFFFFFFF));
    CMediaFile* pAsx = library.GetFileMap()->FindFileByFilename(CWString::FromUtf8((folder / "From asx.asx").string()),
                                                                0xFFFFFFFF);
    ASSERT_NE(nullptr, pAsx);
    EXPECT_EQ(pAsx->GetString(kFieldMediaType), u"Playlist") << "a playlist record, not a data record";
}

// Tools > Synchronize Library: the library check finds a file deleted while the program runs
// and takes it out of the library and its view.
TEST_F(ImportProgramTest, SynchronizeLibraryFromTheMenuTakesOutAFileThatIsGone)
{
    MakeAlbum(HomePath() / "media" / "Album", 3);
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", (HomePath() / "media").string()})));
    const pid_t nProgram = StartWithInput();
    ASSERT_GT(nProgram, 0);
    // The background run at start has checked the library before the file goes.
    const bool bShown = WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t3 files") &&
                        WaitForProgramLog("CSynchronizeDatabaseProcess::Thread\tFinish");
    fs::remove(HomePath() / "media" / "Album" / "Song 1.mp3");
    // The run ends with its Summary window; Enter closes it.
    const bool bChecked = bShown && ChooseToolsMenuItem(kSynchronizeItem) &&
                          WaitForProgramLog("CImportSummaryDlg::OnInitDialog") &&
                          WriteProgramInput(Input(), "type " + std::to_string(VK_RETURN) + '\n') &&
                          WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t2 files");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the first screen did not list the 3 songs";
    EXPECT_TRUE(bChecked) << "the library view still lists the song that is gone";
    const std::multiset<std::string> setNames = LibraryFileNames();
    EXPECT_EQ(size_t{2}, setNames.size());
    EXPECT_EQ(0U, setNames.count((HomePath() / "media" / "Album" / "Song 1.mp3").string()));
}

// Tools > Import...: the Import Folder dialog opens on "'Media' Folders", Enter imports
// them, the Summary window says so, and the first screen's library view then lists the songs.
TEST_F(ImportProgramTest, ImportFromTheMenuImportsTheChosenFolderAndTheViewListsIt)
{
    constexpr int kSongs = 20;
    MakeAlbum(HomePath() / "Music" / "Album", kSongs);
    fs::create_directories(HomePath() / "config");
    std::ofstream(HomePath() / "config" / "user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Music\"\n";
    const pid_t nProgram = StartWithInput();
    ASSERT_GT(nProgram, 0);
    const std::string strEnter = "type " + std::to_string(VK_RETURN) + '\n';
    const bool bAsked = ChooseToolsMenuItem(kImportItem) &&
                        WaitForProgramLog(
                            "CSynchronizeDatabaseFolderDlg::OnInitDialog\tMode 0, folder 'Media' Folders");
    const bool bImported = bAsked && WriteProgramInput(Input(), strEnter) &&
                           WaitForProgramLog("CImportSummaryDlg::OnInitDialog") &&
                           WriteProgramInput(Input(), strEnter) &&
                           WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t" + std::to_string(kSongs) + " files");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bAsked) << "Tools > Import... asked for no folder";
    EXPECT_TRUE(bImported) << "the library view did not list the " << kSongs << " imported songs";
    const std::multiset<std::string> setNames = LibraryFileNames();
    EXPECT_EQ(size_t{kSongs}, setNames.size());
    EXPECT_EQ(1U, setNames.count((HomePath() / "Music" / "Album" / "Song 7.mp3").string()));
}

} // namespace
