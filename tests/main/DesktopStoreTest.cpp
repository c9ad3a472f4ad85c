// An online store on the desktop: the product names "CD Baby", with its start page on a
// loopback server of the test, and Audible, which the user hid. CD Baby stands in the tree
// under Services & Plug-ins; a click on it shows the store's place with the page the engine
// drew, a link on the page leads on and Back comes back; "/Protocol" with "ShowStore/" opens
// the same place. A store whose host answers nothing says so in its place, and the window
// keeps answering the user meanwhile. On the retailer's MP3 store a "full.mp3" link becomes a
// download into the library, and a store command on its remote page changes nothing, as the page
// reaches no automation object either. The header's Favorites button shows the store's
// favorites, whose first row bookmarks the page into "Favorites.xml" for the next start.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "DesktopTest.h"
#include "store/framework/StoreLink.h"
#include "support/HttpTestServer.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "system/folders/Folders.h"
#include "system/log/DebugLog.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kStorePageColour = 0x2a7fd4;
constexpr uint32_t kNextPageColour = 0xd4602a;
constexpr char kStoreServices[] = "Children of Services & Plug-ins: Scheduler, Downloads, CD Baby";
constexpr int kStoreRow = kServicesRow + 3;

std::string ColourPage(uint32_t nColour, const std::string& strBody)
{
    char szColour[8];
    std::snprintf(szColour, sizeof szColour, "%06x", nColour);
    return std::string("<!DOCTYPE html><html><head><title>Store</title></head><body style=\"margin:0;background:#") +
           szColour + "\">" + strBody + "</body></html>";
}

class DesktopStoreTest : public CDesktopTest {
protected:
    // The product names Audible too, which the user has hidden: the tree leaves it out.
    void NameStore(const std::string& strStartPage)
    {
        SetProgramEnvironment("HALVORA_PRODUCT_VALUES", "/*/Stores=Audible;CD Baby\n/*/Strings/37=" + strStartPage);
        {
            CSettingsKey properties;
            ASSERT_TRUE(properties.Open(u"Properties", kSettingsCreate));
            ASSERT_TRUE(properties.WriteString(u"Hidden Stores", u"audible"));
        }
        CloseSettingsRegistry();
    }

    // Opens Services & Plug-ins in the tree and clicks CD Baby, its last place.
    bool ClickStoreInTree()
    {
        const RECT& rcTree = Parts().at("Main Frame - Tree");
        const int x = rcTree.left + 40;
        const size_t nMark = ProgramLogMark();
        Desktop().Click(x, rcTree.top + kTreeRowHeight * kServicesRow + kTreeRowHeight / 2);
        Desktop().PressKey("Right");
        if (!WaitForProgramLogAfter(nMark, kStoreServices))
            return false;
        // The new rows are where the click goes once they are drawn.
        (void)SettledScreen();
        Desktop().Click(x, rcTree.top + kTreeRowHeight * kStoreRow + kTreeRowHeight / 2);
        return true;
    }

    CHttpTestServer m_server;
};

