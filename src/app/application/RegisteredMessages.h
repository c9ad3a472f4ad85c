#pragma once
// The window messages known by name: between the program's own windows and threads, to and
// from other programs of the family and plug-ins, and three names of the desktop shell. Each
// name is registered once, before start-up; every window of the process sees the same number
// for the same name. A number is 0 when its registration failed; receivers then register no
// handler for it.
// Thread: the numbers are set before any other thread exists and read from any thread.

#include "platform/window/WinUser.h"

enum class ERegisteredMessage {
    KelbrinCommand,          // notifications of the 34000 block for other applications
    GetAutomation,           // the main frame's automation object
    CloseActionWindow,       // a page of the action windows asks to close (wParam: the page)
    TrayIconNotification,    // the tray icon's callback
    StopRecording,           // wParam 0 from the command line, 1 from the recorder itself
    NormalizationProgress,   // wParam pass (1 measuring, 2 applying), lParam percent
    NormalizationSuccess,    //
    NormalizationFailure,    // wParam the failed step, 1000 to 1003
    AcquireImagesStatusText, // lParam a text the receiver frees, or null
    AcquireImagesProgress,   // wParam the position
    ConvertFilesNextFile,    //
    LookupMatchingCDs,       //
    LookupCDTracks,          //
    FilterGraphEvent,        // the media graph's events are waiting
    RemoteCommandCode,       // wParam a command text the receiver frees, lParam ms since the last
    RemoteIncomingCode,      // wParam the code text, lParam its value
    SkinWindowCommand,       // wParam a command name the receiver frees
    SkinFireEvent,           // wParam an event name the receiver frees
    ShellGetDragImage,       // the shell's drag-image request
    TaskbarCreated,          // the taskbar was made again
    QueryCancelAutoPlay,     // the shell asks before AutoPlay runs
    Count
};

// The name exactly as registered.
const char16_t* RegisteredMessageName(ERegisteredMessage eMessage);
// The number for the name, 0 when registration failed.
UINT RegisteredMessage(ERegisteredMessage eMessage);
