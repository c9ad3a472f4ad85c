// The image acquisition pages: the start page's device list that follows devices coming and
// going, the device check, and the progress page whose acquisition runs on the helper's own
// thread, reporting back by the registered messages, with a cooperative cancel.

#include <atomic>
#include <mutex>
#include <thread>

#include "app/application/RegisteredMessages.h"
#include "JobPagesTestSupport.h"
#include "platform/com/Bstr.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/jobpages/AcquirePages.h"

namespace job_test {
namespace {

// A helper whose acquisition thread reports 40 %, a status text, waits to be let go (or
// cancelled) and then posts its end.
class CThreadedAcquisitions final : public IAcquireJobs {
public:
    // A std::thread that is destroyed while still joinable ends the whole program, so the
    // destructor joins it. After TearDown has already joined, this second call finds nothing to
    // wait for.
    ~CThreadedAcquisitions() override { Join(); }
    std::vector<CWString> ListDevices() override { return m_astrDevices; }
    void SetCurrentDevice(const CWString& strName, bool) override { m_strCurrent = strName; }
    CWString GetCurrentDeviceName() override { return m_strCurrent; }
    void SelectDevice(const CWString& strName) override { m_strCurrent = strName; }
    int GetCurrentDeviceKind() override { return m_nKind; }
    // Returns at once while the new thread does the reporting. The thread captures this, so the
    // helper must outlive it. Assigning over a thread that is still joinable would terminate the
    // program, so a second start needs a Join first.
    bool StartAcquire(HWND hReport) override
    {
        ++m_nStarts;
        m_thread = std::thread([this, hReport] {
            // Posting, unlike sending, does not wait for the window's thread. A sent message could
            // deadlock, because that thread may be blocked in Join at the time. The percent
            // travels in wParam.
            PostMessageW(hReport, RegisteredMessage(ERegisteredMessage::AcquireImagesProgress), 40, 0);
            BSTR pText = SysAllocString(u"Image 1 of 3");
            // Ownership of the BSTR passes along with the posted message. If the post fails,
            // nobody receives the pointer, so the thread has to free the string itself.
            if (!PostMessageW(hReport, RegisteredMessage(ERegisteredMessage::AcquireImagesStatusText), 0,
                              reinterpret_cast<LPARAM>(pText)))
                SysFreeString(pText);
            // The thread stays here, its two reports posted, until the test sets m_bGo or a cancel
            // arrives, so a test can examine the page in mid-acquisition for as long as it needs.
            while (!m_bGo && !m_bCancel)
                std::this_thread::yield();
            // wParam is 1 for a completed run and 0 for a cancelled one. The cancel wins when both
            // flags are set, so a Join after RequestCancel does not turn the end into a success.
            PostMessageW(hReport, kAcquireFinishedMessage, m_bCancel ? 0 : 1, 0);
        });
        return true;
    }
    // Sets a flag and returns without waiting. The thread notices it in its loop and still posts
    // its end, which the page needs in order to move on.
    void RequestCancel() override { m_bCancel = true; }
    CWString GetLastError() override { return CWString(); }
    void ShowAcquiredFiles() override { ++m_nShown; }
    void ShowOptions(HWND) override { ++m_nOptions; }
    // Lets the thread go and waits for it. m_bGo stays true afterwards, so an acquisition started
    // later would run to its end without pausing.
    void Join()
    {
        // This must come before the join: a thread still waiting in its loop would otherwise never
        // end, and the join would hang.
        m_bGo = true;
        // A thread that was never started, or was joined before, is not joinable, and joining it
        // would throw.
        if (m_thread.joinable())
            m_thread.join();
    }

