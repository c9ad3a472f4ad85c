// The "Share to Web" page of the action window and its login and options dialogs, against a
// loopback gallery service: drops (a playlist's name and notes, the 60-file limit, a file
// once), the account check with and without a remembered password, the overwrite question,
// Cancel while the gallery is made, the login's checks and the options' templates.

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/ToolsCore.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Compositor.h"
#include "platform/window/UiThread.h"
#include "support/HttpTestServer.h"
#include "system/net/HttpRequest.h"
#include "system/secrets/SecretStore.h"
#include "system/tools/MessageBox.h"
#include "tools/sharing/gallery/HTMLGalleryDlg.h"
#include "tools/sharing/service/ActionWindowPageMyGal.h"
#include "tools/sharing/service/GalleryUpload.h"
#include "tools/sharing/service/MyGalDialogs.h"
#include "tools/sharing/service/MyGalHelper.h"
#include "tools/sharing/service/ServiceInstall.h"
#include "ui/main/actionwindow/ActionWindowTestSupport.h"
#include "ui/main/commands/SendToServices.h"
#include "ui/main/transfer/TransferData.h"

namespace {

// Plays both the gallery service and the user: the HTTP handler answers with the two reply
// strings, the responder answers message boxes with m_nAnswer, and AnswerLogin fills in the login
// dialog. Tests change these members between button presses to steer the page, then check the
// noted requests and boxes.
class ShareToWebPageTest : public action_test::CActionWindowTest {
protected:
    void SetUp() override
    {
        CActionWindowTest::SetUp();
        // AnswerLogin posts its work to this thread, so it has to be attached before a test runs.
        ASSERT_TRUE(AttachUiThread());
        InstallHttpUrlLoader();
        InstallGalleryService();
        // Boxes are noted as "caption: text", which is why the expected texts below begin with
        // "Information: " or "Warning: ".
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aBoxes.push_back(CWString(request.m_strCaption).ToUtf8() + ": " + CWString(request.m_strText).ToUtf8());
            SMessageBoxAnswer answer = DefaultMessageBoxAnswer(request);
            answer.m_nResult = m_nAnswer;
            return answer;
        });
        // False leaves a request to the fixed answers, such as the one for /configuration below.
        // For the service's own paths, function=3 gets the login reply and function=2 the reply
        // about the gallery name; other requests are noted too and get no body from here.
        m_http.SetHandler([this](const CHttpTestServer::SRequest& request, std::string& strBody) {
            if (request.strPath.rfind("/nolk/", 0) != 0)
                return false;
            // The list of requests is filled here and read by LoginRequests in the test, so both
            // take the lock.
            std::lock_guard lock(m_lock);
            m_astrRequests.push_back(request.strPath + request.strQuery);
            if (request.strQuery.find("function=3") != std::string::npos)
                strBody = m_strLoginReply;
            else if (request.strQuery.find("function=2") != std::string::npos)
                strBody = m_strNameReply;
            return true;
        });
        // The service is found in two steps: the setting holds the address of the configuration,
        // whose body in turn is the address of the submit script. Both lead to the loopback
        // server.
        m_http.SetAnswer("/configuration", m_http.Url("/nolk/submitgallery.php?method=1"));
        (void)g_PreferencesKey.WriteString(u"MyGal - Service Configuration",
                                           CWString::FromUtf8(m_http.Url("/configuration")));
        (void)g_PreferencesKey.WriteString(u"MyGal - Ver", u"2");
    }
    void TearDown() override
    {
        // The helper goes first, while the settings, the responder and the UI thread it may rely
        // on are still in place.
        if (CHVToolsCore* pTools = GetToolsCore())
            pTools->DeleteGalleryHelper();
        // The responder holds this fixture, and the page maker, tool creator and share handler are
        // registered for the whole process. Clearing them keeps one test from reaching into the
        // next.
        SetMessageBoxResponder(nullptr);
        SetActionWindowPageMaker(kMyGalPageName, nullptr);
        CHVToolsCore::SetToolCreator(EHVTool::GalleryHelper, {});
        SetShareFilesHandler(EShareTarget::ShareToWeb, nullptr);
        CActionWindowTest::TearDown();
        DetachUiThread();
    }
    // Makes the action window on first use and shows the page in it; null when no pane came or it
    // holds another kind of page. The page belongs to its pane, so the pointer is of no use once
    // the pane has closed and ShowPage must be called again.
    CActionWindowPageMyGal* ShowPage()
    {
        if (!m_spActions)
            MakeActions();
        CActionWindowPane* pPane = m_spActions->ShowPage(kMyGalPageName, CWString(), false, true, nullptr, true);
        Pump();
        return pPane ? dynamic_cast<CActionWindowPageMyGal*>(pPane->GetPageWindow()) : nullptr;
    }
    // Files of the current library with the media type.
    static CMediaInfoArray MediaFiles(int nCount, const char16_t* pszType)
    {
        // Every call creates new files, with the key in the name, so the results of two calls
        // never overlap: 40 and then 30 files are 70 different ones. The library's lock is held
        // while its maps are changed.
        HVDB* pLibrary = GetHVDB();
        CMediaInfoArray files(pLibrary);
        CScopedLock lock(pLibrary->GetLock());
        for (int i = 0; i < nCount; ++i) {
            CMediaFile* pFile = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            pFile->SetFieldValue(pLibrary->GetFieldArray()->FindField(u"Filename"),
                                 CWString::FormatNew(u"/pictures/p%d.jpg", pFile->GetKey()), false);
            pFile->SetFieldValue(pLibrary->GetFieldArray()->FindField(u"Media Type"), pszType, false);
            files.Append(pFile->GetKey());
        }
        return files;
    }
    static CWString TextOf(HWND hWnd)
    {
        char16_t szText[256] = {};
        ::GetWindowTextW(hWnd, szText, 256);
        return CWString(szText);
    }
    // Hands the page a drop the way the program would, as a "Copy" of the files. A playlist id of
    // -1 stands for files that come from no playlist.
    static int Drop(CActionWindowPageMyGal& page, const CMediaInfoArray& files, int nPlaylistId = -1)
    {
        CTransferData drop;
        (void)drop.SetFiles(files, 0, nullptr);
        drop.m_nSourcePlaylistID = nPlaylistId;
        drop.SetDropAction(u"Copy", 1);
        return page.Drop(drop);
    }
    // The login dialog, once it shows, gets the account typed and OK (or is cancelled).
    void AnswerLogin(const CWString& strEmail, const CWString& strPassword, int nButton)
    {
        // Has to be called before OnButton: the login holds up that call until it is answered, and
        // this task runs from the message loop meanwhile. The arguments are captured by value
        // because the task runs after this function has returned.
        ASSERT_TRUE(PostToUiThread([this, strEmail, strPassword, nButton] {
            const HWND hDialog = ::FindWindowW(nullptr, u"Please Enter your Nolk05 Login Information");
            // Counted before the dialog is looked for, so m_nLogins tells how often the task ran,
            // whether or not it found a login. Staying at 0 just means that no answer was posted
            // and run.
            ++m_nLogins;
            if (!hDialog)
                return;
            ::SetDlgItemTextW(hDialog, CMyGalLogin::IdEmail, strEmail.GetString());
            ::SetDlgItemTextW(hDialog, CMyGalLogin::IdPassword, strPassword.GetString());
            ::SendMessageW(hDialog, WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(hDialog, nButton)));
        }));
    }
    // Counts account checks alone; requests about the gallery name carry function=2 and are left
    // out.
    int LoginRequests()
    {
        std::lock_guard lock(m_lock);
        int nCount = 0;
        for (const std::string& str : m_astrRequests)
            nCount += str.find("function=3") != std::string::npos ? 1 : 0;
        return nCount;
    }

    CHttpTestServer m_http;
    std::mutex m_lock;
    std::vector<std::string> m_astrRequests;
    // With these two defaults the account is valid and the gallery name is free, so pressing the
    // button leads straight into making the gallery.
    std::string m_strLoginReply = "Success: ok";
    std::string m_strNameReply = "Error: not found";
    std::vector<std::string> m_aBoxes;
    int m_nAnswer = IDOK;
    int m_nLogins = 0;
};

