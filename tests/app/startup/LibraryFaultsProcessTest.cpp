// The built program, headless, on a library under faults: killed twice in a row, saving onto a
// disk that refuses the writes, with a file or folder the user may not read or write, and in a
// copied home. Each fault is told where the user is (standard error, the log, the exit code)
// and the library saved before stays as it was.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/startup/CommandLine.h"
#include "app/startup/IncompleteShutdown.h"
#include "app/startup/SingleInstance.h"
#include "library/media/ThumbnailsDatabase.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/ipc/PostString.h"
#include "system/log/DebugLog.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// Records are numbered 1 to 16, so Song 16 is the last one, and a count of 16 shows that the saved
// library survived whole.
constexpr int kFaultRecords = 16;

// The tests prepare a home on disk, start the program on it as a separate process, and judge the
// run by its exit code, standard error, log and a fresh load of the same library folder.
class LibraryFaultsProcessTest : public CHalvoraTest {
protected:
    fs::path Library() const { return HomePath() / "data" / "Library"; }
    CWString LibraryFolder() const { return CWString::FromUtf8(Library().string() + "/"); }
    std::string Log() const { return ReadTextFile(GetLogFilePath().ToUtf8()); }

    // The library object lives only in this method, so it is gone before a test starts the program
    // on the same folder.
    void BuildLibrary()
    {
        fs::create_directories(Library());
        HVDB library(kDefaultLibraryName, LibraryFolder());
        ASSERT_TRUE(library.Load());
        for (int i = 1; i <= kFaultRecords; ++i) {
            CMediaFile* pRecord = library.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            pRecord->SetString(u"Filename", CWString::FormatNew(u"/music/Song %d.mp3", i), false);
            pRecord->SetString(u"Name", CWString::FormatNew(u"Song %d", i), false);
        }
        ASSERT_TRUE(library.Save(false, true));
    }
    int LoadedRecords() const
    {
        // A fresh object reads what is on disk. A failed load gives -1, which cannot be taken for
        // an empty library's 0.
        HVDB library(kDefaultLibraryName, LibraryFolder());
        return library.Load() ? library.GetFileMap()->GetCount() : -1;
    }
    // Started without arguments, up to where it takes files from other starts.
    static pid_t StartAndWait(const SProgramStart& start = {})
    {
        // Returns once the program listens for second starts. On a timeout the program is ended
        // here, so a failed start leaves no process behind; on success the caller has to end it.
        const pid_t nProgram = StartProgram({}, start);
        if (nProgram > 0 && !WaitUntil([] { return CPostString::IsReceiverRunning(GetSecondInstanceChannelName()); })) {
            (void)EndProgram(nProgram);
            return -1;
        }
        return nProgram;
    }
};

TEST_F(LibraryFaultsProcessTest, AHeadlessStartAfterTwoKilledRunsTakesTheDefaultAnswerAndComesUp)
{
    // SIGKILL cannot be caught, so neither run reaches its clean end and the running counter stays
    // raised: 1 after the first, 2 after the second. The third start then meets the value at which
    // the question is asked.
    for (int nRun = 0; nRun < 2; ++nRun) {
        const pid_t nProgram = StartAndWait();
        ASSERT_GT(nProgram, 0);
        ::kill(nProgram, SIGKILL);
        (void)ProgramExitCode(nProgram);
    }
    SProgramStart start;
    start.errorFile = HomePath() / "stderr.txt";
    const pid_t nProgram = StartAndWait(start);
    ASSERT_GT(nProgram, 0) << "the start waited for an answer nobody could give";
    const std::string strAnswer = "no desktop to ask on: the default answer is taken";
    EXPECT_NE(Log().find(strAnswer), std::string::npos);
    EXPECT_NE(ReadTextFile(start.errorFile).find(strAnswer), std::string::npos);
    // The steps the OK shows are told too, not waited on.
    EXPECT_NE(Log().find("\"Information\" takes its default answer: If you continue to experience problems"),
              std::string::npos);
    EXPECT_EQ(EndProgram(nProgram), 0);
    // The registry is closed in this process so that the key is opened afresh. The default of -1
    // tells a missing counter from the 0 a clean end must have stored.
    CloseSettingsRegistry();
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(kPreferencesKeyName, key));
    EXPECT_EQ(key.ReadInt(kRunningCounterSetting, -1), 0);
}

