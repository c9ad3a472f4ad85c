/*
 * Follows files through the list control: they are inserted, filtered and sorted, become rows in
 * RebuildItems, and are sorted again by header clicks; columns are applied, moved and saved. The
 * lists under test record their rebuilds and can hold back loading, so a test can tell how often
 * and when rows appeared. Long loads and sorts run on a loader thread, and the window's thread has
 * to pump messages before it sees their result. The list's own waits run on a test clock that a
 * test moves by hand. Where timing matters, atomic flags, promises or the library's lock hold one
 * thread still while the other is checked.
 */
#include "ui/framework/filelist/FileListCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "core/ScopedLock.h"
#include "FileListTestSupport.h"
#include "library/search/SortInfo.h"
#include "ui/framework/filelist/FileListLoaderThread.h"

namespace {

using filelist_test::CFileListTestFixture;

// Records the row counts the list was rebuilt with.
class CFileListCtrlTestList : public CZNFileListCtrl {
public:
    using CZNFileListCtrl::CZNFileListCtrl;
    // Notes the count before the base class builds the rows. {0, 50} therefore means that the list
    // was shown empty first and then with 50 files, and {200} that there was no empty list in
    // between.
    void RebuildItems() override
    {
        m_anRebuilds.push_back(GetShownFiles().GetCount());
        CZNFileListCtrl::RebuildItems();
    }
    std::vector<int> m_anRebuilds;
};

// Loads its files on the loader thread once released; with m_bUntilCancelled it waits for
// the library's cancel flag instead.
class CFileListCtrlTestLoadingList : public CFileListCtrlTestList {
public:
    using CFileListCtrlTestList::CFileListCtrlTestList;
    // The answer 1 sends LoadFiles to the loader thread. The 5 has to arrive there unchanged as
    // nLoadValue.
    int NeedsBackgroundLoad(int* pnLoadValue) override
    {
        *pnLoadValue = 5;
        return 1;
    }
    // Runs on the loader thread, which is why the flags are atomic. m_files is not, so a test
    // fills it before it starts the load.
    void LoadFilesInBackground(CMediaInfoArray& result, int nLoadValue, const std::atomic<BOOL>& /*bStop*/) override
    {
        m_nLoadValueSeen = nLoadValue;
        if (m_bUntilCancelled) {
            // Ends when the library reports this thread as cancelled; the stop flag is
            // deliberately left out of the condition.
            while (!GetLibrary()->IsCurrentThreadCancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Reached only through the cancel flag, so a loader that never ran cannot be mistaken
            // for a cancelled one.
            m_bSawCancel = true;
            return;
        }
        while (!m_bRelease)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        result.Append(m_files);
    }

    CMediaInfoArray m_files{nullptr};
    // True at first, so loading ends at once; a test that needs a slow loader clears it before
    // LoadFiles.
    std::atomic<bool> m_bRelease{true};
    std::atomic<bool> m_bUntilCancelled{false};
    std::atomic<bool> m_bSawCancel{false};
    std::atomic<int> m_nLoadValueSeen{0};
};

class FileListCtrlTestFixture : public CFileListTestFixture<CFileListCtrlTestList> {};
class FileListLoaderTestFixture : public CFileListTestFixture<CFileListCtrlTestLoadingList> {
protected:
    // Loads while the loader is held back: the 25 ms pass on the test clock meanwhile.
    void LoadPastTheWait()
    {
        // Until the load returns: a busy machine may start the wait after a first advance.
        std::atomic<bool> bLoaded{false};
        // LoadFiles blocks the calling thread during its wait, so another thread has to move the
        // clock. It repeats every 20 real milliseconds, each time by the whole wait.
        std::thread advance([&] {
            while (!bLoaded) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                Clock().Advance(kFileListLoaderWaitMs);
            }
        });
        m_spList->LoadFiles(1);
        // Ends the loop of the other thread, which is joined before bLoaded, captured by
        // reference, goes out of scope.
        bLoaded = true;
        advance.join();
    }
    // Pumps between the looks, so that what a loader hands back to the window can be handled.
    // After 5000 rounds of a millisecond or more it fails instead of hanging.
    void WaitUntil(const std::function<bool()>& fnDone)
    {
        for (int i = 0; i < 5000 && !fnDone(); ++i) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(fnDone());
    }
};
// A suite of its own: a hundred thousand files take a while to make.
class FileListBackgroundSortTestFixture : public FileListLoaderTestFixture {};

// The view's search string filters and the sort info orders the files, both before the rows are
// built. The second half sets ceilings on the texts asked for and the row records made, so that
// the cost depends on the rows in view and not on the length of the list.
TEST_F(FileListCtrlTestFixture, InsertionFiltersSortsAndShowsTheRowsOfAHundredThousandFiles)
{
    m_spLibrary->AddFiles(100000);
    CreateList();
    m_spView->m_strSearch = u"[Artist]=[Artist 3]";
    CSortInfo sort(&m_spLibrary->Library());
    sort.SetFromString(u"[Track #]-d,[Name]");
    Fill(m_spLibrary->AllFiles(), true, &sort);

    // File i belongs to artist i / 12 % 7, so Artist 3 has files 36 to 47 of every 84. 1190 full
    // rounds give 14280 and the last 40 files add 4, which makes 14284 rows.
    int nExpected = 0;
    for (int i = 0; i < 100000; ++i)
        nExpected += i / 12 % 7 == 3 ? 1 : 0;
    ASSERT_EQ(nExpected, m_spList->GetShownFiles().GetCount());
    EXPECT_EQ(nExpected, m_spList->GetItemCount());
    // A single entry: the rows are built once, from the filtered and sorted files, and not for all
    // hundred thousand first.
    EXPECT_EQ(std::vector<int>{nExpected}, m_spList->m_anRebuilds);
    const std::vector<std::string> aArtists = ColumnTexts(1);
    EXPECT_TRUE(std::all_of(aArtists.begin(), aArtists.end(), [](const std::string& s) { return s == "Artist 3"; }));
    const std::vector<std::string> aTracks = ColumnTexts(3);
    // The tracks run from 1 to 12 and are sorted in descending order, so 12 comes first and 1
    // last.
    EXPECT_EQ("12", aTracks.front());
    EXPECT_EQ("1", aTracks.back());
    EXPECT_FALSE(m_spList->IsInserting());
    EXPECT_EQ(1, m_spList->GetFillCount());

    // A paint asks the texts of the rows in view only.
    Settle();
    // Clears what earlier painting counted, so the limit below applies to the one paint that
    // follows.
    m_spList->ResetTextRequestCount();
    ::InvalidateRect(m_spList->GetHwnd(), nullptr, TRUE);
    UpdateWindow(m_spList->GetHwnd());
    // Four columns for each row of a page, with two rows to spare.
    EXPECT_LE(m_spList->GetTextRequestCount(), (m_spList->GetRowsPerPage() + 2) * 4);
    EXPECT_LE(m_spList->GetLastPaintItemCount(), m_spList->GetRowsPerPage() + 2);
    EXPECT_LE(m_spList->GetLiveRowCount(), m_spList->GetRowsPerPage() + 4) << "rows not shown have no record";

    // Sorting again, selecting everything and the selection notice make no record per row
    // either; a find that matches nothing keeps none of the rows it passed.
    ASSERT_TRUE(m_spList->SortByHeaderClick(0, false, POINT{}));
    // 1 selects every row and 0 clears them again. Each is followed by a notice, which would be
    // the place for a walk over all rows.
    m_spList->SelectAll(1);
    m_spList->NotifySelectionChanged();
    m_spList->SelectAll(0);
    m_spList->NotifySelectionChanged();
    Settle();
    // Counts the records ever made, also those released since. A walk over the 14284 rows would go
    // far beyond it.
    EXPECT_LE(m_spList->GetRowItemsMade(), 40 * (m_spList->GetRowsPerPage() + 4)) << "no walk over every row";
    m_spList->findText = u"nothing like it";
    m_spList->FindIn(VXFindListCtrl::c_nFindTyped);
    EXPECT_EQ(0, m_spList->GetSelectedCount(0));
    EXPECT_LE(m_spList->GetLiveRowCount(), m_spList->GetRowsPerPage() + 6);
}

// A null file and the key -1 are refused with -1 and use up no row and no number, so the first
// real file still becomes row 0 with sequence 1.
TEST_F(FileListCtrlTestFixture, InsertFileSkipsMissingRecordsAndNumbersTheRest)
{
    m_spLibrary->AddFiles(2);
    CreateList();
    const CMediaInfoArray files = m_spLibrary->AllFiles();
    // Files are inserted between StartFileInsertion and FinishFileInsertion; the shown files are
    // read after the latter.
    m_spList->StartFileInsertion(true);
    EXPECT_TRUE(m_spList->IsInserting());
    EXPECT_EQ(-1, m_spList->InsertFile(nullptr));
    EXPECT_EQ(-1, m_spList->InsertFileKey(-1));
    EXPECT_EQ(0, m_spList->InsertFile(files.GetFileAt(1)));
    // The second argument counts from 0, while the sequence kept in the entry's flags counts from
    // 1, so 40 is read back as 41.
    EXPECT_EQ(1, m_spList->InsertFileKey(files.GetKeyAt(0), 40));
    m_spList->FinishFileInsertion(false, -1, nullptr, nullptr, kFileListAutosizeDefault);
    const CMediaInfoArray& shown = m_spList->GetShownFiles();
    ASSERT_EQ(2, shown.GetCount());
    EXPECT_EQ(files.GetKeyAt(1), shown.GetKeyAt(0));
    EXPECT_EQ(1u, shown.GetFlagsAt(0) & kEntrySequenceMask);
    EXPECT_EQ(41u, shown.GetFlagsAt(1) & kEntrySequenceMask);
}

// The cases share one list and run in this order: the second depends on the 2 stored by the first.
// The property keeps the mode that was asked for, even when the list falls back to showing mode 1.
TEST_F(FileListCtrlTestFixture, ListModeIsStoredKeptAndSteppedIntoRange)
{
    m_spLibrary->AddFiles(3);
    CreateList();
    struct SFileListModeCase {
        int nMode;
        bool bAlbumsAllowed;
        int nShown;
        const char* szStored;
        const char* szWhy;
    };
    const SFileListModeCase kCases[] = {
        {2, false, 2, "2", "a given mode is stored"},
        {-1, false, 2, "2", "-1 keeps the stored mode"},
        {3, false, 1, "3", "albums without the option become the default"},
        {9, false, 1, "9", "an unknown mode becomes the default"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CListOptions options;
        options.m_bAlbumModeAllowed = c.bAlbumsAllowed;
        m_spList->SetListOptions(options);
        m_spList->StartFileInsertion(true);
        m_spList->FinishFileInsertion(false, c.nMode, nullptr, nullptr, -1);
        EXPECT_EQ(c.nShown, m_spList->GetListMode());
        EXPECT_EQ(c.szStored, m_spView->GetProperty(u"List", u"List Mode").ToUtf8());
    }
}

// A loader that is quick enough is taken over inside LoadFiles, so on return the files are there,
// the rows were built once and no loader is left.
TEST_F(FileListLoaderTestFixture, LoaderThreadDoneWithinTheWaitShowsNoEmptyList)
{
    m_spLibrary->AddFiles(200);
    CreateList();
    m_spList->m_files = m_spLibrary->AllFiles();
    // The wait runs on the test clock, which stands still: the loader ends within it.
    m_spList->LoadFiles(1);
    EXPECT_EQ(200, m_spList->GetItemCount());
    EXPECT_EQ(std::vector<int>{200}, m_spList->m_anRebuilds);
    EXPECT_EQ(nullptr, m_spList->GetLoader());
    EXPECT_EQ(5, m_spList->m_nLoadValueSeen.load());
}

// The held loader outlasts the wait, so LoadFiles returns with a visible, empty list and the
// loader still at work. Once released, it delivers the files and a second rebuild shows them.
TEST_F(FileListLoaderTestFixture, SlowLoaderThreadShowsTheEmptyListThenItsFiles)
{
    m_spLibrary->AddFiles(50);
    CreateList();
    m_spList->m_files = m_spLibrary->AllFiles();
    // Has to be cleared before the load starts, or the loader would pass its loop at once.
    m_spList->m_bRelease = false;
    LoadPastTheWait();
    EXPECT_EQ(0, m_spList->GetItemCount());
    EXPECT_TRUE(IsWindowVisible(m_spList->GetHwnd()));
    ASSERT_NE(nullptr, m_spList->GetLoader());
    m_spList->m_bRelease = true;
    WaitUntil([this] { return m_spList->GetLoader() == nullptr; });
    EXPECT_EQ(50, m_spList->GetItemCount());
    EXPECT_EQ((std::vector<int>{0, 50}), m_spList->m_anRebuilds);
}

// No files are added, because this loader returns on cancelling without appending anything.
TEST_F(FileListLoaderTestFixture, ClosingTheListCancelsTheLoaderThreadThroughTheLibrary)
{
    CreateList();
    m_spList->m_bUntilCancelled = true;
    LoadPastTheWait();
    CFileListLoaderThread* pLoader = m_spList->GetLoader();
    ASSERT_NE(nullptr, pLoader);
    // The thread has to be running before the window is destroyed, or there would be no load for
    // the cancel flag to interrupt.
    WaitUntil([pLoader] { return pLoader->GetLoaderThreadId() != 0; });
    // Closing the list ends its loader, which sees the library's cancel flag (the body here
    // does not look at the stop flag).
    DestroyWindow(m_spList->GetHwnd());
    // Looked at directly after DestroyWindow without any waiting, so closing the list has to last
    // until the loader has ended.
    EXPECT_TRUE(m_spList->m_bSawCancel.load());
    EXPECT_EQ(nullptr, m_spList->GetLoader());
}

// Each case starts from unsorted files and plays its clicks in order. The sort string lists the
// keys from the most important on, with -d for descending.
TEST_F(FileListCtrlTestFixture, HeaderClicksReverseAndShiftAddsLevels)
{
    m_spLibrary->AddFiles(30);
    CreateList();
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    struct SFileListClick {
        int nColumn;
        bool bShift;
    };
    struct SFileListSortCase {
        std::vector<SFileListClick> aClicks;
        const char* szSort;
        // Keys set by the current chain of clicks. Old keys kept behind a plain click do not
        // count, so [Album],[Artist] has one level. A Shift click on Track # brings Disc # along,
        // which makes three levels with Artist, and clicking again turns Track # alone.
        int nLevels;
        const char* szWhy;
    };
    // Columns: 0 Name, 1 Artist, 2 Album, 3 Track # (the library sorts "Disc #" before it).
    const SFileListSortCase kCases[] = {
        {{{1, false}}, "[Artist]", 1, "a click sorts by the column"},
        {{{1, false}, {1, false}}, "[Artist]-d", 1, "a second click reverses"},
        {{{1, false}, {1, false}, {1, false}}, "[Artist]", 1, "a third click restores"},
        {{{1, false}, {2, true}}, "[Artist],[Album]", 2, "Shift adds a level behind"},
        {{{1, false}, {2, true}, {2, true}}, "[Artist],[Album]-d", 2, "Shift on a level reverses it"},
        {{{1, false}, {3, true}, {3, true}}, "[Artist],[Disc #],[Track #]-d", 3, "also behind an added key"},
        {{{1, false}, {2, false}}, "[Album],[Artist]", 1, "a plain click keeps the old keys behind"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Filling without a sort drops the keys of the case before, which would otherwise stay
        // behind the new ones.
        Fill(m_spLibrary->AllFiles(), false, nullptr);
        for (const auto& click : c.aClicks)
            EXPECT_TRUE(m_spList->SortByHeaderClick(click.nColumn, click.bShift, POINT{0, 0}));
        ASSERT_NE(nullptr, m_spList->GetShownFiles().GetSortInfo());
        EXPECT_EQ(c.szSort, m_spList->GetShownFiles().GetSortInfo()->GetString().ToUtf8());
        EXPECT_EQ(c.nLevels, m_spList->GetSortLevels());
    }
    // The rows follow the last sort: by album.
    const std::vector<std::string> aAlbums = ColumnTexts(2);
    EXPECT_TRUE(std::is_sorted(aAlbums.begin(), aAlbums.end()));
    EXPECT_EQ(2, m_spList->GetSortColumn()) << "the column of the first sort key";
}

// Shift clicks extend one chain until the key is released. The next Shift click then starts a new
// chain: Name goes to the front with Artist and Album kept behind it, instead of being added as a
// third level.
TEST_F(FileListCtrlTestFixture, ReleasingShiftEndsTheLevels)
{
    m_spLibrary->AddFiles(5);
    CreateList();
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    m_spList->SortByHeaderClick(1, false, POINT{0, 0});
    m_spList->SortByHeaderClick(2, true, POINT{0, 0});
    ASSERT_EQ(2, m_spList->GetSortLevels());
    // Sent rather than posted, so the list has handled it before the levels are read.
    SendMessage(m_spList->GetHwnd(), WM_KEYUP, VK_SHIFT, 0);
    EXPECT_EQ(0, m_spList->GetSortLevels());
    m_spList->SortByHeaderClick(0, true, POINT{0, 0});
    EXPECT_EQ("[Name],[Artist],[Album]", m_spList->GetShownFiles().GetSortInfo()->GetString().ToUtf8());
}

// The selection has to follow the file and not the row number, so the key is remembered and
// compared after sorting by name and reversing.
TEST_F(FileListCtrlTestFixture, SortingKeepsTheSelectedFilesSelected)
{
    m_spLibrary->AddFiles(40);
    CreateList();
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    const int nKey = m_spList->GetShownFiles().GetKeyAt(3);
    m_spList->SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    m_spList->SortByHeaderClick(0, false, POINT{0, 0});
    m_spList->SortByHeaderClick(0, false, POINT{0, 0});
    std::vector<int> anSelectedKeys;
    // GetNextSelectedIndex moves pos on by itself, hence the empty last part of the loop.
    for (VXListPosition pos = m_spList->GetFirstSelectedPosition(); pos;)
        anSelectedKeys.push_back(m_spList->GetShownFiles().GetKeyAt(m_spList->GetNextSelectedIndex(pos)));
    EXPECT_EQ(std::vector<int>{nKey}, anSelectedKeys);
}

// The sorted rows are laid out before they are painted: one paint shows them, and leaves
// nothing to paint again.
TEST_F(FileListCtrlTestFixture, SortedRowsShowInOnePaint)
{
    m_spLibrary->AddFiles(40);
    CreateList();
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    Settle();
    for (const bool bAgain : {false, true}) {
        SCOPED_TRACE(bAgain ? "reversed" : "sorted");
        ASSERT_TRUE(m_spList->SortByHeaderClick(0, false, POINT{0, 0}));
        // Paints at once whatever is invalid, so anything left afterwards was invalidated by the
        // paint itself.
        UpdateWindow(m_spList->GetHwnd());
        RECT rcLeft{};
        // GetUpdateRect returns zero when nothing waits to be painted; FALSE keeps it from erasing
        // the background.
        EXPECT_FALSE(GetUpdateRect(m_spList->GetHwnd(), &rcLeft, FALSE));
    }
}

// With this many files the click only starts the sort, and IsSorting is true on return. Until the
// result is taken over, the list can be read and selected in as before.
TEST_F(FileListBackgroundSortTestFixture, HeaderSortOfALongListRunsOnTheLoaderThread)
{
    m_spLibrary->AddFiles(kFileListBackgroundSortFiles);
    CreateList();
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    // A reference to the list's own array, so the same name shows the old order during the sort
    // and the new one after it.
    const CMediaInfoArray& files = m_spList->GetShownFiles();
    const int nKeyA = files.GetKeyAt(5);
    const int nKeyB = files.GetKeyAt(7);
    m_spList->SelectRows(5, 5, 1, 0);
    ASSERT_TRUE(m_spList->SortByHeaderClick(0, false, POINT{0, 0}));
    ASSERT_TRUE(m_spList->IsSorting());
    // The list keeps its order and its use until the sorted files come back.
    EXPECT_EQ(nKeyA, files.GetKeyAt(5));
    // The last argument, 0 in the first call and 1 here, keeps row 5 selected and adds row 7. A
    // selection saved when the sort began would miss this row.
    m_spList->SelectRows(7, 7, 1, 1);
    WaitUntil([&] { return !m_spList->IsSorting(); });
    ASSERT_TRUE(files.GetSortInfo());
    EXPECT_EQ("[Name]", files.GetSortInfo()->GetString().ToUtf8());
    std::vector<int> anSelectedKeys;
    for (VXListPosition pos = m_spList->GetFirstSelectedPosition(); pos;)
        anSelectedKeys.push_back(files.GetKeyAt(m_spList->GetNextSelectedIndex(pos)));
    // Where the two files end up is of no interest, so both sides are compared in key order.
    std::sort(anSelectedKeys.begin(), anSelectedKeys.end());
    EXPECT_EQ((std::vector<int>{std::min(nKeyA, nKeyB), std::max(nKeyA, nKeyB)}), anSelectedKeys)
        << "a row selected while the sort ran stays selected too";

    // A fill while a sort runs drops the sort.
    ASSERT_TRUE(m_spList->SortByHeaderClick(1, false, POINT{0, 0}));
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    EXPECT_FALSE(m_spList->IsSorting());
    // Gives a result of the dropped sort the chance to arrive; it must not put its order on the
    // newly filled files.
    Pump();
    EXPECT_EQ(nullptr, files.GetSortInfo());
}

TEST_F(FileListBackgroundSortTestFixture, PaintWhileTheSortHoldsTheLibraryShowsTheTextsFromBeforeIt)
{
    m_spLibrary->AddFiles(kFileListBackgroundSortFiles);
    CreateList();
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    Settle();
    // Read before the sort starts, as the text that painting has to fall back on later.
    const CWString strBefore = m_spList->GetCellText(5, 0);
    ASSERT_TRUE(m_spList->SortByHeaderClick(0, false, POINT{0, 0}));
    ASSERT_TRUE(m_spList->IsSorting());
    // Whichever holds the library, the sort or another thread, a paint must not wait for it.
    std::promise<void> locked;
    std::promise<void> release;
    // Takes the library's lock on a thread of its own. The locked promise tells when the lock is
    // really held, so the paint below is certain to meet it.
    std::thread holder([&] {
        CScopedLock lock(m_spLibrary->Library().GetLock());
        locked.set_value();
        release.get_future().wait();
    });
    locked.get_future().wait();
    ::InvalidateRect(m_spList->GetHwnd(), nullptr, TRUE);
    // Only this thread can release the holder, so painting must not wait for the lock here.
    UpdateWindow(m_spList->GetHwnd());
    // Asks for the same cell by hand, since the text a paint used cannot be read from the window.
    // The override flag shows that the text came from the list and not from the library.
    VXListCellInfo info{};
    info.nItem = 5;
    info.nColumn = 0;
    m_spList->FillCellInfo(info);
    // Released before the wait for the sort, which needs the library to finish.
    release.set_value();
    holder.join();
    EXPECT_EQ(strBefore.ToUtf8(), info.strTextOverride.ToUtf8());
    EXPECT_TRUE(info.bUseTextOverride);
    WaitUntil([&] { return !m_spList->IsSorting(); });
    EXPECT_EQ("[Name]", m_spList->GetShownFiles().GetSortInfo()->GetString().ToUtf8());
}

// The selection's notice reads the library, which the sort holds for its whole run: while it
// runs, the notice waits for the sorted files rather than holding the window still.
TEST_F(FileListBackgroundSortTestFixture, SelectionNoticeWhileTheSortRunsWaitsForTheSortedFiles)
{
    m_spLibrary->AddFiles(kFileListBackgroundSortFiles);
    CreateList();
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    Settle();
    ASSERT_TRUE(m_spList->SortByHeaderClick(0, false, POINT{0, 0}));
    ASSERT_TRUE(m_spList->IsSorting());
    std::promise<void> locked;
    std::promise<void> release;
    // Becomes true when the holder stops waiting, either on release or after two seconds. Still
    // false after the timer message, it shows that the handler did not wait for the lock.
    std::atomic<bool> bReleased{false};
    std::thread holder([&] {
        CScopedLock lock(m_spLibrary->Library().GetLock());
        locked.set_value();
        // Should the notice wait for the library after all, the test ends rather than hangs.
        release.get_future().wait_for(std::chrono::seconds(2));
        bReleased = true;
    });
    locked.get_future().wait();
    ::SendMessageW(m_spList->GetHwnd(), WM_TIMER, kFileListTimerSelection, 0);
    // The timer message was sent and not posted, so its handler has already returned here.
    EXPECT_FALSE(bReleased) << "the notice waited for the library";
    release.set_value();
    holder.join();
    WaitUntil([&] { return !m_spList->IsSorting(); });
}

TEST_F(FileListCtrlTestFixture, SavedColumnsOmitColumnsThatDisableSaving)
{
    CreateList();
    CFileColumnArray columns(&m_spLibrary->Library());
    for (const char16_t* szName : {u"Name", u"Artist", u"Album"}) {
        std::unique_ptr<CFileColumn> spColumn = m_spLibrary->Library().GetColumnFactory()->CreateFieldColumn(szName);
        // The name is wrapped in a CWString because comparing two char16_t pointers would compare
        // addresses and not text.
        spColumn->SetInt(u"Column Width", szName == CWString(u"Name") ? 0 : 90);
        if (szName == CWString(u"Artist"))
            spColumn->SetInt(u"Column Disable Save", 1);
        columns.InsertColumn(-1, std::move(spColumn), false);
    }
    m_spList->ApplyColumns(columns, CWString());
    EXPECT_EQ(100, m_spList->GetColumnWidth(0)) << "a width below 1 is shown 100 wide";
    // The corrected width is also written back into the array that was passed in.
    EXPECT_EQ(100, columns.GetColumn(0)->GetInt(u"Column Width"));
    // Both columns are resized, but just Album's 150 reaches the saved string. Artist is left out
    // of it and its column still says 90, although it is shown 170 wide.
    m_spList->SetColumnWidth(2, 150);
    m_spList->SetColumnWidth(1, 170);
    EXPECT_EQ(1, m_spList->OnColumnsChanged());

    // Reading the property into a second array checks what was saved without depending on how the
    // string is laid out.
    CFileColumnArray saved(&m_spLibrary->Library());
    ASSERT_TRUE(saved.LoadFromString(m_spView->GetProperty(u"List", u"Columns")));
    ASSERT_EQ(2, saved.GetColumnCount());
    EXPECT_EQ(u"Name", saved.GetColumn(0)->GetNameText());
    EXPECT_EQ(u"Album", saved.GetColumn(1)->GetNameText());
    EXPECT_EQ(150, saved.GetColumn(1)->GetInt(u"Column Width"));
    EXPECT_EQ(90, m_spList->GetColumnAt(1)->GetInt(u"Column Width")) << "an unsaved column keeps its width";
    EXPECT_EQ(m_spView->GetProperty(u"List", u"Columns"), m_spList->GetLastSavedColumns());

    CListOptions locked;
    locked.m_bViewCustomisable = false;
    m_spList->SetListOptions(locked);
    // A marker in place of the saved columns: if the view may not be customised, OnColumnsChanged
    // has to leave it there.
    m_spView->SetProperty(u"List", u"Columns", u"untouched");
    m_spList->OnColumnsChanged();
    EXPECT_EQ(u"untouched", m_spView->GetProperty(u"List", u"Columns"));
}

// The leading column gets index 0 whatever its place in the array, and the order on screen is put
// right separately. Name is 0, Artist 1 and Album 2, while the header shows Artist, Album, Name,
// which reads as {1, 2, 0}.
TEST_F(FileListCtrlTestFixture, ColumnsAreAppliedOnceByNameWithTheLeadingColumnFirstInTheHeader)
{
    CreateList();
    CFileColumnArray columns(&m_spLibrary->Library());
    for (const char16_t* szName : {u"Artist", u"Album", u"Name"})
        columns.InsertColumn(-1, m_spLibrary->Library().GetColumnFactory()->CreateFieldColumn(szName), false);
    m_spList->ApplyColumns(columns, u"Name");
    ASSERT_EQ(3, m_spList->GetFileColumnCount());
    EXPECT_EQ(u"Name", m_spList->GetColumnAt(0)->GetNameText());
    std::vector<int> anOrder;
    m_spList->GetColumnOrder(anOrder);
    EXPECT_EQ((std::vector<int>{1, 2, 0}), anOrder) << "displayed where the array puts it";

    // Answers 1, the index of the Artist column that is already there.
    EXPECT_EQ(1, m_spList->InsertColumnByName(m_spLibrary->Library().GetColumnFactory()->CreateFieldColumn(u"Artist"),
                                              50, 0, -1, -1));
    EXPECT_EQ(3, m_spList->GetFileColumnCount()) << "a second provider of a name is dropped";

    m_spList->ToggleSequenceColumn(true);
    const int nSequence = m_spList->FindColumn(kSequenceColumnName);
    ASSERT_EQ(3, nSequence);
    // Moved away from the front so that the second toggle has something to do: it brings the
    // column back to position 0, while its index stays 3.
    m_spList->MoveColumnToPosition(nSequence, 2);
    m_spList->ToggleSequenceColumn(true);
    EXPECT_EQ(4, m_spList->GetFileColumnCount()) << "an existing sequence column only moves";
    EXPECT_EQ(0, m_spList->IndexToOrder(nSequence));
    m_spList->ToggleSequenceColumn(false);
    EXPECT_EQ(-1, m_spList->FindColumn(kSequenceColumnName));
}

// The columns get the lock values 0 to 3 in order, so a column's index in the table below is also
// its lock value.
TEST_F(FileListCtrlTestFixture, ColumnSettingsAnswerTheHeaderQuestions)
{
    CreateList();
    CFileColumnArray columns(&m_spLibrary->Library());
    for (int nLock = 0; nLock <= 3; ++nLock) {
        std::unique_ptr<CFileColumn> spColumn = m_spLibrary->Library().GetColumnFactory()->CreateFieldColumn(
            nLock == 0   ? u"Name"
            : nLock == 1 ? u"Artist"
            : nLock == 2 ? u"Album"
                         : u"Genre");
        spColumn->SetInt(u"Column Lock Width", nLock);
        // Every column has the width 70, yet it serves as a preset for lock values 1 and 2 alone;
        // 0 and 3 answer 0.
        spColumn->SetInt(u"Column Autosize Width", 70);
        // Album alone sets an extra width; the others answer with the default of 12.
        if (nLock == 2)
            spColumn->SetInt(u"Column Extra Autosize Width", 3);
        columns.InsertColumn(-1, std::move(spColumn), false);
    }
    m_spList->ApplyColumns(columns, CWString());
    struct SFileListLockCase {
        int nColumn;
        int nCanSize;
        int nPreset;
        int nFixed;
        int nExtra;
    };
    // Lock 0 leaves the column free. Lock 1 holds it at its preset, lock 2 has a preset and counts
    // as fixed but can still be sized, and lock 3 cannot be sized and has no preset.
    const SFileListLockCase kCases[] = {{0, 1, 0, 0, 12}, {1, 0, 70, 1, 12}, {2, 1, 70, 1, 3}, {3, 0, 0, 1, 12}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nColumn);
        EXPECT_EQ(c.nCanSize, m_spList->CanSizeColumnAt(c.nColumn));
        EXPECT_EQ(c.nPreset, m_spList->GetPresetWidth(c.nColumn));
        EXPECT_EQ(c.nFixed, m_spList->IsFixedWidthColumn(c.nColumn));
        EXPECT_EQ(c.nExtra, m_spList->GetExtraWidth(c.nColumn));
    }
    EXPECT_EQ(600, m_spList->GetMeasureFontWeight());
}

} // namespace
