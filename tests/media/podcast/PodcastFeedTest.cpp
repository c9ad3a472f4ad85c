// A feed document read into the channel and its episodes, the episodes' values and names, and
// the library records the feed makes of them.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "core/ByteBuffer.h"
#include "core/DateTime.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/podcast/EpisodeIndex.h"
#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastScheduler.h"
#include "media/podcast/PodcastTestSupport.h"
#include "media/podcast/Subscribe.h"
#include "media/podcast/VideoSiteSearch.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/shell/IconTheme.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HttpTestServer.h"
#include "system/net/DownloadJob.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/xml/XmlDocument.h"
#include "system/xml/XmlPropertyHolder.h"

namespace {

class PodcastFeedTest : public CPodcastLibraryTest {
protected:
    void SetUp() override
    {
        CPodcastLibraryTest::SetUp();
        GetHVDB()->GetFieldArray()->AddPodcastFields();
        ASSERT_TRUE(m_podcast.ReadConfiguration());
        m_podcast.repository = CWString::FromUtf8((HomePath() / "Podcast").string() + "/");
        m_spFeed = std::make_shared<CPodcastFeed>(&m_podcast, u"My Feed", u"https://user:secret@feeds.invalid/f.xml");
        m_podcast.AddFeed(m_spFeed);
    }

    bool Parse(const std::string& strItems, CWString& strError)
    {
        CXmlDocument document;
        const std::string strText = "<rss xmlns:itunes=\"x\"><channel><title>The &amp; Channel</title>"
                                    "<pubDate>Wed, 09 Dec 2026 10:00:00 GMT</pubDate>" +
                                    strItems + "</channel></rss>";
        EXPECT_TRUE(document.Parse(CWString::FromUtf8(strText)));
        return m_spFeed->ParseChannel(document, strError);
    }

    static std::string Item(const std::string& strTitle, const std::string& strUrl, const std::string& strExtra = "")
    {
        return "<item><title>" + strTitle + "</title><enclosure url=\"" + strUrl + "\"" + strExtra + "/></item>";
    }

