#pragma once
// SysTabControl32: a row (or rows, with TCS_MULTILINE) of tabs or buttons above a display
// area. A click or the arrow keys change the selection, asking the parent first with
// TCN_SELCHANGING (a nonzero answer keeps the old tab) and telling it with TCN_SELCHANGE;
// TCM_SETCURSEL changes it quietly. Tabs that do not fit one line are cut off at the right.
// Thread: the control's window thread.

#include "platform/controls/CommonControls.h"

inline constexpr const char16_t* WC_TABCONTROLW = u"SysTabControl32";

inline constexpr DWORD TCS_TABS = 0x0000;
inline constexpr DWORD TCS_SINGLELINE = 0x0000;
inline constexpr DWORD TCS_BUTTONS = 0x0100;
inline constexpr DWORD TCS_MULTILINE = 0x0200;
inline constexpr DWORD TCS_FIXEDWIDTH = 0x0400;
inline constexpr DWORD TCS_FOCUSNEVER = 0x8000;

inline constexpr UINT TCM_FIRST = 0x1300;
inline constexpr UINT TCM_GETIMAGELIST = TCM_FIRST + 2;
inline constexpr UINT TCM_SETIMAGELIST = TCM_FIRST + 3; // lParam HIMAGELIST; the old list
inline constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
inline constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
inline constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
inline constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10; // wParam index, lParam RECT*
inline constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
inline constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;   // the old selection, -1 when refused
inline constexpr UINT TCM_HITTEST = TCM_FIRST + 13;     // lParam TCHITTESTINFO*
inline constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;  // wParam TRUE: display area to window; lParam RECT*
inline constexpr UINT TCM_SETITEMSIZE = TCM_FIRST + 41; // lParam MAKELPARAM(cx, cy); the old size
inline constexpr UINT TCM_SETPADDING = TCM_FIRST + 43;  // lParam MAKELPARAM(cx, cy)
inline constexpr UINT TCM_GETROWCOUNT = TCM_FIRST + 44;
inline constexpr UINT TCM_GETCURFOCUS = TCM_FIRST + 47;
inline constexpr UINT TCM_SETCURFOCUS = TCM_FIRST + 48;
inline constexpr UINT TCM_GETITEMW = TCM_FIRST + 60;    // wParam index, lParam TCITEMW*
inline constexpr UINT TCM_SETITEMW = TCM_FIRST + 61;    // wParam index, lParam TCITEMW*
inline constexpr UINT TCM_INSERTITEMW = TCM_FIRST + 62; // wParam index, lParam TCITEMW*; the index or -1

inline constexpr UINT TCIF_TEXT = 0x0001;
inline constexpr UINT TCIF_IMAGE = 0x0002;
inline constexpr UINT TCIF_PARAM = 0x0008;
inline constexpr UINT TCIF_STATE = 0x0010;

inline constexpr DWORD TCIS_BUTTONPRESSED = 0x0001;
inline constexpr DWORD TCIS_HIGHLIGHTED = 0x0002;

struct TCITEMW {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
typedef TCITEMW* LPTCITEMW;

inline constexpr UINT TCHT_NOWHERE = 0x0001;
inline constexpr UINT TCHT_ONITEMICON = 0x0002;
inline constexpr UINT TCHT_ONITEMLABEL = 0x0004;
inline constexpr UINT TCHT_ONITEM = TCHT_ONITEMICON | TCHT_ONITEMLABEL;

struct TCHITTESTINFO {
    POINT pt; // client coordinates
    UINT flags;
};
typedef TCHITTESTINFO* LPTCHITTESTINFO;

inline constexpr UINT TCN_FIRST = 0U - 550U;
inline constexpr UINT TCN_KEYDOWN = TCN_FIRST - 0U;
inline constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1U;
inline constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2U;

struct NMTCKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

// Registers the class (RegisterStandardControls calls it).
void RegisterTabControl();
