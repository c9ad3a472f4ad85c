// The web-media site handlers: the list's order and settings, and the recognisers on pages a
// loopback server serves in the sites' forms. What a handler finds goes to a recording fake of
// the media ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/webmedia/PageText.h"
#include "media/webmedia/SiteHandlers.h"
#include "media/webmedia/WebMediaHandler.h"
#include "media/webmedia/WebMediaInstall.h"
#include "media/webmedia/WebMediaPlugin.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"

namespace fs = std::filesystem;

namespace {

// One recorded AddWebMediaToLibrary call, with its strings turned to UTF-8 so that tests can
// compare them with plain literals. The member order matters: the recording fake fills the struct
// by position.
struct SMediaCall {
    int nAction;
    std::string strUrl;
    std::string strName;
    std::string strMediaType;
    std::string strFileType;
};

// Keeps what the handlers hand over, in the order of the calls, and answers with values a test can
// set. The vectors grow through the whole test, so a test either indexes them by call number or
// clears them between cases. The media info array is not recorded.
class CRecordingEnds final : public IWebMediaEnds {
public:
    int AddWebMediaToLibrary(int nAction, const CWString& strMediaUrl, const CWString& strName,
                             const CWString& strMediaType, const CWString& strFileType, const CMediaInfoArray*) override
    {
        aMedia.push_back(
            {nAction, strMediaUrl.ToUtf8(), strName.ToUtf8(), strMediaType.ToUtf8(), strFileType.ToUtf8()});
        // The answer is 1 unless a test sets nAnswer. With 0 the add is still recorded, but the
        // link is expected to stay with the browser.
        return nAnswer;
    }
    bool HandleStreamLink(int, CWebMediaPlugin& handler, const CWString& strLink, const CWString& strCaption,
                          bool bForce) override
    {
        // The handler's name stands in front of the link, so one string comparison checks both who
        // offered it and what was offered.
        astrStreams.push_back(handler.GetName().ToUtf8() + " " + strLink.ToUtf8());
        strLastCaption = strCaption.ToUtf8();
        bLastForced = bForce;
        // An offered address that is no stream link is recorded too, but reported as not taken.
        return IsStreamLink(strLink);
    }
    void CopyTextToClipboard(const CWString& strText) override { strClipboard = strText.ToUtf8(); }
    CWString GetBrowserDocumentHtml() override { return CWString(); }

    std::vector<SMediaCall> aMedia;
    std::vector<std::string> astrStreams;
    std::string strClipboard;
    std::string strLastCaption;
    bool bLastForced = false;
    int nAnswer = 1;
};

// googletest builds a new fixture object for each test, so the server's answers and the recorded
// calls start empty each time, while the preferences key is opened and closed around each test.
class WebMediaHandlersTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // A fatal failure here skips the test body, so no test runs without its settings, but
        // TearDown still runs.
        ASSERT_TRUE(OpenPreferencesKey());
        // The sites' services are the loopback server.
        for (const char16_t* pszKey : {u"YouTube", u"Google Video", u"Nolk05"})
            (void)g_PreferencesKey.WriteString(kWebMediaSiteAddressSetting + CWString(pszKey),
                                               CWString::FromUtf8(m_server.Url("")));
    }
    void TearDown() override
    {
        // The probe is set through a free function and so outlives the test that set it. A test's
        // lambda may capture its locals by reference, so it must be gone before the next test
        // begins.
        SetWebMediaStreamProbe({});
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }

    std::string Url(const std::string& strPath) const { return m_server.Url(strPath); }
    CWString WUrl(const std::string& strPath) const { return CWString::FromUtf8(m_server.Url(strPath)); }

    // Returns whether the list took the link. strTarget receives the address to visit instead,
    // when a handler rewrites the link.
    bool Link(CWebMediaPluginList& list, const std::string& strLink, CWString& strTarget)
    {
        return list.HandleLink(CWString::FromUtf8(strLink), strTarget, nullptr);
    }

    CHttpTestServer m_server;
    // The lists are given this object's address. They are locals of the test bodies, so they are
    // destroyed before it.
    CRecordingEnds m_ends;
};