TEST_F(ShareToWebPageTest, DropsFillTheListOnceWithinTheServiceLimits)
{
    CActionWindowPageMyGal* pPage = ShowPage();
    ASSERT_NE(nullptr, pPage);
    CWString strTitle;
    pPage->GetTitle(strTitle);
    EXPECT_EQ(CWString(u"Share to Web"), strTitle);
    EXPECT_EQ(CWString(u"No Items -- Drop Images"), pPage->GetStatusLine());

    HVDB* pLibrary = GetHVDB();
    const int nPlaylist = pLibrary->GetPLDB()->CreatePlaylistByPath(u"Beach Days", PLAYLIST_KIND_PLAYLIST, 0, true,
                                                                    false, {}, 0, false);
    ASSERT_GT(nPlaylist, 0);
    pLibrary->GetPLDB()->GetPlaylistByID(nPlaylist)->SetProperty(u"Notes", u"Summer at the coast");
    const CMediaInfoArray first = MediaFiles(40, u"Image");
    // Checks the last of the 40 files, as the limits below depend on the media type having really
    // been stored.
    ASSERT_EQ(CWString(u"Image"), first.GetFieldByNameAt(39, u"Media Type"));
    // The first drop brings its playlist along: the name becomes the title and the "Notes"
    // property the subtitle.
    ASSERT_EQ(1, Drop(*pPage, first, nPlaylist));
    ASSERT_EQ(40, pPage->GetSettings().m_nImages);
    EXPECT_EQ(CWString(u"Beach Days"), TextOf(pPage->GetControl(CActionWindowPageMyGal::IdTitle)));
    EXPECT_EQ(CWString(u"Summer at the coast"), TextOf(pPage->GetControl(CActionWindowPageMyGal::IdSubtitle)));
    EXPECT_EQ(CWString(u"40 Items"), pPage->GetStatusLine());
    // Runs just when the variable names a folder to keep pictures in. The redraw paints the window
    // at once, so that the saved image is up to date.
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SCREENSHOTS")) {
        ::RedrawWindow(m_spActions->GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        (void)CCompositor::Get().SaveWindowPng(m_parent.GetHwnd(), std::string(pszKeep) + "/share-to-web-page.png");
    }

    m_aBoxes.clear();
    // 40 files are in the list and 30 new ones would make 70, over the limit of 60. The drop is
    // refused as a whole: the list stays at 40 and is not filled up to 60.
    EXPECT_EQ(0, Drop(*pPage, MediaFiles(30, u"Image"))) << "70 files are too many";
    ASSERT_EQ(1U, m_aBoxes.size());
    EXPECT_EQ(0U, m_aBoxes[0].rfind("Unable to process drop: Each Nolk05 gallery supports up to 60 files", 0));
    EXPECT_EQ(40, pPage->GetFiles().GetCount());

    ::SetWindowTextW(pPage->GetControl(CActionWindowPageMyGal::IdTitle), u"Mine");
    // Five files that are already listed, from the same playlist. The drop still succeeds, yet
    // adds nothing and leaves the title typed by the user alone.
    CMediaInfoArray again(first);
    again.Truncate(5);
    ASSERT_EQ(1, Drop(*pPage, again, nPlaylist));
    EXPECT_EQ(40, pPage->GetFiles().GetCount()) << "a file already there is kept once";
    EXPECT_EQ(CWString(u"Mine"), TextOf(pPage->GetControl(CActionWindowPageMyGal::IdTitle)))
        << "only the first drop names the gallery";
    // 40 and 4 stay below 60, so this refusal can come from the limit on audio and video alone.
    EXPECT_EQ(0, Drop(*pPage, MediaFiles(4, u"Video"))) << "at most three audio or video files";
}