    CPodcast m_podcast;
    std::shared_ptr<CPodcastFeed> m_spFeed;
};

TEST_F(PodcastFeedTest, ItemsBecomeEpisodesNewestFirstOncePerAddress)
{
    CWString strError;
    ASSERT_TRUE(Parse(Item("Undated One", "http://h/1.mp3") + Item("Undated Two", "http://h/2.mp3") +
                          Item("Twice", "http://h/1.MP3") +
                          "<item><title>Dated</title><pubDate>Thu, 10 Dec 2026 "
                          "08:00:00 GMT</pubDate><enclosure url=\"http://h/3.mp3\"/></item>" +
                          Item("", "http://h/4.mp3") + Item("No address", ""),
                      strError))
        << strError.ToUtf8();
    const auto aEpisodes = m_spFeed->GetEpisodes();
    ASSERT_EQ(aEpisodes.size(), 3u) << "the same address once; items without title or address dropped";
    EXPECT_EQ(aEpisodes[0]->title, u"Dated");
    EXPECT_EQ(aEpisodes[1]->title, u"Undated One") << "undated items keep their order, a day apart";
    EXPECT_EQ(aEpisodes[2]->title, u"Undated Two");
    EXPECT_DOUBLE_EQ(aEpisodes[1]->date - aEpisodes[2]->date, 1.0);
    EXPECT_EQ(m_spFeed->title, u"The & Channel");

    // Read again under a later channel date, an undated episode keeps the date it was first
    // seen with; a newcomer counts from the new day.
    const double dFirstSeen = aEpisodes[2]->date;
    CXmlDocument document;
    ASSERT_TRUE(document.Parse(u"<rss><channel><pubDate>Wed, 16 Dec 2026 10:00:00 GMT</pubDate><item><title>New"
                               u"</title><enclosure url=\"http://h/5.mp3\"/></item><item><title>Undated Two</title>"
                               u"<enclosure url=\"http://h/2.mp3\"/></item></channel></rss>"));
    ASSERT_TRUE(m_spFeed->ParseChannel(document, strError));
    EXPECT_DOUBLE_EQ(m_spFeed->FindEpisode(u"http://h/2.mp3")->date, dFirstSeen);
    CDateTime day;
    ASSERT_TRUE(ParseInternetDate(u"2026-12-16", day));
    EXPECT_DOUBLE_EQ(m_spFeed->FindEpisode(u"http://h/5.mp3")->date, day.GetValue());
    // A channel without a date: undated items count from today, not from 1899.
    const auto spUndated = std::make_shared<CPodcastFeed>(&m_podcast, u"Undated", u"http://h/undated.xml");
    ASSERT_TRUE(document.Parse(u"<rss><channel><item><title>T</title><enclosure url=\"http://h/6.mp3\"/></item>"
                               u"</channel></rss>"));
    ASSERT_TRUE(spUndated->ParseChannel(document, strError));
    EXPECT_DOUBLE_EQ(spUndated->FindEpisode(u"http://h/6.mp3")->date, std::floor(GetLocalTimeAsDate().GetValue()));
}

// Episodes of one date go by title, descending and ignoring case; equal ones stay in the order
// the feed lists them, in a feed long enough that its order is not the one it came in.
TEST_F(PodcastFeedTest, EpisodesOfOneDateGoByTitleDescendingAndEqualsKeepTheirOrder)
{
    const auto fnDated = [](const std::string& strTitle, int nDay, int nUrl) {
        return "<item><title>" + strTitle + "</title><pubDate>" + std::to_string(nDay) +
               " Dec 2026 10:00:00 GMT</pubDate><enclosure url=\"http://h/d" + std::to_string(nUrl) + ".mp3\"/></item>";
    };
    std::string strItems;
    for (int i = 0; i < 40; ++i) {
        // Each day: "Alpha", "bravo", "alpha", days counting up, so every one moves.
        strItems += fnDated("Alpha", 1 + i % 20, 3 * i) + fnDated("bravo", 1 + i % 20, 3 * i + 1) +
                    fnDated("alpha", 1 + i % 20, 3 * i + 2);
    }
    CWString strError;
    ASSERT_TRUE(Parse(strItems, strError)) << strError.ToUtf8();
    const auto aEpisodes = m_spFeed->GetEpisodes();
    ASSERT_EQ(aEpisodes.size(), 120u);
    for (int nDay = 20, nAt = 0; nDay >= 1; --nDay) {
        // The day's two passes (i and i + 20), titles descending, equals in feed order.
        const int i = nDay - 1;
        const std::pair<const char16_t*, int> aWanted[] = {{u"bravo", 3 * i + 1},    {u"bravo", 3 * (i + 20) + 1},
                                                           {u"Alpha", 3 * i},        {u"alpha", 3 * i + 2},
                                                           {u"Alpha", 3 * (i + 20)}, {u"alpha", 3 * (i + 20) + 2}};
        for (const auto& [pszTitle, nUrl] : aWanted) {
            SCOPED_TRACE(nAt);
            EXPECT_EQ(aEpisodes[nAt]->title, pszTitle);
            EXPECT_EQ(aEpisodes[nAt]->GetUrl(), CWString::FromUtf8("http://h/d" + std::to_string(nUrl) + ".mp3"));
            ++nAt;
        }
    }
}

// A feed of thousands of items read twice: each address is one episode whatever its case (also
// beyond ASCII), each is found by its address in any case, and each keeps the state it had.
TEST_F(PodcastFeedTest, AThousandsLongFeedReadAgainFindsEveryEpisodeByItsAddressInAnyCase)
{
    constexpr int kItems = 3000;
    std::string strItems;
    for (int i = 0; i < kItems; ++i)
        strItems += Item("E" + std::to_string(i), "http://h/Ep" + std::to_string(i) + ".mp3");
    strItems += Item("Umlaut", "http://h/\xC3\x84rger.mp3") + Item("Umlaut again", "http://h/\xC3\xA4RGER.MP3");
    CWString strError;
    ASSERT_TRUE(Parse(strItems, strError)) << strError.ToUtf8();
    ASSERT_EQ(m_spFeed->GetEpisodes().size(), size_t{kItems + 1});
    for (int i = 0; i < kItems; i += 7)
        m_spFeed->FindEpisode(CWString::FromUtf8("http://h/Ep" + std::to_string(i) + ".mp3"))->fileKey = i;

    ASSERT_TRUE(Parse(Item("Newcomer", "http://h/new.mp3") + strItems, strError)) << strError.ToUtf8();
    ASSERT_EQ(m_spFeed->GetEpisodes().size(), size_t{kItems + 2});
    for (int i = 0; i < kItems; ++i) {
        const auto spEpisode = m_spFeed->FindEpisode(CWString::FromUtf8("HTTP://H/ep" + std::to_string(i) + ".MP3"));
        ASSERT_TRUE(spEpisode) << i;
        EXPECT_EQ(spEpisode->title, CWString::FromUtf8("E" + std::to_string(i)));
        EXPECT_EQ(spEpisode->fileKey.load(), i % 7 == 0 ? i : -1) << i;
    }
    const auto spUmlaut = m_spFeed->FindEpisode(u"http://h/\u00e4rger.mp3");
    ASSERT_TRUE(spUmlaut);
    EXPECT_EQ(spUmlaut->title, u"Umlaut");
    EXPECT_FALSE(m_spFeed->FindEpisode(u"http://h/Ep3000.mp3"));
}

// A feed read again with its items the other way round, some of them rewritten: every episode
// keeps its state and shows the texts just read, while an old episode still held elsewhere
// keeps the texts it had.
TEST_F(PodcastFeedTest, AFeedReadAgainInAnotherOrderKeepsEachStateAndTakesTheNewTexts)
{
    constexpr int kItems = 300;
    const auto fnItems = [](bool bAgain) {
        std::string strItems;
        for (int n = 0; n < kItems; ++n) {
            const int i = bAgain ? kItems - 1 - n : n;
            const std::string strEdit = bAgain && i % 3 == 0 ? " (edited)" : "";
            strItems += "<item><title>E" + std::to_string(i) + strEdit + "</title><description>About " +
                        std::to_string(i) + strEdit + "</description><itunes:duration>" +
                        (bAgain && i % 5 == 0 ? "1:00" : "0:30") + "</itunes:duration><enclosure url=\"http://h/" +
                        std::to_string(i) + ".mp3\"/></item>";
        }
        return strItems;
    };
    CWString strError;
    ASSERT_TRUE(Parse(fnItems(false), strError)) << strError.ToUtf8();
    for (int i = 0; i < kItems; ++i)
        m_spFeed->FindEpisode(CWString::FromUtf8("http://h/" + std::to_string(i) + ".mp3"))->fileKey = 1000 + i;
    const auto spHeld = m_spFeed->FindEpisode(u"http://h/3.mp3");

    ASSERT_TRUE(Parse(fnItems(true) + "<item><title>Again</title><enclosure url=\"http://h/7.mp3\"/></item>", strError))
        << strError.ToUtf8();
    ASSERT_EQ(m_spFeed->GetEpisodes().size(), size_t{kItems});
    for (int i = 0; i < kItems; ++i) {
        SCOPED_TRACE(i);
        const auto spEpisode = m_spFeed->FindEpisode(CWString::FromUtf8("http://h/" + std::to_string(i) + ".mp3"));
        ASSERT_TRUE(spEpisode);
        const std::string strEdit = i % 3 == 0 ? " (edited)" : "";
        EXPECT_EQ(spEpisode->fileKey.load(), 1000 + i);
        EXPECT_EQ(spEpisode->title, CWString::FromUtf8("E" + std::to_string(i) + strEdit));
        EXPECT_EQ(spEpisode->description, CWString::FromUtf8("About " + std::to_string(i) + strEdit));
        EXPECT_EQ(spEpisode->itunesDuration, i % 5 == 0 ? u"1:00" : u"0:30");
    }
    EXPECT_EQ(spHeld->title, u"E3");
    EXPECT_EQ(spHeld->description, u"About 3");
    EXPECT_NE(m_spFeed->FindEpisode(u"http://h/3.mp3"), spHeld);
}

// The index a refresh matches against: an episode taken out is found no more, in any case of
// its address, while those around it still are, also after the table has grown.
TEST_F(PodcastFeedTest, AnEpisodeTakenFromTheIndexIsFoundNoMore)
{
    CEpisodeIndex index;
    for (const char16_t* pszUrl : {u"http://h/a.mp3", u"http://h/b.mp3", u"http://h/c.mp3"}) {
        auto spEpisode = std::make_shared<CPodcastEpisode>(&m_podcast, m_spFeed);
        spEpisode->SetUrl(pszUrl);
        ASSERT_TRUE(index.Add(spEpisode));
    }
    size_t nNext = 0;
    ASSERT_TRUE(index.TakeInOrder(u"HTTP://H/B.MP3", nNext));
    EXPECT_EQ(nNext, 2u);
    nNext = 0;
    EXPECT_FALSE(index.TakeInOrder(u"http://h/b.mp3", nNext));
    EXPECT_EQ(nNext, 0u);
    EXPECT_FALSE(index.Find(u"http://h/b.mp3"));
    index.Reserve(100);
    EXPECT_FALSE(index.Contains(u"http://h/B.mp3"));
    EXPECT_TRUE(index.Find(u"http://h/c.mp3"));
    ASSERT_TRUE(index.TakeInOrder(u"http://h/a.mp3", nNext));
    EXPECT_EQ(nNext, 1u);
    EXPECT_EQ(index.Size(), 3u) << "the places of those taken stay";
    index.Clear();
    EXPECT_FALSE(index.Find(u"http://h/c.mp3"));
}

// The dates of the usual RSS and Atom date test set, as the usual feed readers give them in UTC.
TEST_F(PodcastFeedTest, DatesReadAsFeedReadersReadThemAndAnUnreadableOneLeavesItsEpisodeUndated)
{
    struct SCase {
        const char* pszDate;
        const char* pszUtc; // empty: undated
    };
    const SCase kCases[] = {
        {"Thu, 01 Jan 2004 19:48:21 GMT", "2004-01-01 19:48:21"},
        {"Thu, 01 Jan 04 19:48:21 GMT", "2004-01-01 19:48:21"},
        {"Thu, 1 Jan 2004 19:48 GMT", "2004-01-01 19:48:00"},
        {"Thu, 01 Jan 2004 19:48:21 +0100", "2004-01-01 18:48:21"},
        {"Thu, 01 Jan 2004 19:48:21 GMT+01:00", "2004-01-01 18:48:21"},
        {"Thu, 01 Jan 2004 19:48:21 MET", "2004-01-01 18:48:21"},
        {"Thu, 01 Jan 2004 19:48:21 MEST", "2004-01-01 17:48:21"},
        {"Thu, 01 Jan 2004 19:48:21 Etc/GMT", "2004-01-01 19:48:21"},
        {"Thu, 01 Jan 2004 19:48:21 UT", "2004-01-01 19:48:21"},
        {"Thu, 01 Jan 2004 19:48:21 Z", "2004-01-01 19:48:21"},
        {"Thu, 01 Jan 2004 19:48:21 A", "2004-01-01 20:48:21"},
        {"Thu, 01 Jan 2004 19:48:21 M", "2004-01-02 07:48:21"},
        {"Thu, 01 Jan 2004 19:48:21 N", "2004-01-01 18:48:21"},
        {"Thu, 01 Jan 2004 19:48:21 Y", "2004-01-01 07:48:21"},
        {"Thu, 01 Jan 2004 19:48:21 EST", "2004-01-02 00:48:21"},
        {"Thu, 01 Jan 2004 19:48:21 EDT", "2004-01-01 23:48:21"},
        {"Thu, 01 Jan 2004 19:48:21 ET", "2004-01-02 00:48:21"},
        {"Thu, 01 Jan 2004 19:48:21 CT", "2004-01-02 01:48:21"},
        {"Thu, 01 Jan 2004 19:48:21 MT", "2004-01-02 02:48:21"},
        {"Thu, 01 Jan 2004 19:48:21 PT", "2004-01-02 03:48:21"},
        {"Thu, 01 Jan 2004 19:48:21 PDT", "2004-01-02 02:48:21"},
        {"Thursday, 01-Jan-2004 19:48:21 GMT", "2004-01-01 19:48:21"},
        {"Sun Jan  4 16:29:06 PST 2004", "2004-01-05 00:29:06"},
        {"2003-12-31T10:14:55Z", "2003-12-31 10:14:55"},
        {"2003-12-31T10:14:55-08:00", "2003-12-31 18:14:55"},
        {"2003-12-31T10:14:55.25+01:00", "2003-12-31 09:14:55"},
        {"2003-12-31T10:14Z", "2003-12-31 10:14:00"},
        {"2003-12-31 10:14:55 EST", "2003-12-31 15:14:55"},
        {"20031231T101455Z", "2003-12-31 10:14:55"},
        {"2003-12-31", "2003-12-31 00:00:00"},
        {"2003-12", "2003-12-01 00:00:00"},
        {"2003", "2003-01-01 00:00:00"},
        {"not a date", ""},
        {"Thu, 32 Jan 2004 19:48:21 GMT", ""},
        {"2003-13-01", ""},
        {"Fri, 31 Dec 9999 23:00:00 +0100", "9999-12-31 22:00:00"},
        {"Fri, 31 Dec 9999 23:00:00 -0200", ""},
        {"Mon, 01 Jan 0100 00:30:00 -0100", "0100-01-01 01:30:00"},
        {"Mon, 01 Jan 0100 00:30:00 +0100", ""},
    };
    const auto fnText = [](double dDate) {
        SSystemTime st{};
        if (!DateToSystemTime(CDateTime(dDate), true, st))
            return std::string("invalid");
        char szText[32];
        std::snprintf(szText, sizeof(szText), "%04d-%02d-%02d %02d:%02d:%02d", st.m_nYear, st.m_nMonth, st.m_nDay,
                      st.m_nHour, st.m_nMinute, st.m_nSecond);
        return std::string(szText);
    };
    int nCase = 0;
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszDate);
        CWString strError;
        // An address of its own each time: an episode seen before keeps its date.
        const std::string strUrl = "http://h/" + std::to_string(++nCase) + ".mp3";
        ASSERT_TRUE(Parse(Item("Kept", "http://h/k.mp3") + "<item><title>T</title><pubDate>" + c.pszDate +
                              "</pubDate><enclosure url=\"" + strUrl + "\"/></item>",
                          strError))
            << strError.ToUtf8();
        const auto spEpisode = m_spFeed->FindEpisode(CWString::FromUtf8(strUrl));
        ASSERT_NE(spEpisode, nullptr) << "an unreadable date never costs the feed or the episode";
        if (*c.pszUtc)
            EXPECT_EQ(fnText(spEpisode->date), c.pszUtc);
        else
            EXPECT_EQ(fnText(spEpisode->date), "2026-12-08 00:00:00") << "undated: after the undated one before it";
    }
}

