#pragma once
// The splash screen: a borderless topmost window in the middle of the screen that shows the
// start-up picture while the program starts. It runs on a UI thread of its own, so it keeps
// painting while the main thread loads the library and builds the main window. It closes at
// the first 20 ms tick after its close time: 15 s after StartSplash at the latest, 1 s
// after it appeared once start-up is done (SetSplashDeadline(false)), or at once when asked
// (SetSplashDeadline(true), before a message of the library load). A picture that cannot be
// loaded shows no window, but the splash thread still ends at the time the window would have
// closed. Times are on the program's clock.
//
// The window is CSplashWnd, the main window of the user-interface thread CSplashThread; its end
// ends the thread. Entry points for start-up: StartSplash, SetSplashDeadline,
// CloseSplashScreen, WaitForSplashScreenEnd (at shutdown, or before showing another).
// Thread: the entry points from any thread; the window lives on the splash thread.

#include <cstdint>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

inline constexpr uint64_t kSplashMaximumMs = 15000;
inline constexpr uint64_t kSplashMinimumMs = 1000;
inline constexpr UINT kSplashTimerMs = 20;

// Starts the splash thread for the picture; false (nothing shown) when the file is missing or
// a splash is still running.
bool StartSplash(const CWString& strPicturePath);
// bNow: close at the next tick; else 1 s after the window appeared (after it appears, when it
// has not yet).
void SetSplashDeadline(bool bNow);
// Hides the splash now.
void CloseSplashScreen();
// Whether the splash thread runs.
bool IsSplashScreenRunning();
// The splash window, null while there is none.
HWND GetSplashWindow();
// When the window appeared (or the picture failed to load), 0 before; clock milliseconds.
uint64_t GetSplashShownTick();
// Waits for the splash thread to end and releases it.
void WaitForSplashScreenEnd();
