// Podcasts on the desktop: the user opens Podcasts in the tree, chooses "Add New Feed", types the
// address of a feed on a loopback server of the test into the feed's properties and takes them
// with Enter; the feed's place comes in the tree and lists its episodes without a key pressed,
// and its header tells when the feed was updated. The episode's "Download" cell then fetches
// its file from the server, and the downloaded episode shows its length.

// And subscribing on the desktop to a feed whose server stalls: the window keeps painting and
// answering the user while the feed loads on its worker, and the program ends well with the
// fetch still waiting; the window that says the subscription loads ends it with its Cancel.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "DesktopTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

constexpr char kFeedTitle[] = "Loopback Tones";
// Podcasts in the tree, from the tree's top left corner.
constexpr POINT kHomeInTree{24, 111};
// "Add New Feed" in the podcasts' home header, from the view's top left corner.
constexpr POINT kAddNewFeed{168, 48};
// In the feed's view, from its top left corner: the middles of the first two rows and the
// Name column's span (left, right).
constexpr int kEpisodeRows[] = {167, 184};
constexpr POINT kEpisodeNames{25, 160};
// The middle of the subscribing window's Cancel, above its foot.
constexpr int kSubscribingCancelFromBottom = 24;
// The Episode Status column's middle, from the view's left.
constexpr int kEpisodeStatusX = 272;

class DesktopPodcastTest : public CDesktopTest {
protected:
    std::string Feed() const
    {
        std::string strItems;
        for (int i = 1; i <= 2; ++i) {
            const std::string strFile = "/files/ep" + std::to_string(i) + ".mp3";
            strItems += "<item><title>Episode " + std::to_string(i) + "</title><pubDate>" + std::to_string(8 + i) +
                        " Dec 2026 10:00:00 GMT</pubDate><enclosure url=\"" + m_server.Url(strFile) +
                        "\" type=\"audio/mpeg\" length=\"4000\"/></item>";
        }
        return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + std::string(kFeedTitle) +
               "</title><link>http://127.0.0.1/</link><description>Two tones.</description>" + strItems +
               "</channel></rss>";
    }

    // Opens Podcasts, subscribes to the server's feed through "Add New Feed" and sees the feed's
    // place list its two episodes and say when the feed was updated.
    void SubscribeThroughAddNewFeed()
    {
        m_server.SetAnswer("/feed.xml", Feed(), "Content-Type: application/rss+xml\r\n");
        const std::string strFeedUrl = m_server.Url("/feed.xml");

        const POINT ptHome = PointIn("Main Frame - Tree", kHomeInTree);
        Desktop().Click(ptHome.x, ptHome.y);
        ASSERT_TRUE(WaitForProgramLog("OnItemSelected\tShowing Podcasts")) << "Podcasts showed nothing";
        // The podcasts start a moment after the window shows.
        ASSERT_TRUE(WaitForProgramLog("CPodcast::Init\tFinish")) << "the podcasts never started";
        WaitForScreen("home", [](const SScreenImage&) { return true; });
        const POINT ptAdd = PointIn("Main Frame - HV View 1", kAddNewFeed);
        Desktop().Click(ptAdd.x, ptAdd.y);
        RECT rcDialog{};
        ASSERT_TRUE(WaitForWindow("feed-properties", "Podcast Feed Properties", rcDialog))
            << "Add New Feed opened no feed properties";
        Desktop().TypeText(kFeedTitle);
        Desktop().PressKey("Tab");
        Desktop().TypeText(strFeedUrl);
        WaitForScreen("feed-typed", [](const SScreenImage&) { return true; });
        const size_t nMark = ProgramLogMark();
        Desktop().PressKey("Return");
        // The feed's place comes under Home and its view lists the episodes the feed names, as the
        // engine reads them: nothing is pressed meanwhile.
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, std::string("Children of Podcasts: Home, ") + kFeedTitle +
                                                      ", Downloaded Podcasts"))
            << "the tree shows no place of the new feed";
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, "CZNPodcastFileListCtrl lists 2 files"))
            << "the feed's place did not list its two episodes";
        // Both episodes' names are on the screen, a row each.
        const POINT ptView = PointIn("Main Frame - HV View 1", POINT{0, 0});
        EXPECT_TRUE(WaitForScreen("subscribed", [&](const SScreenImage& screen) {
            for (const int yRow : kEpisodeRows) {
                bool bText = false;
                for (int y = ptView.y + yRow - 5; y <= ptView.y + yRow + 5 && !bText; ++y)
                    for (int x = ptView.x + kEpisodeNames.x; x < ptView.x + kEpisodeNames.y && !bText; ++x)
                        bText = (screen.At(x, y) & 0xFF) < 0x60;
                if (!bText)
                    return false;
            }
            return true;
        })) << "the feed's view does not show its two episodes";
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Feed state: Updated: "))
            << "the feed's header still waits for the feed to load";
    }

    CHttpTestServer m_server;
};

TEST_F(DesktopPodcastTest, AddNewFeedSubscribesAndTheFeedsPlaceListsItsEpisodes)
{
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_NO_FATAL_FAILURE(SubscribeThroughAddNewFeed());
}

