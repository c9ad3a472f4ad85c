// The social network's client against a loopback stand-in: signatures, the login flow through
// the login page, albums, album creation and uploads, and the network's refusals.

#include <atomic>
#include <thread>

#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/window/MessagePump.h"
#include "tools/sharing/FacebookFake.h"
#include "tools/sharing/photosites/FacebookClient.h"
#include "tools/sharing/ServiceTestSupport.h"

namespace {

// The user closes the login page as soon as it shows.
LRESULT CALLBACK CloseLoginWhenShown(int nCode, WPARAM wParam, LPARAM lParam)
{
    // The hook runs before the window is activated, so the close is posted rather than sent and
    // takes effect once the activation is through.
    if (nCode == HCBT_ACTIVATE && ActivatedCaption(wParam) == u"Login")
        PostMessageW(reinterpret_cast<HWND>(wParam), WM_CLOSE, 0, 0);
    // The result goes back to the system, which would refuse the activation if it were not zero.
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

class FacebookClientTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // From here on, message boxes end up as texts in m_astrBoxes and the login page is closed
        // by the hook above.
        m_spHooks = std::make_unique<CServiceTestHooks>(m_astrBoxes, CloseLoginWhenShown);
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(kFacebookApiHostSetting, CWString::FromUtf8(m_fake.Host())));
        ASSERT_TRUE(key.WriteString(kFacebookLoginHostSetting, CWString::FromUtf8(m_fake.Host())));
    }
    void TearDown() override
    {
        // The hooks go first, while the rest of the fixture is still in place.
        m_spHooks.reset();
        CHalvoraTest::TearDown();
    }

    CWString Picture(const std::string& strName, const std::string& strBytes)
    {
        return WriteServiceTestFile(HomePath() / strName, strBytes);
    }

    CFacebookFake m_fake;
    std::vector<std::string> m_astrBoxes;
    // Declared after m_astrBoxes, which the hooks write to, so that they are destroyed before it.
    std::unique_ptr<CServiceTestHooks> m_spHooks;
};

TEST_F(FacebookClientTest, CallsAreSignedOverTheirSortedUtf8TextsAndTheSecret)
{
    CFacebookClient client;
    CStringToStringMap parameters;
    client.SetCommonParameters(parameters, u"facebook.auth.createToken", true);
    EXPECT_EQ(u"10000001", parameters.GetValue(u"call_id"));
    EXPECT_FALSE(parameters.Find(u"session_key")) << "no session yet";
    CStringToStringMap next;
    // A new map but the same client: the number advances with each call, whatever map receives it.
    client.SetCommonParameters(next, u"facebook.auth.createToken", false);
    EXPECT_EQ(u"10000002", next.GetValue(u"call_id"));

    // The first case lists its texts unsorted, so its signature comes out right only if Sign sorts
    // them itself.
    const struct {
        std::vector<CWString> aTexts;
        const char16_t* pszSignature;
    } aCases[] = {
        {{u"method=facebook.auth.createToken", u"api_key=a4fefafb7717e6f9dbc18fe84c5dc79d", u"v=1.0",
          u"call_id=10000001"},
         u"0feeb00fbcb47bc64829d8e376c2d205"},
        // A title in any script signs over the bytes that travel.
        {{u"v=1.0", u"name=Grüße"}, u"f7b072d629818496d8aa18a796ad55a9"},
    };
    for (const auto& test : aCases) {
        CWStringArray astrTexts;
        for (const CWString& strText : test.aTexts)
            astrTexts.Add(strText);
        EXPECT_EQ(CWString(test.pszSignature), client.Sign(astrTexts));
        // Sign sorts the caller's own array, so the order is checked after the call.
        EXPECT_TRUE(std::is_sorted(astrTexts.begin(), astrTexts.end()));
    }
}