TEST_F(WebMediaHandlersTest, TheListHoldsTheStartPagesTheSitesAndTheUsersSitesInOrder)
{
    (void)g_PreferencesKey.WriteString(kWebMediaPluginNamesSetting, u"My Radio||Other");
    // The names are written before the list is built, because the constructor is what reads them.
    // The empty part between the two bars of "My Radio||Other" must give no entry of its own.
    CWebMediaPluginList list(&m_ends);
    const std::vector<std::string> astrExpected = {
        "Google Video",   "YouTube",       "Netflix",   "Charter Communications",
        "Nolk05",         "Google Images", "SHOUTcast", "SomaFM",
        "PublicRadioFan", "Icecast",       "Radiotime", "Digitally Imported",
        "Sky.FM",         "Internode",     "My Radio",  "Other"};
    // Three start pages come before the named sites: 3 + 16 = 19 entries, two of them the user's.
    ASSERT_EQ(list.GetCount(), 3 + static_cast<int>(astrExpected.size()));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A start page's index is also its media kind, which is why other tests reach the audio
        // page with GetAt(0).
        EXPECT_EQ(list.GetAt(i)->GetMediaKind(), i);
        // A start page cannot be disabled.
        list.GetAt(i)->SetEnabled(0);
        EXPECT_EQ(list.GetAt(i)->IsEnabled(), 1);
    }
    for (size_t i = 0; i < astrExpected.size(); ++i)
        EXPECT_EQ(list.GetAt(3 + static_cast<int>(i))->GetName().ToUtf8(), astrExpected[i]);
    // The three start pages and 14 sites make 17; the two user sites do not count as built in.
    EXPECT_EQ(list.GetBuiltInCount(), 17);
    // Nothing in this test sets a flag for Netflix, so this is its default.
    EXPECT_EQ(list.FindByName(u"Netflix")->IsEnabled(), 0);
    EXPECT_EQ(list.FindByName(u"Nolk05")->GetHomePage().ToUtf8(), "about:blank");
    // The lookup respects case: "youtube" does not find "YouTube".
    EXPECT_EQ(list.FindByName(u"youtube"), nullptr);
}

TEST_F(WebMediaHandlersTest, EnabledFlagsAndUserSitesAreKeptAcrossRestarts)
{
    {
        // This list ends with its block, before the second one is built. That plays the restart:
        // what the second list knows of the changes must come from the preferences.
        CWebMediaPluginList list(&m_ends);
        list.FindByName(u"YouTube")->SetEnabled(0);
        ASSERT_NE(list.AddUserSite(u"My Radio", u"http://radio.example/", kWebMediaAudio), nullptr);
        ASSERT_NE(list.AddUserSite(u"Pictures", CWString(), kWebMediaImage), nullptr);
        // A name already in use is refused with null, and the stored names checked below show no
        // second "My Radio".
        EXPECT_EQ(list.AddUserSite(u"My Radio", u"http://other.example/", kWebMediaAudio), nullptr);
    }
    // The default passed here is 1, so reading 0 proves that the flag was really written.
    EXPECT_EQ(g_PreferencesKey.ReadInt(u"Web Media - Plugin Enabled - YouTube", 1), 0);
    EXPECT_EQ(g_PreferencesKey.ReadString(kWebMediaPluginNamesSetting).ToUtf8(), "My Radio|Pictures");
    // The kind's data page is the home page of a site that has none of its own.
    const fs::path data = fs::path(GetApplicationDataFolder().ToUtf8()) / "Data/Custom Resources/Web Media";
    fs::create_directories(data);
    // The temporary stream closes at the end of this statement, so the page is on disk before the
    // second list is built.
    std::ofstream(data / "index-image.html") << "<html></html>";
    CWebMediaPluginList list(&m_ends);
    EXPECT_EQ(list.FindByName(u"YouTube")->IsEnabled(), 0);
    EXPECT_EQ(list.FindByName(u"My Radio")->GetHomePage().ToUtf8(), "http://radio.example/");
    EXPECT_EQ(list.FindByName(u"My Radio")->GetMediaKind(), kWebMediaAudio);
    EXPECT_EQ(list.FindByName(u"Pictures")->GetMediaKind(), kWebMediaImage);
    // "Pictures" was added with an empty home page, so its address must lead to the file planted
    // above, chosen by its image kind.
    EXPECT_NE(list.FindByName(u"Pictures")->GetHomePage().Find(u"index-image.html"), -1);
    EXPECT_TRUE(list.RenameUserSite(u"Pictures", u"Photos"));
    EXPECT_TRUE(list.RemoveUserSite(u"My Radio"));
    // After the rename and the removal just the renamed site is left, under its new name.
    EXPECT_EQ(list.GetUserNames(), std::vector<CWString>{u"Photos"});
}

