/*
 * Tests copying, moving and deleting the disk files behind library records, using real files in
 * the test's home folder. A move goes through planning, running, collecting errors and then
 * renaming the records, in that order, because each step reads what the one before left in the
 * transfers. CopyOrMoveToChosenFolder puts a folder question in front of such a transfer, and
 * DeleteListFiles asks for the kind of deletion. Callbacks stand in for the user, and the tests
 * look at both the disk and the records afterwards.
 */
#include "ui/framework/filelist/FileOperations.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "system/files/Trash.h"
#include "system/settings/Preferences.h"
#include "system/tools/Dialogs.h"

namespace {

namespace fs = std::filesystem;

class FileOpsTestFixture : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        fs::create_directories(HomePath() / "Library");
        fs::create_directories(HomePath() / "music");
        m_spDatabase = std::make_unique<HVDB>(u"Test", CWString::FromUtf8((HomePath() / "Library").string() + "/"));
        m_spDatabase->SetMergeBuiltInFields(false);
        // The code under test finds a record's disk file through this field, so the fixture
        // defines it as a path.
        auto* pField = new CLibraryField(m_spDatabase.get());
        pField->m_strName = pField->m_strDisplayName = u"Filename";
        pField->m_nDataType = TypePath;
        m_spDatabase->GetFieldArray()->AddField(pField, MergeNone);
    }
    void TearDown() override
    {
        m_spDatabase.reset();
        CHalvoraTest::TearDown();
    }

    fs::path Music(const std::string& strName) const { return HomePath() / "music" / strName; }
    static CWString Text(const fs::path& path) { return CWString::FromUtf8(path.string()); }
    // Creates missing parent folders and replaces old content. The temporary stream closes at the
    // end of the statement, so the bytes can be read back at once.
    static void Write(const fs::path& path, const std::string& strContent)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << strContent;
    }
    // A file that cannot be opened reads as an empty string, so comparing with non-empty content
    // also proves that the file exists.
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A library record of a new disk file with that content.
    CMediaFile* AddFile(const std::string& strName, const std::string& strContent)
    {
        Write(Music(strName), strContent);
        CMediaFile* pFile = m_spDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetString(u"Filename", Text(Music(strName)), false);
        return pFile;
    }
    CMediaInfoArray List(std::initializer_list<CMediaFile*> apFiles)
    {
        CMediaInfoArray list(m_spDatabase.get());
        for (CMediaFile* pFile : apFiles)
            list.Append(pFile->GetKey());
        return list;
    }
    // Sorted because a directory iterator promises no order. Names starting with a dot are listed
    // too, so a leftover temporary file shows up.
    static std::vector<std::string> Names(const fs::path& folder)
    {
        std::vector<std::string> aNames;
        for (const auto& entry : fs::directory_iterator(folder))
            aNames.push_back(entry.path().filename().string());
        std::sort(aNames.begin(), aNames.end());
        return aNames;
    }

    std::unique_ptr<HVDB> m_spDatabase;
};

