// Change groups (confirmation, refusal, history, undo and redo) and the housekeeping that
// follows kept changes (tagging errors, empty folders).

#include <filesystem>
#include <fstream>
#include <thread>

#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "platform/base/ThreadId.h"
#include "system/folders/ProcessInfo.h"
#include "system/tools/MessageBox.h"

namespace {

namespace fs = std::filesystem;

// Drives CMediaFileMap's change groups from BeginChangeGroup through notified SetString calls to
// ConfirmChangeGroup, then on to undo and redo. Confirmation may ask the user, so the fixture
// installs a responder that records each message box and answers with m_nAnswer; the tests check
// the recorded text and how often a question came. It also registers the test's thread as the main
// thread, because the housekeeping that reports tagging errors runs there. The last tests feed
// that housekeeping directly with errors and folders.
class CChangeGroupTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        // Makes Artist a field whose change leads to a tag write, which the tests observe through
        // GetPendingTagWrite.
        AddField(u"Artist")->m_bSavedInTag = true;
        // The id belongs to a process-wide object, so the old one is kept for TearDown to put
        // back.
        m_nOldMainThread = CProcessInfo::Instance().GetMainThreadId();
        CProcessInfo::Instance().SetMainThreadId(GetCurrentThreadId());
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aRequests.push_back(request);
            SMessageBoxAnswer answer;
            // Read when the box is raised and not when the responder is installed, so a test can
            // change its answer between two questions.
            answer.m_nResult = m_nAnswer;
            return answer;
        });
    }
    void TearDown() override
    {
        // The responder holds this fixture's address and must be gone before the fixture is.
        SetMessageBoxResponder({});
        CProcessInfo::Instance().SetMainThreadId(m_nOldMainThread);
        CLibraryTest::TearDown();
    }

    // Records whose Artist is "Old <i>".
    std::vector<CMediaFile*> AddRecords(int nCount)
    {
        std::vector<CMediaFile*> apRecords;
        for (int i = 0; i < nCount; ++i) {
            apRecords.push_back(AddRecord());
            apRecords.back()->SetString(u"Artist", CWString::FormatNew(u"Old %d", i), false);
        }
        return apRecords;
    }

    // One confirmed group that sets every record's Artist to the text.
    bool ChangeArtists(const std::vector<CMediaFile*>& apRecords, const CWString& strArtist, int nThreshold = 100)
    {
        // EXPECT and not ASSERT, because the helper returns a value.
        EXPECT_TRUE(FileMap().BeginChangeGroup());
        for (CMediaFile* pRecord : apRecords)
            pRecord->SetString(u"Artist", strArtist, true);
        // True when the changes are kept. A refused group and an empty one both give false.
        return FileMap().ConfirmChangeGroup(nThreshold);
    }

    // The boxes raised so far, oldest first. It is not cleared between steps, so the counts in a
    // test add up.
    std::vector<SMessageBoxRequest> m_aRequests;
    int m_nAnswer = IDYES;

private:
    DWORD m_nOldMainThread = 0;
};

TEST_F(CChangeGroupTest, OnlyOneGroupIsOpenAtATime)
{
    EXPECT_TRUE(FileMap().BeginChangeGroup());
    EXPECT_TRUE(FileMap().IsChangeGroupOpen());
    EXPECT_FALSE(FileMap().BeginChangeGroup());
    // The open group already counts as part of the history, before it holds a change.
    EXPECT_EQ(1, FileMap().GetHistoryCount());
    EXPECT_FALSE(FileMap().ConfirmChangeGroup(100)) << "an empty group is dropped";
    EXPECT_EQ(0, FileMap().GetHistoryCount());
    EXPECT_FALSE(FileMap().ConfirmChangeGroup(100)) << "no group is open";
}

