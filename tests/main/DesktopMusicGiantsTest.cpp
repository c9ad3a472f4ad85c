// The Music Giants store on the desktop: the product names "Music Giants", whose services are a
// fake on a loopback server of the test, and the store database holds one album from an earlier
// session. A click on the store in the tree shows its home page with the tracks of that album,
// asked of the catalog, and the album among its popular ones; a click on the album shows its page
// from the album table's record, without asking the catalog for the album. Words typed into the
// search box then are the catalog's keyword search, whose tracks fill the store list. A row's buy
// button then buys its track: the buy menu's download, the login dialog typed into, the price
// question answered Yes; the service sees the login and the cart calls, and the bought file lands
// in the music folder's "Music Giants" as a library record whose tags TagLib reads back. Neither
// the session id nor the password reaches the log. The search kept the panes' selection, which the
// header's Album drop-down shows; Escape closes it and Back returns to the album's page. The
// store's pages are updated on disk while its album page shows, and a link that switches the
// language (a new look for every window) shows the page again from the new template in the skin's
// theme, in the same store view; that page, the store's own, reaches the program's automation
// object. Its link to the store site's home page shows the store's home without the browser going
// there; the home page's link to another page of the site opens that page in the view, and Back
// returns to the home page.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup/AppCommandLineActions.h"
#include "core/ScopedLock.h"
#include "DesktopTest.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "store/framework/StoreFields.h"
#include "store/giants/MGFakeStore.h"
#include "store/giants/MGStore.h"
#include "support/GeneratedTags.h"
#include "support/HttpTestServer.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/files/FileCopy.h"
#include "system/folders/Folders.h"
#include "system/log/DebugLog.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr uint32_t kGiantsHomeColour = 0x6b2140;
constexpr uint32_t kGiantsAlbumColour = 0x2a8c6e;
constexpr uint32_t kGiantsAlbumPageColour = 0xc9a227;
constexpr uint32_t kGiantsUpdatedAlbumColour = 0x3f6fd8;
constexpr uint32_t kGiantsThemeColour = 0x1e7b34;
constexpr uint32_t kGiantsHomeLinkColour = 0xd0208f;
constexpr uint32_t kGiantsNewsColour = 0x20a0c0;
constexpr char kGiantsStoreServices[] = "Children of Services & Plug-ins: Scheduler, Downloads, Music Giants";
constexpr int kGiantsStoreRow = kServicesRow + 3;
// The search box in the player bar, from the main window's top right corner.
constexpr POINT kGiantsSearchBox{-60, 61};

std::string GiantsAlbumTracks()
{
    std::string strTracks;
    const char* const aszNames[] = {"Morning Tide", "Sjøen i kveld"};
    for (int i = 0; i < 2; ++i)
        strTracks += "<MGAudioTrack><ID>" + std::to_string(101 + i) + "</ID><TrackName>" + aszNames[i] +
                     "</TrackName><AlbumID>70</AlbumID><AlbumName>Harbour Songs</AlbumName><ArtistID>12</ArtistID>"
                     "<ArtistName>Harbour Lights</ArtistName><TrackNumber>" +
                     std::to_string(i + 1) + "</TrackNumber><Price>0.99</Price></MGAudioTrack>";
    return "<GetTracksByAlbumResult>" + strTracks + "</GetTracksByAlbumResult>";
}

// The point "x,y" after the label in the last line past the mark that holds the prefix;
// (-1, -1) when none.
POINT GiantsLoggedPoint(size_t nMark, const std::string& strPrefix, const std::string& strLabel)
{
    const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
    const size_t nLine = strLog.rfind(strPrefix);
    const size_t nAt = nLine == std::string::npos ? nLine : strLog.find(strLabel, nLine + strPrefix.size());
    POINT pt{-1, -1};
    int x = 0;
    int y = 0;
    if (nAt != std::string::npos && std::sscanf(strLog.c_str() + nAt + strLabel.size(), "%d,%d", &x, &y) == 2)
        pt = POINT{x, y};
    return pt;
}

// The rectangle "x,y wxh" after the label in the last line past the mark that holds the prefix;
// empty when none.
RECT GiantsLoggedRect(size_t nMark, const std::string& strPrefix, const std::string& strLabel)
{
    const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
    const size_t nLine = strLog.rfind(strPrefix);
    const size_t nAt = nLine == std::string::npos ? nLine : strLog.find(strLabel, nLine + strPrefix.size());
    RECT rc{0, 0, 0, 0};
    int anValues[4] = {0, 0, 0, 0};
    if (nAt != std::string::npos && std::sscanf(strLog.c_str() + nAt + strLabel.size(), "%d,%d %dx%d", &anValues[0],
                                                &anValues[1], &anValues[2], &anValues[3]) == 4)
        rc = RECT{anValues[0], anValues[1], anValues[0] + anValues[2], anValues[1] + anValues[3]};
    return rc;
}

