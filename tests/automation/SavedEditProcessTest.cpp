// The built program edits songs through automation. Their tags are written while it runs, and
// a clean exit leaves no write waiting for the next run. Songs locked when the library is
// saved keep their edits waiting over a kill: the next run imports the folder, which reads the
// songs' tags again, and the run after that finds the files free: every edited value stands in
// the library throughout, and the files get the edit, but not over a value another program
// wrote meanwhile. A write killed midway leaves no copy of the song behind. An edit made after
// the library folder was taken away under the running program is not saved into a folder that
// is not the library's.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/startup/AppCommandLineActions.h"
#include "app/startup/CommandLine.h"
#include "core/FileDescriptor.h"
#include "library/root/HVDB.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/GeneratedTags.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEditedSongs = 6;

// The automation command with the statements; its exit code.
int RunStatements(const std::vector<std::string>& aStatements, const fs::path& output)
{
    const pid_t nPid = fork();
    if (nPid == 0) {
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        std::vector<char*> argv{const_cast<char*>(HALVORA_AUTOMATION_COMMAND), const_cast<char*>("--no-start")};
        for (const auto& str : aStatements)
            argv.push_back(const_cast<char*>(str.c_str()));
        argv.push_back(nullptr);
        execv(HALVORA_AUTOMATION_COMMAND, argv.data());
        _exit(127);
    }
    int nStatus = 0;
    if (nPid < 0 || waitpid(nPid, &nStatus, 0) != nPid || !WIFEXITED(nStatus))
        return -1;
    return WEXITSTATUS(nStatus);
}

// Every file under the folder, by its path inside it.
std::map<std::string, std::string> FolderFiles(const fs::path& folder)
{
    std::map<std::string, std::string> mapFiles;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            mapFiles[fs::relative(entry.path(), folder).string()] = ReadTextFile(entry.path());
    }
    return mapFiles;
}

// Two digits: a search for one song's name finds no other.
std::string SongTitle(int n)
{
    return (n < 10 ? "Song0" : "Song") + std::to_string(n);
}

// The statements that set the field of each song found by its name.
std::vector<std::string> SetStatements(int nSongs, const std::string& strField, const std::string& strValue)
{
    std::vector<std::string> aStatements;
    for (int n = 0; n < nSongs; ++n)
        aStatements.push_back("Search(\"[Name]=" + SongTitle(n) + "\").GetFile(0).Set(\"" + strField + "\",\"" +
                              strValue + "\")");
    return aStatements;
}

class SavedEditProcessTest : public CHalvoraTest {
protected:
    fs::path Song(int n, const char* pszExtension = "mp3") const
    {
        return HomePath() / "music" / ("song" + std::to_string(n) + "." + pszExtension);
    }
    fs::path LibraryFolder() const { return HomePath() / "data" / "Library"; }
    fs::path WaitingWritesList() const { return LibraryFolder() / "tagqueue.zrd"; }

