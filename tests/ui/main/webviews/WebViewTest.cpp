// The web view's own decisions on navigations, status texts and Back, on a view made under the
// main UI window (the page itself is the engine's: the end-to-end test shows it).

#include <gtest/gtest.h>

#include <vector>

#include "../views/ViewsTestSupport.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "ui/main/webviews/WebView.h"

namespace views_test {
namespace {

class WebViewTest : public CViewsTest {
protected:
    void SetUp() override
    {
        CViewsTest::SetUp();
        SetBrowserAddressPlayer([this](const CWString& strAddress) { m_astrPlayed.push_back(strAddress); });
    }
    void TearDown() override
    {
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
    EXPECT_EQ(kHVQueryDisabled, SendMessageW(spView->GetHwnd(), WM_HVCOMMAND, static_cast<WPARAM>(-kHVCBack), 0));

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
        bool bCancel = false;
        spView->OnBeforeNavigate2(c.pszUrl, CWString(), true, bCancel);
        EXPECT_EQ(bCancel, c.bCancelled) << CWString(c.pszUrl).ToUtf8();
    }
    EXPECT_EQ(m_astrPlayed, std::vector<CWString>{CWString(u"http://radio.example/list.m3u")});

    spView->OnProgressChange(50, 200);
    ASSERT_FALSE(m_host.m_astrStatus.empty());
    EXPECT_NE(m_host.m_astrStatus.back().find(" (25%)..."), std::string::npos);
    spView->OnProgressChange(200, 200);
    EXPECT_EQ(m_host.m_astrStatus.back(), "Ready");
    // The loading text stays until a page's title arrives.
    EXPECT_FALSE(spView->GetLoadingText().IsEmpty());
}

} // namespace
} // namespace views_test