class DesktopMusicGiantsTest : public CDesktopTest {
protected:
    // The store's working copy as an earlier session left it: its pages and a store database
    // holding album 70.
    void SeedStoreData()
    {
        const CWString strData = GetSharedDataFolder() + u"Stores/Music Giants/";
        ASSERT_TRUE(CopyFolderTree(GetInstallFolder() + u"Data/Stores/Music Giants/Webpages/", strData + u"Webpages/"));
        HVDB database(u"Music Giants", strData + u"Library/");
        (void)database.Load();
        DeclareCatalogStoreFields(database, false);
        DeclareStoreField(u"Store Field: Amg Album Review", 0, database);
        CMediaFile* pAlbum = database.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        ASSERT_NE(pAlbum, nullptr);
        (void)pAlbum->SetString(kStoreFieldAlbumId, u"70", false);
        (void)pAlbum->SetString(kStoreFieldArtistId, u"12", false);
        (void)pAlbum->SetString(u"Album", u"Harbour Songs", false);
        (void)pAlbum->SetString(u"Artist", u"Harbour Lights", false);
        (void)pAlbum->SetString(kStoreFieldStoreName, u"Music Giants", false);
        ASSERT_TRUE(pAlbum->SetString(u"Store Field: Amg Album Review", u"Songs of the harbour at night.", false));
        ASSERT_TRUE(database.Save(false, true));
    }
    void NameMusicGiants()
    {
        SetProgramEnvironment("HALVORA_PRODUCT_VALUES", "/*/Stores=Music Giants");
        {
            CSettingsKey key;
            ASSERT_TRUE(key.Open(c_szMGSettingsKey, kSettingsCreate));
            const SMGServiceConfig config = m_fake.Config();
            ASSERT_TRUE(key.WriteString(c_szMGServiceRootSetting, config.strServiceRoot));
            ASSERT_TRUE(key.WriteString(c_szMGNamespaceSetting, config.strNamespaceURI));
            ASSERT_TRUE(key.WriteString(c_szMGClientIdSetting, config.strSoftwareClientID));
            // Not the first run after the installation, which would put back the shipped data.
            CSettingsKey preferences;
            ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
            ASSERT_TRUE(preferences.WriteInt(u"Install - Number Runs After Last Install", 1));
        }
        CloseSettingsRegistry();
    }
    size_t CallsOf(const std::string& strOperation)
    {
        size_t nCalls = 0;
        for (const auto& request : m_fake.Server().GetRequests()) {
            const std::string strAction = request.headers.count("soapaction") ? request.headers.at("soapaction") : "";
            nCalls += strAction.substr(strAction.rfind('/') + 1) == strOperation ? 1 : 0;
        }
        return nCalls;
    }