TEST_F(DesktopStoreTest, AClickOnTheStoreInTheTreeShowsItsPageAndBackReturnsFromALinkedPage)
{
    m_server.SetAnswer("/next.html", ColourPage(kNextPageColour, "<p>Next</p>"), "Content-Type: text/html\r\n");
    m_server.SetAnswer("/start.html",
                       ColourPage(kStorePageColour, "<a href=\"/next.html\" style=\"display:block;width:100%;"
                                                    "height:600px\">&nbsp;</a>"),
                       "Content-Type: text/html\r\n");
    NameStore(m_server.Url("/start.html"));
    ASSERT_TRUE(StartOnDesktop());

    ASSERT_TRUE(ClickStoreInTree()) << "the tree lists no CD Baby under Services & Plug-ins";
    ASSERT_TRUE(WaitForProgramLog("VXStoreView::Initialize\tStore CD Baby")) << "the click opened no store view";
    const RECT rcView = Parts().at("Main Frame - HV View 1");
    const RECT rcPage{rcView.left, rcView.top + (rcView.bottom - rcView.top) / 2, rcView.right, rcView.bottom};
    const auto fnShows = [&rcPage](uint32_t nColour) {
        return [&rcPage, nColour](const SScreenImage& screen) { return screen.ShareOfColour(rcPage, nColour) > 0.6; };
    };
    EXPECT_TRUE(WaitForScreen("start-page", fnShows(kStorePageColour))) << "the store's page is not on the screen";
    EXPECT_EQ(m_server.GetLastRequest().strPath, "/start.html");

    Desktop().Click((rcPage.left + rcPage.right) / 2, (rcPage.top + rcPage.bottom) / 2);
    EXPECT_TRUE(WaitForScreen("next-page", fnShows(kNextPageColour))) << "the page's link led nowhere";
    Desktop().PressKey("XF86Back");
    EXPECT_TRUE(WaitForScreen("back", fnShows(kStorePageColour))) << "Back did not return to the start page";
    EXPECT_TRUE(EndOnDesktop());
}

TEST_F(DesktopStoreTest, TheProtocolsShowStoreOpensTheStoresPage)
{
    m_server.SetAnswer("/start.html", ColourPage(kStorePageColour, std::string()), "Content-Type: text/html\r\n");
    NameStore(m_server.Url("/start.html"));
    ASSERT_TRUE(StartOnDesktop({"/Protocol", "kelbrin://ShowStore/?Store=cd baby"}));

    EXPECT_TRUE(WaitForProgramLog("Showing store CD Baby")) << "the protocol's store was not shown";
    const RECT& rcView = Parts().at("Main Frame - HV View 1");
    const RECT rcPage{rcView.left, rcView.top + (rcView.bottom - rcView.top) / 2, rcView.right, rcView.bottom};
    EXPECT_TRUE(WaitForScreen("store-page", [&rcPage](const SScreenImage& screen) {
        return screen.ShareOfColour(rcPage, kStorePageColour) > 0.6;
    })) << "the store's page is not on the screen";
    EXPECT_TRUE(EndOnDesktop());
}

