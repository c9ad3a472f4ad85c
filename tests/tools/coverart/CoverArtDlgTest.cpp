// The cover-art chooser on the in-memory desktop against a stand-in Kordex search and a
// loopback server: albums in pages of twenty with the save button's caption, the choice
// rules, the report button and the server told of the chosen picture.

#include "tools/coverart/CoverArtDlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <algorithm>

#include "core/Encoding.h"
#include "platform/controls/ComboBox.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/MessageBox.h"
#include "tools/coverart/CoverArtResults.h"
#include "tools/coverart/CoverArtTestSupport.h"
#include "tools/coverart/GetCoverArtWorker.h"

namespace {

// Builds the surroundings of the dialog in order: the base fixture with its library and server,
// the UI thread, the notification window, the message-box responder and the service settings.
// TearDown takes them away with the dialog first.
class CoverArtDlgTest : public CCoverArtTest {
protected:
    void SetUp() override
    {
        CCoverArtTest::SetUp();
        // A skip in the base class only returns from the base SetUp, so it has to be tested here
        // before going on.
        if (IsSkipped())
            return;
        ASSERT_TRUE(AttachUiThread());
        ASSERT_NE(nullptr, CThreadNotificationWindow::EnsureCreated());
        // The responder captures this fixture and is therefore removed in TearDown. It reads
        // m_nAnswer at each box, so a test can change the answer between two calls.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrMessages.push_back(request.m_strCaption);
            SMessageBoxAnswer answer;
            answer.m_nResult = m_nAnswer;
            return answer;
        });
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kKordexSettingsKey, kSettingsCreate));
        // Points the lookup at the loopback server; a test that wants another server overwrites
        // the value before it calls Open.
        ASSERT_TRUE(key.WriteString(kKordexServerSetting, CWString::FromUtf8(m_server.Url(""))));
        ASSERT_TRUE(key.WriteInt(kKordexTestUrlsSetting, 0));
    }
    void TearDown() override
    {
        // The window is destroyed while its UI thread is still attached.
        m_spDialog.reset();
        SetMessageBoxResponder(nullptr);
        DetachUiThread();
        CCoverArtTest::TearDown();
    }
    bool Open(const CMediaInfoArray& files)
    {
        m_spDialog = MakeVXWnd<CCoverArtDlg>(files);
        return m_spDialog->CreateModeless(VXWndRef());
    }
    // Runs the UI thread until the page's lookup has reported its last album.
    bool WaitForPage()
    {
        // 5000 passes with a pause of 2 ms give the page at least ten seconds before the wait
        // fails.
        for (int i = 0; i < 5000; ++i) {
            MSG msg;
            // The queue is emptied before the state is tested, because the dialog only learns of
            // results when its messages are dispatched.
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            if (m_spDialog->IsPageLookedUp() && IsWindowEnabled(m_spDialog->firstButton.GetHwnd()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    std::vector<std::string> RequestPaths()
    {
        std::vector<std::string> aPaths;
        for (const auto& request : m_server.GetRequests())
            aPaths.push_back(request.strPath + request.strQuery);
        // Path and query are joined without a separator, and the expected strings in the test are
        // written to match.
        return aPaths;
    }

    VXWndPtr<CCoverArtDlg> m_spDialog;
    std::vector<std::u16string> m_astrMessages;
    int m_nAnswer = IDYES;
};

TEST_F(CoverArtDlgTest, FortyFiveAlbumsArePagedTwentyTwentyAndFiveWithTheSaveCaption)
{
    CMediaInfoArray files(Library());
    // Each song gets an album title of its own, "Album 00" to "Album 44", so 45 files make 45
    // albums.
    for (int i = 0; i < 45; ++i)
        files.Append(AddSong("song" + std::to_string(i), u"Band", CWString::FormatNew(u"Album %02d", i))->GetKey());
    ASSERT_TRUE(Open(files));
    EXPECT_EQ(45, m_spDialog->GetAlbumCount());
    struct SPage {
        int nStart;
        int nEnd;
        const char16_t* pszCaption;
    };
    // The ends are exclusive: 0 to 20, 20 to 40 and 40 to 45. Only the last page, with no albums
    // after it, drops "& Continue" from the caption.
    const SPage kPages[] = {
        {0, 20, u"Save Cover Art & Continue"},
        {20, 40, u"Save Cover Art & Continue"},
        {40, 45, u"Save Cover Art"},
    };
    for (const auto& page : kPages) {
        SCOPED_TRACE(page.nStart);
        ASSERT_TRUE(WaitForPage());
        EXPECT_EQ(page.nStart, m_spDialog->GetPageStart());
        EXPECT_EQ(page.nEnd, m_spDialog->GetPageEnd());
        EXPECT_EQ(CWString(page.pszCaption), m_spDialog->GetOKText());
        EXPECT_EQ(CWString(page.pszCaption), m_spDialog->firstButton.GetText());
        EXPECT_EQ(page.nEnd - page.nStart, m_spDialog->GetAlbumList().GetRoot()->GetChildCount());
        // The selection is an index into all albums, not into the page, so the second page starts
        // with 20 selected.
        EXPECT_EQ(page.nStart, m_spDialog->GetSelectedAlbum());
        // Saving moves on to the next page, whose lookup the next pass waits for; on the third
        // pass it closes the window.
        m_spDialog->SaveChoices();
    }
    EXPECT_FALSE(m_spDialog->IsWindow()) << "the last page's save closes the window";
    EXPECT_EQ(45U, m_services.aKordexCalls.size()) << "each album is looked up once";
}

// Offline, the row says the lookup failed and where, not that the album has no cover art.
TEST_F(CoverArtDlgTest, AnAlbumWhoseServiceCannotBeReachedSaysSoNotNoCoverArt)
{
    SetInternetImageFactory(nullptr);
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kKordexSettingsKey, kSettingsCreate));
    // Replaces the address written by SetUp with one where no server is expected to listen. It has
    // to happen before Open, as the lookup starts with the dialog.
    ASSERT_TRUE(key.WriteString(kKordexServerSetting, u"http://127.0.0.1:1"));
    CMediaInfoArray files(Library());
    files.Append(AddSong("song", u"Band", u"Album")->GetKey());
    ASSERT_TRUE(Open(files));
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(m_spDialog->AlbumText(0), CWString(u"Not looked up: http://127.0.0.1:1 cannot be reached"));
}

TEST_F(CoverArtDlgTest, TheRuleAndTheClickedCandidateDecideWhatIsSavedAndReported)
{
    CMediaFile* pFile = AddSong("one", u"Band", u"Record");
    const CWString strSmall = Serve("small.jpg", PictureBytes(40, 40));
    const CWString strLarge = Serve("large.jpg", PictureBytes(120, 90));
    m_services.strKordexAnswer = strSmall + u"|" + strLarge;
    CMediaInfoArray files(Library());
    files.Append(pFile->GetKey());
    ASSERT_TRUE(Open(files));
    ASSERT_TRUE(WaitForPage());
    CCoverArtResults* pResults = m_spDialog->GetAlbumResults(0);
    ASSERT_NE(nullptr, pResults);
    ASSERT_EQ(3, pResults->GetCount()) << "the library's (empty) picture and the server's two";
    EXPECT_EQ(3, m_spDialog->GetCandidateList().GetRoot()->GetChildCount());

    // The library's candidate can not be reported; a server picture can.
    m_spDialog->ChooseCandidate(pResults->FindLibraryIndex());
    EXPECT_FALSE(IsWindowEnabled(m_spDialog->GetReportButton()));
    // Index 1 is one of the two server pictures, so the report button comes back on.
    m_spDialog->ChooseCandidate(1);
    EXPECT_TRUE(IsWindowEnabled(m_spDialog->GetReportButton()));

    ::SendMessageW(m_spDialog->GetChoiceBox(), CB_SETCURSEL, 2, 0);
    // CB_SETCURSEL changes the box without sending the parent a selection notification, so the
    // rule is applied by an explicit call.
    m_spDialog->ApplyChoiceRule(eChooseLargest);
    ASSERT_NE(nullptr, pResults->GetSelectedCandidate());
    // 120 x 90 is 10800 pixels against 1600 for 40 x 40, so the rule must settle on the large
    // picture.
    EXPECT_EQ(strLarge, pResults->GetSelectedCandidate()->m_strSource);

    // Reported only after a yes; the answer of the server is not read.
    if (VXViewItem* pRow = m_spDialog->GetCandidateList().FindRow(pResults->GetSelected()))
        (void)m_spDialog->GetCandidateList().SelectItem(pRow, 0, 1, 1);
    // The no produces one confirmation box and ends there. The yes produces a second confirmation
    // and the "Image Reported" box, which gives the three captions checked below.
    m_nAnswer = IDNO;
    m_spDialog->ReportOffensiveImage();
    m_nAnswer = IDYES;
    m_spDialog->ReportOffensiveImage();
    EXPECT_EQ((std::vector<std::u16string>{u"Confirm Offensive Image", u"Confirm Offensive Image", u"Image Reported"}),
              m_astrMessages);

    m_spDialog->SaveChoices();
    EXPECT_FALSE(m_spDialog->IsWindow());
    EXPECT_FALSE(pFile->GetString(kFieldImageFile).IsEmpty()) << "the chosen picture is the file's";
    // The server sees the picture's address as an encoded query value, so the expected paths need
    // the same encoding.
    const std::string strEncoded = UrlEncodeUtf8(strLarge).ToUtf8();
    const std::vector<std::string> aPaths = RequestPaths();
    // One request for two calls of ReportOffensiveImage: the call answered with no sent nothing.
    EXPECT_EQ(1, std::count(aPaths.begin(), aPaths.end(), "/cgi-bin/ReportCoverArt.cgi?URL=" + strEncoded));
    // Saving tells the server of the chosen picture once.
    EXPECT_EQ(1, std::count(aPaths.begin(), aPaths.end(), "/cgi-bin/CoverArtChosen.cgi?URL=" + strEncoded));
}

} // namespace