    void MakeSongs()
    {
        fs::create_directories(HomePath() / "music");
        for (int n = 0; n < kEditedSongs; ++n)
            std::ofstream(Song(n), std::ios::binary) << TaggedMp3Bytes(SongTitle(n), "Band", "Old");
    }
    // The songs locked as another program locks a file it writes: the tag queue waits.
    void LockSongs()
    {
        for (int n = 0; n < kEditedSongs; ++n) {
            m_aLocks.emplace_back(::open(Song(n).c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(m_aLocks.back().Get(), LOCK_SH), 0);
        }
    }
    // The values the library holds for the songs, by song.
    std::vector<std::string> LibraryValues(const char16_t* pszField, int nSongs = kEditedSongs,
                                           const char* pszExtension = "mp3") const
    {
        HVDB library(kDefaultLibraryName, CWString::FromUtf8(LibraryFolder().string() + "/"));
        std::vector<std::string> aValues;
        if (!library.Load())
            return aValues;
        for (int n = 0; n < nSongs; ++n) {
            CMediaFile* pRecord = library.GetFileMap()->FindFileByFilename(
                CWString::FromUtf8(Song(n, pszExtension).string()), kSavedInLibrary);
            aValues.push_back(pRecord ? pRecord->GetString(pszField).ToUtf8() : "<no record>");
        }
        return aValues;
    }
    std::vector<std::string> LibraryAlbums() const { return LibraryValues(u"Album"); }
    bool FilesHaveAlbum(const std::string& strAlbum) const
    {
        for (int n = 0; n < kEditedSongs; ++n) {
            if (ReadTagLibValues(Song(n), "ALBUM") != std::vector<std::string>{strAlbum})
                return false;
        }
        return true;
    }

    // The songs imported and locked, the field set through automation, the library saved by an
    // import handed over (with the tag writes waiting), and the program killed.
    void EditLockedSongsAndKill(const std::string& strField, const std::string& strValue)
    {
        MakeSongs();
        const pid_t nImport = StartProgram({"/SilentImport", (HomePath() / "music").string()});
        ASSERT_GT(nImport, 0);
        ASSERT_EQ(ProgramExitCode(nImport), 0);
        LockSongs();

        const pid_t nProgram = StartProgram({});
        ASSERT_GT(nProgram, 0);
        ASSERT_TRUE(WaitForProgramLog("CAutomationServer::Start\tListening at"));
        ASSERT_EQ(RunStatements(SetStatements(kEditedSongs, strField, strValue), HomePath() / "command.txt"), 0)
            << ReadTextFile(HomePath() / "command.txt");
        const size_t nMark = ProgramLogMark();
        const fs::path extra = HomePath() / "extra.mp3";
        std::ofstream(extra, std::ios::binary) << TaggedMp3Bytes("Extra", "Band", "Other");
        const pid_t nHandOver = StartProgram({"/Import", extra.string()});
        ASSERT_GT(nHandOver, 0);
        EXPECT_EQ(ProgramExitCode(nHandOver), 0);
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "SavePendingTagWrites\t6 tag writes wait"));
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "CSynchronizeDatabaseProcess::SaveLibrary\tSaved library (1)"));
        ::kill(nProgram, SIGKILL);
        (void)ProgramExitCode(nProgram);
    }

    std::vector<CFileDescriptor> m_aLocks;
};

TEST_F(SavedEditProcessTest, AnEditSavedBeforeItsTagsWereWrittenStandsAfterAKillAndReachesTheFiles)
{
    ASSERT_NO_FATAL_FAILURE(EditLockedSongsAndKill("Album", "New"));
    ASSERT_TRUE(FilesHaveAlbum("Old")) << "the tag queue wrote a locked file";
    EXPECT_EQ(LibraryAlbums(), std::vector<std::string>(kEditedSongs, "New"));

    // An import of the folder reads the tags of the songs it already has again.
    const pid_t nReimport = StartProgram({"/SilentImport", (HomePath() / "music").string()});
    ASSERT_GT(nReimport, 0);
    EXPECT_EQ(ProgramExitCode(nReimport), 0);
    EXPECT_EQ(LibraryAlbums(), std::vector<std::string>(kEditedSongs, "New")) << "the import read the old tags back";

    m_aLocks.clear();
    const pid_t nFree = StartProgram({});
    ASSERT_GT(nFree, 0);
    EXPECT_TRUE(WaitUntil([&] { return FilesHaveAlbum("New"); })) << "the saved edit never reached the files";
    EXPECT_EQ(EndProgram(nFree), 0);
    EXPECT_EQ(LibraryAlbums(), std::vector<std::string>(kEditedSongs, "New"));
    EXPECT_EQ(ReadTagLibValues(Song(0), "TITLE"), std::vector<std::string>{SongTitle(0)});
}

// The comment as the library reads it from a FLAC: "COMMENT", else the older "DESCRIPTION".
std::vector<std::string> FlacComment(const fs::path& path)
{
    std::vector<std::string> aComment = ReadTagLibValues(path, "COMMENT");
    return aComment.empty() ? ReadTagLibValues(path, "DESCRIPTION") : aComment;
}

