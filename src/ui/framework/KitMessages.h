#pragma once
// The window kit's private messages, with their WM_APP forms, and the command bus's message.
// Thread: any (constants only).

#include "platform/window/WinUser.h"
#include "system/commands/HVCommand.h"

// WM_HVCOMMAND (WM_APP+1000, from the command bus): a command code (wParam) and its
// parameter (lParam) for one window.
// WM_APP+2101: answered like the background request; nothing sends it.
inline constexpr UINT WM_VX_OLDBACKGROUND = WM_APP + 2101;
// WM_APP+2200: the kit test; every kit window answers 1.
inline constexpr UINT WM_VX_ISKITWINDOW = WM_APP + 2200;
// WM_APP+2201: a child asks a skinned ancestor to paint its background (wParam: the request).
inline constexpr UINT WM_VX_BACKGROUND = WM_APP + 2201;
// Change notices a kit control sends its parent: the notice code in wParam, the sending
// control object in lParam.
inline constexpr UINT WM_VX_REPORTNOTIFY = WM_APP + 2210;
inline constexpr UINT WM_VX_STEPNOTIFY = WM_APP + 2211; // posted
// WM_APP+2212: a text from the property list to its parent; not dispatched by the kit.
inline constexpr UINT WM_VX_PROPERTYTEXT = WM_APP + 2212;
inline constexpr UINT WM_VX_COMBONOTIFY = WM_APP + 2213;
inline constexpr UINT WM_VX_EDITNOTIFY = WM_APP + 2214;
inline constexpr UINT WM_VX_PRIVATENOTIFY = WM_APP + 2215;

// The notice codes that registered handlers see (others reach the virtual handler only).
inline constexpr UINT VXN_CHANGED = 1;
// Combo box: 2 the list is about to open, 3 focus lost; edit: 2 focus lost.
inline constexpr UINT VXN_COMBO_DROPDOWN = 2;
inline constexpr UINT VXN_COMBO_KILLFOCUS = 3;
inline constexpr UINT VXN_EDIT_KILLFOCUS = 2;

// The clipboard viewer chain's messages (WM_DRAWCLIPBOARD, WM_CHANGECBCHAIN).
inline constexpr UINT kVXDrawClipboard = 0x0308;
inline constexpr UINT kVXChangeClipboardChain = 0x030D;

// Kit window timers (per window).
inline constexpr UINT_PTR kVXTimerLeavePoll = 5000;
inline constexpr UINT_PTR kVXTimerAnimation = 5001;
inline constexpr UINT_PTR kVXTimerReleaseBuffer = 5002;
inline constexpr UINT_PTR kVXTimerAutoMenu = 5003;
inline constexpr UINT_PTR kVXTimerAutoMenuClose = 5004;
inline constexpr UINT_PTR kVXTimerClickNotice = 5005;
