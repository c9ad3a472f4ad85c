#pragma once
// What the classic mini view's windows share: the docking test, snapping of a dragged window
// to the work area and to another window (within 9 pixels), placements and window-shade flags
// under "Mini View\Winamp", translucency while the program is inactive, and the player keys.
// Thread: the UI thread.

#include <functional>
#include <initializer_list>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/WinGdi.h"

inline constexpr char16_t kClassicSettingsKey[] = u"Mini View\\Winamp";
inline constexpr int kClassicSnapDistance = 9;

// Edges touch and the other extents meet (corners count).
bool AreWindowsDocked(const RECT& rcA, const RECT& rcB);
// The proposed top-left corner of a window of that size, moved onto the work area's edges that
// it comes near; true when it moved.
bool SnapToWorkArea(POINT& pt, SIZE size, const RECT& rcWorkArea);
// The same against another window's rectangle (null: nothing).
bool SnapToWindow(POINT& pt, SIZE size, const RECT* prcOther);
// The control button a key stands for (Z previous ... B next); -1 for other keys.
int ClassicSkinKeyButton(UINT nVirtualKey);

// The window's stored placement and shade flag by name ("Main", "EQ", "PL"); the show command
// (-1 keeps the stored one) replaces the stored one. Without a placement the window gets its
// default size where it is.
void LoadWindowPlacement(const CWString& strName, int& nShade, int nShowCmd, HWND hWnd);
void SaveWindowPlacement(const CWString& strName, int nShade, HWND hWnd);
// Alpha 100 while translucent, 255 when not.
void SetWindowTranslucent(HWND hWnd, bool bTranslucent);

// The window class of the three borderless windows (double clicks, arrow cursor).
const char16_t* ClassicWindowClass();
// A mouse message's client point.
POINT ClassicPointOf(LPARAM lParam);
// Right and bottom edges exclusive.
bool ClassicHolds(const RECT& rc, POINT pt);
// Answers WM_PAINT: composes the window's cx x cy face off screen with fnPaint, then copies it
// in one block, so the window never shows half a face.
void PaintClassicWindow(HWND hWnd, SIZE size, const std::function<void(HDC)>& fnPaint);
// Moves the window to its proposed top-left corner, snapped to the work area and then to the
// other windows (null ones are skipped).
void MoveSnapped(HWND hWnd, POINT ptProposed, std::initializer_list<HWND> ahOthers);
// After a window changed height from rcOld to rcNew: the neighbours P and Q (in the owner's
// order) that sat right below it move by the change, and one below them too.
void MoveDockedNeighbours(const RECT& rcOld, const RECT& rcNew, HWND hP, HWND hQ);

// Media dropped on a classic window plays, joins what plays or is imported, as on the player
// bar: the program's main UI installs what takes the drops (without it the windows take none).
using FClassicDrops = std::function<void(HWND hWnd, bool bAccept)>;
void SetClassicDropHandler(FClassicDrops fnHandler);
void AcceptClassicDrops(HWND hWnd, bool bAccept);