TEST_F(CChangeGroupTest, AnotherThreadsChangesBypassTheGroupThread)
{
    std::vector<CMediaFile*> apRecords = AddRecords(2);
    ASSERT_TRUE(FileMap().BeginChangeGroup());
    // The group belongs to the thread that opened it. This thread can neither open another one nor
    // add to it, so its change takes effect directly.
    std::thread other([&] {
        EXPECT_FALSE(FileMap().BeginChangeGroup());
        apRecords[1]->SetString(u"Artist", u"Other Thread", true);
    });
    other.join();
    ASSERT_NE(nullptr, apRecords[1]->GetPendingTagWrite()) << "handled at once, not recorded";
    apRecords[0]->SetString(u"Artist", u"Owner", true);
    EXPECT_EQ(nullptr, apRecords[0]->GetPendingTagWrite()) << "recorded: handled at confirmation";
    EXPECT_TRUE(FileMap().ConfirmChangeGroup(100));
    // Marked at confirmation and handed to the tag saver, which has nothing to write for a
    // record without a file: the marker is dropped.
    EXPECT_EQ(nullptr, apRecords[0]->GetPendingTagWrite());
    // Takes back the owner's change alone; the other thread's value was not in the group and
    // stays.
    FileMap().UndoChangeGroup();
    EXPECT_EQ(CWString(u"Old 0"), apRecords[0]->GetString(u"Artist"));
    EXPECT_EQ(CWString(u"Other Thread"), apRecords[1]->GetString(u"Artist"));
}

TEST_F(CChangeGroupTest, ManyFilesAskOnceWithBothNotes)
{
    // 150 files lie above the default threshold of 100, and the default answer is Yes.
    EXPECT_TRUE(ChangeArtists(AddRecords(150), u"New"));
    ASSERT_EQ(1u, m_aRequests.size());
    const SMessageBoxRequest& request = m_aRequests[0];
    EXPECT_EQ(u"Confirm Library Changes", request.m_strCaption);
    EXPECT_EQ(MB_YESNO, request.m_nButtonSet);
    EXPECT_EQ(IDYES, request.m_nDefaultResult);
    // Compared as a whole, which works because a single field was modified and the list has one
    // possible form.
    EXPECT_EQ(u"Changes have been made to 150 files. (modified fields: Artist)"
              u"\r\n\r\nAre you sure you want to keep these changes?\r\n"
              u"\r\nNOTE: Updating tag information for this many files could take a long time.",
              request.m_strText);
}

TEST_F(CChangeGroupTest, ManyFilesWithARenameAskWithBothNotes)
{
    std::vector<CMediaFile*> apRecords = AddRecords(150);
    ASSERT_TRUE(FileMap().BeginChangeGroup());
    for (CMediaFile* pRecord : apRecords)
        pRecord->SetString(u"Artist", u"New", true);
    // One rename among the 150 files is enough to bring in the note about moving files.
    apRecords[0]->SetString(u"Filename", u"/music/a.mp3", true);
    EXPECT_TRUE(FileMap().ConfirmChangeGroup(100));
    ASSERT_EQ(1u, m_aRequests.size());
    // Just the end is compared, starting at the bracket that closes the field list, as the order
    // of the two field names is not fixed.
    const std::u16string strEnd = u")\r\n\r\nAre you sure you want to keep these changes?\r\n"
                                  u"\r\nNOTE: Changing filenames will move disk files to the new location."
                                  u"\r\nNOTE: Updating tag information for this many files could take a long time.";
    const std::u16string& strText = m_aRequests[0].m_strText;
    // Must come first: with a shorter text the subtraction below would wrap round and substr would
    // throw.
    ASSERT_GE(strText.size(), strEnd.size());
    EXPECT_EQ(strEnd, strText.substr(strText.size() - strEnd.size()));
}

TEST_F(CChangeGroupTest, RenamingTwoFilesAsksWithTheMoveNote)
{
    std::vector<CMediaFile*> apRecords = AddRecords(2);
    ASSERT_TRUE(FileMap().BeginChangeGroup());
    apRecords[0]->SetString(u"Filename", u"/music/a.mp3", true);
    apRecords[1]->SetString(u"Filename", u"/music/b.mp3", true);
    apRecords[1]->SetString(u"Artist", u"Abba", true);
    // Two files are far below the threshold of 100. The question comes from the renames, of which
    // two are enough and one is not.
    EXPECT_TRUE(FileMap().ConfirmChangeGroup(100));
    ASSERT_EQ(1u, m_aRequests.size());
    const std::u16string& strText = m_aRequests[0].m_strText;
    EXPECT_EQ(0u, strText.find(u"Changes have been made to 2 files. (modified fields: "));
    EXPECT_NE(std::u16string::npos, strText.find(u"Filename"));
    EXPECT_NE(std::u16string::npos, strText.find(u"Artist"));
    EXPECT_NE(std::u16string::npos,
              strText.find(u"\r\nNOTE: Changing filenames will move disk files to the new location."));
    // The note about slow tag writing is left out for so few files, although Artist changed too.
    EXPECT_EQ(std::u16string::npos, strText.find(u"this many files"));
}