// Songs whose comment stands as "DESCRIPTION", as older taggers wrote it: the new comment goes
// there, where a write of every value would put the library's "Description" back over it.
TEST_F(SavedEditProcessTest, EditsReachTheFilesWhileTheProgramRunsAndACleanExitLeavesNoWriteWaiting)
{
    constexpr int kSongs = 20;
    fs::create_directories(HomePath() / "music");
    for (int n = 0; n < kSongs; ++n)
        std::ofstream(Song(n, "flac"), std::ios::binary)
            << "fLaC" + FlacBlock(0, false, FlacStreamInfo()) +
                   FlacBlock(4, true, FlacComments({"TITLE=" + SongTitle(n), "DESCRIPTION=Older"}));
    const pid_t nImport = StartProgram({"/SilentImport", (HomePath() / "music").string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(ProgramExitCode(nImport), 0);
    ASSERT_EQ(LibraryValues(u"Comment", kSongs, "flac"), std::vector<std::string>(kSongs, "Older"));

    const pid_t nProgram = StartProgram({});
    ASSERT_GT(nProgram, 0);
    ASSERT_TRUE(WaitForProgramLog("CAutomationServer::Start\tListening at"));
    ASSERT_EQ(RunStatements(SetStatements(kSongs, "Comment", "New"), HomePath() / "command.txt"), 0)
        << ReadTextFile(HomePath() / "command.txt");
    const bool bWrittenWhileRunning = WaitUntil(
        [&] {
            for (int n = 0; n < kSongs; ++n) {
                if (FlacComment(Song(n, "flac")) != std::vector<std::string>{"New"})
                    return false;
            }
            return true;
        },
        std::chrono::seconds(20));
    EXPECT_EQ(EndProgram(nProgram), 0);
    EXPECT_TRUE(bWrittenWhileRunning) << "the edits waited for the exit";
    EXPECT_FALSE(fs::exists(WaitingWritesList())) << "a clean exit left tag writes waiting";

    // The next run and an import that reads the tags again find the edit in place.
    const size_t nMark = ProgramLogMark();
    const pid_t nNext = StartProgram({});
    ASSERT_GT(nNext, 0);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "CAutomationServer::Start\tListening at"));
    EXPECT_EQ(EndProgram(nNext), 0);
    const pid_t nReimport = StartProgram({"/SilentImport", (HomePath() / "music").string()});
    ASSERT_GT(nReimport, 0);
    EXPECT_EQ(ProgramExitCode(nReimport), 0);
    for (int n = 0; n < kSongs; ++n)
        EXPECT_EQ(FlacComment(Song(n, "flac")), std::vector<std::string>{"New"}) << Song(n, "flac");
    EXPECT_EQ(LibraryValues(u"Comment", kSongs, "flac"), std::vector<std::string>(kSongs, "New"));
}

TEST_F(SavedEditProcessTest, AWriteResumedAfterAKillLeavesAnotherProgramsChangeInPlace)
{
    ASSERT_NO_FATAL_FAILURE(EditLockedSongsAndKill("Comment", "Ours"));

    // Meanwhile another program comments the first song.
    ASSERT_TRUE(WriteTagLibProperties(Song(0), {{"COMMENT", {"Theirs"}}}));
    m_aLocks.clear();
    const pid_t nFree = StartProgram({});
    ASSERT_GT(nFree, 0);
    EXPECT_TRUE(WaitUntil([&] {
        return ReadTagLibValues(Song(kEditedSongs - 1), "COMMENT") == std::vector<std::string>{"Ours"};
    })) << "the waiting edit never reached the files";
    EXPECT_EQ(EndProgram(nFree), 0);
    EXPECT_EQ(ReadTagLibValues(Song(0), "COMMENT"), std::vector<std::string>{"Theirs"});
    std::vector<std::string> aExpected(kEditedSongs, "Ours");
    aExpected[0] = "Theirs";
    EXPECT_EQ(LibraryValues(u"Comment"), aExpected) << "the library did not take the other program's value";
    for (int n = 1; n < kEditedSongs; ++n)
        EXPECT_EQ(ReadTagLibValues(Song(n), "COMMENT"), std::vector<std::string>{"Ours"}) << Song(n);
    EXPECT_FALSE(fs::exists(WaitingWritesList()));
}

