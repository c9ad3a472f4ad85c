#pragma once
// The process's last word on a crash: a fault, an illegal instruction, an arithmetic error or an
// abort writes "Unhandled exception -- program crashing" to the debug log and, when the UI
// thread had fetched a message, the message it was working on. The signal then takes its
// course: the handler that was there before (a sanitizer's report), else the system's (a core
// dump). Nothing is written twice, however many threads crash.
// Thread: install on the UI thread at start-up, before any worker; the handler runs on the
// crashing thread.

#include "platform/window/WinUser.h"

// pCurrentMessage: the application's current message, which its message loop fills; null: none.
void InstallTopLevelExceptionFilter(const MSG* pCurrentMessage);

// The filter's lines; false without writing when it already ran in this process.
bool TopLevelExceptionFilter();
