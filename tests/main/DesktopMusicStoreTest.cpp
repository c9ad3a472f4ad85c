// The music store on the desktop: the product names "Calvent Halvora", whose service is a fake
// on a loopback server of the test. The store stands in the tree under Services & Plug-ins; a
// click shows its home page, rendered from the store's template with the service's popular
// tracks, in the engine, and offers a new user the sign-up, once. A command link of that page
// opens the top tracks page, whose tracks are the store list's rows; a row's Buy button opens
// the buy menu, whose retailer search opens as the store's web page, and a link of that site
// leads on. Back comes back to the search, and Back again shows the top tracks, where the
// menu's MP3 entry buys the track: the login dialog is typed into, the price question answered
// Yes, the service sells the track through its cart and the bought file lands with its tags,
// which TagLib reads back. A second Back shows the home page again from the navigator's cache,
// without asking the service again; the password never reaches the log. The home page's popular
// album, from the store's editorial sections, opens the album's page: the store's panes find
// the album in the catalog, its tracks stand under its header row, and the header's tabs mark
// the album and lead to the artist's page; the page's "Download this album" downloads the track
// that comes as a download and tells of the one that does not. The artist's "Play this artist"
// plays the artist's top track, the bought one, from its file. Words typed into the search box there go to the
// service's track search; when it finds nothing the empty list names the panes' selection,
// which a double click on it lets go; found tracks fill the store list; a double click on a found track
// that is not bought plays its sample, streamed from where the service says; the popup under
// the box offers the catalog's album, whose page Enter opens. In the library the box searches
// the library again. At the walk's end the bought file, handed to the program as a file manager
// opens it, plays. From the header's account menu "Sign Up..." runs the create-account wizard,
// filled through the keyboard and mouse: a card number that fails the check keeps its page, the
// mended one makes the account on the service, which buys its subscription and signs it in;
// neither the password nor the card number reaches the log. A right click on a top track opens
// the store's own menu, whose "Add to Favorites" keeps the track in the store's favorites file
// and whose Play plays the track's sample.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DesktopTest.h"
#include "store/config/StoreConfiguration.h"
#include "store/music/ZezudIriSoap.h"
#include "support/FakeZezudIriService.h"
#include "support/GeneratedTags.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/log/DebugLog.h"
#include "system/settings/SettingsKey.h"
#include "ui/main/commands/HotKeyHelper.h"

