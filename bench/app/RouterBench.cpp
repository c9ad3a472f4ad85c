// Command routing speed: commands that no handler takes, routed through the router to the
// registered windows, the last of a chain of 20 answering. The active view tab holds the
// first window, so both passes over the windows run. Goal: under 1 microsecond a command.

#include <benchmark/benchmark.h>

#include <vector>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/UICore.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"

namespace {

// Measures command dispatch over two paths: direct ExecuteCommand calls on the router, and
// SendHVCommandArgs through a frame window. CRouterBenchSetup builds the core, the registered
// windows and the frame before timing, and takes them down when the benchmark function returns.
// The window in g_hRouterBenchLast answers 1 and the others 0, so the sum of answers must equal
// the number of commands sent, or the run is reported as an error. Setups share the global core
// and that handle, so two must not overlap.
constexpr const char16_t* kRouterBenchClass = u"Halvora Router Bench";
constexpr const char16_t* kRouterBenchFrameClass = u"Halvora Router Bench Frame";
constexpr int kRouterBenchWindows = 20;
// With a million commands per iteration, the reported milliseconds read as nanoseconds per
// command: 250 ms per iteration is 250 ns each.
constexpr int kRouterBenchCommands = 1000000;
// A code of the "other" block: no handler takes it without the menus.
constexpr int kRouterBenchCode = 30001;

// Null while the windows are being created and after teardown, so no window answers 1 then.
HWND g_hRouterBenchLast = nullptr;

LRESULT RouterBenchProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_HVCOMMAND)
        return hWnd == g_hRouterBenchLast ? 1 : 0;
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

LRESULT RouterBenchFrameProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_HVCOMMAND_RECORD)
        return RunHVCommandRecord(wParam, lParam);
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

class CRouterBenchCore final : public CHVCore {
public:
    bool Create() override
    {
        CreateUI();
        CreateRouter();
        return true;
    }
};

// The core, the frame and the chain of windows, undone at the end.
class CRouterBenchSetup {
public:
    CRouterBenchSetup()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = RouterBenchProc;
        wc.lpszClassName = kRouterBenchClass;
        RegisterClassW(&wc);
        wc.lpfnWndProc = RouterBenchFrameProc;
        wc.lpszClassName = kRouterBenchFrameClass;
        RegisterClassW(&wc);
        // The core comes before the windows because the loop below registers each one through
        // GetRouter().
        g_pCore.Reset(new CRouterBenchCore);
        g_pCore->Create();
        for (int i = 0; i < kRouterBenchWindows; ++i) {
            HWND hWnd = CreateWindowExW(0, kRouterBenchClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                        nullptr, nullptr, nullptr);
            m_ahWindows.push_back(hWnd);
            GetRouter()->RegisterWindow(hWnd);
        }
        g_hRouterBenchLast = m_ahWindows.back();
        // The tab holds the first window, which answers 0, so the active view does not end the
        // routing early.
        CHVViewTab* pTab = GetUICore()->AddViewTab();
        pTab->SetCurrentViewWindow(m_ahWindows.front());
        GetUICore()->SetActiveViewTab(pTab);
        // The frame is not registered with the router, so it adds no stop to the chain.
        m_hFrame = CreateWindowExW(0, kRouterBenchFrameClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                   nullptr);
        SetCommandFrameWindow(m_hFrame);
    }
    ~CRouterBenchSetup()
    {
        // The frame is unset before it is destroyed, and the core goes while its registered
        // windows still exist. The classes come last, because a class cannot be unregistered while
        // a window of it remains.
        SetCommandFrameWindow(nullptr);
        g_pCore.Reset();
        for (HWND hWnd : m_ahWindows)
            DestroyWindow(hWnd);
        DestroyWindow(m_hFrame);
        g_hRouterBenchLast = nullptr;
        UnregisterClassW(kRouterBenchClass, nullptr);
        UnregisterClassW(kRouterBenchFrameClass, nullptr);
    }
    // A copy would destroy the same window handles a second time.
    CRouterBenchSetup(const CRouterBenchSetup&) = delete;
    CRouterBenchSetup& operator=(const CRouterBenchSetup&) = delete;

    // The constructor reports no failure, so each benchmark must ask here before it uses the
    // router.
    bool IsReady() const { return m_hFrame && g_hRouterBenchLast && GetRouter(); }

private:
    std::vector<HWND> m_ahWindows;
    HWND m_hFrame = nullptr;
};

// The router alone: ExecuteCommand with the words of the argument forms.
void BM_RouterToTwentiethWindowMillion(benchmark::State& state)
{
    CRouterBenchSetup setup;
    if (!setup.IsReady()) {
        state.SkipWithError("no windows");
        return;
    }
    // Fetched once, so the loop does not time the lookup.
    CHVRouter* pRouter = GetRouter();
    LRESULT nAnswered = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRouterBenchCommands; ++i)
            nAnswered += pRouter->ExecuteCommand(kRouterBenchCode, i, -1, nullptr, 0, 0, nullptr, 1);
    }
    // Three iterations must give 3,000,000; the cast makes the product LRESULT wide.
    if (nAnswered != static_cast<LRESULT>(state.iterations()) * kRouterBenchCommands)
        state.SkipWithError("the last window did not answer");
    // The rate is commands per second and kInvert turns it into seconds per command: 2,000,000
    // commands in 0.5 s give 2.5e-7, which is 250 ns.
    state.counters["ns_per_command"] = benchmark::Counter(static_cast<double>(state.iterations()) *
                                                              kRouterBenchCommands,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RouterToTwentiethWindowMillion)->Unit(benchmark::kMillisecond);

// The whole bus: SendHVCommandArgs to the frame, which runs the record through the router.
void BM_SentCommandToTwentiethWindowMillion(benchmark::State& state)
{
    CRouterBenchSetup setup;
    if (!setup.IsReady()) {
        state.SkipWithError("no windows");
        return;
    }
    LRESULT nAnswered = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRouterBenchCommands; ++i)
            nAnswered += SendHVCommandArgs(kRouterBenchCode, i);
    }
    // A record that never reaches the last window through the frame leaves the sum short.
    if (nAnswered != static_cast<LRESULT>(state.iterations()) * kRouterBenchCommands)
        state.SkipWithError("the last window did not answer");
    state.counters["ns_per_command"] = benchmark::Counter(static_cast<double>(state.iterations()) *
                                                              kRouterBenchCommands,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SentCommandToTwentiethWindowMillion)->Unit(benchmark::kMillisecond);

} // namespace
