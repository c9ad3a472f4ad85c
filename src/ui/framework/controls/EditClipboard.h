#pragma once
// The plain text of the clipboard, as edit controls copy and paste it.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/base/WinTypes.h"

// False when the text is over the clipboard's 2 MB or the clipboard cannot be had.
bool PutEditTextOnClipboard(HWND hOwner, const CWString& strText);
// The clipboard's Unicode text, else its ANSI text; empty when it holds none.
CWString GetEditTextFromClipboard(HWND hOwner);
