/*
 * Supplies the shared vocabulary of the window code: a message number says how wParam and lParam
 * are to be read, and the structures here are what lParam often points to. Window creation shows
 * the pattern, passing one CREATESTRUCTW through the creation hook, WM_NCCREATE and WM_CREATE.
 * Some groups are bit flags to be combined, others are plain numbers to be compared whole, and
 * several names share a value. Programs written for Windows rely on these numbers and on the field
 * order, so neither can be rearranged freely.
 */
#pragma once
// The window system's constants, structures and callback types, with the values of the
// Windows interface. Functions are declared by family: Window.h (classes and windows),
// Message.h (queues), Paint.h (painting and timers), Hook.h (hooks).
// Thread: any (types and constants only).

#include "platform/base/WinTypes.h"

#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef WINAPI
#define WINAPI
#endif

// ---- Callback types

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// The arguments are the window, the message WM_TIMER, the timer's id and the tick time.
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// The first argument is the hook code; what the other two hold depends on the hook type and that
// code.
typedef LRESULT (*HOOKPROC)(int, WPARAM, LPARAM);
// Returning FALSE stops the enumeration early.
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);

// ---- Special window handles

#define HWND_DESKTOP (static_cast<HWND>(nullptr))
// The same null value as HWND_DESKTOP; only the parameter it is passed in tells whether it means a
// parent or a place in the z-order.
#define HWND_TOP (static_cast<HWND>(nullptr))
// This and the handles below are small or negative numbers in a pointer type, not windows, so code
// must compare against them before looking a handle up.
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<LONG_PTR>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2)))
// As a parent, it makes a message-only window. ResolveParentLocked tests for it first, whatever
// the style says.
#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-3)))
#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(0xFFFF)))

// A class given by atom instead of name.
#define MAKEINTATOM(atom) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(atom))))
// True when nothing is set above the low 16 bits, which means a number and not a string address.
// 0xC001 passes, 0x12345 does not, and a null pointer passes too, so callers that care must test
// for null themselves.
inline bool IS_INTRESOURCE(const void* p)
{
    return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0;
}

// A resource (a dialog template, a cursor) given by number instead of name.
inline LPCWSTR MAKEINTRESOURCEW(int nId)
{
    // The cast to WORD keeps the low 16 bits, so the result always passes IS_INTRESOURCE: 101
    // stays 101, while 65541 becomes 5.
    return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(nId)));
}

// The smallest int, -2147483648, which no sensible position or size uses. ApplyDefaultPosition
// looks for it in x and in the width only; y and the height then follow along.
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// ---- Messages

