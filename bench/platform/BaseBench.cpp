// The wait mechanism sits under every posted message (the queue's wake-up is a CWaitEvent),
// so its uncontended cost must stay a small part of a post's 1 microsecond budget.

#include <benchmark/benchmark.h>

#include <thread>

#include "platform/base/Event.h"
#include "platform/base/HandleOwner.h"
#include "platform/base/Wait.h"
#include "platform/base/Waitable.h"

static void BM_WaitEventSetAndTake(benchmark::State& state)
{
    CWaitEvent event(CWaitEvent::EReset::Auto);
    CWaitable* apObjects[] = {&event};
    for (auto _ : state) {
        event.Set();
        benchmark::DoNotOptimize(WaitForWaitables(apObjects, EWaitFor::Any, 0));
    }
}
BENCHMARK(BM_WaitEventSetAndTake);

static void BM_EventHandleSetAndWait(benchmark::State& state)
{
    const CHandlePtr spEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    HANDLE hEvent = spEvent.get();
    for (auto _ : state) {
        SetEvent(hEvent);
        benchmark::DoNotOptimize(WaitForSingleObject(hEvent, 0));
    }
}
BENCHMARK(BM_EventHandleSetAndWait);

// One round trip: wake another thread and be woken by it.
static void BM_EventPingPongAcrossThreads(benchmark::State& state)
{
    const CHandlePtr spPing(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    const CHandlePtr spPong(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    const CHandlePtr spStop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE hPing = spPing.get();
    HANDLE hPong = spPong.get();
    HANDLE hStop = spStop.get();
    std::thread partner([&] {
        HANDLE ah[] = {hStop, hPing};
        while (WaitForMultipleObjects(2, ah, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
            SetEvent(hPong);
    });
    for (auto _ : state) {
        SetEvent(hPing);
        WaitForSingleObject(hPong, INFINITE);
    }
    SetEvent(hStop);
    partner.join();
}
BENCHMARK(BM_EventPingPongAcrossThreads);
