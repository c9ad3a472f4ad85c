/*
 * Sends signals to a child process's own pid and checks that the watcher hands each one to its
 * callback, in order, while the child pumps messages. The child's result is 0 on success, 10 or 20
 * on failure, and the parent test compares it with 0.
 */
#include "app/startup/EndSessionSignal.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "support/ChildProcess.h"

namespace {

// In a child of its own, so that the signals are blocked before any thread exists and no
// other test's thread can take them.
int RaiseAndReceive(const std::vector<int>& anSignals)
{
    BlockEndSessionSignals();
    if (!AttachUiThread())
        return 10;
    std::vector<int> anReceived;
    {
        CEndSessionSignalWatcher watcher([&](int nSignal) { anReceived.push_back(nSignal); });
        for (const int nSignal : anSignals) {
            kill(getpid(), nSignal);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            const size_t nBefore = anReceived.size();
            // Each signal is waited for before the next is sent, since several pending standard
            // signals need not arrive in the order of sending.
            while (anReceived.size() == nBefore && std::chrono::steady_clock::now() < deadline) {
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                    DispatchMessageW(&msg);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    // The inner scope has already destroyed the watcher here.
    DetachUiThread();
    return anReceived == anSignals ? 0 : 20;
}

TEST(EndSessionSignalTest, EachSignalReachesTheUiThreadAndTheWatcherStopsWhenDestroyed)
{
    const int nStatus = RunInChildProcess([] { return RaiseAndReceive({SIGTERM, SIGHUP, SIGINT}); });
    EXPECT_EQ(0, nStatus) << "10: no UI thread; 20: a signal did not arrive; -1: the child did not end";
}

} // namespace
