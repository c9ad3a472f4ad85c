#include "app/frame/LoaderThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/ThreadId.h"
#include "platform/base/Wait.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "playback/engine/PlaybackEngineFactory.h"
#include "support/HalvoraTest.h"
#include "system/commands/HVCommand.h"
#include "system/modules/IToolsProduct.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"

namespace {

struct SLoaderTestRun {
    int nAction;
    DWORD nThreadId;
};

// Records each action with the thread it ran on, then does the loader's own part.
class CLoaderTestLoader final : public CAppLoaderThread {
public:
    ~CLoaderTestLoader() override { Stop(-1); }

    std::vector<SLoaderTestRun> Runs() const
    {
        std::lock_guard lock(m_mutex);
        return m_aRuns;
    }
    std::function<void(int)> m_fnOnUiAction; // set before Begin

protected:
    void RunAction(int nAction) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_aRuns.push_back({nAction, GetCurrentThreadId()});
        }
        CAppLoaderThread::RunAction(nAction);
        if (m_fnOnUiAction && IsUiThread())
            m_fnOnUiAction(nAction);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<SLoaderTestRun> m_aRuns;
};

class LoaderThreadTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The media framework's first start scans its plug-ins in real time, seconds on a fresh
        // machine: done here, it cannot outlast the moved clock inside the loader's own step.
        PreparePlaybackEngines();
        ASSERT_TRUE(AttachUiThread());
        SetShutdownStarted(false);
    }
    void TearDown() override
    {
        SetShutdownStarted(false);
        DetachUiThread();
        CHalvoraTest::TearDown();
    }

    static void LoaderTestDispatch()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    // Runs the UI thread and moves the clock in 50 ms steps until fnDone or the clock limit.
    // At the limit the clock stops and a slow machine gets real time to catch up with it.
    bool LoaderTestRunUntil(const std::function<bool()>& fnDone, uint64_t nClockLimitMs)
    {
        for (uint64_t nMoved = 0; nMoved < nClockLimitMs; nMoved += 50) {
            for (int i = 0; i < 20; ++i) {
                LoaderTestDispatch();
                if (fnDone())
                    return true;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            Clock().Advance(50);
        }
        const auto tGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < tGiveUp) {
            LoaderTestDispatch();
            if (fnDone())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return fnDone();
    }

    static bool LoaderTestEnded(CAppLoaderThread& loader)
    {
        return WaitForSingleObject(loader.GetThreadHandle(), 0) == WAIT_OBJECT_0;
    }
};

TEST_F(LoaderThreadTest, ThreadActionsRunInOrderWithUiActionsOnTheUiThread)
{
    // A product without options: the optional steps (options 0, 1, 2) are skipped.
    CToolsModule::ResetForTests();
    CProductInfo* pInfo = GetProductInfo(1);
    ASSERT_NE(nullptr, pInfo);
    ASSERT_TRUE(pInfo->LoadText(u"<ProductDefinition version=\"1\"/>"));
    CLoaderTestLoader loader;
    ASSERT_TRUE(loader.Begin());
    ASSERT_TRUE(LoaderTestRunUntil([&] { return LoaderTestEnded(loader); }, 60000));
    CToolsModule::ResetForTests();
    EXPECT_EQ(1, loader.GetResult()) << "every step ran";

    const std::vector<int> anExpected = {8, 15, 21, 13, 0, 1, 6, 4, 5, 7, 11, 10, 9, 12, 23, 2, 16, 17, 18, 19};
    // Auto-import (18) starts its job and watch threads, which report to the UI thread; the
    // remote server's helper (10) is the UI thread's, which also turns it on and off.
    const std::vector<int> anUi = {8, 15, 21, 13, 0, 1, 6, 11, 10, 9, 12, 23, 2, 18, 19};
    const auto aRuns = loader.Runs();
    std::vector<int> anActions;
    for (const auto& run : aRuns)
        anActions.push_back(run.nAction);
    EXPECT_EQ(anExpected, anActions);
    for (const auto& run : aRuns) {
        SCOPED_TRACE(run.nAction);
        const bool bUi = std::find(anUi.begin(), anUi.end(), run.nAction) != anUi.end();
        if (bUi)
            EXPECT_EQ(GetUiThreadId(), run.nThreadId);
        else
            EXPECT_NE(GetUiThreadId(), run.nThreadId);
    }
    EXPECT_NE(0u, loader.GetSaveTimerId()) << "action 1 starts the save timer";
}