TEST_F(SavedEditProcessTest, TheCopyOfAKilledTagWriteIsGoneAfterTheNextStart)
{
    // Long enough that the kill comes while the writer works on its copy.
    constexpr size_t kAudioBytes = size_t{96} << 20;
    fs::create_directories(HomePath() / "music");
    const fs::path song = Song(0, "flac");
    std::ofstream(song, std::ios::binary)
        << TaggedFlacBytes(SongTitle(0), "Band", "Old") + std::string(kAudioBytes, '\0');
    const pid_t nImport = StartProgram({"/SilentImport", song.string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(ProgramExitCode(nImport), 0);
    // The user's own files, named much like a copy.
    const std::vector<fs::path> aOwn{HomePath() / "music" / ".song0.tag-abc.flac",
                                     HomePath() / "music" / "song0.tag-AbC123.flac",
                                     HomePath() / "music" / ".other.tag-AbC123.flac"};
    for (const fs::path& own : aOwn)
        std::ofstream(own) << "mine";
    const auto copies = [&] {
        std::vector<fs::path> aCopies;
        for (const auto& entry : fs::directory_iterator(HomePath() / "music")) {
            const std::string strName = entry.path().filename().string();
            if (strName.starts_with(".song0.tag-") && strName.size() == std::string(".song0.tag-XXXXXX.flac").size())
                aCopies.push_back(entry.path());
        }
        return aCopies;
    };

    const pid_t nProgram = StartProgram({});
    ASSERT_GT(nProgram, 0);
    ASSERT_TRUE(WaitForProgramLog("CAutomationServer::Start\tListening at"));
    ASSERT_EQ(RunStatements(SetStatements(1, "Album", "New"), HomePath() / "command.txt"), 0)
        << ReadTextFile(HomePath() / "command.txt");
    const bool bCopying = WaitUntilPromptly([&] { return !copies().empty(); }, std::chrono::seconds(20));
    ::kill(nProgram, SIGKILL);
    (void)ProgramExitCode(nProgram);
    ASSERT_TRUE(bCopying) << "the tag write made no copy";
    ASSERT_FALSE(copies().empty()) << "the write ended before the kill";

    const size_t nMark = ProgramLogMark();
    const pid_t nNext = StartProgram({});
    ASSERT_GT(nNext, 0);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "CAutomationServer::Start\tListening at"));
    EXPECT_TRUE(copies().empty()) << "the killed write's copy stayed";
    EXPECT_EQ(EndProgram(nNext), 0);
    for (const fs::path& own : aOwn)
        EXPECT_EQ(ReadTextFile(own), "mine") << own;
    EXPECT_EQ(ReadTagLibValues(song, "TITLE"), std::vector<std::string>{SongTitle(0)});
    EXPECT_EQ(fs::file_size(song), TaggedFlacBytes(SongTitle(0), "Band", "Old").size() + kAudioBytes)
        << "the song was not left whole";
}

// The folder renamed away while the program runs, as a disk unmounted takes it away: the edit
// after it is kept from a folder that is not the library's, the end tells so with the exit
// code of a save that failed, and the library renamed away is left as it was.
TEST_F(SavedEditProcessTest, AnEditAfterTheLibraryFolderWentAwayIsNotSavedIntoAnotherFolder)
{
    MakeSongs();
    const pid_t nImport = StartProgram({"/SilentImport", (HomePath() / "music").string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(ProgramExitCode(nImport), 0);
    SProgramStart start;
    start.errorFile = HomePath() / "stderr.txt";
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    ASSERT_TRUE(WaitForProgramLog("CAutomationServer::Start\tListening at"));
    const fs::path moved = HomePath() / "data" / "Library (moved away)";
    fs::rename(LibraryFolder(), moved);
    const std::map<std::string, std::string> mapBefore = FolderFiles(moved);
    ASSERT_EQ(RunStatements(SetStatements(1, "Album", "New"), HomePath() / "command.txt"), 0)
        << ReadTextFile(HomePath() / "command.txt");

    EXPECT_EQ(EndProgram(nProgram), kCommandLineExitNotSaved);
    const std::string strError = ReadTextFile(start.errorFile);
    EXPECT_NE(strError.find("The library could not be saved in " + LibraryFolder().string() +
                            "/: the folder is gone, or another folder stands in its place"),
              std::string::npos)
        << strError;
    EXPECT_EQ(FolderFiles(moved), mapBefore);
    EXPECT_FALSE(fs::exists(LibraryFolder() / "mediafiles.zrd"));
    EXPECT_FALSE(fs::exists(LibraryFolder() / MakeStoreFileName(u"Album").ToUtf8()));
}

} // namespace