inline constexpr UINT WM_NULL = 0x0000;
// lParam points to the CREATESTRUCTW. An answer of -1 makes CreateWindowExW destroy the window and
// return null.
inline constexpr UINT WM_CREATE = 0x0001;
// Goes to the parent before its children, so the child windows still exist while the parent
// handles it.
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
// wParam is one of the SIZE_ values; lParam packs the client width in its low word and the height
// in its high word.
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_ENDSESSION = 0x0016;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_CHILDACTIVATE = 0x0022;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_DELETEITEM = 0x002D;
inline constexpr UINT WM_VKEYTOITEM = 0x002E;
inline constexpr UINT WM_CHARTOITEM = 0x002F;
// lParam points to a MINMAXINFO already filled with defaults, so a handler changes only the limits
// it cares about. This block is not in strict numeric order.
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_POWERBROADCAST = 0x0218;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_STYLECHANGING = 0x007C;
inline constexpr UINT WM_STYLECHANGED = 0x007D;
inline constexpr UINT WM_DISPLAYCHANGE = 0x007E;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
// Comes before WM_CREATE. An answer of 0 abandons the creation, so a window procedure that handles
// it must return nonzero to go on.
inline constexpr UINT WM_NCCREATE = 0x0081;
// The last message of a destroyed window, sent to children before their parent; the window is
// unlinked and freed right after it.
inline constexpr UINT WM_NCDESTROY = 0x0082;
// With wParam FALSE, lParam points to one RECT, holding the window rectangle on entry and the
// client rectangle on return. With TRUE it points to NCCALCSIZE_PARAMS.
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
// The non-client mouse messages carry the hit-test code in wParam. Each number here is 0x160 below
// its client counterpart, such as 0x00A1 against WM_LBUTTONDOWN at 0x0201.
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_NCLBUTTONUP = 0x00A2;
inline constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr UINT WM_NCRBUTTONUP = 0x00A5;
// WM_KEYFIRST and WM_KEYLAST are the inclusive ends of the keyboard range, for filters. They equal
// real messages, so a switch cannot have a case for both WM_KEYFIRST and WM_KEYDOWN.
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_DEADCHAR = 0x0103;
// Each system key message is its plain counterpart plus 4: 0x0100 gives 0x0104 and 0x0103 gives
// 0x0107.
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_SYSDEADCHAR = 0x0107;
inline constexpr UINT WM_UNICHAR = 0x0109;
inline constexpr UINT WM_KEYLAST = 0x0109;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_CHANGEUISTATE = 0x0127;
inline constexpr UINT WM_UPDATEUISTATE = 0x0128;
inline constexpr UINT WM_QUERYUISTATE = 0x0129;
inline constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORDLG = 0x0136;
inline constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// The ends of the client mouse range, 0x0200 to 0x020E inclusive. WM_MOUSEHOVER and WM_MOUSELEAVE
// lie outside it, so a filter on this range misses them.
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// The signed wheel distance is in the high word of wParam. Unlike the button messages, the
// position in lParam is in screen coordinates.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_XBUTTONDOWN = 0x020B;
inline constexpr UINT WM_XBUTTONUP = 0x020C;
inline constexpr UINT WM_XBUTTONDBLCLK = 0x020D;
inline constexpr UINT WM_MOUSEHWHEEL = 0x020E;
inline constexpr UINT WM_MOUSELAST = 0x020E;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_DEVICECHANGE = 0x0219;
inline constexpr UINT WM_MOUSEHOVER = 0x02A1;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
inline constexpr UINT WM_HOTKEY = 0x0312;
inline constexpr UINT WM_APPCOMMAND = 0x0319;
// WM_APPCOMMAND's lParam: the command in bits 16-27 of the high word, the device above it.
inline constexpr WORD FAPPCOMMAND_KEY = 0x0000;
// Splits the high word of lParam: with 0x800E, the mask gives the device 0x8000 and its complement
// gives the command 0x000E.
inline constexpr WORD FAPPCOMMAND_MASK = 0xF000;
// From here to 0x7FFF the numbers are private to a window class, so the same number can mean
// different things to different classes.
inline constexpr UINT WM_USER = 0x0400;
// From here to 0xBFFF the numbers belong to the application; the range ends just below
// kFirstRegisteredMessage.
inline constexpr UINT WM_APP = 0x8000;
// Posted to keep an idle loop turning; the pumps never dispatch it to a window.
inline constexpr UINT WM_KICKIDLE = 0x036A;
// RegisterWindowMessage hands out numbers in this range.
inline constexpr UINT kFirstRegisteredMessage = 0xC000;
// Inclusive, so the range holds 0x4000, or 16384, numbers.
inline constexpr UINT kLastRegisteredMessage = 0xFFFF;

// ---- WM_GETDLGCODE answers

inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
// These are bits: a control ORs together everything it wants to handle itself.
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS, so an answer cannot tell the two apart.
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// ---- Dialog box command ids (answers of dialogs and message boxes)

inline constexpr int IDOK = 1;
// These are plain numbers, not flags. None is 0, which leaves 0 free to mean that no button was
// chosen.
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDCLOSE = 8;
inline constexpr int IDHELP = 9;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

// ---- Window styles

inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
// The top bit, so a style held in the signed LONG of CREATESTRUCTW turns negative; cast it back to
// DWORD before testing bits.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER and WS_DLGFRAME together. A nonzero result of style & WS_CAPTION proves only
// one of them; compare the result with WS_CAPTION to know there is a title bar.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. The box meanings are for
// windows with a title bar, the other two for controls in a dialog, so check the kind of window
// before reading these bits.
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_TILED = WS_OVERLAPPED;
inline constexpr DWORD WS_ICONIC = WS_MINIMIZE;
inline constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
inline constexpr DWORD WS_CHILDWINDOW = WS_CHILD;
// Adds up to 0x00CF0000. WS_OVERLAPPED contributes nothing because it is 0, so an overlapped
// window is known only by the absence of WS_POPUP and WS_CHILD.
inline constexpr DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                             WS_MAXIMIZEBOX;
inline constexpr DWORD WS_TILEDWINDOW = WS_OVERLAPPEDWINDOW;
inline constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
// MakeWindowLocked also sets this on a window whose owner has it, so an owned window does not
// start below its owner.
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_MDICHILD = 0x00000040;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
inline constexpr DWORD WS_EX_RIGHT = 0x00001000;
inline constexpr DWORD WS_EX_RTLREADING = 0x00002000;
inline constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
inline constexpr DWORD WS_EX_LAYERED = 0x00080000;
inline constexpr DWORD WS_EX_NOINHERITLAYOUT = 0x00100000;
inline constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;
inline constexpr DWORD WS_EX_COMPOSITED = 0x02000000;
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
inline constexpr DWORD WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;
inline constexpr DWORD WS_EX_PALETTEWINDOW = WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

// ---- Class styles

inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_CLASSDC = 0x0040;
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_NOCLOSE = 0x0200;
inline constexpr UINT CS_SAVEBITS = 0x0800;
inline constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
inline constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;
inline constexpr UINT CS_GLOBALCLASS = 0x4000;
// Lies above the low 16 bits, so class styles must not be stored in a WORD.
inline constexpr UINT CS_DROPSHADOW = 0x00020000;

// ---- ShowWindow

inline constexpr int SW_HIDE = 0;
// The SW_ values are commands to compare whole, not bits: 3 is SW_SHOWMAXIMIZED, not 1 and 2
// combined.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;
inline constexpr int SW_FORCEMINIMIZE = 11;

// WM_SIZE's wParam.
inline constexpr WPARAM SIZE_RESTORED = 0;
// Numbered apart from the SW_ commands: minimised is 1 here but SW_SHOWMINIMIZED is 2, so one
// cannot stand in for the other.
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;
inline constexpr WPARAM SIZE_MAXSHOW = 3;
inline constexpr WPARAM SIZE_MAXHIDE = 4;

// ---- SetWindowPos

inline constexpr UINT SWP_NOSIZE = 0x0001;
// The SWP_NO flags switch parts of the call off, and the matching arguments are then ignored. That
// is why DestroyWindow can pass zeros for position and size when it only hides a window.
inline constexpr UINT SWP_NOMOVE = 0x0002;
// Needed whenever the order must stay as it is, because a null insert-after handle is HWND_TOP and
// would raise the window.
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOCOPYBITS = 0x0100;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline constexpr UINT SWP_NOSENDCHANGING = 0x0400;
inline constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
inline constexpr UINT SWP_NOREPOSITION = SWP_NOOWNERZORDER;
inline constexpr UINT SWP_DEFERERASE = 0x2000;
inline constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;
// Set in WINDOWPOS when a minimise, maximise or restore caused the move.
inline constexpr UINT SWP_STATECHANGED = 0x8000;

// ---- GetWindow, GetAncestor

inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
// Next means lower in the z-order and previous means higher.
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;
inline constexpr UINT GW_ENABLEDPOPUP = 6;

inline constexpr UINT GA_PARENT = 1;
inline constexpr UINT GA_ROOT = 2;
// Unlike GA_ROOT, which climbs parents only, this also follows owners, so a dialog leads to the
// window that owns it.
inline constexpr UINT GA_ROOTOWNER = 3;

// ---- Window longs

inline constexpr int GWLP_WNDPROC = -4;
// The indices of built-in values are negative so that they cannot clash with offsets from 0
// upward, which address the extra bytes a class asks for in cbWndExtra.
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_HWNDPARENT = -8;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;
// The older names keep the same indices, so both spellings reach the same value.
inline constexpr int GWL_WNDPROC = GWLP_WNDPROC;
inline constexpr int GWL_HINSTANCE = GWLP_HINSTANCE;
inline constexpr int GWL_HWNDPARENT = GWLP_HWNDPARENT;
inline constexpr int GWL_ID = GWLP_ID;
inline constexpr int GWL_USERDATA = GWLP_USERDATA;

// ---- Queues

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

