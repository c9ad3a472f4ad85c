// What the common dialogs share: the last error of each thread.

#include "platform/dialogs/CommonDialogs.h"

#include "platform/dialogs/CommonDialogsInternal.h"

namespace {

DWORD& CommonDialogErrorSlot()
{
    thread_local DWORD t_dwError = 0;
    return t_dwError;
}

} // namespace

void SetCommonDialogError(DWORD dwError)
{
    CommonDialogErrorSlot() = dwError;
}

DWORD CommDlgExtendedError()
{
    return CommonDialogErrorSlot();
}