// The first year of dates counts its days back from 1899: an undated item takes the channel's
// own day, not the one before the first.
TEST_F(PodcastFeedTest, AChannelOfTheYear100GivesItsDayToItsUndatedItems)
{
    CXmlDocument document;
    ASSERT_TRUE(document.Parse(u"<rss><channel><title>Old</title><pubDate>Fri, 01 Jan 0100 18:00:00 GMT</pubDate>"
                               u"<item><title>T</title><enclosure url=\"http://h/1.mp3\"/></item></channel></rss>"));
    CWString strError;
    ASSERT_TRUE(m_spFeed->ParseChannel(document, strError)) << strError.ToUtf8();
    SSystemTime st{};
    ASSERT_TRUE(DateToSystemTime(CDateTime(m_spFeed->pubDate), true, st));
    EXPECT_EQ(st.m_nYear, 100);
    EXPECT_EQ(st.m_nHour, 18);
    ASSERT_EQ(m_spFeed->GetEpisodes().size(), 1u);
    ASSERT_TRUE(DateToSystemTime(CDateTime(m_spFeed->GetEpisodes()[0]->date), true, st)) << "a readable date";
    EXPECT_EQ(std::vector<int>({st.m_nYear, st.m_nMonth, st.m_nDay, st.m_nHour}), std::vector<int>({100, 1, 1, 0}));
}

TEST_F(PodcastFeedTest, EnclosureLengthsAndDurationsReadAsTheFeedsWriteThem)
{
    struct SLength {
        const char* pszLength;
        int64_t nSize;
    };
    for (const SLength& c : {SLength{"0", kUnknownEpisodeSize}, SLength{"2k", 2048}, SLength{"3M", 3072000},
                             SLength{"12345", 12345}, SLength{"abc", kUnknownEpisodeSize}}) {
        SCOPED_TRACE(c.pszLength);
        CWString strError;
        ASSERT_TRUE(Parse(Item("T", "http://h/a.mp3", std::string(" length=\"") + c.pszLength + "\""), strError));
        EXPECT_EQ(m_spFeed->GetEpisodes()[0]->GetSize(), c.nSize);
    }
    // Durations as the usual feed readers read them.
    struct SDuration {
        const char16_t* pszText;
        int64_t nSeconds;
    };
    for (const SDuration& c :
         {SDuration{u"1:02:03", 3723}, SDuration{u"45", 45}, SDuration{u"12:30", 750}, SDuration{u"-1:00", -60},
          SDuration{u"1786", 1786}, SDuration{u"3600", 3600}, SDuration{u"1:2:3", 3723}, SDuration{u"90:00", 5400},
          SDuration{u"01:00:00", 3600}, SDuration{u" 59:59 ", 3599}, SDuration{u"1786.5", 1786}, SDuration{u"", 0}}) {
        SCOPED_TRACE(CWString(c.pszText).ToUtf8());
        EXPECT_EQ(ParseEpisodeDuration(c.pszText), c.nSeconds);
    }
}

TEST_F(PodcastFeedTest, EnclosureAddressesAreTrimmedAndReadAgainstTheFeedsAddress)
{
    m_spFeed = std::make_shared<CPodcastFeed>(&m_podcast, u"Relative", u"https://feeds.invalid/shows/feed.xml?x=1");
    struct SCase {
        const char* pszWritten;
        const char* pszRead;
    };
    const SCase kCases[] = {
        {"  http://h/a.mp3", "http://h/a.mp3"},
        {"media/a.mp3", "https://feeds.invalid/shows/media/a.mp3"},
        {"../a.mp3", "https://feeds.invalid/a.mp3"},
        {"/files/a.mp3?t=2", "https://feeds.invalid/files/a.mp3?t=2"},
        {"//cdn.invalid/a.mp3", "https://cdn.invalid/a.mp3"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWritten);
        CWString strError;
        ASSERT_TRUE(Parse(Item("T", c.pszWritten), strError));
        ASSERT_EQ(m_spFeed->GetEpisodes().size(), 1u);
        EXPECT_EQ(m_spFeed->GetEpisodes()[0]->GetUrl().ToUtf8(), c.pszRead);
    }

    // A feed that moved: its episodes are where the redirect led.
    CHttpTestServer server;
    server.AddFile("feed.xml", "<rss/>");
    CDownloadJob job;
    CByteBuffer buffer;
    ASSERT_EQ(0, job.Download(CWString::FromUtf8(server.Url("/redirect/feed.xml")), buffer));
    EXPECT_EQ(job.GetFinalUrl().ToUtf8(), server.Url("/files/feed.xml"));
    m_spFeed->SetFetchedUrl(job.GetFinalUrl());
    CWString strError;
    ASSERT_TRUE(Parse(Item("T", "a.mp3"), strError));
    EXPECT_EQ(m_spFeed->GetEpisodes()[0]->GetUrl().ToUtf8(), server.Url("/files/a.mp3"));
}

