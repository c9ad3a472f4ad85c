// The device transfer page: its poll every second, the time-left texts, the end with "Eject",
// the cancel through the device, and a device that goes away.

#include "ui/main/jobpages/HandheldProgressPage.h"
#include "JobPagesTestSupport.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace job_test {
namespace {

// The pane's name ends with the device's id, so each device has a page of its own.
constexpr const char16_t* kPane = u"Handheld\\Devices\\phone-1";

class HandheldProgressPageTest : public CJobPagesTest {
protected:
    // Returns null when no page was made, so callers check it before use.
    CActionWindowPageProgressHH* ShowDevice() { return Show<CActionWindowPageProgressHH>(kPane, u"Progress"); }
};

TEST(TransferTimeTextTest, MinutesHoursAndTheRate)
{
    // Minutes become milliseconds in the call, and rates are in bytes per second. 30.4 minutes
    // shows as 30, 0.4 counts as less than one, and 61 minutes is 1.0 hours. A rate of -1 is left
    // out while 0 is shown, so "unknown" and "standing still" stay apart.
    const struct {
        double dMinutes;
        double dRate;
        const char* pszExpected;
    } aCases[] = {
        {30.4, -1, "30 minutes remaining"},
        {0.4, -1, "Less than 1 minute"},
        {1.0, -1, "1 minute remaining"},
        {61.0, -1, "1.0 hours remaining"},
        {5.0, 0, "5 minutes remaining (0.0 MB/sec)"},
        {5.0, 3.5 * 1048576, "5 minutes remaining (3.5 MB/sec)"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(c.pszExpected, TransferTimeText(static_cast<long long>(c.dMinutes * 60000), c.dRate).ToUtf8())
            << c.dMinutes;
    EXPECT_EQ("Working...", TransferTimeText(-1, 2.0 * 1048576).ToUtf8()) << "no rate without an estimate";
}

TEST_F(HandheldProgressPageTest, ThePollShowsTheTransferEverySecondUntilItEnds)
{
    // A quarter done, ten minutes left and no known rate. It is set before the page is made,
    // because the page reads the transfer at once and not only at its first poll.
    m_devices.m_transfer = SDeviceTransfer{0.25, 10 * 60000, -1};
    auto* pPage = ShowDevice();
    ASSERT_NE(nullptr, pPage);
    EXPECT_EQ(25, pPage->GetBarPosition());
    EXPECT_EQ("25% - Phone (E:)", Title(*pPage));
    EXPECT_EQ("10 minutes remaining", Text(pPage->GetStatusItem()));
    m_devices.m_transfer = SDeviceTransfer{0.5, 5 * 60000, 1048576};
    // The new values are not noticed until the full second is over.
    Advance(999);
    EXPECT_EQ(25, pPage->GetBarPosition());
    Advance(1);
    EXPECT_EQ(50, pPage->GetBarPosition());
    EXPECT_EQ("5 minutes remaining (1.0 MB/sec)", Text(pPage->GetStatusItem()));
    EXPECT_EQ(0, pPage->ConfirmClose());
    // While the transfer runs the button cancels through the device and does not close the page.
    pPage->OnItemClicked(0, pPage->GetButton());
    EXPECT_EQ(1, m_devices.m_nCancels);

    // The device only stops reporting a transfer; the page learns of the end at its next poll.
    m_devices.m_bTransfer = false;
    Advance(1000);
    EXPECT_TRUE(pPage->IsFinished());
    EXPECT_EQ(100, pPage->GetBarPosition());
    EXPECT_EQ("Phone (E:)", Title(*pPage));
    EXPECT_EQ("Finished", Text(pPage->GetStatusItem()));
    EXPECT_EQ("Eject", Text(pPage->GetDetailsItem()));
    EXPECT_EQ(1, pPage->GetDetailsItem()->GetInt(u"Visible", 1));
    EXPECT_EQ("Close", pPage->GetButtonText().ToUtf8());
    EXPECT_EQ(1, pPage->ConfirmClose());
    // The link ejects the device and closes the page in one click.
    pPage->OnItemClicked(0, pPage->GetDetailsItem());
    Pump();
    EXPECT_EQ(1, m_devices.m_nEjects);
    EXPECT_EQ(nullptr, m_spActions->FindPane(kPane));
}

TEST_F(HandheldProgressPageTest, DetailsWhileRunningShowTheDevicesOwnView)
{
    RegisterViewInfoKind(eViewKindHandheld, [](int) { return std::make_unique<CHVViewInfo>(eViewKindHandheld); });
    const std::unique_ptr<CHVViewInfo> spView = MakeDeviceViewInfo(u"Devices\\phone-1");
    // The registration is undone before the first ASSERT, which would otherwise leave it in place
    // for later tests.
    ResetViewInfoKinds();
    ASSERT_NE(nullptr, spView);
    EXPECT_EQ(u"Devices\\phone-1", spView->GetString(u"Device UID"));
    // The path is the device's title followed by a backslash.
    EXPECT_EQ(u"Phone (E:)\\", spView->GetString(u"Path"));
    EXPECT_EQ(1, spView->GetInt(u"Is Root", 0));
}

TEST_F(HandheldProgressPageTest, ADeviceThatCannotEjectHidesTheLink)
{
    m_devices.m_bTransfer = false;
    m_devices.m_bCanEject = false;
    auto* pPage = ShowDevice();
    ASSERT_NE(nullptr, pPage);
    // The page opens with no transfer running, and only the first poll finishes it.
    EXPECT_FALSE(pPage->IsFinished()) << "never started: nothing changes";
    Advance(1000);
    EXPECT_TRUE(pPage->IsFinished());
    // The default of 1 means the link is hidden only if the page has stored 0.
    EXPECT_EQ(0, pPage->GetDetailsItem()->GetInt(u"Visible", 1));
}

TEST_F(HandheldProgressPageTest, ADeviceThatGoesAwayAfterTheStartClosesThePage)
{
    auto* pPage = ShowDevice();
    ASSERT_NE(nullptr, pPage);
    EXPECT_EQ(1, pPage->IsValid());
    m_devices.m_bExists = false;
    // IsValid answers from the device's present state, while the page itself closes only at the
    // next poll.
    EXPECT_EQ(0, pPage->IsValid());
    Advance(1000);
    Pump();
    EXPECT_EQ(nullptr, m_spActions->FindPane(kPane));
}

TEST_F(HandheldProgressPageTest, NoPageIsMadeForAnUnknownDevice)
{
    // The device is already missing when the page is asked for, so none is made, unlike a page
    // that loses its device later.
    m_devices.m_bExists = false;
    EXPECT_EQ(nullptr, ShowDevice());
}

} // namespace
} // namespace job_test
