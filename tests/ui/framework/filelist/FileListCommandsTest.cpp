/*
 * Sends commands, notices and clicks to a real list of 240 files and checks what comes out at the
 * other end. The fixture's m_executor records the actions that are run, while m_services supplies
 * the settings and the playing file and counts the notices. A test opens the list, selects rows
 * and then acts. In OnCommand a positive number runs a command and the same number negated asks
 * for its state. The selection notice waits for a timer on the test clock, so a test that counts
 * notices has to advance that clock.
 */
#include "FileListOpsTestSupport.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "ui/framework/controls/Edit.h"
#include "ui/framework/filelist/FileListCommandRules.h"

namespace {

using fileops_test::CFileOpsListFixture;

class FileListCommandsTest : public CFileOpsListFixture {
protected:
    // The two clicks follow each other directly and the messages are pumped after both, so that
    // Windows can join them into one double click.
    void DoubleClickRow(int nRow)
    {
        POINT pt = RowPoint(nRow);
        ClientToScreen(m_spList->GetHwnd(), &pt);
        CInputInjector::Click(pt.x, pt.y);
        CInputInjector::Click(pt.x, pt.y);
        Pump();
    }
};

// Row 7 is activated in every case. With anSelected {3} rows 3 and 7 are selected, which makes two
// files; with an empty anSelected row 7 stands alone, and play then takes all 240 files and starts
// at index 7.
TEST_F(FileListCommandsTest, ADoubleClickRunsTheConfiguredActionOnItsFilesWithTheListsZone)
{
    struct SCase {
        int nConfigured;
        std::vector<int> anSelected;
        bool bImage;
        int nAction;
        int nFiles; // -1: all
        // Index into the files handed to the executor, -1 when no file is marked as current.
        int nCurrent;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {kOpenActionPlay, {}, false, kOpenActionPlay, -1, 7, "play: one row plays all from it"},
        {kOpenActionPlay, {3}, false, kOpenActionPlay, 2, -1, "play: several rows play those"},
        {3, {3}, false, 3, 2, -1, "another action takes the selected files"},
        {3, {}, true, kOpenActionPlay, -1, 7, "an image row plays from that file"},
    };
    OpenList();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_services.m_nDoubleClickAction = c.nConfigured;
        // Written in every case, Audio included, so that the media type of one case does not carry
        // over into the next.
        m_spList->GetShownFiles().GetFileAt(7)->SetString(u"Media Type", c.bImage ? u"Image" : u"Audio", false);
        m_executor.m_aActions.clear();
        Select(c.anSelected);
        // Select replaces the selection, so row 7 is added with SelectItem when other rows are to
        // stay selected.
        if (!c.anSelected.empty())
            m_spList->SelectItem(m_spList->GetItemByIndex(7), 1, 1, 0);
        else
            Select({7});
        ActivateRow(7);
        // Fatal on failure, since front() of an empty vector is undefined.
        ASSERT_EQ(1u, m_executor.m_aActions.size());
        const auto& action = m_executor.m_aActions.front();
        EXPECT_EQ(c.nAction, action.nAction);
        EXPECT_EQ(c.nFiles == -1 ? 240 : c.nFiles, static_cast<int>(action.anKeys.size()));
        EXPECT_EQ(c.nCurrent, action.nCurrent);
        EXPECT_EQ(m_spList->GetPlayerZone(), action.pZone);
    }
}

// The same path with real mouse input: the clicks select row 4 and open it, so action 3 receives
// that one file.
TEST_F(FileListCommandsTest, ARealDoubleClickReachesTheExecutor)
{
    OpenList();
    m_services.m_nDoubleClickAction = 3;
    DoubleClickRow(4);
    ASSERT_EQ(1u, m_executor.m_aActions.size());
    EXPECT_EQ(3, m_executor.m_aActions[0].nAction);
    EXPECT_EQ(std::vector<int>{KeyAt(4)}, m_executor.m_aActions[0].anKeys);
}

