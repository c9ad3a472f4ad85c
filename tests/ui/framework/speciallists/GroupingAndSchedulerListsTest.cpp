/*
 * Tests a grouping file list, the details list that shows the files behind its selection, and a
 * scheduler task list. The two file lists share one view holding 200 songs and one layout object,
 * which logs their notices and the values opened. The details list takes the grouping list as its
 * source, so the grouping list has to be opened first. The scheduler tests fill the task services
 * before creating the list, then check cell texts or the log of service calls.
 */
#include "library/search/SortInfo.h"
#include "SpecialListsTestSupport.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/speciallists/GroupingFileListCtrl.h"
#include "ui/framework/speciallists/SchedulerTaskList.h"

namespace {

using speciallists_test::CSpecialListsFixture;

// A view that keeps the view-state defaults the lists set.
class CGroupingTestView : public filelist_test::CFileListTestView {
public:
    using CFileListTestView::CFileListTestView;
    // A later default for the same key and name replaces the earlier one.
    void SetViewStateDefault(const CWString& strKey, const CWString& strName, const CWString& strValue) override
    {
        m_mapDefaults[Key(strKey, strName)] = strValue;
    }
};

// The view layout: a level stack of one level, the notices it got and the values opened.
class CGroupingTestLayout : public CGroupingViewLayout, public IGroupingNavigationTarget {
public:
    // At the initial level of -1 this returns false, meaning there is no current level. From 0 up
    // it reports the level, with no category.
    bool GetCurrentLevel(int& nLevel, const CBrowserCategory*& pCategory) override
    {
        nLevel = m_nLevel;
        pCategory = nullptr;
        return m_nLevel >= 0;
    }
    // Logs the sender's type name, so that one list of notices tells the two kinds of list apart.
    void OnGroupingNotice(CZNFileListCtrl& list) override { m_astrNotices.push_back(list.GetTypeName()); }
    void OpenValue(const CWString& strValue) override { m_astrOpened.push_back(strValue.ToUtf8()); }

    int m_nLevel = -1;
    std::vector<std::string> m_astrNotices;
    std::vector<std::string> m_astrOpened;
};

class GroupingListsTestFixture : public CSpecialListsFixture {
protected:
    void SetUp() override
    {
        CSpecialListsFixture::SetUp();
        m_spView = std::make_unique<CGroupingTestView>(&Library());
        m_spView->m_files = FilesOf(AddSongs(200));
    }
    // The details list goes first because it was given a pointer to the grouping list. The view
    // goes last, as both lists were handed a pointer to it.
    void TearDown() override
    {
        m_spDetails.reset();
        CSpecialListsFixture::TearDown();
        m_spView.reset();
    }
    CZNGroupingFileListCtrl& OpenGrouping()
    {
        // The layout is passed twice because it plays two parts, as view layout and as navigation
        // target.
        CZNGroupingFileListCtrl& list = MakeList<CZNGroupingFileListCtrl>(m_spView.get(), &m_layout, &m_layout,
                                                                          m_spView.get());
        list.LoadFiles(0);
        Settle();
        return list;
    }
    CZNGroupingDetailsFileListCtrl& OpenDetails(CZNFileListCtrl& source)
    {
        m_spDetails = MakeVXWnd<CZNGroupingDetailsFileListCtrl>(&Library(), &source, &m_layout);
        EXPECT_TRUE(m_spDetails->Create(VXWndRef::FromWnd(m_spParent.get()), VXRect(0, 0, 400, 200)));
        m_spDetails->SetListStyle(m_spDetails->GetListStyle() | LVS_REPORT);
        // This is a local copy, so the flag has no effect until SetListOptions hands it back. That
        // has to happen before LoadFiles, which needs loading to be allowed.
        CListOptions options = m_spDetails->GetListOptions();
        options.m_bLoadingAllowed = true;
        m_spDetails->SetListOptions(options);
        m_spDetails->AttachView(m_spView.get());
        m_spDetails->LoadFiles(0);
        Pump();
        // Brings the layout up to date with the loaded files, so that callers can scroll and read
        // positions at once.
        m_spDetails->RecalcLayout(0);
        return *m_spDetails;
    }