// The bytes of a feed as its server sends them, read as the XML declaration or the byte-order
// mark says.
TEST_F(PodcastFeedTest, AFeedsDeclaredEncodingHolds)
{
    const auto fnUtf16 = [](const std::u16string& strText, bool bBigEndian) {
        std::string strBytes = bBigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t ch : strText) {
            const char chLow = static_cast<char>(ch & 0xFF);
            const char chHigh = static_cast<char>(ch >> 8);
            strBytes += bBigEndian ? std::string{chHigh, chLow} : std::string{chLow, chHigh};
        }
        return strBytes;
    };
    const std::u16string strUtf16 =
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><rss><channel><title>Caf\u00e9 \u00a3 \u20ac</title>"
        u"</channel></rss>";
    struct SCase {
        const char* pszName;
        std::string strBytes;
    };
    const SCase kCases[] = {
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel><title>Caf\xE9 \xA3 \x80"
                       "</title></channel></rss>"},
        {"windows-1252", "<?xml version='1.0' encoding='windows-1252'?><rss><channel><title>Caf\xE9 \xA3 \x80"
                         "</title></channel></rss>"},
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss><channel><title>Caf\xC3\xA9 \xC2\xA3 "
                  "\xE2\x82\xAC</title></channel></rss>"},
        {"UTF-16LE", fnUtf16(strUtf16, false)},
        {"UTF-16BE", fnUtf16(strUtf16, true)},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CXmlDocument document;
        ASSERT_TRUE(document.ParseUtf8(c.strBytes));
        CWString strError;
        ASSERT_TRUE(m_spFeed->ParseChannel(document, strError));
        EXPECT_EQ(m_spFeed->title.ToUtf8(), "Caf\xC3\xA9 \xC2\xA3 \xE2\x82\xAC");
    }
}

TEST_F(PodcastFeedTest, TheChannelImageMayComeFromTheHrefAttribute)
{
    CXmlDocument document;
    ASSERT_TRUE(document.Parse(u"<rss><channel><title>T</title><itunes:image href=\"http://h/c.jpg\"/>"
                               u"<itunes:category text=\"Science\"/></channel></rss>"));
    CWString strError;
    ASSERT_TRUE(m_spFeed->ParseChannel(document, strError));
    EXPECT_EQ(m_spFeed->image, u"http://h/c.jpg");
    EXPECT_EQ(m_spFeed->GetCategory(), u"Science");
}

TEST_F(PodcastFeedTest, EpisodeFilesAreNumberedPastFilesThatExist)
{
    CWString strError;
    ASSERT_TRUE(Parse(Item("A", "http://h/a.mp3") + Item("B", "http://h/b"), strError));
    const auto aEpisodes = m_spFeed->GetEpisodes();
    std::filesystem::create_directories(HomePath() / "Podcast");
    CPodcastEpisode::EpisodeCounter() = 99999999;
    std::ofstream(HomePath() / "Podcast" / "Episode99999999.mp3") << "earlier download";
    const CWString strFirst = aEpisodes[0]->GetFileName();
    EXPECT_EQ(std::filesystem::path(strFirst.ToUtf8()).filename(), "Episode00000000.mp3")
        << "the taken name is skipped and the counter wraps";
    EXPECT_EQ(aEpisodes[0]->GetFileName(), strFirst) << "the name stays for the episode";
    EXPECT_EQ(std::filesystem::path(aEpisodes[1]->GetFileName().ToUtf8()).filename(), "Episode00000001.mp3")
        << "no extension and no MIME type: mp3";
    EXPECT_TRUE(IsEpisodeTempFileName(u"Episode12.mp3"));
    EXPECT_FALSE(IsEpisodeTempFileName(u"Episode12a.mp3"));
    EXPECT_FALSE(IsEpisodeTempFileName(u"MyEpisode1.mp3"));
}

TEST_F(PodcastFeedTest, RecordsGetTheTemplatesWithOutsideValuesKeptInTheirFolder)
{
    CWString strError;
    ASSERT_TRUE(Parse("<item><title>../../etc/passwd [feed]</title><pubDate>Thu, 10 Dec 2026 08:00:00 GMT</pubDate>"
                      "<enclosure url=\"http://h/a.mp3\" length=\"10\"/><itunes:keywords>a, b,c</itunes:keywords>"
                      "<itunes:duration>1:02:03</itunes:duration><itunes:author>Ann</itunes:author></item>",
                      strError));
    m_spFeed->loaded = 1;
    EXPECT_TRUE(m_spFeed->UpdateDB(false));
    const auto spEpisode = m_spFeed->GetEpisodes()[0];
    // The library's lock is taken after the feed's, never before: the checks hold it alone.
    {
        HVDB* pDatabase = GetHVDB();
        CScopedLock lock(pDatabase->GetLock());
        CMediaFile* pRecord = pDatabase->GetFileMap()->GetFile(spEpisode->fileKey);
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(pRecord->GetString(u"Filename"), u"http://h/a.mp3");
        EXPECT_EQ(pRecord->GetString(u"Feed URL"), m_spFeed->GetUrl());
        EXPECT_EQ(pRecord->GetString(u"Keywords"), u"a;b;c");
        EXPECT_EQ(pRecord->GetInt(u"Duration"), 3723);
        EXPECT_EQ(pRecord->GetString(u"Artist"), u"Ann");
        EXPECT_EQ(pRecord->GetString(u"Album"), u"The & Channel");
        EXPECT_EQ(pRecord->GetString(u"Name"), u"../../etc/passwd [feed]") << "a value is put in once, never expanded";
        EXPECT_EQ(spEpisode->ExpandTagTemplate(u"Directory"), u"My Feed");
        const CWString strName = spEpisode->ExpandTagTemplate(u"Filename");
        EXPECT_EQ(strName.Find(u'/'), -1) << strName.ToUtf8();
        EXPECT_EQ(strName.Find(u"[feed]"), -1) << strName.ToUtf8();
        const CWString strPath = spEpisode->MakeTargetPath(pRecord);
        EXPECT_EQ(std::filesystem::path(strPath.ToUtf8()).parent_path(), HomePath() / "Podcast" / "My Feed")
            << strPath.ToUtf8();
    }
    EXPECT_FALSE(m_spFeed->UpdateDB(false)) << "a second read changes nothing";
}

TEST_F(PodcastFeedTest, EpisodesNotYetDownloadedStayInTheLibraryUntilTheirFeedGoes)
{
    CWString strError;
    ASSERT_TRUE(Parse(Item("One", "http://h/1.mp3") + Item("Two", "http://h/2.mp3"), strError));
    m_spFeed->loaded = 1;
    ASSERT_TRUE(m_spFeed->UpdateDB(false));
    auto fnEpisodeRecords = [&] {
        CMediaInfoArray files(GetHVDB());
        m_spFeed->GetLibraryFiles(files);
        int nEpisodes = 0;
        for (int i = 0; i < files.GetCount(); ++i)
            nEpisodes += (files.GetFileAt(i)->GetSavedFlags() & kEpisodeRecord) ? 1 : 0;
        return nEpisodes;
    };
    ASSERT_EQ(fnEpisodeRecords(), 2);
    for (int nSave = 1; nSave <= 2; ++nSave) {
        ASSERT_TRUE(GetHVDB()->Save(false, true));
        EXPECT_EQ(fnEpisodeRecords(), 2) << "after save " << nSave;
    }
    ASSERT_TRUE(ReloadLibrary());
    // As the podcast engine does at its start.
    GetHVDB()->GetFieldArray()->AddPodcastFields();
    EXPECT_EQ(fnEpisodeRecords(), 2) << "after a restart";
    EXPECT_FALSE(m_spFeed->UpdateDB(false)) << "the feed finds its records again";
    ASSERT_TRUE(m_podcast.DeleteFeed(0));
    EXPECT_EQ(fnEpisodeRecords(), 0) << "they go with their feed";
}

