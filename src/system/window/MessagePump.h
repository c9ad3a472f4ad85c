#pragma once
// Message loops of the calling thread: one message, a loop until a flag is set, and a pump
// of what is waiting. Each message goes through the pre-translator first (the window kit
// installs its own: accelerators, dialog keys); a message it takes is not dispatched.
// A WM_QUIT met on the way is posted again and ends the loop, for the outer loop to see.
// Thread: the calling thread's own queue; SetMessagePreTranslator at start-up.

#include <functional>

#include "platform/window/WinUser.h"

// True when the message was handled and must not be dispatched.
using PFNPRETRANSLATEMESSAGE = bool (*)(MSG* pMsg);
// Returns the previous one; null removes it.
PFNPRETRANSLATEMESSAGE SetMessagePreTranslator(PFNPRETRANSLATEMESSAGE pfn);

// Pre-translates, translates and dispatches one message.
void DispatchOneMessage(MSG& msg);

// Dispatches messages, waiting when there are none, until *pnFlag is non-zero (its value is
// returned), or hWnd is no window any more or modal loops are asked to end (0).
int PumpMessagesUntil(HWND hWnd, const int* pnFlag);

// Runs fnTask from the outermost loop: at once when called there, else it asks the modal
// loops to end and runs fnTask once they have, or after nPatienceMs when one does not end.
// What tears windows down runs here: a nested loop's handlers are still on the stack.
// On the UI thread only.
void RunOutsideModalLoops(std::function<void()> fnTask, unsigned nPatienceMs);

// Dispatches every waiting message between nFirst and nLast of hWnd (null: all windows and
// thread messages) and returns; nLast 0xFFFFFFFF takes every message. WM_KICKIDLE is skipped.
void PumpWindowMessages(UINT nLast = 0xFFFFFFFF, UINT nFirst = 0, HWND hWnd = nullptr);

// There are no apartment windows here: nothing to do.
inline void PumpOleMainThreadMessages()
{
}