TEST_F(CChangeGroupTest, MixedChangesAreSummedUpAndHandledFieldByField)
{
    std::vector<CMediaFile*> apRecords = AddRecords(2);
    // Cleared so that the flag found at the end must come from this group.
    MFDB().SetAlbumAnalysisPending(false);
    ASSERT_TRUE(FileMap().BeginChangeGroup());
    // A run of one field broken by another, and a file met again after the other file.
    apRecords[0]->SetString(u"Name", u"One", true);
    apRecords[1]->SetString(u"Name", u"Two", true);
    apRecords[0]->SetString(u"Artist", u"Abba", true);
    apRecords[1]->SetString(u"Name", u"Three", true);
    // Four changes but two files, and it is files that are compared with the threshold: 2 is above
    // 1, so the user is asked.
    EXPECT_TRUE(FileMap().ConfirmChangeGroup(1));
    ASSERT_EQ(1u, m_aRequests.size());
    const std::u16string& strText = m_aRequests[0].m_strText;
    const std::u16string strStart = u"Changes have been made to 2 files. (modified fields: ";
    ASSERT_EQ(0u, strText.find(strStart));
    // Cuts out what stands between the opening text and the first closing bracket. Either order of
    // the two names is accepted.
    const std::u16string strFields = strText.substr(strStart.size(), strText.find(u')') - strStart.size());
    EXPECT_TRUE(strFields == u"Name, Artist" || strFields == u"Artist, Name") << CWString(strFields).ToUtf8();
    EXPECT_TRUE(MFDB().IsAlbumAnalysisPending()) << "the Artist change between the Name changes";
}

TEST_F(CChangeGroupTest, SmallGroupsAndNegativeThresholdsNeverAsk)
{
    std::vector<CMediaFile*> apRecords = AddRecords(3);
    ASSERT_TRUE(FileMap().BeginChangeGroup());
    apRecords[0]->SetString(u"Filename", u"/music/a.mp3", true);
    EXPECT_TRUE(FileMap().ConfirmChangeGroup(100)) << "one renamed file";
    // Three files against a threshold of two raise the one box of this test. The rename before it
    // and the threshold of -1 after it add none.
    EXPECT_TRUE(ChangeArtists(apRecords, u"New", 2));
    EXPECT_EQ(1u, m_aRequests.size()) << "three files above a threshold of two";
    EXPECT_TRUE(ChangeArtists(apRecords, u"Newer", -1));
    EXPECT_EQ(1u, m_aRequests.size());
}

TEST_F(CChangeGroupTest, RefusalRestoresEveryValueAndTheHistory)
{
    std::vector<CMediaFile*> apRecords = AddRecords(150);
    // A kept group of one file, so that the refusal below has a value and a history entry it must
    // leave alone.
    ASSERT_TRUE(ChangeArtists({apRecords[0]}, u"Kept"));
    ASSERT_EQ(1, FileMap().GetHistoryCount());
    m_nAnswer = IDNO;
    ASSERT_TRUE(FileMap().BeginChangeGroup());
    for (CMediaFile* pRecord : apRecords)
        pRecord->SetString(u"Artist", u"First", true);
    apRecords[1]->SetString(u"Artist", u"Second", true); // a field changed twice in one group
    // Record 1 went from "Old 1" to "First" to "Second". Its steps have to be taken back newest
    // first; the other way round it would end at "First".
    EXPECT_FALSE(FileMap().ConfirmChangeGroup(100));
    // "Kept" and not "Old 0": a refusal goes back to the state at the start of the group, not to
    // the first value ever set.
    EXPECT_EQ(CWString(u"Kept"), apRecords[0]->GetString(u"Artist"));
    for (size_t i = 1; i < apRecords.size(); ++i)
        EXPECT_EQ(CWString::FormatNew(u"Old %d", int(i)), apRecords[i]->GetString(u"Artist"));
    EXPECT_EQ(nullptr, apRecords[1]->GetPendingTagWrite()) << "restored without notification";
    EXPECT_EQ(1, FileMap().GetHistoryCount());
    EXPECT_FALSE(FileMap().IsChangeGroupOpen());
}