TEST_F(ShareToWebPageTest, CreateChecksTheAccountAndAnInvalidOneForgetsThePassword)
{
    (void)g_PreferencesKey.WriteString(u"MyGal - Email", u"ann@example.com");
    (void)g_PreferencesKey.WriteInt(u"MyGal - RMVXPW", 1);
    // The stored address, the remember setting and the secret together let the page skip the
    // login.
    ASSERT_TRUE(StoreSecret(kMyGalPasswordSecret, u"kept"));
    CActionWindowPageMyGal* pPage = ShowPage();
    ASSERT_NE(nullptr, pPage);
    ASSERT_EQ(1, Drop(*pPage, MediaFiles(2, u"Image")));
    ::SetWindowTextW(pPage->GetControl(CActionWindowPageMyGal::IdTitle), u"Trip");

    // No login is posted here, as the stored password is used. The rejected check then shows its
    // message and leaves the page idle for another try.
    m_strLoginReply = "Error: bad password";
    pPage->OnButton();
    EXPECT_EQ(0, m_nLogins) << "a remembered password asks no login";
    EXPECT_EQ(1, LoginRequests());
    ASSERT_FALSE(m_aBoxes.empty());
    EXPECT_EQ("Information: Invalid user name or password for account ann@example.com.", m_aBoxes.back());
    EXPECT_FALSE(pPage->IsBusy());
    EXPECT_EQ(CWString(), LoadSecret(kMyGalPasswordSecret));
    // Read with 1 as the default, so a missing value would fail too: the setting has to be written
    // as 0.
    EXPECT_EQ(0, g_PreferencesKey.ReadInt(u"MyGal - RMVXPW", 1));

    // Now the login shows; a cancelled login sends nothing.
    AnswerLogin(u"ann@example.com", u"typed", IDCANCEL);
    // The password is gone, so the login appears this time. Its Cancel ends the attempt before the
    // service is asked, and the count of checks stays at 1.
    pPage->OnButton();
    EXPECT_EQ(1, m_nLogins);
    EXPECT_EQ(1, LoginRequests());

    // A valid account and a gallery name in use: No keeps the page idle.
    m_strLoginReply = "Success: ok";
    // The account passes, but the name is reported as taken. The overwrite question is answered
    // No, so the page stops before a helper is made.
    m_strNameReply = "exists";
    m_nAnswer = IDNO;
    AnswerLogin(u"ann@example.com", u"typed", IDOK);
    pPage->OnButton();
    EXPECT_EQ(2, m_nLogins);
    // One rejected check and one accepted; the cancelled login in between added none.
    EXPECT_EQ(2, LoginRequests());
    EXPECT_EQ(0U, m_aBoxes.back().rfind("Warning: There is already a Nolk05 Gallery with the name \"Trip\".", 0));
    EXPECT_FALSE(pPage->IsBusy());
    EXPECT_EQ(nullptr, GetToolsCore()->GetGalleryHelper(false));
}

