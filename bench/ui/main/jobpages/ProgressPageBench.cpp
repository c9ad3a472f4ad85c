// A download page in the action window receiving 1,000 progress reports in one second of the
// clock, each followed by the message loop's turn: the time of the whole second (goal: under
// 20 ms, 2 % of a core) and the page's repaints ("repaints" counter, goal at most 31: one per
// 33 ms).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "core/Clock.h"
#include "library/root/HVDBCore.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/BenchSupport.h"
#include "system/commands/HVCommand.h"
#include "system/settings/Preferences.h"
#include "ui/framework/Wnd.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/jobpages/DownloadProgressPage.h"
#include "ui/main/jobpages/JobPagesInstall.h"
#include "ui/main/jobpages/ScriptedJobs.h"

namespace {

// Each report advances the manual clock by one step of a millisecond, so this number of reports
// makes up exactly one second.
constexpr int kReportsPerSecond = 1000;

// Stands in for the application's main frame: command records sent to this window are run here,
// and without this branch they would end in DefWindowProcW with no effect.
LRESULT BenchFrameProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_HVCOMMAND_RECORD)
        return RunHVCommandRecord(wParam, lParam);
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

class CBenchTop final : public VXWnd {};

// Handles messages until the queue is empty and then returns; PeekMessageW does not wait as
// GetMessageW would. Windows hands out WM_PAINT only once other messages are gone, so draining the
// queue also lets pending repaints happen.
void PumpAll()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void BM_DownloadPageThousandReportsASecond(benchmark::State& state)
{
    CBenchFolder library("halvora-job-bench", true);
    CManualClock clock;
    // Installed before the core and the page are created, so that they run on the manual clock
    // from the start. The previous clock is kept because this one is a local and must be replaced
    // before the function returns.
    IClock* pOldClock = CClock::Install(&clock);
    (void)OpenPreferencesKey();
    g_pCore.Reset(new CHVPlayerAppCore);
    // The library is loaded only if the core was created, as the second operand is not evaluated
    // otherwise. Either failure ends the process.
    if (!g_pCore->Create() ||
        g_pCore->GetDBCore()->LoadLibrary(u"Main", CWString::FromUtf8(library.GetPath().string() + "/"), false, -1) !=
            eLibraryLoaded)
        std::abort();
    WNDCLASSW wc{};
    wc.lpfnWndProc = BenchFrameProc;
    wc.lpszClassName = u"Halvora Job Bench Frame";
    RegisterClassW(&wc);
    HWND hFrame = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Must come before the first report is sent, since this registers the window whose procedure
    // runs the command records.
    SetCommandFrameWindow(hFrame);
    InstallJobPages();
    CScriptedDownloads queue(u"Episode", 1000, 1, false);
    // The services keep a plain pointer to the local queue, which is why they are reset below
    // before the queue goes out of scope.
    JobServices().pDownloads = &queue;
    CBenchTop top;
    if (!VXWnd::Create(&top, 0, u"Halvora Job Bench", u"", WS_POPUP | WS_VISIBLE, 0, nullptr, true, true,
                       VXRect(0, 0, 220, 600), VXWndRef()))
        std::abort();
    auto spActions = MakeVXWnd<CActionWindows>(VXWndRef::FromWnd(&top));
    spActions->Create();
    ::MoveWindow(spActions->GetHwnd(), 0, 0, 220, 600, TRUE);
    CActionWindowPane* pPane = spActions->ShowPage(kDownloadPageName, CWString(), true, true, nullptr, true);
    // Null both when no pane was shown and when its page is of another type, so the single check
    // below covers both.
    auto* pPage = pPane ? dynamic_cast<CActionWindowPageDownloadProgress*>(pPane->GetPageWindow()) : nullptr;
    if (!pPage)
        std::abort();
    // Works off the messages left from creating and showing the windows, so that their repaints
    // are not counted in the first iteration.
    PumpAll();
    int nRepaints = 0;
    for (auto _ : state) {
        const int nBefore = pPage->GetRepaintCount();
        // One iteration plays a whole second. At one repaint per 33 ms, repaints at 0, 33 and so
        // on up to 990 make 31, the most the goal allows.
        for (int i = 0; i < kReportsPerSecond; ++i) {
            clock.Advance(1);
            SendHVCommandArgs(kNotifyDownloadProgress);
            PumpAll();
        }
        // The page's count runs on across iterations, so the difference is taken; the counter
        // reported at the end is that of the last iteration.
        nRepaints = pPage->GetRepaintCount() - nBefore;
    }
    state.counters["repaints"] = nRepaints;
    // Teardown starts with the windows, while the queue, the core and the clock they were set up
    // with still exist. The final pump handles what their destruction posted.
    spActions->Destroy();
    spActions.reset();
    top.Destroy();
    PumpAll();
    JobServices() = SJobServices{};
    // The frame is unregistered before it is destroyed, so no command can be directed to a dead
    // window handle.
    SetCommandFrameWindow(nullptr);
    DestroyWindow(hFrame);
    UnregisterClassW(wc.lpszClassName, nullptr);
    g_pCore.Reset();
    ClosePreferencesKey();
    // Comes last, so the core is torn down with the manual clock still installed, and the global
    // no longer points at the local when it goes.
    CClock::Install(pOldClock);
}
BENCHMARK(BM_DownloadPageThousandReportsASecond)->Unit(benchmark::kMillisecond);

} // namespace