TEST_F(LoaderThreadTest, ThreadStopsWithinOnePauseWhenShutdownStarts)
{
    CLoaderTestLoader loader;
    ASSERT_TRUE(loader.Begin());
    auto fnRan = [&](int nAction) {
        for (const auto& run : loader.Runs()) {
            if (run.nAction == nAction)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(LoaderTestRunUntil([&] { return fnRan(0); }, 10000));
    SetShutdownStarted(true);
    // Action 0 is followed by a pause of 1000 ms: the body ends by then.
    EXPECT_TRUE(LoaderTestRunUntil([&] { return LoaderTestEnded(loader); }, 1000));
    EXPECT_EQ(0, loader.GetResult());
    EXPECT_FALSE(fnRan(1)) << "nothing after the pause runs";
}

TEST_F(LoaderThreadTest, ThreadStoppedInTheFirstPauseRunsNoLaterAction)
{
    CLoaderTestLoader loader;
    ASSERT_TRUE(loader.Begin());
    ASSERT_TRUE(LoaderTestRunUntil([&] { return loader.Runs().size() >= 3; }, 5000)); // 8, 15, 21
    loader.SetStopFlag();
    ASSERT_TRUE(LoaderTestRunUntil([&] { return LoaderTestEnded(loader); }, 0)) << "the stop wakes the pause";
    EXPECT_EQ(3u, loader.Runs().size());
}

TEST_F(LoaderThreadTest, ThreadWaitForAUiActionEndsWhenShutdownStartsInsideIt)
{
    // Action 13 opens a "modal dialog": a nested loop that starts the shutdown and then waits
    // for the loader to end. Before the mend the loader waited for the action for ever.
    CLoaderTestLoader loader;
    bool bLoaderEndedInsideDialog = false;
    loader.m_fnOnUiAction = [&](int nAction) {
        if (nAction != 13)
            return;
        SetShutdownStarted(true);
        bLoaderEndedInsideDialog = LoaderTestRunUntil([&] { return LoaderTestEnded(loader); }, 1000);
    };
    ASSERT_TRUE(loader.Begin());
    ASSERT_TRUE(LoaderTestRunUntil([&] { return LoaderTestEnded(loader); }, 10000));
    EXPECT_TRUE(bLoaderEndedInsideDialog);
    EXPECT_EQ(0, loader.GetResult());
}

TEST(LoaderRecordCommandLineTest, ReadsSourceArtistAndAlbum)
{
    struct SCase {
        const char16_t* szLine;
        bool bHasSource;
        int nSource;
        const char16_t* szArtist;
        const char16_t* szAlbum;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"/StartRecord /src:3 /art:\"A\" /alb:\"B\"", true, 3, u"A", u"B", "all three"},
        {u"/StartRecord /SRC:12x", true, 12, u"", u"", "tags in any case, digits up to the first other"},
        {u"/StartRecord /src:", true, 0, u"", u"", "no digits read as 0"},
        {u"/StartRecord /art: \"A\"", false, 0, u"", u"", "the quote must follow the tag at once"},
        {u"/StartRecord /alb:\"open", false, 0, u"", u"open", "an unclosed quote runs to the end"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const SRecordCommandLine record = ParseRecordCommandLine(c.szLine);
        EXPECT_EQ(c.bHasSource, record.bHasSource);
        EXPECT_EQ(c.nSource, record.nSource);
        EXPECT_EQ(CWString(c.szArtist), record.strArtist);
        EXPECT_EQ(CWString(c.szAlbum), record.strAlbum);
    }
}

} // namespace