TEST_F(PodcastFeedTest, TracksStayInFeedOrder)
{
    CWString strError;
    ASSERT_TRUE(Parse("<item><title>A</title><pubDate>1 Dec 2026 08:00:00 GMT</pubDate><enclosure url=\"http://h/a\"/>"
                      "</item><item><title>B</title><pubDate>2 Dec 2026 08:00:00 GMT</pubDate><enclosure "
                      "url=\"http://h/b\"/></item><item><title>C</title><pubDate>3 Dec 2026 08:00:00 GMT</pubDate>"
                      "<enclosure url=\"http://h/c\"/></item>",
                      strError));
    m_spFeed->loaded = 1;
    ASSERT_TRUE(m_spFeed->UpdateDB(false));
    const auto aEpisodes = m_spFeed->GetEpisodes();
    HVDB* pDatabase = GetHVDB();
    CScopedLock lock(pDatabase->GetLock());
    auto Track = [&](size_t i) { return pDatabase->GetFileMap()->GetFile(aEpisodes[i]->fileKey)->GetInt(u"Track #"); };
    EXPECT_EQ(Track(2), 1) << "the oldest first";
    EXPECT_EQ(Track(1), 2);
    EXPECT_EQ(Track(0), 3);
}

TEST(PodcastTextTest, FeedTextsAreCleanedAndAddressesLoggedWithoutSecrets)
{
    EXPECT_EQ(CleanFeedText(u"  <b>Rock</b> &amp;  Roll -- (  live ) - "), u"Rock & Roll - (live)");
    EXPECT_EQ(RedactUrl(u"https://me:pw@host.invalid/feed.xml?token=1#x"), u"https://host.invalid/feed.xml");
    // A long text is looked over in blocks: what needs cleaning is found in any of them, also
    // where a double blank straddles two.
    const std::u16string strLong(300, u'x');
    struct SCase {
        std::u16string strText;
        std::u16string strClean;
    };
    const SCase aCases[] = {
        {strLong, strLong},
        {strLong.substr(0, 255) + u"  y", strLong.substr(0, 255) + u" y"},
        {strLong + u"  y", strLong + u" y"},
        {strLong + u"\x00A0y", strLong + u" y"},
        {strLong + u"\ny", strLong + u" y"},
        {strLong + u"<i>y</i>", strLong + u"y"},
        {strLong + u" <i>&amp;</i> y", strLong + u" & y"},
        {strLong + u" &amp; y", strLong + u" &amp; y"},
        {u"(" + strLong + u")", u"(" + strLong + u")"},
    };
    for (const SCase& test : aCases)
        EXPECT_EQ(CleanFeedText(CWString(test.strText)).View(), test.strClean) << CWString(test.strText).ToUtf8();
    // Each of them at every place of a text looked over many units at a time; units beyond
    // Latin-1 whose low byte is one of them ("\u013C", "\u0A0A") are text. An entity of plain
    // text was decoded by the feed's reader and stays as it is.
    const std::pair<std::u16string, std::u16string> aStops[] = {{u"\t", u" "},       {u"\r", u" "}, {u"\n", u" "},
                                                                {u"\x00A0", u" "},   {u"  ", u" "}, {u"<i>", u""},
                                                                {u"&amp;", u"&amp;"}};
    for (size_t nAt = 1; nAt < 40; ++nAt) {
        const std::u16string strBefore = std::u16string(nAt, u'x') + u"\u013C\u0A0A";
        const std::u16string strAfter(40 - nAt, u'y');
        EXPECT_EQ(CleanFeedText(CWString(strBefore + strAfter)).View(), strBefore + strAfter);
        for (const auto& [strStop, strClean] : aStops)
            EXPECT_EQ(CleanFeedText(CWString(strBefore + strStop + strAfter)).View(), strBefore + strClean + strAfter)
                << nAt << " " << CWString(strStop).ToUtf8();
    }
}

TEST(SubscribeTest, SchemePrefixesBecomeWebAddresses)
{
    struct SCase {
        const char16_t* pszUrl;
        const char16_t* pszExpected;
        bool bViaScheme;
    };
    const SCase kCases[] = {
        {u"feed://host.invalid/f.xml", u"http://host.invalid/f.xml", true},
        {u"feed:https://host.invalid/f.xml/", u"https://host.invalid/f.xml", true},
        {u"itpc://host.invalid/f", u"http://host.invalid/f", true},
        {u"pcast://host.invalid/f", u"http://host.invalid/f", true},
        {u"podcast://host.invalid/f", u"http://host.invalid/f", true},
        {u"Feed://host.invalid/f", u"Feed://host.invalid/f", false},
        {u"http://host.invalid/podcast:x", u"http://host.invalid/podcast:x", false},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.pszUrl).ToUtf8());
        bool bViaScheme = false;
        EXPECT_EQ(NormaliseSubscriptionUrl(c.pszUrl, bViaScheme), c.pszExpected);
        EXPECT_EQ(bViaScheme, c.bViaScheme);
    }
}

TEST(SubscribeTest, DocumentsAreRecognisedByTheirRoot)
{
    CXmlDocument document;
    SSubscription subscription;
    ASSERT_TRUE(document.Parse(u"<rss><channel><title>News</title><item><title>x</title></item></channel></rss>"));
    EXPECT_TRUE(ParseRssSubscription(document, document.FindNextMatch(0, 0), subscription));
    EXPECT_EQ(subscription.strError, u"This is an RSS News Feed, not a Podcast");
    subscription = SSubscription{u"", u"http://given", u""};
    ASSERT_TRUE(document.Parse(u"<rss><channel><title>T</title><atom:link href=\"\" rel=\"self\"/></channel></rss>"));
    EXPECT_TRUE(ParseRssSubscription(document, document.FindNextMatch(0, 0), subscription));
    EXPECT_EQ(subscription.strFeedUrl, u"http://given") << "an empty Atom link keeps the address handed in";
    subscription = SSubscription{};
    ASSERT_TRUE(document.Parse(u"<pcast><channel><link rel=\"feed\" href=\"http://p/f.xml\"/><title>P</title>"
                               u"</channel></pcast>"));
    EXPECT_TRUE(ParsePcastDocument(document, document.FindNextMatch(0, 0), subscription));
    EXPECT_EQ(subscription.strFeedUrl, u"http://p/f.xml");
    EXPECT_EQ(subscription.strTitle, u"P");
}

TEST(SubscribeTest, OnlyTheFeedsOwnAtomLinkMovesItsAddress)
{
    struct SCase {
        const char16_t* pszLinks;
        const char16_t* pszAddress;
        const char16_t* pszTitle;
    };
    const SCase kCases[] = {
        {u"<atom:link rel=\"hub\" href=\"http://hub.invalid/\" title=\"Hub\"/>", u"http://given/f.xml", u"Show"},
        {u"<atom:link rel=\"payment\" href=\"http://pay.invalid/\"/><atom:link rel=\"first\" href=\"http://p/1\"/>",
         u"http://given/f.xml", u"Show"},
        {u"<atom:link rel=\"hub\" href=\"http://hub.invalid/\"/><atom:link rel=\"self\" href=\"http://moved/feed/\"/>",
         u"http://moved/feed/", u"Show"},
        {u"<atom:link href=\"http://moved/f.xml\"/>", u"http://moved/f.xml", u"Show"},
        {u"<atom:link rel=\"SELF\" href=\"http://moved/f.xml\" title=\"Own\"/>", u"http://moved/f.xml", u"Own"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.pszLinks).ToUtf8());
        CXmlDocument document;
        ASSERT_TRUE(
            document.Parse(u"<rss><channel><title>Show</title>" + CWString(c.pszLinks) +
                           u"<item><title>E</title><enclosure url=\"http://h/e.mp3\"/></item></channel></rss>"));
        SSubscription subscription{CWString(), u"http://given/f.xml", CWString()};
        EXPECT_TRUE(ParseRssSubscription(document, document.FindNextMatch(0, 0), subscription));
        EXPECT_EQ(subscription.strFeedUrl, c.pszAddress);
        EXPECT_EQ(subscription.strTitle, c.pszTitle);
        EXPECT_TRUE(subscription.strError.IsEmpty()) << subscription.strError.ToUtf8();
    }
}

