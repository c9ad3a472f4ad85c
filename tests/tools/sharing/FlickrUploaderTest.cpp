// The photo site's client against the loopback fake: signatures (golden and over UTF-8), the
// account reads, authorisation through the popup, the upload's fields, ticket polling, group and
// set answers, and the token kept in the secret store, readable by the user alone.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/CoreHooks.h"
#include "platform/base/ThreadId.h"
#include "platform/window/Hook.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/folders/Folders.h"
#include "system/net/HttpRequest.h"
#include "system/secrets/SecretStore.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "tools/sharing/FlickrFake.h"
#include "tools/sharing/photosites/FlickrUploader.h"
#include "tools/sharing/ServiceTestSupport.h"
#include "tools/sharing/transfer/ServicePopupWindow.h"
#include "ui/main/webviews/SimpleWebBrowser.h"

namespace {

namespace fs = std::filesystem;

// Every test gets its own fake site, and SetUp points the client at it through the settings before
// a test creates an uploader. Message boxes are collected in a list instead of waiting for a user,
// so a test can compare what was said and in which order.
class FlickrUploaderTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_spHooks = std::make_unique<CServiceTestHooks>(m_astrBoxes);
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(kFlickrApiHostSetting, CWString::FromUtf8(m_fake.Host())));
    }
    void TearDown() override
    {
        // Taken away before the base class clears up, while the box list is still there.
        m_spHooks.reset();
        CHalvoraTest::TearDown();
    }

    // An uploader holding the fake's token, as after a granted authorisation.
    std::unique_ptr<FlickrUploader> AuthorisedUploader()
    {
        // The fake has to know the token and the secret store has to hold it before IsTokenValid
        // runs, which compares the two through a checkToken call.
        m_fake.bTokenKnown = true;
        EXPECT_TRUE(StoreSecret(kFlickrTokenSecret, CWString::FromUtf8(m_fake.strToken)));
        auto spUploader = std::make_unique<FlickrUploader>();
        EXPECT_EQ(1, spUploader->IsTokenValid());
        // Keeps the pause between two ticket checks at one millisecond, so the polling tests do
        // not wait for the normal interval.
        spUploader->SetTicketWaitMs(1);
        return spUploader;
    }

    fs::path WritePhoto(const std::string& strName, const std::string& strBytes)
    {
        const fs::path path = HomePath() / strName;
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the path is returned.
        std::ofstream(path, std::ios::binary) << strBytes;
        return path;
    }

    CFlickrFake m_fake;
    // The hooks below write into this list, so it is declared first and destroyed after them.
    std::vector<std::string> m_astrBoxes;
    std::unique_ptr<CServiceTestHooks> m_spHooks;
};

// The expected values are written out instead of being computed, since the fake and the client
// could otherwise share a mistake and still agree.
TEST_F(FlickrUploaderTest, SignaturesAreTheMd5OfTheSecretAndTheSortedPairsInUtf8)
{
    FlickrUploader uploader;
    CStringToStringMap parameters;
    FlickrUploader::SetMethodAndKey(parameters, u"flickr.auth.getFrob", kFlickrDefaultApiKey);
    EXPECT_EQ(CWString(u"988e4e1b4a46e269a6423eb180c98ca6"), uploader.SignParameters(parameters));
    // A title in another script signs over the UTF-8 bytes that travel in the body.
    parameters.RemoveAll();
    parameters.SetValue(u"api_key", kFlickrDefaultApiKey);
    parameters.SetValue(u"title", u"Сова над озером");
    EXPECT_EQ(CWString(u"7733d81b1d8f81850f62fd1a482f0e96"), uploader.SignParameters(parameters));
    // No parameters give no signature at all, not the MD5 of the secret alone.
    EXPECT_TRUE(uploader.SignParameters(CStringToStringMap()).IsEmpty());
}