// Following is a state the list keeps. A play action sets it, a selection by the user clears it,
// and the selection the list makes for the playing file has to leave it set, or the next track
// would no longer be followed.
TEST_F(FileListCommandsTest, ThePlayerNoticeSelectsThePlayingFileOnlyWhileFollowing)
{
    OpenList();
    Select({2});
    ActivateRow(2);
    EXPECT_EQ(1, m_spList->m_nFollowNowPlaying) << "playing switches following on";

    // Row 230 of 240 lies far below the first page, so it can be in view only if the list scrolled
    // to it.
    m_services.m_pPlaying = m_spList->GetShownFiles().GetFileAt(230);
    m_spList->OnCommand(HVC_NOTIFY_PLAYER, 0x40);
    Settle();
    EXPECT_EQ(std::vector<int>{230}, SelectedRows());
    EXPECT_TRUE(m_spList->IsItemInView(m_spList->GetItemByIndex(230), 1)) << "scrolled to the playing file";
    EXPECT_EQ(1, m_spList->m_nFollowNowPlaying) << "its own selection keeps following on";

    Select({5});
    EXPECT_EQ(0, m_spList->m_nFollowNowPlaying) << "the user's selection ends following";
    // Another file plays now, so a list that still followed would move the selection from row 5 to
    // row 100.
    m_services.m_pPlaying = m_spList->GetShownFiles().GetFileAt(100);
    m_spList->OnCommand(HVC_NOTIFY_PLAYER, 0x40);
    EXPECT_EQ(std::vector<int>{5}, SelectedRows());
}

TEST_F(FileListCommandsTest, Availability)
{
    OpenList();
    Select({});
    EXPECT_EQ(kCommandUnavailable, m_spList->OnCommand(-21004, 0)) << "nothing selected";
    Select({1});
    EXPECT_EQ(kCommandAvailable, m_spList->OnCommand(-21004, 0));
    // The options are read, changed in one place and set again as a whole, so the fixture's other
    // settings stay in force.
    CListOptions options = m_spList->GetListOptions();
    options.m_bRemovingAllowed = false;
    m_spList->SetListOptions(options);
    EXPECT_EQ(kCommandUnavailable, m_spList->OnCommand(-21004, 0)) << "removing not allowed";
    EXPECT_EQ(kCommandAvailable, m_spList->OnCommand(-26002, 0)) << "a writable library imports";

    std::vector<int> anModes;
    for (int i = 0; i < 4; ++i) {
        // With -1 the command steps to the next allowed mode; a mode number sets that mode.
        m_spList->OnCommand(22008, -1);
        for (int nMode : {1, 2}) {
            // The state holds several flags, so the check mark is picked out with a mask. One mode
            // is checked after each step, which gives four entries for four steps.
            if (m_spList->OnCommand(-22008, nMode) & kCommandChecked)
                anModes.push_back(nMode);
        }
    }
    EXPECT_EQ((std::vector<int>{2, 1, 2, 1}), anModes) << "without album mode the step cycles";
    EXPECT_EQ(kCommandUnavailable, m_spList->OnCommand(-22008, 3)) << "album mode is not allowed";
}

// The command is a toggle: the first call creates the bar and puts the focus into its edit field,
// the second removes the bar again.
TEST_F(FileListCommandsTest, FindOpensTheBarWithTheTypingInItsEditAndClosesItAgain)
{
    OpenList();
    m_spList->OnCommand(21008, 0);
    Pump();
    ASSERT_NE(nullptr, m_spList->GetFindBar());
    ASSERT_NE(nullptr, m_spList->GetFindBar()->GetEdit());
    EXPECT_EQ(m_spList->GetFindBar()->GetEdit()->GetHwnd(), ::GetFocus());
    m_spList->OnCommand(21008, 0);
    Pump();
    EXPECT_EQ(nullptr, m_spList->GetFindBar());
}

// The last of 240 rows is 239, so a step of 1 wraps to row 0 and a step of -1 leads back.
TEST_F(FileListCommandsTest, StepSelectionWrapsIntoTheRows)
{
    OpenList();
    Select({239});
    m_spList->OnCommand(26006, 1);
    EXPECT_EQ(std::vector<int>{0}, SelectedRows());
    m_spList->OnCommand(26006, -1);
    EXPECT_EQ(std::vector<int>{239}, SelectedRows());
}