TEST_F(FacebookClientTest, LogsInThroughTheLoginPageThenListsCreatesAndUploads)
{
    CFacebookClient client;
    // No explicit login: asking for the albums without a session opens the login page first, and
    // the client is logged in afterwards.
    const CWStringArray astrNames = client.GetAlbumNames();
    ASSERT_EQ(1, client.IsLoggedIn());
    ASSERT_NE(nullptr, client.GetPopup());
    EXPECT_EQ(CWString::FromUtf8(m_fake.Host() + "/login.php?api_key=" + CFacebookFake::c_pszApiKey +
                                 "&v=1.0&auth_token=" + m_fake.strToken + "&popup"),
              client.GetLoginUrl());
    EXPECT_EQ((std::vector<CWString>{u"Zoo", u"Beach"}), std::vector<CWString>(astrNames.begin(), astrNames.end()));

    // Removing "&" leaves the spaces on both sides of it, hence the two spaces in "Sea  Sun". The
    // name is passed by reference and comes back as it was sent.
    CWString strName = u"Sea & Sun?";
    EXPECT_EQ(1, client.CreateAlbum(strName, u"Kiel?", u"Sand & sea"));
    EXPECT_EQ(u"Sea  Sun", strName);
    // The location and the description lose their characters as well, but only the name is
    // reported.
    EXPECT_EQ((std::vector<std::string>{"Information: Some invalid characters ? and & removed from name."}),
              m_astrBoxes);
    const CFacebookFake::SCall create = m_fake.CallsOf("facebook.photos.createAlbum").at(0);
    EXPECT_EQ("Sea  Sun", create.parameters.at("name"));
    EXPECT_EQ("Kiel", create.parameters.at("location"));
    EXPECT_EQ("Sand  sea", create.parameters.at("description"));
    // The two albums from before and the new one.
    EXPECT_EQ(3u, client.GetAlbumList().size()) << "the list was read again";

    // The bytes are not valid UTF-8, so any text conversion on the way would change them and fail
    // the comparison below.
    const std::string strBytes = "\xFF\xD8 a picture \xFF\xD9";
    // An unknown album name ends the upload before anything is sent, which is why only one upload
    // call is recorded below.
    EXPECT_EQ(0, client.UploadToAlbum(Picture("x.jpg", strBytes), u"beach", u"c")) << "names match with case";
    EXPECT_EQ(1, client.UploadToAlbum(Picture("x.jpg", strBytes), u"Beach", u"Grüße & more"));
    const std::vector<CFacebookFake::SCall> aUploads = m_fake.CallsOf("facebook.photos.upload");
    ASSERT_EQ(1u, aUploads.size());
    EXPECT_EQ("aid-1", aUploads[0].parameters.at("aid"));
    // Unlike the texts of an album, a caption keeps its "&".
    EXPECT_EQ("Grüße & more", aUploads[0].parameters.at("caption"));
    EXPECT_EQ(strBytes, aUploads[0].strFileBytes);
    EXPECT_NE(std::string::npos, aUploads[0].strFileHeaders.find("filename=\"x.jpg\"")) << "only the base name";

    // Every call was signed: the first two with the application's secret, the rest the session's.
    for (const CFacebookFake::SCall& call : m_fake.Calls())
        EXPECT_TRUE(call.bSignatureGood) << call.strMethod;
    // A value holding "&" stays one value: encoded after signing.
    EXPECT_EQ(m_fake.Calls().size(), m_fake.CallsOf("facebook.auth.createToken").size() +
                                         m_fake.CallsOf("facebook.auth.getSession").size() +
                                         m_fake.CallsOf("facebook.photos.getAlbums").size() +
                                         m_fake.CallsOf("facebook.photos.createAlbum").size() + aUploads.size());
}

TEST_F(FacebookClientTest, RefusalsAreReportedAndNotTakenForSuccess)
{
    // The session is refused although the login page was shown and closed as usual, so closing the
    // page alone must not count as being logged in.
    m_fake.bGrantSession = false;
    CFacebookClient refused;
    EXPECT_EQ(0, refused.Login());
    EXPECT_EQ(0, refused.IsLoggedIn());

    m_fake.bGrantSession = true;
    CFacebookClient client;
    // A new client, so that nothing of the refused login is carried over.
    ASSERT_EQ(1, client.Login());
    m_fake.nCreateAlbumError = 200;
    CWString strName = u"New";
    EXPECT_EQ(0, client.CreateAlbum(strName, CWString(), CWString())) << "a refused album is not reported made";
    EXPECT_EQ(0u, m_fake.CallsOf("facebook.photos.createAlbum").back().parameters.count("description"))
        << "an empty description is not sent";
    m_fake.nUploadError = 321;
    EXPECT_EQ(0, client.UploadPhoto(Picture("y.jpg", "y"), u"aid-1", CWString()));
    // The file is written, but the path passed on has a suffix that no file has. The upload fails
    // without a message.
    EXPECT_EQ(0, client.UploadPhoto(Picture("y.jpg", "y") + u".missing", u"aid-1", CWString()));
    // The exact list also shows that neither the refused login nor the unreadable picture added a
    // box.
    EXPECT_EQ((std::vector<std::string>{"Error Creating Album!: Facebook Error Code: 200",
                                        "Error Uploading Photo!: Facebook Error Code: 321"}),
              m_astrBoxes);

    // An answer that is not the network's: no albums, no message.
    CStringToStringMap parameters;
    m_astrBoxes.clear();
    const CWString strGarbage = client.Call(parameters, CWString::FromUtf8(m_fake.Host() + "/nothing?"));
    EXPECT_TRUE(strGarbage.IsEmpty());
}

// An upload on the job's worker thread that needs a session has the UI thread open the login
// page (only this thread's windows are closed by the user's hook here).
TEST_F(FacebookClientTest, ALoginAskedForOnAWorkerShowsTheLoginPageOnTheUiThread)
{
    // Makes the test's thread the one on which the login page opens.
    ASSERT_TRUE(AttachUiThread());
    CFacebookClient client;
    // Login gives 0 or 1, so -1 marks a worker that hasn't finished.
    std::atomic<int> nLoggedIn{-1};
    std::thread worker([&] { nLoggedIn = client.Login(); });
    // The worker waits in Login until the page is closed, and the page lives on this thread.
    // Joining without pumping messages would leave both threads waiting for each other.
    const bool bDone = WaitUntil([&] {
        PumpWindowMessages();
        return nLoggedIn != -1;
    });
    worker.join();
    DetachUiThread();
    // Asserted only after the join and the detach, since a failed assertion returns at once, and
    // destroying a thread that was not joined ends the process.
    ASSERT_TRUE(bDone);
    EXPECT_EQ(1, nLoggedIn.load());
}

} // namespace
