#pragma once
// A window's messages shown to a control first: the up-down's buddy gives it the arrow keys,
// a tooltip's TTF_SUBCLASS tools give it their mouse. Several controls may watch one window;
// its own procedure comes back when the last lets go or when it is destroyed.
// Thread: the watched window's thread.

#include "platform/window/WinUser.h"

// True when the hook took the message, with its answer in lResult.
using ControlSubclassHook = bool (*)(HWND hControl, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam,
                                     LRESULT& lResult);

void AddControlSubclass(HWND hWnd, HWND hControl, ControlSubclassHook pfnHook);
void RemoveControlSubclass(HWND hWnd, HWND hControl);
