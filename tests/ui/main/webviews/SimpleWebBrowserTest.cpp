// The embedded browser's default decisions: which addresses are played instead of shown, what
// the status bar shows while pages load, and the control ids of live browsers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "support/HalvoraTest.h"
#include "ui/main/webviews/SimpleWebBrowser.h"

namespace {

// Replaces the player with one that only notes addresses, so the tests can tell what would be
// played without playing anything.
class SimpleWebBrowserTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The lambda holds the fixture's pointer, so it must not stay installed after the test;
        // TearDown puts an empty player in its place.
        SetBrowserAddressPlayer([this](const CWString& strAddress) { m_astrPlayed.push_back(strAddress); });
    }
    void TearDown() override
    {
        SetBrowserAddressPlayer({});
        CHalvoraTest::TearDown();
    }

    std::vector<CWString> m_astrPlayed;
};

TEST_F(SimpleWebBrowserTest, PlaylistAddressesArePlayedByExactSchemeAndExtension)
{
    const struct {
        const char16_t* pszUrl;
        bool bPlayed;
    } aCases[] = {
        {u"http://radio.example/list.m3u", true},
        {u"https://radio.example/list.pls", true},
        {u"ftp://radio.example/list.asx", true},
        {u"d01o://radio.example/list.mpl", true},
        {u"HTTP://radio.example/list.M3U", false},
        {u"http://radio.example/list.M3U", false},
        {u"http://radio.example/page.html", false},
        {u"http://store.halvora.example/track/preview.m3u?id=4", true},
        {u"http://other.example/track/preview.m3u?id=4", false},
        {u"mailto:someone@list.m3u", false},
    };
    for (const auto& c : aCases) {
        // Emptied for each row, so the size check also shows that a played address reaches the
        // player once and a refused one not at all.
        m_astrPlayed.clear();
        EXPECT_EQ(PlayWebAddressIfMedia(c.pszUrl, true), c.bPlayed) << CWString(c.pszUrl).ToUtf8();
        EXPECT_EQ(m_astrPlayed.size(), c.bPlayed ? 1u : 0u);
    }
}

TEST_F(SimpleWebBrowserTest, ALocalMediaFileIsPlayedAndAMissingOrForeignOneShown)
{
    // The blank in the name makes the test cover the way from path to web address and back: the
    // player must receive the plain path again.
    const std::filesystem::path song = HomePath() / "song one.mp3";
    std::ofstream(song) << "x";
    const std::filesystem::path page = HomePath() / "page.html";
    std::ofstream(page) << "<html></html>";
    const CWString strSong = CWString::FromUtf8(song.string());

    EXPECT_TRUE(PlayWebAddressIfMedia(WebAddressOfPath(strSong), true));
    ASSERT_EQ(m_astrPlayed.size(), 1u);
    EXPECT_EQ(m_astrPlayed[0], strSong);
    EXPECT_FALSE(PlayWebAddressIfMedia(WebAddressOfPath(CWString::FromUtf8(page.string())), true));
    // The same name with a further ending does not exist on disk, and so it is left to the
    // browser.
    EXPECT_FALSE(PlayWebAddressIfMedia(WebAddressOfPath(strSong + u".gone"), true));
    // The file exists and was played a moment ago; with false as the second argument it is not.
    EXPECT_FALSE(PlayWebAddressIfMedia(WebAddressOfPath(strSong), false));
}

TEST_F(SimpleWebBrowserTest, ProgressShowsItsPercentUntilTheLoadIsDone)
{
    // 50 of 200 is a quarter, hence 25%.
    EXPECT_NE(BrowserProgressText(50, 200).Find(u" (25%)..."), -1);
    // Reaching the maximum means done and clears the text. A negative progress gives no text
    // either, nor does a maximum of 0, for which no percentage exists.
    EXPECT_TRUE(BrowserProgressText(200, 200).IsEmpty());
    EXPECT_TRUE(BrowserProgressText(-1, 200).IsEmpty());
    EXPECT_TRUE(BrowserProgressText(10, 0).IsEmpty());
}

// The flag chooses between two filters: true is the browser's own, false the view's. Both hide
// empty texts, "Done", web addresses and connection messages, but the view's lets the last two
// rows through.
TEST_F(SimpleWebBrowserTest, StatusTextsThatNameAddressesOrDoneAreNotShown)
{
    const struct {
        const char16_t* pszText;
        bool bDefaultShows;
        bool bViewShows;
    } aCases[] = {
        {u"Loading pictures", true, true},
        {u"", false, false},
        {u"Done", false, false},
        {u"HTTPS://example.com/x", false, false},
        {u"Connecting to site 1.2.3.4", false, false},
        {u"vxstore:buy", false, true},
        {u"Opening page about:blank...", false, true},
    };
    for (const auto& c : aCases) {
        EXPECT_EQ(IsShownBrowserStatusText(c.pszText, true), c.bDefaultShows) << CWString(c.pszText).ToUtf8();
        EXPECT_EQ(IsShownBrowserStatusText(c.pszText, false), c.bViewShows) << CWString(c.pszText).ToUtf8();
    }
}

// An id belongs to a browser only while that browser lives. The lowest free one is handed out, so
// the second browser gets the next number and the first number returns once its browser is
// destroyed.
TEST_F(SimpleWebBrowserTest, ControlIdsStartAt1279AndAFreedIdIsTakenAgain)
{
    auto spFirst = std::make_unique<ZNSimpleWebBrowser>();
    (void)spFirst->CreateControl(VXWndRef(), ZNSimpleWebBrowser::TakeFreeControlId());
    // The first browser is still alive and holds its id, so this one has to get the following id.
    auto spSecond = std::make_unique<ZNSimpleWebBrowser>();
    (void)spSecond->CreateControl(VXWndRef(), ZNSimpleWebBrowser::TakeFreeControlId());
    EXPECT_EQ(spFirst->GetControlId(), kBrowserFirstControlId);
    EXPECT_EQ(spSecond->GetControlId(), kBrowserFirstControlId + 1);
    EXPECT_EQ(ZNSimpleWebBrowser::FromControlId(kBrowserFirstControlId + 1), spSecond.get());
    spFirst.reset();
    EXPECT_EQ(ZNSimpleWebBrowser::TakeFreeControlId(), kBrowserFirstControlId);
    // The id was taken again but no browser has been created with it, so the lookup finds none.
    EXPECT_EQ(ZNSimpleWebBrowser::FromControlId(kBrowserFirstControlId), nullptr);
}

TEST_F(SimpleWebBrowserTest, WithoutAPageBackAndForwardAnswerNoAndTheDefaultSinkComesBack)
{
    ZNSimpleWebBrowser browser;
    EXPECT_FALSE(browser.GoBack());
    EXPECT_FALSE(browser.CanGoBack());
    // Declared after the browser, so it is destroyed first; DestroyBrowser has put the default
    // sink back by then.
    IBrowserEventSink other;
    browser.SetEventSink(&other);
    EXPECT_EQ(browser.GetEventSink(), &other);
    browser.DestroyBrowser();
    EXPECT_EQ(browser.GetEventSink(), browser.GetDefaultSink());
}

} // namespace
