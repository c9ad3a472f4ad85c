// The built program on a library cut short, run headless and ended as a session ends: the
// library it saves on the way out has lost no record, and tells of the damage at the next load.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/startup/AppCommandLineActions.h"
#include "app/startup/SingleInstance.h"
#include "library/root/HVDB.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/ipc/PostString.h"
#include "system/log/DebugLog.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecords = 16;

class DamagedLibraryProcessTest : public CHalvoraTest {
protected:
    fs::path Library() const { return HomePath() / "data" / "Library"; }
    CWString LibraryFolder() const { return CWString::FromUtf8(Library().string() + "/"); }

    // A library with the program's fields, whose file names are built from artist and album.
    void BuildLibrary()
    {
        fs::create_directories(Library());
        HVDB library(kDefaultLibraryName, LibraryFolder());
        ASSERT_TRUE(library.Load());
        for (int i = 1; i <= kRecords; ++i) {
            const CWString strAlbum = CWString::FormatNew(u"Record %d", i % 4);
            const CWString strName = CWString::FormatNew(u"Song %d", i);
            const CWString strFile = CWString::FormatNew(u"/music/Band/%s/%s.mp3", strAlbum, strName);
            CMediaFile* pRecord = library.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            pRecord->SetString(u"Filename", strFile, false);
            pRecord->SetString(u"Name", strName, false);
            pRecord->SetString(u"Artist", u"Band", false);
            pRecord->SetString(u"Album", strAlbum, false);
            m_mapNames[pRecord->GetKey()] = strFile;
        }
        ASSERT_TRUE(library.Save(false, true));
    }

    // Drops the end of the file: a third of it, or the bytes given.
    static void Cut(const fs::path& path, size_t nDrop = 0)
    {
        const std::string strBytes = ReadTextFile(path);
        ASSERT_GT(strBytes.size(), nDrop) << path;
        const size_t nKeep = strBytes.size() - (nDrop > 0 ? nDrop : strBytes.size() / 3);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << strBytes.substr(0, nKeep);
    }

    // Started without arguments, left to load, then ended as a session's end ends it.
    static void RunProgram()
    {
        const pid_t nProgram = StartProgram({});
        ASSERT_GT(nProgram, 0);
        ASSERT_TRUE(WaitUntil([] { return CPostString::IsReceiverRunning(GetSecondInstanceChannelName()); }));
        EXPECT_EQ(EndProgram(nProgram), 0);
    }

    std::map<int, CWString> m_mapNames; // as saved, by key
};

TEST_F(DamagedLibraryProcessTest, ACutAlbumStoreLosesNoRecordAndStaysMarked)
{
    BuildLibrary();
    const fs::path albumStore = Library() / MakeStoreFileName(u"Album").ToUtf8();
    Cut(albumStore);
    const std::string strCut = ReadTextFile(albumStore);
    RunProgram();

    EXPECT_NE(ReadTextFile(GetLogFilePath().ToUtf8()).find("Damaged file: " + albumStore.string()), std::string::npos);
    EXPECT_EQ(ReadTextFile(albumStore.string() + ".damaged"), strCut);
    HVDB library(kDefaultLibraryName, LibraryFolder());
    ASSERT_TRUE(library.Load());
    EXPECT_EQ(library.GetFileMap()->GetCount(), kRecords);
    int nMarked = 0;
    for (const auto& [nKey, strName] : m_mapNames) {
        SCOPED_TRACE(nKey);
        CMediaFile* pRecord = library.GetFileMap()->GetFile(nKey);
        ASSERT_NE(pRecord, nullptr);
        const CWString strRead = pRecord->GetString(u"Filename");
        if (strRead.Find(u"/music/Band/<damaged Album>/") == 0)
            ++nMarked;
        else
            EXPECT_EQ(strRead, strName);
    }
    EXPECT_GT(nMarked, 0);
    ASSERT_EQ(library.GetDamagedFiles().size(), 1u);
    EXPECT_EQ(library.GetDamagedFiles()[0].m_strPath.ToUtf8(), albumStore.string());
}

TEST_F(DamagedLibraryProcessTest, ALibraryFileReadInPartIsNotWrittenOverByAHeadlessRun)
{
    BuildLibrary();
    std::map<fs::path, std::string> mapBefore;
    // Inside the records at its end (12 bytes each): five of them are not read.
    Cut(Library() / "mediafiles.zrd", 12 * 4 + 3);
    for (const auto& entry : fs::directory_iterator(Library())) {
        if (entry.path().filename().string().starts_with("field (") || entry.path().filename() == "mediafiles.zrd")
            mapBefore[entry.path()] = ReadTextFile(entry.path());
    }
    RunProgram();

    // Read in part, not refused whole: the records before the cut are the library for the run.
    EXPECT_NE(
        ReadTextFile(GetLogFilePath().ToUtf8())
            .find("Damaged file: " + (Library() / "mediafiles.zrd").string() + "; not read: 5 files of the library"),
        std::string::npos);
    for (const auto& [path, strBytes] : mapBefore)
        EXPECT_EQ(ReadTextFile(path), strBytes) << path;
}

} // namespace
