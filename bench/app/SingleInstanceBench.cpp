// A second start's hand-over: the running instance (a child process with its receiver and
// frame) confirms, and the second start ends. Goal: under 50 ms a hand-over.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/startup/SingleInstance.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/BenchSupport.h"
#include "system/commands/HVCommand.h"

namespace {

// Forks a child that plays the running instance, then times CheckSecondInstance against it from
// the parent. The child reports over a pipe whether its mutex, frame and receivers are ready, then
// runs a message loop. The parent waits for that byte before timing, so the child's start-up is
// not measured, and kills the child at the end.
constexpr const char16_t* kSingleInstanceBenchFrameClass = u"Halvora Single Instance Bench Frame";

// Fixed answers and empty actions keep view and window work out of the measured time.
class CSingleInstanceBenchHost : public ISecondInstanceHost {
public:
    bool IsShuttingDown() override { return false; }
    int GetUIMode() override { return 0; }
    void ShowStartupViews() override {}
    int GetStartupModeSetting() override { return 0; }
    bool SetUIMode(int) override { return true; }
    void RestoreWindow() override {}
    void ExecuteCommandLine(const CWString&) override {}
};

LRESULT SingleInstanceBenchFrameProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_HVCOMMAND && wParam == HVC_SECOND_INSTANCE_LAUNCHED) {
        CSingleInstanceBenchHost host;
        HandleSecondInstanceLaunched(static_cast<int>(lParam), host);
        return 0;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

// The running instance: holds the mutex and answers until killed.
[[noreturn]] void RunSingleInstanceBenchFirst(int nReadyFd)
{
    CInstanceMutex mutex;
    CreateInstanceMutex(GetInstanceMutexName(), mutex);
    WNDCLASSW wc{};
    wc.lpfnWndProc = SingleInstanceBenchFrameProc;
    wc.lpszClassName = kSingleInstanceBenchFrameClass;
    RegisterClassW(&wc);
    HWND hFrame = CreateWindowExW(0, kSingleInstanceBenchFrameClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    CInstanceReceivers receivers;
    // Evaluated left to right: the receivers are created only if this process is the first
    // instance and has a frame to hand to them.
    const bool bReady = !IsAnotherInstance(mutex) && hFrame && receivers.CreateHandOver(hFrame).IsOk();
    const char chReady = bReady ? 'y' : 'n';
    // The byte is sent on failure too, because the parent blocks in read until one arrives.
    if (write(nReadyFd, &chReady, 1) != 1 || !bReady)
        _exit(1);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    // _exit skips the exit handlers and stdio buffers that the child inherited from the benchmark
    // process.
    _exit(0);
}

void BM_SecondInstanceHandOver(benchmark::State& state)
{
    CBenchFolder folder("halvora-bench-instance", true);
    int aPipe[2];
    if (pipe(aPipe) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    const pid_t nChild = fork();
    if (nChild == 0)
        RunSingleInstanceBenchFirst(aPipe[1]);
    char chReady = 0;
    // A failed fork gives -1, and the first test then skips a read that no child would answer.
    const bool bReady = nChild > 0 && read(aPipe[0], &chReady, 1) == 1 && chReady == 'y';
    close(aPipe[0]);
    close(aPipe[1]);
    for (auto _ : state) {
        if (!bReady)
            break;
        // A new mutex object each round makes every pass a second start of its own.
        CInstanceMutex mutex;
        if (CheckSecondInstance(mutex, 1) != ESecondInstanceOutcome::HandedOver) {
            state.SkipWithError("the hand-over was not confirmed");
            break;
        }
    }
    if (!bReady)
        state.SkipWithError("the running instance did not start");
    // The guard matters: kill with -1 would signal every process the user may signal. waitpid then
    // collects the killed child.
    if (nChild > 0) {
        kill(nChild, SIGKILL);
        waitpid(nChild, nullptr, 0);
    }
}
BENCHMARK(BM_SecondInstanceHandOver)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
