#pragma once
// MessageBeep: the short sound that refuses an input. There is no system sound here; the
// beeps are counted so that callers and tests can see that one was made.
// Thread: any.

#include "platform/window/WinUser.h"

// nType is a message-box icon type or 0xFFFFFFFF (the simple beep); always TRUE.
BOOL MessageBeep(UINT nType);
// The beeps made by this process so far.
DWORD GetMessageBeepCount();
