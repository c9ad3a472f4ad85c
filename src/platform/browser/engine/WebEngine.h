#pragma once
// The browser thread: the one thread that owns GTK and every WebKit object. It starts on
// first use, initialises GTK once (which needs a display) and then serves the tasks posted to
// it until the process ends. Private to platform/browser.
// Thread: any.

#include <functional>
#include <string>

namespace webengine {

// Starts the thread on first call; false with the reason when GTK cannot run here.
bool Start(std::string* pstrWhy);
// Runs the task on the browser thread, after the tasks posted before it and never inside the
// poster; false (task dropped) when the engine is not running.
bool Post(std::function<void()> fnTask);
bool IsEngineThread();

} // namespace webengine