TEST_F(FileListCommandsTest, TagValuesAreEditedInFieldCellsOnlyAndWrittenToEveryEditedRow)
{
    OpenList();
    const int nName = m_spList->FindColumn(u"Name");
    int nSequence = -1;
    for (int i = 0; i < m_spList->GetFileColumnCount(); ++i) {
        if (m_spList->GetColumnAt(i)->GetKindName() == u"Sequence")
            nSequence = i;
    }
    // A missing column would be -1, and the calls below need real indexes.
    ASSERT_GE(nName, 0);
    ASSERT_GE(nSequence, 0);
    EXPECT_EQ(1, m_spList->IsCellEditable({3, 4}, nName));
    EXPECT_EQ(0, m_spList->IsCellEditable({3}, nSequence)) << "the sequence is never edited";

    VXItemList items{m_spList->GetItemByIndex(3), m_spList->GetItemByIndex(4)};
    // CommitEdit writes to the items it is given: rows 3 and 4 get the new name, row 5 keeps its
    // own.
    m_spList->CommitEdit(items, nName, u"Renamed");
    for (int nRow : {3, 4})
        EXPECT_EQ(u"Renamed", m_spList->GetShownFiles().GetFieldByNameAt(nRow, u"Name"));
    EXPECT_NE(u"Renamed", m_spList->GetShownFiles().GetFieldByNameAt(5, u"Name"));

    // A tile shows no columns: whatever column is asked, its caption edits the name.
    m_spList->OnCommand(22008, kFileListModeThumbnails);
    Settle();
    // What follows holds for tiles alone; in a mode with columns the sequence column refuses the
    // edit, as checked above.
    ASSERT_EQ(kFileListModeThumbnails, m_spList->GetListMode());
    EXPECT_EQ(1, m_spList->IsCellEditable({3}, nSequence));
    m_spList->CommitEdit({m_spList->GetItemByIndex(3)}, nSequence, u"Tile");
    EXPECT_EQ(u"Tile", m_spList->GetShownFiles().GetFieldByNameAt(3, u"Name"));
}

// An edit changes what the status text tells: a list whose status is shown tells it anew for
// the same selection, and it is no selection notice (those empty what the commands took of the
// selection).
TEST_F(FileListCommandsTest, AnEditTellsTheShownStatusAnewWithoutASelectionNotice)
{
    OpenList();
    const int nName = m_spList->FindColumn(u"Name");
    ASSERT_GE(nName, 0);
    // The notice follows the selection timer's delay.
    const auto wait = [this] {
        // The first pump lets the list start its timer, the clock then moves one millisecond past
        // the delay, and the second pump delivers the notice.
        Pump();
        Clock().Advance(kFileListSelectionDelayMs + 1);
        Pump();
    };
    // Lets a notice left over from opening the list pass before the counter is cleared.
    wait();
    m_services.m_nSelectionNotices = 0;
    Select({3, 4});
    wait();
    // Proves that wait() does catch a notice. Without this the zeros expected further down would
    // show nothing.
    ASSERT_EQ(1, m_services.m_nSelectionNotices);
    struct SCase {
        bool bShown;
        const char16_t* pszName;
        // One string for each time the status is told, with the names of its files joined by
        // semicolons.
        std::vector<std::string> astrExpected;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {false, u"Hidden", {}, "another view's status is shown"},
        {true, u"Shown", {"Shown;Shown"}, "the list's status is shown"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_services.m_bStatusShown = c.bShown;
        m_services.m_nSelectionNotices = 0;
        m_services.m_astrStatusFiles.clear();
        m_spList->CommitEdit(VXItemList{m_spList->GetItemByIndex(3), m_spList->GetItemByIndex(4)}, nName, c.pszName);
        wait();
        EXPECT_EQ(c.astrExpected, m_services.m_astrStatusFiles) << "the status tells the edited names";
        EXPECT_EQ(0, m_services.m_nSelectionNotices) << "an edit selects nothing";
    }
}

} // namespace
