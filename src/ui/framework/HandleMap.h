#pragma once
// The kit's process-wide state for binding windows to objects: the handle map (window handle
// to kit object), the kit window procedure and the pre-translation chain. A window with no
// object whose procedure chain still passes through the kit's goes on to the procedure the
// subclass map keeps for it (SubclassMap.h).
// Thread: the map from any thread (each operation takes its lock for that operation only;
// the object is used after the lock is released); the window procedure and PreTranslateChain
// on the window's thread.

#include "platform/window/WinUser.h"

class VXMessageWnd;

// The object registered for the handle, or null.
VXMessageWnd* KitObjectFromHandle(HWND hWnd);
// A null handle registers nothing (false). Replaces an object registered before.
bool RegisterHandle(HWND hWnd, VXMessageWnd* pWnd);
void UnregisterHandle(HWND hWnd);
// Removes the entry only while it still names this object.
void UnregisterHandleOf(HWND hWnd, const VXMessageWnd* pWnd);
int GetHandleMapCount();

// The class procedure of every kit window class and the procedure Subclass installs.
LRESULT KitWindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

// IsWindow and the window answers the kit test message with non-zero.
bool IsKitWindow(HWND hWnd);

// Offers the message to the kit objects from its window up the parent chain, ending after
// hTop; true at the first that takes it. False for a message without a window.
bool PreTranslateChain(MSG* pMsg, HWND hTop);