inline constexpr UINT QS_KEY = 0x0001;
inline constexpr UINT QS_MOUSEMOVE = 0x0002;
inline constexpr UINT QS_MOUSEBUTTON = 0x0004;
inline constexpr UINT QS_POSTMESSAGE = 0x0008;
inline constexpr UINT QS_TIMER = 0x0010;
inline constexpr UINT QS_PAINT = 0x0020;
inline constexpr UINT QS_SENDMESSAGE = 0x0040;
inline constexpr UINT QS_HOTKEY = 0x0080;
// Not part of QS_ALLEVENTS or QS_ALLINPUT below; a caller who wants it must add it.
inline constexpr UINT QS_ALLPOSTMESSAGE = 0x0100;
inline constexpr UINT QS_RAWINPUT = 0x0400;
inline constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
inline constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY | QS_RAWINPUT;
// Works out to 0x04BF and leaves sent messages out; QS_ALLINPUT adds QS_SENDMESSAGE for 0x04FF.
inline constexpr UINT QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
inline constexpr UINT QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;

inline constexpr DWORD MWMO_WAITALL = 0x0001;
inline constexpr DWORD MWMO_ALERTABLE = 0x0002;
// Lets a wait return for input that is already in the queue but was seen earlier; without it only
// new input ends the wait.
inline constexpr DWORD MWMO_INPUTAVAILABLE = 0x0004;

// ---- Painting

inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_INTERNALPAINT = 0x0002;
inline constexpr UINT RDW_ERASE = 0x0004;
// Undoes RDW_INVALIDATE; likewise RDW_NOINTERNALPAINT opposes RDW_INTERNALPAINT and RDW_NOERASE
// opposes RDW_ERASE.
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_NOCHILDREN = 0x0040;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;
inline constexpr UINT RDW_FRAME = 0x0400;
inline constexpr UINT RDW_NOFRAME = 0x0800;

// ---- Timers

inline constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
// The largest signed 32-bit value; in milliseconds, a little under 25 days.
inline constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// ---- Hit testing

inline constexpr LRESULT HTERROR = -2;
// Negative answers need the signed LRESULT; storing one in an unsigned or 16-bit type would break
// comparisons.
inline constexpr LRESULT HTTRANSPARENT = -1;
inline constexpr LRESULT HTNOWHERE = 0;
inline constexpr LRESULT HTCLIENT = 1;
inline constexpr LRESULT HTCAPTION = 2;
inline constexpr LRESULT HTSYSMENU = 3;
inline constexpr LRESULT HTGROWBOX = 4;
inline constexpr LRESULT HTMENU = 5;
inline constexpr LRESULT HTHSCROLL = 6;
inline constexpr LRESULT HTVSCROLL = 7;
inline constexpr LRESULT HTMINBUTTON = 8;
inline constexpr LRESULT HTMAXBUTTON = 9;
// The eight sizing borders run without a gap from here to HTBOTTOMRIGHT, 10 to 17, so a range test
// finds them all.
inline constexpr LRESULT HTLEFT = 10;
inline constexpr LRESULT HTRIGHT = 11;
inline constexpr LRESULT HTTOP = 12;
inline constexpr LRESULT HTTOPLEFT = 13;
inline constexpr LRESULT HTTOPRIGHT = 14;
inline constexpr LRESULT HTBOTTOM = 15;
inline constexpr LRESULT HTBOTTOMLEFT = 16;
inline constexpr LRESULT HTBOTTOMRIGHT = 17;
inline constexpr LRESULT HTBORDER = 18;
inline constexpr LRESULT HTCLOSE = 20;
inline constexpr LRESULT HTHELP = 21;

// ---- WM_SYSCOMMAND

inline constexpr WPARAM SC_SIZE = 0xF000;
// Windows uses the low four bits of wParam itself, so mask with 0xFFF0 before comparing: 0xF012
// becomes 0xF010, which is SC_MOVE.
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_NEXTWINDOW = 0xF040;
inline constexpr WPARAM SC_PREVWINDOW = 0xF050;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_VSCROLL = 0xF070;
inline constexpr WPARAM SC_HSCROLL = 0xF080;
inline constexpr WPARAM SC_MOUSEMENU = 0xF090;
inline constexpr WPARAM SC_KEYMENU = 0xF100;
inline constexpr WPARAM SC_RESTORE = 0xF120;
inline constexpr WPARAM SC_TASKLIST = 0xF130;
inline constexpr WPARAM SC_SCREENSAVE = 0xF140;
inline constexpr WPARAM SC_MONITORPOWER = 0xF170;