TEST_F(WebMediaHandlersTest, AVideoPageGivesItsStreamTitleAndType)
{
    m_server.SetAnswer("/watch",
                       "<html><head><title>YouTube - A Test &amp; Video</title></head><body><script>"
                       "var swfArgs = {\"video_id\": \"abc123\", \"t\": \"tok%2b9\"};</script></body></html>",
                       "Content-Type: text/html\r\n");
    m_server.SetAnswer("/videohosted", "<title>Hosted Clip - Google Video</title>video_id:'gid7', t:'gt'",
                       "Content-Type: text/html\r\n");
    m_server.SetAnswer("/plain", "<title>No Video</title><p>Nothing to see</p>", "Content-Type: text/html\r\n");
    std::vector<std::string> astrProbed;
    bool bFirstOpens = true;
    // The probe decides which stream addresses open. While bFirstOpens is true every address does;
    // afterwards just those with "fmt=6" do. It captures by reference, so changing the flag later
    // changes the installed probe without setting it again.
    SetWebMediaStreamProbe([&](const CWString& strUrl, int nTimeout) {
        EXPECT_EQ(nTimeout, 5000);
        astrProbed.push_back(strUrl.ToUtf8());
        return bFirstOpens || strUrl.Find(u"fmt=6") >= 0;
    });
    CWebMediaPluginList list(&m_ends);
    CWString strTarget;
    ASSERT_TRUE(Link(list, Url("/watch?v=abc123"), strTarget));
    ASSERT_EQ(m_ends.aMedia.size(), 1u);
    EXPECT_EQ(m_ends.aMedia[0].nAction, kWebMediaAsk);
    // The title loses the site's name, "YouTube - " in front here and " - Google Video" at the end
    // for the hosted page below, and its "&amp;" is decoded.
    EXPECT_EQ(m_ends.aMedia[0].strName, "A Test & Video");
    EXPECT_EQ(m_ends.aMedia[0].strMediaType, "Video");
    EXPECT_EQ(m_ends.aMedia[0].strFileType, "mp4");
    // Both the id and the "t" value come from the page's script. The value goes into the address
    // as written: its "%2b" is neither decoded nor encoded again. With every address opening,
    // fmt=22 is chosen, so it comes before fmt=6.
    EXPECT_EQ(m_ends.aMedia[0].strUrl, Url("/get_video?video_id=abc123&t=tok%2b9&fmt=22"));

    // Only the lower variant opens: an "flv" file from it.
    bFirstOpens = false;
    ASSERT_TRUE(Link(list, Url("/watch?v=abc123"), strTarget));
    EXPECT_EQ(m_ends.aMedia[1].strFileType, "flv");
    EXPECT_EQ(m_ends.aMedia[1].strUrl, Url("/get_video?video_id=abc123&t=tok%2b9&fmt=6"));

    // A search's "docid=" link reads the hosting page of that id (the video handler knows both).
    ASSERT_TRUE(Link(list, "http://video.example/videoplay%3Fdocid%3D42%26hl%3Den", strTarget));
    // The link's query is percent-encoded: "%3F", "%3D" and "%26" stand for "?", "=" and "&", so
    // the id is 42 and "hl" is not part of it. The request reaches the loopback server although
    // the link names another host, because SetUp points the site's address there.
    EXPECT_EQ(m_server.GetLastRequest().strPath, "/videohosted");
    EXPECT_EQ(m_ends.aMedia[2].strName, "Hosted Clip");
    // The id is the page's "gid7", not the 42 of the link. The probe still refuses fmt=22, so
    // fmt=6 is used again.
    EXPECT_EQ(m_ends.aMedia[2].strUrl, Url("/get_video?video_id=gid7&t=gt&fmt=6"));

    // A page without an id gives nothing: the link navigates.
    const size_t nBefore = m_ends.aMedia.size();
    EXPECT_FALSE(Link(list, Url("/plain?cthru?x"), strTarget));
    // The three links before have each left a call in the recorder, so the count is compared with
    // the one taken just before, not with zero.
    EXPECT_EQ(m_ends.aMedia.size(), nBefore);
}