TEST_F(LibraryFaultsProcessTest, ASaveTheDiskRefusesIsToldWithANonZeroExitAndLeavesTheLibrarySavedBefore)
{
    BuildLibrary();
    // Long names make the new library's name store outgrow the limit the old one kept under.
    const fs::path music = HomePath() / "music" / std::string(180, 'm');
    fs::create_directories(music);
    for (int i = 0; i < 100; ++i)
        std::ofstream(music / ("song " + std::to_string(i) + ".mp3"), std::ios::binary)
            << TaggedMp3Bytes("Song " + std::to_string(i), "Band", "Album");
    SProgramStart start;
    start.errorFile = HomePath() / "stderr.txt";
    // The 100 paths hold 180 m's each, 18,000 characters in all, which is over this limit of
    // 16,384 bytes. The 16 records saved before have paths of at most 18 characters, under 300
    // together.
    start.nFileSizeLimit = 16 * 1024;
    const pid_t nImport = StartProgram({"/SilentImport", music.string()}, start);
    ASSERT_GT(nImport, 0);
    EXPECT_EQ(ProgramExitCode(nImport), kCommandLineExitNotSaved);
    EXPECT_NE(ReadTextFile(start.errorFile).find("halvora: The library could not be saved in " + Library().string()),
              std::string::npos)
        << ReadTextFile(start.errorFile);
    // Exactly the old 16: neither a half-written library nor one with the imported songs.
    EXPECT_EQ(LoadedRecords(), kFaultRecords);
}

