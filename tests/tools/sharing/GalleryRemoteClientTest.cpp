// The Gallery remote protocol client and the upload dialog's address rules, against a loopback
// Gallery server of both dialects.

#include "tools/sharing/photosites/GalleryRemoteClient.h"
#include "support/HalvoraTest.h"
#include "system/associations/FileAssociations.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "tools/sharing/GalleryFake.h"
#include "tools/sharing/photosites/GalleryUploadDlg.h"
#include "tools/sharing/ServiceTestSupport.h"

namespace {

// Serves plain and parameterized tests alike. The parameter is the client's bVersion2, 0 or 1;
// only the TEST_P body may call GetParam, as the TEST_F ones run without a parameter.
class GalleryRemoteClientTest : public CHalvoraTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_spHooks = std::make_unique<CServiceTestHooks>(m_astrBoxes);
    }
    void TearDown() override
    {
        // The hooks go before the base class tears down what they were set up on.
        m_spHooks.reset();
        CHalvoraTest::TearDown();
    }

    CWString Picture(const std::string& strName, const std::string& strBytes)
    {
        return WriteServiceTestFile(HomePath() / strName, strBytes);
    }

    CGalleryFake m_fake;
    std::vector<std::string> m_astrBoxes;
    // Declared after the box list it is built with, so it is also destroyed before that list.
    std::unique_ptr<CServiceTestHooks> m_spHooks;
};

TEST_F(GalleryRemoteClientTest, AddressesNameTheDialectsScript)
{
    const struct {
        const char16_t* pszAddress;
        const char16_t* pszPath;
        const char16_t* pszGalleryUrl;
    } aCases[] = {
        {u"photos.example", u"", u"http://photos.example/"},
        {u"photos.example", u"gallery2", u"http://photos.example/gallery2/"},
        {u"https://photos.example", u"g", u"https://photos.example/g/"},
        {u"HTTP://photos.example", u"", u"HTTP://photos.example/"},
        {u"photos.example/main.PHP", u"", u"http://photos.example/main.PHP"},
        {u"photos.example", u"gallery_remote2.php", u"http://photos.example/gallery_remote2.php"},
        {u"", u"gallery", u""},
    };
    for (const auto& test : aCases) {
        CGalleryUploadDlg dialog;
        dialog.m_strAddress = test.pszAddress;
        dialog.m_strPath = test.pszPath;
        EXPECT_EQ(CWString(test.pszGalleryUrl), dialog.GetGalleryUrl()) << CWString(test.pszAddress).ToUtf8();
    }
    // The client adds its dialect's script to the gallery address. One address comes without a
    // closing slash and one with it, and both must give exactly one slash before the script name.
    for (const int bVersion2 : {0, 1}) {
        CGalleryRemoteClient client(bVersion2);
        const CWString strScript = bVersion2 ? u"main.php" : u"gallery_remote2.php";
        client.SetScriptUrl(u"http://h/g");
        EXPECT_EQ(u"http://h/g/" + strScript, client.GetScriptUrl());
        client.SetScriptUrl(u"https://h/g/");
        EXPECT_EQ(u"https://h/g/" + strScript, client.GetScriptUrl());
    }
}

TEST_F(GalleryRemoteClientTest, AlbumListsKeepOnlyWritableAlbums)
{
    // A name line opens a new album, and a permission line counts only for the album currently
    // open. In the second case "b" has no title line, so it takes over "A". In the third the
    // permission comes while no album is open and is lost. In the fourth the album is numbered 7
    // by the server but is the client's first, so the permission with the number 1 belongs to it,
    // and the upper-case key and value still match.
    const struct {
        const char* pszCase;
        const char16_t* pszResponse;
        std::vector<CWString> aNames;
        std::vector<CWString> aTitles;
    } aCases[] = {
        {"writable and not",
         u"album.name.1=a\r\nalbum.title.1=A\nalbum.perms.write.1=true\nalbum.name.2=b\n"
         u"album.perms.write.2=false\n",
         {u"a"},
         {u"A"}},
        {"an album without a title has the one before",
         u"album.name.1=a\nalbum.title.1=A\nalbum.perms.write.1=true\nalbum.name.2=b\nalbum.perms.write.2=true\n",
         {u"a", u"b"},
         {u"A", u"A"}},
        {"a permission before its album is not its own",
         u"album.perms.write.1=true\nalbum.name.1=a\nalbum.title.1=A\n",
         {},
         {}},
        {"the count is the client's own",
         u"album.name.7=a\nalbum.title.7=A\nALBUM.PERMS.WRITE.1=TRUE\n",
         {u"a"},
         {u"A"}},
        {"nothing", u"", {}, {}},
    };
    for (const auto& test : aCases) {
        CWStringArray astrNames;
        CWStringArray astrTitles;
        // Fresh arrays for each case, so nothing left from one response can hide a mistake in the
        // next.
        CGalleryRemoteClient::ParseAlbums(test.pszResponse, astrNames, astrTitles);
        EXPECT_EQ(test.aNames, std::vector<CWString>(astrNames.begin(), astrNames.end())) << test.pszCase;
        EXPECT_EQ(test.aTitles, std::vector<CWString>(astrTitles.begin(), astrTitles.end())) << test.pszCase;
    }
    // The last token wins, and its line break is not part of it. A response without one gives an
    // empty string, not an error.
    EXPECT_EQ(u"t2", CGalleryRemoteClient::ParseAuthToken(u"Auth_Token=t1\r\nx\nAuth_Token=t2\r\n"));
    EXPECT_EQ(u"", CGalleryRemoteClient::ParseAuthToken(u"status=0\n"));
}