    std::vector<CWString> m_astrDevices{u"Camera A"};
    CWString m_strCurrent;
    int m_nKind = 1;
    int m_nStarts = 0;
    int m_nShown = 0;
    int m_nOptions = 0;
    // Both flags are written on the test's thread and read on the helper's, so they have to be
    // atomic. The counters are plain because the acquisition thread does not touch them.
    std::atomic<bool> m_bGo{false};
    std::atomic<bool> m_bCancel{false};
    std::thread m_thread;
};

// Puts the threaded helper in place of the acquisition service. Its reports reach the page through
// the message queue, so a test sees them after pumping, and waits with PumpUntil instead of
// assuming a moment.
class AcquirePagesThreadTest : public CJobPagesTest {
protected:
    void SetUp() override
    {
        CJobPagesTest::SetUp();
        // Zero would mean that the message could not be registered. Posting it would send WM_NULL,
        // and the page would never hear the status text.
        ASSERT_NE(0u, RegisteredMessage(ERegisteredMessage::AcquireImagesStatusText));
        JobServices().pAcquisitions = &m_helper;
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave the thread waiting in its loop. Joining
        // before the base class tears down means that nothing is posted to the page's window
        // during or after that.
        m_helper.Join();
        CJobPagesTest::TearDown();
    }
    // Pumps until the condition holds (the helper's thread reports in its own time).
    bool PumpUntil(const std::function<bool()>& fnCondition)
    {
        // The number of rounds is bounded, so a condition that never comes true fails the test
        // instead of hanging it.
        for (int i = 0; i < 20000 && !fnCondition(); ++i) {
            Pump();
            std::this_thread::yield();
        }
        // Asks once more, so that what the last round pumped still counts.
        return fnCondition();
    }

