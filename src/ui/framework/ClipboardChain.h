#pragma once
// The clipboard viewer chain of the process's windows: the newest viewer is told of every
// clipboard change (WM_DRAWCLIPBOARD) and passes it on to the viewer it replaced; a window
// leaving the chain is announced down the chain (WM_CHANGECBCHAIN). Changes are noticed by
// the clipboard's sequence number, checked every 250 ms on the clock while there is a viewer.
// Thread: the UI thread.

#include "platform/window/WinUser.h"

// Makes the window the first viewer and tells it of the current contents; returns the
// viewer it replaces (the one to pass notices to), or null.
HWND VXSetClipboardViewer(HWND hWnd);
// Takes hRemove out of the chain: hNext replaces it.
bool VXChangeClipboardChain(HWND hRemove, HWND hNext);
HWND VXGetClipboardViewer();
// Tells the first viewer when the clipboard changed since the last check; true when it did.
bool VXCheckClipboardChange();