TEST_F(GalleryRemoteClientTest, StoredAlbumsShowAsRowsAndMismatchedListsAreDropped)
{
    {
        // The inner block ends the key's life before the dialog below is built and reads the
        // settings.
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        // Names and titles are two lists joined by "|" and paired by position: the first name
        // belongs to the first title.
        ASSERT_TRUE(key.WriteString(u"Gallery Upload - Album Names", u"trips|home"));
        ASSERT_TRUE(key.WriteString(u"Gallery Upload - Album Titles", u"Trips|Home"));
    }
    // The constructor alone loads the stored lists and builds the rows; no other call is needed
    // before they are checked.
    CGalleryUploadDlg dialog;
    EXPECT_EQ((std::vector<CWString>{u"Title: Trips  (Album: trips)", u"Title: Home  (Album: home)"}),
              std::vector<CWString>(dialog.m_astrAlbumRows.begin(), dialog.m_astrAlbumRows.end()));
    EXPECT_EQ(u"[Caption]", dialog.m_strCaption);
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        // Only the titles are rewritten, so two names now stand against one title. Pairing by
        // position is no longer possible, and both lists come out empty rather than half filled.
        ASSERT_TRUE(key.WriteString(u"Gallery Upload - Album Titles", u"Trips"));
    }
    // A new dialog is needed, as the first one loaded its lists when it was built.
    CGalleryUploadDlg mismatched;
    EXPECT_EQ(0, mismatched.m_astrAlbumNames.GetCount());
    EXPECT_EQ(0, mismatched.m_astrAlbumRows.GetCount());
}

