// Window kit speed: a message through a kit window (the handle map twice, the handler table,
// the dispatcher) and messages posted to a kit window from another thread and pumped.
// Goals: under 200 ns a dispatched message, under 2 microseconds a cross-thread post.

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/Wnd.h"

namespace {

constexpr UINT kKitBenchMessage = WM_USER + 1;

// A kit window with a few handler records, as real windows register them; the benchmark's
// message is found in the table and does no work.
class CKitBenchWnd : public VXWnd {
public:
    CKitBenchWnd()
    {
        for (UINT n = 0; n < 4; ++n)
            AddMessageHandler(WM_USER + 100 + n, [](WPARAM, LPARAM) -> LRESULT { return 1; });
        AddMessageHandler(kKitBenchMessage, [this](WPARAM, LPARAM) -> LRESULT { return ++m_nSeen; });
    }
    LRESULT m_nSeen = 0;
};

bool CreateKitBenchWindow(CKitBenchWnd* pWnd)
{
    return VXWnd::Create(pWnd, 0, u"Halvora Kit Bench", u"", 0, 0, nullptr, true, true, VXRect(),
                         VXWndRef::FromHwnd(HWND_MESSAGE));
}

void BM_KitDispatchMillion(benchmark::State& state)
{
    CKitBenchWnd wnd;
    if (!CreateKitBenchWindow(&wnd)) {
        state.SkipWithError("no window");
        return;
    }
    constexpr int kMessages = 1000000;
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i)
            SendMessageW(wnd.GetHwnd(), kKitBenchMessage, 0, 0);
    }
    benchmark::DoNotOptimize(wnd.m_nSeen);
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_KitDispatchMillion)->Unit(benchmark::kMillisecond);

// The kit's own share: its window procedure called directly, without the window system's send.
void BM_KitWindowProcMillion(benchmark::State& state)
{
    CKitBenchWnd wnd;
    if (!CreateKitBenchWindow(&wnd)) {
        state.SkipWithError("no window");
        return;
    }
    constexpr int kMessages = 1000000;
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i)
            KitWindowProc(wnd.GetHwnd(), kKitBenchMessage, 0, 0);
    }
    benchmark::DoNotOptimize(wnd.m_nSeen);
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_KitWindowProcMillion)->Unit(benchmark::kMillisecond);

// A worker posts 100,000 messages to a kit window while this thread pumps them.
void BM_KitCrossThreadPostAndPump(benchmark::State& state)
{
    CKitBenchWnd wnd;
    if (!CreateKitBenchWindow(&wnd)) {
        state.SkipWithError("no window");
        return;
    }
    constexpr int kMessages = 100000;
    HWND hWnd = wnd.GetHwnd();
    for (auto _ : state) {
        const LRESULT nStart = wnd.m_nSeen;
        std::thread worker([hWnd] {
            for (int i = 0; i < kMessages; ++i)
                PostMessageW(hWnd, kKitBenchMessage, static_cast<WPARAM>(i), 0);
        });
        MSG msg;
        while (wnd.m_nSeen - nStart < kMessages && GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_KitCrossThreadPostAndPump)->Unit(benchmark::kMillisecond);

} // namespace