TEST_F(FlickrUploaderTest, AStoredTokenTheSiteConfirmsReadsTheAccount)
{
    // Four groups go in and one comes out: "g2@N01" has no name, the last has no id, and "g1@N01"
    // appears twice, so "Owls" replaces "Birds".
    m_fake.aGroups = {{"g1@N01", "Birds"}, {"g2@N01", ""}, {"g1@N01", "Owls"}, {"", "No id"}};
    // Two sets with the same title stay two entries, because they differ in id.
    m_fake.aSets = {{"s1", "Trips"}, {"s2", "Trips"}};
    std::unique_ptr<FlickrUploader> spUploader = AuthorisedUploader();
    // The fake's "lots" is not a number, so the client turns it into a constant of its own.
    EXPECT_EQ(kFlickrLotsOfSets, spUploader->GetSetsRemaining());
    EXPECT_EQ(1, spUploader->IsPro());
    EXPECT_EQ(CWString::FromUtf8(m_fake.strPhotosUrl), spUploader->GetPhotosUrl());
    // A group without a name or an id is left out; a repeated id keeps the last name.
    EXPECT_EQ(1, spUploader->GetGroups().GetCount());
    EXPECT_EQ(CWString(u"Owls"), spUploader->GetGroups().GetValue(u"g1@N01"));
    ASSERT_EQ(2U, spUploader->GetPhotosets().size());
    EXPECT_EQ(CWString(u"s2"), spUploader->GetPhotosets()[1].strId);
    EXPECT_EQ(1, spUploader->Authorize()) << "a confirmed token needs no page";
    EXPECT_TRUE(m_fake.CallsOf("auth").empty());
    // Covers the calls of the whole test so far, including the account reads that the uploader
    // made without being asked here.
    for (const CFlickrFake::SCall& call : m_fake.Calls())
        EXPECT_TRUE(call.bSignatureGood) << call.strMethod;

    // The client keeps the count it has read; the new value arrives with the next GetUploadStatus.
    m_fake.strSetsRemaining = "3";
    EXPECT_EQ(1, spUploader->GetUploadStatus());
    EXPECT_EQ(3, spUploader->GetSetsRemaining());
}

// The user closes the authorisation page as soon as it shows.
LRESULT CALLBACK ClosePopupWhenShown(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_ACTIVATE) {
        const HWND hWnd = reinterpret_cast<HWND>(wParam);
        // A longer caption is cut to 31 characters, which cannot turn it into "Authorize".
        WCHAR szCaption[32] = {};
        (void)GetWindowTextW(hWnd, szCaption, 32);
        // Posted so that the window finishes its activation first; the close is handled once its
        // message loop runs.
        if (CWString(szCaption) == u"Authorize")
            PostMessageW(hWnd, WM_CLOSE, 0, 0);
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

TEST_F(FlickrUploaderTest, ARefusedTokenShowsTheAuthorisationPageAndTakesTheGrantedToken)
{
    // The signature expected in the page's address, fixed like the golden values above. It covers
    // the key, the permission and the frob.
    constexpr const char* kPageSignature = "c00a1a91f494067902265637cc1408c7";
    // The fake refuses this token, since bTokenKnown is still false, and that forces the way
    // through the page.
    ASSERT_TRUE(StoreSecret(kFlickrTokenSecret, u"stale-token"));
    FlickrUploader uploader;
    EXPECT_EQ(0, uploader.IsTokenValid());
    // Limited to this thread, which is why no module handle is needed. It has to be in place
    // before Authorize, as the popup would otherwise wait for a user to close it.
    const HHOOK hHook = SetWindowsHookExW(WH_CBT, ClosePopupWhenShown, nullptr, GetCurrentThreadId());
    // Closing the page does not mean refusal: the client then asks getToken with its frob, and the
    // fake's answer decides.
    EXPECT_EQ(1, uploader.Authorize());
    EXPECT_EQ(CWString::FromUtf8(m_fake.strToken), uploader.GetTokenText());
    // The page is the site's, for this frob, signed without a method.
    ASSERT_NE(nullptr, uploader.GetPopup());
    ASSERT_NE(nullptr, uploader.GetPopup()->GetBrowser());
    EXPECT_EQ(CWString::FromUtf8(m_fake.Host() + "/services/auth/?api_key=" + CFlickrFake::c_pszKey +
                                 "&perms=write&frob=frob-1&api_sig=" + kPageSignature),
              uploader.GetPopup()->GetBrowser()->GetStartAddress());
    // The popup object is kept after its window is gone, so the address above can still be read.
    EXPECT_FALSE(uploader.GetPopup()->Exists());

    // Closing the page without granting leaves no token.
    m_fake.strFrob = "frob-2";
    FlickrUploader refused;
    m_fake.strFrob = "frob-3";
    // Even a matching frob now brings back an empty token, which Authorize must not take for a
    // grant.
    m_fake.strToken.clear();
    EXPECT_EQ(0, refused.Authorize());
    // Removed by hand because this hook is not among those that TearDown takes away.
    UnhookWindowsHookEx(hHook);
}

TEST_F(FlickrUploaderTest, ASiteThatRefusesOrDoesNotAnswerIsReported)
{
    // The fake answers getFrob with a failure when this is empty.
    m_fake.strFrob.clear();
    {
        // The block ends this uploader before the host setting changes, so each of the two meets
        // one kind of failure.
        FlickrUploader uploader;
        EXPECT_EQ(0, uploader.Authorize());
    }
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
    // A loopback port on which this test runs no server, so the request ends without an answer.
    ASSERT_TRUE(key.WriteString(kFlickrApiHostSetting, u"http://127.0.0.1:9"));
    FlickrUploader unreachable;
    EXPECT_EQ(0, unreachable.Authorize());
    // A refusal shows the site's own message, while a missing answer shows one of the client's.
    EXPECT_EQ((std::vector<std::string>{"Flickr Uploader: Service currently unavailable",
                                        "Flickr Uploader: Flickr could not be reached."}),
              m_astrBoxes);
    EXPECT_EQ(nullptr, unreachable.GetPopup()) << "no page without a frob";
}

TEST_F(FlickrUploaderTest, TheTokenIsStoredForTheUserAloneAndNotInTheSettings)
{
    {
        // The uploader is destroyed at once; what is examined below is what remains on disk.
        std::unique_ptr<FlickrUploader> spUploader = AuthorisedUploader();
    }
    const fs::path secret = fs::path(GetSettingsFolder().ToUtf8()) / "Secrets" / "Flickr---AuthToken";
    struct stat info = {};
    ASSERT_EQ(0, stat(secret.c_str(), &info));
    // The mask removes the file type from the mode and leaves the permission bits: 0600 lets the
    // owner read and write, and 0700 for the folder adds the right to enter it.
    EXPECT_EQ(0600U, info.st_mode & 0777U);
    ASSERT_EQ(0, stat(secret.parent_path().c_str(), &info));
    EXPECT_EQ(0700U, info.st_mode & 0777U);
    EXPECT_EQ(CWString::FromUtf8(m_fake.strToken), LoadSecret(kFlickrTokenSecret));
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kPreferencesKeyName));
    // Looks in the preferences under the same name, so a token written to both places would be
    // noticed.
    EXPECT_TRUE(key.ReadString(kFlickrTokenSecret).IsEmpty());
}