TEST_F(CChangeGroupTest, KeptChangesMarkTagWritesAndEmptyTheRedoList)
{
    std::vector<CMediaFile*> apRecords = AddRecords(2);
    MFDB().SetAlbumAnalysisPending(false);
    // Without a group the marks stay (nothing flushes them); the group's are flushed at once.
    apRecords[0]->SetString(u"Artist", u"Outside", true);
    ASSERT_NE(nullptr, apRecords[0]->GetPendingTagWrite());
    EXPECT_EQ(kTagChangeOther, apRecords[0]->GetPendingTagWrite()->m_nChanges);
    // Record 0 enters the group with a mark from before. The flush after confirmation drops that
    // one too.
    ASSERT_TRUE(ChangeArtists(apRecords, u"Abba"));
    for (CMediaFile* pRecord : apRecords)
        EXPECT_EQ(nullptr, pRecord->GetPendingTagWrite()) << "not taggable: dropped by the flush";
    EXPECT_TRUE(MFDB().IsAlbumAnalysisPending());
    ASSERT_TRUE(FileMap().UndoChangeGroup());
    EXPECT_TRUE(FileMap().CanRedo());
    // A new kept group after an undo ends the chance to redo "Abba".
    ASSERT_TRUE(ChangeArtists(apRecords, u"Queen"));
    EXPECT_FALSE(FileMap().CanRedo());
}

TEST_F(CChangeGroupTest, HistoryKeepsTheNewest64Groups)
{
    std::vector<CMediaFile*> apRecords = AddRecords(1);
    for (int i = 0; i < 70; ++i)
        ASSERT_TRUE(ChangeArtists(apRecords, CWString::FormatNew(u"Take %d", i)));
    // The trimming happens when a group opens, which cuts the closed ones to 64. The new group
    // then comes on top and stays after it is confirmed, hence 65.
    EXPECT_EQ(65, FileMap().GetHistoryCount()) << "each new group drops the oldest beyond 64";
    ASSERT_TRUE(FileMap().BeginChangeGroup());
    EXPECT_EQ(65, FileMap().GetHistoryCount()) << "64 closed groups and the open one";
    // The empty group is dropped, but opening it had already trimmed the history, so the groups
    // "Take 6" to "Take 69" are left.
    EXPECT_FALSE(FileMap().ConfirmChangeGroup(100));
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(FileMap().UndoChangeGroup());
    EXPECT_FALSE(FileMap().CanUndo());
    // The 64th undo takes back "Take 6", whose old value was "Take 5". The group that set "Take 5"
    // is gone, so it cannot go further back.
    EXPECT_EQ(CWString(u"Take 5"), apRecords[0]->GetString(u"Artist")) << "older groups were dropped";
}

TEST_F(CChangeGroupTest, UndoThenRedoRoundTrips)
{
    std::vector<CMediaFile*> apRecords = AddRecords(3);
    EXPECT_FALSE(FileMap().CanUndo());
    EXPECT_TRUE(FileMap().UndoChangeGroup()) << "nothing to undo is no failure";
    ASSERT_TRUE(FileMap().BeginChangeGroup());
    // Two changes of one field in a group: undo has to end at the value before the first, "Old 0",
    // and redo at the value after the second, "B".
    apRecords[0]->SetString(u"Artist", u"A", true);
    apRecords[0]->SetString(u"Artist", u"B", true);
    apRecords[2]->SetString(u"Name", u"Song", true);
    ASSERT_TRUE(FileMap().ConfirmChangeGroup(100));
    EXPECT_TRUE(FileMap().CanUndo());

    // Removes any mark left so far, so that the one found after the undo was made by the undo.
    apRecords[0]->ClearPendingTagWrite();
    ASSERT_TRUE(FileMap().UndoChangeGroup());
    EXPECT_EQ(CWString(u"Old 0"), apRecords[0]->GetString(u"Artist"));
    EXPECT_TRUE(apRecords[2]->IsFieldEmpty(u"Name"));
    EXPECT_NE(nullptr, apRecords[0]->GetPendingTagWrite()) << "undone values are written to tags again";
    EXPECT_FALSE(FileMap().CanUndo());
    EXPECT_TRUE(FileMap().CanRedo());
    // The undone group has left the history for the redo list, and the undo opened no group of its
    // own.
    EXPECT_EQ(0, FileMap().GetHistoryCount()) << "the undo itself was not recorded";

    ASSERT_TRUE(FileMap().RedoChangeGroup());
    EXPECT_EQ(CWString(u"B"), apRecords[0]->GetString(u"Artist"));
    EXPECT_EQ(CWString(u"Song"), apRecords[2]->GetString(u"Name"));
    EXPECT_TRUE(FileMap().CanUndo());
    EXPECT_FALSE(FileMap().CanRedo());
}

