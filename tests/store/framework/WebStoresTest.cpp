// The web stores in the program's process: start pages, search services and playlists, the
// retailer's MP3 addresses, and the audiobook manifests with the folders their titles go to.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "store/framework/AudibleFolderDlg.h"
#include "store/framework/WebStores.h"
#include "support/HalvoraTest.h"
#include "system/modules/IToolsProduct.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/SmallIcons.h"
#include "system/tools/ToolsModule.h"
#include "tools/import/ImportSettings.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/kit/BrowseCtrl.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string ReadTextFileOf(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives a test its own library "Main" under the home folder. Stores put their records into the
// database that GetHVDB() returns, and the tests look for them there.
class WebStoresTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first because HomePath() is needed on the next line.
        CHalvoraTest::SetUp();
        const fs::path folder = HomePath() / "library";
        fs::create_directories(folder);
        m_spCore = std::make_unique<CHVDBCore>();
        // A failed assertion here keeps the test body from running, so the tests can rely on a
        // loaded library.
        ASSERT_EQ(eLibraryLoaded, m_spCore->LoadLibrary(u"Main", CWString::FromUtf8(folder.string() + "/"), false, -1));
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp: the library goes before the home folder's fixture.
        // The small icons and the tools module are shared by the whole process and would otherwise
        // carry one test's icons and product texts into the next.
        m_spCore.reset();
        GetSmallIconHelper().Clear();
        CToolsModule::ResetForTests();
        CHalvoraTest::TearDown();
    }
    // A failed assertion leaves this helper but not the calling test, which goes on with the
    // property unset and the failure recorded.
    static void WriteProperty(const char16_t* pszName, const CWString& strValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        ASSERT_TRUE(key.WriteString(pszName, strValue));
    }
    // The records of the library that carry the store's name.
    static CMediaInfoArray StoreRecords(const char16_t* pszStore)
    {
        // The callers take the library's lock before this call and hold it for as long as they use
        // the returned array and the record pointers from it.
        HVDB* pLibrary = GetHVDB();
        CMediaInfoArray files(pLibrary);
        const CWString strField = kStoreFieldStoreName;
        const CWString strStore = pszStore;
        CMediaInfoArray::FillFromFileMap(files, pLibrary->GetFileMap(), 0xFFFFFFFF, &strField, &strStore);
        return files;
    }
    // An unknown service gives "(none)", which makes a failed comparison readable.
    static std::string ServiceUrl(VXStore& store, const char16_t* pszName)
    {
        VXStoreService service;
        return store.GetService(pszName, service) ? service.url.ToUtf8() : std::string("(none)");
    }

    // Owns the loaded library; TearDown resets it before the base class cleans up.
    std::unique_ptr<CHVDBCore> m_spCore;
};