// Follows one client through a whole session, once for each dialect. The order is part of the
// test: refusals before a login, a failed and a good login, the album list, two uploads, then a
// failed upload. Each stage reads the fake's record to see what was really sent.
TEST_P(GalleryRemoteClientTest, LogsInListsAlbumsAndAddsPictures)
{
    const int bVersion2 = GetParam();
    const std::string strScript = bVersion2 ? "main.php" : "gallery_remote2.php";
    CGalleryRemoteClient client(bVersion2);
    // Nothing goes out before a login, nor for a login with a field missing.
    CWStringArray astrNames;
    CWStringArray astrTitles;
    EXPECT_EQ(0, client.FetchAlbums(astrNames, astrTitles));
    EXPECT_EQ(0, client.AddItem(Picture("a.jpg", "x"), u"trips", u"c"));
    EXPECT_EQ(0, client.Login(CWString::FromUtf8(m_fake.Url()), u"ann & co", CWString()));
    // The three zeros above could also come from a server's refusal; the empty record shows that
    // no request was made at all.
    EXPECT_TRUE(m_fake.Calls().empty());

    // This one does reach the server and is refused there, so the record now holds a login. That
    // is why the check below takes the last one with back().
    EXPECT_EQ(0, client.Login(CWString::FromUtf8(m_fake.Url()), u"ann & co", u"wrong"));
    // Characters that mean something in a query arrive as typed.
    ASSERT_EQ(1, client.Login(CWString::FromUtf8(m_fake.Url()), u"ann & co", u"p ss&word"));
    EXPECT_EQ(CWString::FromUtf8(m_fake.strToken), client.GetAuthToken());
    const CGalleryFake::SCall login = m_fake.CallsOf("login").back();
    EXPECT_EQ(strScript, login.strScript);
    EXPECT_EQ("2.0", login.form.at("protocol_version"));
    // Version 1 must not send the controller. The count check comes first because at() would throw
    // for a missing key.
    EXPECT_EQ(bVersion2 ? "remote.GalleryRemote" : "",
              login.form.count("g2_controller") ? login.form.at("g2_controller") : "");
    // Only version 2 carries the wrapped command in the query. Its brackets may arrive
    // percent-encoded or bare, so both spellings are accepted; version 1 must show neither.
    EXPECT_EQ(bVersion2 != 0, login.strQuery.find("g2_form%5Bcmd%5D=login") != std::string::npos ||
                                  login.strQuery.find("g2_form[cmd]=login") != std::string::npos);

    ASSERT_EQ(1, client.FetchAlbums(astrNames, astrTitles));
    // The fake lists "trips" and "locked", but only the first is writable, so one album is left.
    EXPECT_EQ((std::vector<CWString>{u"trips"}), std::vector<CWString>(astrNames.begin(), astrNames.end()));
    EXPECT_EQ((std::vector<CWString>{u"Trips"}), std::vector<CWString>(astrTitles.begin(), astrTitles.end()));
    const CGalleryFake::SCall list = m_fake.CallsOf("fetch-albums-prune").back();
    // The list request names a higher protocol version than the login does, so the two are checked
    // separately.
    EXPECT_EQ("2.2", list.form.at("protocol_version"));
    EXPECT_EQ("yes", list.form.at("check_writeable"));

    // Holds bytes that are not text and a line break followed by two dashes, which looks like the
    // start of a delimiter. The content must come through whole, cut only at the full boundary.
    const std::string strBytes = "\xFF\xD8picture\r\n--not a boundary\xFF\xD9";
    ASSERT_EQ(1, client.AddItem(Picture("b.jpg", strBytes), u"trips", u"Grüße"));
    ASSERT_EQ(1, client.AddItem(Picture("c.jpg", "c"), u"trips", CWString()));
    const std::vector<CGalleryFake::SCall> aAdds = m_fake.CallsOf("add-item");
    ASSERT_EQ(2u, aAdds.size());
    const std::string strWrap = bVersion2 ? "g2_form[" : "";
    const std::string strEnd = bVersion2 ? "]" : "";
    const std::string strFile = bVersion2 ? "g2_userfile" : "userfile";
    // The order is compared as well as the names, with the file as the last part. Version 2 wraps
    // its fields in "g2_form[...]" but sends the file under a plain name.
    EXPECT_EQ((std::vector<std::string>{strWrap + "cmd" + strEnd, strWrap + "protocol_version" + strEnd,
                                        strWrap + "set_albumName" + strEnd, strWrap + "caption" + strEnd,
                                        strWrap + "force_filename" + strEnd, strFile}),
              aAdds[0].aFieldOrder);
    EXPECT_EQ("POST", aAdds[0].strMethod);
    // The caption arrives as UTF-8, so its two letters outside ASCII compare equal byte for byte.
    EXPECT_EQ("Grüße", aAdds[0].form.at("caption"));
    EXPECT_EQ("b.jpg", aAdds[0].form.at("force_filename"));
    EXPECT_EQ("b.jpg", aAdds[0].strFileName) << "only the base name is sent";
    EXPECT_EQ(strBytes, aAdds[0].strFileBytes);
    // The expected type comes from the same lookup by extension, not from a fixed text, so the
    // test does not depend on what the system has registered for jpg.
    EXPECT_EQ(GetMimeTypeOfFileType(u"jpg").ToUtf8(), aAdds[0].strFileType);
    EXPECT_EQ(0u, aAdds[1].form.count("caption")) << "an empty caption sends no field";
    // Version 2 sends the controller and the login's token in the query even for a POST, while
    // version 1 has no query here. A leading "?" is cut off first, so the comparison holds whether
    // or not the server keeps it.
    EXPECT_EQ(bVersion2 ? "g2_controller=remote.GalleryRemote&g2_authToken=" + m_fake.strToken : "",
              aAdds[0].strQuery.empty() || aAdds[0].strQuery[0] != '?' ? aAdds[0].strQuery
                                                                       : aAdds[0].strQuery.substr(1));

    // The fake still answers the request but puts status 403 in the text, so the client has to
    // read the status line to report a failure.
    m_fake.bFailUploads = true;
    EXPECT_EQ(0, client.AddItem(Picture("d.jpg", "d"), u"trips", u"c"));
    EXPECT_EQ(0, client.AddItem(Picture("e.jpg", "e"), CWString(), u"c")) << "no album";
}

// Runs the session test twice, for version 1 with 0 and for version 2 with 1. The plain tests of
// the fixture are not repeated.
INSTANTIATE_TEST_SUITE_P(BothDialects, GalleryRemoteClientTest, ::testing::Values(0, 1));

} // namespace