TEST(SubscribeTest, OpmlOutlinesAreReadDepthFirst)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "halvora-opml-test.opml";
    std::ofstream(path) << "<opml><body><outline text=\"Group\"><outline text=\"A\" xmlUrl=\"http://a\"/>"
                           "<outline text=\"B\" url=\"http://b\"/></outline><other><outline text=\"Skipped\"/>"
                           "</other></body></opml>";
    OpmlOutlineList list;
    ASSERT_TRUE(list.Load(CWString::FromUtf8(path.string())));
    std::filesystem::remove(path);
    ASSERT_EQ(list.names.GetCount(), 3);
    EXPECT_EQ(list.names[1], u"A");
    EXPECT_EQ(list.urls[2], u"http://b");
    EXPECT_EQ(list.urls[0], u"");
    EXPECT_TRUE(list.Contains(u"B", u"none"));
    EXPECT_FALSE(list.Contains(u"b", u"HTTP://A"));
}

} // namespace

namespace {

TEST_F(PodcastFeedTest, AnEpisodesStateReadsFromItsRecordAndItsReasons)
{
    CWString strError;
    ASSERT_TRUE(Parse(Item("A", "http://h/a.mp3"), strError));
    m_spFeed->loaded = 1;
    ASSERT_TRUE(m_spFeed->UpdateDB(false));
    const auto spEpisode = m_spFeed->GetEpisodes()[0];
    HVDB* pDatabase = GetHVDB();
    CMediaFile* pRecord = nullptr;
    {
        CScopedLock lock(pDatabase->GetLock());
        pRecord = pDatabase->GetFileMap()->GetFile(spEpisode->fileKey);
    }
    ASSERT_NE(pRecord, nullptr);
    // A painted row reads its state with the library's lock held; a click comes without it.
    CCriticalSection& libraryLock = pDatabase->GetLock();
    libraryLock.Lock();
    struct SCase {
        uint32_t nReasons;
        int nRequested;
        uint32_t nTries;
        const char16_t* pszText;
    };
    const SCase kCases[] = {
        {0x2, 0, 0, u"Network Down"}, {0x2, 1, 0, u"NETWORK DOWN"},    {0x8, 0, 0, u"No Free Space"},
        {0, 0, 1, u"Retry(1)"},       {0, 0, 3, u"Failed(3)"},         {0, 1, 0, u"IN QUEUE"},
        {0x40000, 0, 0, u"Download"}, {0x100, 0, 0, u"Will Not Keep"}, {0, 0, 0, u"In Queue"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.pszText).ToUtf8());
        spEpisode->reasons = c.nReasons;
        spEpisode->requested = c.nRequested;
        spEpisode->tries = c.nTries;
        EXPECT_EQ(spEpisode->GetStatusText(pRecord, false), c.pszText);
    }
    const CXmlPropertyHolder link(m_podcast.GetEpisodeStatusText(pRecord));
    EXPECT_EQ(link.Get(u"Text"), u"In Queue");
    EXPECT_EQ(link.GetValue(u"Text Link"), 1);
    {
        // A row painted while a worker holds the feed's lock waits for its next repaint, not for the lock.
        std::promise<void> held;
        std::promise<void> release;
        std::thread worker([&] {
            std::lock_guard feedLock(m_spFeed->GetLock());
            held.set_value();
            release.get_future().wait();
        });
        held.get_future().wait();
        EXPECT_TRUE(m_podcast.GetEpisodeStatusText(pRecord).IsEmpty());
        EXPECT_TRUE(m_podcast.GetEpisodeStatusTip(pRecord).IsEmpty());
        release.set_value();
        worker.join();
    }

    (void)pRecord->SetString(u"Filename", CWString::FromUtf8((HomePath() / "a.mp3").string()), false);
    (void)pRecord->SetSavedFlags(pRecord->GetSavedFlags() | 0x1, false);
    EXPECT_EQ(spEpisode->GetStatusText(pRecord, false), u"On disk");
    libraryLock.Unlock();
    EXPECT_TRUE(m_podcast.OnEpisodeStatusClick(pRecord));
    EXPECT_NE(m_podcast.GetEpisodeStatusTip(pRecord).Find(u"Keep this episode forever"), -1);
    CScopedLock lock(libraryLock);
    EXPECT_EQ(spEpisode->GetStatusText(pRecord, false), u"Keep forever") << "a click keeps a file forever";
}

} // namespace