    // The library's record of the store's track, from the library the program saved; null
    // when there is none.
    static CMediaFile* GiantsLibraryTrack(HVDB& library, const CWString& strTrackId)
    {
        CScopedLock lock(library.GetLock());
        CDynArray<CMediaFile*> apFiles;
        library.GetFileMap()->GetAllFiles(apFiles, kSavedInLibrary);
        for (int i = 0; i < apFiles.GetSize(); ++i)
            if (apFiles[i]->GetString(kStoreFieldTrackId) == strTrackId)
                return apFiles[i];
        return nullptr;
    }
    // The service's answers for a purchase of track 301; its file is served when bServed.
    void AnswerPurchase(bool bServed = true)
    {
        if (bServed)
            ServeBoughtFile();
        m_fake.Answer("LoginUser",
                      {"<ResultCode>Success</ResultCode>", "<LoginUserResult>sess-secret-7</LoginUserResult>"});
        m_fake.Answer("ClearShoppingCart", {"<ClearShoppingCartResult>true</ClearShoppingCartResult>"});
        m_fake.Answer("AddAudioTrackToShoppingCart", {"<ResultCode>Success</ResultCode>"});
        m_fake.Answer("PurchaseShoppingCart",
                      {"<ResultCode>Success</ResultCode>",
                       "<PurchaseShoppingCartResult><ItemGroups><MGItemGroup><Items><MGPurchasedItem><ID>301</ID>"
                       "<ItemDownloadState><TransactionItemGuid>tx-ord-42</TransactionItemGuid></ItemDownloadState>"
                       "<DownloadUrl>" +
                           m_fake.Server().Url("/files/301.mp3") +
                           "</DownloadUrl></MGPurchasedItem></Items></MGItemGroup></ItemGroups>"
                           "</PurchaseShoppingCartResult>"});
    }
    void ServeBoughtFile()
    {
        m_fake.Server().AddFile("301.mp3", TaggedMp3Bytes("Harbour Night 1", "Harbour Lights", "Harbour Nights"));
    }
    // Buys the list's first row through its buy button: the menu's download, the login dialog,
    // the price question; waits until the bought file is in the library when it is served.
    void BuyFirstFoundTrack(size_t nListMark, bool bServed = true)
    {
        AnswerPurchase(bServed);
        const POINT ptBuy = GiantsLoggedPoint(nListMark, "VXStoreListCtrl\tRow 1 Buy Button at ", "");
        ASSERT_GE(ptBuy.x, 0) << "the list has no buy button";
        // The row selected first, so that only the menu changes the screen below it.
        size_t nMark = ProgramLogMark();
        Desktop().Click(Parts().at("Main Frame - HV View 1").left + 200, ptBuy.y);
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Status: Harbour Night 1")) << "the click selected no row";
        const SScreenImage beforeMenu = SettledScreen();
        nMark = ProgramLogMark();
        Desktop().Click(ptBuy.x, ptBuy.y);
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tBuy menu: Harbour Night 1"))
            << "the row's buy button opened no buy menu";
        const RECT rcBelowRow{MainWindow().left, ptBuy.y + 10, MainWindow().right, MainWindow().bottom};
        ASSERT_TRUE(WaitForScreen("giants-buy-menu", [&](const SScreenImage& now) {
            return ShowsPopup(beforeMenu, now, rcBelowRow, SIZE{kMenuSize.cx, kMenuSize.cy / 2});
        })) << "no buy menu on the screen";
        // Its first entry, the track's download. Signed out, the store asks for the login.
        Desktop().PressKey("Down");
        Desktop().PressKey("Return");
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreLoginDialog\tShown: ")) << "buying asked for no login";
        const POINT ptName = GiantsLoggedPoint(nMark, "VXStoreLoginDialog\tShown: ", "user name at ");
        const POINT ptPassword = GiantsLoggedPoint(nMark, "VXStoreLoginDialog\tShown: ", "password at ");
        ASSERT_GE(ptPassword.x, 0) << "the login dialog logged no places";
        (void)SettledScreen();
        Desktop().Click(ptName.x, ptName.y);
        Desktop().TypeText("ann@example.test");
        Desktop().Click(ptPassword.x, ptPassword.y);
        Desktop().TypeText("Tide-Secret-9");
        Desktop().PressKey("Return");
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Message box\tConfirm: $0.99 (USD)"))
            << "no price question after the login";
        // No is the question's default, for a payment: the buyer moves to Yes.
        (void)SettledScreen();
        Desktop().PressKey("Left");
        Desktop().PressKey("space");
        if (bServed)
            ASSERT_TRUE(WaitForProgramLogAfter(nMark, "IDownloadFile::Finalize\tMusic Giants title Harbour Night 1 is "
                                                      "in the library: "))
                << "the bought track did not reach the library";
    }
    // Opens the store from the tree and searches the catalog for two tracks; the mark before
    // the search.
    size_t OpenStoreAndSearch()
    {
        const RECT& rcTree = Parts().at("Main Frame - Tree");
        size_t nMark = ProgramLogMark();
        Desktop().Click(rcTree.left + 40, rcTree.top + kTreeRowHeight * kServicesRow + kTreeRowHeight / 2);
        Desktop().PressKey("Right");
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, kGiantsStoreServices)) << "the tree lists no Music Giants store";
        (void)SettledScreen();
        nMark = ProgramLogMark();
        Desktop().Click(rcTree.left + 40, rcTree.top + kTreeRowHeight * kGiantsStoreRow + kTreeRowHeight / 2);
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Music Giants: Home: "))
            << "the click opened no store page";
        (void)SettledScreen();
        std::string strFound;
        for (int i = 0; i < 2; ++i)
            strFound += "<MGAudioTrack><ID>" + std::to_string(301 + i) + "</ID><TrackName>Harbour Night " +
                        std::to_string(i + 1) +
                        "</TrackName><AlbumID>71</AlbumID><ArtistName>Harbour Lights</ArtistName>"
                        "<Price>0.99</Price></MGAudioTrack>";
        m_fake.Answer("SearchTracks", {"<ResultCode>Success</ResultCode>",
                                       "<SearchTracksResult>" + strFound + "</SearchTracksResult>"});
        nMark = ProgramLogMark();
        Desktop().Click(MainWindow().right + kGiantsSearchBox.x, MainWindow().top + kGiantsSearchBox.y);
        Desktop().TypeText("harbour");
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tRow 1 Buy Button at "))
            << "the search found nothing to buy";
        (void)SettledScreen();
        return nMark;
    }

    CMGFakeStore m_fake;
};

