// Window system speed: posting and retrieving messages, and a cross-thread send.
// Goal: a posted message (post plus retrieval) costs under 1 microsecond.

#include <benchmark/benchmark.h>

#include <future>
#include <thread>

#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

LRESULT EchoProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_USER)
        return static_cast<LRESULT>(wParam) + 1;
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

void RegisterBenchClass()
{
    static const bool s_bRegistered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = EchoProc;
        wc.lpszClassName = u"Halvora Bench";
        return RegisterClassW(&wc) != 0;
    }();
    (void)s_bRegistered;
}

HWND MakeMessageWindow()
{
    RegisterBenchClass();
    return CreateWindowExW(0, u"Halvora Bench", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

// Posts then retrieves 1,000,000 messages per iteration, in batches like a busy queue.
void BM_PostAndGetMillion(benchmark::State& state)
{
    HWND hWnd = MakeMessageWindow();
    constexpr int kMessages = 1000000;
    constexpr int kBatch = 1000;
    for (auto _ : state) {
        MSG msg;
        for (int nDone = 0; nDone < kMessages; nDone += kBatch) {
            for (int i = 0; i < kBatch; ++i)
                PostMessageW(hWnd, WM_APP + 2000, static_cast<WPARAM>(i), 0);
            for (int i = 0; i < kBatch; ++i)
                GetMessageW(&msg, nullptr, 0, 0);
        }
        benchmark::DoNotOptimize(msg);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    DestroyWindow(hWnd);
}
BENCHMARK(BM_PostAndGetMillion)->Unit(benchmark::kMillisecond);

// One SendMessage to a window whose thread waits in GetMessage, and its reply.
void BM_CrossThreadSendRoundTrip(benchmark::State& state)
{
    std::promise<HWND> created;
    std::thread ui([&] {
        HWND hWnd = MakeMessageWindow();
        created.set_value(hWnd);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        DestroyWindow(hWnd);
    });
    HWND hRemote = created.get_future().get();
    WPARAM n = 0;
    for (auto _ : state)
        n = static_cast<WPARAM>(SendMessageW(hRemote, WM_USER, n, 0));
    benchmark::DoNotOptimize(n);
    PostMessageW(hRemote, WM_QUIT, 0, 0);
    ui.join();
}
BENCHMARK(BM_CrossThreadSendRoundTrip)->UseRealTime();

} // namespace
