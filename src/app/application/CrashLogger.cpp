#include "app/application/CrashLogger.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <iterator>

#include "system/log/DebugLog.h"
#include "system/window/WindowText.h"

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// A crash handler that hangs (a lock the crash left taken) must still let the process end.
constexpr unsigned kCrashHandlerPatienceSeconds = 5;
constexpr char16_t kCrashLogName[] = u"TopLevelExceptionFilter";

std::atomic<bool> g_bCrashLogged{false};
std::atomic<const MSG*> g_pCrashCurrentMessage{nullptr};
struct sigaction g_aPreviousActions[std::size(kCrashSignals)];
// A stack of its own, so that a stack overflow can still be logged.
alignas(16) char g_aCrashStack[64 * 1024];

const struct sigaction* PreviousCrashAction(int nSignal)
{
    for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
        if (kCrashSignals[i] == nSignal)
            return &g_aPreviousActions[i];
    }
    return nullptr;
}

void CrashSignalHandler(int nSignal, siginfo_t* pInfo, void* pContext)
{
    (void)alarm(kCrashHandlerPatienceSeconds);
    (void)TopLevelExceptionFilter();
    const struct sigaction* pPrevious = PreviousCrashAction(nSignal);
    if (pPrevious && (pPrevious->sa_flags & SA_SIGINFO) && pPrevious->sa_sigaction) {
        (void)sigaction(nSignal, pPrevious, nullptr);
        pPrevious->sa_sigaction(nSignal, pInfo, pContext);
        return;
    }
    if (pPrevious && pPrevious->sa_handler != SIG_DFL && pPrevious->sa_handler != SIG_IGN) {
        (void)sigaction(nSignal, pPrevious, nullptr);
        pPrevious->sa_handler(nSignal);
        return;
    }
    // The system's handling: delivered as soon as this handler returns (the signal is blocked
    // until then), also when it was sent rather than caused by a fault.
    (void)signal(nSignal, SIG_DFL);
    (void)raise(nSignal);
}

} // namespace

bool TopLevelExceptionFilter()
{
    if (g_bCrashLogged.exchange(true))
        return false;
    CDebugLog& log = CDebugLog::Instance();
    log.PrintWhileCrashing(eLogGeneral, kCrashLogName, CWString(u"Unhandled exception -- program crashing"));
    const MSG* pMessage = g_pCrashCurrentMessage.load();
    if (pMessage && pMessage->message != 0) {
        log.PrintWhileCrashing(
            eLogGeneral, kCrashLogName,
            CWString::FormatNew(u"Message: %d, wParam: %d, lParam: %d, Window class: %s",
                                static_cast<int>(pMessage->message), static_cast<int>(pMessage->wParam),
                                static_cast<int>(pMessage->lParam), GetWindowClassName(pMessage->hwnd)));
    }
    return true;
}

void InstallTopLevelExceptionFilter(const MSG* pCurrentMessage)
{
    g_pCrashCurrentMessage.store(pCurrentMessage);
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t crashStack{};
        crashStack.ss_sp = g_aCrashStack;
        crashStack.ss_size = sizeof(g_aCrashStack);
        (void)sigaltstack(&crashStack, nullptr);
    }
    struct sigaction action {};
    action.sa_sigaction = CrashSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
        // A second install keeps the first one's record of what was there before.
        struct sigaction previous {};
        if (sigaction(kCrashSignals[i], &action, &previous) == 0 && previous.sa_sigaction != CrashSignalHandler)
            g_aPreviousActions[i] = previous;
    }
}