// Start pages and search addresses have different sources: the page is a text of the product
// definition, while the front of a search address is the host property. Both are set up before the
// stores are built.
TEST_F(WebStoresTest, StartPagesComeFromTheProductTextsAndSearchesFromTheSiteHosts)
{
    CToolsModule::ResetForTests();
    // Text 36 comes back as Audible's start page and text 37 as CD Baby's. AudioLunchbox gets no
    // text here, so its page is expected to be empty.
    ASSERT_TRUE(GetProductInfo(1)->LoadText(
        u"<ProductDefinition version=\"1\"><Strings><String id=\"36\">https://books.example/</String>"
        u"<String id=\"37\">https://cds.example/</String></Strings></ProductDefinition>"));
    WriteProperty(u"Audible - Host", u"https://books.example/");
    AudibleStore audible(nullptr);
    WebStore cdBaby(nullptr, u"CD Baby");
    AudioLunchboxStore lunchbox(nullptr);
    CWString strPage;
    audible.RenderPage(strPage);
    EXPECT_EQ(strPage.ToUtf8(), "https://books.example/");
    cdBaby.RenderPage(strPage);
    EXPECT_EQ(strPage.ToUtf8(), "https://cds.example/");
    // strPage still holds CD Baby's address at this point, so the empty result also shows that
    // RenderPage overwrites its output when there is no page.
    lunchbox.RenderPage(strPage);
    EXPECT_TRUE(strPage.IsEmpty());
    EXPECT_EQ(cdBaby.GetString(u"VXStore: Small Icon Key").ToUtf8(), "Store Icon: CD Baby");
    // The icons ship with the program and are registered as the stores' small icons.
    for (VXStore* pStore :
         {static_cast<VXStore*>(&audible), static_cast<VXStore*>(&cdBaby), static_cast<VXStore*>(&lunchbox)}) {
        const std::string strIcon = pStore->GetString(u"VXStore: Small Icon Name").ToUtf8();
        // Just the tail is compared, since the front of the path depends on where the program's
        // data lies.
        EXPECT_TRUE(strIcon.ends_with("Data/Stores/" + pStore->GetStoreName().ToUtf8() + "/SmallIcon.png")) << strIcon;
        // The first four bytes of a PNG file are 0x89 and "PNG". An icon that is missing reads as
        // an empty string and fails here.
        EXPECT_EQ(ReadTextFileOf(strIcon).substr(0, 4), "\x89PNG") << strIcon;
        // An index of 0 or more means the helper knows the key, so the store has registered its
        // icon under it.
        EXPECT_GE(GetSmallIconHelper().GetIconIndex(pStore->GetString(u"VXStore: Small Icon Key")), 0) << strIcon;
    }

    CWStringArray astrNames;
    audible.GetServiceNames(astrNames);
    EXPECT_EQ(astrNames.GetCount(), 5);
    CWString strCurrent;
    // No service has been chosen yet, so this is the store's default.
    audible.GetCurrentService(strCurrent);
    EXPECT_EQ(strCurrent.ToUtf8(), "All");
    // The "%s" stays in the address as the place for the search text; GetService does not fill it
    // in.
    EXPECT_EQ(
        ServiceUrl(audible, u"narrator"),
        "https://books.example/adbl/site/advancedSearch/advancedSearch.jsp?BV_UseBVCookie=Yes&aff=12&narrator=%s");
    // The array still holds Audible's five names. A count of 6 and not 11 shows that the names are
    // replaced, not appended; the 0 for CD Baby below shows the same for an empty list.
    lunchbox.GetServiceNames(astrNames);
    EXPECT_EQ(astrNames.GetCount(), 6);
    EXPECT_EQ(ServiceUrl(lunchbox, u"Year"), "https://www.audiolunchbox.com/search?terms=%s&aff=12&searchBy=5");
    lunchbox.GetCurrentService(strCurrent);
    EXPECT_EQ(strCurrent.ToUtf8(), "Album");

    // "CD Baby" has neither services nor playlists.
    cdBaby.GetServiceNames(astrNames);
    EXPECT_EQ(astrNames.GetCount(), 0);
    std::map<CWString, CWString> mapPlaylists;
    // False stands for "no playlists"; the stores that have some return true and fill the map.
    EXPECT_FALSE(cdBaby.GetStorePlaylists(mapPlaylists));
    EXPECT_TRUE(audible.GetStorePlaylists(mapPlaylists));
    // The index operator would insert an empty text for a missing name, so a missing playlist
    // fails as a difference in the search text.
    EXPECT_EQ(mapPlaylists[u"Audible Titles"].ToUtf8(), "[File Type]=[aa] ~sort=[date imported]-d");
    EXPECT_TRUE(lunchbox.GetStorePlaylists(mapPlaylists));
    // Counting does not insert the name, which the index operator would do.
    EXPECT_EQ(mapPlaylists.count(u"Purchased Music"), 1u);
}

// An address becomes a record when its scheme is http or https, its host is the configured one or
// a subdomain of it, and its file name is "full.mp3" in upper or lower case. The query plays no
// part in the match.
TEST_F(WebStoresTest, OnlyFullMp3AddressesOnTheRetailersHostBecomeDownloads)
{
    WriteProperty(u"Amazon - Download Host", u"amazon.example");
    AmzStore amazon(nullptr);
    // The refused rows differ from a good address in one respect at a time: another host, the host
    // named just in the query, the host as the front of a longer one, the host as a tail without a
    // dot before it, the ftp scheme, another file name, and no address.
    const struct {
        const char16_t* m_pszUrl;
        bool m_bDownload;
    } aCases[] = {
        {u"https://www.amazon.example/dl/track/FULL.MP3?sig=1", true},
        {u"http://amazon.example/full.mp3", true},
        {u"https://www.other.example/full.mp3", false},
        {u"https://evil.example/full.mp3?from=amazon.example", false},
        {u"https://amazon.example.evil.example/full.mp3", false},
        {u"https://notamazon.example/full.mp3", false},
        {u"ftp://amazon.example/full.mp3", false},
        {u"https://www.amazon.example/preview.mp3", false},
        {u"", false},
    };
    // Records pile up in the library from row to row, so a running total is compared: 1 after the
    // first row, 2 after the second, and still 2 after the seven refused ones. A wrong decision is
    // thus reported at its own row.
    int nExpected = 0;
    for (const auto& item : aCases) {
        CWString strNew;
        // Without a download queue the page navigates normally.
        EXPECT_EQ(amazon.OnBeforeNavigate(item.m_pszUrl, CWString(), strNew), 0);
        nExpected += item.m_bDownload ? 1 : 0;
        // Taken after the navigation and released at the end of the pass, so the store's next call
        // does not run under the test's lock.
        CScopedLock lock(GetHVDB()->GetLock());
        EXPECT_EQ(StoreRecords(u"Amazon").GetCount(), nExpected) << CWString(item.m_pszUrl).ToUtf8();
    }
    CScopedLock lock(GetHVDB()->GetLock());
    CMediaInfoArray records = StoreRecords(u"Amazon");
    ASSERT_EQ(records.GetCount(), 2);
    EXPECT_EQ(records.GetFieldByNameAt(0, u"File Type").ToUtf8(), "mp3");
    EXPECT_EQ(records.GetFieldByNameAt(0, u"Media Type").ToUtf8(), "Audio");
}