TEST_F(CChangeGroupTest, ChangesOfRemovedRecordsAreSkipped)
{
    std::vector<CMediaFile*> apRecords = AddRecords(2);
    ASSERT_TRUE(ChangeArtists(apRecords, u"New"));
    // The group still holds a change for this record. Undo has to pass over it and go on to
    // restore record 0, and the test does not touch the removed record again.
    ASSERT_TRUE(FileMap().RemoveFile(apRecords[1], true));
    ASSERT_TRUE(FileMap().UndoChangeGroup());
    EXPECT_EQ(CWString(u"Old 0"), apRecords[0]->GetString(u"Artist"));
}

// ---- Housekeeping

TEST_F(CChangeGroupTest, FlushWaitsForTheOpenGroupAndRunsHousekeepingOnTheMainThreadOnly)
{
    FileMap().AddTaggingError(u"File locked: /music/a.mp3");
    ASSERT_TRUE(FileMap().BeginChangeGroup());
    // With a group open the flush gives up with false, and the waiting error is not reported.
    EXPECT_FALSE(FileMap().FlushPendingTagWrites(false, 1));
    EXPECT_TRUE(m_aRequests.empty());
    EXPECT_FALSE(FileMap().ConfirmChangeGroup(100));

    // Any other id will do: the current thread no longer counts as the main one. The flush itself
    // then succeeds, but the error stays in the list without a box.
    CProcessInfo::Instance().SetMainThreadId(GetCurrentThreadId() + 1);
    EXPECT_TRUE(FileMap().FlushPendingTagWrites(false, 1));
    EXPECT_TRUE(m_aRequests.empty());

    CProcessInfo::Instance().SetMainThreadId(GetCurrentThreadId());
    // Back on the main thread the same call reports the error that has waited since the start.
    EXPECT_TRUE(FileMap().FlushPendingTagWrites(false, 1));
    ASSERT_EQ(1u, m_aRequests.size());
    EXPECT_EQ(u"Tagging Error", m_aRequests[0].m_strCaption);
}

TEST_F(CChangeGroupTest, TaggingErrorReportKeeps31Lines)
{
    // 40 errors against room for 31: numbers 0 to 30 are listed and the remaining 9 are given as a
    // count.
    for (int i = 0; i < 40; ++i)
        FileMap().AddTaggingError(CWString::FormatNew(u"File read-only: /music/%d.mp3", i));
    FileMap().ReportTaggingErrors();
    ASSERT_EQ(1u, m_aRequests.size());
    const std::u16string& strText = m_aRequests[0].m_strText;
    const std::u16string strIntro =
        u" encountered errors while tagging and moving files. Check that the files exist, are not read-only, "
        u"and are not in use by other programs.\r\n\r\n";
    // The sentence is searched for because other text comes before it, which this test leaves
    // open.
    const size_t nIntro = strText.find(strIntro);
    ASSERT_NE(std::u16string::npos, nIntro);
    const std::u16string strLines = strText.substr(nIntro + strIntro.size());
    EXPECT_EQ(0u, strLines.find(u"File read-only: /music/0.mp3\r\n"));
    EXPECT_NE(std::u16string::npos, strLines.find(u"/music/30.mp3\r\n<... 9 more files ...>"));
    EXPECT_EQ(std::u16string::npos, strLines.find(u"/music/31.mp3"));
    size_t nBreaks = 0;
    // Continues two characters after each find, the length of the break.
    for (size_t n = strLines.find(u"\r\n"); n != std::u16string::npos; n = strLines.find(u"\r\n", n + 2))
        ++nBreaks;
    // Each of the 31 listed errors ends with a break, and the count line after them has none.
    EXPECT_EQ(31u, nBreaks) << "32 lines";

    FileMap().ReportTaggingErrors();
    EXPECT_EQ(1u, m_aRequests.size()) << "the list was emptied";
}