namespace {

constexpr uint32_t kMusicHomeColour = 0x1f5c99;
constexpr uint32_t kMusicMoreColour = 0xd4602a;
constexpr uint32_t kMusicAlbumColour = 0x2f8f4e;
constexpr uint32_t kMusicPlayArtistColour = 0x8a3fb5;
constexpr uint32_t kMusicDownloadAlbumColour = 0xb53f5c;
constexpr char kMusicStoreServices[] = "Children of Services & Plug-ins: Scheduler, Downloads, Calvent Halvora";
constexpr int kMusicStoreRow = kServicesRow + 3;

// The search box in the player bar, from the main window's top right corner.
constexpr POINT kMusicSearchBox{-60, 61};
constexpr int kMusicAudioRow = 2;

constexpr char kMusicMp3Code[] = "MP3_DOWNLOAD_UENC_320kb_070";
constexpr uint32_t kMusicSearchPageColour = 0x8a7b2f;
constexpr uint32_t kMusicMorePageColour = 0x2fa08a;

// A page of the retailer's site in one colour, the whole page a link when one is given.
std::string MusicSitePage(uint32_t nColour, const std::string& strLink)
{
    char szColour[8];
    std::snprintf(szColour, sizeof szColour, "%06x", nColour);
    const std::string strBody = strLink.empty() ? std::string("<p>More</p>")
                                                : "<a href=\"" + strLink +
                                                      "\" style=\"display:block;width:100%;height:2000px\">&nbsp;</a>";
    return std::string("<!DOCTYPE html><html><body style=\"margin:0;background:#") + szColour + "\">" + strBody +
           "</body></html>";
}
constexpr char kMusicFirstStartNotice[] =
    "Message box\tInformation: It looks like this may be the first time you've installed this program.";

// Three tracks; the first can be bought as an MP3.
std::string PopularTracksAnswer()
{
    std::string strItems;
    const char* const aszNames[] = {"Morning Tide", "Sjøen i kveld", "Drei Lieder"};
    for (int i = 0; i < 3; ++i) {
        const std::string strId = std::to_string(101 + i);
        const std::string strAssets = i != 0 ? std::string()
                                             : std::string("<assets><item><assetCode>") + kMusicMp3Code +
                                                   "</assetCode><indicators><hasPurchaseDownload>true"
                                                   "</hasPurchaseDownload></indicators><price><currency>USD"
                                                   "</currency><amount>1.19</amount></price></item></assets>";
        strItems += "<item><mnetId>" + strId + "</mnetId><title>" + aszNames[i] +
                    "</title><performers><item><name>Harbour Lights</name><mnetId>77</mnetId></item></performers>" +
                    strAssets + "</item>";
    }
    return "<SearchPopularTracksResponse><out><totalResults>3</totalResults><tracks>" + strItems +
           "</tracks></out></SearchPopularTracksResponse>";
}

constexpr char kMusicSampleCode[] = "WMA_STREAM_ENC_128_32_20kb_110";

// Two tracks of the service's track search; the first has a sample stream.
std::string SearchTracksAnswer()
{
    std::string strItems;
    const char* const aszNames[] = {"Harbour Wind", "Harbour at Dusk"};
    for (int i = 0; i < 2; ++i)
        strItems += "<item><mnetId>" + std::to_string(201 + i) + "</mnetId><title>" + aszNames[i] +
                    "</title><performers><item><name>Harbour Lights</name><mnetId>77</mnetId></item></performers>" +
                    (i != 0 ? std::string()
                            : std::string("<assets><item><assetCode>") + kMusicSampleCode +
                                  "</assetCode><indicators><hasSampleStream>true</hasSampleStream></indicators>"
                                  "</item></assets>") +
                    "</item>";
    return "<SearchTracksResponse><out><totalResults>2</totalResults><tracks>" + strItems +
           "</tracks></out></SearchTracksResponse>";
}

std::string PopularAlbumsAnswer()
{
    return "<SearchPopularAlbumsResponse><out><totalResults>1</totalResults><albums><item><mnetId>501</mnetId>"
           "<title>Harbour Songs</title><numberOfTracks>3</numberOfTracks><releaseDate>2004-06-01</releaseDate>"
           "<artists><item><name>Harbour Lights</name><mnetId>77</mnetId></item></artists></item></albums></out>"
           "</SearchPopularAlbumsResponse>";
}

// The album's tracks, as the service lists them for its id: track 2 first; track 1 comes as an
// MP3 download.
std::string AlbumTracksAnswer()
{
    std::string strItems;
    for (const auto& [nTrack, pszName] : {std::pair{2, "Second Light"}, std::pair{1, "First Light"}})
        strItems += "<item><mnetId>60" + std::to_string(nTrack) + "</mnetId><title>" + pszName +
                    "</title><trackNumber>" + std::to_string(nTrack) +
                    "</trackNumber><album><mnetId>501</mnetId><title>Harbour Songs</title></album>" +
                    (nTrack != 1 ? std::string()
                                 : std::string("<assets><item><assetCode>") + kMusicMp3Code +
                                       "</assetCode><indicators><hasPurchaseDownload>true</hasPurchaseDownload>"
                                       "</indicators></item></assets>") +
                    "</item>";
    return "<SearchTracksResponse><out><totalResults>2</totalResults><tracks>" + strItems +
           "</tracks></out></SearchTracksResponse>";
}

// The artist's tracks: the bought one first.
std::string ArtistTracksAnswer()
{
    std::string strItems;
    for (const auto& [pszId, pszName] : {std::pair{"101", "Morning Tide"}, std::pair{"102", "Sjøen i kveld"}})
        strItems += std::string("<item><mnetId>") + pszId + "</mnetId><title>" + pszName +
                    "</title><performers><item><name>Harbour Lights</name><mnetId>77</mnetId></item></performers>"
                    "</item>";
    return "<SearchTracksResponse><out><totalResults>2</totalResults><tracks>" + strItems +
           "</tracks></out></SearchTracksResponse>";
}

// The text after the last log line past the mark that holds the prefix; empty when none.
std::string MusicStoreLogAfter(size_t nMark, const std::string& strPrefix)
{
    const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
    const size_t nAt = strLog.rfind(strPrefix);
    if (nAt == std::string::npos)
        return std::string();
    const size_t nEnd = strLog.find('\n', nAt);
    return strLog.substr(nAt + strPrefix.size(),
                         nEnd == std::string::npos ? std::string::npos : nEnd - nAt - strPrefix.size());
}

// The point "x,y" that follows the label in a logged line; (-1, -1) when none.
POINT MusicStorePointAfter(const std::string& strLine, const std::string& strLabel)
{
    POINT pt{-1, -1};
    const size_t nAt = strLine.find(strLabel);
    int x = 0;
    int y = 0;
    if (nAt != std::string::npos && std::sscanf(strLine.c_str() + nAt + strLabel.size(), "%d,%d", &x, &y) == 2)
        pt = POINT{x, y};
    return pt;
}

// The centre of the rightmost dark shape on the row's line within the rectangle; -1 for none.
int RightmostDarkCentre(const SScreenImage& screen, int y, const RECT& rc)
{
    const auto fnDark = [&](int x) {
        const uint32_t n = screen.At(x, y);
        return ((n >> 16) & 0xff) + ((n >> 8) & 0xff) + (n & 0xff) < 3 * 90;
    };
    int xRight = static_cast<int>(rc.right) - 1;
    while (xRight > rc.left && !fnDark(xRight))
        --xRight;
    if (xRight <= rc.left)
        return -1;
    int xLeft = xRight;
    for (int x = xRight; x > xRight - 24 && x > rc.left; --x)
        xLeft = fnDark(x) ? x : xLeft;
    return (xLeft + xRight) / 2;
}

class DesktopMusicStoreTest : public CDesktopTest {
protected:
    void NameMusicStore()
    {
        SetProgramEnvironment("HALVORA_PRODUCT_VALUES", "/*/Stores=Calvent Halvora");
        {
            CSettingsKey key;
            ASSERT_TRUE(key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate));
            ASSERT_TRUE(key.WriteString(u"MN_CONFIGURATION", CWString::FromUtf8(m_service.ConfigurationUrl())));
            ASSERT_TRUE(key.WriteString(u"MN_IMAGE_SERVER", CWString::FromUtf8(m_service.Url("/images/"))));
            ASSERT_TRUE(key.WriteString(VXZezudIriSoap::c_pszRelaySetting, CWString::FromUtf8(m_service.RelayUrl())));
        }
        {
            CSettingsKey key;
            ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
            ASSERT_TRUE(key.WriteString(u"Store Search Host - Retailer", CWString::FromUtf8(m_service.Url(""))));
        }
        {
            // What the walk plays goes to the test's silent output.
            CSettingsKey key;
            ASSERT_TRUE(key.Open(u"Playback Engine", kSettingsCreate));
            ASSERT_TRUE(key.WriteString(u"Audio Output", u"fakesink"));
        }
        CloseSettingsRegistry();
    }