// Plays the download queue's part by hand: the navigation makes the record, PreProcess leads to a
// temporary target, the test writes the bytes there, and PostProcess and Finalize bring the file
// to its folder and the record up to date.
TEST_F(WebStoresTest, ARetailerMp3ComesInUnderATemporaryNameAndMovesIntoTheRecordedFolder)
{
    const fs::path recorded = HomePath() / "Recorded";
    WriteProperty(u"File Location - Recorded Location", CWString::FromUtf8(recorded.string() + "/"));
    WriteProperty(u"Amazon - Download Host", u"amazon.example");
    AmzStore amazon(nullptr);
    CWString strNew;
    (void)amazon.OnBeforeNavigate(u"https://dl.amazon.example/a/..%2F..%2FSong/full.mp3?sig=9", CWString(), strNew);
    // Held to the end of the test, because the download object works on a record that belongs to
    // the library.
    CScopedLock lock(GetHVDB()->GetLock());
    CMediaInfoArray records = StoreRecords(u"Amazon");
    ASSERT_EQ(records.GetCount(), 1);
    AmzDownloadFile download(records.GetFileAt(0));
    // Comes before the target is read below; the bytes have to be written to the name this step
    // leaves there.
    ASSERT_EQ(download.PreProcess(), 0);
    const fs::path temporary(download.target.ToUtf8());
    // Searching backwards from position 0 can match just at the start, so this checks that the
    // name begins with "AmazonDownload".
    EXPECT_EQ(temporary.filename().string().rfind("AmazonDownload", 0), 0u) << temporary;
    // The source keeps its escapes: "%2F" must reach the retailer as it was given and not as a
    // slash.
    EXPECT_EQ(download.source.ToUtf8(), "https://dl.amazon.example/a/..%2F..%2FSong/full.mp3?sig=9");
    // The unnamed stream is closed at the end of the statement, so the bytes are on disk before
    // PostProcess looks at the file.
    std::ofstream(temporary) << "mp3 bytes";
    EXPECT_EQ(download.PostProcess(true), 0);
    EXPECT_EQ(download.Finalize(1), 0);
    // The record's Filename now leads to the local file and not to the web address.
    const fs::path final(records.GetFileAt(0)->GetString(u"Filename").ToUtf8());
    // The "..%2F..%2F" of the address has no influence on the folder, which is exactly "Amazon"
    // below the recorded location.
    EXPECT_EQ(final.parent_path(), recorded / "Amazon");
    EXPECT_EQ(ReadTextFileOf(final), "mp3 bytes");
    // The file has been moved and not copied.
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(records.GetFileAt(0)->GetString(u"Media Type").ToUtf8(), "Audio");
}

