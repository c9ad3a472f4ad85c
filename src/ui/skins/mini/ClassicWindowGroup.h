#pragma once
// What the classic mini view's windows share: the docking test, snapping of a dragged window
// to the work area and to another window (within 9 pixels), placements and window-shade flags
// under "Mini View\Winamp", translucency while the program is inactive, and the player keys.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/base/WinTypes.h"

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
