/*
 * Sends commands to the running main program over one CPostString channel, whose name the sending
 * and the running check share.
 */
#include "system/ipc/FileCommand.h"

#include "platform/window/Window.h"
#include "system/ipc/PostString.h"

CWString GetFileCommandChannelName()
{
    return CWString(kProductKeyName) + u" File Command IPC";
}

BOOL ExecuteZNFileCommand(const CWString& strCommand, const CWString& strArgument)
{
    CWString strText = strCommand;
    if (strArgument.IsNotEmpty())
        strText += u" " + strArgument;
    // A refusal and a missing receiver both give zero; IsMainProgramRunning tells them apart.
    return CPostString::Send(GetFileCommandChannelName(), strText) == CPostString::ESendResult::Taken;
}

HWND FindMainFrameWindow()
{
    return FindWindowW(kMainFrameClassName, nullptr);
}

bool IsMainProgramRunning()
{
    return CPostString::IsReceiverRunning(GetFileCommandChannelName());
}