TEST_F(DesktopMusicGiantsTest,
       AClickOnTheStoreShowsItsAlbumPageFromTheAlbumTableAndAFoundTrackBoughtLandsInTheLibraryWithItsTags)
{
    m_fake.Answer("LoginApplication", {"<ResultCode>Success</ResultCode>"});
    m_fake.Answer("GetTracksByAlbum", {"<ResultCode>Success</ResultCode>", GiantsAlbumTracks()});
    m_fake.Answer("GetAlbum", {"<ResultCode>UnknownAlbum</ResultCode>"});
    SeedStoreData();
    NameMusicGiants();
    // A second language, for a new look of the windows later.
    std::filesystem::create_directories(HomePath() / "data" / "Languages");
    ASSERT_TRUE(std::ofstream(HomePath() / "data" / "Languages" / "Pseudo.xml")
                << R"(<Translation version="1" language="Pseudo"><Entry from="Audio" to="Audio"/></Translation>)");
    ASSERT_TRUE(StartOnDesktop());

    const RECT& rcTree = Parts().at("Main Frame - Tree");
    const int x = rcTree.left + 40;
    size_t nMark = ProgramLogMark();
    Desktop().Click(x, rcTree.top + kTreeRowHeight * kServicesRow + kTreeRowHeight / 2);
    Desktop().PressKey("Right");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, kGiantsStoreServices)) << "the tree lists no Music Giants store";
    (void)SettledScreen();
    nMark = ProgramLogMark();
    Desktop().Click(x, rcTree.top + kTreeRowHeight * kGiantsStoreRow + kTreeRowHeight / 2);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView::Initialize\tStore Music Giants: its pages"))
        << "the click opened no store view";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Music Giants: Home: 5 tracks, loaded"))
        << "the home page did not get the tracks of the stored album";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreWebBrowser\tAttached to Music Giants: 1"))
        << "the view's browser is not the store's";
    EXPECT_EQ(CallsOf("GetTracksByAlbum"), 5U);
    EXPECT_TRUE(WaitForProgramLog("MGAlbumTable::Thread\t1 albums")) << "the album table was not built";

    const RECT rcView = Parts().at("Main Frame - HV View 1");
    int nAlbumTop = -1;
    EXPECT_TRUE(WaitForScreen("giants-home", [&](const SScreenImage& screen) {
        nAlbumTop = screen.FirstRowOfColour(rcView, kGiantsAlbumColour);
        return screen.ShareOfColour(rcView, kGiantsHomeColour) > 0.3 && nAlbumTop > 0;
    })) << "the rendered home page is not on the screen";
    ASSERT_GT(nAlbumTop, 0);

    nMark = ProgramLogMark();
    Desktop().Click((rcView.left + rcView.right) / 2, nAlbumTop + 10);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "OnBeforeNavigate\tNavigate URL - vxstore://command"))
        << "the album's link did not reach the view through its browser";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView::RunStoreCommand\tCommand albumlink"))
        << "the album's link ran nothing";
    // Its tracks may come in before or after the album's facts: the page shows once both have.
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Music Giants: Album: Harbour Songs: "))
        << "the album page did not load";
    EXPECT_TRUE(WaitForScreen("giants-album", [&](const SScreenImage& screen) {
        return screen.FirstRowOfColour(rcView, kGiantsAlbumPageColour) > 0;
    })) << "the album page is not on the screen";
    EXPECT_EQ(CallsOf("GetAlbum"), 0U) << "the album table's album was asked of the catalog";
    // Under the album's header the first row is the album's first track, with its buttons.
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tRow 1 Buy Button at "));
    {
        const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
        const size_t nLine = strLog.rfind("VXStoreListCtrl\tRow 1 Buy Button at ");
        const std::string strLine = strLog.substr(nLine, strLog.find('\n', nLine) - nLine);
        EXPECT_NE(strLine.find(": Morning Tide"), std::string::npos) << strLine;
    }
    // The page is the content pane's, over the album's tracks; while the page's data came, the
    // pane showed the store's loading page in the current theme.
    const RECT rcPane = GiantsLoggedRect(0, "VXStoreInfoPaneWnd\tAt ", "");
    EXPECT_GT(rcPane.bottom, rcPane.top) << "no content pane";
    EXPECT_TRUE(WaitForScreen("giants-album-pane", [&](const SScreenImage& screen) {
        return screen.ShareOfColour(rcPane, kGiantsAlbumPageColour) > 0.1 &&
               screen.ShareOfColour(RECT{rcView.left, rcPane.bottom + 2, rcView.right, rcView.bottom},
                                    kGiantsAlbumPageColour) == 0.0;
    })) << "the album page is not the content pane's";
    EXPECT_NE(ReadTextFileFrom(GetLogFilePath().ToUtf8(), 0).find("VXStoreInfoPaneWnd\tLoading page, in the theme"),
              std::string::npos)
        << "the pane showed no loading page in the theme";
    // The panes select the page's artist and album, which the header's drop-downs name.
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Harbour Lights at "))
        << "the Artist drop-down does not name the page's artist";
    EXPECT_GT(GiantsLoggedRect(nMark, "CStoreViewHeaderWnd\tDrop-downs: ", "Harbour Songs at ").right, 0)
        << "the Album drop-down does not name the page's album";

    // Words typed into the search box are the catalog's keyword search, whose tracks the store
    // list shows.
    std::string strFound;
    for (int i = 0; i < 2; ++i)
        strFound += "<MGAudioTrack><ID>" + std::to_string(301 + i) + "</ID><TrackName>Harbour Night " +
                    std::to_string(i + 1) +
                    "</TrackName><AlbumID>71</AlbumID><ArtistName>Harbour Lights</ArtistName>"
                    "<Price>0.99</Price></MGAudioTrack>";
    m_fake.Answer("SearchTracks",
                  {"<ResultCode>Success</ResultCode>", "<SearchTracksResult>" + strFound + "</SearchTracksResult>"});
    nMark = ProgramLogMark();
    Desktop().Click(MainWindow().right + kGiantsSearchBox.x, MainWindow().top + kGiantsSearchBox.y);
    Desktop().TypeText("harbour");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Music Giants: Search: harbour: 2 tracks, loaded"))
        << "the search box did not search the catalog";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tRows: 2")) << "the store list did not get the tracks";
    // A search is the store list alone: the album's page goes.
    EXPECT_TRUE(WaitForScreen("giants-search", [&](const SScreenImage& screen) {
        return screen.FirstRowOfColour(rcView, kGiantsAlbumPageColour) < 0 &&
               screen.ShareOfColour(rcView, kGiantsHomeColour) < 0.02;
    })) << "the album's page still covers the search's list";
    bool bAsked = false;
    for (const auto& request : m_fake.Server().GetRequests())
        bAsked = bAsked || request.strBody.find("<tns:Keyword>harbour</tns:Keyword>") != std::string::npos;
    EXPECT_TRUE(bAsked) << "the catalog was not asked for the typed words";

    ASSERT_NO_FATAL_FAILURE(BuyFirstFoundTrack(nMark));
    // The login carries what was typed into the dialog, and the cart calls its session.
    std::vector<std::string> astrCommerce;
    for (const auto& request : m_fake.Server().GetRequests()) {
        const std::string strAction = request.headers.count("soapaction") ? request.headers.at("soapaction") : "";
        const std::string strOperation = strAction.substr(strAction.rfind('/') + 1);
        if (strOperation == "LoginUser") {
            EXPECT_NE(request.strBody.find(">ann@example.test<"), std::string::npos) << request.strBody;
            EXPECT_NE(request.strBody.find(">Tide-Secret-9<"), std::string::npos);
        } else if (strOperation == "ClearShoppingCart" || strOperation == "AddAudioTrackToShoppingCart" ||
                   strOperation == "PurchaseShoppingCart") {
            EXPECT_NE(request.strBody.find("<SessionID>sess-secret-7</SessionID>"), std::string::npos)
                << strOperation << ": " << request.strBody;
        } else {
            continue;
        }
        astrCommerce.push_back(strOperation);
    }
    EXPECT_EQ(astrCommerce, (std::vector<std::string>{"LoginUser", "ClearShoppingCart", "AddAudioTrackToShoppingCart",
                                                      "PurchaseShoppingCart"}));
    // The store's panes are the header's drop-downs; the search kept their selection, the
    // album's page's, so the Album drop-down names the album and lists it.
    const RECT rcAlbums = GiantsLoggedRect(0, "CStoreViewHeaderWnd\tDrop-downs: ", "Harbour Songs at ");
    ASSERT_GT(rcAlbums.right, rcAlbums.left) << "the header shows no Album drop-down";
    EXPECT_GT(GiantsLoggedRect(0, "CStoreViewHeaderWnd\tDrop-downs: ", "Genre at ").right, 0);
    EXPECT_GT(GiantsLoggedRect(0, "CStoreViewHeaderWnd\tDrop-downs: ", "Harbour Lights at ").right, 0);
    const SScreenImage beforeDropdown = SettledScreen();
    nMark = ProgramLogMark();
    Desktop().Click((rcAlbums.left + rcAlbums.right) / 2, (rcAlbums.top + rcAlbums.bottom) / 2);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "CCategoryPaneWnd\tPane 2 shows: ")) << "no Album drop-down opened";
    const RECT rcBelowAlbums{rcView.left, rcAlbums.bottom, rcView.right, rcView.bottom};
    EXPECT_TRUE(WaitForScreen("giants-album-dropdown", [&](const SScreenImage& now) {
        return ShowsPopup(beforeDropdown, now, rcBelowAlbums, SIZE{kMenuSize.cx, kTreeRowHeight});
    })) << "no drop-down on the screen";
    const RECT rcSongs = GiantsLoggedRect(nMark, "CCategoryPaneWnd\tPane 2 shows: ", "Harbour Songs at ");
    ASSERT_GT(rcSongs.bottom, rcSongs.top) << "the Album drop-down does not list the stored album";
    // Escape closes the drop-down; Back returns to the album's page, whose tracks replace the
    // search's rows.
    Desktop().PressKey("Escape");
    (void)SettledScreen();
    nMark = ProgramLogMark();
    Desktop().PressKey("XF86Back");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Music Giants: Album: Harbour Songs: "))
        << "Back did not return to the album's page";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tGroup Harbour Songs ("))
        << "the album's tracks are not in the list";
    // Where the drop-down's album was, the page's header shows again, the page's title over it.
    const RECT& rcAlbumPage = rcSongs;
    EXPECT_TRUE(WaitForScreen("giants-pane-album", [&](const SScreenImage& screen) {
        return screen.ShareOfColour(rcAlbumPage, kGiantsAlbumPageColour) > 0.5;
    })) << "the album's page is not on the screen";

    // The store's album template changes on disk; a new look of the windows (here a new
    // language, from a link) renders the page shown again, in the same view.
    const CWString strTemplate = GetSharedDataFolder() + u"Stores/Music Giants/Webpages/album_review.html";
    std::string strAlbumTemplate = ReadTextFile(strTemplate.ToUtf8());
    const size_t nColour = strAlbumTemplate.find("#c9a227");
    ASSERT_NE(nColour, std::string::npos) << "the album template has no header colour";
    strAlbumTemplate.replace(nColour, 7, "#3f6fd8");
    const size_t nBodyEnd = strAlbumTemplate.rfind("</body>");
    ASSERT_NE(nBodyEnd, std::string::npos);
    // A strip at the page's foot links to the store site's home page.
    strAlbumTemplate.insert(nBodyEnd, "<script>window.external.GiantsAlbumPage('reloaded');</script>"
                                      "<a href=\"" +
                                          m_fake.Server().Url("/Home.aspx?ri=MNUS") +
                                          "\" style=\"position:fixed;left:0;right:0;"
                                          "bottom:0;height:24px;background:#d0208f\"></a>");
    // Its style sheet is the current skin's theme (the standard skin's "Default"), not the one
    // the template names.
    const size_t nHeadEnd = strAlbumTemplate.find("</head>");
    ASSERT_NE(nHeadEnd, std::string::npos);
    strAlbumTemplate.insert(nHeadEnd, "<!-- Begin: Stylesheet Link --><link rel=\"stylesheet\" "
                                      "href=\"Themes/Shipped.css\"><!-- End: Stylesheet Link -->");
    const std::filesystem::path themes = std::filesystem::path(strTemplate.ToUtf8()).parent_path() / "Themes";
    std::filesystem::create_directories(themes);
    ASSERT_TRUE(std::ofstream(themes / "Default.css") << "body { background: #1e7b34 !important; }");
    ASSERT_TRUE(std::ofstream(themes / "Shipped.css") << "body { background: #777777 !important; }");
    ASSERT_TRUE(std::ofstream(strTemplate.ToUtf8(), std::ios::binary | std::ios::trunc) << strAlbumTemplate);
    // The home page's foot links to a page of the site that is none of the store's own.
    const std::string strHomeTemplate =
        (std::filesystem::path(strTemplate.ToUtf8()).parent_path() / "home.html").string();
    std::string strHome = ReadTextFile(strHomeTemplate);
    const size_t nHomeEnd = strHome.rfind("</body>");
    ASSERT_NE(nHomeEnd, std::string::npos);
    strHome.insert(nHomeEnd, "<a href=\"" + m_fake.Server().Url("/news.html") +
                                 "\" style=\"position:fixed;left:0;right:0;bottom:0;height:24px;"
                                 "background:#d0208f\"></a>");
    ASSERT_TRUE(std::ofstream(strHomeTemplate, std::ios::binary | std::ios::trunc) << strHome);
    m_fake.Server().SetAnswer("/news.html", "<html><body style=\"background:#20a0c0\">News</body></html>",
                              "Content-Type: text/html\r\n");
    nMark = ProgramLogMark();
    const pid_t nLanguage = StartProgram({"/Protocol", "kelbrin://SetLanguage/?Language=Pseudo"});
    EXPECT_EQ(nLanguage > 0 ? ProgramExitCode(nLanguage) : -1, 0);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tReload: Music Giants: Album: Harbour Songs"))
        << "the new look did not reload the store's page";
    EXPECT_TRUE(WaitForScreen("giants-album-reloaded", [&](const SScreenImage& screen) {
        return screen.ShareOfColour(rcAlbumPage, kGiantsUpdatedAlbumColour) > 0.5 &&
               screen.ShareOfColour(rcPane, kGiantsThemeColour) > 0.3;
    })) << "the reloaded page is not the updated template's in the skin's theme";
    EXPECT_EQ(ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark).find("VXStoreView::Initialize"), std::string::npos)
        << "the page came back in a new view, not by a reload";
    // The store's own page reaches the program's automation object.
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "No automation object for: GiantsAlbumPage"))
        << "the store's own page has no window.external";

    // A click on the page's link to the store site's home page shows the store's home; the
    // browser does not go to the site.
    int nHomeLinkTop = -1;
    EXPECT_TRUE(WaitForScreen("giants-home-link", [&](const SScreenImage& screen) {
        nHomeLinkTop = screen.FirstRowOfColour(rcPane, kGiantsHomeLinkColour);
        return nHomeLinkTop > 0;
    })) << "the album page shows no link to the site's home";
    if (nHomeLinkTop > 0) {
        nMark = ProgramLogMark();
        Desktop().Click((rcPane.left + rcPane.right) / 2, nHomeLinkTop + 10);
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Music Giants: Home: "))
            << "the site's home link did not show the store's home";
        EXPECT_TRUE(WaitForScreen("giants-home-again", [&](const SScreenImage& screen) {
            return screen.ShareOfColour(rcView, kGiantsHomeColour) > 0.3;
        })) << "the store's home page is not on the screen";
        for (const auto& request : m_fake.Server().GetRequests())
            EXPECT_EQ(request.strPath.find("Home.aspx"), std::string::npos) << "the browser went to the site";
        // Its link to another page of the site opens that page as a web page of the store view.
        nHomeLinkTop = -1;
        EXPECT_TRUE(WaitForScreen("giants-news-link", [&](const SScreenImage& screen) {
            nHomeLinkTop = screen.FirstRowOfColour(rcView, kGiantsHomeLinkColour);
            return nHomeLinkTop > 0;
        })) << "the home page shows no link to the site's page";
        nMark = ProgramLogMark();
        Desktop().Click((rcView.left + rcView.right) / 2, nHomeLinkTop + 10);
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView::OnWebNavigate\tWeb page of the store view"))
            << "the site's page is no page of the store view";
        EXPECT_TRUE(WaitForScreen("giants-news", [&](const SScreenImage& screen) {
            return screen.ShareOfColour(rcView, kGiantsNewsColour) > 0.3;
        })) << "the site's page is not on the screen";
        // It is a page of the view's history: Back returns to the store's home.
        nMark = ProgramLogMark();
        Desktop().PressKey("XF86Back");
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Music Giants: Home: "))
            << "Back did not return to the store's home";
        EXPECT_TRUE(WaitForScreen("giants-back-home", [&](const SScreenImage& screen) {
            return screen.ShareOfColour(rcView, kGiantsHomeColour) > 0.3;
        })) << "the store's home page is not on the screen after Back";
    }

    // The bought track plays, handed to the running program as a file manager opens a file with it.
    std::filesystem::path played;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(HomePath()))
        if (entry.path().filename() == "Harbour Lights - Harbour Night 1.mp3")
            played = entry.path();
    EXPECT_FALSE(played.empty()) << "the bought file is not in the home folder";
    const size_t nPlayMark = ProgramLogMark();
    const pid_t nOpen = played.empty() ? -1 : StartProgram({"/Play", played.string()});
    EXPECT_EQ(nOpen > 0 ? ProgramExitCode(nOpen) : -1, 0);
    EXPECT_TRUE(
        WaitForProgramLogAfter(nPlayMark, "Playing: <XMLFN version=\"1.0\"><Item Name=\"Filename\">" + played.string()))
        << "the bought track did not play";
    EXPECT_TRUE(EndOnDesktop());

    HVDB library(kDefaultLibraryName, GetDefaultLibraryFolder());
    ASSERT_TRUE(library.Load());
    CMediaFile* pBought = GiantsLibraryTrack(library, u"301");
    ASSERT_NE(pBought, nullptr) << "the library has no record of the bought track";
    const std::filesystem::path file = pBought->GetString(u"Filename").ToUtf8();
    EXPECT_EQ(file.filename().string(), "Harbour Lights - Harbour Night 1.mp3");
    EXPECT_EQ(file.parent_path().filename().string(), "Music Giants");
    EXPECT_EQ(file.string().rfind(HomePath().string(), 0), 0U) << file << " is outside the home folder";
    EXPECT_EQ(pBought->GetString(kStoreFieldStoreName), CWString(u"Music Giants"));
    EXPECT_EQ(pBought->GetString(u"File Type"), CWString(u"mp3")) << "the record names the catalog's type";
    EXPECT_EQ(ReadTagLibValues(file, "TITLE"), std::vector<std::string>{"Harbour Night 1"});
    EXPECT_EQ(ReadTagLibValues(file, "ALBUM"), std::vector<std::string>{"Harbour Nights"});
    const std::string strLog = ReadTextFile(GetLogFilePath().ToUtf8());
    EXPECT_EQ(strLog.find("sess-secret-7"), std::string::npos) << "the session id is in the log";
    EXPECT_EQ(strLog.find("Tide-Secret-9"), std::string::npos) << "the password is in the log";
}