TEST_F(FileOpsTestFixture, AnExistingTargetIsReplacedOnlyWhenTheUserSaysSo)
{
    struct SCase {
        EDiskTransferKind eKind;
        int nAnswer; // -1 nobody to ask, 0 no, 1 yes
        const char* szTarget;
        bool bSourceStays;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {EDiskTransferKind::Copy, -1, "old", true, "a copy without an asker keeps the target"},
        {EDiskTransferKind::Copy, 0, "old", true, "a copy the user refused keeps the target"},
        {EDiskTransferKind::Copy, 1, "new", true, "a copy the user allowed replaces it"},
        {EDiskTransferKind::Move, -1, "old", true, "a move without an asker keeps both"},
        {EDiskTransferKind::Move, 0, "old", true, "a move the user refused keeps both"},
        {EDiskTransferKind::Move, 1, "new", false, "a move the user allowed replaces it"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const fs::path source = Music("a.mp3");
        const fs::path target = HomePath() / "out" / "a.mp3";
        // Written again for each case, since a move that succeeded has taken the source away.
        Write(source, "new");
        Write(target, "old");
        int nAsked = 0;
        // Left empty for -1, which is how a caller says that there is nobody to ask.
        AskReplaceFile fnAsk;
        if (c.nAnswer >= 0) {
            fnAsk = [&](const CWString& strTarget) {
                ++nAsked;
                EXPECT_EQ(Text(target), strTarget);
                return c.nAnswer == 1;
            };
        }
        const CResult<void> result = TransferDiskFile(Text(source), Text(target), c.eKind, fnAsk);
        // Both a refusal and a missing asker give a result that is not ok; only an answer of yes
        // does the transfer.
        EXPECT_EQ(c.nAnswer == 1, result.IsOk());
        EXPECT_EQ(c.nAnswer >= 0 ? 1 : 0, nAsked);
        EXPECT_EQ(c.szTarget, Read(target));
        EXPECT_EQ(c.bSourceStays, fs::exists(source));
        // Nothing half-made is left beside the target.
        EXPECT_EQ(std::vector<std::string>{"a.mp3"}, Names(HomePath() / "out"));
        // The next case must start from a folder that holds nothing but its own "old" target.
        fs::remove_all(HomePath() / "out");
    }
}

TEST_F(FileOpsTestFixture, ACopyLandsWholeUnderItsNameAndLeavesNoTemporaryFile)
{
    // The 17 extra bytes make 3145745, which is no multiple of a usual buffer size, so a lost last
    // piece would show in the comparison.
    const std::string strContent(3 * 1024 * 1024 + 17, 'x');
    const fs::path source = Music("big.flac");
    Write(source, strContent);
    // A leftover of an earlier run under the first temporary name is neither used nor removed.
    const fs::path squatter = HomePath() / "out" / (".big.flac.partial-" + std::to_string(::getpid()) + "-0");
    Write(squatter, "leftover");

    // No asker is needed, because nothing is named big.flac in the target folder yet.
    ASSERT_TRUE(TransferDiskFile(Text(source), Text(HomePath() / "out" / "big.flac"), EDiskTransferKind::Copy, {}));
    EXPECT_EQ(strContent, Read(HomePath() / "out" / "big.flac"));
    EXPECT_EQ("leftover", Read(squatter));
    // The two names are the leftover and the finished copy; a third would be a temporary file of
    // this run.
    EXPECT_EQ(2u, Names(HomePath() / "out").size());
}

TEST_F(FileOpsTestFixture, AfterAMoveOnlyTheMovedFilesTakeTheirNewNames)
{
    CMediaFile* pMoved = AddFile("one.mp3", "1");
    CMediaFile* pRefused = AddFile("two.mp3", "2");
    // This record points to a file that was never written, so the plan holds two transfers for
    // three records.
    CMediaFile* pMissing = m_spDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    pMissing->SetString(u"Filename", Text(Music("gone.mp3")), false);
    // Occupies the target name of two.mp3, so that this move has to ask and can be refused.
    Write(HomePath() / "out" / "two.mp3", "theirs");

    std::vector<SDiskTransfer> aTransfers = PlanDiskTransfers(List({pMoved, pRefused, pMissing}),
                                                              Text(HomePath() / "out"));
    ASSERT_EQ(2u, aTransfers.size()) << "a record without a disk file is not moved";
    // Only one.mp3 counts as done: its target is free, while the callback refuses to replace
    // two.mp3.
    EXPECT_EQ(1, RunDiskTransfers(aTransfers, EDiskTransferKind::Move, [](const CWString&) { return false; }));
    EXPECT_TRUE(CollectTransferErrors(aTransfers).IsEmpty()) << "a refused replacement is not an error";
    // Runs after the transfers because it renames only the records whose files really moved. It
    // returns the folders that received files, here one, with a slash at the end.
    const CWStringArray aFolders = ApplyMovedFileNames(m_spDatabase.get(), aTransfers);

    EXPECT_EQ(Text(HomePath() / "out" / "one.mp3"), pMoved->GetString(u"Filename"));
    EXPECT_EQ(Text(Music("two.mp3")), pRefused->GetString(u"Filename"));
    EXPECT_EQ("theirs", Read(HomePath() / "out" / "two.mp3"));
    ASSERT_EQ(1, aFolders.GetCount());
    EXPECT_EQ(Text(HomePath() / "out") + u"/", aFolders[0]);
}

TEST_F(FileOpsTestFixture, CopyAndMoveGoToTheChosenFolderWhichIsRememberedForNextTime)
{
    ASSERT_TRUE(OpenPreferencesKey());
    // Seeds the remembered folder, so the first question can be seen to start from it.
    g_PreferencesKey.WriteString(kLastMoveFolderPreference, u"/last/");
    CMediaFile* pFile = AddFile("song.mp3", "s");
    std::vector<SFileDialogRequest> aRequests;
    // Answers in place of the folder dialog and keeps each request for the checks. It stays
    // installed until it is replaced, and it refers to local variables, so it is cleared at the
    // end of the test.
    SetFileDialogResponder([&](const SFileDialogRequest& request) {
        aRequests.push_back(request);
        return SFileDialogAnswer{true, {std::u16string(Text(HomePath() / "chosen").View())}};
    });
    std::vector<CWStringArray> aAdded;
    const auto fnAdd = [&](const CWStringArray& aFolders) { aAdded.push_back(aFolders); };

    SCopyOrMoveResult result = CopyOrMoveToChosenFolder(List({pFile}), EDiskTransferKind::Copy, nullptr, {}, fnAdd);
    EXPECT_TRUE(result.m_bRan);
    EXPECT_EQ(1, result.m_nDone);
    ASSERT_EQ(1u, aRequests.size());
    EXPECT_EQ(u"Select where to copy disk files.", aRequests[0].m_strTitle);
    EXPECT_EQ(u"/last/", aRequests[0].m_strFolder);
    // The answer has replaced "/last/" in the preferences, so the next question can start there.
    EXPECT_EQ(Text(HomePath() / "chosen"), g_PreferencesKey.ReadString(kLastMoveFolderPreference));
    EXPECT_TRUE(aAdded.empty()) << "a copy keeps the records where they are";
    EXPECT_EQ(Text(Music("song.mp3")), pFile->GetString(u"Filename"));

    // The copy would otherwise stand in the way of the move: with no asker given, an existing
    // target is kept and the file would not move.
    fs::remove(HomePath() / "chosen" / "song.mp3");
    result = CopyOrMoveToChosenFolder(List({pFile}), EDiskTransferKind::Move, nullptr, {}, fnAdd);
    EXPECT_EQ(u"Select where to move disk files.", aRequests.back().m_strTitle);
    EXPECT_EQ(Text(HomePath() / "chosen" / "song.mp3"), pFile->GetString(u"Filename"));
    ASSERT_EQ(1u, aAdded.size());
    // The folder is reported with a slash at the end, although the dialog's answer had none.
    EXPECT_EQ(Text(HomePath() / "chosen") + u"/", aAdded[0][0]);

    // An empty list returns before the dialog is reached, so the number of requests stays at the
    // two made above.
    EXPECT_FALSE(CopyOrMoveToChosenFolder(List({}), EDiskTransferKind::Copy, nullptr, {}, fnAdd).m_bRan);
    EXPECT_EQ(2u, aRequests.size()) << "no files, no question";
    SetFileDialogResponder({});
    ClosePreferencesKey();
}

TEST_F(FileOpsTestFixture, DeleteRemovesOnlyTheListedFilesAfterTheQuestion)
{
    struct SCase {
        int nMode; // -1: the user cancels
        bool bRecordsGo;
        bool bFilesGo;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {-1, false, false, "a cancelled question changes nothing"},
        {kDeleteFilesLibraryOnly, true, false, "library only keeps the disk files"},
        {kDeleteFilesFromDisk, true, true, "from the disk deletes the files"},
        {kDeleteFilesToTrash, true, true, "the trash takes the files"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaFile* pChosen = AddFile("chosen.mp3", "c");
        CMediaFile* pOther = AddFile("other.mp3", "o");
        // The keys are noted before the deletion, because a record's pointer may no longer be
        // valid once the record has gone.
        const int nChosen = pChosen->GetKey();
        const int nOther = pOther->GetKey();
        int nAsked = 0;
        const SListDeleteResult result = DeleteListFiles(
            List({pChosen}), nullptr, [&](const SDeleteFilesRequest& request, SDeleteFilesAnswer& answer) {
                ++nAsked;
                EXPECT_EQ(1, request.m_nFileCount);
                answer.m_nMode = c.nMode;
                // A return of false is the user's cancel, which happens only for the mode -1.
                return c.nMode >= 0;
            });
        EXPECT_EQ(1, nAsked);
        EXPECT_EQ(c.nMode < 0, result.m_bCancelled);
        EXPECT_TRUE(result.m_aErrors.IsEmpty());
        EXPECT_EQ(c.bRecordsGo ? std::vector<int>{nChosen} : std::vector<int>{}, result.m_anRemovedKeys);
        EXPECT_EQ(c.bFilesGo, !fs::exists(Music("chosen.mp3")));
        EXPECT_TRUE(fs::exists(Music("other.mp3")));
        // The untouched record is looked up again by key, which also shows that the library still
        // holds it.
        CMediaFile* pStillOther = m_spDatabase->GetFileMap()->GetFile(nOther);
        ASSERT_NE(nullptr, pStillOther);
        EXPECT_TRUE(pStillOther->GetSavedFlags() & kSavedInLibrary);
        // Clears the disk files for the next case; AddFile makes the folder again when it writes.
        fs::remove_all(HomePath() / "music");
    }
}

TEST_F(FileOpsTestFixture, ADiskFileThatCannotGoIsReportedAndItsRecordStays)
{
    CMediaFile* pFile = AddFile("kept.mp3", "k");
    const int nKey = pFile->GetKey();
    // A plain file where the trash keeps its files: nothing can be moved there.
    Write(fs::path(GetTrashFolder().ToUtf8()) / "files", "in the way");

    const SListDeleteResult result = DeleteListFiles(List({pFile}), nullptr,
                                                     [](const SDeleteFilesRequest&, SDeleteFilesAnswer& answer) {
                                                         answer.m_nMode = kDeleteFilesToTrash;
                                                         return true;
                                                     });
    // The key is not listed as removed, since the record may go only together with its disk file.
    // A record deleted on its own would leave the file on disk without an entry in the library.
    EXPECT_TRUE(result.m_anRemovedKeys.empty());
    ASSERT_EQ(1, result.m_aErrors.GetCount());
    // The error text has to name the file, so the user can tell which one stayed.
    EXPECT_NE(-1, result.m_aErrors[0].Find(u"kept.mp3"));
    EXPECT_TRUE(fs::exists(Music("kept.mp3")));
    CMediaFile* pStill = m_spDatabase->GetFileMap()->GetFile(nKey);
    ASSERT_NE(nullptr, pStill);
    // Finding the record is not enough: it must also still be flagged as saved in the library.
    EXPECT_TRUE(pStill->GetSavedFlags() & kSavedInLibrary);
}

} // namespace
