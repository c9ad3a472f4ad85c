#pragma once
// The program's presenter of the tools module's busy displays: a small window over the
// program with the display's text and, where the display has one, a Cancel button. It shows
// after the display's delay, so quick work shows nothing.
// Rule: a window only on an interactive desktop, shown once the thread has a shown window.
// Thread: the UI thread.

#include "system/modules/IToolsMessageBox.h"

std::unique_ptr<IBusyWindow> PresentBusyWindow(HWND hParent, CBusyDisplay& display, int nDelayMs);