    // Opens the store's place from the tree: its home page is loaded after.
    void OpenMusicStore()
    {
        const RECT& rcTree = Parts().at("Main Frame - Tree");
        const int x = rcTree.left + 40;
        size_t nMark = ProgramLogMark();
        Desktop().Click(x, rcTree.top + kTreeRowHeight * kServicesRow + kTreeRowHeight / 2);
        Desktop().PressKey("Right");
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, kMusicStoreServices)) << "the tree lists no music store";
        (void)SettledScreen();
        nMark = ProgramLogMark();
        Desktop().Click(x, rcTree.top + kTreeRowHeight * kMusicStoreRow + kTreeRowHeight / 2);
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Home: 3 tracks, loaded"))
            << "the click opened no store page";
        ASSERT_NO_FATAL_FAILURE(DismissFirstStartNotice(nMark));
    }

    // A new user's first home page offers the sign-up; Enter answers OK.
    void DismissFirstStartNotice(size_t nMark)
    {
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, kMusicFirstStartNotice)) << "no first-start sign-up notice";
        (void)SettledScreen();
        Desktop().PressKey("Return");
    }

    // Clicks the wizard page's control (its id, as the page logged it) and types the text.
    void TypeInto(const std::string& strPage, int nId, const std::string& strText)
    {
        const POINT pt = MusicStorePointAfter(strPage, " " + std::to_string(nId) + "=");
        ASSERT_GE(pt.x, 0) << "the page has no control " << nId << ": " << strPage;
        Desktop().Click(pt.x, pt.y);
        Desktop().TypeText(strText);
    }

    // The places the wizard's page logged after the mark, once it is shown.
    std::string WaitForWizardPage(size_t nMark, const std::string& strTitle)
    {
        const std::string strPrefix = "Page " + strTitle + ":";
        if (!WaitForProgramLogAfter(nMark, strPrefix))
            return std::string();
        (void)SettledScreen();
        return MusicStoreLogAfter(nMark, strPrefix);
    }

    void ClickNext(size_t nMark, const std::string& strTitle)
    {
        const POINT pt = MusicStorePointAfter(MusicStoreLogAfter(nMark, "Wizard " + strTitle + ", "), "Next at ");
        ASSERT_GE(pt.x, 0) << "the wizard logged no Next button";
        Desktop().Click(pt.x, pt.y);
    }

    // Buys the top tracks' first row through its Buy button: the menu's MP3 entry, the login
    // dialog typed into, the price question; the service sells it and its file lands.
    void BuyFirstTrack(size_t nListMark)
    {
        m_service.AddMedia("101", kMusicMp3Code, TaggedMp3Bytes("Morning Tide", "Harbour Lights", "Harbour Songs"));
        size_t nMark = ProgramLogMark();
        ASSERT_NO_FATAL_FAILURE(PayForFirstTrack(nListMark));
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXMNDownloadFile::PostProcess\tresult=0"))
            << "the bought track was not downloaded";

        const std::vector<std::string> astrCart = {"DeleteShoppingCart", "AddItemsToDefaultCart", "PriceDefaultCart",
                                                   "PurchaseDefaultCart", "GetMediaLocation"};
        std::vector<std::string> astrSent;
        for (const std::string& strAction : m_service.Actions())
            if (std::find(astrCart.begin(), astrCart.end(), strAction) != astrCart.end())
                astrSent.push_back(strAction);
        EXPECT_EQ(astrSent, astrCart);
        EXPECT_EQ(m_service.Orders().size(), 1U);
        m_bought = BoughtFile();
        ASSERT_FALSE(m_bought.empty()) << "no bought file in the home folder";
        EXPECT_EQ(ReadTagLibValues(m_bought, "TITLE"), std::vector<std::string>{"Morning Tide"}) << m_bought;
        EXPECT_EQ(ReadTagLibValues(m_bought, "ARTIST"), std::vector<std::string>{"Harbour Lights"});
    }

    // The MP3 file under the test's home, empty when none.
    std::filesystem::path BoughtFile()
    {
        std::filesystem::path file;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(HomePath()))
            if (entry.path().extension() == ".mp3")
                file = entry.path();
        return file;
    }

    // Pays for the top tracks' first row: its Buy button, the menu's MP3 entry, the login dialog
    // typed into, Yes to the price question.
    void PayForFirstTrack(size_t nListMark)
    {
        m_service.AddUser("ada@example.test", "Tide-Secret-9");
        const POINT ptLogged = MusicStorePointAfter(MusicStoreLogAfter(nListMark, "Row 1 Buy Button at "), "");
        ASSERT_GE(ptLogged.x, 0) << "the list has no Buy button";
        // The row selected first, as the page had the focus.
        size_t nMark = ProgramLogMark();
        Desktop().Click(Parts().at("Main Frame - HV View 1").left + 60, ptLogged.y);
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Status: Morning Tide"));
        const SScreenImage beforeMenu = SettledScreen();
        // The list comes back from the cache with its columns fitted anew, after it logged its
        // button: the button is the row's rightmost dark circle.
        const POINT ptBuy{RightmostDarkCentre(beforeMenu, ptLogged.y, Parts().at("Main Frame - HV View 1")),
                          ptLogged.y};
        ASSERT_GE(ptBuy.x, 0) << "no Buy button on the selected row";
        nMark = ProgramLogMark();
        Desktop().Click(ptBuy.x, ptBuy.y);
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tBuy menu: Morning Tide"));
        RECT rcMenu{};
        // Above the status bar, whose text may change meanwhile.
        const RECT rcBelowRow{MainWindow().left, ptBuy.y + 10, MainWindow().right,
                              Parts().at("Main Frame - HV View 1").bottom};
        ASSERT_TRUE(WaitForScreen("music-buy-mp3-menu", [&](const SScreenImage& now) {
            return ShowsPopup(beforeMenu, now, rcBelowRow, SIZE{kMenuSize.cx, kMenuSize.cy / 2}, &rcMenu);
        })) << "no buy menu on the screen";
        // Its first entry: the track's MP3 from the store. Signed out, the store asks for the login.
        Desktop().PressKey("Down");
        Desktop().PressKey("Return");
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreLoginDialog\tShown: ")) << "buying asked for no login";
        const std::string strDialog = MusicStoreLogAfter(nMark, "VXStoreLoginDialog\tShown: ");
        const POINT ptName = MusicStorePointAfter(strDialog, "user name at ");
        const POINT ptPassword = MusicStorePointAfter(strDialog, "password at ");
        ASSERT_GE(ptPassword.x, 0) << strDialog;
        (void)SettledScreen();
        Desktop().Click(ptName.x, ptName.y);
        Desktop().TypeText("ada@example.test");
        Desktop().Click(ptPassword.x, ptPassword.y);
        Desktop().TypeText("Tide-Secret-9");
        Desktop().PressKey("Return");
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Message box\tConfirm: $1.19 (USD)"))
            << "no price question after the login";
        // No is the question's default, for a payment: the buyer moves to Yes.
        (void)SettledScreen();
        Desktop().PressKey("Left");
        Desktop().PressKey("space");
    }

    // The home page's "more" link opens the top tracks, the store list of the service's tracks.
    void OpenTopTracks()
    {
        const RECT rcView = Parts().at("Main Frame - HV View 1");
        int nMoreTop = -1;
        ASSERT_TRUE(WaitForScreen("music-home-more", [&](const SScreenImage& screen) {
            nMoreTop = screen.FirstRowOfColour(rcView, kMusicMoreColour);
            return nMoreTop > 0;
        })) << "the home page is not on the screen";
        const size_t nMark = ProgramLogMark();
        Desktop().Click((rcView.left + rcView.right) / 2, nMoreTop + 20);
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tRows: 3")) << "the top tracks did not load";
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Row 1 Buy Button at "));
        (void)SettledScreen();
    }

    // Hands the bought file to the running program as a file manager opens it; it plays.
    void PlayBoughtFile()
    {
        ASSERT_FALSE(m_bought.empty()) << "nothing was bought";
        const size_t nMark = ProgramLogMark();
        const pid_t nOpen = StartProgram({"/Play", m_bought.string()});
        ASSERT_GT(nOpen, 0);
        EXPECT_EQ(ProgramExitCode(nOpen), 0);
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Playing: <XMLFN version=\"1.0\"><Item Name=\"Filename\">" +
                                                      m_bought.string()))
            << "the bought track did not play";
    }

    // A double click on the row of a track the user does not own plays the track's sample: the
    // store asks the service where its stream is, and the zone plays that address.
    void PlaySampleOfRow(POINT ptRow)
    {
        const std::string strStream = "/media/201/" + std::string(kMusicSampleCode);
        m_service.AddMedia("201", kMusicSampleCode, TaggedMp3Bytes("Harbour Wind", "Harbour Lights", "Harbour"));
        const size_t nMark = ProgramLogMark();
        Desktop().Click(ptRow.x, ptRow.y);
        Desktop().Click(ptRow.x, ptRow.y);
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Playing: <XMLFN version=\"1.0\"><Item Name=\"Filename\">" +
                                                      m_service.Url(strStream)))
            << "the track's sample stream did not play";
        const auto aAsked = m_service.CallsOf("GetMediaLocation");
        EXPECT_TRUE(std::any_of(aAsked.begin(), aAsked.end(), [](const auto& call) {
            return call.strBody.find(">201</tns:mnetTrackId>") != std::string::npos &&
                   call.strBody.find(">SampleStream</tns:rights>") != std::string::npos;
        })) << "the service was not asked for the track's sample stream";
        EXPECT_TRUE(WaitUntil([&] { return m_service.WasRequested(strStream); }))
            << "the player did not fetch the stream";
    }

    // The album's page offers its download: the store asks for the album's tracks; the one that
    // comes as a download lands in the library, and the user is told of the other.
    void DownloadAlbumFromItsPage()
    {
        m_service.AddMedia("601", kMusicMp3Code, TaggedMp3Bytes("First Light", "Harbour Lights", "Harbour Songs"));
        const RECT rcView = Parts().at("Main Frame - HV View 1");
        int nDownloadTop = -1;
        ASSERT_TRUE(WaitForScreen("music-album-download", [&](const SScreenImage& now) {
            nDownloadTop = now.FirstRowOfColour(rcView, kMusicDownloadAlbumColour);
            return nDownloadTop > 0;
        })) << "the album's page offers no download";
        m_service.ClearCalls();
        const size_t nMark = ProgramLogMark();
        Desktop().Click((rcView.left + rcView.right) / 2, nDownloadTop + 8);
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView::RunStoreCommand\tCommand downloadalbum"))
            << "the download link ran nothing";
        ASSERT_TRUE(WaitForProgramLogAfter(
            nMark, "Message box\tInformation: Sorry, 1 of 2 files was not available for downloading."))
            << "the user was not told of the track without a download";
        // The album's two tracks, from the answer its page was given.
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, "DownloadStoreFiles\t1 of 2 files queued"));
        (void)SettledScreen();
        Desktop().PressKey("Return");
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXMNDownloadFile::PostProcess\tresult=0"))
            << "the album's track was not downloaded";
        const std::vector<std::string> astrActions = m_service.Actions();
        EXPECT_NE(std::find(astrActions.begin(), astrActions.end(), "GetMediaLocation"), astrActions.end())
            << "the album's track was not asked for where it lies";
    }

    // The artist's page offers "Play this artist": the artist's top track is the bought one,
    // which plays from its file.
    void PlayArtistFromItsPage()
    {
        m_service.SetAnswer("SearchTracks", ArtistTracksAnswer());
        const RECT rcView = Parts().at("Main Frame - HV View 1");
        int nPlayTop = -1;
        ASSERT_TRUE(WaitForScreen("music-artist-play", [&](const SScreenImage& now) {
            nPlayTop = now.FirstRowOfColour(rcView, kMusicPlayArtistColour);
            return nPlayTop > 0;
        })) << "the artist's page offers no play link";
        const size_t nMark = ProgramLogMark();
        Desktop().Click((rcView.left + rcView.right) / 2, nPlayTop + 8);
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView::RunStoreCommand\tCommand playartist"))
            << "the play link ran nothing";
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Playing: <XMLFN version=\"1.0\"><Item Name=\"Filename\">" +
                                                      m_bought.string()))
            << "the artist's bought track did not play";
        const auto aAsked = m_service.CallsOf("SearchTracks");
        EXPECT_TRUE(std::any_of(aAsked.begin(), aAsked.end(), [](const auto& call) {
            return call.strBody.find("77</tns:artistMnetId>") != std::string::npos;
        })) << "the service was not asked for the artist's tracks";
    }

    CFakeZezudIriService m_service;
    std::filesystem::path m_bought;
};