// Runs the same upload twice with the hidden flag changed, then once against a site that refuses.
// The non-Latin title and file name also prove that the signature and the body use the same UTF-8
// bytes.
TEST_F(FlickrUploaderTest, AnUploadSendsSignedFieldsAndOnlyTheFileName)
{
    std::unique_ptr<FlickrUploader> spUploader = AuthorisedUploader();
    const fs::path photo = WritePhoto("Сова.jpg", std::string("\xFF\xD8\xFF\xE0 jpeg bytes", 15));
    struct SCase {
        // The flag and the number sent differ by one: 0 travels as "1" and 1 as "2".
        int bHidden;
        const char* pszHidden;
    };
    for (const SCase& c : {SCase{0, "1"}, SCase{1, "2"}}) {
        // The four numbers at the end are public, friend, family and hidden; 1, 0, 1 appear under
        // these names in the checks below.
        const CWString strId = spUploader->UploadPhoto(u"Сова над озером", CWString::FromUtf8(photo.string()), u"Утро",
                                                       u"\"owl\", lake", 1, 0, 1, c.bHidden);
        EXPECT_FALSE(strId.IsEmpty());
        // Records are kept in order of arrival, so the last one belongs to the upload just made.
        const CFlickrFake::SCall upload = m_fake.CallsOf("upload").back();
        EXPECT_TRUE(upload.bSignatureGood);
        EXPECT_EQ("Сова над озером", upload.parameters.at("title"));
        EXPECT_EQ("\"owl\", lake", upload.parameters.at("tags"));
        EXPECT_EQ(c.pszHidden, upload.parameters.at("hidden"));
        EXPECT_EQ("1", upload.parameters.at("safety_level"));
        EXPECT_EQ("1", upload.parameters.at("is_public"));
        EXPECT_EQ("0", upload.parameters.at("is_friend"));
        EXPECT_EQ("1", upload.parameters.at("is_family"));
        EXPECT_EQ("1", upload.parameters.at("async"));
        // The method is absent because the upload path already says what is asked, and an extra
        // field would have to be signed too.
        EXPECT_EQ(0U, upload.parameters.count("method"));
        EXPECT_EQ("Сова.jpg", upload.strFileName) << "the folders stay on this computer";
        EXPECT_EQ(std::string("\xFF\xD8\xFF\xE0 jpeg bytes", 15), upload.strFileBytes);
    }
    m_fake.bFailUploads = true;
    // A refusal is reported through the empty id alone, which leaves any message to the caller.
    EXPECT_TRUE(spUploader->UploadPhoto(u"t", CWString::FromUtf8(photo.string()), u"", u"", 1, 0, 0, 0).IsEmpty());
    EXPECT_TRUE(m_astrBoxes.empty()) << "the upload itself shows nothing";
}

