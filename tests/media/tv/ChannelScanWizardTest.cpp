// "Scan Channels" over the simulated tuner: the pages the choices lead through, the channels
// the tuner's stream carries entering the library during the scan, the end of the scan
// reached through its timer, the progress files the page refuses and Finish's release of the
// wizard; and a scan with no device of the chosen kind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "media/tv/ChannelScanWizard.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "media/tv/TVTestSupport.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/folders/Folders.h"
#include "system/tools/MessageBox.h"
#include "TransportStreamBuilder.h"

namespace {

using namespace ts_test;

class ChannelScanWizardTest : public CTVLibraryTest {
protected:
    void SetUp() override
    {
        CTVLibraryTest::SetUp();
        m_stream = HomePath() / "broadcast.ts";
        // The stream lists services 1 and 2 but names just the first, so the second must get the
        // made-up name "Service 2". The 5, the 8468 and the service number return in the channel
        // text "DTV 5 (8468-1)". The stream closes at the end of the statement, before a tuner
        // opens the file.
        std::ofstream(m_stream, std::ios::binary) << Pat(5, {1, 2}) << Sdt(5, 8468, {{1, "Halvora One"}});
        // Records each text and gives the default answer, so a test can also prove that no box
        // appeared.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrMessages.push_back(request.m_strText);
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        CTVLibraryTest::TearDown();
    }
    static void Pump()
    {
        MSG msg;
        // PeekMessageW returns false on an empty queue, so the loop ends where GetMessageW would
        // wait.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The page's end-of-scan timer.
    void LetTheScanEnd()
    {
        // Moving the fixture's clock makes the timer due without a real wait. Its message is then
        // handled by pumping.
        Clock().Advance(1000);
        Pump();
        Pump();
    }
    // The names come back in name order, not in order of arrival: "Nine", added last, stands
    // between the two others.
    static std::vector<std::u16string> ChannelNames()
    {
        CMediaInfoArray channels;
        (void)GetTVChannels(channels, true, CWString());
        std::vector<std::u16string> astrNames;
        for (int i = 0; i < channels.GetCount(); ++i)
            astrNames.emplace_back(channels.GetFileAt(i)->GetString(u"Name").GetString());
        return astrNames;
    }

    std::filesystem::path m_stream;
    std::vector<std::u16string> m_astrMessages;
};

TEST_F(ChannelScanWizardTest, TheStreamsServicesBecomeChannelsAndFinishReleasesTheWizard)
{
    CTVDeviceManager manager(std::make_unique<CSimulatedTunerEnumerator>(CWString::FromUtf8(m_stream.string())));
    // True creates the wizard if there is none. False, used further down, just asks for an open
    // one and gives null otherwise.
    CTVScanWizardWnd* pWizard = manager.GetChannelScanWindow(true);
    ASSERT_NE(pWizard, nullptr);
    EXPECT_EQ(manager.GetChannelScanWindow(true), pWizard) << "one wizard while it is open";
    EXPECT_EQ(pWizard->GetPage(-1)->GetTitle(), u"Choose the types of channels to scan");
    pWizard->GoNext();
    EXPECT_EQ(pWizard->GetPage(-1)->GetTitle(), u"Configure digital scanning");
    pWizard->GoNext();
    EXPECT_EQ(pWizard->GetPage(-1)->GetTitle(), u"Channel scanning in progress") << "analog was not chosen";

    // The channels are in the library while the scan page still waits for its timer.
    EXPECT_EQ(ChannelNames(), (std::vector<std::u16string>{u"Halvora One", u"Service 2"}));
    EXPECT_NE(FindTVChannelRecord(u"DTV 5 (8468-1)", u"ATSC"), nullptr);
    // Next must have no effect here, although the channels are already stored: the page waits for
    // the timer.
    pWizard->GoNext();
    EXPECT_EQ(pWizard->GetPage(-1)->GetTitle(), u"Channel scanning in progress") << "not before the scan is done";

    // Progress files from elsewhere or of another version add nothing; a good one adds its
    // channel, once however often it is reported.
    CTVPlayer* pTuner = manager.GetPlayers().front().get();
    // Each file carries the same channel, so one wrongly accepted file would raise the count from
    // 2 to 3. Location and version are what differ.
    const auto write = [](const std::filesystem::path& file, const char* pszVersion) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "<TVChannels version=\"" << pszVersion
                            << "\" TotalNumberToBeScanned=\"3\" AlreadyScanned=\"3\"><ShortString Channel=\"DTV 9 "
                               "(1-9)\" Name=\"Nine\" TunerInputType=\"ATSC\"/></TVChannels>";
    };
    const std::filesystem::path temp(GetTempFolder().ToUtf8());
    write(HomePath() / "elsewhere.xml", "1.0");
    write(temp / "old.xml", "1.1");
    write(temp / "good.xml", "1.0");
    pTuner->OnGenericCallback(1, CWString::FromUtf8((HomePath() / "elsewhere.xml").string()));
    pTuner->OnGenericCallback(1, CWString::FromUtf8((temp / "old.xml").string()));
    // This path leaves the temporary folder and comes back through "..". It ends in good.xml like
    // the accepted one below, yet it must be refused.
    pTuner->OnGenericCallback(1, CWString::FromUtf8((temp / "../Temp/good.xml").string()));
    EXPECT_EQ(ChannelNames().size(), 2u);
    pTuner->OnGenericCallback(1, CWString::FromUtf8((temp / "good.xml").string()));
    // The second report of the same file must not create a second "Nine".
    pTuner->OnGenericCallback(1, CWString::FromUtf8((temp / "good.xml").string()));
    EXPECT_EQ(ChannelNames(), (std::vector<std::u16string>{u"Halvora One", u"Nine", u"Service 2"}));

