// The music store on the desktop: the product names "Calvent Halvora", whose service is a fake
// on a loopback server of the test. The store stands in the tree under Services & Plug-ins; a
// click shows its home page, rendered from the store's template with the service's popular
// tracks, in the engine. A command link of that page opens the top tracks page, whose tracks
// are the store list's rows; a row's Buy button opens the buy menu, whose retailer search opens
// as the store's web page. Back shows the home page again from the navigator's cache, without
// asking the service again.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "DesktopTest.h"
#include "store/config/StoreConfiguration.h"
#include "support/FakeZezudIriService.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "system/log/DebugLog.h"
#include "system/settings/SettingsKey.h"
#include "ui/main/commands/HotKeyHelper.h"

namespace {

constexpr uint32_t kMusicHomeColour = 0x1f5c99;
constexpr uint32_t kMusicMoreColour = 0xd4602a;
constexpr char kMusicStoreServices[] = "Children of Services & Plug-ins: Scheduler, Downloads, Calvent Halvora";
constexpr int kMusicStoreRow = kServicesRow + 3;

std::string PopularTracksAnswer()
{
    std::string strItems;
    const char* const aszNames[] = {"Morning Tide", "Sjøen i kveld", "Drei Lieder"};
    for (int i = 0; i < 3; ++i) {
        const std::string strId = std::to_string(101 + i);
        strItems += "<item><mnetId>" + strId + "</mnetId><title>" + aszNames[i] +
                    "</title><performers><item><name>Harbour Lights</name><mnetId>77</mnetId></item></performers>"
                    "</item>";
    }
    return "<SearchPopularTracksResponse><out><totalResults>3</totalResults><tracks>" + strItems +
           "</tracks></out></SearchPopularTracksResponse>";
}

double MusicShareOfColour(const SScreenImage& screen, const RECT& rc, uint32_t nColour)
{
    long nIn = 0;
    long nAll = 0;
    for (int y = rc.top; y < rc.bottom && y < screen.nHeight; ++y) {
        for (int x = rc.left; x < rc.right && x < screen.nWidth; ++x) {
            ++nAll;
            nIn += (screen.At(x, y) & 0xffffff) == nColour ? 1 : 0;
        }
    }
    return nAll ? static_cast<double>(nIn) / static_cast<double>(nAll) : 0.0;
}

// The first row of the rectangle, from the top, where the colour fills most of the row.
int FirstRowOfColour(const SScreenImage& screen, const RECT& rc, uint32_t nColour)
{
    for (int y = rc.top; y < rc.bottom && y < screen.nHeight; ++y) {
        int nIn = 0;
        for (int x = rc.left; x < rc.right && x < screen.nWidth; ++x)
            nIn += (screen.At(x, y) & 0xffffff) == nColour ? 1 : 0;
        if (nIn * 2 > rc.right - rc.left)
            return y;
    }
    return -1;
}

// The screen point of the last "<what> at x,y" line of the log past the mark.
bool LoggedPointAfter(size_t nMark, const std::string& strWhat, POINT& pt)
{
    const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
    const std::string strKey = strWhat + " at ";
    const size_t nAt = strLog.rfind(strKey);
    if (nAt == std::string::npos)
        return false;
    int x = 0;
    int y = 0;
    if (std::sscanf(strLog.c_str() + nAt + strKey.size(), "%d,%d", &x, &y) != 2)
        return false;
    pt = POINT{x, y};
    return true;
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
        }
        {
            CSettingsKey key;
            ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
            ASSERT_TRUE(key.WriteString(u"Store Search Host - Retailer", CWString::FromUtf8(m_service.Url(""))));
        }
        CloseSettingsRegistry();
    }

    CFakeZezudIriService m_service;
};

TEST_F(DesktopMusicStoreTest, AClickOnTheMusicStoreShowsItsHomePageWithTheServicesTracksAndBackReturnsFromTopTracks)
{
    m_service.SetAnswer("SearchPopularTracks", PopularTracksAnswer());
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
    EXPECT_EQ(m_service.CallsOf("SearchPopularTracks").size(), 1U);

    const RECT rcView = Parts().at("Main Frame - HV View 1");
    int nMoreTop = -1;
    EXPECT_TRUE(WaitForScreen("music-home", [&](const SScreenImage& screen) {
        nMoreTop = FirstRowOfColour(screen, rcView, kMusicMoreColour);
        return MusicShareOfColour(screen, rcView, kMusicHomeColour) > 0.3 && nMoreTop > 0;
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
        return MusicShareOfColour(screen, rcView, kMusicHomeColour) < 0.02;
    })) << "the page still covers the store list";
    POINT ptBuy{};
    ASSERT_TRUE(LoggedPointAfter(nMark, "Row 1 Buy Button", ptBuy)) << "the list has no Buy button";
    // The row selected first, so that only the menu changes the screen.
    Desktop().Click(ptBuy.x - 300, ptBuy.y);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Status: Morning Tide"));
    const SScreenImage beforeMenu = SettledScreen();
    nMark = ProgramLogMark();
    Desktop().Click(ptBuy.x, ptBuy.y);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tBuy menu: Morning Tide"))
        << "the row's Buy button opened no buy menu";
    RECT rcMenu{};
    EXPECT_TRUE(WaitForScreen("music-buy-menu", [&](const SScreenImage& now) {
        return ShowsPopup(beforeMenu, now, MainWindow(), kMenuSize, &rcMenu);
    })) << "no buy menu on the screen";
    // Its first entry: the retailer's CD search for the track's artist.
    Desktop().Click(rcMenu.left + 30, rcMenu.top + 10);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tWeb search 35002: " + m_service.Url("/s/ref=nb_ss_gw")))
        << "the buy menu's search did not open";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Navigate URL - " + m_service.Url("/s/ref=nb_ss_gw")))
        << "the search page was not shown";

    nMark = ProgramLogMark();
    Desktop().PressKey("XF86Back");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Top Tracks: 3 tracks, loaded"))
        << "Back did not return to the top tracks";

    // A second press of the key counts once the program's key-repeat guard has passed.
    std::this_thread::sleep_for(std::chrono::milliseconds(kHotKeyAntiRepeatMs * 2));
    nMark = ProgramLogMark();
    Desktop().PressKey("XF86Back");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Home: 3 tracks, loaded"))
        << "Back did not return to the home page";
    EXPECT_EQ(m_service.CallsOf("SearchPopularTracks").size(), 2U) << "the cached home page was loaded again";
    EXPECT_TRUE(EndOnDesktop());
}

} // namespace
