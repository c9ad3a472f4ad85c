#pragma once
// What the common dialogs share inside the dialog library.
// Thread: the UI thread.

#include "platform/base/WinTypes.h"

// The value CommDlgExtendedError gives the calling thread next.
void SetCommonDialogError(DWORD dwError);
