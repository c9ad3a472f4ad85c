#pragma once
// Helpers for tests that involve real threads: generous real-time limits, so that a bug
// fails a test instead of hanging it.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace thread_test {

inline constexpr std::chrono::seconds kRealLimit{20};

// Runs fn on a new thread; false when it has not finished within the limit (the thread is
// then left behind, the test failing anyway).
inline bool FinishesWithin(std::function<void()> fn, std::chrono::seconds limit = kRealLimit)
{
    auto spDone = std::make_shared<std::promise<void>>();
    std::future<void> done = spDone->get_future();
    std::thread([fn = std::move(fn), spDone] {
        fn();
        spDone->set_value();
    }).detach();
    return done.wait_for(limit) == std::future_status::ready;
}

// Polls until pred holds, for at most the limit; pred must not depend on time passing.
inline bool Eventually(const std::function<bool()>& pred, std::chrono::seconds limit = kRealLimit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace thread_test
