/*
 * Pumps the calling thread's messages and holds back work until nested loops have unwound. Both
 * pumps pass what they retrieve through HandleRetrieved, which filters it before dispatch.
 * RunOutsideModalLoops queues a task and raises the end request that PumpMessagesUntil checks; a
 * polling timer later withdraws the request and runs the queue. The queue has no lock and relies
 * on staying on one thread.
 */
#include "system/window/MessagePump.h"

#include <atomic>
#include <vector>

#include "platform/base/Time.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace {

std::atomic<PFNPRETRANSLATEMESSAGE> g_pfnPreTranslate{nullptr};

// How often a waiting task looks whether the modal loops have ended.
constexpr UINT kOutsideLoopsPollMs = 20;

struct SOutsideLoopsTasks {
    std::vector<std::function<void()>> aTasks;
    ULONGLONG nDeadline = 0;
    UINT_PTR nTimer = 0;
};

SOutsideLoopsTasks& OutsideLoopsTasks()
{
    static SOutsideLoopsTasks tasks;
    return tasks;
}

void CALLBACK OnOutsideLoopsTimer(HWND, UINT, UINT_PTR, DWORD)
{
    SOutsideLoopsTasks& pending = OutsideLoopsTasks();
    // A depth of 1 is this timer's own dispatch from the outermost loop; anything deeper is a
    // nested loop still running, which is waited for only until the deadline.
    if (GetDispatchDepth() > 1 && GetTickCount64() < pending.nDeadline)
        return;
    // The timer and the end request are cleared before any task runs, so a task can open a modal
    // loop or queue further work.
    KillTimer(nullptr, pending.nTimer);
    pending.nTimer = 0;
    RequestModalLoopsEnd(false);
    std::vector<std::function<void()>> aTasks;
    // Swapping empties the queue first: a task queued by a running one goes into a new batch
    // instead of changing the vector being walked.
    aTasks.swap(pending.aTasks);
    for (const auto& fnTask : aTasks)
        fnTask();
}

// False when the message was WM_QUIT, which is posted again for the outer loop.
bool HandleRetrieved(MSG& msg)
{
    if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    if (msg.message != WM_KICKIDLE)
        DispatchOneMessage(msg);
    return true;
}

} // namespace

PFNPRETRANSLATEMESSAGE SetMessagePreTranslator(PFNPRETRANSLATEMESSAGE pfn)
{
    return g_pfnPreTranslate.exchange(pfn);
}

void DispatchOneMessage(MSG& msg)
{
    if (PFNPRETRANSLATEMESSAGE pfn = g_pfnPreTranslate.load(); pfn && pfn(&msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

int PumpMessagesUntil(HWND hWnd, const int* pnFlag)
{
    for (;;) {
        // The flag is tested before the window, so a handler that sets it and destroys the window
        // still delivers its value.
        if (*pnFlag)
            return *pnFlag;
        if (!IsWindow(hWnd) || IsModalLoopsEndRequested())
            return 0;
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The conditions are looked at again only after a message arrives, so a flag set
            // without one does not end the wait.
            WaitMessage();
            continue;
        }
        if (!HandleRetrieved(msg))
            return IsWindow(hWnd) ? *pnFlag : 0;
    }
}

void PumpWindowMessages(UINT nLast, UINT nFirst, HWND hWnd)
{
    // A range of 0 to 0 tells PeekMessageW not to filter by message; hWnd still restricts the
    // windows.
    const bool bAll = nLast == 0xFFFFFFFF;
    MSG msg;
    while (PeekMessageW(&msg, hWnd, bAll ? 0 : nFirst, bAll ? 0 : nLast, PM_REMOVE)) {
        if (!HandleRetrieved(msg))
            return;
    }
}

void RunOutsideModalLoops(std::function<void()> fnTask, unsigned nPatienceMs)
{
    if (GetDispatchDepth() <= 1) {
        fnTask();
        return;
    }
    SOutsideLoopsTasks& pending = OutsideLoopsTasks();
    pending.aTasks.push_back(std::move(fnTask));
    RequestModalLoopsEnd(true);
    // A later task joins the waiting batch and its deadline, and its own patience is not used:
    // after a first call at 1000 ms with patience 500, a task added at 1400 also waits until 1500
    // at most, give or take a timer tick.
    if (pending.nTimer)
        return;
    pending.nDeadline = GetTickCount64() + nPatienceMs;
    pending.nTimer = SetTimer(nullptr, 0, kOutsideLoopsPollMs, OnOutsideLoopsTimer);
}