namespace {

// The maker's list replaces the default feeds the user never used and keeps those they did.
// A video site's result pages: every "/watch?v=" link with a title is a video; its episodes
// come once however often the search is run.
TEST_F(PodcastFeedTest, AVideoSiteSearchListsEachVideoOnce)
{
    const std::string strPage1 =
        "<html><a href=\"/watch?v=abc123\" title=\"First &amp; <b>Best</b> \">x</a>"
        "<a href=\"/watch?v=\" title=\"No Id\">y</a><a href=\"/watch?v=def456\" title=\"\">z</a>"
        "<a href=\"/other\" title=\"Not a video\">w</a>"
        "<a href=\"/watch%3Fv%3Dghi789\" title=\"Escaped\">v</a></html>";
    CHttpTestServer server;
    server.SetAnswer("/results", strPage1);
    ASSERT_TRUE(OpenPreferencesKey());
    ASSERT_TRUE(g_PreferencesKey.WriteString(kVideoSiteUrlSetting, CWString::FromUtf8(server.Url("")) + u"/"));
    ASSERT_TRUE(g_PreferencesKey.WriteString(kVideoSiteImagesUrlSetting, u"http://images.invalid"));
    EXPECT_EQ(GetVideoSiteQuery(u"YouTube:  two words "), u"two words");
    EXPECT_EQ(GetVideoSiteResultPageUrl(u"two words", 3).ToUtf8(),
              server.Url("/results?search_type=search_videos&search_query=two%20words&search_sort=relevance"
                         "&search_category=0&search=Search&v=&uploaded=&page=3"));

    // Every result page is read: the server answers each with the same page.
    const std::vector<SVideoSiteVideo> aVideos = SearchVideoSite(u"two words");
    ASSERT_EQ(aVideos.size(), 2u * kVideoSiteResultPages);
    EXPECT_EQ(aVideos[0].strId, u"abc123");
    EXPECT_EQ(aVideos[0].strTitle, u"First & Best");
    EXPECT_EQ(aVideos[1].strId, u"ghi789") << "escaped links are read decoded";

    m_spFeed->AddVideoSiteEpisodes(aVideos);
    m_spFeed->AddVideoSiteEpisodes(aVideos);
    const auto episodes = m_spFeed->GetEpisodes();
    ASSERT_EQ(episodes.size(), 2u) << "a video found again is not listed again";
    const auto spFirst = m_spFeed->FindEpisode(u"youtube://abc123");
    ASSERT_NE(spFirst, nullptr);
    EXPECT_EQ(spFirst->title, u"First & Best");
    EXPECT_EQ(spFirst->GetFileType(), u"flv");
    EXPECT_EQ(spFirst->itunesImage, u"http://images.invalid/vi/abc123/default.jpg");
    ClosePreferencesKey();
}

// Asked for, or with a title another feed has, a subscription opens the feed's properties: the
// feed is added under the name the user accepts, and not at all on Cancel.
TEST_F(PodcastFeedTest, ASubscriptionOpensTheFeedPropertiesWhenAskedOrWhenItsTitleIsTaken)
{
    const auto writeFeed = [this](const std::string& strFile, const std::string& strTitle) {
        const std::filesystem::path path = HomePath() / strFile;
        std::ofstream(path) << "<rss xmlns:atom=\"a\"><channel><title>" << strTitle
                            << "</title><atom:link href=\"http://feeds.invalid/" << strFile << "\"/></channel></rss>";
        return CWString::FromUtf8(path.string());
    };
    const auto answer = [](const char16_t* pszName, UINT nButton, CWString& strShown) {
        ASSERT_TRUE(PostToUiThread([=, &strShown] {
            const HWND hDialog = ::FindWindowW(nullptr, u"Podcast Feed Properties");
            ASSERT_NE(nullptr, hDialog);
            WCHAR szText[256] = {};
            ::GetWindowTextW(::GetDlgItem(hDialog, 1950), szText, 256);
            strShown = CWString(szText);
            ::GetWindowTextW(::GetDlgItem(hDialog, 1948), szText, 256);
            strShown += u"|" + CWString(szText);
            ::SetWindowTextW(::GetDlgItem(hDialog, 1950), pszName);
            ::SendMessageW(::GetDlgItem(hDialog, static_cast<int>(nButton)), BM_CLICK, 0, 0);
        }));
    };
    ASSERT_TRUE(AttachUiThread());
    m_podcast.fnCanAskUser = [] { return true; };
    CWString strShown;
    answer(u"My Other Feed", IDOK, strShown);
    EXPECT_TRUE(m_podcast.Subscribe(writeFeed("taken.xml", "My Feed"), false, false, false));
    EXPECT_EQ(strShown.ToUtf8(), "My Feed (2)|http://feeds.invalid/taken.xml") << "a taken title comes numbered";
    const auto spAdded = m_podcast.GetFeedByURL(u"http://feeds.invalid/taken.xml");
    ASSERT_NE(nullptr, spAdded);
    EXPECT_EQ(spAdded->name.ToUtf8(), "My Other Feed");

    answer(u"Fresh", IDCANCEL, strShown);
    EXPECT_TRUE(m_podcast.Subscribe(writeFeed("fresh.xml", "Fresh"), false, true, false));
    EXPECT_EQ(strShown.ToUtf8(), "Fresh|http://feeds.invalid/fresh.xml");
    EXPECT_EQ(nullptr, m_podcast.GetFeedByURL(u"http://feeds.invalid/fresh.xml"));
}

// With no one to answer the feed properties (/Subscribe without a desktop), a feed is added
// under the name the dialog would offer; an address is one feed with or without its "/".
TEST_F(PodcastFeedTest, ASubscriptionWithNoOneToAskIsAddedUnderAFreeName)
{
    m_podcast.fnCanAskUser = [] { return false; };
    struct SCase {
        const char* pszWhat;
        const char* pszChannel; // the channel's children
        const char* pszAddress; // the feed's own link
        const char* pszName;    // the feed's name after it; empty: no new feed
        const char* pszUrl;     // the address the feed is found under
    };
    const SCase kCases[] = {
        {"no title: named after its host", "", "https://shows.invalid:8443/rss/", "shows.invalid",
         "https://shows.invalid:8443/rss"},
        {"a blank title likewise", "<title> <![CDATA[<b></b>]]> </title>", "http://u@other.invalid/f.xml",
         "other.invalid", "http://u@other.invalid/f.xml"},
        {"a taken title comes numbered", "<title>My Feed</title>", "http://feeds.invalid/second.xml", "My Feed (2)",
         "http://feeds.invalid/second.xml"},
        {"the same address with a trailing slash is the feed subscribed", "<title>Again</title>",
         "http://feeds.invalid/second.xml/", "", "http://feeds.invalid/second.xml"},
    };
    int nFile = 0;
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        const std::filesystem::path path = HomePath() / ("feed" + std::to_string(++nFile) + ".xml");
        std::ofstream(path) << "<rss xmlns:atom=\"a\"><channel>" << c.pszChannel << "<atom:link href=\"" << c.pszAddress
                            << "\"/></channel></rss>";
        const size_t nBefore = m_podcast.GetFeeds().size();
        EXPECT_TRUE(m_podcast.Subscribe(CWString::FromUtf8(path.string()), true, false, false));
        const auto spFeed = m_podcast.GetFeedByURL(CWString::FromUtf8(c.pszUrl));
        ASSERT_NE(nullptr, spFeed);
        if (*c.pszName) {
            EXPECT_EQ(nBefore + 1, m_podcast.GetFeeds().size());
            EXPECT_EQ(spFeed->name.ToUtf8(), c.pszName);
            EXPECT_EQ(spFeed->GetUrl().ToUtf8(), c.pszUrl) << "stored without its trailing \"/\"";
            EXPECT_EQ(spFeed->downloadSettings.GetInt(u"auto_max_episodes"), 0)
                << "a new feed downloads no episode by itself until the user asks";
        } else {
            EXPECT_EQ(nBefore, m_podcast.GetFeeds().size());
        }
    }
    // A feed a configuration kept with its "/" is found without it.
    m_podcast.AddFeed(std::make_shared<CPodcastFeed>(&m_podcast, u"Old", u"http://old.invalid/feed/"));
    EXPECT_NE(nullptr, m_podcast.GetFeedByURL(u"http://old.invalid/feed"));
}

TEST_F(PodcastFeedTest, TheDefaultFeedListIsMergedFromItsSetting)
{
    CHttpTestServer server;
    server.SetAnswer("/defaults.opml", "<opml><body><outline text=\"New Default\" xmlUrl=\"http://d/new\"/>"
                                       "<outline text=\"My Feed\" xmlUrl=\"http://d/other\"/></body></opml>");
    ASSERT_TRUE(OpenPreferencesKey());
    ASSERT_TRUE(
        g_PreferencesKey.WriteString(kDefaultFeedsUrlSetting, CWString::FromUtf8(server.Url("/defaults.opml"))));
    auto spUnused = std::make_shared<CPodcastFeed>(&m_podcast, u"Old Default", u"http://d/old");
    spUnused->isdefault = u"Yes";
    m_podcast.AddFeed(spUnused);
    EXPECT_TRUE(m_podcast.AddDefaultFeeds());
    EXPECT_LT(m_podcast.FindFeedByURL(u"http://d/old"), 0) << "a default feed no longer listed goes";
    ASSERT_GE(m_podcast.FindFeedByURL(u"http://d/new"), 0);
    EXPECT_EQ(m_podcast.GetFeedByURL(u"http://d/new")->isdefault, u"Yes");
    EXPECT_LT(m_podcast.FindFeedByURL(u"http://d/other"), 0) << "a name that is taken is not added again";
    EXPECT_GE(m_podcast.FindFeedByName(u"My Feed"), 0);
    ClosePreferencesKey();
}

} // namespace

namespace {

// An address without an extension: the MIME type, then its twin, in the program's file types
// and then in the desktop's MIME database; "mp3" when none knows it.
TEST_F(PodcastFeedTest, TheFileTypeComesFromTheMimeTypeAndItsTwin)
{
    std::filesystem::create_directories(HomePath() / "share" / "mime");
    std::ofstream(HomePath() / "share" / "mime" / "globs2") << "50:audio/x-loopback:*.lpb\n";
    SetShellDataFolders({(HomePath() / "share").string() + "/"});
    struct SCase {
        const char* pszType;
        const char16_t* pszExtension;
    };
    for (const SCase& c :
         {SCase{"audio/loopback", u"lpb"}, SCase{"audio/x-loopback", u"lpb"}, SCase{"audio/unheard-of", u"mp3"}}) {
        SCOPED_TRACE(c.pszType);
        CWString strError;
        ASSERT_TRUE(Parse(Item("T", std::string("http://h/") + c.pszType, std::string(" type=\"") + c.pszType + "\""),
                          strError));
        EXPECT_EQ(m_spFeed->GetEpisodes()[0]->GetFileType(), c.pszExtension);
    }
    SetShellDataFolders({});
}

} // namespace