// Follows a manifest from its text to the record and on to the target path of the download,
// without fetching anything.
TEST_F(WebStoresTest, ManifestsNameTheRecordAndItsFolderStaysInsideTheAudiobookFolder)
{
    const fs::path books = HomePath() / "Books";
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Stores\\Audible", kSettingsCreate));
        // Written without a closing slash. The folder check below holds only if one is put in:
        // otherwise "Books" would run together with the title's folder name and the target would
        // lie beside the audiobook folder.
        ASSERT_TRUE(key.WriteString(u"DownloadBasePath", CWString::FromUtf8(books.string())));
    }
    WriteProperty(u"Audible - Download Host", u"http://127.0.0.1:9/");
    AudibleStore audible(nullptr);
    // A product id and a title are not enough; without "assemble_url" the text is not taken as a
    // manifest.
    EXPECT_FALSE(audible.HandleMimeText(u"product_id=1&title=x"));
    EXPECT_FALSE(audible.HandleMimeText(CWString()));
    // The comment is the title without its spaces, the codec and the user id, joined by "_":
    // "Two+Words", "LC_64" and "me" give "TwoWords_LC_64_me". The address lists product, user and
    // codec in that order, whatever order the manifest has. The second row is escaped as a whole
    // and has its first key in capitals; its "parent_user_id" must not be taken for "user_id", so
    // the user is "u" and not "no".
    const struct {
        const char16_t* m_pszManifest;
        const char* m_pszName;
        const char* m_pszComment;
        const char* m_pszAddress;
    } aCases[] = {
        {u"assemble_url=x&codec=LC_64&user_id=me&product_id=P1&title=Two+Words", "Two Words", "TwoWords_LC_64_me",
         "http://127.0.0.1:9/cgi-bin/aw_assemble_title_dynamic.aa?product_id=P1&user_id=me&codec=LC_64"},
        {u"ASSEMBLE_URL%3Dx%26product_id%3DP%202%26title%3D..%26codec%3Dc%26parent_user_id%3Dno%26user_id%3Du", "..",
         ".._c_u", "http://127.0.0.1:9/cgi-bin/aw_assemble_title_dynamic.aa?product_id=P%202&user_id=u&codec=c"},
        {u"assemble_url=x&product_id=P3&user_id=u&codec=c&title=a%2F..%2F..%2Fb", "a/../../b", "a/../../b_c_u",
         "http://127.0.0.1:9/cgi-bin/aw_assemble_title_dynamic.aa?product_id=P3&user_id=u&codec=c"},
    };
    for (const auto& item : aCases) {
        // Without a download queue the title is not queued; its record is made first.
        EXPECT_FALSE(audible.HandleMimeText(item.m_pszManifest));
        CScopedLock lock(GetHVDB()->GetLock());
        CMediaInfoArray records = StoreRecords(u"Audible");
        ASSERT_GT(records.GetCount(), 0);
        // The records of the earlier rows are still in the library, and the newest one is expected
        // last.
        CMediaFile* pRecord = records.GetFileAt(records.GetCount() - 1);
        EXPECT_EQ(pRecord->GetString(u"Name").ToUtf8(), item.m_pszName);
        EXPECT_EQ(pRecord->GetString(u"Comment").ToUtf8(), item.m_pszComment);
        // Until the title is downloaded, Filename holds the address to fetch it from.
        EXPECT_EQ(pRecord->GetString(u"Filename").ToUtf8(), item.m_pszAddress);
        EXPECT_EQ(pRecord->GetString(u"File Type").ToUtf8(), "aa");

        AudibleDownloadFile download(pRecord);
        download.PrepareTempFilename();
        const fs::path target(download.target.ToUtf8());
        // The target is one folder and one file below the audiobook folder. The slashes in
        // "a/../../b" must therefore not open further levels.
        EXPECT_EQ(target.parent_path().parent_path(), books) << target;
        EXPECT_EQ(target.extension(), ".aa");
        // The check above takes the path as text, where a ".." folder would pass. Here the dots
        // are resolved, also for parts that do not exist yet: "Books/a/../../b" would come out
        // beside "Books" and fail.
        EXPECT_EQ(fs::weakly_canonical(target).string().rfind(books.string(), 0), 0u) << target;
    }
}