TEST_F(DesktopStoreTest, AStoreWhoseHostAnswersNothingSaysSoInItsPlaceAndTheWindowGoesOn)
{
    // A loopback port that is bound but not listening refuses every connection.
    const int nSocket = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(nSocket, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof address;
    ASSERT_EQ(bind(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(nSocket, reinterpret_cast<sockaddr*>(&address), &nLength), 0);
    NameStore("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/start.html");
    ASSERT_TRUE(StartOnDesktop());

    ASSERT_TRUE(ClickStoreInTree()) << "the tree lists no CD Baby under Services & Plug-ins";
    EXPECT_TRUE(WaitForProgramLog("VXStoreView\tUnreachable: http://127.0.0.1:")) << "the view did not see the failure";
    // The view says it in dark text on the window's colour.
    const RECT rcView = Parts().at("Main Frame - HV View 1");
    const RECT rcMiddle{rcView.left, (rcView.top + rcView.bottom) / 2 - 20, rcView.right,
                        (rcView.top + rcView.bottom) / 2 + 20};
    EXPECT_TRUE(WaitForScreen("unreachable", [&rcMiddle](const SScreenImage& screen) {
        int nDark = 0;
        for (int y = rcMiddle.top; y < rcMiddle.bottom; ++y) {
            for (int x = rcMiddle.left; x < rcMiddle.right; ++x)
                nDark += (screen.At(x, y) & 0xffffff) < 0x404040 ? 1 : 0;
        }
        return nDark > 100;
    })) << "the store's place does not say the host cannot be reached";

    const RECT& rcTree = Parts().at("Main Frame - Tree");
    const size_t nMark = ProgramLogMark();
    Desktop().Click(rcTree.left + 40, rcTree.top + kTreeRowHeight + kTreeRowHeight / 2);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Showing Playing Now")) << "the window stopped answering";
    EXPECT_TRUE(EndOnDesktop());
    close(nSocket);
}

// The rectangle of a "<what> at x,y wxh" line the log holds past the mark; empty when none.
RECT LoggedPlace(size_t nMark, const std::string& strWhat)
{
    const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
    const size_t nAt = strLog.rfind(strWhat + " at ");
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    if (nAt == std::string::npos ||
        std::sscanf(strLog.c_str() + nAt + strWhat.size() + 4, "%d,%d %dx%d", &x, &y, &cx, &cy) != 4)
        return RECT{};
    return RECT{x, y, x + cx, y + cy};
}

// The store's "Favorites.xml" below the home folder; empty when there is none.
std::string ReadFavoritesFile(const fs::path& home)
{
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        if (entry.path().filename() == "Favorites.xml" && entry.path().parent_path().filename() == "CD Baby")
            return ReadTextFile(entry.path());
    }
    return std::string();
}

class DesktopStoreFavoritesTest : public DesktopStoreTest {
protected:
    // A click on the header's Favorites button shows the favorites window over the store's page;
    // its place on the screen, or an empty one when it did not show.
    RECT OpenFavoritesWindow(size_t nMarkBeforeStore)
    {
        EXPECT_TRUE(WaitForProgramLogAfter(nMarkBeforeStore, "CStoreViewHeaderWnd\tFavorites button at"));
        // The header may still settle while the page loads: the button's last place counts.
        const SScreenImage before = SettledScreen();
        const RECT rcButton = LoggedPlace(nMarkBeforeStore, "Favorites button");
        const size_t nMark = ProgramLogMark();
        Desktop().Click((rcButton.left + rcButton.right) / 2, (rcButton.top + rcButton.bottom) / 2);
        if (!WaitForProgramLogAfter(nMark, "VXStoreFavoritesWnd\tShown at"))
            return RECT{};
        const RECT rcLogged = LoggedPlace(nMark, "Shown");
        RECT rcShown{};
        const RECT rcWithin{rcLogged.left - 2, rcLogged.top - 2, rcLogged.right + 2, rcLogged.bottom + 2};
        if (!WaitForScreen("favorites", [&](const SScreenImage& now) {
                return ShowsPopup(before, now, rcWithin, SIZE{kFavoritesWidth / 2, 12}, &rcShown);
            }))
            return RECT{};
        return rcLogged;
    }

    static constexpr int kFavoritesWidth = 300;
};

TEST_F(DesktopStoreFavoritesTest, TheFavoritesButtonShowsTheWindowWhoseFirstRowBookmarksThePageAcrossARestart)
{
    m_server.SetAnswer("/start.html", ColourPage(kStorePageColour, std::string()), "Content-Type: text/html\r\n");
    NameStore(m_server.Url("/start.html"));
    const std::string strBookmark = "WebPage: " + m_server.Url("/start.html");
    ASSERT_TRUE(StartOnDesktop());
    size_t nMark = ProgramLogMark();
    ASSERT_TRUE(ClickStoreInTree()) << "the tree lists no CD Baby under Services & Plug-ins";
    const RECT rcView = Parts().at("Main Frame - HV View 1");
    const RECT rcPage{rcView.left, rcView.top + (rcView.bottom - rcView.top) / 2, rcView.right, rcView.bottom};
    ASSERT_TRUE(WaitForScreen("store-page", [&rcPage](const SScreenImage& screen) {
        return screen.ShareOfColour(rcPage, kStorePageColour) > 0.6;
    })) << "the store's page is not on the screen";

    const RECT rcWindow = OpenFavoritesWindow(nMark);
    ASSERT_GT(rcWindow.right, rcWindow.left) << "the Favorites button showed no window";
    // The first row, "Add to Favorites", bookmarks the page shown.
    nMark = ProgramLogMark();
    Desktop().Click(rcWindow.left + 60, rcWindow.top + 9);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreFavorites\tAdd to Favorites: added"));
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreFavoritesWnd\tFilled with 2 favorites"));
    const std::string strFile = ReadFavoritesFile(HomePath());
    EXPECT_NE(strFile.find("<Name>" + strBookmark + "</Name><Type>2</Type>"), std::string::npos) << strFile;
    EXPECT_NE(strFile.find("<Name>" + strBookmark + "</Name><Type>4</Type>"), std::string::npos)
        << "the page shown is no recent page: " << strFile;
    ASSERT_TRUE(EndOnDesktop());

    // After a restart the store's favorites come from the file.
    ASSERT_TRUE(StartOnDesktop());
    nMark = ProgramLogMark();
    ASSERT_TRUE(ClickStoreInTree());
    ASSERT_TRUE(WaitForScreen("store-page-again", [&rcPage](const SScreenImage& screen) {
        return screen.ShareOfColour(rcPage, kStorePageColour) > 0.6;
    }));
    EXPECT_GT(OpenFavoritesWindow(nMark).right, 0) << "the Favorites button showed no window after the restart";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Filled with 2 favorites: " + strBookmark + "; " + strBookmark));

    // Down to the first favorite, Shift+Down takes the second too, and Delete removes both.
    nMark = ProgramLogMark();
    Desktop().PressKey("Down");
    Desktop().PressKey("Down");
    Desktop().PressKey("Down", {"Shift_L"});
    Desktop().PressKey("Delete");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreFavoritesWnd\tFilled with 0 favorites"));
    EXPECT_EQ(ReadFavoritesFile(HomePath()).find("<Item>"), std::string::npos) << ReadFavoritesFile(HomePath());
    EXPECT_TRUE(EndOnDesktop());
}

TEST_F(DesktopStoreFavoritesTest, FavoritesBeyondTheWindowsHeightAreReachedByItsBarAndKeys)
{
    m_server.SetAnswer("/start.html", ColourPage(kStorePageColour, std::string()), "Content-Type: text/html\r\n");
    NameStore(m_server.Url("/start.html"));
    // Fifty bookmarks from an earlier run.
    const fs::path file = fs::path(GetApplicationDataFolder().ToUtf8()) / "Stores" / "CD Baby" / "Favorites.xml";
    fs::create_directories(file.parent_path());
    {
        std::ofstream out(file, std::ios::binary);
        out << "<VXStoreFavorites version=\"1.0\">";
        for (int i = 0; i < 50; ++i) {
            char szName[32];
            std::snprintf(szName, sizeof szName, "Page %02d", i);
            CWString strData;
            VXStoreLink(kStoreLinkWebPage, 0, CWString::FromUtf8(m_server.Url("/") + szName)).Save(strData);
            out << "<Item><Name>WebPage: " << szName << "</Name><Type>2</Type><TrackId></TrackId><Data>"
                << strData.ToUtf8() << "</Data><TimeStamp>0</TimeStamp></Item>";
        }
        out << "</VXStoreFavorites>";
    }
    ASSERT_TRUE(StartOnDesktop());
    const size_t nMark = ProgramLogMark();
    ASSERT_TRUE(ClickStoreInTree());
    const RECT rcView = Parts().at("Main Frame - HV View 1");
    const RECT rcPage{rcView.left, rcView.top + (rcView.bottom - rcView.top) / 2, rcView.right, rcView.bottom};
    ASSERT_TRUE(WaitForScreen("store-page", [&rcPage](const SScreenImage& screen) {
        return screen.ShareOfColour(rcPage, kStorePageColour) > 0.6;
    })) << "the store's page is not on the screen";
    const RECT rcWindow = OpenFavoritesWindow(nMark);
    ASSERT_GT(rcWindow.right, rcWindow.left) << "the Favorites button showed no window";
    EXPECT_LE(rcWindow.bottom - rcWindow.top, 602) << "the window grew with its favorites";
    // The bar stands at the window's right edge, drawn apart from the rows' white.
    const SScreenImage shown = SettledScreen();
    const RECT rcBar{rcWindow.right - 14, rcWindow.top + 30, rcWindow.right - 2, rcWindow.bottom - 30};
    EXPECT_LT(shown.ShareOfColour(rcBar, 0xffffff), 0.5) << "no scroll bar beside rows that do not fit";

    // End goes to the last row, the page shown among the recent pages, far below the window's
    // bottom; Up to the last bookmark, and Delete removes it.
    size_t nKeys = ProgramLogMark();
    Desktop().PressKey("End");
    Desktop().PressKey("Up");
    Desktop().PressKey("Delete");
    ASSERT_TRUE(WaitForProgramLogAfter(nKeys, "VXStoreFavoritesWnd\tFilled with 50 favorites"));
    EXPECT_EQ(ReadFavoritesFile(HomePath()).find("Page 49"), std::string::npos) << "the last bookmark stayed";
    EXPECT_NE(ReadFavoritesFile(HomePath()).find("Page 48"), std::string::npos);
    // A drag of the bar's handle to its bottom shows the last rows: a click on the bottom one
    // opens the page shown.
    Desktop().Drag(POINT{rcWindow.right - 8, rcWindow.top + 30}, POINT{rcWindow.right - 8, rcWindow.bottom + 40}, 1);
    (void)SettledScreen();
    nKeys = ProgramLogMark();
    Desktop().Click(rcWindow.left + 60, rcWindow.bottom - 10);
    EXPECT_TRUE(WaitForProgramLogAfter(nKeys, "VXStoreFavorites\tOpening WebPage: " + m_server.Url("/start.html")))
        << "the bar's bottom does not show the last row";
    EXPECT_TRUE(EndOnDesktop());
}

TEST_F(DesktopStoreTest, TheRetailersFullMp3LinkBecomesADownloadAndItsPagesStoreCommandIsRefused)
{
    constexpr uint32_t kCommandColour = 0x7a2ad4;
    const std::filesystem::path recorded = HomePath() / "Recorded";
    m_server.SetAnswer("/music/Harbour/full.mp3", std::string(4096, 'm'), "Content-Type: audio/mpeg\r\n");
    m_server.SetAnswer("/shop.html",
                       ColourPage(kStorePageColour,
                                  "<a href=\"vxstore://command?type=signup\" style=\"display:block;height:200px;"
                                  "background:#7a2ad4\">&nbsp;</a><a href=\"/music/Harbour/full.mp3\" "
                                  "style=\"display:block;height:300px\">&nbsp;</a><script>try {"
                                  " window.external.RetailerPage(); } catch (e) { document.title = 'No external'; }"
                                  "</script>"),
                       "Content-Type: text/html\r\n");
    SetProgramEnvironment("HALVORA_PRODUCT_VALUES", "/*/Stores=Amazon\n/*/Strings/35=" + m_server.Url("/shop.html"));
    {
        CSettingsKey properties;
        ASSERT_TRUE(properties.Open(u"Properties", kSettingsCreate));
        ASSERT_TRUE(properties.WriteString(u"Amazon - Download Host", u"127.0.0.1"));
        ASSERT_TRUE(
            properties.WriteString(u"File Location - Recorded Location", CWString::FromUtf8(recorded.string() + "/")));
    }
    CloseSettingsRegistry();
    ASSERT_TRUE(StartOnDesktop());

    const RECT& rcTree = Parts().at("Main Frame - Tree");
    const int x = rcTree.left + 40;
    size_t nMark = ProgramLogMark();
    Desktop().Click(x, rcTree.top + kTreeRowHeight * kServicesRow + kTreeRowHeight / 2);
    Desktop().PressKey("Right");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Children of Services & Plug-ins: Scheduler, Downloads, Amazon"));
    (void)SettledScreen();
    Desktop().Click(x, rcTree.top + kTreeRowHeight * kStoreRow + kTreeRowHeight / 2);
    ASSERT_TRUE(WaitForProgramLog("VXStoreView::Initialize\tStore Amazon")) << "the click opened no store view";
    const RECT rcView = Parts().at("Main Frame - HV View 1");
    int nCommandTop = -1;
    ASSERT_TRUE(WaitForScreen("retailer-page", [&](const SScreenImage& screen) {
        for (int y = rcView.top; y < rcView.bottom && nCommandTop < 0; ++y)
            nCommandTop = (screen.At((rcView.left + rcView.right) / 2, y) & 0xffffff) == kCommandColour ? y : -1;
        return nCommandTop > 0;
    })) << "the retailer's page is not on the screen";

    // The remote page reaches no automation object.
    EXPECT_TRUE(WaitForProgramLog("Title: No external")) << "the remote page has a window.external";
    nMark = ProgramLogMark();
    Desktop().Click((rcView.left + rcView.right) / 2, nCommandTop + 20);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "OnBeforeNavigate\tRefused a store command from http://127.0.0.1"))
        << "the remote page's store command was not refused";
    Desktop().Click((rcView.left + rcView.right) / 2, nCommandTop + 200 + 100);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Amazon title full is in the library: " + recorded.string() + "/Amazon/"))
        << "the full.mp3 link did not land in the library";
    EXPECT_EQ(m_server.GetLastRequest().strPath, "/music/Harbour/full.mp3");
    EXPECT_TRUE(EndOnDesktop());
}