TEST_F(WebMediaHandlersTest, AnAnsweredShowThePageLeavesTheLinkToTheBrowser)
{
    m_server.SetAnswer("/watch", "<title>Clip</title>\"video_id\": \"v1\"", "Content-Type: text/html\r\n");
    // No variant opens, so the handler is expected to fall back to an address without "fmt" and to
    // the "flv" type.
    SetWebMediaStreamProbe([](const CWString&, int) { return false; });
    m_ends.nAnswer = 0;
    CWebMediaPluginList list(&m_ends);
    CWString strTarget;
    // The media was offered once and the answer was 0, so the list reports the link as not taken
    // even though a video was found.
    EXPECT_FALSE(Link(list, Url("/watch?v=v1"), strTarget));
    ASSERT_EQ(m_ends.aMedia.size(), 1u);
    EXPECT_EQ(m_ends.aMedia[0].strFileType, "flv");
    // The page has no "t" value, so that part is left out of the address instead of being sent
    // empty.
    EXPECT_EQ(m_ends.aMedia[0].strUrl, Url("/get_video?video_id=v1"));
}

TEST_F(WebMediaHandlersTest, ImageLinksAndGalleryPagesGiveTheirImages)
{
    // One link and what it should give. Where bTaken is false the strings stay empty and are not
    // compared.
    struct SCase {
        std::string strLink;
        bool bTaken;
        std::string strUrl;
        std::string strName;
        std::string strFileType;
        const char* pszWhy;
    };
    // The image address is the "imgurl" value up to the next "&", decoded, so "a%20b" becomes "a
    // b"; its file name "sunset.png" gives the name and the type. For the slide, the 12 of
    // "bigslide12.html" leads to "orig12.jpg" in the same folder, and the folder and number make
    // the name "Holiday 12".
    const SCase aCases[] = {
        {"http://images.example/imgres?imgurl=http://pics.example/a%20b/sunset.png&imgrefurl=x", true,
         "http://pics.example/a b/sunset.png", "sunset", "png", "an image result"},
        {"http://images.example/imgres?imgurl=http://pics.example/raw&frame=1", false, "", "", "", "a framed result"},
        {Url("/gallery/Holiday/bigslide12.html"), true, Url("/gallery/Holiday/orig12.jpg"), "Holiday 12", "jpg",
         "a gallery slide"},
        {Url("/gallery/Holiday/slide12.html"), false, "", "", "", "a gallery page that is no slide"},
    };
    CWebMediaPluginList list(&m_ends);
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pszWhy);
        // The recorder is shared by all cases; without this the count and the first entry would
        // belong to an earlier case.
        m_ends.aMedia.clear();
        CWString strTarget;
        EXPECT_EQ(Link(list, c.strLink, strTarget), c.bTaken);
        if (!c.bTaken) {
            EXPECT_TRUE(m_ends.aMedia.empty());
            continue;
        }
        ASSERT_EQ(m_ends.aMedia.size(), 1u);
        EXPECT_EQ(m_ends.aMedia[0].strUrl, c.strUrl);
        EXPECT_EQ(m_ends.aMedia[0].strName, c.strName);
        EXPECT_EQ(m_ends.aMedia[0].strMediaType, "Image");
        EXPECT_EQ(m_ends.aMedia[0].strFileType, c.strFileType);
    }
}