TEST_F(ShareToWebPageTest, CancelWhileTheGalleryIsMadeStopsTheHelperAndClosesThePage)
{
    CActionWindowPageMyGal* pPage = ShowPage();
    ASSERT_NE(nullptr, pPage);
    ASSERT_EQ(1, Drop(*pPage, MediaFiles(3, u"Image")));
    m_aBoxes.clear();
    ::SetWindowTextW(pPage->GetControl(CActionWindowPageMyGal::IdTitle), u"");
    // The title is checked before the login, so no answer is posted for this press.
    pPage->OnButton();
    ASSERT_EQ(1U, m_aBoxes.size());
    EXPECT_EQ("Information: A galley title is required.", m_aBoxes[0]);

    ::SetWindowTextW(pPage->GetControl(CActionWindowPageMyGal::IdTitle), u"Trip");
    AnswerLogin(u"ann@example.com", u"secret", IDOK);
    pPage->OnButton();
    // OnButton returns while the gallery is still being made, which leaves the page busy and lets
    // the test press Cancel.
    ASSERT_TRUE(pPage->IsBusy());
    EXPECT_EQ(CWString(u"Cancel"), pPage->GetButtonText());
    // The controls are gone while the page is busy, so they have to be fetched again when needed
    // and not kept.
    EXPECT_EQ(nullptr, pPage->GetControl(CActionWindowPageMyGal::IdTitle)) << "the form goes while busy";
    ASSERT_NE(nullptr, GetToolsCore()->GetGalleryHelper(false));
    EXPECT_EQ(CWString(), LoadSecret(kMyGalPasswordSecret)) << "the password was not to be remembered";

    // The same button now cancels. The page closes with it, so pPage must not be used after this
    // call.
    pPage->OnButton();
    Pump();
    EXPECT_EQ(nullptr, GetToolsCore()->GetGalleryHelper(false));
    EXPECT_EQ(nullptr, m_spActions->FindPane(kMyGalPageName)) << "Cancel closes the page";

    // A page opened after the Cancel starts anew, idle and with an empty list; nothing of the
    // stopped run is carried over.
    CActionWindowPageMyGal* pAgain = ShowPage();
    ASSERT_NE(nullptr, pAgain);
    EXPECT_FALSE(pAgain->IsBusy());
    EXPECT_EQ(0, pAgain->GetFiles().GetCount());

    // The helper's end closes the page as well.
    ASSERT_EQ(1, Drop(*pAgain, MediaFiles(1, u"Image")));
    AnswerLogin(u"ann@example.com", u"secret", IDOK);
    pAgain->OnButton();
    ASSERT_TRUE(pAgain->IsBusy());
    (void)pAgain->OnHVCommand(kNotifyGalleryFinished, 0);
    // The notice that the helper is finished is sent by hand. Pump lets pending messages run
    // before the helper and the pane are looked for.
    Pump();
    EXPECT_EQ(nullptr, GetToolsCore()->GetGalleryHelper(false));
    EXPECT_EQ(nullptr, m_spActions->FindPane(kMyGalPageName));
}

