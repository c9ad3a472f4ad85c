/*
 * Exercises a file-view data record on real windows and a small library: who destroys its list
 * window, how it delivers commands, and what the base class answers when asked for files and
 * status. The record is given a foreign window class, and that class's message log shows what
 * reached the window and when. Two more tests cover history entries, which copy the view they are
 * made from, and a guarded show call that marks a tab's nesting stack for as long as the call
 * runs.
 */
#include "ui/framework/filelist/FileViewData.h"

#include <gtest/gtest.h>

#include "FileListTestSupport.h"

namespace {

using filelist_test::CFileListTestLibrary;
using filelist_test::CFileListTestView;

// A file-view data record over a window of the kit test class.
class CFileViewDataTestRecord : public CFileViewData {
public:
    using CFileViewData::CFileViewData;
    // Hands the record a window it did not create. The record treats it as its own and destroys it
    // when it goes out of scope.
    void SetWindow(HWND hWnd) { m_hListWnd = hWnd; }
};

class FileViewDataTestFixture : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_spLibrary = std::make_unique<CFileListTestLibrary>(HomePath());
    }
    void TearDown() override
    {
        // The library goes before the base teardown, the reverse of SetUp.
        m_spLibrary.reset();
        kit_test::CKitTest::TearDown();
    }
    std::unique_ptr<CFileListTestLibrary> m_spLibrary;
};

TEST_F(FileViewDataTestFixture, TheRecordDestroysOnlyAWindowThatStillExists)
{
    HWND hFirst = CreateWindowExW(0, kit_test::kForeignClass, u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND hSecond = CreateWindowExW(0, kit_test::kForeignClass, u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
    {
        CFileViewDataTestRecord record(&m_spLibrary->Library());
        record.SetWindow(hFirst);
    }
    EXPECT_FALSE(IsWindow(hFirst));
    {
        CFileViewDataTestRecord record(&m_spLibrary->Library());
        record.SetWindow(hSecond);
        // The window dies while the record still holds its handle. The log is cleared afterwards,
        // so whatever it contains at the check comes from the record's destructor.
        DestroyWindow(hSecond);
        kit_test::ForeignLog().clear();
    }
    EXPECT_TRUE(kit_test::ForeignLog().empty()) << "a destroyed window is not destroyed again";
}

TEST_F(FileViewDataTestFixture, CommandsAreSentOrPosted)
{
    HWND hWnd = CreateWindowExW(0, kit_test::kForeignClass, u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
    CFileViewDataTestRecord record(&m_spLibrary->Library());
    record.SetWindow(hWnd);
    // Drops what creating the window logged, so the next entries belong to the command.
    kit_test::ForeignLog().clear();
    EXPECT_NE(0, record.SendCommand(34007, 2, EFileCommandSend::Post));
    EXPECT_TRUE(kit_test::ForeignLog().empty()) << "a post returns before the window sees it";
    Pump();
    EXPECT_EQ(std::vector<UINT>{WM_HVCOMMAND}, kit_test::ForeignLog());
    kit_test::ForeignLog().clear();
    record.SendCommand(34007, 2, EFileCommandSend::Send);
    EXPECT_EQ(std::vector<UINT>{WM_HVCOMMAND}, kit_test::ForeignLog());
}

TEST_F(FileViewDataTestFixture, TheBaseAnswersNoFilesAndReady)
{
    CFileViewDataTestRecord record(&m_spLibrary->Library());
    CFileListTestView view(&m_spLibrary->Library());
    EXPECT_EQ(1, record.AttachView(&view));
    EXPECT_EQ(&view, record.GetViewInfo());
    m_spLibrary->AddFiles(3);
    CMediaInfoArray files = m_spLibrary->AllFiles();
    files.SortByText(u"[Name]");
    // The rows, like the files and their sort order, start filled so the checks prove that
    // GetFiles empties all three.
    std::vector<int> anRows{4, 5};
    EXPECT_EQ(0, record.GetFiles(files, 1, &anRows));
    EXPECT_EQ(0, files.GetCount());
    EXPECT_EQ(nullptr, files.GetSortInfo());
    EXPECT_TRUE(anRows.empty());
    EXPECT_EQ(u"Ready", record.GetStatusText(files));
}

TEST_F(FileViewDataTestFixture, HistoryEntriesNumberOnAndOwnACopyOfTheView)
{
    CFileListTestView view(&m_spLibrary->Library());
    view.m_strSearch = u"[Artist]=A";
    CViewHistoryEntry first(&view);
    CViewHistoryEntry second(nullptr);
    // The serial goes up by one per entry, even for an entry made without a view.
    EXPECT_EQ(first.GetSerial() + 1, second.GetSerial());
    ASSERT_NE(nullptr, first.GetViewInfo());
    EXPECT_NE(&view, first.GetViewInfo());
    EXPECT_EQ(u"[Artist]=A", first.GetViewInfo()->GetSearch());
    EXPECT_EQ(nullptr, second.GetViewInfo());
}

TEST_F(FileViewDataTestFixture, AGuardedShowMarksTheTabOnlyWhileShowing)
{
    class CFileViewDataTestTab : public IFileListViewTab {
    public:
        std::vector<int>& GetNestingStack() override { return m_anStack; }
        int ShowViewInfo(IFileListView* /*pView*/) override
        {
            // Copies the stack during the call: {5} has become {5, 1} here, and is {5} again after
            // the guard returns.
            m_anSeen = m_anStack;
            return 7;
        }
        std::vector<int> m_anStack{5};
        std::vector<int> m_anSeen;
    } tab;
    EXPECT_EQ(7, ShowViewInfoGuarded(tab, nullptr));
    EXPECT_EQ((std::vector<int>{5, 1}), tab.m_anSeen);
    EXPECT_EQ(std::vector<int>{5}, tab.m_anStack);
}

} // namespace
