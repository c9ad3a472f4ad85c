#pragma once
// Cursors: the standard shapes that LoadCursorW gives for a system id (no module), and the
// one cursor the pointer shows, set with SetCursor. A change of shape goes to the backend:
// the SDL backend shows the desktop's own cursor of that shape, the headless backend records
// it for tests. Cursors made from pictures (platform/gdi's icon table) show as the arrow on
// the desktop and are recorded as ECursorShape::Custom.
// Thread: any (the current cursor is process-wide, as the pointer is).

#include "platform/window/WinUser.h"

// The system cursor ids.
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)

enum class ECursorShape {
    None, // hidden (SetCursor(nullptr))
    Arrow,
    IBeam,
    Wait,
    Cross,
    UpArrow,
    SizeNWSE,
    SizeNESW,
    SizeWE,
    SizeNS,
    SizeAll,
    No,
    Hand,
    AppStarting,
    Help,
    Custom, // a cursor made from a picture
};

// hInstance null: the standard cursor of a system id (shared; the same handle each time);
// null for an id that names none. Cursors of a module's resources are not built.
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR pszCursorName);
// Makes hCursor the pointer's cursor (null hides it); returns the previous one.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
// Raises (bShow) or lowers the display count and returns it; the pointer shows no cursor while
// the count is below 0, whatever SetCursor chose.
int ShowCursor(BOOL bShow);
ECursorShape GetCursorShape(HCURSOR hCursor);
// The cursor that WM_SETCURSOR's default handling shows for a hit-test code (the sizing
// arrows on the borders, the arrow elsewhere); null for HTCLIENT and HTERROR.
HCURSOR GetHitTestCursor(LRESULT nHitCode);
