#pragma once
// The notification area ("tray"): Shell_NotifyIconW.
//
// On the headless desktop the area is a window of class "Shell_TrayWnd" in the bottom-right
// corner of the primary monitor, made when the first icon comes and gone with the last. It
// draws each icon at 16 x 16 in a cell of kTrayCellSize pixels, in the order they were added,
// and turns mouse input on an icon into its callback message, posted to its window:
//   version 0 (the default) and 3: wParam = uID, lParam = the mouse message (WM_MOUSEMOVE,
//     WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, the right-button ones); version 3 also
//     posts NIN_SELECT after a left release and WM_CONTEXTMENU after a right one;
//   version 4: wParam = MAKEWPARAM(x, y) of the pointer, lParam = MAKELPARAM(message, uID).
// Other backends show each icon as a StatusNotifierItem on the session bus, registered with
// the desktop's StatusNotifierWatcher; its Activate, SecondaryActivate and ContextMenu calls
// become the left, middle and right releases above (at the point the desktop gives). Without
// a bus or a watcher NIM_ADD fails, GetTrayUnavailableReason() says why, and callers go on
// without an icon.
// The icon is copied, so the caller may destroy its own. Tips hold up to 127 characters, 63
// for a record of the first size (kNotifyIconDataV1Size); balloon texts are kept, not shown.
// cbSize must be sizeof(NOTIFYICONDATAW), kNotifyIconDataV3Size (the older record the program
// fills) or kNotifyIconDataV1Size. An icon whose window has gone is dropped.
// Thread: the UI thread (the thread that owns the windows).

#include <string>

#include "core/WString.h"
#include "platform/base/Guid.h"
#include "platform/base/WinTypes.h"

inline constexpr DWORD NIM_ADD = 0x00000000;
inline constexpr DWORD NIM_MODIFY = 0x00000001;
inline constexpr DWORD NIM_DELETE = 0x00000002;
inline constexpr DWORD NIM_SETFOCUS = 0x00000003;
inline constexpr DWORD NIM_SETVERSION = 0x00000004;

inline constexpr UINT NIF_MESSAGE = 0x00000001;
inline constexpr UINT NIF_ICON = 0x00000002;
inline constexpr UINT NIF_TIP = 0x00000004;
inline constexpr UINT NIF_STATE = 0x00000008;
inline constexpr UINT NIF_INFO = 0x00000010;

inline constexpr UINT NOTIFYICON_VERSION = 3;
inline constexpr UINT NOTIFYICON_VERSION_4 = 4;

inline constexpr UINT NIN_SELECT = 0x0400; // WM_USER

// The record sizes of the 32-bit layouts that programs fill in.
inline constexpr DWORD kNotifyIconDataV1Size = 88;
inline constexpr DWORD kNotifyIconDataV3Size = 952;

struct NOTIFYICONDATAW {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    WCHAR szInfo[256];
    union {
        UINT uTimeout;
        UINT uVersion;
    };
    WCHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID guidItem;
    HICON hBalloonIcon;
};
typedef NOTIFYICONDATAW* PNOTIFYICONDATAW;

BOOL Shell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATAW pData);

inline constexpr int kTrayCellSize = 24;
// The tray window, null while there is no icon.
HWND GetTrayWindow();
// The screen rectangle of an icon; false when there is none.
bool GetTrayIconRect(HWND hWnd, UINT uID, RECT& rcIcon);
// The tip an icon has now (for tests and the tooltip); empty when there is none.
CWString GetTrayIconTip(HWND hWnd, UINT uID);

// Which notification area takes the icons: by default the drawn one on the headless backend
// and the StatusNotifierItem service elsewhere. For tests: strBusAddress, when not empty, is
// the D-Bus address used instead of the session bus. Icons already added keep their area.
enum class ETrayDesktop { Automatic, Headless, StatusNotifier };
void SetTrayDesktop(ETrayDesktop eDesktop, std::string strBusAddress = {});
// Why the last NIM_ADD found no notification area (for the debug log); empty once one worked.
CWString GetTrayUnavailableReason();
