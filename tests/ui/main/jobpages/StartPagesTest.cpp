// The burner's and the device's start pages: the button's word and state, a burn that starts
// or waits for downloads, and a device transfer asked for once until the device took it.

#include "ui/main/jobpages/StartPages.h"
#include "JobPagesTestSupport.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/jobpages/BurnerSetupPage.h"
#include "ui/main/jobpages/BurnProgressPage.h"
#include "ui/main/jobpages/HandheldProgressPage.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace job_test {
namespace {

// Drives the burner's and the device's start pages through their panes in the action window, with
// fakes answering for the burn and device jobs. A test sets the fake, shows the page, clicks its
// items or sends a notice, and checks what the fake was asked to do. A start page can be replaced
// or closed as a result, so after Pump the pane is asked again for its current page instead of
// using the old pointer.
constexpr const char16_t* kDevicePane = u"Handheld\\Devices\\phone-1";

class StartPagesTest : public CJobPagesTest {
protected:
    // The drive is handed over in the parameter text behind "Drive: ". An empty parameter leaves
    // the choice to the page.
    CActionWindowPageStartBurner* ShowBurner(const CWString& strParameter = u"Drive: /dev/sr0")
    {
        return Show<CActionWindowPageStartBurner>(kBurnerPageName, strParameter);
    }
    CActionWindowPageStartHH* ShowDeviceStart() { return Show<CActionWindowPageStartHH>(kDevicePane, u""); }
    // Gives null both for a missing pane and for a pane without a page. A dynamic_cast of null is
    // null as well, so a lost pane fails the check instead of crashing the test.
    CActionWindowPageBase* PageOf(const char16_t* pszPane) const
    {
        CActionWindowPane* pPane = m_spActions->FindPane(pszPane);
        return pPane ? pPane->GetPageWindow() : nullptr;
    }
};

TEST_F(StartPagesTest, AnEmptyBurnQueueShowsOnlyTheDropPicture)
{
    auto* pPage = ShowBurner();
    ASSERT_NE(nullptr, pPage);
    pPage->RefreshState();
    pPage->RecalcLayout(true);
    // The button and the status line are hidden by giving them no width, and the button is also
    // disabled.
    EXPECT_EQ(0, pPage->GetButton()->GetRect().Width());
    EXPECT_EQ(0, pPage->GetStatusItem()->GetRect().Width());
    EXPECT_EQ(8, pPage->GetDropRect().left);
    EXPECT_EQ(0, pPage->GetButton()->GetInt(u"Enabled", 1));
    EXPECT_EQ(1, pPage->ConfirmClose());
    // Closing puts the question about clearing the queue to the burn jobs, even when the queue is
    // empty.
    EXPECT_EQ(1, m_burns.m_nClearQuestions);
}

TEST_F(StartPagesTest, TheBurnButtonReadsTestInTestModeAndStartsTheBurn)
{
    m_burns.m_nQueued = 3;
    m_burns.m_bTestMode = true;
    auto* pPage = ShowBurner();
    ASSERT_NE(nullptr, pPage);
    pPage->RefreshState();
    EXPECT_EQ("Test", Text(pPage->GetButton()));
    EXPECT_EQ("3 files queued", Text(pPage->GetStatusItem()));
    EXPECT_EQ(1, pPage->GetButton()->GetInt(u"Enabled", 0));
    pPage->OnItemClicked(1, pPage->GetButton());
    Pump();
    auto* pProgress = dynamic_cast<CActionWindowPageBurnProgress*>(PageOf(kBurnerPageName));
    ASSERT_NE(nullptr, pProgress) << "the progress page took the start page's place";
    EXPECT_EQ("/dev/sr0", pProgress->GetDrive().ToUtf8());
    // Two panes in all: the progress page takes over the burner's pane and must not add another.
    EXPECT_EQ(1, m_spActions->GetPaneCount() - 1);
}

TEST_F(StartPagesTest, ABurnWaitingForDownloadsStartsWhenTheyAreDone)
{
    m_burns.m_nQueued = 2;
    m_burns.m_bDownloading = true;
    auto* pPage = ShowBurner();
    ASSERT_NE(nullptr, pPage);
    // The click cannot start a burn while files are still downloading. The page remembers the wish
    // and stays in place.
    pPage->OnItemClicked(1, pPage->GetButton());
    EXPECT_TRUE(pPage->IsWaitingForDownloads());
    Notify(kNotifyBurnRetry);
    // Compares the page object itself, so a start page that was closed and made again would fail
    // too.
    EXPECT_EQ(pPage, PageOf(kBurnerPageName)) << "still downloading";
    m_burns.m_bDownloading = false;
    // The same notice now starts the burn, without a second click on the button.
    Notify(kNotifyBurnRetry);
    Pump();
    EXPECT_NE(nullptr, dynamic_cast<CActionWindowPageBurnProgress*>(PageOf(kBurnerPageName)));
}

TEST_F(StartPagesTest, ABurnerWithoutADriveIsTheFirstUsableOne)
{
    auto* pPage = ShowBurner(u"");
    ASSERT_NE(nullptr, pPage);
    // ShowBurner's default names /dev/sr0, so /dev/sr1 can only have come from the burn jobs'
    // first usable drive.
    EXPECT_EQ("/dev/sr1", pPage->GetDrive().ToUtf8());
}

TEST_F(StartPagesTest, ABurnerWithoutAUsableDriveIsTheSetupAndAQueueChangeShowsTheBurner)
{
    m_burns.m_strFirstDrive.Empty();
    EXPECT_NE(nullptr, (Show<CActionWindowPageBurnerSetup>(kBurnerPageName, u"")));

    // The pane is closed first, so the queue change has to bring it back by itself, expanded and
    // with the start page now that a drive exists.
    m_spActions->ClosePage(kBurnerPageName);
    m_burns.m_strFirstDrive = u"/dev/sr1";
    Notify(kNotifyBurnQueueChanged);
    CActionWindowPane* pExpanded = m_spActions->GetExpandedPane();
    ASSERT_NE(nullptr, pExpanded);
    EXPECT_EQ(kBurnerPageName, pExpanded->GetName());
    EXPECT_NE(nullptr, dynamic_cast<CActionWindowPageStartBurner*>(pExpanded->GetPageWindow()));
}

TEST_F(StartPagesTest, ATransferStartingReplacesTheDevicesStartPageByItsProgressPage)
{
    ASSERT_NE(nullptr, Show<CActionWindowPageStartHH>(u"Handheld\\phone-1", u""));
    Notify(kNotifyDeviceTransferStarting, 7);
    EXPECT_NE(nullptr, dynamic_cast<CActionWindowPageStartHH*>(PageOf(u"Handheld\\phone-1")))
        << "a device the engine does not know changes nothing";

    // The engine knows the device with id 1, which belongs to the pane named phone-1.
    Notify(kNotifyDeviceTransferStarting, 1);
    EXPECT_NE(nullptr, dynamic_cast<CActionWindowPageProgressHH*>(PageOf(u"Handheld\\phone-1")));
    // FindPane gives just one pane, so a second one of the same name would go unseen. Counting
    // them proves that the page was replaced in its pane.
    int nPanes = 0;
    for (int i = 0; i < m_spActions->GetPaneCount(); ++i)
        nPanes += m_spActions->GetPane(i)->GetName() == u"Handheld\\phone-1" ? 1 : 0;
    EXPECT_EQ(1, nPanes);
    EXPECT_EQ(m_spActions->FindPane(u"Handheld\\phone-1"), m_spActions->GetExpandedPane());
}

TEST_F(StartPagesTest, DetailsShowTheViewOfThePagesOwnDriveOrDevice)
{
    std::vector<std::string> astrMade;
    JobServices().fnMakeTargetView = [&astrMade](int nKind, const CWString& strTarget) {
        astrMade.push_back(std::to_string(nKind) + " " + strTarget.ToUtf8());
        // No view is needed: the recorded pair of view kind and target is all this test looks at.
        return std::unique_ptr<CHVViewInfo>();
    };
    auto* pBurner = ShowBurner();
    ASSERT_NE(nullptr, pBurner);
    pBurner->OnItemClicked(0, pBurner->GetDetailsItem());
    auto* pDevice = ShowDeviceStart();
    ASSERT_NE(nullptr, pDevice);
    pDevice->OnItemClicked(0, pDevice->GetDetailsItem());
    // The device is named by the last part of its pane name, so "Handheld\\Devices\\phone-1" gives
    // phone-1. The burner's target is the drive from its parameter.
    EXPECT_EQ((std::vector<std::string>{std::to_string(eViewKindDisc) + " /dev/sr0",
                                        std::to_string(eViewKindHandheld) + " phone-1"}),
              astrMade);
}

// A queued file finished downloading: the lists around repaint every file's status.
TEST_F(StartPagesTest, ADownloadedQueueFileHasTheListsRepaintTheFilesStatus)
{
    std::vector<intptr_t> anStatusNotices;
    m_parent.m_fnOnHVCommand = [&](WPARAM wParam, LPARAM lParam) -> LRESULT {
        // The parent window stands in for the lists around the page. Other notices pass through
        // here too and are not counted.
        if (static_cast<int>(wParam) == 34013)
            anStatusNotices.push_back(lParam);
        return 0;
    };
    // Notices reach the parent only while it is registered with the router.
    GetRouter()->RegisterWindow(m_parent.GetHwnd());
    for (const bool bDevice : {false, true}) {
        SCOPED_TRACE(bDevice ? "device" : "burner");
        anStatusNotices.clear();
        // The two page types need a common pointer type in the conditional, hence the cast of one
        // branch to the base class.
        ASSERT_NE(nullptr, bDevice ? static_cast<CActionWindowPageBase*>(ShowDeviceStart()) : ShowBurner());
        Notify(34033, 3);
        // The incoming notice carries 3, the one sent on carries -1, which addresses every file.
        // It must be sent exactly once.
        EXPECT_EQ(std::vector<intptr_t>{-1}, anStatusNotices);
        // Closes the burner's page before the device's turn, otherwise it would answer the second
        // notice as well.
        m_spActions->ClosePage(bDevice ? kDevicePane : kBurnerPageName);
    }
    GetRouter()->UnregisterWindow(m_parent.GetHwnd());
}

TEST_F(StartPagesTest, TheDeviceButtonAsksOnceUntilTheDeviceTookTheRequest)
{
    m_devices.m_bSync = true;
    auto* pPage = ShowDeviceStart();
    ASSERT_NE(nullptr, pPage);
    EXPECT_EQ(1, m_devices.m_nPrepared);
    pPage->RefreshState();
    EXPECT_EQ("Sync", Text(pPage->GetButton()));
    EXPECT_EQ("12 files to transfer", Text(pPage->GetStatusItem()));
    pPage->OnItemClicked(0, pPage->GetButton());
    // The second click falls between the request and the device's answer, so it must not ask
    // again.
    pPage->OnItemClicked(0, pPage->GetButton());
    EXPECT_EQ(1, m_devices.m_nUploads);
    // The device took the request, which frees the button for a new one.
    Notify(kNotifyDeviceUploadTaken);
    pPage->OnItemClicked(0, pPage->GetButton());
    EXPECT_EQ(2, m_devices.m_nUploads);
}

// In the action window's narrow column, "Options" has room for its word beside "Details".
TEST_F(StartPagesTest, TheDevicesOptionsLinkReadsWholeBesideTheDropPicture)
{
    m_devices.m_bSync = true;
    auto* pPage = ShowDeviceStart();
    ASSERT_NE(nullptr, pPage);
    pPage->RefreshState();
    pPage->RecalcLayout(true);
    const VXRect rcOptions = pPage->GetOptionsItem()->GetRect();
    // Together with the next check this leaves no way out: the word may be neither cut short nor
    // run into the drop picture.
    EXPECT_GE(rcOptions.Width(), pPage->GetOptionsItem()->MeasureText(u"Options").cx);
    EXPECT_LE(rcOptions.right, pPage->GetDropRect().left);
}

TEST_F(StartPagesTest, AnUnpluggedDeviceMakesThePageInvalidAndSaysSo)
{
    auto* pPage = ShowDeviceStart();
    ASSERT_NE(nullptr, pPage);
    EXPECT_EQ(1, pPage->IsValid());
    m_devices.m_bExists = false;
    // The page asks for the device each time, so it turns invalid without a refresh.
    EXPECT_EQ(0, pPage->IsValid());
    pPage->RefreshState();
    EXPECT_EQ("No device", Text(pPage->GetStatusItem()));
    EXPECT_EQ(0, pPage->GetButton()->GetInt(u"Enabled", 1));
}

TEST_F(StartPagesTest, AFailedUploadRequestDoesNotBlockTheButton)
{
    m_devices.m_bUploadWorks = false;
    auto* pPage = ShowDeviceStart();
    ASSERT_NE(nullptr, pPage);
    pPage->OnItemClicked(0, pPage->GetButton());
    // No "taken" notice follows a failed request. If the page went on waiting for one, its button
    // would stay blocked for good.
    EXPECT_FALSE(pPage->IsUploadStarting());
    pPage->OnItemClicked(0, pPage->GetButton());
    EXPECT_EQ(2, m_devices.m_nUploads);
}

TEST_F(StartPagesTest, ABusyDeviceGetsItsProgressPageAndAMissingOneNoPage)
{
    m_devices.m_bBusy = true;
    ShowDeviceStart();
    Pump();
    // The progress page lives in a pane with the shorter name, so the start page's own pane has to
    // be gone.
    EXPECT_NE(nullptr, dynamic_cast<CActionWindowPageProgressHH*>(PageOf(u"Handheld\\phone-1")));
    EXPECT_EQ(nullptr, m_spActions->FindPane(kDevicePane));

    m_devices.m_bBusy = false;
    m_devices.m_bExists = false;
    // The returned pointer is left unused, because the page is gone once the messages have run.
    ShowDeviceStart();
    Pump();
    EXPECT_EQ(nullptr, m_spActions->FindPane(kDevicePane)) << "a page without its device closes itself";
}

} // namespace
} // namespace job_test