// UploadPhoto returns after the ticket has ended, so one call covers both the upload and the
// checks that follow it.
TEST_F(FlickrUploaderTest, TicketsArePolledUntilTheyEnd)
{
    std::unique_ptr<FlickrUploader> spUploader = AuthorisedUploader();
    const fs::path photo = WritePhoto("a.jpg", "bytes");
    struct SCase {
        const char* pszAnswer;
        const char* pszPhotoId;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {"complete=\"1\" photoid=\"777\"", "777", "a completed ticket gives its photo"},
        {"complete=\"2\"", "", "a failed ticket without a photo id is a failed upload"},
        {"invalid=\"1\"", "", "an invalid ticket is a failed upload"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Any text here makes the fake answer the upload with a ticket, and the same text then
        // describes that ticket's state.
        m_fake.strTicketAnswer = c.pszAnswer;
        EXPECT_EQ(CWString::FromUtf8(c.pszPhotoId),
                  spUploader->UploadPhoto(u"t", CWString::FromUtf8(photo.string()), u"", u"", 1, 0, 0, 0));
    }
    // A ticket whose id differs in case only is the answer.
    m_fake.strTicketAnswer = "complete=\"1\" photoid=\"778\"";
    // Asks about a ticket directly, without an upload before it. The photo id differs from the
    // table's 777, so an older result could not pass for this one.
    EXPECT_EQ(CWString(u"778"), spUploader->FlickrPhotosUploadCheckTickets(u"t-55"));
}

TEST_F(FlickrUploaderTest, GroupsAndSetsReportTheSitesMessage)
{
    std::unique_ptr<FlickrUploader> spUploader = AuthorisedUploader();
    EXPECT_EQ(1, spUploader->AddPhotoToGroup(u"1000", u"g1@N01")) << "\"OK\" in any case is success";
    EXPECT_EQ(1, spUploader->AddPhotoToSet(u"1000", u"s1"));
    EXPECT_TRUE(m_astrBoxes.empty());
    // Every value other than "ok" makes the fake refuse both calls.
    m_fake.strStat = "fail";
    EXPECT_EQ(0, spUploader->AddPhotoToGroup(u"1000", u"g1@N01"));
    EXPECT_EQ(0, spUploader->AddPhotoToSet(u"1000", u"s1"));
    // One box for each refused call, in the order of the calls. The successful ones above added
    // none.
    EXPECT_EQ((std::vector<std::string>{"Error adding photo to group!: Photo not allowed",
                                        "Error adding photo to photo set!: Photo not allowed"}),
              m_astrBoxes);

    // Both are filled by CreatePhotoset, which gives its result through them.
    CWString strSetId;
    CWString strSetUrl;
    spUploader->CreatePhotoset(u"Holiday", u"", u"1000", strSetId, strSetUrl);
    EXPECT_EQ(CWString(u"set-new"), strSetId);
    EXPECT_EQ(CWString(u"https://photos.example/sets/new/"), strSetUrl);
    EXPECT_TRUE(m_fake.CallsOf("flickr.photosets.create").back().bSignatureGood);

    // No set may be made: nothing is sent and nothing is said.
    m_fake.strSetsRemaining = "0";
    // The client decides from the count it has stored, so the zero has to be read before the next
    // attempt.
    ASSERT_EQ(1, spUploader->GetUploadStatus());
    // The counts are taken after the refresh, so what is compared below is the effect of
    // CreatePhotoset alone.
    const size_t nCreates = m_fake.CallsOf("flickr.photosets.create").size();
    const size_t nBoxes = m_astrBoxes.size();
    spUploader->CreatePhotoset(u"Holiday", u"", u"1000", strSetId, strSetUrl);
    // The variable still held "set-new" from the first call, so this shows that it is emptied and
    // not just left alone.
    EXPECT_TRUE(strSetId.IsEmpty());
    EXPECT_EQ(nCreates, m_fake.CallsOf("flickr.photosets.create").size());
    EXPECT_EQ(nBoxes, m_astrBoxes.size());
}

} // namespace