    LetTheScanEnd();
    EXPECT_EQ(pWizard->GetPage(-1)->GetTitle(), u"Channel scanning is complete");
    // The test never picked a country, so this value is the wizard's own choice, read through a
    // new settings object.
    EXPECT_EQ(CTVSettings().strCountryName, u"United States of America");
    EXPECT_EQ(pTuner->IsTVCtrlCreated(), false) << "the wizard let the tuner go";
    // Finish makes the manager release the wizard, so pWizard must not be used from here on.
    pWizard->GoNext();
    EXPECT_EQ(manager.GetChannelScanWindow(false), nullptr);
    // Handles whatever the closing left in the queue, so that a late message box would still be
    // seen by the next check.
    Pump();
    EXPECT_TRUE(m_astrMessages.empty());
}

TEST_F(ChannelScanWizardTest, NoKindChosenKeepsTheUserOnThePageAndAKindWithoutADeviceIsToldAndEnds)
{
    CTVDeviceManager manager(std::make_unique<CSimulatedTunerEnumerator>(CWString::FromUtf8(m_stream.string())));
    CTVScanWizardWnd* pWizard = manager.GetChannelScanWindow(true);
    ASSERT_NE(pWizard, nullptr);
    // This handle belongs to the first page. It serves both choices below because the refused Next
    // leaves that page in place.
    const HWND hPage = pWizard->GetPage(-1)->GetHwnd();
    const auto check = [hPage](int nId, bool bOn) {
        ::SendMessageW(::GetDlgItem(hPage, nId), BM_SETCHECK, bOn ? BST_CHECKED : BST_UNCHECKED, 0);
    };
    // Box 200 is the digital choice, which is on at the start: the test above reached the digital
    // page without touching it. Clearing it leaves no kind chosen.
    check(200, false);
    pWizard->GoNext();
    EXPECT_EQ(pWizard->GetPage(-1)->GetTitle(), u"Choose the types of channels to scan");
    EXPECT_EQ(m_astrMessages, (std::vector<std::u16string>{u"Please select at least one scanning method."}));

    // Box 201 is the analog choice. With digital still off, Next goes straight to the analog page.
    check(201, true);
    pWizard->GoNext();
    EXPECT_EQ(pWizard->GetPage(-1)->GetTitle(), u"Configure analog scanning");
    pWizard->GoNext();
    // The earlier complaint is still in the list, so the last entry is compared.
    EXPECT_EQ(m_astrMessages.back(), u"No television devices could be found for scanning.");
    // Queued messages alone bring the final page here. The clock is not moved, unlike in a scan
    // that found a tuner.
    Pump();
    EXPECT_EQ(pWizard->GetPage(-1)->GetTitle(), u"Channel scanning is complete");
    // Cancel on the last page releases the wizard as Finish does.
    pWizard->OnCancel();
    EXPECT_EQ(manager.GetChannelScanWindow(false), nullptr);
    EXPECT_TRUE(ChannelNames().empty());
}

} // namespace
