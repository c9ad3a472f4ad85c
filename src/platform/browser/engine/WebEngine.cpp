#include "platform/browser/engine/WebEngine.h"
#include "platform/browser/WebEngineEnvironment.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <atomic>

#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

namespace webengine {

namespace {

struct SEngineState {
    std::once_flag once;
    bool bStarted = false;
    std::string strWhy;
    // Set on the browser thread when its display connection breaks.
    std::atomic<bool> bDisplayLost = false;
    std::thread::id threadId;
};

SEngineState& State()
{
    // Never destroyed: the thread serves until the process ends.
    static auto* s_pState = new SEngineState;
    return *s_pState;
}

// GDK ends the whole process when its display goes away. The browser thread stops instead:
// the pages keep their last frame, later tasks are dropped and new pages are not made.
int OnDisplayLost(Display*)
{
    State().bDisplayLost = true;
    for (;;)
        pause();
}

void RunEngine(std::promise<bool>* pStarted)
{
    // Every page made waits for this start.
    PrepareWebEngineEnvironment();
    if (!gtk_init_check(nullptr, nullptr)) {
        State().strWhy = "GTK cannot open a display";
        pStarted->set_value(false);
        return;
    }
    if (GDK_IS_X11_DISPLAY(gdk_display_get_default()))
        XSetIOErrorHandler(OnDisplayLost);
    // This thread owns GLib's default context from before its first task, not only once
    // gtk_main runs: no other thread can then take it and run the engine's sources (WebKit
    // aborts when a page made on one thread is loaded on another).
    g_main_context_acquire(g_main_context_default());
    State().threadId = std::this_thread::get_id();
    pStarted->set_value(true);
    gtk_main();
}

// A task crosses to the engine thread through GLib's queue, whose locks the thread sanitizer
// cannot see; this lock, taken after the task is made and before it runs, orders the two for it.
std::mutex& TaskHandOff()
{
    static std::mutex mutex;
    return mutex;
}

gboolean RunTask(gpointer pData)
{
    auto* pTask = static_cast<std::function<void()>*>(pData);
    {
        const std::lock_guard lock(TaskHandOff());
    }
    (*pTask)();
    return G_SOURCE_REMOVE;
}

void DeleteTask(gpointer pData)
{
    delete static_cast<std::function<void()>*>(pData);
}

} // namespace

bool Start(std::string* pstrWhy)
{
    SEngineState& state = State();
    std::call_once(state.once, [&state] {
        std::promise<bool> started;
        std::future<bool> result = started.get_future();
        std::thread(RunEngine, &started).detach();
        state.bStarted = result.get();
    });
    if (state.bStarted && state.bDisplayLost) {
        if (pstrWhy)
            *pstrWhy = "the browser engine lost its display";
        return false;
    }
    if (!state.bStarted && pstrWhy)
        *pstrWhy = state.strWhy;
    return state.bStarted;
}

bool Post(std::function<void()> fnTask)
{
    if (!Start(nullptr))
        return false;
    // Queued even on the browser thread itself: a task never runs inside its poster.
    std::function<void()>* pTask = nullptr;
    {
        const std::lock_guard lock(TaskHandOff());
        pTask = new std::function<void()>(std::move(fnTask));
    }
    g_idle_add_full(G_PRIORITY_DEFAULT, RunTask, pTask, DeleteTask);
    return true;
}

bool IsEngineThread()
{
    return State().bStarted && State().threadId == std::this_thread::get_id();
}

} // namespace webengine