// Takes the folder setting through its life: taken over from the older key, changed in the dialog,
// kept on Cancel, and kept when the new folder cannot be made.
TEST_F(WebStoresTest, TheAudiobookFolderIsKeptOnlyWhenItCanBeWritten)
{
    std::vector<std::string> astrBoxes;
    // Boxes are noted as "caption: text" and answered at once, so no message box holds up the
    // test.
    SetMessageBoxResponder([&astrBoxes](const SMessageBoxRequest& request) {
        astrBoxes.push_back(CWString(request.m_strCaption).ToUtf8() + ": " + CWString(request.m_strText).ToUtf8());
        return SMessageBoxAnswer{};
    });
    {
        CSettingsKey older;
        ASSERT_TRUE(older.Open(u"Plugins\\Services\\AudibleService", kSettingsCreate));
        ASSERT_TRUE(older.WriteString(u"DownloadBasePath", u"/books/old/"));
    }
    // The older plug-in's folder is taken over once.
    EXPECT_EQ(GetAudibleDownloadFolder().ToUtf8(), "/books/old/");
    AudibleStore audible(nullptr);
    CWString strTitle;
    std::vector<VXStoreMenuItem> aItems;
    EXPECT_TRUE(audible.FillAccountMenu(strTitle, aItems));
    // Activation needs the service's library, which this computer lacks: offered, not enabled.
    std::string strMenu;
    // An entry is written as its command, "+" for non-zero flags or "-" for zero, and its text.
    // The separator thus appears as "0+ |".
    for (const VXStoreMenuItem& item : aItems)
        strMenu += std::to_string(item.command) + (item.flags ? "+ " : "- ") + item.text.ToUtf8() + "|";
    EXPECT_EQ(strMenu, "1007+ Audible download folder...|0+ |1010- Activate This Computer...|"
                       "1011- Deactivate This Computer...|");
    // A command the store does not know gives 1; the folder command below gives 0.
    EXPECT_EQ(audible.HandleAccountCommand(VXStoreMenuItem(1000, u"x", 0)), 1);

    // The dialog shows the current folder in its field; Browse picks another in the chooser,
    // which starts there, and OK keeps it.
    const fs::path chosen = HomePath() / "Chosen Books";
    std::string strShown;
    std::string strStartedAt;
    ASSERT_TRUE(AttachUiThread());
    // Detaches the UI thread on leaving the test, also when an assertion returns early.
    struct SDetach {
        ~SDetach() { DetachUiThread(); }
    } detach;
    // Posts the answer before the dialog exists: HandleAccountCommand does not return until the
    // dialog is closed, so the task has to be waiting for the dialog's message loop. The task runs
    // after this lambda has returned, which is why bOK is copied while the test's own variables
    // are taken by reference.
    const auto fnAnswerDialog = [&](bool bOK) {
        ASSERT_TRUE(PostToUiThread([&, bOK] {
            const HWND hDialog = ::FindWindowW(nullptr, u"Select Audible Download Folder");
            auto* pDialog = dynamic_cast<CAudibleFolderDlg*>(KitObjectFromHandle(hDialog));
            ASSERT_NE(pDialog, nullptr) << "no folder dialog";
            auto* pBrowse = dynamic_cast<VXBrowseCtrl*>(pDialog->GetBrowse().GetRegisteredWnd());
            ASSERT_NE(pBrowse, nullptr);
            // Read before OnBrowse, which replaces the path in the field with the chooser's
            // answer.
            strShown = pBrowse->GetPath().ToUtf8();
            pBrowse->OnBrowse();
            ::SendMessageW(hDialog, WM_COMMAND, bOK ? IDOK : IDCANCEL, 0);
        }));
    };
    // Stands in for the desktop's folder chooser. The previous one is kept and put back once both
    // dialogs are done.
    const VXBrowseCtrl::FChooser fnOldChooser = VXBrowseCtrl::SetChooser(
        [&](int, HWND, const CWString&, const CWString& strStart, const CWString&) {
            strStartedAt = strStart.ToUtf8();
            return CWString::FromUtf8(chosen.string());
        });
    fnAnswerDialog(true);
    EXPECT_EQ(audible.HandleAccountCommand(aItems[0]), 0);
    EXPECT_EQ(strShown, "/books/old/");
    EXPECT_EQ(strStartedAt, "/books/old/");
    // The chooser gave the folder without a closing slash; the setting has one.
    EXPECT_EQ(GetAudibleDownloadFolder().ToUtf8(), chosen.string() + "/");
    // Cancelled: nothing changes, though the field showed another folder.
    (void)VXBrowseCtrl::SetChooser(
        [](int, HWND, const CWString&, const CWString&, const CWString&) { return CWString(u"/elsewhere"); });
    fnAnswerDialog(false);
    // Cancel gives 0 as well, so the result says that the command was handled and not that the
    // folder changed.
    EXPECT_EQ(audible.HandleAccountCommand(aItems[0]), 0);
    (void)VXBrowseCtrl::SetChooser(fnOldChooser);
    // The second dialog started from the folder the first one saved.
    EXPECT_EQ(strShown, chosen.string() + "/");
    EXPECT_EQ(GetAudibleDownloadFolder().ToUtf8(), chosen.string() + "/");
    EXPECT_TRUE(astrBoxes.empty());
    // Below a file no folder can be made: the old folder stays.
    std::ofstream(HomePath() / "plain file") << "x";
    EXPECT_FALSE(
        AudibleStore::SetAudibleDownloadFolder(CWString::FromUtf8((HomePath() / "plain file" / "x").string())));
    EXPECT_EQ(GetAudibleDownloadFolder().ToUtf8(), chosen.string() + "/");
    ASSERT_EQ(astrBoxes.size(), 1u);
    EXPECT_EQ(astrBoxes[0], "Information: Error creating the selected download folder.");
    // The responder refers to astrBoxes, so it is removed before that vector goes out of scope.
    SetMessageBoxResponder({});
}