TEST_F(ShareToWebPageTest, SendToShareToWebOpensThePageWithTheFiles)
{
    // Just the window is made here, not the page: ShareFiles has to open that itself, and FindPane
    // then looks it up.
    MakeActions();
    EXPECT_TRUE(IsShareDestinationAvailable(u"Share to Web..."));
    GetProgramSendToServices().ShareFiles(EShareTarget::ShareToWeb, MediaFiles(3, u"Image"), -1);
    Pump();
    CActionWindowPane* pPane = m_spActions->FindPane(kMyGalPageName);
    ASSERT_NE(nullptr, pPane);
    auto* pPage = dynamic_cast<CActionWindowPageMyGal*>(pPane->GetPageWindow());
    ASSERT_NE(nullptr, pPage);
    EXPECT_EQ(3, pPage->GetFiles().GetCount());
}

TEST_F(ShareToWebPageTest, TheLoginKeepsItsDialogUntilBothFieldsAreFilled)
{
    struct SCase {
        const char16_t* pszEmail;
        const char16_t* pszPassword;
        bool bClosed;
    };
    // Either field left empty keeps the dialog open with one message; the last row closes it with
    // none.
    const SCase kCases[] = {
        {u"ann@example.com", u"", false},
        {u"", u"secret", false},
        {u"ann@example.com", u"secret", true},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.pszEmail).ToUtf8() + "/" + CWString(c.pszPassword).ToUtf8());
        m_aBoxes.clear();
        CMyGalLogin login(CWString(), CWString(), 0);
        // Created without a modal loop, so the test can call OnOK itself and look at the window
        // afterwards.
        ASSERT_TRUE(login.Create(kMyGalLoginDlgId));
        login.ShowWindow(SW_SHOW);
        ::SetDlgItemTextW(login.GetSafeHwnd(), CMyGalLogin::IdEmail, c.pszEmail);
        ::SetDlgItemTextW(login.GetSafeHwnd(), CMyGalLogin::IdPassword, c.pszPassword);
        login.OnOK();
        // Closing shows here as hiding: the window still exists after a successful OK, which is
        // why it is destroyed by hand at the end of each round.
        EXPECT_EQ(c.bClosed, !::IsWindowVisible(login.GetSafeHwnd()));
        EXPECT_EQ(c.bClosed ? 0U : 1U, m_aBoxes.size());
        if (!c.bClosed)
            EXPECT_EQ("Information: Email and Password cannot be empty", m_aBoxes[0]);
        login.DestroyWindow();
    }
    // Checking "Remember Password" warns once; unchecking says nothing.
    CMyGalLogin login(CWString(), CWString(), 0);
    ASSERT_TRUE(login.Create(kMyGalLoginDlgId));
    m_aBoxes.clear();
    // BM_SETCHECK changes the box without the notice a click would send, so the handler is called
    // directly after it.
    for (const int nCheck : {BST_CHECKED, BST_UNCHECKED}) {
        ::SendDlgItemMessageW(login.GetSafeHwnd(), CMyGalLogin::IdRemember, BM_SETCHECK, nCheck, 0);
        login.OnRememberPassword();
    }
    ASSERT_EQ(1U, m_aBoxes.size());
    EXPECT_EQ(0U, m_aBoxes[0].rfind("Information: Setting this option will hide this dialog in the future.", 0));
    login.DestroyWindow();
}

