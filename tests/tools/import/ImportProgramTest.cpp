// The built program imports from its command line: "/SilentImport <folder>" ends with every
// file in the library, also when a first run was killed half way.

#include <signal.h>
#include <sys/wait.h>

#include <set>

#include "app/startup/AppCommandLineActions.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFileMap.h"
#include "support/ProgramProcess.h"
#include "system/modules/FieldNames.h"
#include "tools/import/ImportTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Enough files that the first run saves at least once before it is killed.
constexpr int kProgramImportFiles = 2500;

class ImportProgramTest : public CHalvoraTest {
protected:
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

} // namespace
