#pragma once
// The command bus: numeric commands as HVCommand records, posted or sent to the main frame
// with WM_HVCOMMAND_RECORD, which hands them to the router (RunHVCommandRecord, app/core). A negative code asks whether
// command -code is available; the answer's bits are kHVQueryEnabled, kHVQueryDisabled and
// kHVQueryChecked.
// Thread: posting from any thread that may post messages; sending runs on the UI thread.

#include <cstdint>

#include "platform/base/WinTypes.h"
#include "platform/window/WinUser.h"

// wParam: HVCommand*; lParam: 1 when the receiver deletes the record after running it.
inline constexpr UINT WM_HVCOMMAND_RECORD = WM_APP + 1001;
// To one kit window: wParam the command code, lParam its parameter.
inline constexpr UINT WM_HVCOMMAND = WM_APP + 1000;

// Named command codes of the router's own handling.
// Plays a CPlayRequest (the parameter, which the receiver adopts) in the current zone.
inline constexpr int HVC_PLAY_FILE_LIST = 30016;
inline constexpr int HVC_LIBRARY_LIST_CHANGED = 33000;
// Applies the chosen skin (parameter 0: the standard view's; else the mini view's).
inline constexpr int HVC_APPLY_SKIN = 33012;
inline constexpr int HVC_NOTIFY_PLAYER = 34004;
inline constexpr int HVC_UPDATE_VIEW = 34007;
inline constexpr int HVC_MAIN_WINDOW_HIDDEN = 34059;
// The windows look their skin and texts up again, lay out and repaint.
inline constexpr int HVC_RELOAD_UI = 34075;
// Parameter: the import job's background flag.
inline constexpr int HVC_NOTIFY_IMPORT_STARTED = 34064;
inline constexpr int HVC_NOTIFY_IMPORT_FINISHED = 34065;

// The player zone block as the player bars send it, the program's exit, and the notices the
// bars listen to.
inline constexpr int HVC_PLAY_PAUSE = 10000;
inline constexpr int HVC_PLAYER_STOP = 10002;
inline constexpr int HVC_NEXT = 10003;
inline constexpr int HVC_PREVIOUS = 10004;
inline constexpr int HVC_SHUFFLE_MODE = 10005;
inline constexpr int HVC_CONTINUOUS_MODE = 10006;
inline constexpr int HVC_FAST_FORWARD = 10008;
inline constexpr int HVC_REWIND = 10009;
inline constexpr int HVC_MINIMIZE = 10014;
inline constexpr int HVC_SONWERK = 10016;
inline constexpr int HVC_MUTE = 10017;
inline constexpr int HVC_VOLUME_UP = 10018;
inline constexpr int HVC_VOLUME_DOWN = 10019;
inline constexpr int HVC_MAXIMIZE = 10027;
inline constexpr int HVC_RESTORE = 10028;
inline constexpr int HVC_EXIT = 20007;
inline constexpr int HVC_NOTIFY_FONT_CHANGED = 34000;
inline constexpr int HVC_NOTIFY_OPTIONS_CHANGED = 34006;
inline constexpr int HVC_UI_MODE_CHANGED = 34010;
inline constexpr int HVC_NOTIFY_ZONE_CHANGED = 34037;
inline constexpr int HVC_NOTIFY_SKIN_CHANGED = 34043;

inline constexpr int kHVQueryEnabled = 1;
inline constexpr int kHVQueryDisabled = 2;
inline constexpr int kHVQueryChecked = 4;

struct HVCommand {
    int code = 0;
    // An integer or a pointer, by command; a pointer in a posted record must outlive the run.
    intptr_t param = 0;
    // -1 for any; else only registered windows whose target carries this identifier.
    int target = -1;
    // When set, only registered windows that are this window or inside it.
    HWND withinWindow = nullptr;
    // When set, no command handlers: only registered windows of a view tab.
    int viewsOnly = 0;
    // When set (and the code is not a query), the command runs only if its query says enabled.
    int askFirst = 0;
    // Registered windows that are this window or inside it are skipped.
    HWND exceptWindow = nullptr;
    // When set, only visible registered windows.
    int visibleOnly = 1;
};

// Non-zero when posted. Refused (0) while the bus is closed (below), without a frame, and once
// shutdown has begun.
BOOL PostHVCommand(const HVCommand& command);
// The handler's result; 0 when nothing ran.
LRESULT SendHVCommand(const HVCommand& command);
BOOL PostHVCommandArgs(int nCode, intptr_t nParam = 0, int nTarget = -1, HWND hWithin = nullptr, int nAskFirst = 0,
                       HWND hExcept = nullptr);
LRESULT SendHVCommandArgs(int nCode, intptr_t nParam = 0, int nTarget = -1, HWND hWithin = nullptr, int nAskFirst = 0,
                          HWND hExcept = nullptr);
// The record with its code negated, unless it already is a query.
HVCommand MakeQueryCommand(const HVCommand& command);

// The main frame that receives the records; null before it exists and after it is gone.
void SetCommandFrameWindow(HWND hFrame);
HWND GetCommandFrameWindow();
// Set once shutdown begins: posts are refused from then on.
void SetShutdownStarted(bool bStarted);
bool IsShutdownStarted();
// Whether commands may travel now: the application's core answers (it has a UI core); closed
// until one is set. Set on the UI thread before the first command.
void SetCommandBusOpenCheck(bool (*pfnOpen)());
