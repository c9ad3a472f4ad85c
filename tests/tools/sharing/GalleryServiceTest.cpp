// The gallery service client against loopback HTTP and FTP fakes: the service's configuration,
// the account requests with their encoded credentials, the limits of a gallery, the settings
// (their migration, the password kept out of them), and whole uploads by the worker: a
// success, the "Error:" replies, and a cancel that leaves no work folder and no archive. No
// log line carries the password.

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "core/Encoding.h"
#include "library/filelists/MediaInfoArray.h"
#include "platform/window/UiThread.h"
#include "support/FtpTestServer.h"
#include "support/HttpTestServer.h"
#include "support/MediaTestVideo.h"
#include "system/folders/Folders.h"
#include "system/log/DebugLog.h"
#include "system/net/HttpRequest.h"
#include "system/secrets/SecretStore.h"
#include "system/settings/Preferences.h"
#include "system/tools/Image.h"
#include "tools/library/LibraryToolTestSupport.h"
#include "tools/sharing/service/GalleryUpload.h"
#include "tools/sharing/service/MyGalHelper.h"
#include "tools/sharing/service/MyGalSettings.h"

namespace {

namespace fs = std::filesystem;

// The `&`, the space and the `%` each need URL encoding. Sent raw, the `&` would end the parameter
// early, and the decoded value would no longer match this constant.
constexpr char kPassword[] = "p&ss w%rd";

// The HTTP fake plays the service's scripts and serves two text addresses, and the FTP fake
// receives the archive. SetUp points the preferences at both and scripts replies that let an
// upload succeed. A test then changes m_settings or single replies, runs a GalleryUpload directly
// or a MyGalHelper worker, and checks the queries, the FTP files and the message boxes that
// result.
class GalleryServiceTest : public CLibraryToolTest {
protected:
    void SetUp() override
    {
        CLibraryToolTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        ASSERT_TRUE(CDebugLog::Instance().Start());
        InstallHttpUrlLoader();
        // The client enters this folder itself with "CWD upload", since the address handed out
        // below names the server's root. Without the folder an upload fails, which a later test
        // provokes with a second, empty server.
        m_ftp.AddFolder("/upload");
        // Returning false for paths outside /nolk/ leaves /configuration and /upload-address to
        // the texts set with SetAnswer.
        m_http.SetHandler([this](const CHttpTestServer::SRequest& request, std::string& strBody) {
            if (request.strPath.rfind("/nolk/", 0) != 0)
                return false;
            // The key is the script's name, plus the function number where there is one, because
            // one script serves several requests: "/nolk/getstat.php" with "function=3" gives
            // "getstat.php?function=3". Ten characters are "function=" and a single digit, so a
            // two-digit number would be cut to its first digit.
            std::string strKey = request.strPath.substr(6);
            if (const size_t nAt = request.strQuery.find("function="); nAt != std::string::npos)
                strKey += "?" + request.strQuery.substr(nAt, 10);
            std::function<void()> fnHook;
            {
                // The hook is copied under the lock but called after it is released, so a hook may
                // use Reply or QueryOf without locking the mutex twice.
                std::lock_guard lock(m_lock);
                // A key without a scripted reply gets an empty entry here, so an unexpected script
                // is answered with an empty body instead of being refused.
                strBody = m_mapReplies[strKey];
                m_mapQueries[strKey] = request.strQuery;
                fnHook = m_fnHook;
            }
            // The size limit is asked for during SendSubmit, before the archive reaches the FTP
            // server, which makes this request a fixed point for a test to step into a running
            // upload.
            if (fnHook && strKey == "getstat.php?function=4")
                fnHook();
            return true;
        });
        SetConfiguration(m_http.Url("/nolk/submitgallery.php?method=1"));
        // The FTP address is found in two steps: the preference holds an HTTP address, and the
        // text served there names the FTP server. The fake's port is part of that text, so it must
        // be read from the running server.
        m_http.SetAnswer("/upload-address", "ftp://127.0.0.1:" + std::to_string(m_ftp.GetPort()) + "/");
        (void)g_PreferencesKey.WriteString(u"MyGal - Upload Configuration",
                                           CWString::FromUtf8(m_http.Url("/upload-address")));
        Reply("getstat.php?function=3", "Success: valid");
        // For the name check the meaning is reversed: an "Error:" reply says that no gallery has
        // the name, so the name is free.
        Reply("getstat.php?function=2", "Error: no such gallery");
        Reply("setstat.php?function=1", "Success: mailed");
        Reply("getstat.php?function=4", "100000000");
        Reply("submitgallery.php", "Gallery 17 submitted");
        m_settings.m_strEmail = u"ann@example.com";
        m_settings.m_strPassword = CWString::FromUtf8(kPassword);
        m_settings.m_strTitle = u"Holiday & Sea";
        m_settings.m_strDescription = u"Two weeks";
    }
    void TearDown() override
    {
        CDebugLog::Instance().Stop();
        ClosePreferencesKey();
        CLibraryToolTest::TearDown();
    }
    // The preference holds the address of the configuration text, not the text itself. A
    // GalleryUpload built after this call works with the new text.
    void SetConfiguration(const std::string& strText)
    {
        m_http.SetAnswer("/configuration", strText);
        (void)g_PreferencesKey.WriteString(u"MyGal - Service Configuration",
                                           CWString::FromUtf8(m_http.Url("/configuration")));
    }
    void Reply(const std::string& strKey, const std::string& strReply)
    {
        std::lock_guard lock(m_lock);
        m_mapReplies[strKey] = strReply;
    }
    // Gives the latest query for the key. "(none)" stands for a script that was not requested,
    // which an empty string could not tell from a request without parameters.
    std::string QueryOf(const std::string& strKey)
    {
        std::lock_guard lock(m_lock);
        return m_mapQueries.count(strKey) ? m_mapQueries[strKey] : std::string("(none)");
    }
    // The value of a query parameter, decoded.
    static std::string Parameter(const std::string& strQuery, const std::string& strName)
    {
        // The first match counts, whatever stands before it, so the name must not be the tail of
        // an earlier parameter's name: "name" would also match inside "galleryname=".
        const size_t nAt = strQuery.find(strName + "=");
        if (nAt == std::string::npos)
            return "(missing)";
        const size_t nStart = nAt + strName.size() + 1;
        // The value is cut at the next `&` before it is decoded, so an encoded `&` stays part of
        // it. In "user=a&password=b", "user" starts at 5 and the `&` is at 6, giving "a". For the
        // last parameter find returns npos, and substr stops at the end of the string.
        CWString strValue = CWString::FromUtf8(strQuery.substr(nStart, strQuery.find('&', nStart) - nStart));
        UrlDecode(strValue);
        return strValue.ToUtf8();
    }
    // One file lies in a subfolder, so the archive check also covers relative paths. The returned
    // path has no trailing slash; callers add it before they pass the folder to GalleryUpload.
    fs::path WriteGalleryFolder()
    {
        const fs::path folder = HomePath() / "gallery";
        fs::create_directories(folder / "style");
        std::ofstream(folder / "index.html") << "<html>index</html>";
        std::ofstream(folder / "style" / "gallery.css") << "body{}";
        return folder;
    }
    // A picture, a song and a clip, imported: their records.
    void ImportMedia()
    {
        fs::create_directories(Music());
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        ASSERT_TRUE(spImage && spImage->CreateBlank(320, 200, RGB(40, 90, 200), 255));
        ASSERT_TRUE(spImage->SaveJpeg(Utf(Music() / "photo.jpg").View(), 85));
        Write(Music() / "song.mp3", Mp3("Song"));
        ASSERT_TRUE(WriteMediaTestVideo(Music() / "clip.ogv", 64, 48, 10));
        ImportAndWait(Paths({Music()}));
        // The order is a contract with List, which takes key 0 as the picture, 1 as the song and 2
        // as the clip. A failed ASSERT leaves this helper alone, hence the ASSERT_NO_FATAL_FAILURE
        // around the calls.
        for (const char* pszName : {"photo.jpg", "song.mp3", "clip.ogv"}) {
            CMediaFile* pRecord = Find(Music() / pszName);
            ASSERT_NE(pRecord, nullptr) << pszName;
            m_anKeys.push_back(pRecord->GetKey());
        }
    }
    // The same key is appended again and again, so a list of 61 pictures needs one imported file;
    // the limits count entries, not distinct files. ImportMedia must have run before, or m_anKeys
    // is empty.
    CMediaInfoArray List(int nPictures, int nSongs, int nClips) const
    {
        CMediaInfoArray files(m_spCore->GetDatabase());
        for (const auto& [nCount, nKey] :
             {std::pair{nPictures, m_anKeys[0]}, {nSongs, m_anKeys[1]}, {nClips, m_anKeys[2]}})
            for (int i = 0; i < nCount; ++i)
                files.Append(nKey);
        return files;
    }
    // Runs the worker over the list until it ends, answering the UI thread's tasks meanwhile.
    void RunHelper(MyGalHelper& helper, const CMediaInfoArray& files)
    {
        ASSERT_EQ(1, StartGalleryUpload(m_settings, &helper, files));
        // The worker's message boxes are answered on this thread, so it has to keep pumping
        // instead of simply waiting for the exit. A wake alone does not end the loop: the thread
        // state must also have dropped to 0 or below.
        while (!helper.WaitForWakeOrExit(20) || helper.GetThreadState() > 0)
            PumpAll();
        helper.WaitForExit();
        // Tasks that the worker posted just before it ended are still queued after the exit. This
        // last pump runs them, so that their boxes are recorded before the test looks.
        PumpAll();
    }
    std::string ReadLog() const
    {
        std::ifstream in(GetLogFilePath().ToUtf8(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The caption must match exactly but the text only at its start, so a test can leave out what
    // follows in a longer message.
    bool Shown(const std::u16string& strCaption, const std::u16string& strTextStart) const
    {
        for (const SBox& box : m_aBoxes)
            if (box.strCaption == strCaption && box.strText.rfind(strTextStart, 0) == 0)
                return true;
        return false;
    }

    CHttpTestServer m_http;
    CFtpTestServer m_ftp;
    // Constructed with the fixture, before SetUp opens the preferences key; SetUp then fills in
    // the account and the gallery's texts by hand.
    CMyGalSettings m_settings;
    std::vector<int> m_anKeys;
    // Guards the two maps below, which the request handler uses while the test's thread scripts
    // replies and reads queries.
    std::mutex m_lock;
    std::map<std::string, std::string> m_mapReplies;
    std::map<std::string, std::string> m_mapQueries;
    // Set it before the worker starts, since the handler reads it for each request under /nolk/.
    // Left empty, it does nothing.
    std::function<void()> m_fnHook;
};

TEST_F(GalleryServiceTest, TheServiceAddressComesFromItsConfigurationText)
{
    const std::string strBase = m_http.Url("/nolk/");
    struct SCase {
        std::string strText;
        int bService;
        std::string strBase;
    };
    // Methods 1 and 2 over HTTP give a service, and a line break after the address does no harm.
    // Method 0, no method or another scheme gives none, and the base address stays empty. The base
    // is the address up to and including its last slash.
    const SCase kCases[] = {
        {strBase + "submitgallery.php?method=1", 1, strBase},
        {strBase + "submitgallery.php?method=2\r\n", 1, strBase},
        {strBase + "submitgallery.php?method=0", 0, ""},
        {strBase + "submitgallery.php", 0, ""},
        {"ftp://example.com/submitgallery.php?method=1", 0, ""},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.strText);
        SetConfiguration(c.strText);
        GalleryUpload upload(m_settings, CWString());
        EXPECT_EQ(c.bService, upload.HasService());
        EXPECT_EQ(c.strBase, upload.GetBaseAddress().ToUtf8());
        // SetUp's reply accepts the login, so the result depends on the service alone and must
        // equal bService.
        EXPECT_EQ(c.bService, upload.ValidateLogin()) << "without the service every request fails";
    }
    // The host keeps its port and loses scheme and path. The scheme is matched without regard to
    // case, and an address that is not FTP gives an empty host.
    EXPECT_EQ(CWString(u"127.0.0.1:2121"), GalleryFtpHost(u"ftp://127.0.0.1:2121/upload/"));
    EXPECT_EQ(CWString(u"ftp.example.com"), GalleryFtpHost(u"FTP://ftp.example.com/in"));
    EXPECT_EQ(CWString(), GalleryFtpHost(u"http://ftp.example.com/in"));
}

TEST_F(GalleryServiceTest, AccountRequestsCarryTheEncodedCredentialsAndReadTheReplies)
{
    GalleryUpload upload(m_settings, CWString());
    EXPECT_EQ(1, upload.ValidateLogin());
    const std::string strLogin = QueryOf("getstat.php?function=3");
    EXPECT_EQ("ann@example.com", Parameter(strLogin, "user"));
    EXPECT_EQ(kPassword, Parameter(strLogin, "password")) << "the password's & and % arrive as they were typed";
    EXPECT_EQ(1, upload.IsGalleryNameFree(u"Holiday & Sea"));
    EXPECT_EQ("Holiday & Sea", Parameter(QueryOf("getstat.php?function=2"), "galleryname"));
    EXPECT_EQ(1, upload.RequestPassword());
    // Parameter gives "(missing)" for an absent name, so the empty string shows that the password
    // parameter is sent, but without a value.
    EXPECT_EQ("", Parameter(QueryOf("setstat.php?function=1"), "password"));

    // An unfavourable reply need not begin with "Error:": "failure", "taken" and an empty body all
    // count as a no.
    Reply("getstat.php?function=3", "failure: unknown user");
    Reply("getstat.php?function=2", "taken");
    Reply("setstat.php?function=1", "");
    EXPECT_EQ(0, upload.ValidateLogin());
    EXPECT_EQ(0, upload.IsGalleryNameFree(u"Holiday & Sea"));
    EXPECT_EQ(0, upload.RequestPassword());

    m_settings.m_strPassword.Empty();
    GalleryUpload noPassword(m_settings, CWString());
    EXPECT_EQ(0, noPassword.ValidateLogin());
    EXPECT_EQ(0, noPassword.IsGalleryNameFree(u"x"));
}

TEST_F(GalleryServiceTest, AGalleryTakesSixtyFilesWithAtMostThreeAudioOrVideo)
{
    ASSERT_NO_FATAL_FAILURE(ImportMedia());
    struct SCase {
        int nPictures, nSongs, nClips;
        bool bDropTaken;
        const char16_t* pszCaption; // the start's refusal; null: it starts
    };
    // The accepted row sits on both limits: 57 + 2 + 1 makes 60 files, 3 of them audio or video.
    // The third row also has 60 files, but 4 of them are audio or video, and gets the other
    // caption. An empty list passes the drop check and is refused only at the start.
    const SCase kCases[] = {
        {61, 0, 0, false, u"Information"},
        {57, 2, 1, true, nullptr},
        {56, 3, 1, false, u"Warning!"},
        {0, 0, 0, true, u"Information"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.nPictures + 1000 * (c.nSongs + c.nClips));
        // Fresh settings for each row, because accepted files add up in the object and would spoil
        // the next count.
        CMyGalSettings empty;
        EXPECT_EQ(c.bDropTaken, empty.CountFiles(List(c.nPictures, c.nSongs, c.nClips), false)) << "the drop check";
        // The accepted row ends here; starting it would run a real worker, which the worker test
        // covers.
        if (!c.pszCaption)
            continue;
        m_aBoxes.clear();
        MyGalHelper helper;
        EXPECT_EQ(0, StartGalleryUpload(m_settings, &helper, List(c.nPictures, c.nSongs, c.nClips)));
        ASSERT_EQ(1U, m_aBoxes.size());
        EXPECT_EQ(std::u16string(c.pszCaption), m_aBoxes[0].strCaption);
        EXPECT_FALSE(helper.IsRunning());
    }
    // Drops add up: 40 pictures, then 30 more are refused; 20 more are taken.
    CMyGalSettings pane;
    // With true the files are added to the running count, with false they are only checked. 40 +
    // 30 = 70 is refused and 40 + 20 = 60 taken; had that check been added, the next 3 files would
    // make 63 and fail. After them one song is counted, so 2 clips reach the limit of 3, while a
    // song and 2 clips make 4.
    ASSERT_TRUE(pane.CountFiles(List(40, 0, 0), true));
    EXPECT_FALSE(pane.CountFiles(List(30, 0, 0), false));
    EXPECT_TRUE(pane.CountFiles(List(20, 0, 0), false));
    ASSERT_TRUE(pane.CountFiles(List(2, 1, 0), true));
    EXPECT_TRUE(pane.CountFiles(List(0, 0, 2), false));
    EXPECT_FALSE(pane.CountFiles(List(0, 1, 2), false));
}

TEST_F(GalleryServiceTest, SettingsMigrateOnceAndNeverHoldThePassword)
{
    (void)g_PreferencesKey.WriteString(u"HTML Gallery Upload - Email", u"old@example.com");
    (void)g_PreferencesKey.WriteInt(u"HTML Gallery Upload - RMVXPW", 1);
    ASSERT_TRUE(StoreSecret(u"HTML Gallery Upload - VXPWD", u"old secret"));
    (void)g_PreferencesKey.WriteInt(u"HTML Gallery Creator - Make MyGal Public", 1);
    {
        // The constructor does the migration: it takes over the old names' values, including the
        // password from the secret store, and marks it done with "MyGal - Ver". The title flag was
        // not among the old settings and stays 0.
        CMyGalSettings migrated;
        EXPECT_EQ(CWString(u"old@example.com"), migrated.m_strEmail);
        EXPECT_EQ(CWString(u"old secret"), migrated.m_strPassword);
        EXPECT_EQ(1, migrated.m_bMakePublic);
        EXPECT_EQ(0, migrated.m_bRememberTitle);
        EXPECT_EQ(CWString(u"2"), g_PreferencesKey.ReadString(u"MyGal - Ver"));
    }
    (void)g_PreferencesKey.WriteString(u"HTML Gallery Upload - Email", u"later@example.com");
    // The old e-mail has just changed, so reading the first address again shows that the migrated
    // value was stored under the new settings and the old name is no longer consulted.
    CMyGalSettings settings;
    EXPECT_EQ(CWString(u"old@example.com"), settings.m_strEmail) << "the migration runs once";
    settings.m_strPassword = u"new secret";
    settings.Save();
    EXPECT_EQ(CWString(u"new secret"), LoadSecret(kMyGalPasswordSecret));
    EXPECT_EQ(CWString(), g_PreferencesKey.ReadString(u"MyGal - VXPWD"));
    // Saving with the flag off also removes the secret that the previous Save stored, so settings
    // built afterwards start with an empty password.
    settings.m_bRememberPassword = 0;
    settings.Save();
    EXPECT_EQ(CWString(), LoadSecret(kMyGalPasswordSecret)) << "a password not remembered is not kept";
    EXPECT_EQ(CWString(), CMyGalSettings().m_strPassword);
}

TEST_F(GalleryServiceTest, SendSubmitUploadsTheZippedGalleryAndSubmitsIt)
{
    const fs::path folder = WriteGalleryFolder();
    m_settings.m_bMakePublic = 1;
    // Held by pointer so that the test can end the upload's life midway and see its archive go.
    // The folder is passed with a trailing slash.
    auto spUpload = std::make_unique<GalleryUpload>(m_settings, CWString::FromUtf8(folder.string()) + u"/");
    GalleryUpload& upload = *spUpload;
    EXPECT_EQ(CWString(u"Gallery 17 submitted"), upload.SendSubmit());
    const std::string strZip = "/upload/" + upload.GetGuidText().ToUtf8() + ".zip";
    const auto files = m_ftp.GetFiles();
    ASSERT_EQ(1U, files.count(strZip)) << "the archive is named by the upload's GUID";
    const std::string& strBytes = files.at(strZip);
    // A ZIP archive starts with "PK" and keeps its entry names uncompressed, so plain searches in
    // the bytes find the files without unpacking.
    EXPECT_EQ(0U, strBytes.rfind("PK", 0));
    EXPECT_NE(std::string::npos, strBytes.find("index.html"));
    EXPECT_NE(std::string::npos, strBytes.find("style/gallery.css"));
    const std::string strSubmit = QueryOf("submitgallery.php");
    EXPECT_EQ(upload.GetGuidText().ToUtf8(), Parameter(strSubmit, "guid"));
    EXPECT_EQ("Holiday & Sea", Parameter(strSubmit, "galleryname"));
    EXPECT_EQ("1", Parameter(strSubmit, "public"));
    EXPECT_EQ("Two weeks", Parameter(strSubmit, "description"));
    // Copied out before the reset, after which the reference to the upload is dangling.
    const std::string strLocalZip = upload.GetZipPath().ToUtf8();
    EXPECT_TRUE(fs::exists(strLocalZip));
    spUpload.reset();
    EXPECT_FALSE(fs::exists(strLocalZip)) << "the archive goes with the upload";
}

TEST_F(GalleryServiceTest, SendSubmitReportsEachFailureAsAnErrorText)
{
    const CWString strFolder = CWString::FromUtf8(WriteGalleryFolder().string()) + u"/";
    struct SCase {
        const char* pszWhy;
        std::function<void(CMyGalSettings&, CWString&)> fnPrepare;
        const char16_t* pszResult;
    };
    // The size reply decides two rows: a limit of 100 is below the archive's size, and an empty
    // reply is treated like a limit that is exceeded. In the last row the server's own "Error:"
    // text comes back unchanged.
    const SCase kCases[] = {
        {"no e-mail", [](CMyGalSettings& s, CWString&) { s.m_strEmail.Empty(); },
         u"Error: Incomplete Credentials.  Check Email and Password."},
        {"no output folder", [](CMyGalSettings&, CWString& f) { f += u"missing/"; },
         u"Error: Output directory not found!"},
        {"too large", [this](CMyGalSettings&, CWString&) { Reply("getstat.php?function=4", "100"); },
         u"Error: Gallery is over the Nolk05 maximum size!"},
        {"no size answer", [this](CMyGalSettings&, CWString&) { Reply("getstat.php?function=4", ""); },
         u"Error: Gallery is over the Nolk05 maximum size!"},
        {"refused submit",
         [this](CMyGalSettings&, CWString&) { Reply("submitgallery.php", "Error: Gallery name is not valid"); },
         u"Error: Gallery name is not valid"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        // Replies outlive a row, so both are set back to success before the next preparation;
        // otherwise the limit of 100 would also fail the rows after it. Settings and folder are
        // copied for the same reason.
        Reply("getstat.php?function=4", "100000000");
        Reply("submitgallery.php", "ok");
        CMyGalSettings settings = m_settings;
        CWString strOutput = strFolder;
        c.fnPrepare(settings, strOutput);
        GalleryUpload upload(settings, strOutput);
        EXPECT_EQ(CWString(c.pszResult), upload.SendSubmit());
    }
    // An upload folder that the server lacks: the user is asked; Retry tries again, Cancel ends it.
    int nAsked = 0;
    // The first question is answered with Retry and later ones with Cancel, so exactly two
    // attempts are expected. Other boxes keep their default answer.
    SetMessageBoxResponder([&nAsked](const SMessageBoxRequest& request) {
        SMessageBoxAnswer answer = DefaultMessageBoxAnswer(request);
        if (request.m_strText == u"Unable to upload gallery.")
            answer.m_strButton = ++nAsked == 1 ? u"Retry" : u"Cancel";
        return answer;
    });
    CFtpTestServer bare;
    m_http.SetAnswer("/upload-address", "ftp://127.0.0.1:" + std::to_string(bare.GetPort()) + "/");
    GalleryUpload upload(m_settings, strFolder);
    EXPECT_EQ(CWString(u"Error: Upload error."), upload.SendSubmit());
    EXPECT_EQ(2, nAsked);
    int nFolderChanges = 0;
    // Each attempt enters the folder once, so two "CWD upload" commands prove that Retry went back
    // to the server instead of merely asking again.
    for (const std::string& strCommand : bare.GetCommands())
        nFolderChanges += strCommand == "CWD upload" ? 1 : 0;
    EXPECT_EQ(2, nFolderChanges) << "Retry connects again";
    EXPECT_TRUE(bare.GetFiles().empty());
}

TEST_F(GalleryServiceTest, TheWorkerGeneratesUploadsSubmitsAndCleansUp)
{
    ASSERT_NO_FATAL_FAILURE(ImportMedia());
    m_settings.m_bMakePublic = 0;
    // With m_bMakePublic at 0 the worker asks whether that was forgotten. Yes changes this upload,
    // which the "public" parameter then shows.
    m_mapAnswers[u"Warning"] = IDYES;
    MyGalHelper helper;
    ASSERT_NO_FATAL_FAILURE(RunHelper(helper, List(1, 1, 0)));
    EXPECT_EQ(CWString(u"Gallery 17 submitted"), helper.GetResult());
    EXPECT_TRUE(Shown(u"Warning", u"Did you forget to check \"Make public\"?"));
    EXPECT_EQ("1", Parameter(QueryOf("submitgallery.php"), "public")) << "Yes made this upload public";
    EXPECT_TRUE(Shown(u"Gallery Uploaded.", u"Please check your email for information on your Nolk05 Gallery"));
    const auto files = m_ftp.GetFiles();
    ASSERT_EQ(1U, files.size());
    // The archive's GUID name is chosen inside the worker, so the test takes the only file there
    // is. The two media files become slide0.html and slide1.html.
    const std::string& strZip = files.begin()->second;
    for (const char* pszName : {"index.html", "slide0.html", "slide1.html"})
        EXPECT_NE(std::string::npos, strZip.find(pszName)) << pszName;
    EXPECT_FALSE(fs::exists(GetMyGalWorkFolder().ToUtf8())) << "the work folder goes at the end";
    for (const auto& entry : fs::directory_iterator(GetTempFolder().ToUtf8()))
        EXPECT_NE(".zip", entry.path().extension()) << entry.path();

    const std::string strLog = ReadLog();
    EXPECT_NE(std::string::npos, strLog.find("SendSubmit Result = Gallery 17 submitted"));
    // The password is searched for as typed and, by its start, as encoded, where `&` becomes %26.
    // A logged request address would contain the second form.
    for (const std::string& strSecret : {std::string(kPassword), std::string("p%26ss")})
        EXPECT_EQ(std::string::npos, strLog.find(strSecret)) << "the log holds the password";
}

TEST_F(GalleryServiceTest, ACancelDuringTheUploadEndsAsUserCancelAndLeavesNothing)
{
    ASSERT_NO_FATAL_FAILURE(ImportMedia());
    MyGalHelper helper;
    // The stop flag is set while the server answers the size request, so the cancel arrives inside
    // SendSubmit, before anything is stored on the FTP server. The hook must be in place before
    // RunHelper starts the worker.
    m_fnHook = [&helper] { helper.SetStopFlag(TRUE); };
    ASSERT_NO_FATAL_FAILURE(RunHelper(helper, List(2, 0, 0)));
    EXPECT_EQ(CWString(u"User Cancel."), helper.GetResult());
    EXPECT_TRUE(Shown(u"Information", u"User Cancel"));
    EXPECT_EQ(CWString(), helper.GetStatusText());
    EXPECT_TRUE(m_ftp.GetFiles().empty());
    // The submit script was not requested at all, so the service does not learn of a gallery whose
    // archive is absent.
    EXPECT_EQ("(none)", QueryOf("submitgallery.php"));
    EXPECT_FALSE(fs::exists(GetMyGalWorkFolder().ToUtf8()));
    for (const auto& entry : fs::directory_iterator(GetTempFolder().ToUtf8()))
        EXPECT_NE(".zip", entry.path().extension()) << entry.path();
}

} // namespace
