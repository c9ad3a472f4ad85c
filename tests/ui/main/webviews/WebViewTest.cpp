// The web view's own decisions on navigations, status texts and Back, on a view made under the
// main UI window (the page itself is the engine's: the end-to-end test shows it).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "../views/ViewsTestSupport.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/window/Compositor.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/tools/ProductInfo.h"
#include "ui/main/webviews/WebView.h"

namespace views_test {
namespace {

// Runs a web view under the main UI window and calls its event handlers directly, so its decisions
// can be checked without a page having loaded. Addresses the view hands over for playing land in a
// list instead of a player.
class WebViewTest : public CViewsTest {
protected:
    void SetUp() override
    {
        CViewsTest::SetUp();
        SetBrowserAddressPlayer([this](const CWString& strAddress) { m_astrPlayed.push_back(strAddress); });
    }
    void TearDown() override
    {
        // The installed player captures this fixture, so it has to be replaced before the fixture
        // goes away.
        SetBrowserAddressPlayer({});
        CViewsTest::TearDown();
    }

    std::vector<CWString> m_astrPlayed;
};

TEST_F(WebViewTest, PlaylistsArePlayedAndPagesShownAndBackAnswersDisabledBeforeAnyNavigation)
{
    CTestPlaceInfo info(u"Web");
    auto spView = MakeVXWnd<CWebView>(CWString(u"http://127.0.0.1:9/start.html"));
    ASSERT_EQ(1, spView->Create(VXWndRef::FromHwnd(m_hMainUI), &info, 0));
    ASSERT_NE(spView->GetBrowser(), nullptr);
    EXPECT_EQ(spView->GetBrowser()->GetEventSink(), spView.get());
    EXPECT_EQ(spView->GetAddress(), CWString(u"http://127.0.0.1:9/start.html"));
    // The negated command code asks for the state of Back instead of carrying it out.
    EXPECT_EQ(kHVQueryDisabled, SendMessageW(spView->GetHwnd(), WM_HVCOMMAND, static_cast<WPARAM>(-kHVCBack), 0));

    // The second row differs from the first only in letter case, yet it is neither cancelled nor
    // played. Scheme and extension both change there, so the row does not tell which of them
    // decides.
    const struct {
        const char16_t* pszUrl;
        bool bCancelled;
    } aCases[] = {
        {u"http://radio.example/list.m3u", true},
        {u"HTTP://radio.example/list.M3U", false},
        {u"http://radio.example/page.html", false},
        {u"rhap://artist/42", false},
    };
    for (const auto& c : aCases) {
        // Reset for each row, so the cancelled first row cannot leak into the rows that must leave
        // the flag alone.
        bool bCancel = false;
        spView->OnBeforeNavigate2(c.pszUrl, CWString(), true, bCancel);
        EXPECT_EQ(bCancel, c.bCancelled) << CWString(c.pszUrl).ToUtf8();
    }
    // One entry after four navigations: the cancelled address was played once, and the others were
    // not played at all.
    EXPECT_EQ(m_astrPlayed, std::vector<CWString>{CWString(u"http://radio.example/list.m3u")});

    // 50 of 200 is the 25% expected in the status text; reaching 200 of 200 replaces the
    // percentage with the ready text.
    spView->OnProgressChange(50, 200);
    ASSERT_FALSE(m_host.m_astrStatus.empty());
    EXPECT_NE(m_host.m_astrStatus.back().find(" (25%)..."), std::string::npos);
    spView->OnProgressChange(200, 200);
    EXPECT_EQ(m_host.m_astrStatus.back(), "Ready");
    // The loading text stays until a page's title arrives.
    EXPECT_FALSE(spView->GetLoadingText().IsEmpty());
}

// Until the page arrives the view says so in the tools' colours, in a font that fits the view.
TEST_F(WebViewTest, TheLoadingTextFitsTheViewInTheToolsColours)
{
    const auto crBack = static_cast<COLORREF>(GetProductInfoInt(5));
    const auto crText = static_cast<COLORREF>(GetProductInfoInt(10));
    // With equal colours both distances below would be the same and no pixel would ever count as
    // ink.
    ASSERT_NE(crBack, crText) << "the shipped product gives the two colours";
    CTestPlaceInfo info(u"Web");
    auto spView = MakeVXWnd<CWebView>(CWString(u"http://127.0.0.1:9/start.html"));
    ASSERT_EQ(1, spView->Create(VXWndRef::FromHwnd(m_hMainUI), &info, 0));
    // The browser's child window would hide what the view itself paints, and that is what gets
    // measured.
    if (HWND hBrowser = ::GetWindow(spView->GetHwnd(), GW_CHILD))
        ::ShowWindow(hBrowser, SW_HIDE);
    const HWND hTop = ::GetAncestor(spView->GetHwnd(), GA_ROOT);
    // The same text must fit a wide view and a narrow one.
    for (const int nWidth : {600, 150}) {
        ::SetWindowPos(spView->GetHwnd(), HWND_TOP, 0, 0, nWidth, 120, SWP_SHOWWINDOW);
        ::InvalidateRect(spView->GetHwnd(), nullptr, true);
        ::UpdateWindow(spView->GetHwnd());
        Pump();
        // The surface belongs to the top-level window, so view coordinates are shifted by the
        // view's offset in it: a view 10 pixels right of the window's edge has its column 5 at
        // surface column 15.
        POINT ptOrigin{0, 0};
        ::ClientToScreen(spView->GetHwnd(), &ptOrigin);
        RECT rcTop{};
        ::GetWindowRect(hTop, &rcTop);
        const std::shared_ptr<CGdiSurface> spSurface = CCompositor::Get().SurfaceFor(hTop);
        ASSERT_TRUE(spSurface);
        std::lock_guard lock(spSurface->Mutex());
        int nTextPixels = 0;
        int nBackPixels = 0;
        // Without ink these start values would pass both inset checks below, so the count of text
        // pixels has to be checked too.
        int xFirstInk = nWidth;
        int xLastInk = -1;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < nWidth; ++x) {
                const uint32_t nPixel = spSurface->GetPixel(ptOrigin.x - rcTop.left + x, ptOrigin.y - rcTop.top + y);
                // The surface keeps red in the high byte and COLORREF keeps it in the low one, so
                // the channels are repacked before comparing.
                const COLORREF cr = RGB((nPixel >> 16) & 0xFF, (nPixel >> 8) & 0xFF, nPixel & 0xFF);
                // Glyph edges are blended: ink is what lies nearer the text's colour.
                const auto distance = [cr](COLORREF crTo) {
                    return std::abs(GetRValue(cr) - GetRValue(crTo)) + std::abs(GetGValue(cr) - GetGValue(crTo)) +
                           std::abs(GetBValue(cr) - GetBValue(crTo));
                };
                const bool bInk = distance(crText) < distance(crBack);
                nTextPixels += bInk;
                nBackPixels += cr == crBack;
                if (bInk) {
                    xFirstInk = std::min(xFirstInk, x);
                    xLastInk = std::max(xLastInk, x);
                }
            }
        }
        EXPECT_GT(nTextPixels, 20) << nWidth;
        // The view is 120 rows high, so at width 600 more than 60000 of its 72000 pixels must
        // match the background exactly.
        EXPECT_GT(nBackPixels, nWidth * 100) << nWidth << ": the view stands in the tools' background";
        EXPECT_GE(xFirstInk, 10) << nWidth << ": the text keeps its inset";
        // At width 150 the ink must lie within columns 10 to 139.
        EXPECT_LT(xLastInk, nWidth - 10) << nWidth << ": the text fits the view";
    }
}

} // namespace
} // namespace views_test