TEST_F(ShareToWebPageTest, TheOptionsOfferOnlyTheListedTemplates)
{
    const CWStringArray astrFolders = GetGalleryTemplateNames();
    // The cases below need shipped templates, and "Slideshow Gray" among them.
    ASSERT_GT(astrFolders.GetCount(), 0) << "the shipped templates";
    struct SCase {
        std::u16string strListed;
        const char16_t* pszStored;
        int nOffered;
        const char16_t* pszChosen;
    };
    // A template is offered when it is both listed and shipped, whatever the case: the first row
    // lists two names and offers one, since no "Elsewhere" is shipped. In the second the stored
    // name is gone and the one on offer is chosen. In the third nothing is offered and the stored
    // name stays.
    const SCase kCases[] = {
        {u"slideshow gray;Elsewhere", u"Slideshow Gray", 1, u"Slideshow Gray"},
        {u"Slideshow Gray", u"Gone Template", 1, u"Slideshow Gray"},
        {u"Elsewhere", u"Slideshow Gray", 0, u"Slideshow Gray"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.strListed).ToUtf8());
        // Drops the product definition loaded by the row before, so each round sees just its own
        // list.
        CToolsModule::ResetForTests();
        ASSERT_TRUE(GetProductInfo(1)->LoadText(u"<ProductDefinition version=\"1\"><General><Nolk05Templates>" +
                                                c.strListed + u"</Nolk05Templates></General></ProductDefinition>"));
        CMyGalOptions options(1, c.pszStored);
        ASSERT_TRUE(options.Create(kMyGalOptionsDlgId));
        const int nOffered = static_cast<int>(
            ::SendDlgItemMessageW(options.GetSafeHwnd(), CMyGalOptions::IdTemplate, CB_GETCOUNT, 0, 0));
        EXPECT_EQ(c.nOffered, nOffered);
        EXPECT_EQ(CWString(c.pszChosen), options.m_strTemplate);
        options.DestroyWindow();
    }
}

} // namespace