namespace {

// Each text is decoded once: the document's own entities by its reader (with the HTML names
// feeds use undeclared), and those of HTML text, once its markup is taken out, by that text.
TEST_F(PodcastFeedTest, AnEntityHeavyFeedReadsEachTextDecodedOnce)
{
    CWString strResult;
    m_spFeed->DownloadComplete(
        strResult, "<rss><channel><title>A &amp;amp; B</title><description>Caf&eacute; &amp;eacute; &#38;lt;"
                   "</description><item><title>Q&amp;amp;A</title><description><![CDATA[<p>Tom &amp; "
                   "Jerry &eacute;</p>]]></description><enclosure url=\"http://h/1.mp3\"/></item></channel></rss>");
    ASSERT_TRUE(strResult.IsEmpty()) << strResult.ToUtf8();
    EXPECT_EQ(m_spFeed->title.ToUtf8(), "A &amp; B");
    EXPECT_EQ(m_spFeed->description.ToUtf8(), "Caf\xC3\xA9 &eacute; &lt;");
    ASSERT_EQ(m_spFeed->GetEpisodes().size(), 1u);
    const auto spEpisode = m_spFeed->GetEpisodes()[0];
    EXPECT_EQ(spEpisode->title.ToUtf8(), "Q&amp;A");
    EXPECT_EQ(spEpisode->description.ToUtf8(), "Tom & Jerry \xC3\xA9") << "HTML text decodes its own entities";
}

TEST_F(PodcastFeedTest, AFetchThatIsNoFeedCountsATryAndKeepsTheEpisodes)
{
    CWString strError;
    ASSERT_TRUE(Parse(Item("Kept", "http://h/1.mp3"), strError));
    m_spFeed->loaded = 1;
    CWString strResult;
    m_spFeed->DownloadComplete(strResult, "<html>not a feed");
    EXPECT_EQ(strResult, u"RSS Feed target is not XML");
    EXPECT_EQ(m_spFeed->statusText, u"RSS Feed target is not XML");
    EXPECT_EQ(m_spFeed->tries, 1u);
    EXPECT_EQ(m_spFeed->loaded, 0);
    EXPECT_EQ(m_spFeed->GetEpisodes().size(), 1u);

    strResult = u"Could not read URL";
    m_spFeed->DownloadComplete(strResult, std::string());
    EXPECT_EQ(m_spFeed->tries, 2u);
    EXPECT_EQ(m_spFeed->statusText, u"Could not read URL");

    strResult.Empty();
    m_spFeed->DownloadComplete(strResult, "<rss><channel><title>Back</title></channel></rss>");
    EXPECT_EQ(m_spFeed->tries, 0u);
    EXPECT_EQ(m_spFeed->loaded, 1);
    EXPECT_TRUE(m_spFeed->statusText.IsEmpty());
}

} // namespace

namespace {

TEST_F(PodcastFeedTest, ARequestedEpisodeIsQueuedAheadOfTheAutomaticOnes)
{
    CWString strError;
    ASSERT_TRUE(Parse(Item("A", "http://h/a.mp3") + Item("B", "http://h/b.mp3"), strError));
    m_spFeed->loaded = 1;
    ASSERT_TRUE(m_spFeed->UpdateDB(false));
    const auto aEpisodes = m_spFeed->GetEpisodes();
    CMediaFile* pRecord = GetHVDB()->GetFileMap()->GetFile(aEpisodes[1]->fileKey);
    CPodcastScheduler scheduler(&m_podcast);
    EXPECT_TRUE(scheduler.RequestDownload(pRecord));
    EXPECT_EQ(aEpisodes[1]->requested.load(), 1);
    std::shared_ptr<CPodcastItem> spBest;
    m_spFeed->AnalyzeFeedAndEpisodes(GetLocalTimeAsDate().GetValue(), 0, spBest, -1, true);
    EXPECT_EQ(spBest, aEpisodes[1]) << "with \"auto_max_episodes\" 0 only the requested one may start";
    aEpisodes[1]->tries = 3;
    spBest.reset();
    m_spFeed->AnalyzeFeedAndEpisodes(GetLocalTimeAsDate().GetValue(), 0, spBest, -1, true);
    EXPECT_EQ(spBest, nullptr) << "a request stops at \"max_tries\"";
}

} // namespace

namespace {

// Runs what the UI thread has to run until fnDone says so (a worker's result comes that way).
template <typename FDone>
bool RunUiThreadUntil(FDone fnDone)
{
    for (int i = 0; i < 30000 && !fnDone(); ++i) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return fnDone();
}

TEST_F(PodcastFeedTest, AWebSubscriptionLoadsOnAWorkerAndIsCheckedAsARefreshIs)
{
    ASSERT_TRUE(AttachUiThread());
    std::vector<std::string> aMessages;
    SetMessageBoxResponder([&aMessages](const SMessageBoxRequest& request) {
        aMessages.push_back(CWString(std::u16string_view(request.m_strText)).ToUtf8());
        return DefaultMessageBoxAnswer(request);
    });
    CHttpTestServer server;

    // A server that stalls holds up nothing; Cancel ends the fetch without a word.
    EXPECT_TRUE(m_podcast.Subscribe(CWString::FromUtf8(server.Url("/slow")), true, false, false));
    EXPECT_EQ(m_podcast.GetLoadingSubscriptions(), 1);
    EXPECT_EQ(m_podcast.CancelSubscriptions(), 1);

    // A document over the size limit is refused as a refresh refuses it.
    server.AddFile("big.xml", "<rss><channel><title>Big</title><description>" + std::string(4200000, 'x') +
                                  "</description></channel></rss>");
    EXPECT_TRUE(m_podcast.Subscribe(CWString::FromUtf8(server.Url("/files/big.xml")), true, false, false));
    ASSERT_TRUE(RunUiThreadUntil([this] { return m_podcast.GetLoadingSubscriptions() == 0; }));
    EXPECT_EQ(aMessages, std::vector<std::string>{"File too large, probably a media file"});
    EXPECT_EQ(m_podcast.GetFeedByName(u"Big"), nullptr);

    // A feed comes in under its title.
    const std::string strShow = server.Url("/files/show.xml");
    server.AddFile("show.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel><title>Caf\xE9 Show"
                               "</title><item><title>E</title><enclosure url=\"e.mp3\"/></item></channel></rss>");
    EXPECT_TRUE(m_podcast.Subscribe(CWString::FromUtf8(strShow), true, false, false));
    ASSERT_TRUE(RunUiThreadUntil([&] { return m_podcast.GetLoadingSubscriptions() == 0; }));
    const auto spShow = m_podcast.GetFeedByURL(CWString::FromUtf8(strShow));
    ASSERT_NE(spShow, nullptr);
    EXPECT_EQ(spShow->name.ToUtf8(), "Caf\xC3\xA9 Show");
    EXPECT_EQ(aMessages.size(), 1u);

    // A list of feeds on the web loads the same way.
    server.AddFile("list.opml", "<opml><body><outline text=\"Listed\" xmlUrl=\"http://feeds.invalid/l.xml\"/>"
                                "</body></opml>");
    EXPECT_TRUE(m_podcast.Subscribe(CWString::FromUtf8(server.Url("/files/list.opml")), true, false, false));
    ASSERT_TRUE(RunUiThreadUntil([&] { return m_podcast.GetLoadingSubscriptions() == 0; }));
    EXPECT_NE(m_podcast.GetFeedByURL(u"http://feeds.invalid/l.xml"), nullptr);
    SetMessageBoxResponder(nullptr);
    DetachUiThread();
}

} // namespace