TEST_F(DesktopStoreTest, TheAudiobookStoresPreferencesChooseItsDownloadFolderInADialog)
{
    m_server.SetAnswer("/books.html", ColourPage(kStorePageColour, std::string()), "Content-Type: text/html\r\n");
    SetProgramEnvironment("HALVORA_PRODUCT_VALUES", "/*/Stores=Audible\n/*/Strings/36=" + m_server.Url("/books.html"));
    CloseSettingsRegistry();
    ASSERT_TRUE(StartOnDesktop({"/Protocol", "kelbrin://ShowStore/?Store=Audible"}));
    size_t nMark = ProgramLogMark();
    ASSERT_TRUE(WaitForProgramLog("Showing store Audible"));
    ASSERT_TRUE(WaitForProgramLog("CStoreViewHeaderWnd\tAccount button at ")) << "the store's header has no menu";
    const RECT rcButton = LoggedPlace(0, "Account button");
    const SScreenImage before = SettledScreen();
    Desktop().Click((rcButton.left + rcButton.right) / 2, (rcButton.top + rcButton.bottom) / 2);
    ASSERT_TRUE(WaitForScreen("preferences-menu", [&](const SScreenImage& now) {
        const RECT rcBelow{rcButton.left - 300, rcButton.bottom, rcButton.right + 300, rcButton.bottom + 120};
        return ShowsPopup(before, now, rcBelow, SIZE{80, 40});
    })) << "the Preferences button showed no menu";
    nMark = ProgramLogMark();
    Desktop().PressKey("Down");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Account command 1007")) << "the folder item was not chosen";

    // The dialog shows the folder in its field; a name typed at its end is the new folder.
    RECT rcDialog{};
    ASSERT_TRUE(WaitForWindow("folder-dialog", "Select Audible Download Folder", rcDialog));
    Desktop().Click(rcDialog.left + 60, rcDialog.top + 8 + 22 + 11);
    Desktop().PressKey("End");
    Desktop().TypeText("Books");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "AudibleStore\tDownload folder ")) << "OK saved no folder";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "/Audible/Books/")) << "the folder is not the field's";
    EXPECT_TRUE(WaitForScreen("folder-dialog-closed", [](const SScreenImage&) { return true; }));
    RECT rcGone{};
    EXPECT_FALSE(Desktop().FindWindow("Select Audible Download Folder", rcGone)) << "OK left the dialog open";
    EXPECT_TRUE(EndOnDesktop());
}

} // namespace