// A purchase the store confirmed whose file cannot be fetched is said at once with the order's
// reference and kept; at the next start, with the file there, it lands in the library.
TEST_F(DesktopMusicGiantsTest, AConfirmedPurchaseWhoseDownloadFailsIsSaidWithItsReferenceAndArrivesAtTheNextStart)
{
    m_fake.Answer("LoginApplication", {"<ResultCode>Success</ResultCode>"});
    m_fake.Answer("GetTracksByAlbum", {"<ResultCode>Success</ResultCode>", GiantsAlbumTracks()});
    m_fake.Answer("GetAlbum", {"<ResultCode>UnknownAlbum</ResultCode>"});
    m_fake.Answer("GetPendingLicenses", {"<ResultCode>Success</ResultCode>"});
    SeedStoreData();
    NameMusicGiants();
    ASSERT_TRUE(StartOnDesktop());
    const size_t nListMark = OpenStoreAndSearch();
    ASSERT_NO_FATAL_FAILURE(BuyFirstFoundTrack(nListMark, false));
    const std::string strNotice = "Message box\tInformation: Your purchase of \"Harbour Night 1\" is complete, but "
                                  "its download failed.";
    ASSERT_TRUE(WaitForProgramLogAfter(nListMark, strNotice)) << "the buyer was not told";
    const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nListMark);
    EXPECT_NE(strLog.find("Order reference: tx-ord-42", strLog.find(strNotice)), std::string::npos)
        << "the notice names no order reference";
    EXPECT_EQ(CallsOf("PurchaseShoppingCart"), 1U);
    (void)SettledScreen();
    Desktop().PressKey("Return");
    EXPECT_TRUE(EndOnDesktop());

    // At the next start the store, opened again, fetches the kept purchase, now that the store
    // serves its file; it is not bought again.
    ServeBoughtFile();
    ASSERT_TRUE(StartOnDesktop());
    const RECT& rcTree = Parts().at("Main Frame - Tree");
    Desktop().Click(rcTree.left + 40, rcTree.top + kTreeRowHeight * kServicesRow + kTreeRowHeight / 2);
    Desktop().PressKey("Right");
    EXPECT_TRUE(WaitForProgramLog("IDownloadFile::Finalize\tMusic Giants title Harbour Night 1 is in the library: "))
        << "the kept purchase did not arrive when the store was opened again";
    EXPECT_TRUE(EndOnDesktop());
    EXPECT_EQ(CallsOf("PurchaseShoppingCart"), 1U) << "the kept purchase was bought again";
    HVDB library(kDefaultLibraryName, GetDefaultLibraryFolder());
    ASSERT_TRUE(library.Load());
    CMediaFile* pBought = GiantsLibraryTrack(library, u"301");
    ASSERT_NE(pBought, nullptr) << "the library has no record of the bought track";
    EXPECT_EQ(ReadTagLibValues(pBought->GetString(u"Filename").ToUtf8(), "TITLE"),
              std::vector<std::string>{"Harbour Night 1"});
}

} // namespace