// The downloader's own settings file is rewritten when the target folder differs from the
// configured one, and is left alone otherwise.
TEST_F(WebStoresTest, TheDownloadersSettingsPointAtTheProgramsFolderOnceAndAfterItMoves)
{
    const fs::path settings(GetAmazonDownloaderSettingsPath().ToUtf8());
    // Without the downloader's settings nothing is configured.
    ConfigureAmazonDownloader();
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties"));
        // The default of 0 covers a value that was not written at all.
        EXPECT_EQ(key.ReadInt(u"AmazonConfigured", 0), 0);
    }
    fs::create_directories(settings.parent_path());
    std::ofstream(settings) << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<preferences>\n"
                               "<setting type=\"1\" key=\"SelectedMediaLibrary\">2</setting>\n"
                               "<setting type=\"0\" key=\"Proxy\">none</setting>\n"
                               "<setting type=\"1\" key=\"SelectedMediaLibrary\">3</setting>\n"
                               "<setting type=\"2\" key=\"MusicDirectory\">/old/</setting>\n</preferences>\n";
    const fs::path recorded = HomePath() / "Recorded";
    WriteProperty(u"File Location - Recorded Location", CWString::FromUtf8(recorded.string() + "/"));
    const std::string strTarget = recorded.string() + "/Amazon/";
    // Reads the file anew on each call, so the counts reflect what is on disk at that moment.
    auto count = [&settings](const std::string& strNeedle) {
        const std::string strText = ReadTextFileOf(settings);
        size_t nCount = 0;
        for (size_t nAt = strText.find(strNeedle); nAt != std::string::npos; nAt = strText.find(strNeedle, nAt + 1))
            ++nCount;
        return nCount;
    };
    // Building the store is enough to configure the downloader; no explicit call is made here.
    AmzStore amazon(nullptr);
    // The file had this key twice, with 2 and 3. Together the two counts show that one entry is
    // left and that it holds 0.
    EXPECT_EQ(count("key=\"SelectedMediaLibrary\">0<"), 1u);
    EXPECT_EQ(count("SelectedMediaLibrary"), 1u);
    EXPECT_EQ(count("key=\"MusicDirectory\">" + strTarget + "<"), 1u);
    EXPECT_EQ(count("MusicDirectory"), 1u);
    // Settings that do not concern the folder or the library keep their values.
    EXPECT_EQ(count("key=\"Proxy\">none<"), 1u);
    CImportFolderSettingsArray aFolders = LoadWatchFolders();
    ASSERT_EQ(aFolders.size(), 1u);
    EXPECT_EQ(aFolders[0]->GetString(kImportFolder).ToUtf8(), strTarget);

    // Configured and unchanged: the file is left alone.
    std::ofstream(settings) << "<preferences><setting type=\"0\" key=\"Mine\">1</setting></preferences>";
    ConfigureAmazonDownloader();
    // The file just written lacks this key, so a rewrite would have added it; a count of 0 proves
    // that none took place.
    EXPECT_EQ(count("MusicDirectory"), 0u);
    // The recorded folder moved: the new folder is set and watched.
    const fs::path moved = HomePath() / "Moved";
    WriteProperty(u"File Location - Recorded Location", CWString::FromUtf8(moved.string() + "/"));
    ConfigureAmazonDownloader();
    // The key was absent this time, so it is added and not replaced.
    EXPECT_EQ(count("key=\"MusicDirectory\">" + moved.string() + "/Amazon/<"), 1u);
    EXPECT_EQ(count("key=\"Mine\">1<"), 1u);
    // The earlier folder stays watched beside the new one.
    EXPECT_EQ(LoadWatchFolders().size(), 2u);
}

} // namespace
