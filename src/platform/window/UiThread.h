#pragma once
// The UI thread: the one thread that runs the program's message loop and owns its windows.
// Every other thread, ours or a library's (GStreamer's bus, SDL's display thread), hands it
// work with PostToUiThread; the task runs there, in posting order, when the UI thread next
// dispatches its messages.
// Thread: AttachUiThread and DetachUiThread on the UI thread; the rest from any thread.

#include <functional>

#include "platform/base/WinTypes.h"

// Makes the calling thread the UI thread, with a message-only window that runs the posted
// tasks. Attaching again on the UI thread is harmless; another thread may take over only
// once the UI thread's window is gone. False when the window cannot be made or another
// thread is the UI thread.
bool AttachUiThread();
// Destroys the task window; tasks not yet run are dropped.
void DetachUiThread();

// The UI thread's id, 0 when none is attached.
DWORD GetUiThreadId();
bool IsUiThread();

// Queues the task for the UI thread; false (and the task is dropped) when none was ever
// attached or the UI thread detached.
bool PostToUiThread(std::function<void()> fnTask);
