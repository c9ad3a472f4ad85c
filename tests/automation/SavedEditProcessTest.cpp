// The built program edits six songs through automation and saves its library while the songs
// are locked, so the tag queue cannot write them; then it is killed. The next run imports the
// folder, which reads the songs' tags again, and the run after that finds the files free: every
// edited value stands in the library throughout, and the files get the edit. An edit made after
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

class SavedEditProcessTest : public CHalvoraTest {
protected:
    fs::path Library() const { return HomePath() / "data" / "Library"; }
    fs::path Song(int n) const { return HomePath() / "music" / ("song" + std::to_string(n) + ".mp3"); }

    void MakeSongs()
    {
        fs::create_directories(HomePath() / "music");
        for (int n = 0; n < kEditedSongs; ++n)
            std::ofstream(Song(n), std::ios::binary) << TaggedMp3Bytes("Song" + std::to_string(n), "Band", "Old");
    }
    // The songs locked as another program locks a file it writes: the tag queue waits.
    void LockSongs()
    {
        for (int n = 0; n < kEditedSongs; ++n) {
            m_aLocks.emplace_back(::open(Song(n).c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(m_aLocks.back().Get(), LOCK_SH), 0);
        }
    }
    // The albums the library holds for the songs, by song.
    std::vector<std::string> LibraryAlbums() const
    {
        HVDB library(kDefaultLibraryName, CWString::FromUtf8(Library().string() + "/"));
        std::vector<std::string> aAlbums;
        if (!library.Load())
            return aAlbums;
        for (int n = 0; n < kEditedSongs; ++n) {
            CMediaFile* pRecord = library.GetFileMap()->FindFileByFilename(CWString::FromUtf8(Song(n).string()),
                                                                           kSavedInLibrary);
            aAlbums.push_back(pRecord ? pRecord->GetString(u"Album").ToUtf8() : "<no record>");
        }
        return aAlbums;
    }
    bool FilesHaveAlbum(const std::string& strAlbum) const
    {
        for (int n = 0; n < kEditedSongs; ++n) {
            if (ReadTagLibValues(Song(n), "ALBUM") != std::vector<std::string>{strAlbum})
                return false;
        }
        return true;
    }

    std::vector<CFileDescriptor> m_aLocks;
};

TEST_F(SavedEditProcessTest, AnEditSavedBeforeItsTagsWereWrittenStandsAfterAKillAndReachesTheFiles)
{
    MakeSongs();
    const pid_t nImport = StartProgram({"/SilentImport", (HomePath() / "music").string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(ProgramExitCode(nImport), 0);
    LockSongs();

    const pid_t nProgram = StartProgram({});
    ASSERT_GT(nProgram, 0);
    ASSERT_TRUE(WaitForProgramLog("CAutomationServer::Start\tListening at"));
    std::vector<std::string> aStatements;
    for (int n = 0; n < kEditedSongs; ++n)
        aStatements.push_back("Search(\"[Name]=Song" + std::to_string(n) + "\").GetFile(0).Set(\"Album\",\"New\")");
    ASSERT_EQ(RunStatements(aStatements, HomePath() / "command.txt"), 0) << ReadTextFile(HomePath() / "command.txt");
    // An import handed over saves the library when it is done.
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
    EXPECT_EQ(ReadTagLibValues(Song(0), "TITLE"), std::vector<std::string>{"Song0"});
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
    fs::rename(Library(), moved);
    const std::map<std::string, std::string> mapBefore = FolderFiles(moved);
    ASSERT_EQ(RunStatements({"Search(\"[Name]=Song0\").GetFile(0).Set(\"Album\",\"New\")"}, HomePath() / "command.txt"),
              0)
        << ReadTextFile(HomePath() / "command.txt");

    EXPECT_EQ(EndProgram(nProgram), kCommandLineExitNotSaved);
    const std::string strError = ReadTextFile(start.errorFile);
    EXPECT_NE(strError.find("The library could not be saved in " + Library().string() +
                            "/: the folder is gone, or another folder stands in its place"),
              std::string::npos)
        << strError;
    EXPECT_EQ(FolderFiles(moved), mapBefore);
    EXPECT_FALSE(fs::exists(Library() / "mediafiles.zrd"));
    EXPECT_FALSE(fs::exists(Library() / MakeStoreFileName(u"Album").ToUtf8()));
}

} // namespace