TEST_F(LibraryFaultsProcessTest, ALibraryFileTheUserMayNotReadIsToldWithItsOwnerAndLeftAsItIs)
{
    BuildLibrary();
    const fs::path records = Library() / "mediafiles.zrd";
    // Read before the mode is taken away, since the file is compared with this text at the end.
    const std::string strBefore = ReadTextFile(records);
    ASSERT_EQ(::chmod(records.c_str(), 0), 0);
    SProgramStart start;
    start.errorFile = HomePath() / "stderr.txt";
    start.bFileModesHold = true;
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    EXPECT_EQ(ProgramExitCode(nProgram), kCommandLineExitNoLibrary);
    // The mode is given back before the checks, because this process has to read the file again
    // for the comparison and the fresh load.
    ASSERT_EQ(::chmod(records.c_str(), 0644), 0);

    const std::string strError = ReadTextFile(start.errorFile);
    EXPECT_NE(strError.find("you lack the right to read " + records.string() + " (owner "), std::string::npos)
        << strError;
    EXPECT_NE(strError.find("mode 000"), std::string::npos) << strError;
    // Unreadable is not damaged: were the file set aside under a .damaged name, its records would
    // seem lost although only a right is missing.
    EXPECT_EQ(Log().find("Damaged file"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(Library()))
        EXPECT_NE(entry.path().extension(), ".damaged") << "set aside as damaged: " << entry.path();
    EXPECT_EQ(ReadTextFile(records), strBefore);
    EXPECT_EQ(LoadedRecords(), kFaultRecords);
}

TEST_F(LibraryFaultsProcessTest, AReadOnlyLibraryFolderIsCalledReadOnlyNotInUse)
{
    BuildLibrary();
    // 0555 still allows listing and reading, but no creating, renaming or deleting inside the
    // folder. The files in it keep their own modes.
    ASSERT_EQ(::chmod(Library().c_str(), 0555), 0);
    SProgramStart start;
    start.errorFile = HomePath() / "stderr.txt";
    start.bFileModesHold = true;
    const pid_t nProgram = StartAndWait(start);
    // Not an ASSERT, because the test must go on to the chmod that restores 0755; otherwise a
    // failed start would leave the folder read-only.
    EXPECT_GT(nProgram, 0);
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_EQ(::chmod(Library().c_str(), 0755), 0);
    const std::string strError = ReadTextFile(start.errorFile);
    EXPECT_NE(strError.find("The library folder " + Library().string() + "/ is read-only."), std::string::npos)
        << strError;
    EXPECT_EQ(strError.find("in use by another user"), std::string::npos);
    EXPECT_EQ(LoadedRecords(), kFaultRecords);
}

// A library an earlier build saved keeps its thumbnail offsets in the library folder: the
// program reads them there and writes them beside the thumbnails, where the next load finds
// them and drops the out-of-date file.
TEST_F(LibraryFaultsProcessTest, ThumbnailOffsetsOfAnEarlierBuildMoveBesideTheThumbnails)
{
    BuildLibrary();
    const char kStore[] = "field (thumbnail offset small).zrd";
    fs::path thumbnails;
    int nKey = -1;
    {
        HVDB library(kDefaultLibraryName, LibraryFolder());
        ASSERT_TRUE(library.Load());
        CMediaFile* pRecord = library.GetMFDB()->FindFile(u"/music/Song 3.mp3", 0xFFFFFFFF);
        ASSERT_NE(pRecord, nullptr);
        // The key is kept because the record is looked up by it once the program has ended and the
        // library is loaded anew.
        nKey = pRecord->GetKey();
        pRecord->SetString(u"Thumbnail Offset Small", u"4096", false);
        ASSERT_TRUE(library.Save(false, true));
        thumbnails = fs::path(library.GetThumbnailsDB()->GetThumbnailFolder().ToUtf8());
    }
    // Puts the store where the earlier layout had it. This rename throws if the save did not write
    // the store beside the thumbnails, so it also checks the starting point.
    fs::rename(thumbnails / kStore, Library() / kStore);

    const pid_t nProgram = StartAndWait();
    ASSERT_GT(nProgram, 0);
    EXPECT_EQ(EndProgram(nProgram), 0);
    EXPECT_TRUE(fs::exists(thumbnails / kStore));

    HVDB library(kDefaultLibraryName, LibraryFolder());
    ASSERT_TRUE(library.Load());
    EXPECT_FALSE(fs::exists(Library() / kStore));
    ASSERT_NE(library.GetFileMap()->GetFile(nKey), nullptr);
    EXPECT_EQ(library.GetFileMap()->GetFile(nKey)->GetString(u"Thumbnail Offset Small"), u"4096");
}

TEST_F(LibraryFaultsProcessTest, ACopiedHomeUsesTheLibraryInsideIt)
{
    BuildLibrary();
    const pid_t nFirst = StartAndWait();
    ASSERT_GT(nFirst, 0);
    EXPECT_EQ(EndProgram(nFirst), 0);
    // A sibling of the home, since a copy inside it would lie within the tree being copied; a home
    // named x gives x-copy. Being outside the home, it is deleted by the test itself.
    const fs::path copy = HomePath().parent_path() / (HomePath().filename().string() + "-copy");
    fs::copy(HomePath(), copy, fs::copy_options::recursive);
    // The original's library changes; the copy must not see it.
    fs::remove_all(Library());

    SProgramStart start;
    start.aEnvironment = {{"HALVORA_HOME", copy.string()}};
    const pid_t nCopy = StartProgram({"/ExportToXML", (copy / "export.xml").string()}, start);
    ASSERT_GT(nCopy, 0);
    EXPECT_EQ(ProgramExitCode(nCopy), 0);
    const std::string strExport = ReadTextFile(copy / "export.xml");
    // The original library is already gone, so finding the last record in the export proves that
    // it came from the copy and not through a path kept from the first run.
    EXPECT_NE(strExport.find("/music/Song 16.mp3"), std::string::npos) << strExport.substr(0, 400);
    fs::remove_all(copy);
}

} // namespace