TEST_F(CChangeGroupTest, EmptyFoldersAreOfferedForRemoval)
{
    const fs::path pathMusic = HomePath() / "Music";
    // Three kinds of folder: one with nothing in it, one holding just Thumbs.db, which still
    // counts as empty, and one with a song. So two of the three are offered.
    fs::create_directories(pathMusic / "Empty");
    fs::create_directories(pathMusic / "Thumbs");
    std::ofstream(pathMusic / "Thumbs" / "Thumbs.db") << "x";
    fs::create_directories(pathMusic / "Full");
    std::ofstream(pathMusic / "Full" / "song.mp3") << "x";
    for (const char* szName : {"Empty", "Thumbs", "Full"})
        FileMap().AddFolderToCheck(CWString::FromUtf8((pathMusic / szName).string()));

    m_nAnswer = IDNO;
    FileMap().RemoveEmptyFolders();
    ASSERT_EQ(1u, m_aRequests.size());
    EXPECT_EQ(u"Confirm Remove Empty Folders", m_aRequests[0].m_strCaption);
    EXPECT_EQ(0u, m_aRequests[0].m_strText.find(u"Would you like the following 2 empty folders to be removed:\r\n"));
    EXPECT_NE(std::u16string::npos, m_aRequests[0].m_strText.find(u"\r\n\r\nRemove 2 empty folders?"));
    EXPECT_TRUE(fs::exists(pathMusic / "Empty"));

    // The refusal emptied the list, so the folder has to be added again. Thumbs is not, and the
    // next question accordingly names one folder.
    FileMap().AddFolderToCheck(CWString::FromUtf8((pathMusic / "Empty").string()));
    m_nAnswer = IDYES;
    FileMap().RemoveEmptyFolders();
    ASSERT_EQ(2u, m_aRequests.size());
    // For one folder the wording changes to the singular, in the opening line as well as in the
    // question.
    const std::u16string strExpected = u"Would you like the following empty folder to be removed:\r\n" +
                                       std::u16string(CWString::FromUtf8((pathMusic / "Empty").string()).View()) +
                                       u"\r\n\r\nRemove empty folder?";
    EXPECT_EQ(strExpected, m_aRequests[1].m_strText);
    EXPECT_FALSE(fs::exists(pathMusic / "Empty"));
    EXPECT_TRUE(fs::exists(pathMusic / "Full" / "song.mp3"));
}

TEST_F(CChangeGroupTest, LongFolderListsAreCut)
{
    for (int i = 0; i < 12; ++i) {
        const fs::path path = HomePath() / "Music" / std::to_string(i);
        fs::create_directories(path);
        FileMap().AddFolderToCheck(CWString::FromUtf8(path.string()));
    }
    // Keeps Music itself from being empty once the twelve folders are gone.
    std::ofstream(HomePath() / "Music" / "keep.txt") << "x";
    FileMap().RemoveEmptyFolders();
    ASSERT_EQ(1u, m_aRequests.size());
    const std::u16string& strText = m_aRequests[0].m_strText;
    EXPECT_NE(std::u16string::npos, strText.find(u"the following 12 empty folders"));
    // The line for the cut list stands in for the folders not shown, while the question still
    // gives the full number.
    EXPECT_NE(std::u16string::npos, strText.find(u"\r\n<too many items to display>\r\n\r\nRemove 12 empty folders?"));
    size_t nListed = 0;
    // Each listed path contains "/Music/" once, so the hits count the folders shown: ten of the
    // twelve.
    for (size_t n = strText.find(u"/Music/"); n != std::u16string::npos; n = strText.find(u"/Music/", n + 1))
        ++nListed;
    EXPECT_EQ(10u, nListed);
    EXPECT_FALSE(fs::exists(HomePath() / "Music" / "0"));
    EXPECT_TRUE(fs::exists(HomePath() / "Music" / "keep.txt"));
}

} // namespace