// ---- Hooks

inline constexpr int WH_MSGFILTER = -1;
inline constexpr int WH_KEYBOARD = 2;
inline constexpr int WH_GETMESSAGE = 3;
inline constexpr int WH_CALLWNDPROC = 4;
// A nonzero answer to HCBT_CREATEWND or HCBT_DESTROYWND stops the creation or the destruction.
inline constexpr int WH_CBT = 5;
inline constexpr int WH_MOUSE = 7;
inline constexpr int WH_CALLWNDPROCRET = 12;
inline constexpr int WH_KEYBOARD_LL = 13;
inline constexpr int WH_MOUSE_LL = 14;

inline constexpr int HCBT_MOVESIZE = 0;
inline constexpr int HCBT_MINMAX = 1;
inline constexpr int HCBT_QS = 2;
// wParam is the new window's handle and lParam points to a CBT_CREATEWNDW.
inline constexpr int HCBT_CREATEWND = 3;
inline constexpr int HCBT_DESTROYWND = 4;
inline constexpr int HCBT_ACTIVATE = 5;
inline constexpr int HCBT_CLICKSKIPPED = 6;
inline constexpr int HCBT_KEYSKIPPED = 7;
inline constexpr int HCBT_SYSCOMMAND = 8;
inline constexpr int HCBT_SETFOCUS = 9;

// Equal to HCBT_MOVESIZE, so a code means something only together with its hook type.
inline constexpr int HC_ACTION = 0;

// ---- Structures

struct MSG {
    // Null for a message posted to a thread and not to a window.
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // A millisecond tick count that wraps after about 49.7 days; compare times by unsigned
    // subtraction.
    DWORD time;
    // The cursor in screen coordinates at the time of the message, which may differ from where it
    // is now.
    POINT pt;
};
typedef MSG* LPMSG;

// The standard scroll bars (ScrollBar.h).
struct SCROLLINFO {
    UINT cbSize;
    // Says which of the fields below are meant; the others are left alone.
    UINT fMask;
    int nMin;
    // Inclusive. With a page set, the highest position is nMax - nPage + 1: a range of 0 to 99
    // with a page of 10 stops at 90.
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
typedef SCROLLINFO* LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    // Extra bytes for each window of the class; MakeWindowLocked allocates them filled with zeros.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
typedef WNDCLASSW WNDCLASS;

struct WNDCLASSEXW {
    // The caller sets this to the size of the structure before the call.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};
typedef WNDCLASSEXW WNDCLASSEX;

// The arguments of CreateWindowExW in reverse order, so the height comes before the width and y
// before x; positional initialisation must follow that.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    // For a child window this holds the control id and not a menu; MakeWindowLocked stores it as
    // m_nId.
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCTW CREATESTRUCT;
typedef CREATESTRUCTW* LPCREATESTRUCTW;

struct CBT_CREATEWNDW {
    // Points to the creator's own structure, so a position or size changed by the hook takes
    // effect when CreateWindowExW sets the rectangle again.
    CREATESTRUCTW* lpcs;
    HWND hwndInsertAfter;
};
typedef CBT_CREATEWNDW CBT_CREATEWND;

// Filled by DefaultMinMaxInfo and then offered to the window in WM_GETMINMAXINFO. At creation the
// minimum tracking size wins if it exceeds the maximum.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// What WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED point to. The first may edit it before the
// change is made; flags holds SWP_ bits that say which fields count.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

struct NCCALCSIZE_PARAMS {
    // On entry the new window rectangle, the old window rectangle and the old client rectangle; on
    // return the first is the new client rectangle. Being the first field, rgrc[0] can also be
    // read through a plain RECT pointer.
    RECT rgrc[3];
    WINDOWPOS* lppos;
};

struct STYLESTRUCT {
    DWORD styleOld;
    // During WM_STYLECHANGING a handler may alter this to change the style that will be set.
    DWORD styleNew;
};

struct PAINTSTRUCT {
    HDC hdc;
    // Nonzero when the background has not been erased and the painter must do it.
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
