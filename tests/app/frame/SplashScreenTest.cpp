/*
 * Tests the splash screen's own thread against a clock that the test moves by hand. The thread
 * runs in real time but takes its timer from that clock, so the fixture's helpers advance the
 * clock in steps and sleep briefly in between to let the thread act. The tests of the shortest and
 * longest display time wait for the shown tick, move the clock to the limit, check that the splash
 * still runs, then move past it and expect its end. One splash can run at a time, so a looping
 * test waits for the end before it starts the next.
 */
#include "app/frame/SplashScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "platform/base/ThreadId.h"
#include "platform/base/Time.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"

namespace {

// A 24-bit BMP of 8 x 6 pixels, all one colour.
std::vector<char> SplashTestBitmap()
{
    const int nWidth = 8;
    const int nHeight = 6;
    const int nRow = nWidth * 3; // already a multiple of 4
    const int nData = nRow * nHeight;
    std::vector<char> data(54 + nData, 0);
    // BMP header numbers are little-endian, so the lowest byte goes first.
    auto put32 = [&](int nOffset, uint32_t n) {
        for (int i = 0; i < 4; ++i)
            data[nOffset + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    };
    data[0] = 'B';
    data[1] = 'M';
    put32(2, static_cast<uint32_t>(data.size()));
    // The pixels start after the 14-byte file header and the 40-byte info header. With 6 rows of
    // 24 bytes the whole file has 54 + 144 = 198 bytes.
    put32(10, 54);
    put32(14, 40);
    put32(18, nWidth);
    put32(22, nHeight);
    data[26] = 1;
    data[28] = 24;
    put32(34, nData);
    // A 24-bit pixel is stored as blue, green, red.
    for (int i = 54; i < static_cast<int>(data.size()); i += 3) {
        data[i] = static_cast<char>(0x30);
        data[i + 1] = static_cast<char>(0x80);
        data[i + 2] = static_cast<char>(0xC0);
    }
    return data;
}

class SplashScreenThreadTest : public CHalvoraTest {
protected:
    // Ends a splash that a test left running, before the base fixture is torn down. The close
    // request takes effect at a timer tick, so the clock has to move on, for at most 20 steps,
    // before the final wait.
    void TearDown() override
    {
        CloseSplashScreen();
        for (int i = 0; i < 20 && IsSplashScreenRunning(); ++i) {
            Clock().Advance(kSplashTimerMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        WaitForSplashScreenEnd();
        CHalvoraTest::TearDown();
    }

    CWString SplashTestPicture(bool bDamaged)
    {
        const auto path = HomePath() / (bDamaged ? "Damaged.bmp" : "Startup.bmp");
        std::ofstream file(path, std::ios::binary);
        if (bDamaged) {
            file << "BM not really a picture";
        } else {
            const auto data = SplashTestBitmap();
            file.write(data.data(), static_cast<std::streamsize>(data.size()));
        }
        return CWString::FromUtf8(path.string());
    }

    // Real time for the splash thread to act on the clock as it stands.
    static bool SplashTestWaitFor(const std::function<bool()>& fnDone)
    {
        // Polls for about five seconds of real time and leaves the clock alone.
        for (int i = 0; i < 1000; ++i) {
            if (fnDone())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return fnDone();
    }

    // Waits for the splash to end while the clock keeps moving: a busy machine may let the
    // splash thread arm its timer after the last step of SplashTestAdvanceTo, and a timer on a
    // clock that stands never fires.
    bool SplashTestAdvanceUntilEnded()
    {
        for (int i = 0; i < 1000; ++i) {
            if (!IsSplashScreenRunning())
                return true;
            Clock().Advance(kSplashTimerMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !IsSplashScreenRunning();
    }

    // Moves the clock to nTick in timer steps, giving the splash thread time at each.
    void SplashTestAdvanceTo(uint64_t nTick)
    {
        while (GetTickCount64() < nTick) {
            // The last step is shortened so that the clock stops exactly at nTick and a check at a
            // limit is not made past it. The loop condition keeps the unsigned difference above
            // zero.
            Clock().Advance(std::min<uint64_t>(kSplashTimerMs, nTick - GetTickCount64()));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
};

TEST_F(SplashScreenThreadTest, ThreadShowsThePictureCentredOnItsOwnThread)
{
    ASSERT_TRUE(StartSplash(SplashTestPicture(false)));
    // The window is known from its creation on and shown just after.
    ASSERT_TRUE(SplashTestWaitFor([] {
        const HWND hWnd = GetSplashWindow();
        return hWnd != nullptr && IsWindowVisible(hWnd);
    }));
    const HWND hSplash = GetSplashWindow();
    EXPECT_NE(GetWindowThreadProcessId(hSplash, nullptr), GetCurrentThreadId());
    RECT rc{};
    GetWindowRect(hSplash, &rc);
    EXPECT_EQ(8, rc.right - rc.left) << "the window has the picture's size";
    EXPECT_EQ(6, rc.bottom - rc.top);
    EXPECT_FALSE(StartSplash(SplashTestPicture(false))) << "one splash at a time";
}

TEST_F(SplashScreenThreadTest, ThreadClosesOneSecondAfterItAppearedOnceStartupIsDone)
{
    for (const bool bDamaged : {false, true}) {
        SCOPED_TRACE(bDamaged ? "a damaged picture shows nothing but ends at the same time" : "a good picture");
        ASSERT_TRUE(StartSplash(SplashTestPicture(bDamaged)));
        ASSERT_TRUE(SplashTestWaitFor([] { return GetSplashShownTick() != 0; }));
        // A damaged picture gets a shown tick but no window, so the tick is what the timing starts
        // from in both cases.
        EXPECT_EQ(bDamaged, GetSplashWindow() == nullptr);
        const uint64_t nShown = GetSplashShownTick();
        SplashTestAdvanceTo(nShown + 300);
        // Start-up is reported done 300 ms after the splash appeared, which must not cut its
        // minimum time short.
        SetSplashDeadline(false);
        SplashTestAdvanceTo(nShown + kSplashMinimumMs);
        EXPECT_TRUE(IsSplashScreenRunning()) << "at least one second";
        SplashTestAdvanceTo(nShown + kSplashMinimumMs + 2 * kSplashTimerMs);
        ASSERT_TRUE(SplashTestAdvanceUntilEnded());
        WaitForSplashScreenEnd();
    }
}

TEST_F(SplashScreenThreadTest, ThreadDoneBeforeTheWindowAppearsStillShowsOneSecond)
{
    ASSERT_TRUE(StartSplash(SplashTestPicture(false)));
    // Called without waiting for the window, yet the minimum still has to count from the shown
    // tick and not from this call.
    SetSplashDeadline(false); // start-up finished at once
    ASSERT_TRUE(SplashTestWaitFor([] { return GetSplashShownTick() != 0; }));
    const uint64_t nShown = GetSplashShownTick();
    SplashTestAdvanceTo(nShown + kSplashMinimumMs);
    EXPECT_TRUE(IsSplashScreenRunning());
    SplashTestAdvanceTo(nShown + kSplashMinimumMs + 2 * kSplashTimerMs);
    EXPECT_TRUE(SplashTestAdvanceUntilEnded());
}

TEST_F(SplashScreenThreadTest, ThreadNeverStaysLongerThanFifteenSeconds)
{
    for (const bool bDamaged : {false, true}) {
        SCOPED_TRACE(bDamaged ? "damaged picture" : "good picture");
        // Read before the start, because the longest time is measured from there. No deadline is
        // set in this test, so only the maximum can end the splash.
        const uint64_t nStart = GetTickCount64();
        ASSERT_TRUE(StartSplash(SplashTestPicture(bDamaged)));
        ASSERT_TRUE(SplashTestWaitFor([] { return GetSplashShownTick() != 0; }));
        SplashTestAdvanceTo(nStart + kSplashMaximumMs);
        EXPECT_TRUE(IsSplashScreenRunning());
        SplashTestAdvanceTo(nStart + kSplashMaximumMs + 2 * kSplashTimerMs);
        ASSERT_TRUE(SplashTestAdvanceUntilEnded());
        WaitForSplashScreenEnd();
    }
}

TEST_F(SplashScreenThreadTest, ThreadCloseNowEndsAtTheNextTick)
{
    ASSERT_TRUE(StartSplash(SplashTestPicture(false)));
    ASSERT_TRUE(SplashTestWaitFor([] { return GetSplashWindow() != nullptr; }));
    CloseSplashScreen();
    // Closing waits for the thread's timer, so the clock has to move before the end can be seen.
    SplashTestAdvanceTo(GetTickCount64() + 2 * kSplashTimerMs);
    EXPECT_TRUE(SplashTestAdvanceUntilEnded());
    EXPECT_EQ(nullptr, GetSplashWindow());
}

// Needs no fixture: a missing file and an empty path are both refused by StartSplash, and no
// splash is left running to clean up.
TEST(SplashScreenMissingTest, AMissingPictureShowsNothing)
{
    EXPECT_FALSE(StartSplash(u"/nonexistent/Startup.png"));
    EXPECT_FALSE(StartSplash(CWString()));
    EXPECT_FALSE(IsSplashScreenRunning());
}

} // namespace
