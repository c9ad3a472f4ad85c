// The import progress page and the waiting page: texts set from the job's thread shown by the
// UI thread (the detail line at most every 30 ms, the last text never lost), Cancel and the
// pane's Close while the job runs, a worker still calling in after the pane went, and the
// waiting page's button pressed once per job question; a library job's own page opened, driven
// from the job's thread and closed.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "ActionWindowTestSupport.h"
#include "platform/dialogs/Dialog.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "ui/main/actionwindow/ActionWindowPageImport.h"
#include "ui/main/actionwindow/ActionWindowPageWaiting.h"
#include "ui/main/actionwindow/InfoPagesInstall.h"
#include "ui/main/actionwindow/WaitingPageClient.h"

namespace {

// Drives the import progress page and the waiting page in a test action window, with the job's
// side played by the test body or by real threads. A job writes into a progress object or the
// page, and text written from a worker reaches the controls when the UI thread handles its
// messages, so the tests call Pump between such a write and the check. Time comes from the test's
// own clock, moved by hand. SetUp attaches the UI thread and installs the page makers before it
// makes the action window.
class ProgressPagesTest : public action_test::CActionWindowTest {
protected:
    void SetUp() override
    {
        action_test::CActionWindowTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        InstallActionWindowInfoPages();
        MakeActions();
    }
    void TearDown() override
    {
        // The makers are registered through free functions, outside the fixture, so they have to
        // be taken back here or they would outlast the test.
        for (const char16_t* pszName : {kImportPageName, kWaitingPageName, u"Stats"})
            SetActionWindowPageMaker(pszName, nullptr);
        SetActionProgressPageFactory({});
        action_test::CActionWindowTest::TearDown();
        // Detached last, so the UI thread is still attached while the base class takes its windows
        // down.
        DetachUiThread();
    }
    template <typename TPage>
    TPage* Open(const char16_t* pszName)
    {
        // Gives null both when no pane opened and when its page is of another type, so one check
        // by the caller covers both. The pane keeps the page; the pointer is good only until the
        // pane closes.
        CActionWindowPane* pPane = m_spActions->ShowPage(pszName, CWString(), true, true, nullptr, true);
        Pump();
        return pPane ? dynamic_cast<TPage*>(pPane->GetPageWindow()) : nullptr;
    }
    bool HasPane(const char16_t* pszName) const { return m_spActions->FindPane(pszName) != nullptr; }
};

TEST_F(ProgressPagesTest, DetailTextsRepaintAtMostEveryThirtyMsAndTheLastOneShows)
{
    std::shared_ptr<CImportProgress> spProgress = OpenImportProgressPage();
    ASSERT_NE(nullptr, spProgress);
    auto* pPage = dynamic_cast<CActionWindowPageImport*>(m_spActions->FindPane(kImportPageName)->GetPageWindow());
    ASSERT_NE(nullptr, pPage);
    CWString strTitle;
    pPage->GetTitle(strTitle);
    EXPECT_EQ(u"Importing Media", strTitle);
    // The status line stands out in bold above the detail line.
    LOGFONTW lfStatus{};
    LOGFONTW lfDetail{};
    const auto FontOf = [pPage](int nId) {
        // A control left with the system font answers WM_GETFONT with null. GetObjectW then
        // returns 0 and the ASSERT_GT lines stop the test, so the weights compared come from fonts
        // really set.
        return reinterpret_cast<HGDIOBJ>(::SendMessageW(::GetDlgItem(pPage->GetHwnd(), nId), WM_GETFONT, 0, 0));
    };
    ASSERT_GT(GetObjectW(FontOf(CActionWindowPageImport::c_nStatusId), sizeof(lfStatus), &lfStatus), 0);
    ASSERT_GT(GetObjectW(FontOf(CActionWindowPageImport::c_nDetailId), sizeof(lfDetail), &lfDetail), 0);
    EXPECT_EQ(FW_BOLD, lfStatus.lfWeight);
    EXPECT_LT(lfDetail.lfWeight, FW_BOLD);

    spProgress->SetStatus(u"Searching");
    // Nothing has been pumped yet, so this reads the text kept in the progress object and not the
    // control.
    EXPECT_EQ(u"Searching", spProgress->GetStatus()) << "before the page painted it";
    spProgress->SetDetail(u"first.mp3");
    Pump();
    EXPECT_EQ(u"Searching", pPage->GetShownText(CActionWindowPageImport::c_nStatusId));
    EXPECT_EQ(u"first.mp3", pPage->GetShownText(CActionWindowPageImport::c_nDetailId));

    // The first detail was shown at 0 ms on the test clock. At 10 ms the 30 ms are not over, so
    // the new text is only kept.
    Clock().Advance(10);
    spProgress->SetDetail(u"second.mp3");
    Pump();
    EXPECT_EQ(u"first.mp3", pPage->GetShownText(CActionWindowPageImport::c_nDetailId)) << "10 ms later: not yet";
    Clock().Advance(20);
    // 10 + 20 = 30 ms have passed, which is just enough. No new text is set, so what appears must
    // be the one held back at 10 ms.
    spProgress->ShowOnPage();
    EXPECT_EQ(u"second.mp3", pPage->GetShownText(CActionWindowPageImport::c_nDetailId)) << "kept and shown at 30 ms";
}

TEST_F(ProgressPagesTest, CancelDisablesTheButtonAndTheHeadersCloseCancelsWhileTheImportRuns)
{
    std::shared_ptr<CImportProgress> spProgress = OpenImportProgressPage();
    ASSERT_NE(nullptr, spProgress);
    CActionWindowPane* pPane = m_spActions->FindPane(kImportPageName);
    auto* pPage = dynamic_cast<CActionWindowPageImport*>(pPane->GetPageWindow());
    ASSERT_NE(nullptr, pPage);
    const HWND hCancel = ::GetDlgItem(pPage->GetHwnd(), CActionWindowPageImport::c_nCancelId);
    EXPECT_TRUE(::IsWindowEnabled(hCancel));

    // A close request during the import turns into a cancel: the answer is 0, the pane stays, and
    // the button goes grey once the messages are handled.
    EXPECT_EQ(0, pPane->RequestClose()) << "the import still runs: the pane stays";
    Pump();
    EXPECT_TRUE(spProgress->IsCancelled());
    EXPECT_FALSE(::IsWindowEnabled(hCancel));
    EXPECT_TRUE(HasPane(kImportPageName));
    spProgress->EnableCancel();
    Pump();
    EXPECT_TRUE(::IsWindowEnabled(hCancel));

    // Close comes from the job and, unlike the header's, really removes the pane. Two rounds of
    // Pump let a message posted during the first be handled as well.
    spProgress->Close();
    Pump();
    Pump();
    EXPECT_FALSE(HasPane(kImportPageName)) << "the import's Close closes the page";
}

TEST_F(ProgressPagesTest, AWorkerThreadCallingInAfterThePaneWentIsSafe)
{
    std::shared_ptr<CImportProgress> spProgress = OpenImportProgressPage();
    ASSERT_NE(nullptr, spProgress);
    std::atomic<bool> bStop{false};
    // The worker holds its own shared pointer, so the progress object lives on after the pane and
    // page are gone. The stop flag is taken by reference, which holds because the thread is joined
    // before the flag leaves scope.
    std::thread worker([spProgress, &bStop] {
        for (int i = 0; !bStop && !spProgress->IsCancelled(); ++i) {
            spProgress->SetDetail(CWString::FormatNew(u"file %d", i));
            spProgress->SetStatus(u"Importing");
            (void)spProgress->GetStatus();
        }
        // The worker leaves its loop on the stop flag or on a cancel, so these two calls can come
        // when there is no page left to act on.
        spProgress->DisableCancel();
        spProgress->Close();
    });
    Pump();
    m_spActions->ClosePage(kImportPageName);
    Pump();
    EXPECT_FALSE(HasPane(kImportPageName));
    // Set only after the pane is seen to be gone, so a worker that was not cancelled keeps calling
    // all through the closing. The Pump after the join handles what it posted late.
    bStop = true;
    worker.join();
    Pump();
}

class CRecordingListener final : public IWaitingPageListener {
public:
    void OnPageGone() override { ++m_nGone; }
    void OnButton() override { ++m_nButtons; }
    int m_nGone = 0;
    int m_nButtons = 0;
};

TEST_F(ProgressPagesTest, TheWaitingPageShowsTextsFromAnyThreadAndTellsOfOnePressAtATime)
{
    // The page is given a plain pointer to the listener, so the listener is declared first and
    // outlives the ClosePage call at the end, which still reports to it.
    CRecordingListener listener;
    {
        auto* pPage = Open<CActionWindowPageWaiting>(kWaitingPageName);
        ASSERT_NE(nullptr, pPage);
        pPage->SetListener(&listener);
        pPage->SetTitle(u"Building Thumbnails");
        CWString strTitle;
        pPage->GetTitle(strTitle);
        EXPECT_EQ(u"Building Thumbnails", strTitle);

        pPage->SetStatusText(u"From the UI thread");
        EXPECT_EQ(u"From the UI thread", pPage->GetShownText(CActionWindowPageWaiting::c_nStatusId))
            << "sent: shown before the call returns";
        // The join holds up the UI thread until the worker is done. A sent message would wait for
        // that same thread and lock both, so a call from a worker has to post. The old text still
        // showing on the next line proves that it did.
        std::thread([pPage] { pPage->SetStatusText(u"From a worker"); }).join();
        EXPECT_EQ(u"From the UI thread", pPage->GetShownText(CActionWindowPageWaiting::c_nStatusId));
        Pump();
        EXPECT_EQ(u"From a worker", pPage->GetShownText(CActionWindowPageWaiting::c_nStatusId)) << "posted";

        // The first press marks the page as cancelled, and the second is swallowed until
        // ResetButton clears that mark.
        pPage->PressButton();
        pPage->PressButton();
        EXPECT_EQ(1, listener.m_nButtons);
        EXPECT_TRUE(pPage->IsCancelled());
        pPage->ResetButton(u"Close");
        EXPECT_FALSE(pPage->IsCancelled());
        EXPECT_EQ(u"Close", pPage->GetShownText(CActionWindowPageWaiting::c_nButtonId));
        EXPECT_TRUE(pPage->IsButtonEnabled());

        // This way of cancelling also disables the button but does not call OnButton, so the count
        // stays at 1 from the press above.
        EXPECT_EQ(0, m_spActions->FindPane(kWaitingPageName)->RequestClose());
        EXPECT_TRUE(pPage->IsCancelled()) << "the header's Close only cancels";
        EXPECT_FALSE(pPage->IsButtonEnabled());
        EXPECT_EQ(1, listener.m_nButtons);
    }
    m_spActions->ClosePage(kWaitingPageName);
    Pump();
    EXPECT_EQ(1, listener.m_nGone);
}

TEST_F(ProgressPagesTest, ALibraryJobsPageOpensWithItsTitleTakesTheJobsTextsAndGoesWhenTheJobLetsGo)
{
    InstallWaitingPageClient();
    std::unique_ptr<CActionProgress> spFirst = OpenActionProgressPage(u"Library Sync");
    std::unique_ptr<CActionProgress> spSecond = OpenActionProgressPage(u"Building thumbnails...");
    Pump();
    // One pane is there without any job, hence the subtraction.
    ASSERT_EQ(2, m_spActions->GetPaneCount() - 1) << "each job has a page of its own: " << PaneNames();
    CActionWindowPageWaiting* pFirst = nullptr;
    // The page name alone does not tell the two jobs apart, so the page is found by its title. For
    // a pane of another kind the title stays empty and does not match.
    for (int i = 0; i < m_spActions->GetPaneCount(); ++i) {
        auto* pPage = dynamic_cast<CActionWindowPageWaiting*>(m_spActions->GetPane(i)->GetPageWindow());
        CWString strTitle;
        if (pPage)
            pPage->GetTitle(strTitle);
        if (strTitle == u"Library Sync")
            pFirst = pPage;
    }
    ASSERT_NE(nullptr, pFirst) << "no page with the first job's title";

    std::thread([&spFirst] {
        spFirst->SetStatusText(u"Merging new files (1 of 2)");
        spFirst->SetButtonText(u"Close");
    }).join();
    Pump();
    EXPECT_EQ(u"Merging new files (1 of 2)", pFirst->GetShownText(CActionWindowPageWaiting::c_nStatusId));
    EXPECT_EQ(u"Close", pFirst->GetShownText(CActionWindowPageWaiting::c_nButtonId));
    EXPECT_EQ(u"Close", spFirst->GetButtonText());
    EXPECT_FALSE(spFirst->IsCancelled());
    pFirst->PressButton();
    EXPECT_TRUE(spFirst->IsCancelled());
    EXPECT_FALSE(spSecond->IsCancelled()) << "the other job's page was not pressed";

    // Letting go of the job's handle is what closes its page.
    spFirst.reset();
    Pump();
    EXPECT_EQ(1, m_spActions->GetPaneCount() - 1) << PaneNames();
    // The program closing takes the other page away while its job still holds it.
    m_spActions->ClosePage(kWaitingPageName);
    Pump();
    // With the page gone the handle reports itself as cancelled, so a job that polls IsCancelled
    // comes to an end.
    EXPECT_FALSE(spSecond->IsOpen());
    EXPECT_TRUE(spSecond->IsCancelled());
    // The text is kept in the handle itself, so setting and reading it needs no page.
    std::thread([&spSecond] { spSecond->SetStatusText(u"After the page went"); }).join();
    EXPECT_EQ(u"After the page went", spSecond->GetStatusText());
    spSecond.reset();
}

} // namespace