    std::unique_ptr<CGroupingTestView> m_spView;
    CGroupingTestLayout m_layout;
    VXWndPtr<CZNGroupingDetailsFileListCtrl> m_spDetails;
};

TEST_F(GroupingListsTestFixture, EachLevelKeepsItsViewStateUnderItsOwnKey)
{
    // Set before the list is opened, since the list takes its key, and with it the stored sort
    // order, from the current level.
    m_layout.m_nLevel = 2;
    CSortInfo byNameDescending(&Library());
    byNameDescending.AddFieldColumn(u"Name", true);
    m_spView->SetProperty(u"List (grouping) (level 2)", u"Sorting", byNameDescending.SaveToString());
    CZNGroupingFileListCtrl& list = OpenGrouping();

    EXPECT_EQ(CWString(u"List (grouping) (level 2)"), list.GetListOptions().GetListKey());
    // This default is kept under the key without the level suffix, unlike the sort order.
    EXPECT_EQ(CWString(u"2"), m_spView->GetViewStateDefault(u"List (grouping)", u"List Mode"));
    // Names compare as text here: in descending order Song 99 comes before Song 199, because 9
    // sorts after 1.
    EXPECT_EQ(u"Song 99", list.GetShownFiles().GetFieldByNameAt(0, u"Name")) << "sorted by the level's own sort";
}

TEST_F(GroupingListsTestFixture, TheDefaultDoubleClickOpensTheValueOneLevelDownAnotherActionPlays)
{
    // Only the file at index 3 is given this value, so the opened text shows which row was used.
    m_spView->m_files.SetFilePropertyAt(3, kGroupingValueProperty, u"Album 3");
    CZNGroupingFileListCtrl& list = OpenGrouping();
    list.SelectIndexes({3}, false);
    EXPECT_EQ(1, list.OpenFiles(false, kOpenActionDefault));
    EXPECT_EQ(std::vector<std::string>{"Album 3"}, m_layout.m_astrOpened);
    EXPECT_TRUE(m_executor.m_aActions.empty()) << "nothing played";

    list.OpenFiles(false, 1);
    // The log was not cleared, so a size still at 1 means that action 1 opened no further value
    // and went to the executor instead.
    EXPECT_EQ(1u, m_layout.m_astrOpened.size());
    EXPECT_EQ(1u, m_executor.m_aActions.size());
}

TEST_F(GroupingListsTestFixture, TheDetailsShowTheSelectedValuesOrAllAndKeepTheirScrollForTheSameFiles)
{
    CZNGroupingFileListCtrl& grouping = OpenGrouping();
    CZNGroupingDetailsFileListCtrl& details = OpenDetails(grouping);
    EXPECT_EQ(200, details.GetShownFiles().GetCount()) << "nothing selected: every value";

    details.SetScrollPosition(0, 1000);
    // Read back rather than assumed to be 1000, as the list may settle on another position.
    const int64_t nScrolled = details.GetScrollY();
    ASSERT_GT(nScrolled, 0);
    details.LoadFiles(0);
    details.RecalcLayout(0);
    EXPECT_EQ(nScrolled, details.GetScrollY()) << "the same files";

    std::vector<int> anRows;
    // The first 150 of the 200 files make a different set, yet still a long one. At 18 pixels a
    // row it is 2700 high, so an offset of 1000 would remain possible and a position of 0 shows a
    // real reset.
    for (int i = 0; i < 150; ++i)
        anRows.push_back(i);
    grouping.SelectIndexes(anRows, false);
    details.LoadFiles(0);
    details.RecalcLayout(0);
    EXPECT_EQ(150, details.GetShownFiles().GetCount());
    EXPECT_EQ(0, details.GetScrollY()) << "other files start at the top";
}

TEST_F(GroupingListsTestFixture, TheLayoutHearsOfTheGroupingSelectionAndOfTheDetailsSize)
{
    CZNGroupingFileListCtrl& grouping = OpenGrouping();
    CZNGroupingDetailsFileListCtrl& details = OpenDetails(grouping);
    // Drops the notices that opening the two lists may have caused, so that the next check sees
    // only its own.
    m_layout.m_astrNotices.clear();
    grouping.SelectIndexes({4}, false);
    grouping.NotifySelectionChanged();
    EXPECT_EQ(std::vector<std::string>{"CZNGroupingFileListCtrl"}, m_layout.m_astrNotices);

    m_layout.m_astrNotices.clear();
    // SetWindowPos sends the size message before it returns, so the log can be checked without
    // pumping.
    SetWindowPos(details.GetHwnd(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(m_layout.m_astrNotices.empty()) << "an empty size is not told";
    SetWindowPos(details.GetHwnd(), nullptr, 0, 0, 300, 120, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(std::vector<std::string>{"CZNGroupingDetailsFileListCtrl"}, m_layout.m_astrNotices);
}

class SchedulerListTestFixture : public CSpecialListsFixture {
protected:
    VXSchedulerTaskList& OpenTasks()
    {
        m_spTasks = MakeVXWnd<VXSchedulerTaskList>();
        EXPECT_TRUE(m_spTasks->Create(VXWndRef::FromWnd(m_spParent.get()), VXRect(0, 0, 400, 300)));
        return *m_spTasks;
    }
    void TearDown() override
    {
        // The list is a child of the fixture's parent window, so it is released before the base
        // class cleans up.
        m_spTasks.reset();
        CSpecialListsFixture::TearDown();
    }

    VXWndPtr<VXSchedulerTaskList> m_spTasks;
};

TEST_F(SchedulerListTestFixture, RowsShowTheTaskTextsAndAMissingTaskGivesAnEmptyCell)
{
    // Set before OpenTasks, which creates the list. The five texts of a task fill columns 0 to 4
    // in this order.
    m_services.m_aTasks = {{"Record", "08:00", "1:00", "Mon", "Waiting"}, {"Wake", "07:00", "n/a", "12/1", "Done"}};
    VXSchedulerTaskList& list = OpenTasks();
    EXPECT_EQ(2, list.GetItemCount());
    EXPECT_EQ(kSchedulerColumnCount, list.GetColumnCount());
    struct SCase {
        int nRow;
        int nColumn;
        const char16_t* szText;
    };
    // The last two cases lie outside the data: row 2 when there are two tasks, and column 5 when
    // the texts end at 4. Both give an empty cell.
    const SCase kCases[] = {{0, 1, u"08:00"}, {1, 2, u"n/a"}, {1, 4, u"Done"}, {2, 0, u""}, {0, 5, u""}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.nRow << "," << c.nColumn);
        // Starting from a non-empty text proves that the call clears it for a missing cell, where
        // it still returns 1.
        CWString strText = u"stale";
        EXPECT_EQ(1, list.GetCallbackText(c.nRow, c.nColumn, strText));
        EXPECT_EQ(CWString(c.szText), strText);
    }
}

TEST_F(SchedulerListTestFixture, DeleteTakesTheFirstSelectedTaskAndActivationEditsThenSavesOnOk)
{
    m_services.m_aTasks = {{"A", "", "", "", ""}, {"B", "", "", "", ""}, {"C", "", "", "", ""}};
    VXSchedulerTaskList& list = OpenTasks();
    // The negative id only asks about the command, and the log checked below holds no entry for
    // it.
    EXPECT_EQ(1, list.OnCommand(-21004, 0));
    list.SelectItem(list.GetItemByIndex(1), 0, 1, 0);
    list.OnCommand(21004, 0);
    EXPECT_EQ(std::vector<std::string>{"delete 1"}, m_services.m_astrCalls);

    m_services.m_astrCalls.clear();
    list.OnItemActivate(list.GetItemByIndex(2), VXPoint(5, 5));
    // From here the edit is refused, so activating row 0 logs "edit 0" with no "save" after it,
    // while the accepted edit of row 2 logged both.
    m_services.m_bEditOk = false;
    list.OnItemActivate(list.GetItemByIndex(0), VXPoint(5, 5));
    EXPECT_EQ((std::vector<std::string>{"edit 2", "save", "edit 0"}), m_services.m_astrCalls);
}

} // namespace
