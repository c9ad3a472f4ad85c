#pragma once
// Window timers that sleep while their work is empty: a sleeping timer is killed and set again,
// with its own interval, when the thread next takes a message (input, a post, a paint; not
// another timer's tick). A state that only changes with a message costs nothing while it stays
// as it is.
// Thread: the thread that owns the windows; each thread keeps its own sleepers.

#include "platform/window/WinUser.h"

// Kills the timer until the thread's next message; false (the timer goes on) when no hook
// could be had to wake it.
bool SleepTimerUntilNextMessage(HWND hWnd, UINT_PTR nId, UINT nElapse);
// Sets a sleeping timer again at once; false when it was not asleep.
bool WakeSleepingTimer(HWND hWnd, UINT_PTR nId);
// Forgets a sleeping timer without setting it (its window goes); false when it was not asleep.
bool ForgetSleepingTimer(HWND hWnd, UINT_PTR nId);
