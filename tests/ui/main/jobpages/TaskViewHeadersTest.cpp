// The downloads' and the video converter's headers follow their jobs: no buttons while nothing
// runs, the buttons and the status line once a job notice says one started, and their buttons
// cancel through the jobs.

#include "ui/main/jobpages/TaskViewHeaders.h"
#include "JobPagesTestSupport.h"
#include "platform/controls/CommonControls.h"
#include "ui/framework/controls/EditCtrlEx.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace job_test {
namespace {

// Tests the headers above the downloads and video converter lists with a fake download queue and
// the base fixture's conversions. A header is built the way a view builds it, from a view info of
// the right kind, and it asks its jobs again when a notice arrives. Changing a fake therefore
// shows only after Notify, while clicks on the header's buttons end up in the fakes' call lists.
class CFakeDownloads final : public IDownloadJobs {
public:
    int GetTaskCount() override { return m_nTasks; }
    void GetProgressText(CWString& strFirst, CWString& strSecond) override
    {
        strFirst = u"Downloading 2 files";
        strSecond = u"40%";
    }
    double GetProgress() override { return 0.4; }
    bool CancelAll(bool bAsk) override
    {
        // Keeps the flag of each call, so a test sees both how often a cancel was requested and
        // whether the user was to be asked first.
        m_abCancels.push_back(bAsk);
        return true;
    }

    int m_nTasks = 0;
    std::vector<bool> m_abCancels;
};

class TaskViewHeadersTest : public CJobPagesTest {
protected:
    void SetUp() override
    {
        CJobPagesTest::SetUp();
        JobServices().pDownloads = &m_downloads;
        RegisterStandardControls();
        InstallViewHeaderMakers();
        // The header makers have to be in place before MakeHeader, whose CreateHeaderWnd gets the
        // header from them.
        InstallTaskViewHeaders();
    }
    void TearDown() override
    {
        // The header goes first, while its frame, its view info and the job services still exist.
        // Then the makers are reset, so that the next test does not inherit them.
        m_spHeader.reset();
        ResetViewInfoWindowMakers();
        CJobPagesTest::TearDown();
    }
    template <typename THeader>
    THeader* MakeHeader(int nKind)
    {
        m_spPlace = std::make_unique<CHVViewInfo>(nKind);
        m_spHeader.reset(m_spPlace->CreateHeaderWnd(VXWndRef::FromHwnd(m_hFrame), 0));
        // Brings the buttons and texts up to date with the jobs once, as no notice has arrived
        // yet.
        if (m_spHeader)
            m_spHeader->UpdateUI();
        // A header of another class gives null here, which the tests catch with their first
        // ASSERT.
        return dynamic_cast<THeader*>(m_spHeader.get());
    }
    std::vector<std::string> Buttons() const
    {
        std::vector<VXSkinItem*> apLeft;
        std::vector<VXSkinItem*> apRight;
        // Only the left group is compared, in its order. Empty places in it are skipped.
        m_spHeader->GetButtons(apLeft, apRight);
        std::vector<std::string> astrTexts;
        for (VXSkinItem* pItem : apLeft)
            if (pItem)
                astrTexts.push_back(pItem->GetString(u"Text").ToUtf8());
        return astrTexts;
    }

    CFakeDownloads m_downloads;
    // Declared before the header, so it is destroyed after it.
    std::unique_ptr<CHVViewInfo> m_spPlace;
    std::unique_ptr<CViewHeaderWnd> m_spHeader;
};

TEST_F(TaskViewHeadersTest, TheDownloadsHeaderGetsItsButtonsWhenTheFirstDownloadStarts)
{
    auto* pHeader = MakeHeader<CDownloadViewHeaderWnd>(eViewKindDownloads);
    ASSERT_NE(nullptr, pHeader);
    EXPECT_TRUE(Buttons().empty());
    EXPECT_EQ("", Text(pHeader->GetTextItem()));
    EXPECT_EQ(CWString(u"Downloaded media files are listed here."), pHeader->GetDescriptionBox()->GetText());

    m_downloads.m_nTasks = 2;
    // The header goes by the task count and not by the kind of notice: a "finished" notice with 2
    // tasks left gives it the buttons.
    Notify(kNotifyDownloadFinished);
    EXPECT_EQ((std::vector<std::string>{"Cancel Download", "Create Playlist"}), Buttons());
    // The two progress texts are joined into one line with two spaces between them.
    EXPECT_EQ("Downloading 2 files  40%", Text(pHeader->GetTextItem()));
    pHeader->OnItemClicked(0, pHeader->GetCancelButton());
    EXPECT_EQ(std::vector<bool>{true}, m_downloads.m_abCancels) << "the queue asks before it cancels";
}

TEST_F(TaskViewHeadersTest, TheConverterHeaderOffersCancelOnlyWhileItConverts)
{
    auto* pHeader = MakeHeader<CVideoConverterViewHeaderWnd>(eViewKindService27);
    ASSERT_NE(nullptr, pHeader);
    EXPECT_TRUE(Buttons().empty());
    EXPECT_EQ(CWString(u"Video Converter"), pHeader->GetTitleBar()->GetItem(0)->GetString(u"Text"));

    m_conversions.m_bRunning = true;
    m_conversions.m_nFiles = 5;
    // The converter's header listens to the same job notices as the downloads' header.
    Notify(kNotifyDownloadFinished);
    EXPECT_EQ((std::vector<std::string>{"Cancel Conversion"}), Buttons());
    EXPECT_EQ("5 files to convert", Text(pHeader->GetTextItem()));
    m_conversions.m_nFiles = 4;
    Notify(kNotifyDownloadProgress);
    EXPECT_EQ("4 files to convert", Text(pHeader->GetTextItem())) << "progress updates the line in place";
    pHeader->OnItemClicked(0, pHeader->GetCancelButton());
    EXPECT_EQ(std::vector<std::string>{"stop"}, m_conversions.m_astrCalls);
    // The button goes away with the click itself, with no further notice needed.
    EXPECT_TRUE(Buttons().empty());
}

} // namespace
} // namespace job_test
