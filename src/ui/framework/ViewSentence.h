#pragma once
// A view with nothing to show paints its whole area in the window colour with one sentence
// saying why (a service that cannot be reached, a page not written yet).
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/gdi/Text.h"
#include "platform/gdi/WinGdi.h"

// nFormat: DrawText's flags for the sentence (centred single line, or word-wrapped).
void PaintViewSentence(HWND hWnd, HDC hdc, const CWString& strSentence, UINT nFormat);
