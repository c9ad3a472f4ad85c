#pragma once
// The file-command channel to the running main program, and its main frame window.
// The product definition does not exist yet: the product's key name is fixed here, in one place.
// Reading: ExecuteZNFileCommand takes (command, argument); the text sent is the command,
// followed by a space and the argument when the argument is not empty.
// Windows of another process cannot be reached here: FindMainFrameWindow finds the frame of
// this process only; whether the main program runs elsewhere, IsMainProgramRunning tells.
// Thread: any; FindMainFrameWindow reads the window list under its lock.

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "platform/window/WinUser.h"

inline constexpr char16_t kProductKeyName[] = u"Halvora";
inline constexpr char16_t kMainFrameClassName[] = u"ZNFrame";

// The product's key name followed by " File Command IPC".
CWString GetFileCommandChannelName();

// Non-zero when the running main program took the file command.
[[nodiscard]] BOOL ExecuteZNFileCommand(const CWString& strCommand, const CWString& strArgument);

// The first top-level window of the class "ZNFrame" (any case) in this process, or null.
HWND FindMainFrameWindow();

// True when the main program's file-command receiver listens (in any process of this user).
bool IsMainProgramRunning();
