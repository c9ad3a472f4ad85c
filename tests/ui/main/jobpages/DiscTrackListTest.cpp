// The disc drive's track list: the columns a disc asks for, the Status column's text from the
// writers, the rip and the burn, the rip selection's toggle and its refusal while ripping, the
// disc analysed at most every 250 ms and again on the views' update, and a writer's queue edited
// from the list.

#include "ui/main/jobpages/DiscTrackList.h"

#include <set>
#include <string>
#include <vector>

#include "app/core/Flavor.h"
#include "JobPagesTestSupport.h"
#include "library/databases/RemovableDB.h"
#include "library/root/HVDB.h"
#include "platform/volumes/SimulatedVolumeProvider.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListTransfer.h"
#include "ui/main/jobpages/DiscAnalyzer.h"

namespace job_test {
namespace {

// Stands in for the disc reader. Analyze hands out the keys in m_anTracks and counts its calls, so
// a test can tell a new analysis from one that was skipped. Tests keep it on the stack, so each of
// them puts the previous analyzer back before the fake goes out of scope.
class CFakeDiscAnalyzer final : public IDiscAnalyzer {
public:
    // Audio content for any path, so no real disc is needed behind the drive.
    int GetDiscType(const CWString&) override { return kDiscContentAudio; }
    bool Analyze(const CWString&, const CWString&, CMediaInfoArray& files) override
    {
        // Counted before the keys are appended, so a call counts even when m_anTracks is empty.
        ++m_nAnalyses;
        for (const int nKey : m_anTracks)
            files.Append(nKey);
        return true;
    }

