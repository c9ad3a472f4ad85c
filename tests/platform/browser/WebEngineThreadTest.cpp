// The browser thread with GTK on a private X server: it owns GLib's default context from the
// moment it is announced, so a task posted by another thread, even as the engine starts, runs
// on the browser thread (WebKit aborts when a page is made on one thread and loaded on
// another), each poster's tasks in their order, and a task posted by a task runs after it.

// Our Windows names first: GLib's TRUE and FALSE macros would spoil their definitions.
#include "platform/window/DisplayTestSupport.h"

#include <glib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/browser/engine/WebEngine.h"

namespace {

constexpr int kPosters = 6;
constexpr int kTasksEach = 40;

struct SRuns {
    std::mutex mutex;
    std::condition_variable done;
    std::vector<std::vector<int>> aanOrder = std::vector<std::vector<int>>(kPosters);
    int nOffThread = 0;
    int nRun = 0;
    std::vector<std::string> astrNested;
};

bool WaitFor(SRuns& runs, const std::function<bool()>& fnDone)
{
    std::unique_lock lock(runs.mutex);
    return runs.done.wait_for(lock, std::chrono::seconds(30), fnDone);
}

// Posters released together make the engine's first start and post at once.
bool PostersKeepToTheBrowserThread(std::string& strWhat)
{
    SRuns runs;
    std::latch start(kPosters);
    std::atomic<int> nRefused = 0;
    std::vector<std::thread> aPosters;
    for (int nPoster = 0; nPoster < kPosters; ++nPoster) {
        aPosters.emplace_back([&, nPoster] {
            start.arrive_and_wait();
            for (int nTask = 0; nTask < kTasksEach; ++nTask) {
                const bool bPosted = webengine::Post([&runs, nPoster, nTask] {
                    std::lock_guard lock(runs.mutex);
                    if (!webengine::IsEngineThread())
                        ++runs.nOffThread;
                    runs.aanOrder[nPoster].push_back(nTask);
                    ++runs.nRun;
                    runs.done.notify_all();
                });
                if (!bPosted)
                    ++nRefused;
            }
        });
    }
    for (std::thread& poster : aPosters)
        poster.join();
    if (nRefused) {
        strWhat = "the engine refused tasks";
        return false;
    }
    // Nobody else can take the context the browser thread serves.
    if (g_main_context_acquire(g_main_context_default())) {
        g_main_context_release(g_main_context_default());
        strWhat = "another thread could take the browser thread's context";
        return false;
    }
    if (!WaitFor(runs, [&runs] { return runs.nRun == kPosters * kTasksEach; })) {
        strWhat = "not every task ran";
        return false;
    }
    if (runs.nOffThread) {
        strWhat = std::to_string(runs.nOffThread) + " tasks ran off the browser thread";
        return false;
    }
    for (const std::vector<int>& anOrder : runs.aanOrder) {
        for (int nTask = 0; nTask < kTasksEach; ++nTask) {
            if (anOrder[nTask] != nTask) {
                strWhat = "a poster's tasks ran out of their order";
                return false;
            }
        }
    }

    (void)webengine::Post([&runs] {
        (void)webengine::Post([&runs] {
            std::lock_guard lock(runs.mutex);
            runs.astrNested.push_back("inner");
            runs.done.notify_all();
        });
        std::lock_guard lock(runs.mutex);
        runs.astrNested.push_back("outer");
    });
    if (!WaitFor(runs, [&runs] { return runs.astrNested.size() == 2; }) ||
        runs.astrNested != std::vector<std::string>{"outer", "inner"}) {
        strWhat = "a task posted by a task ran inside it";
        return false;
    }
    return true;
}

TEST(WebEngineThreadTest, TasksFromAnyThreadRunOnTheBrowserThreadInOrderAndNeverInsideTheirPoster)
{
#if defined(HALVORA_SANITIZE_THREAD)
    GTEST_SKIP() << "GTK and GLib are not built for ThreadSanitizer: their locks are not seen";
#endif
    std::string strWhy;
    const std::unique_ptr<CXvfbServer> spDisplay = CXvfbServer::StartForSuite(strWhy);
    if (!spDisplay)
        GTEST_SKIP() << "no X server for GTK: " << strWhy;
    // In a child of its own, forked here so that it shares this X server: the browser thread
    // serves until its process ends.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            std::string strWhat;
            const bool bKept = PostersKeepToTheBrowserThread(strWhat);
            if (!bKept)
                std::fprintf(stderr, "%s\n", strWhat.c_str());
            // Without exit handlers: the browser thread is still serving.
            std::_Exit(bKept ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