TEST_F(DesktopMusicStoreTest,
       AClickOnTheMusicStoreShowsItsHomePageAndATopTrackBoughtThroughTheLoginDialogLandsWithItsTags)
{
    m_service.SetAnswer("SearchPopularTracks", PopularTracksAnswer());
    m_service.SetAnswer("SearchPopularAlbums", PopularAlbumsAnswer());
    m_service.SetAnswer("SearchTracks", AlbumTracksAnswer());
    m_service.AddPage("/s/ref=nb_ss_gw", MusicSitePage(kMusicSearchPageColour, "/more.html"));
    m_service.AddPage("/more.html", MusicSitePage(kMusicMorePageColour, ""));
    NameMusicStore();
    ASSERT_TRUE(StartOnDesktop());

    const RECT& rcTree = Parts().at("Main Frame - Tree");
    const int x = rcTree.left + 40;
    size_t nMark = ProgramLogMark();
    Desktop().Click(x, rcTree.top + kTreeRowHeight * kServicesRow + kTreeRowHeight / 2);
    Desktop().PressKey("Right");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, kMusicStoreServices)) << "the tree lists no music store";
    (void)SettledScreen();
    nMark = ProgramLogMark();
    Desktop().Click(x, rcTree.top + kTreeRowHeight * kMusicStoreRow + kTreeRowHeight / 2);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView::Initialize\tStore Calvent Halvora: its pages"))
        << "the click opened no store view";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Home: 3 tracks, loaded"))
        << "the home page did not get the service's tracks";
    ASSERT_NO_FATAL_FAILURE(DismissFirstStartNotice(nMark));
    EXPECT_EQ(m_service.CallsOf("SearchPopularTracks").size(), 1U);

    const RECT rcView = Parts().at("Main Frame - HV View 1");
    int nMoreTop = -1;
    EXPECT_TRUE(WaitForScreen("music-home", [&](const SScreenImage& screen) {
        nMoreTop = screen.FirstRowOfColour(rcView, kMusicMoreColour);
        return screen.ShareOfColour(rcView, kMusicHomeColour) > 0.3 && nMoreTop > 0;
    })) << "the rendered home page is not on the screen";
    ASSERT_GT(nMoreTop, 0);

    nMark = ProgramLogMark();
    Desktop().Click((rcView.left + rcView.right) / 2, nMoreTop + 20);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView::RunStoreCommand\tCommand topsongslink"))
        << "the page's command link ran nothing";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Top Tracks: 3 tracks, loaded"))
        << "the top tracks page did not load";
    EXPECT_EQ(m_service.CallsOf("SearchPopularTracks").size(), 2U);

    // Top tracks is the store list alone: its three rows replace the page.
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tRows: 3")) << "the store list did not get the tracks";
    EXPECT_TRUE(WaitForScreen("music-top-tracks", [&](const SScreenImage& screen) {
        return screen.ShareOfColour(rcView, kMusicHomeColour) < 0.02;
    })) << "the page still covers the store list";
    const POINT ptBuy = MusicStorePointAfter(MusicStoreLogAfter(nMark, "Row 1 Buy Button at "), "");
    ASSERT_GE(ptBuy.x, 0) << "the list has no Buy button";
    // The row selected first, so that only the menu changes the screen.
    Desktop().Click(ptBuy.x - 300, ptBuy.y);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Status: Morning Tide"));
    const SScreenImage beforeMenu = SettledScreen();
    nMark = ProgramLogMark();
    Desktop().Click(ptBuy.x, ptBuy.y);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tBuy menu: Morning Tide"))
        << "the row's Buy button opened no buy menu";
    // The menu opens at the button, over its row: below the row only the menu changes the
    // screen (the row itself may repaint as the list takes the focus).
    RECT rcMenu{};
    // Above the status bar, whose text may change meanwhile.
    const RECT rcBelowRow{MainWindow().left, ptBuy.y + 10, MainWindow().right, rcView.bottom};
    EXPECT_TRUE(WaitForScreen("music-buy-menu", [&](const SScreenImage& now) {
        return ShowsPopup(beforeMenu, now, rcBelowRow, SIZE{kMenuSize.cx, kMenuSize.cy / 2}, &rcMenu);
    })) << "no buy menu on the screen";
    // Its second entry, below the track's MP3: the retailer's CD search for the track's artist.
    Desktop().PressKey("Down");
    Desktop().PressKey("Down");
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tWeb search 35002: " + m_service.Url("/s/ref=nb_ss_gw")))
        << "the buy menu's search did not open";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Navigate URL - " + m_service.Url("/s/ref=nb_ss_gw")))
        << "the search page was not shown";
    const auto fnShows = [&rcView](uint32_t nColour) {
        return [&rcView, nColour](const SScreenImage& screen) { return screen.ShareOfColour(rcView, nColour) > 0.3; };
    };
    EXPECT_TRUE(WaitForScreen("music-web-search", fnShows(kMusicSearchPageColour)));
    // A link of the retailer's page leads on in its site; Back steps back through the site first.
    (void)SettledScreen();
    Desktop().Click((rcView.left + rcView.right) / 2, (rcView.top + rcView.bottom) / 2);
    EXPECT_TRUE(WaitForScreen("music-web-more", fnShows(kMusicMorePageColour))) << "the site's link led nowhere";
    Desktop().PressKey("XF86Back");
    EXPECT_TRUE(WaitForScreen("music-web-back", fnShows(kMusicSearchPageColour)))
        << "Back skipped the site's page before";
    std::this_thread::sleep_for(std::chrono::milliseconds(kHotKeyAntiRepeatMs * 2));

    nMark = ProgramLogMark();
    Desktop().PressKey("XF86Back");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Top Tracks: 3 tracks, loaded"))
        << "Back did not return to the top tracks";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tRows: 3"));
    BuyFirstTrack(nMark);

    // A second press of the key counts once the program's key-repeat guard has passed.
    std::this_thread::sleep_for(std::chrono::milliseconds(kHotKeyAntiRepeatMs * 2));
    nMark = ProgramLogMark();
    Desktop().PressKey("XF86Back");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Home: 3 tracks, loaded"))
        << "Back did not return to the home page";
    EXPECT_EQ(m_service.CallsOf("SearchPopularTracks").size(), 2U) << "the cached home page was loaded again";

    // The home page's popular albums come from the store's editorial sections; the album opens
    // its page, whose header tabs lead to the artist's page.
    int nAlbumTop = -1;
    EXPECT_TRUE(WaitForScreen("music-home-albums", [&](const SScreenImage& screen) {
        nAlbumTop = screen.FirstRowOfColour(rcView, kMusicAlbumColour);
        return nAlbumTop > 0;
    })) << "the home page shows no popular album";
    ASSERT_GT(nAlbumTop, 0);
    EXPECT_EQ(m_service.CallsOf("SearchPopularAlbums").size(), 1U);
    nMark = ProgramLogMark();
    Desktop().Click((rcView.left + rcView.right) / 2, nAlbumTop + 10);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView::RunStoreCommand\tCommand albumlink"))
        << "the album link ran nothing";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Album: Harbour Songs"))
        << "the album page did not open";
    // The store's panes narrow the catalog to the album, whose tracks stand under its header.
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPanes let 1 files through"))
        << "the panes did not find the album";
    // The header's year is the service's release date.
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tGroup Harbour Songs (2004)"))
        << "the album's tracks are not under its header with its year";
    EXPECT_TRUE(WaitForProgramLogAfter(
        nMark, "CStoreViewHeaderWnd\tLinks: Artist | Album* | Amazon | Google | Images | Similar | Wiki | YouTube"))
        << "the album page's header has not its tabs";
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "CStoreViewHeaderWnd\tLinks bar at "));
    ASSERT_NO_FATAL_FAILURE(DownloadAlbumFromItsPage());
    (void)SettledScreen();
    const std::string strBar = MusicStoreLogAfter(nMark, "CStoreViewHeaderWnd\tLinks bar at ");
    const POINT ptBar = MusicStorePointAfter(strBar, "");
    int nBarWidth = 0;
    int nBarHeight = 0;
    ASSERT_EQ(std::sscanf(strBar.c_str(), "%*d,%*d %dx%d", &nBarWidth, &nBarHeight), 2) << strBar;
    ASSERT_GT(nBarWidth, 0);
    // The first tab, "Artist", at the bar's left.
    nMark = ProgramLogMark();
    Desktop().Click(ptBar.x + 12, ptBar.y + nBarHeight / 2);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Artist: Harbour Lights"))
        << "the Artist tab did not open the artist's page";
    EXPECT_TRUE(WaitForProgramLogAfter(
        nMark, "CStoreViewHeaderWnd\tLinks: Artist* | Album | Amazon | Google | Images | Similar | Wiki | YouTube"))
        << "the artist page's tabs do not mark the artist";
    ASSERT_NO_FATAL_FAILURE(PlayArtistFromItsPage());

    // Words the service finds nothing for, typed on the artist's page whose artist the panes
    // hold: the empty list says the search stayed inside that selection, and a double click on
    // it lets the panes go, so the search runs over the whole store.
    m_service.SetAnswer("SearchTracks", "<SearchTracksResponse><out><totalResults>0</totalResults><tracks>"
                                        "</tracks></out></SearchTracksResponse>");
    const POINT ptBox{MainWindow().right + kMusicSearchBox.x, MainWindow().top + kMusicSearchBox.y};
    nMark = ProgramLogMark();
    Desktop().Click(ptBox.x, ptBox.y);
    Desktop().TypeText("nowhere");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Search: nowhere: 0 tracks, loaded"))
        << "the search box did not search the store";
    (void)SettledScreen();
    nMark = ProgramLogMark();
    Desktop().Click((rcView.left + rcView.right) / 2, (rcView.top + rcView.bottom) / 2);
    Desktop().Click((rcView.left + rcView.right) / 2, (rcView.top + rcView.bottom) / 2);
    EXPECT_TRUE(WaitForProgramLogAfter(
        nMark, "VXStoreListCtrl\tDouble click on the empty list: No search results inside current pane selection."))
        << "the empty list does not name the pane selection";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPane selection cleared"))
        << "the double click did not let the panes go";
    (void)SettledScreen();
    nMark = ProgramLogMark();
    Desktop().Click((rcView.left + rcView.right) / 2, (rcView.top + rcView.bottom) / 2);
    Desktop().Click((rcView.left + rcView.right) / 2, (rcView.top + rcView.bottom) / 2);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tDouble click on the empty list: No items found."))
        << "without a pane selection the empty list still names one";

    // Words typed into the search box go to the service's track search, whose tracks the
    // store list shows; the first row is the service's first track.
    m_service.SetAnswer("SearchTracks", SearchTracksAnswer());
    nMark = ProgramLogMark();
    Desktop().Click(ptBox.x, ptBox.y);
    Desktop().PressKey("a", {"Control_L"});
    Desktop().TypeText("harbour");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Search: harbour: 2 tracks, loaded"))
        << "the search box did not search the store";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tRows: 2")) << "the store list did not get the tracks";
    const auto aSearches = m_service.CallsOf("SearchTracks");
    EXPECT_TRUE(std::any_of(aSearches.begin(), aSearches.end(), [](const auto& call) {
        return call.strBody.find(">harbour<") != std::string::npos;
    })) << "the service was not asked for the typed words";
    // A search is the store list alone, as top tracks are.
    EXPECT_TRUE(WaitForScreen("music-search", [&](const SScreenImage& screen) {
        return screen.ShareOfColour(rcView, kMusicHomeColour) < 0.02;
    })) << "the page still covers the search's list";
    const POINT ptFound = MusicStorePointAfter(MusicStoreLogAfter(nMark, "Row 1 Buy Button at "), "");
    ASSERT_GE(ptFound.x, 0) << "the search's list has no rows";
    (void)SettledScreen();
    size_t nRowMark = ProgramLogMark();
    Desktop().Click(rcView.left + 60, ptFound.y);
    EXPECT_TRUE(WaitForProgramLogAfter(nRowMark, "Status: Harbour Wind")) << "the first row is not the service's";
    ASSERT_NO_FATAL_FAILURE(PlaySampleOfRow(POINT{rcView.left + 60, ptFound.y}));

    // While words are typed the popup offers the catalog's values: Enter on the first, the album
    // the home page led to, opens the album's page in the store.
    nMark = ProgramLogMark();
    Desktop().Click(ptBox.x, ptBox.y);
    Desktop().PressKey("a", {"Control_L"});
    Desktop().TypeText("songs");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "CQuickSearch::UpdateDisplay\t4 rows"))
        << "the popup does not offer the catalog's album and the track search";
    (void)SettledScreen();
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "CQuickSearchStoreCategory::Choose\tAlbum Harbour Songs: "))
        << "Enter did not choose the album";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Album: Harbour Songs"))
        << "the chosen album's page did not open";

    // Away from the store the box searches the library again, and the service hears nothing.
    Desktop().Click(x, rcTree.top + kTreeRowHeight * kMusicAudioRow + kTreeRowHeight / 2);
    (void)SettledScreen();
    nMark = ProgramLogMark();
    Desktop().Click(ptBox.x, ptBox.y);
    Desktop().TypeText("tide");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "CSearchBox\tThe view searches for tide"))
        << "the library view was not searched";
    for (const auto& call : m_service.Calls())
        EXPECT_EQ(call.strBody.find(">tide<"), std::string::npos) << "the library's search went to the store";
    PlayBoughtFile();
    EXPECT_TRUE(EndOnDesktop());
    const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), 0);
    EXPECT_EQ(strLog.find(kMusicFirstStartNotice), strLog.rfind(kMusicFirstStartNotice))
        << "the sign-up notice came again when the home page came back";
    EXPECT_EQ(ReadTextFileFrom(GetLogFilePath().ToUtf8(), 0).find("Tide-Secret-9"), std::string::npos)
        << "the password reached the log";
}