TEST_F(WebMediaHandlersTest, RadioLinksGoToTheStreamEndAndRadioGuidePlayersAreRewrittenOnce)
{
    m_server.SetAnswer("/radiotime/station", "<a href='http://streams.example/live.pls'>Listen</a>",
                       "Content-Type: text/html\r\n");
    CWebMediaPluginList list(&m_ends);
    CWString strTarget;
    EXPECT_TRUE(Link(list, "http://guide.example/RTPlayer.aspx?StationId=123", strTarget));
    // The mark is appended directly to the address, without a separator. The link counts as taken
    // because the browser is to go to strTarget instead.
    EXPECT_EQ(strTarget.ToUtf8(), "http://guide.example/RTPlayer.aspx?StationId=123IgnoreStreams=1");
    EXPECT_TRUE(m_ends.astrStreams.empty());
    // The second visit is the player page itself.
    strTarget.Empty();
    // An address that already carries the mark is left alone, with no new target. Otherwise each
    // visit would be rewritten again and the player page would never load.
    EXPECT_FALSE(Link(list, "http://guide.example/RTPlayer.aspx?StationId=123IgnoreStreams=1", strTarget));
    EXPECT_TRUE(strTarget.IsEmpty());

    // A radio guide's page is read for its stream link; the first start page (audio) takes it.
    m_ends.astrStreams.clear();
    EXPECT_TRUE(Link(list, Url("/radiotime/station"), strTarget));
    // Fatal, because the next line reads the first entry.
    ASSERT_FALSE(m_ends.astrStreams.empty());
    EXPECT_EQ(m_ends.astrStreams[0], list.GetAt(0)->GetName().ToUtf8() + " http://streams.example/live.pls");
}

TEST_F(WebMediaHandlersTest, StreamLinksAreFoundInPageTextsAndRecognisedByTheirForm)
{
    struct SCase {
        const char* pszText;
        const char* pszLink;
    };
    // A ".pls" link wins over an ".m3u" link that stands before it. The ending matches in either
    // case, and the link is returned as written. A relative address gives nothing, and an "mms:"
    // address counts only when a quote ends it.
    const SCase aFound[] = {
        {"<a href=\"http://a.example/x.m3u\">m</a><a href=\"http://a.example/y.pls\">p</a>", "http://a.example/y.pls"},
        {"<a href='http://a.example/radio.PLS'>", "http://a.example/radio.PLS"},
        {"<a href=\"/relative/radio.pls\">", ""},
        {"<embed src=\"mms://media.example/live\" />", "mms://media.example/live"},
        {"mms://media.example/live and no quote", ""},
    };
    for (const SCase& c : aFound) {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(FindStreamLinkInText(CWString::FromUtf8(c.pszText)).ToUtf8(), c.pszLink);
    }
    struct SLink {
        const char16_t* pszLink;
        bool bStream;
    };
    const SLink aLinks[] = {
        {u"http://192.168.1.20:8000", true},    {u"192.168.1.20:8000", true},
        {u"http://radio.example:8000", false},  {u"http://1.2.3:80", false},
        {u"http://a.example/b.asx", true},      {u"MMS://a.example/live", true},
        {u"http://a.example/page.html", false}, {u"file:///home/u/list.m3u", false},
        {u"/home/u/list.pls", false},
    };
    for (const SLink& l : aLinks) {
        SCOPED_TRACE(CWString(l.pszLink).ToUtf8());
        EXPECT_EQ(IsStreamLink(l.pszLink), l.bStream);
    }
}

