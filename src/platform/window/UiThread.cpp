#include "platform/window/UiThread.h"

#include <deque>
#include <mutex>

#include "platform/base/ThreadId.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

constexpr const char16_t* kUiTaskClass = u"Halvora UI Tasks";
constexpr UINT kRunUiTasksMessage = WM_APP + 2001;

struct SUiThread {
    std::mutex mutex;
    HWND hTasks = nullptr;
    DWORD nThreadId = 0;
    // Each task posts a wake-up and each wake-up runs every task queued so far, so a wake-up
    // lost with a drained queue only delays a task until the next one.
    std::deque<std::function<void()>> aTasks;
};

SUiThread& UiThread()
{
    static SUiThread s_uiThread;
    return s_uiThread;
}

void RunUiTasks()
{
    SUiThread& ui = UiThread();
    size_t nCount = 0;
    {
        std::lock_guard lock(ui.mutex);
        nCount = ui.aTasks.size();
    }
    // One task at a time off the shared queue: a task that runs a modal loop (a drop's menu)
    // leaves the tasks behind it to that loop's wake-ups. At most the tasks queued so far, so
    // a busy poster cannot keep the thread from its other messages.
    for (; nCount > 0; --nCount) {
        std::function<void()> fnTask;
        {
            std::lock_guard lock(ui.mutex);
            if (ui.aTasks.empty())
                return;
            fnTask = std::move(ui.aTasks.front());
            ui.aTasks.pop_front();
        }
        fnTask();
    }
}

LRESULT UiTaskWndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == kRunUiTasksMessage) {
        RunUiTasks();
        return 0;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

HWND CreateTaskWindow()
{
    WNDCLASSW wc{};
    if (!GetClassInfoW(nullptr, kUiTaskClass, &wc)) {
        wc.lpfnWndProc = UiTaskWndProc;
        wc.lpszClassName = kUiTaskClass;
        if (!RegisterClassW(&wc))
            return nullptr;
    }
    return CreateWindowExW(0, kUiTaskClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

} // namespace

bool AttachUiThread()
{
    SUiThread& ui = UiThread();
    const DWORD nCurrent = GetCurrentThreadId();
    {
        std::lock_guard lock(ui.mutex);
        if (ui.hTasks && IsWindow(ui.hTasks))
            return ui.nThreadId == nCurrent;
    }
    HWND hTasks = CreateTaskWindow();
    if (!hTasks)
        return false;
    bool bWake = false;
    {
        std::lock_guard lock(ui.mutex);
        ui.hTasks = hTasks;
        ui.nThreadId = nCurrent;
        // The wake-up for what waits was lost with the old window.
        bWake = !ui.aTasks.empty();
    }
    if (bWake)
        PostMessageW(hTasks, kRunUiTasksMessage, 0, 0);
    return true;
}

void DetachUiThread()
{
    SUiThread& ui = UiThread();
    HWND hTasks = nullptr;
    std::deque<std::function<void()>> aDropped;
    {
        std::lock_guard lock(ui.mutex);
        if (ui.nThreadId != GetCurrentThreadId())
            return;
        hTasks = ui.hTasks;
        ui.hTasks = nullptr;
        ui.nThreadId = 0;
        aDropped.swap(ui.aTasks);
    }
    if (hTasks)
        DestroyWindow(hTasks);
}

DWORD GetUiThreadId()
{
    SUiThread& ui = UiThread();
    std::lock_guard lock(ui.mutex);
    return ui.nThreadId;
}

bool IsUiThread()
{
    const DWORD nUiThread = GetUiThreadId();
    return nUiThread != 0 && nUiThread == GetCurrentThreadId();
}

bool PostToUiThread(std::function<void()> fnTask)
{
    SUiThread& ui = UiThread();
    HWND hTasks = nullptr;
    {
        std::lock_guard lock(ui.mutex);
        if (!ui.hTasks)
            return false;
        ui.aTasks.push_back(std::move(fnTask));
        hTasks = ui.hTasks;
    }
    // When the window went away under us, the task waits for the next AttachUiThread.
    PostMessageW(hTasks, kRunUiTasksMessage, 0, 0);
    return true;
}