TEST_F(DesktopMusicStoreTest, SignUpFromTheAccountMenuRunsTheWizardAndTheServiceGetsTheNewAccount)
{
    m_service.SetAnswer("SearchPopularTracks", PopularTracksAnswer());
    m_service.SetAnswer(
        "GetRetailer",
        "<GetRetailerResponse><GetRetailerResult><RetailerId>MNUS</RetailerId><Name>Calvent</Name>"
        "<SupportedCreditCards><CreditCardTypeInfo><Id>1</Id><Name>Visa</Name><CardNumberLengths><int>16</int>"
        "</CardNumberLengths><CardNumberPrefixes><string>4</string></CardNumberPrefixes></CreditCardTypeInfo>"
        "</SupportedCreditCards><Subscriptions><Subscription><Sku>MONTHLY</Sku><Name>Monthly</Name>"
        "<Description>Every track for {0} a month</Description><Price>9.99</Price></Subscription></Subscriptions>"
        "</GetRetailerResult></GetRetailerResponse>");
    m_service.SetAnswer("CreateUser", "<CreateUserResponse><CreateUserResult>true</CreateUserResult>"
                                      "</CreateUserResponse>");
    // The service knows the account once it is made: its login follows the sign-up.
    m_service.AddUser("ada@example.test", "secret7");
    NameMusicStore();
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"MN_INTERNAL_WS", CWString::FromUtf8(m_service.Url("/Internal.asmx"))));
    }
    CloseSettingsRegistry();
    ASSERT_TRUE(StartOnDesktop());
    size_t nMark = ProgramLogMark();
    OpenMusicStore();
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "CStoreViewHeaderWnd\tAccount button at "))
        << "the store's header has no account button";
    const POINT ptAccount = MusicStorePointAfter(MusicStoreLogAfter(nMark, "Account button at "), "");
    ASSERT_GE(ptAccount.x, 0);
    (void)SettledScreen();

    // The account menu: "Log in...", a separator, "Sign Up...", dropped down below the button.
    const SScreenImage before = SettledScreen();
    Desktop().Click(ptAccount.x + 10, ptAccount.y + 8);
    const RECT rcBelow{ptAccount.x - 200, ptAccount.y + 30, ptAccount.x + 70, ptAccount.y + 120};
    ASSERT_TRUE(WaitForScreen("account-menu", [&](const SScreenImage& screen) {
        long nChanged = 0;
        for (int y = rcBelow.top; y < rcBelow.bottom && y < screen.nHeight; ++y)
            for (int x = std::max(0, static_cast<int>(rcBelow.left)); x < rcBelow.right && x < screen.nWidth; ++x)
                nChanged += (screen.At(x, y) & 0xffffff) != (before.At(x, y) & 0xffffff) ? 1 : 0;
        return nChanged > 4000;
    })) << "the account button showed no menu";
    nMark = ProgramLogMark();
    Desktop().PressKey("Down");
    Desktop().PressKey("Down");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Account command 1001")) << "Sign Up was not chosen";

    std::string strPage = WaitForWizardPage(nMark, "Create Account");
    ASSERT_FALSE(strPage.empty()) << "no sign-up wizard";
    TypeInto(strPage, 501, "Ada");
    TypeInto(strPage, 502, "Lovelace");
    TypeInto(strPage, 503, "ada@example.test");
    TypeInto(strPage, 504, "secret7");
    TypeInto(strPage, 505, "secret7");
    size_t nPageMark = ProgramLogMark();
    ClickNext(nMark, "Create Account");
    strPage = WaitForWizardPage(nPageMark, "Billing Information");
    ASSERT_FALSE(strPage.empty()) << "the wizard did not go on to the billing page";
    const size_t nBillingMark = nPageMark;
    TypeInto(strPage, 601, "1 Main Street");
    TypeInto(strPage, 603, "Springfield");
    TypeInto(strPage, 605, "55401");
    TypeInto(strPage, 610, "123");
    TypeInto(strPage, 611, "555-0100");
    // The card expires in December of this year (the year list starts at this year), which
    // has not passed.
    TypeInto(strPage, 608, "");
    (void)SettledScreen();
    for (int i = 0; i < 9; ++i)
        Desktop().PressKey("Down");
    Desktop().PressKey("Return");
    (void)SettledScreen();
    // A number that fails the card check is refused on its page.
    TypeInto(strPage, 606, "4111111111111112");
    nMark = ProgramLogMark();
    ClickNext(nBillingMark, "Billing Information");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Message box\tInformation: Please enter a credit card number."))
        << "a card number failing the check was not refused";
    (void)SettledScreen();
    Desktop().PressKey("Return");
    (void)SettledScreen();
    EXPECT_TRUE(m_service.CallsOf("CreateUser").empty()) << "a refused page sent the account";

    // The number mended, the check page, then the account is made and signed in.
    TypeInto(strPage, 606, "");
    Desktop().PressKey("End");
    for (int i = 0; i < 16; ++i)
        Desktop().PressKey("BackSpace");
    Desktop().TypeText("4111111111111111");
    nPageMark = ProgramLogMark();
    ClickNext(nBillingMark, "Billing Information");
    ASSERT_FALSE(WaitForWizardPage(nPageMark, "Verify Information and Checkout.").empty())
        << "the mended card did not reach the check page";
    nMark = ProgramLogMark();
    ClickNext(nPageMark, "Verify Information and Checkout.");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Message box\tInformation: Account Created"))
        << "the account was not created";
    (void)SettledScreen();
    Desktop().PressKey("Return");

    const auto aCreated = m_service.CallsOf("CreateUser");
    ASSERT_EQ(aCreated.size(), 1U);
    EXPECT_NE(aCreated[0].strBody.find("ada@example.test"), std::string::npos);
    EXPECT_NE(aCreated[0].strBody.find("4111111111111111"), std::string::npos) << "the new card went with it";
    EXPECT_EQ(m_service.CallsOf("PurchaseDefaultCart").size(), 1U) << "the subscription was not bought";
    EXPECT_FALSE(m_service.LiveSessions().empty()) << "the new account is not signed in";
    EXPECT_TRUE(EndOnDesktop());
    const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), 0);
    EXPECT_EQ(strLog.find("secret7"), std::string::npos) << "the password reached the log";
    EXPECT_EQ(strLog.find("4111111111111111"), std::string::npos) << "the card number reached the log";
}