TEST_F(WebMediaHandlersTest, ThePlayerPageIsAskedAsItsBrowserAndItsFirstStreamPlays)
{
    // The first entry of "streams" has no "url", so it must be skipped: the first stream is the
    // first one with an address, one.wmv.
    m_server.SetAnswer("/WatchNowPlayer",
                       "{\"title\":\"x\",\"streams\":[{\"bitrate\":1},{\"url\":\"http://cdn.example/one.wmv\"},"
                       "{\"url\":\"http://cdn.example/two.wmv\"}]}",
                       "Content-Type: application/json\r\n");
    CWebMediaPluginList list(&m_ends);
    CWString strTarget;
    ASSERT_TRUE(Link(list, Url("/WatchNowPlayer?movieid=7"), strTarget));
    EXPECT_EQ(m_server.GetLastRequest().headers["user_agent"], CWString(kWebMediaPlayerUserAgent).ToUtf8());
    ASSERT_EQ(m_ends.aMedia.size(), 1u);
    // The stream is to play at once, while the video pages above ask first. The name is a fixed
    // one, not the "title" of the answer.
    EXPECT_EQ(m_ends.aMedia[0].nAction, kWebMediaPlay);
    EXPECT_EQ(m_ends.aMedia[0].strUrl, "http://cdn.example/one.wmv");
    EXPECT_EQ(m_ends.aMedia[0].strName, "Netflix Movie");
    EXPECT_EQ(m_ends.aMedia[0].strFileType, "wmv");
    EXPECT_EQ(m_ends.strClipboard, "http://cdn.example/one.wmv");
}

TEST_F(WebMediaHandlersTest, TheCableSiteHandlerIsOffWithoutItsApiUser)
{
    // The answer is a form-encoded text: "videoURL" gives the address, and the "+" in
    // "videoHeadline" becomes a space in the name.
    m_server.SetAnswer("/player", "videoURL=http://cdn.example/v.flv&videoHeadline=Local+News&x=1",
                       "Content-Type: text/plain\r\n");
    (void)g_PreferencesKey.WriteString(kWebMediaSiteAddressSetting + CWString(u"Charter Communications Player"),
                                       CWString::FromUtf8(m_server.Url("")));
    (void)g_PreferencesKey.WriteString(kWebMediaSiteAddressSetting + CWString(u"Charter Communications Content"),
                                       u"http://content.example");
    // The service answers on the loopback server, which is set as the player's address. The
    // content address is a different host and shows up only in the resulting media address.
    m_server.SetAnswer("/files/video/flashapi.php", "<answer><token>T0K</token></answer>",
                       "Content-Type: text/xml\r\n");
    CWebMediaPluginList list(&m_ends);
    CWebMediaPlugin* pCable = list.FindByName(u"Charter Communications");
    ASSERT_NE(pCable, nullptr);
    // 2 is the result while the API user setting is missing; the same call gives 1 below, once
    // media has been handed over.
    EXPECT_EQ(pCable->HandleContent(WUrl("/player")), 2);
    EXPECT_FALSE(pCable->HandlePage(u"http://site.example/#vpc_video_container", u"flpl_vid_play(99)"));
    EXPECT_TRUE(m_ends.aMedia.empty());

    (void)g_PreferencesKey.WriteString(kWebMediaCharterTokenSetting, u"user-token.");
    // The handler is the same object as before, so the setting takes effect without building the
    // list again.
    EXPECT_EQ(pCable->HandleContent(WUrl("/player")), 1);
    ASSERT_EQ(m_ends.aMedia.size(), 1u);
    EXPECT_EQ(m_ends.aMedia[0].strUrl, "http://cdn.example/v.flv");
    EXPECT_EQ(m_ends.aMedia[0].strName, "Local News");
    // The play call is found in the middle of other text. The value from the service's XML answer,
    // T0K, then completes the content address.
    EXPECT_TRUE(pCable->HandlePage(u"http://site.example/#vpc_video_container", u"x flpl_vid_play(99) y"));
    ASSERT_EQ(m_ends.aMedia.size(), 2u);
    EXPECT_EQ(m_ends.aMedia[1].strUrl, "http://content.example/video/flashload.php?token=T0K");
    EXPECT_EQ(m_ends.aMedia[1].strName, "Charter Communications Video");
}

