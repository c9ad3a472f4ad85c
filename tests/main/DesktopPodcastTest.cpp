// Subscribing on the desktop to a feed whose server stalls: the window keeps painting and
// answering the user while the feed loads on its worker, and the program ends well with the
// fetch still waiting.

#include <chrono>
#include <cstdio>
#include <string>

#include "DesktopTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"

namespace {

class DesktopPodcastTest : public CDesktopTest {};

TEST_F(DesktopPodcastTest, AClickIsAnsweredWhileASubscribedFeedsServerStalls)
{
    CHttpTestServer server;
    const std::string strStalled = server.Url("/slow");
    ASSERT_TRUE(StartOnDesktop({"/Subscribe", strStalled})) << "the window did not come while the feed loads";
    ASSERT_TRUE(WaitForProgramLog("Fetching " + strStalled)) << "the subscription fetched nothing";

    // Audio in the tree, clicked while the server holds the feed back: the window shows the click.
    const POINT ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
    Desktop().MovePointer(ptAudio.x, ptAudio.y);
    const SScreenImage before = SettledScreen();
    const auto clicked = std::chrono::steady_clock::now();
    Desktop().Click(ptAudio.x, ptAudio.y);
    std::chrono::milliseconds repainted{-1};
    EXPECT_TRUE(WaitForScreen("clicked-while-loading", [&](const SScreenImage& now) {
        if (FindScreenChange(before, now, MainWindow()).IsEmpty())
            return false;
        repainted = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clicked);
        return true;
    })) << "the window did not answer the click while the feed loaded";
    EXPECT_EQ(server.GetRequestCount(), 1) << "the feed's server still holds its one request";
    // Not a check: the figure is printed for a person to follow.
    std::printf("click to repaint while the feed's server stalls: %lld ms\n",
                static_cast<long long>(repainted.count()));
    EXPECT_TRUE(EndOnDesktop()) << "the program did not end well with the fetch waiting";
}

} // namespace