namespace {

// The shipped product lists the store. Its service is nowhere to be reached here: opened from
// the tree and searched, the store says so at once in its list instead of that nothing matched.
class DesktopMusicGiantsReachTest : public CDesktopTest {
protected:
    // Starts the shipped product with the service root given (empty: none), opens the store
    // with the keyboard as the tree's last place and searches; true when the list said, across
    // the view, why it is empty.
    bool SearchSaysTheServiceCannotBeReached(const CWString& strServiceRoot)
    {
        {
            CSettingsKey key;
            if (!key.Open(c_szMGSettingsKey, kSettingsCreate) ||
                !key.WriteString(c_szMGServiceRootSetting, strServiceRoot) ||
                !key.Open(kPreferencesKeyName, kSettingsCreate) ||
                !key.WriteInt(u"Install - Number Runs After Last Install", 1))
                return false;
        }
        CloseSettingsRegistry();
        if (!StartOnDesktop())
            return false;
        const RECT& rcTree = Parts().at("Main Frame - Tree");
        size_t nMark = ProgramLogMark();
        Desktop().Click(rcTree.left + 40, rcTree.top + kTreeRowHeight * kServicesRow + kTreeRowHeight / 2);
        Desktop().PressKey("Right");
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Children of Services & Plug-ins: Scheduler, Downloads, Amazon, "
                                                  "Audible, Audio Lunchbox, Calvent Halvora, CD Baby, Music Giants"))
            << "the shipped product lists no Music Giants store";
        (void)SettledScreen();
        nMark = ProgramLogMark();
        Desktop().PressKey("End");
        if (!WaitForProgramLogAfter(nMark, "VXStoreView::Initialize\tStore Music Giants: its pages"))
            return false;
        (void)SettledScreen();
        nMark = ProgramLogMark();
        Desktop().Click(MainWindow().right + kGiantsSearchBox.x, MainWindow().top + kGiantsSearchBox.y);
        Desktop().TypeText("harbour");
        if (!WaitForProgramLogAfter(nMark, "VXStoreView\tPage Music Giants: Search: harbour: 0 tracks, loaded"))
            return false;
        // The list's words under its column header; "No items found." ends a short way in.
        const RECT& rcView = Parts().at("Main Frame - HV View 1");
        return WaitForScreen("giants-unreachable", [&](const SScreenImage& screen) {
            int nRight = rcView.left;
            for (int y = rcView.top + kListWordsTop; y < rcView.top + kListWordsBottom; ++y)
                for (int x = rcView.left; x < rcView.right; ++x)
                    nRight = (screen.At(x, y) & 0xFF) < 0x80 ? std::max(nRight, x) : nRight;
            return nRight - rcView.left > kLongNoticeWidth;
        });
    }

    static constexpr int kListWordsTop = 55;
    static constexpr int kListWordsBottom = 85;
    static constexpr int kLongNoticeWidth = 400;
};

TEST_F(DesktopMusicGiantsReachTest, WithoutAServiceAddressTheStoreSaysSoAndAsksNothing)
{
    EXPECT_TRUE(SearchSaysTheServiceCannotBeReached(CWString()));
    EXPECT_TRUE(
        WaitForProgramLog("MGStore::RunQuery\tMusic Giants cannot be reached: no address of its service is set."));
    EXPECT_EQ(ReadTextFileFrom(GetLogFilePath().ToUtf8(), 0).find("/mgnv2/"), std::string::npos)
        << "the store asked a service it has no address of";
}

TEST_F(DesktopMusicGiantsReachTest, AServiceAddressWhereNothingAnswersIsSaidToBeUnreachable)
{
    std::string strClosed;
    {
        CHttpTestServer closed;
        strClosed = closed.Url("");
    }
    EXPECT_TRUE(SearchSaysTheServiceCannotBeReached(CWString::FromUtf8(strClosed)));
}

} // namespace