TEST_F(WebMediaHandlersTest, WhatTheMenusChangeIsKeptAcrossRestarts)
{
    {
        CWebMediaPluginList list(&m_ends);
        (void)list.AddUserSite(u"Old Radio", u"http://old.example/", kWebMediaAudio);
        SWebMediaSites sites;
        FillWebMediaMenuSites(list, sites);
        // The sites begin at entry 1, so with 17 built-in handlers, 3 of them start pages, entries
        // 1 to 14 are the built-in sites and the user's begin at 1 + 17 - 3 = 15.
        ASSERT_EQ(sites.nFirstUser, 1 + list.GetBuiltInCount() - kWebMediaStartPages);
        ASSERT_EQ(sites.aEntries[1].strName.ToUtf8(), "Google Video");
        EXPECT_EQ(sites.aEntries.back().strName.ToUtf8(), "Old Radio");
        // The user turns YouTube off, renames the old site and adds another.
        sites.aEntries[2].bEnabled = false;
        sites.aEntries.back().strName = u"Classic Radio";
        // The names follow the order of the user's entries, so the renamed site stays first and
        // the new one, appended below, comes second. A change to one must be made to the other
        // too.
        sites.astrUserNames = {u"Classic Radio", u"Pictures"};
        sites.aEntries.push_back(SWebMediaSite{u"Pictures", u"http://pictures.example/", kWebMediaImage, true});
        // Applying must also store the changes: this list ends with the block, and the checks
        // below use a new one.
        ApplyWebMediaMenuSites(sites, list);
    }
    CWebMediaPluginList list(&m_ends);
    EXPECT_EQ(list.FindByName(u"YouTube")->IsEnabled(), 0);
    EXPECT_EQ(list.GetUserNames(), (std::vector<CWString>{u"Classic Radio", u"Pictures"}));
    // The old name is gone, so the site was renamed and not added a second time.
    EXPECT_EQ(list.FindByName(u"Old Radio"), nullptr);
    EXPECT_EQ(list.FindByName(u"Pictures")->GetHomePage().ToUtf8(), "http://pictures.example/");
    EXPECT_EQ(list.FindByName(u"Pictures")->GetMediaKind(), kWebMediaImage);
}

} // namespace

TEST_F(WebMediaHandlersTest, OpenUrlOffersAnyAddressToTheAudioSiteUnderItsTitle)
{
    CWebMediaPluginList list(&m_ends);
    // The handler works on the same list and ends as the test, so the offer shows up in m_ends.
    // The caption and the force flag must arrive there unchanged.
    EXPECT_TRUE(CWebMediaHandler(list, m_ends).Open(u"http://streams.example/live.pls", u"Open URL", true));
    ASSERT_EQ(m_ends.astrStreams.size(), 1U);
    EXPECT_EQ(m_ends.astrStreams[0], list.GetAt(0)->GetName().ToUtf8() + " http://streams.example/live.pls");
    EXPECT_EQ(m_ends.strLastCaption, "Open URL");
    EXPECT_TRUE(m_ends.bLastForced);
}