    std::vector<int> m_anTracks;
    int m_nAnalyses = 0;
};

// Joins the field names with "|" in column order, so one string comparison checks the names, their
// number and their order together. No columns give an empty string.
std::string Fields(const std::vector<SDiscColumn>& aColumns)
{
    std::string str;
    for (const SDiscColumn& column : aColumns)
        str += (str.empty() ? "" : "|") + column.strField.ToUtf8();
    return str;
}

TEST(DiscTrackColumnsTest, TheDiscAndTheWriterDecideTheColumns)
{
    // The first three calls switch on one more flag each: nothing, then the last flag, then the
    // third as well. Each expected string therefore shows what that flag adds.
    EXPECT_EQ("", Fields(DiscTrackColumns(false, false, false, false))) << "a data DVD";
    EXPECT_EQ("Rip (!$#@)|Track #", Fields(DiscTrackColumns(false, false, false, true)));
    // The status column goes in front of the rip columns, not after them.
    EXPECT_EQ("CD & DVD Status (!$#@)|Rip (!$#@)|Track #", Fields(DiscTrackColumns(false, false, true, true)));
    EXPECT_EQ("Queue Name (!$#@)|Queue Path (!$#@)|Disc Number (!$#@)|CD & DVD Status (!$#@)",
              Fields(DiscTrackColumns(true, false, false, false)));
    // With the second flag also set the queue has three columns instead of four, and the first is
    // a 30 wide "Drive" column.
    const std::vector<SDiscColumn> aQueue = DiscTrackColumns(true, true, false, false);
    // An ASSERT, because the checks below index aQueue[0].
    ASSERT_EQ(3u, aQueue.size());
    EXPECT_EQ("Drive", aQueue[0].strTitle.ToUtf8());
    EXPECT_EQ(30, aQueue[0].nWidth);
    EXPECT_TRUE(aQueue[0].bDisableSave);
}

class DiscTrackListTest : public CJobPagesTest {
protected:
    void SetUp() override
    {
        CJobPagesTest::SetUp();
        // The computer has the one empty drive the lists show.
        m_volumes.EjectDisc(u"/dev/sr0");
        // The scan comes after the ejection, so the database sees the drive already empty.
        GetHVDB()->GetRMDB()->RescanDrives();
    }
    // Declared before m_scope, which takes its address: members are built in this order and
    // destroyed in reverse, so the scope ends while the provider still exists.
    CSimulatedVolumeProvider m_volumes;
    CScopedVolumeProvider m_scope{&m_volumes};
};

TEST_F(DiscTrackListTest, TheStatusColumnTakesTheLastWordOfTheQueueTheRipAndTheBurn)
{
    CMediaInfoArray files(GetHVDB());
    files.Append(AddTrack(u"Blue", 60));
    CMediaFile* pFile = files.GetFileAt(0);
    struct SCase {
        const char16_t* pszQueue;
        const char16_t* pszRip;
        bool bBurning;
        const char* pszShown;
    };
    // A later source replaces an earlier one, and an empty one leaves the text alone. "On Disc"
    // with "Ripping 40%" shows the rip; "In Queue" with no rip text stays "In Queue"; in the last
    // case all three have something to say and the burn wins over "Complete".
    for (const SCase& test :
         {SCase{u"", u"", false, ""}, SCase{u"In Queue", u"", false, "In Queue"},
          SCase{u"On Disc", u"Ripping 40%", false, "Ripping 40%"}, SCase{u"In Queue", u"", true, "Burning row 2"},
          SCase{u"File missing", u"Complete", true, "Burning row 2"}}) {
        m_burns.m_strQueueStatus = test.pszQueue;
        m_cdRips.m_strTrackStatus = test.pszRip;
        m_burns.m_bBurning = test.bBurning;
        // The 2 passed as the row comes back in "Burning row 2", so the burner is asked about the
        // row that is shown.
        EXPECT_EQ(test.pszShown, GetDiscTrackStatusText(pFile, 2).ToUtf8())
            << CWString(test.pszQueue).ToUtf8() << " / " << CWString(test.pszRip).ToUtf8();
    }
    // The last case left the burn running, so the empty text here comes from the null file and not
    // from idle services.
    EXPECT_TRUE(GetDiscTrackStatusText(nullptr, 0).IsEmpty());
    // The fakes still hold the last case's texts. Only the service pointers are cleared, so an
    // empty result shows that both of them may be null.
    JobServices().pBurns = nullptr;
    JobServices().pCDRips = nullptr;
    EXPECT_TRUE(GetDiscTrackStatusText(pFile, 0).IsEmpty()) << "no burner and no ripper installed";
}

TEST_F(DiscTrackListTest, ToggledTracksFollowTheFirstOne)
{
    CMediaInfoArray files(GetHVDB());
    for (int i = 0; i < 3; ++i)
        files.Append(AddTrack(u"Blue", 60));
    // The mp3 is part of the selection below but must not get a rip mark.
    files.Append(AddTrack(u"Blue", 60, u"mp3"));
    // One track is excluded beforehand so that the selected rows disagree when the toggle starts.
    files.GetFileAt(1)->CPropertyObject::SetInt(kRipExcludeProperty, 1);
    // State -1 toggles, and the first row decides for all. Track 0 is not excluded, so the three
    // CD tracks go from 0, 1, 0 to 1, 1, 1; toggling each row by itself would have given 1, 0, 1.
    EXPECT_TRUE(ApplyRipSelection(files, {0, 1, 2, 3}, -1));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1, files.GetFileAt(i)->CPropertyObject::GetInt(kRipExcludeProperty, 0)) << i;
    EXPECT_EQ(0, files.GetFileAt(3)->CPropertyObject::GetInt(kRipExcludeProperty, 0)) << "not an audio CD track";
    // Now track 1 is the first row of the selection and is excluded, so the same toggle includes
    // it again.
    EXPECT_TRUE(ApplyRipSelection(files, {1}, -1));
    // The default of 1 differs from the expected 0, so the check does not pass on the default
    // alone.
    EXPECT_EQ(0, files.GetFileAt(1)->CPropertyObject::GetInt(kRipExcludeProperty, 1));
    // State 1 sets the tick instead of toggling it. Track 1 is ticked already, so nothing changes
    // and the answer is false.
    EXPECT_FALSE(ApplyRipSelection(files, {1}, 1));
}

TEST_F(DiscTrackListTest, TheDiscIsAnalysedOnceWithinAQuarterSecondAndTicksWaitForTheRip)
{
    MakeActions();
    CFakeDiscAnalyzer analyzer;
    // AddTrack gives the key of the new track, which is all the fake analyzer hands to the list.
    analyzer.m_anTracks = {AddTrack(u"Blue", 60), AddTrack(u"Blue", 70)};
    // The previous analyzer is kept for the end of the test: the fake is a local variable and must
    // not stay installed after it.
    IDiscAnalyzer* pPrevious = SetDiscAnalyzer(&analyzer);
    auto spList = MakeVXWnd<CDiscTrackListCtrl>(GetHVDB(), u"/dev/sr0", EDiscListKind::Drive);
    ASSERT_TRUE(spList->Create(VXWndRef::FromWnd(&m_parent), VXRect(0, 0, 200, 200)));
    // There is no earlier analysis to wait for, so the first call is due at once.
    EXPECT_TRUE(spList->AnalyseIfDue());
    // Exactly one interval later is still too early; the analysis is due only when more than the
    // interval has passed, hence the extra millisecond below.
    Advance(kDiscAnalysisIntervalMs);
    EXPECT_FALSE(spList->AnalyseIfDue());
    Advance(1);
    EXPECT_TRUE(spList->AnalyseIfDue());
    // Three calls but two analyses: the refused one did not reach the analyzer.
    EXPECT_EQ(2, analyzer.m_nAnalyses);
    // Two rows and not four, so the second analysis replaced the rows of the first instead of
    // adding to them.
    EXPECT_EQ(2, spList->GetItemCount());
    EXPECT_GE(spList->FindColumn(kRipColumnName), 0);
    EXPECT_GE(spList->FindColumn(u"Track #"), 0);
    // SetUp ejected the disc, so the drive counts as empty here even though the fake analyzer has
    // filled the list with two tracks.
    EXPECT_EQ("There is no disc.\r\nInsert a disc and double-click here to refresh.", spList->GetBusyText().ToUtf8());
    m_volumes.RemoveVolume(u"/dev/sr0");
    // The drive must be gone from the database too, so it scans again before the text is read.
    GetHVDB()->GetRMDB()->RescanDrives();
    EXPECT_TRUE(spList->GetBusyText().IsEmpty()) << "a computer without drives has no disc to insert";

    m_cdRips.m_bRipping = true;
    // During a rip the toggle shows a message and stops there, so the ripper hears of no selection
    // change.
    spList->ToggleRipSelection({0}, -1);
    // Comparing the whole vector also proves that this was the only message so far.
    EXPECT_EQ(std::vector<std::string>{"Track selection cannot be modified during the ripping process."}, m_astrAsked);
    EXPECT_EQ(0, m_cdRips.m_nSelectionChanges);
    m_cdRips.m_bRipping = false;
    // The same call goes through once the rip is over, and the ripper is told once.
    spList->ToggleRipSelection({0}, -1);
    EXPECT_EQ(1, m_cdRips.m_nSelectionChanges);
    // The list goes first, then its analyzer is replaced, and only then does the local fake end.
    spList->Destroy();
    SetDiscAnalyzer(pPrevious);
}

TEST(DiscPathDriveTest, ADiscFilesDriveIsItsDeviceOrItsLetter)
{
    // The last path component is cut off together with its separator, so "E:\Track01.cda" gives
    // "E:" without a backslash. A deeper file gives its whole folder, "/media/cd/Music", and not
    // the mount point. When nothing is left before the separator, or there is none, the result is
    // empty.
    const struct {
        const char16_t* pszPath;
        const char* pszDrive;
    } aCases[] = {{u"/dev/sr0/Track01.cda", "/dev/sr0"},
                  {u"E:\\Track01.cda", "E:"},
                  {u"/media/cd/Music/a.mp3", "/media/cd/Music"},
                  {u"/Track01.cda", ""},
                  {u"Track01.cda", ""},
                  {u"", ""}};
    for (const auto& c : aCases)
        EXPECT_EQ(c.pszDrive, GetDiscPathDrive(c.pszPath).ToUtf8()) << CWString(c.pszPath).ToUtf8();
}

// The view closing asks the list once: the drive's mark is taken with the answer.
TEST_F(DiscTrackListTest, APendingMarkOnTheDriveOfTheListedTracksIsReportedOnceAndCleared)
{
    MakeActions();
    CFakeDiscAnalyzer analyzer;
    analyzer.m_anTracks = {AddTrack(u"Blue", 60), AddTrack(u"Blue", 70)};
    IDiscAnalyzer* pPrevious = SetDiscAnalyzer(&analyzer);
    // One mark lies on the drive of the listed tracks and one on a drive that no track comes from.
    std::set<std::string> marked = {"/media/cd", "/dev/sr1"};
    std::vector<std::string> asked;
    // The taker holds references to the two locals above, so it has to be uninstalled before the
    // test returns. erase gives 1 the first time and 0 afterwards, which is how a mark is handed
    // out only once.
    SetDiscPendingMarkTaker([&](const CWString& strDrive) {
        asked.push_back(strDrive.ToUtf8());
        return marked.erase(strDrive.ToUtf8()) != 0;
    });
    auto spList = MakeVXWnd<CDiscTrackListCtrl>(GetHVDB(), u"/dev/sr0", EDiscListKind::Drive);
    ASSERT_TRUE(spList->Create(VXWndRef::FromWnd(&m_parent), VXRect(0, 0, 200, 200)));
    // The marks are looked up through the listed tracks, so the list must be filled first.
    ASSERT_TRUE(spList->AnalyseIfDue());
    // The first track's drive still has its mark and the second track's question finds it gone.
    // One hit is enough for a true answer, and the hit does not stop the remaining tracks from
    // being asked.
    EXPECT_TRUE(spList->TakePendingDriveMark());
    EXPECT_EQ((std::set<std::string>{"/dev/sr1"}), marked) << "another drive keeps its mark";
    EXPECT_EQ((std::vector<std::string>{"/media/cd", "/media/cd"}), asked) << "each track's drive is asked";
    // "/dev/sr1" is still marked, but no listed track lies there, so it does not count.
    EXPECT_FALSE(spList->TakePendingDriveMark());
    SetDiscPendingMarkTaker(nullptr);
    EXPECT_FALSE(spList->TakePendingDriveMark()) << "no table installed";
    spList->Destroy();
    SetDiscAnalyzer(pPrevious);
}

TEST_F(DiscTrackListTest, TheViewsUpdateAndTheQueueChangeAnalyseTheDiscAgainAndCheckAllTicksEveryTrack)
{
    MakeActions();
    CFakeDiscAnalyzer analyzer;
    analyzer.m_anTracks = {AddTrack(u"Blue", 60), AddTrack(u"Blue", 70)};
    IDiscAnalyzer* pPrevious = SetDiscAnalyzer(&analyzer);
    auto spList = MakeVXWnd<CDiscTrackListCtrl>(GetHVDB(), u"/dev/sr0", EDiscListKind::Drive);
    ASSERT_TRUE(spList->Create(VXWndRef::FromWnd(&m_parent), VXRect(0, 0, 200, 200)));
    // The first update with the rip views' mask analyses at once, which makes the count 1.
    spList->OnCommand(HVC_UPDATE_VIEW, kUpdateRipViewsMask);
    // Past the interval, so the update that follows is ignored because of its mask and not because
    // it came too early.
    Advance(kDiscAnalysisIntervalMs + 1);
    spList->OnCommand(HVC_UPDATE_VIEW, 2);
    EXPECT_EQ(1, analyzer.m_nAnalyses) << "an update of other views";
    // The same moment at which the other update did nothing: the queue's change does analyse, and
    // the count goes from 1 to 2.
    spList->OnCommand(kNotifyBurnQueueChanged, 0);
    EXPECT_EQ(2, analyzer.m_nAnalyses);
    EXPECT_EQ(2, spList->GetItemCount());

    EXPECT_TRUE(spList->HasDiscToRip()) << "the menu offers the rip and the selection";
    EXPECT_EQ(0, spList->GetBurnMode());
    // The negated command only asks whether the command can be used now; the positive one carries
    // it out.
    EXPECT_EQ(kCommandAvailable, spList->OnCommand(-kDiscCmdSetRipSelection, 0));
    // No row has been selected, and the command still reaches every track. Its argument is the
    // tick to set: 0 clears it, which stores 1 in the exclusion property, and 1 sets it, which
    // stores 0.
    spList->OnCommand(kDiscCmdSetRipSelection, 0);
    CMediaInfoArray files(GetHVDB());
    spList->CollectFiles(files, 3, nullptr, false);
    for (int i = 0; i < files.GetCount(); ++i)
        EXPECT_EQ(1, files.GetFileAt(i)->CPropertyObject::GetInt(kRipExcludeProperty, 0)) << "unchecked " << i;
    spList->OnCommand(kDiscCmdSetRipSelection, 1);
    // The files collected before the command show its effect, so they need not be collected again.
    // The default of 1 keeps a missing value from passing as checked.
    for (int i = 0; i < files.GetCount(); ++i)
        EXPECT_EQ(0, files.GetFileAt(i)->CPropertyObject::GetInt(kRipExcludeProperty, 1)) << "checked " << i;
    m_cdRips.m_bRipping = true;
    // The menu's question follows the same rule as the toggle: no change of selection while a rip
    // runs.
    EXPECT_EQ(kCommandUnavailable, spList->OnCommand(-kDiscCmdSetRipSelection, 0));
    m_cdRips.m_bRipping = false;
    spList->Destroy();
    SetDiscAnalyzer(pPrevious);
}

TEST_F(DiscTrackListTest, AQueuesEntriesGoOrMoveOnlyWhileTheWriterDoesNotBurn)
{
    MakeActions();
    // The queue knows three entries, while the list below gets a fourth, 14, that the queue does
    // not hold.
    m_burns.m_anQueue = {11, 12, 13};
    auto spList = MakeVXWnd<CDiscTrackListCtrl>(GetHVDB(), u"/dev/sr0", EDiscListKind::Queue);
    ASSERT_TRUE(spList->Create(VXWndRef::FromWnd(&m_parent), VXRect(0, 0, 200, 200)));
    CMediaInfoArray queued(GetHVDB());
    spList->StartFileInsertion(true);
    for (const int nEntry : {11, 12, 13, 14}) {
        queued.Append(AddTrack(u"Blue", 60, u"mp3"));
        CMediaFile* pFile = queued.GetFileAt(queued.GetCount() - 1);
        // This number ties a row to its entry in the writer's queue, so it is set before the file
        // goes into the list.
        pFile->CPropertyObject::SetInt(kBurnQueueDataField, nEntry);
        spList->InsertFile(pFile);
    }
    spList->FinishFileInsertion(false, -1, nullptr, nullptr, kFileListAutosizeDefault);
    EXPECT_TRUE(spList->GetBusyText().IsEmpty()) << "a queue has no empty-disc hint";
    EXPECT_EQ(2, spList->GetBurnMode()) << "a queue's menu offers the burn";
    EXPECT_FALSE(spList->HasDiscToRip());

    // Rows 2 and 3 are entries 13 and 14. One row outside the queue is enough to refuse the
    // removal.
    spList->SelectRows(2, 3, 1, 0);
    EXPECT_EQ(0, spList->CanRemoveFiles()) << "entry 14 is not queued";
    // Entries 11 and 12 are both queued, so only the burn can be the reason for the next refusal.
    spList->SelectRows(0, 1, 1, 0);
    m_burns.m_bBurning = true;
    EXPECT_EQ(0, spList->CanRemoveFiles()) << "while burning";
    // The deletion checks the burn itself and does not count on the caller having asked
    // CanRemoveFiles first.
    spList->DeleteSelected();
    EXPECT_EQ(3u, m_burns.m_anQueue.size()) << "nothing goes while burning";
    m_burns.m_bBurning = false;
    EXPECT_EQ(1, spList->CanRemoveFiles());

    spList->SelectRows(0, 0, 1, 0);
    // The last argument of 1 adds these rows to row 0 where 0 would replace it, so entries 11, 13
    // and 14 are selected.
    spList->SelectRows(2, 3, 1, 1);
    // Unlike CanRemoveFiles, the deletion accepts a mixed selection: 11 and 13 leave both the
    // queue and the list, and 14 is passed over.
    spList->DeleteSelected();
    EXPECT_EQ(std::vector<int>{12}, m_burns.m_anQueue);
    // Two entries went with a single save of the queue.
    EXPECT_EQ(1, m_burns.m_nQueueSaves);
    EXPECT_EQ(2, spList->GetItemCount()) << "entry 14 stays: the queue does not hold it";
    EXPECT_TRUE(spList->GetSelectedRows().empty());

    // The queue gets the reverse of what the list shows, 12 then 14, so writing the order has a
    // visible effect.
    m_burns.m_anQueue = {14, 12};
    spList->OnCommand(kDiscCmdWriteQueueOrder, 0);
    EXPECT_EQ((std::vector<int>{12, 14}), m_burns.m_anQueue) << "the list's order";
    // The shuffled order cannot be predicted, so the queue is compared with what the list shows
    // afterwards and not with fixed numbers.
    spList->OnCommand(kDiscCmdShuffleQueue, 0);
    std::vector<int> anShown;
    CMediaInfoArray files(GetHVDB());
    spList->CollectFiles(files, 3, nullptr, false);
    for (int i = 0; i < files.GetCount(); ++i)
        anShown.push_back(files.GetFileAt(i)->CPropertyObject::GetInt(kBurnQueueDataField, -1));
    EXPECT_EQ(anShown, m_burns.m_anQueue) << "the shuffled order";
    spList->Destroy();
}

TEST_F(DiscTrackListTest, TheRipColumnStaysWhereItIs)
{
    MakeActions();
    CFakeDiscAnalyzer analyzer;
    analyzer.m_anTracks = {AddTrack(u"Blue", 60), AddTrack(u"Blue", 70), AddTrack(u"Blue", 80)};
    IDiscAnalyzer* pPrevious = SetDiscAnalyzer(&analyzer);
    auto spList = MakeVXWnd<CDiscTrackListCtrl>(GetHVDB(), u"/dev/sr0", EDiscListKind::Drive);
    ASSERT_TRUE(spList->Create(VXWndRef::FromWnd(&m_parent), VXRect(0, 0, 200, 200)));
    ASSERT_TRUE(spList->AnalyseIfDue());
    // Looked up by name after the analysis, so the test does not depend on the columns' positions.
    const int nRip = spList->FindColumn(kRipColumnName);
    const int nTrack = spList->FindColumn(u"Track #");
    ASSERT_GE(nRip, 0);
    VXHeaderWnd* pHeader = spList->GetHeader(1);
    ASSERT_NE(nullptr, pHeader);
    // What the header asks before it lets a column be dragged (non-zero: refused).
    auto beginDrag = [&](int nColumn) {
        NMHEADERW notify{};
        notify.hdr.hwndFrom = pHeader->GetHwnd();
        notify.hdr.code = HDN_BEGINDRAG;
        notify.iItem = nColumn;
        return ::SendMessageW(spList->GetHwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    };
    EXPECT_NE(0, beginDrag(nRip));
    // Another column may still be dragged, so the refusal belongs to the Rip column and not to the
    // whole header.
    EXPECT_EQ(0, beginDrag(nTrack));
    spList->Destroy();
    SetDiscAnalyzer(pPrevious);
}

// Rows of a queue dragged within its list move there, and the queue takes the list's new order.
TEST_F(DiscTrackListTest, DraggingAQueuesRowsWithinItsListReordersTheQueueWhileTheWriterDoesNotBurn)
{
    MakeActions();
    m_burns.m_anQueue = {11, 12, 13};
    auto spList = MakeVXWnd<CDiscTrackListCtrl>(GetHVDB(), u"/dev/sr0", EDiscListKind::Queue);
    ASSERT_TRUE(spList->Create(VXWndRef::FromWnd(&m_parent), VXRect(0, 0, 200, 200)));
    spList->StartFileInsertion(true);
    SFileListTransfer transfer;
    // The list's own window handle as the source is what makes this a move within the list.
    transfer.m_nSourceList = reinterpret_cast<uintptr_t>(spList->GetHwnd());
    for (const int nEntry : {11, 12, 13}) {
        CMediaInfoArray one(GetHVDB());
        one.Append(AddTrack(u"Blue", 60, u"mp3"));
        one.GetFileAt(0)->CPropertyObject::SetInt(kBurnQueueDataField, nEntry);
        spList->InsertFile(one.GetFileAt(0));
        // Only entry 13, the last row, is dragged.
        if (nEntry == 13)
            transfer.m_anKeys.push_back(one.GetKeyAt(0));
    }
    spList->FinishFileInsertion(false, -1, nullptr, nullptr, kFileListAutosizeDefault);
    spList->SelectRows(2, 2, 1, 0);
    const VXItemRect rcFirst = spList->GetItemRect(spList->GetItemByIndex(0), 1, 1, 0);
    // A point on the first row, 20 pixels in and halfway down. Dropped there, the dragged row goes
    // in front of that row.
    const POINT ptFirst{static_cast<LONG>(rcFirst.left + 20), static_cast<LONG>((rcFirst.top + rcFirst.bottom) / 2)};
    const CComPtr<IDataObject> spData = MakeFileListData(transfer, {});

    m_burns.m_bBurning = true;
    int nRow = -1;
    // The burn alone makes the difference: the data and the point are the same as in the accepted
    // drop below.
    EXPECT_NE(DWORD(DROPEFFECT_MOVE), spList->DecideDrop(spData.Get(), 0, ptFirst, nRow)) << "a burning queue stays";
    m_burns.m_bBurning = false;
    EXPECT_EQ(DWORD(DROPEFFECT_MOVE), spList->DecideDrop(spData.Get(), 0, ptFirst, nRow));
    // Row 0 is the place where the drop will insert.
    EXPECT_EQ(0, nRow);
    EXPECT_EQ(S_OK, spList->DropData(spData.Get(), 0, ptFirst, DROPEFFECT_MOVE));
    // Entry 13 moves from the end to row 0 and the others keep their order, so 11, 12, 13 becomes
    // 13, 11, 12.
    EXPECT_EQ((std::vector<int>{13, 11, 12}), m_burns.m_anQueue);
    EXPECT_EQ(std::vector<int>{0}, spList->GetSelectedRows()) << "the moved row stays selected";
    spList->Destroy();
}

} // namespace
} // namespace job_test