TEST_F(DesktopMusicStoreTest, ABoughtTrackTheServiceCannotDeliverIsSaidWithItsReferenceKeptAndFetchedAtTheNextStart)
{
    // The service sells the track but has no file for it yet.
    m_service.SetAnswer("SearchPopularTracks", PopularTracksAnswer());
    NameMusicStore();
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_NO_FATAL_FAILURE(OpenMusicStore());
    size_t nMark = ProgramLogMark();
    ASSERT_NO_FATAL_FAILURE(OpenTopTracks());
    ASSERT_NO_FATAL_FAILURE(PayForFirstTrack(nMark));
    ASSERT_TRUE(WaitForProgramLogAfter(
        nMark, "Message box\tInformation: Your purchase of \"Morning Tide\" is complete, but its download failed."))
        << "the charged buyer was not told that the file did not come";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Order reference: O-1")) << "the notice names no reference";
    EXPECT_EQ(m_service.Orders().size(), 1U);
    EXPECT_TRUE(BoughtFile().empty()) << "a file arrived that the service never sent";
    (void)SettledScreen();
    Desktop().PressKey("Return");
    EXPECT_TRUE(EndOnDesktop());

    // The next start names the kept purchase with its reference and fetches it, once the
    // service has the file; it is not bought again.
    m_service.AddMedia("101", kMusicMp3Code, TaggedMp3Bytes("Morning Tide", "Harbour Lights", "Harbour Songs"));
    ASSERT_TRUE(StartOnDesktop());
    nMark = ProgramLogMark();
    const RECT& rcTree = Parts().at("Main Frame - Tree");
    Desktop().Click(rcTree.left + 40, rcTree.top + kTreeRowHeight * kServicesRow + kTreeRowHeight / 2);
    Desktop().PressKey("Right");
    ASSERT_TRUE(WaitForProgramLogAfter(
        nMark, "Message box\tInformation: These purchases are complete, but they could not be downloaded yet"))
        << "the kept purchase was not named at the next start";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Morning Tide (O-1)"));
    (void)SettledScreen();
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXMNDownloadFile::PostProcess\tresult=0"))
        << "the kept purchase was not fetched";
    const std::filesystem::path bought = BoughtFile();
    ASSERT_FALSE(bought.empty()) << "no bought file in the home folder";
    EXPECT_EQ(ReadTagLibValues(bought, "TITLE"), std::vector<std::string>{"Morning Tide"}) << bought;
    EXPECT_EQ(m_service.CallsOf("PurchaseDefaultCart").size(), 1U) << "the kept purchase was paid for again";
    EXPECT_TRUE(EndOnDesktop());
}