TEST_F(DesktopPodcastTest, AnEpisodesDownloadCellFetchesItsFileWhichThenShowsItsLength)
{
    // Three seconds of a tone as MP3 of a variable bitrate, as GStreamer writes a stream.
    const fs::path mp3 = HomePath() / "served-ep1.mp3";
    const std::string strMake = "gst-launch-1.0 -q audiotestsrc num-buffers=130 ! audio/x-raw,rate=44100 ! "
                                "audioconvert ! lamemp3enc ! id3v2mux ! filesink location='" +
                                mp3.string() + "' >/dev/null 2>&1";
    if (std::system(strMake.c_str()) != 0)
        GTEST_SKIP() << "gst-launch-1.0 cannot make an MP3 here";
    std::ifstream in(mp3, std::ios::binary);
    const std::string strBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    m_server.SetAnswer("/files/ep1.mp3", strBytes, "Content-Type: audio/mpeg\r\n");
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_NO_FATAL_FAILURE(SubscribeThroughAddNewFeed());
    // Nothing is downloaded by itself: the feed's episodes wait for the user. Episode 1, the
    // older, is the second row.
    const POINT ptView = PointIn("Main Frame - HV View 1", POINT{0, 0});
    SettledScreen();
    Desktop().Click(ptView.x + kEpisodeStatusX, ptView.y + kEpisodeRows[1]);
    fs::path downloaded;
    ASSERT_TRUE(WaitUntil([&] {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(HomePath(), error); !error && it != fs::end(it);
             it.increment(error)) {
            if (it->path().extension() == ".mp3" && it->path() != mp3 &&
                fs::file_size(it->path(), error) == strBytes.size())
                downloaded = it->path();
        }
        return !downloaded.empty();
    })) << "no downloaded file of the episode's size is in the home folder";
    // The row, chosen, tells its length in the status bar: three seconds, not 0:00.
    const size_t nSelect = ProgramLogMark();
    Desktop().Click(ptView.x + kEpisodeNames.x + 40, ptView.y + kEpisodeRows[1]);
    EXPECT_TRUE(WaitForProgramLogAfter(nSelect, "Status: Episode 1 (MP3 - 0:03"))
        << "the downloaded episode shows no length";
    WaitForScreen("downloaded", [](const SScreenImage&) { return true; });
}

TEST_F(DesktopPodcastTest, AClickIsAnsweredWhileASubscribedFeedsServerStalls)
{
    CHttpTestServer server;
    const std::string strStalled = server.Url("/slow");
    ASSERT_TRUE(StartOnDesktop({"/Subscribe", strStalled})) << "the window did not come while the feed loads";
    ASSERT_TRUE(WaitForProgramLog("Fetching " + strStalled)) << "the subscription fetched nothing";

    // The subscribing window comes first, so that what changes after the click is the click's.
    ASSERT_TRUE(WaitForProgramLog("Showing \"Subscribing to podcast...\"")) << "no subscribing window";

    // Audio in the tree, clicked while the server holds the feed back: the window shows the click.
    const POINT ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
    Desktop().MovePointer(ptAudio.x, ptAudio.y);
    const SScreenImage before = SettledScreen();
    // Timed from the button going down, the pointer already in place: the desktop's own pauses
    // between moving, pressing and letting go are not the program's.
    const auto clicked = std::chrono::steady_clock::now();
    Desktop().Button(true);
    std::chrono::milliseconds repainted{-1};
    EXPECT_TRUE(WaitForScreen("clicked-while-loading", [&](const SScreenImage& now) {
        if (FindScreenChange(before, now, MainWindow()).IsEmpty())
            return false;
        repainted = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clicked);
        return true;
    })) << "the window did not answer the click while the feed loaded";
    Desktop().Button(false);
    EXPECT_EQ(server.GetRequestCount(), 1) << "the feed's server still holds its one request";
    // Not a check: the figure is printed for a person to follow.
    std::printf("click to repaint while the feed's server stalls: %lld ms\n",
                static_cast<long long>(repainted.count()));
    EXPECT_TRUE(EndOnDesktop()) << "the program did not end well with the fetch waiting";
}

TEST_F(DesktopPodcastTest, CancelInTheSubscribingWindowEndsAStalledSubscription)
{
    CHttpTestServer server;
    const std::string strStalled = server.Url("/slow");
    ASSERT_TRUE(StartOnDesktop({"/Subscribe", strStalled}));
    ASSERT_TRUE(WaitForProgramLog("Fetching " + strStalled)) << "the subscription fetched nothing";
    // It comes over the program without taking the keyboard from it.
    RECT rcBusy{};
    ASSERT_TRUE(WaitForScreen("subscribing", [&](const SScreenImage&) {
        return Desktop().FindWindow("Subscribing to podcast...", rcBusy);
    })) << "no window says that the subscription loads";
    SettledScreen();
    // Where it stands once the window manager has framed and placed it (it may be found first
    // where the program mapped it).
    ASSERT_TRUE(Desktop().FindWindow("Subscribing to podcast...", rcBusy));
    EXPECT_TRUE(Desktop().HasFocusIn("Halvora")) << "the window took the keyboard from the program";

    // Cancel sits centred at the window's foot.
    const size_t nMark = ProgramLogMark();
    Desktop().Click((rcBusy.left + rcBusy.right) / 2, rcBusy.bottom - kSubscribingCancelFromBottom);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Cancel pressed in \"Subscribing to podcast...\""))
        << "the click did not press Cancel";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Cancelled")) << "the stalled subscription did not end";
    RECT rcStill{};
    EXPECT_TRUE(WaitForScreen("cancelled", [&](const SScreenImage&) {
        return !Desktop().FindWindow("Subscribing to podcast...", rcStill);
    })) << "the window stayed after Cancel";
    EXPECT_EQ(server.GetRequestCount(), 1);
    EXPECT_TRUE(EndOnDesktop());
}

} // namespace
