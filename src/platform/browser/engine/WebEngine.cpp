#include "platform/browser/engine/WebEngine.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

namespace webengine {

namespace {

struct SEngineState {
    std::once_flag once;
    bool bRunning = false;
    std::string strWhy;
    std::thread::id threadId;
};

SEngineState& State()
{
    // Never destroyed: the thread serves until the process ends.
    static auto* s_pState = new SEngineState;
    return *s_pState;
}

void RunEngine(std::promise<bool>* pStarted)
{
    // Pages are drawn into our window by snapshots; the engine's own compositing would paint
    // nothing into an off-screen window.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    if (!gtk_init_check(nullptr, nullptr)) {
        State().strWhy = "GTK cannot open a display";
        pStarted->set_value(false);
        return;
    }
    State().threadId = std::this_thread::get_id();
    pStarted->set_value(true);
    gtk_main();
}

gboolean RunTask(gpointer pData)
{
    auto* pTask = static_cast<std::function<void()>*>(pData);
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
        state.bRunning = result.get();
    });
    if (!state.bRunning && pstrWhy)
        *pstrWhy = state.strWhy;
    return state.bRunning;
}

bool Post(std::function<void()> fnTask)
{
    if (!Start(nullptr))
        return false;
    g_main_context_invoke_full(g_main_context_default(), G_PRIORITY_DEFAULT, RunTask,
                               new std::function<void()>(std::move(fnTask)), DeleteTask);
    return true;
}

bool IsEngineThread()
{
    return State().bRunning && State().threadId == std::this_thread::get_id();
}

} // namespace webengine