TEST_F(DesktopMusicStoreTest, ARightClickOnATopTrackPlaysItsSampleAndAddsItToTheStoresFavorites)
{
    // The first top track has a sample stream besides its MP3.
    std::string strTracks = PopularTracksAnswer();
    strTracks.insert(strTracks.find("</assets>"), std::string("<item><assetCode>") + kMusicSampleCode +
                                                      "</assetCode><indicators><hasSampleStream>true"
                                                      "</hasSampleStream></indicators></item>");
    m_service.SetAnswer("SearchPopularTracks", strTracks);
    m_service.AddMedia("101", kMusicSampleCode, TaggedMp3Bytes("Morning Tide", "Harbour Lights", "Harbour Songs"));
    NameMusicStore();
    SetProgramEnvironment("HALVORA_LOG_MENUS", "1");
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_NO_FATAL_FAILURE(OpenMusicStore());
    size_t nMark = ProgramLogMark();
    ASSERT_NO_FATAL_FAILURE(OpenTopTracks());
    const POINT ptLogged = MusicStorePointAfter(MusicStoreLogAfter(nMark, "Row 1 Buy Button at "), "");
    ASSERT_GE(ptLogged.x, 0) << "the list logged no first row";
    const POINT ptRow{Parts().at("Main Frame - HV View 1").left + 60, ptLogged.y};

    // The row selected first, so that only the menu changes the view.
    nMark = ProgramLogMark();
    Desktop().Click(ptRow.x, ptRow.y);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Status: Morning Tide"));
    const SScreenImage beforeMenu = SettledScreen();
    nMark = ProgramLogMark();
    Desktop().Click(ptRow.x, ptRow.y, 3);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tMenu for 1 files")) << "the right click opened no menu";
    EXPECT_TRUE(WaitForScreen("music-list-menu", [&](const SScreenImage& now) {
        return ShowsPopup(beforeMenu, now, Parts().at("Main Frame - HV View 1"), kMenuSize);
    })) << "no menu on the screen";
    const std::vector<SLoggedMenuItem> aItems = WaitForLoggedMenuLevel(nMark);
    ASSERT_FALSE(aItems.empty()) << "the menu's items were not logged";
    EXPECT_TRUE(std::any_of(aItems.begin(), aItems.end(), [](const SLoggedMenuItem& item) {
        return item.strText == "Play" && item.IsSelectable();
    })) << "the store's menu offers no Play";
    EXPECT_EQ(aItems.back().strText, "Add to Favorites");
    ASSERT_TRUE(aItems.back().IsSelectable());
    (void)SettledScreen();
    Desktop().PressKey("End");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tFavorites of Calvent Halvora: 1 files offered, added"))
        << "Add to Favorites added nothing";
    std::string strFavorites;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(HomePath()))
        if (entry.path().filename() == "Favorites.xml") {
            std::ifstream file(entry.path());
            std::ostringstream text;
            text << file.rdbuf();
            strFavorites = text.str();
        }
    EXPECT_NE(strFavorites.find("<TrackId>101</TrackId>"), std::string::npos) << strFavorites;
    EXPECT_NE(strFavorites.find("Morning Tide"), std::string::npos) << strFavorites;

    // Play, the menu's first item, plays the track's sample as a double click does.
    (void)SettledScreen();
    nMark = ProgramLogMark();
    Desktop().Click(ptRow.x, ptRow.y, 3);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tMenu for 1 files"));
    ASSERT_FALSE(WaitForLoggedMenuLevel(nMark).empty());
    (void)SettledScreen();
    Desktop().PressKey("Home");
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Playing: <XMLFN version=\"1.0\"><Item Name=\"Filename\">" +
                                                  m_service.Url("/media/101/" + std::string(kMusicSampleCode))))
        << "Play did not play the track's sample stream";
    EXPECT_TRUE(EndOnDesktop());
}

} // namespace