    CThreadedAcquisitions m_helper;
};

TEST_F(AcquirePagesThreadTest, TheAcquisitionRunsOnTheHelpersThreadAndThePageClosesAtItsEnd)
{
    auto* pPage = Show<CActionWindowPageAcquireProgress>(kCameraPageName, u"Progress");
    ASSERT_NE(nullptr, pPage);
    EXPECT_EQ(0, pPage->ConfirmClose()) << "the pane's Close does nothing";
    // Showing the page does not yet start the helper; the start comes with the Advance below.
    EXPECT_EQ(0, m_helper.m_nStarts);
    Advance(100);
    EXPECT_EQ(1, m_helper.m_nStarts);
    // Each report gets its own wait, since the two are separate messages from another thread. The
    // thread is held in its loop meanwhile, so its end cannot close the page between the checks.
    ASSERT_TRUE(PumpUntil([&] { return Text(pPage->GetStatusItem()) == "Image 1 of 3"; }));
    ASSERT_TRUE(PumpUntil([&] { return pPage->GetBarPosition() == 40; }));
    Advance(100);
    m_spActions->ExpandPane(-1, false);
    EXPECT_EQ("Acquiring 40%", Title(*pPage));
    // Releases the thread, which posts its end with 1. The page then closes and has the acquired
    // files shown once.
    m_helper.m_bGo = true;
    ASSERT_TRUE(PumpUntil([&] { return m_spActions->FindPane(kCameraPageName) == nullptr; }));
    EXPECT_EQ(1, m_helper.m_nShown);
}

TEST_F(AcquirePagesThreadTest, ACancelAsksThenLetsTheHelperStopAndDropsLaterTexts)
{
    // Set before the page is shown. It decides what follows the failed end: here a start page
    // returns, whereas the completed run in the test above leaves no pane.
    m_helper.m_nKind = kAcquireKindScanner;
    auto* pPage = Show<CActionWindowPageAcquireProgress>(kCameraPageName, u"Progress");
    ASSERT_NE(nullptr, pPage);
    Advance(100);
    ASSERT_TRUE(PumpUntil([&] { return Text(pPage->GetStatusItem()) == "Image 1 of 3"; }));
    // Answering no must leave the acquisition running. m_bGo is still false, so the thread cannot
    // end by itself between the two clicks.
    m_nAnswer = IDNO;
    pPage->OnItemClicked(1, pPage->GetButton());
    EXPECT_FALSE(pPage->IsCancelled());
    m_nAnswer = IDYES;
    pPage->OnItemClicked(1, pPage->GetButton());
    EXPECT_TRUE(pPage->IsCancelled());
    // The request has reached the helper by the time the click returns, before any message is
    // pumped.
    EXPECT_TRUE(m_helper.m_bCancel);
    EXPECT_EQ("Cancelling...", Text(pPage->GetStatusItem()));
    EXPECT_EQ("Acquiring  (Cancelled)", pPage->GetCaption().ToUtf8());
    // The helper's end: a failure message, and the scanner's start page comes back.
    ASSERT_TRUE(PumpUntil([&] {
        // The progress page and the start page live in a pane of the same name, so the type of the
        // page window is what tells them apart.
        CActionWindowPane* pPane = m_spActions->FindPane(kCameraPageName);
        return pPane && dynamic_cast<CActionWindowPageAcquire*>(pPane->GetPageWindow()) != nullptr;
    }));
    EXPECT_EQ(0, m_helper.m_nShown);
    ASSERT_EQ(3u, m_astrAsked.size()) << "two cancel questions and the failure";
    EXPECT_EQ("Failed to acquire images.", m_astrAsked.back());
}

TEST_F(AcquirePagesThreadTest, TheStartPageFollowsTheDeviceCountAndChecksTheDevice)
{
    m_helper.m_astrDevices = {u"Camera A", u"Camera B"};
    auto* pPage = Show<CActionWindowPageAcquire>(kCameraPageName, u"Camera B");
    ASSERT_NE(nullptr, pPage);
    EXPECT_EQ("Camera B", m_helper.m_strCurrent.ToUtf8());
    ASSERT_NE(nullptr, pPage->GetDeviceList());
    EXPECT_EQ("Camera B", pPage->GetDeviceList()->GetSelectionText().ToUtf8());
    EXPECT_EQ(1, pPage->GetFillCount());
    // Two devices replace two others. The page compares the count and not the names, so the fill
    // count stays at 1; going from two to none below raises it to 2.
    m_helper.m_astrDevices = {u"Camera C", u"Camera D"};
    Advance(1000);
    EXPECT_EQ(1, pPage->GetFillCount()) << "the same count keeps the list";
    m_helper.m_astrDevices = {};
    Advance(1000);
    EXPECT_EQ(2, pPage->GetFillCount());
    EXPECT_EQ("Camera Not Found", pPage->GetDeviceList()->GetSelectionText().ToUtf8());
    // With no device left, the click ends in the message and does not open the progress page.
    pPage->OnItemClicked(0, pPage->GetAcquireButton());
    ASSERT_EQ(1u, m_astrAsked.size());
    EXPECT_EQ("Camera is not ready.\r\n\r\nPlease make sure that it is connected to the PC and powered.",
              m_astrAsked[0]);
    // The count goes from 0 to 1, so the list is filled again and the next click finds a device to
    // select.
    m_helper.m_astrDevices = {u"Camera E"};
    Advance(1000);
    pPage->OnItemClicked(0, pPage->GetAcquireButton());
    EXPECT_EQ("Camera E", m_helper.m_strCurrent.ToUtf8());
    Pump();
    CActionWindowPane* pPane = m_spActions->FindPane(kCameraPageName);
    ASSERT_NE(nullptr, pPane);
    EXPECT_NE(nullptr, dynamic_cast<CActionWindowPageAcquireProgress*>(pPane->GetPageWindow()));
    EXPECT_EQ(1, m_spActions->GetPaneCount() - 1) << "the start page made way for the progress page";
}

TEST_F(AcquirePagesThreadTest, AStartPageWithoutADeviceShowsTheHelpersCurrentOne)
{
    m_helper.m_astrDevices = {u"Camera A", u"Camera B"};
    // Camera B is the second entry on purpose: a page that simply took the first device would show
    // Camera A and fail here.
    m_helper.m_strCurrent = u"Camera B";
    auto* pPage = Show<CActionWindowPageAcquire>(kCameraPageName, u"");
    ASSERT_NE(nullptr, pPage);
    ASSERT_NE(nullptr, pPage->GetDeviceList());
    EXPECT_EQ("Camera B", pPage->GetDeviceList()->GetSelectionText().ToUtf8());
    EXPECT_EQ("Camera B", m_helper.m_strCurrent.ToUtf8());
}

} // namespace
} // namespace job_test
