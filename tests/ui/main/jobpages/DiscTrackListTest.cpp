// The disc drive's track list: the columns a disc asks for, the rip selection's toggle and its
// refusal while ripping, and the disc analysed at most every 250 ms.

#include "ui/main/jobpages/DiscTrackList.h"
#include "JobPagesTestSupport.h"
#include "ui/main/jobpages/DiscAnalyzer.h"

namespace job_test {
namespace {

class CFakeDiscAnalyzer final : public IDiscAnalyzer {
public:
    int GetDiscType(const CWString&) override { return kDiscContentAudio; }
    bool Analyze(const CWString&, const CWString&, CMediaInfoArray& files) override
    {
        ++m_nAnalyses;
        for (const int nKey : m_anTracks)
            files.Append(nKey);
        return true;
    }

    std::vector<int> m_anTracks;
    int m_nAnalyses = 0;
};

std::string Fields(const std::vector<SDiscColumn>& aColumns)
{
    std::string str;
    for (const SDiscColumn& column : aColumns)
        str += (str.empty() ? "" : "|") + column.strField.ToUtf8();
    return str;
}

TEST(DiscTrackColumnsTest, TheDiscAndTheWriterDecideTheColumns)
{
    EXPECT_EQ("", Fields(DiscTrackColumns(false, false, false, false))) << "a data DVD";
    EXPECT_EQ("Rip (!$#@)|Track #", Fields(DiscTrackColumns(false, false, false, true)));
    EXPECT_EQ("CD & DVD Status (!$#@)|Rip (!$#@)|Track #", Fields(DiscTrackColumns(false, false, true, true)));
    EXPECT_EQ("Queue Name (!$#@)|Queue Path (!$#@)|Disc Number (!$#@)|CD & DVD Status (!$#@)",
              Fields(DiscTrackColumns(true, false, false, false)));
    const std::vector<SDiscColumn> aQueue = DiscTrackColumns(true, true, false, false);
    ASSERT_EQ(3u, aQueue.size());
    EXPECT_EQ("Drive", aQueue[0].strTitle.ToUtf8());
    EXPECT_EQ(30, aQueue[0].nWidth);
    EXPECT_TRUE(aQueue[0].bDisableSave);
}

class DiscTrackListTest : public CJobPagesTest {};

TEST_F(DiscTrackListTest, ToggledTracksFollowTheFirstOne)
{
    CMediaInfoArray files(GetHVDB());
    for (int i = 0; i < 3; ++i)
        files.Append(AddTrack(u"Blue", 60));
    files.Append(AddTrack(u"Blue", 60, u"mp3"));
    files.GetFileAt(1)->CPropertyObject::SetInt(kRipExcludeProperty, 1);
    EXPECT_TRUE(ApplyRipSelection(files, {0, 1, 2, 3}, -1));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1, files.GetFileAt(i)->CPropertyObject::GetInt(kRipExcludeProperty, 0)) << i;
    EXPECT_EQ(0, files.GetFileAt(3)->CPropertyObject::GetInt(kRipExcludeProperty, 0)) << "not an audio CD track";
    EXPECT_TRUE(ApplyRipSelection(files, {1}, -1));
    EXPECT_EQ(0, files.GetFileAt(1)->CPropertyObject::GetInt(kRipExcludeProperty, 1));
    EXPECT_FALSE(ApplyRipSelection(files, {1}, 1));
}

TEST_F(DiscTrackListTest, TheDiscIsAnalysedOnceWithinAQuarterSecondAndTicksWaitForTheRip)
{
    MakeActions();
    CFakeDiscAnalyzer analyzer;
    analyzer.m_anTracks = {AddTrack(u"Blue", 60), AddTrack(u"Blue", 70)};
    IDiscAnalyzer* pPrevious = SetDiscAnalyzer(&analyzer);
    auto spList = MakeVXWnd<CDiscTrackListCtrl>(GetHVDB(), u"/dev/sr0", false);
    ASSERT_TRUE(spList->Create(VXWndRef::FromWnd(&m_parent), VXRect(0, 0, 200, 200)));
    EXPECT_TRUE(spList->AnalyseIfDue());
    Advance(kDiscAnalysisIntervalMs);
    EXPECT_FALSE(spList->AnalyseIfDue());
    Advance(1);
    EXPECT_TRUE(spList->AnalyseIfDue());
    EXPECT_EQ(2, analyzer.m_nAnalyses);
    EXPECT_EQ(2, spList->GetItemCount());
    EXPECT_GE(spList->FindColumn(kRipColumnName), 0);
    EXPECT_GE(spList->FindColumn(u"Track #"), 0);
    EXPECT_EQ("There is no disc.\r\nInsert a disc and double-click here to refresh.", spList->GetBusyText().ToUtf8());

    m_cdRips.m_bRipping = true;
    spList->ToggleRipSelection({0}, -1);
    EXPECT_EQ(std::vector<std::string>{"Track selection cannot be modified during the ripping process."}, m_astrAsked);
    EXPECT_EQ(0, m_cdRips.m_nSelectionChanges);
    m_cdRips.m_bRipping = false;
    spList->ToggleRipSelection({0}, -1);
    EXPECT_EQ(1, m_cdRips.m_nSelectionChanges);
    spList->Destroy();
    SetDiscAnalyzer(pPrevious);
}

} // namespace
} // namespace job_test
