#pragma once
// The "ComboBox" control: a selection field with a drop-down list ("ComboLBox", a topmost
// popup placed under the field, or above it when the monitor's work area has no room
// below). CBS_DROPDOWN edits the field in an "Edit" child (id 1001); CBS_DROPDOWNLIST shows
// the selected item. CBS_SIMPLE is treated as CBS_DROPDOWN.
//
// Notices to the parent (WM_COMMAND): CBN_DROPDOWN before the list opens; a pick with the
// mouse or Enter sends CBN_SELCHANGE (when the selection changed), CBN_SELENDOK, then
// CBN_CLOSEUP; Escape, a click outside and focus loss send CBN_SELENDCANCEL, then
// CBN_CLOSEUP, and the selection goes back to what it was. Arrows and type-ahead change the
// selection at once with CBN_SELCHANGE (open or closed). CBN_EDITUPDATE / CBN_EDITCHANGE
// come from the edit's EN_UPDATE / EN_CHANGE (not for text the combo box sets itself);
// CBN_SETFOCUS / CBN_KILLFOCUS when the focus enters or leaves the combo box and its edit.
// F4 and Alt+Down / Alt+Up open and close the list.
// Owner-drawn combo boxes get WM_MEASUREITEM / WM_DRAWITEM with ODT_COMBOBOX.
// Thread: the control's window thread.

#include "platform/window/WinUser.h"

// Styles.
inline constexpr DWORD CBS_SIMPLE = 0x0001;
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
inline constexpr DWORD CBS_OEMCONVERT = 0x0080;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;
inline constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
inline constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;
inline constexpr DWORD CBS_UPPERCASE = 0x2000;
inline constexpr DWORD CBS_LOWERCASE = 0x4000;

// Messages.
inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_SETEDITSEL = 0x0142;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
inline constexpr UINT CB_SETITEMHEIGHT = 0x0153;
inline constexpr UINT CB_GETITEMHEIGHT = 0x0154;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr UINT CB_GETTOPINDEX = 0x015B;
inline constexpr UINT CB_SETTOPINDEX = 0x015C;
inline constexpr UINT CB_INITSTORAGE = 0x0161;
inline constexpr UINT CB_GETCOMBOBOXINFO = 0x0164;
inline constexpr UINT CBM_FIRST = 0x1700;
inline constexpr UINT CB_SETMINVISIBLE = CBM_FIRST + 1;
inline constexpr UINT CB_GETMINVISIBLE = CBM_FIRST + 2;

// Results.
inline constexpr LRESULT CB_OKAY = 0;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr LRESULT CB_ERRSPACE = -2;

// Notices (the high word of WM_COMMAND's wParam).
inline constexpr UINT CBN_ERRSPACE = static_cast<UINT>(-1);
inline constexpr UINT CBN_SELCHANGE = 1;
inline constexpr UINT CBN_DBLCLK = 2;
inline constexpr UINT CBN_SETFOCUS = 3;
inline constexpr UINT CBN_KILLFOCUS = 4;
inline constexpr UINT CBN_EDITCHANGE = 5;
inline constexpr UINT CBN_EDITUPDATE = 6;
inline constexpr UINT CBN_DROPDOWN = 7;
inline constexpr UINT CBN_CLOSEUP = 8;
inline constexpr UINT CBN_SELENDOK = 9;
inline constexpr UINT CBN_SELENDCANCEL = 10;

// The edit child of a CBS_DROPDOWN combo box.
inline constexpr int kComboEditId = 1001;

struct COMBOBOXINFO {
    DWORD cbSize;
    RECT rcItem;   // the selection field, client coordinates
    RECT rcButton; // the drop-down button, client coordinates
    DWORD stateButton;
    HWND hwndCombo;
    HWND hwndItem; // the edit child, or the combo box itself
    HWND hwndList;
};
typedef COMBOBOXINFO* PCOMBOBOXINFO;

inline constexpr DWORD STATE_SYSTEM_PRESSED = 0x00000008;
inline constexpr DWORD STATE_SYSTEM_INVISIBLE = 0x00008000;

// Registers the "ComboBox" class (RegisterStandardControls calls it).
void RegisterComboBoxControl();
