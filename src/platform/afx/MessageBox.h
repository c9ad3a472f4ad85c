#pragma once
// AfxMessageBox: the class library's message box, owned by the active window (else the main
// window). Tests (and a program without a display) can answer the boxes with a responder.
// Thread: the UI thread.

#include <functional>

#include "platform/dialogs/MessageBox.h"

using AfxMessageBoxResponder = std::function<int(LPCWSTR pszText, UINT nType)>;

int AfxMessageBox(LPCWSTR pszText, UINT nType = MB_OK);
// An empty responder shows the boxes for real again. Returns the previous responder.
AfxMessageBoxResponder AfxSetMessageBoxResponder(AfxMessageBoxResponder fnResponder);
