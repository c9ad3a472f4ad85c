/*
 * Defines what a header control and its callers exchange: styles, messages, notices and the
 * records they carry. A caller sets the mask bits of an HDITEMW for the fields that count and
 * sends it with a message; the control answers through the result or writes into the record. For
 * user actions and item changes the control sends its parent an NMHEADERW, whose item record,
 * where there is one, the parent may edit before the control reads it back. Callers share these
 * values and layouts, so both sides must be built with the same ones.
 */
#pragma once
// The header control ("SysHeader32"): a row of column buttons that the user can click, size
// by their dividers and reorder by dragging. Its messages, styles, notices and records.
// Thread: the control's window thread.

#include "platform/controls/CommonControls.h"

inline constexpr const WCHAR* WC_HEADERW = u"SysHeader32";

// Styles.
inline constexpr DWORD HDS_HORZ = 0x0000;
inline constexpr DWORD HDS_BUTTONS = 0x0002;
inline constexpr DWORD HDS_HOTTRACK = 0x0004;
// Makes HDM_LAYOUT answer with a height of 0; the items keep their widths and order.
inline constexpr DWORD HDS_HIDDEN = 0x0008;
// Works only together with HDS_BUTTONS, because a drag grows out of a button press.
inline constexpr DWORD HDS_DRAGDROP = 0x0040;
inline constexpr DWORD HDS_FULLDRAG = 0x0080;

// HDITEMW mask bits.
inline constexpr UINT HDI_WIDTH = 0x0001;
inline constexpr UINT HDI_HEIGHT = HDI_WIDTH;
inline constexpr UINT HDI_TEXT = 0x0002;
inline constexpr UINT HDI_FORMAT = 0x0004;
inline constexpr UINT HDI_LPARAM = 0x0008;
inline constexpr UINT HDI_BITMAP = 0x0010;
inline constexpr UINT HDI_IMAGE = 0x0020;
inline constexpr UINT HDI_DI_SETITEM = 0x0040;
inline constexpr UINT HDI_ORDER = 0x0080;

// Formats.
inline constexpr int HDF_LEFT = 0x0000;
inline constexpr int HDF_RIGHT = 0x0001;
inline constexpr int HDF_CENTER = 0x0002;
// Covers both alignment bits, so compare the masked value: HDF_LEFT is 0 and cannot be tested as a
// bit.
inline constexpr int HDF_JUSTIFYMASK = 0x0003;
inline constexpr int HDF_RTLREADING = 0x0004;
inline constexpr int HDF_SORTDOWN = 0x0200;
inline constexpr int HDF_SORTUP = 0x0400;
inline constexpr int HDF_IMAGE = 0x0800;
inline constexpr int HDF_BITMAP_ON_RIGHT = 0x1000;
inline constexpr int HDF_BITMAP = 0x2000;
inline constexpr int HDF_STRING = 0x4000;
inline constexpr int HDF_OWNERDRAW = 0x8000;

// Hit-test flags.
inline constexpr UINT HHT_NOWHERE = 0x0001;
inline constexpr UINT HHT_ONHEADER = 0x0002;
inline constexpr UINT HHT_ONDIVIDER = 0x0004;
inline constexpr UINT HHT_ONDIVOPEN = 0x0008;
inline constexpr UINT HHT_ABOVE = 0x0100;
inline constexpr UINT HHT_BELOW = 0x0200;
inline constexpr UINT HHT_TORIGHT = 0x0400;
inline constexpr UINT HHT_TOLEFT = 0x0800;

inline constexpr int HDSIL_NORMAL = 0;

// Messages.
inline constexpr UINT HDM_FIRST = 0x1200;
inline constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
inline constexpr UINT HDM_DELETEITEM = HDM_FIRST + 2;
inline constexpr UINT HDM_LAYOUT = HDM_FIRST + 5;
inline constexpr UINT HDM_HITTEST = HDM_FIRST + 6;
inline constexpr UINT HDM_GETITEMRECT = HDM_FIRST + 7;
inline constexpr UINT HDM_SETIMAGELIST = HDM_FIRST + 8;
inline constexpr UINT HDM_GETIMAGELIST = HDM_FIRST + 9;
inline constexpr UINT HDM_INSERTITEMW = HDM_FIRST + 10;
inline constexpr UINT HDM_GETITEMW = HDM_FIRST + 11;
inline constexpr UINT HDM_SETITEMW = HDM_FIRST + 12;
inline constexpr UINT HDM_ORDERTOINDEX = HDM_FIRST + 15;
inline constexpr UINT HDM_GETORDERARRAY = HDM_FIRST + 17;
inline constexpr UINT HDM_SETORDERARRAY = HDM_FIRST + 18;

// Notices. The narrow-text codes are listed for callers that handle both forms; this
// control sends the wide ones.
inline constexpr UINT HDN_FIRST = 0U - 300U;
inline constexpr UINT HDN_ITEMCHANGINGA = HDN_FIRST - 0;
inline constexpr UINT HDN_ITEMCHANGEDA = HDN_FIRST - 1;
inline constexpr UINT HDN_ITEMCLICKA = HDN_FIRST - 2;
inline constexpr UINT HDN_ITEMDBLCLICKA = HDN_FIRST - 3;
inline constexpr UINT HDN_DIVIDERDBLCLICKA = HDN_FIRST - 5;
inline constexpr UINT HDN_BEGINTRACKA = HDN_FIRST - 6;
inline constexpr UINT HDN_ENDTRACKA = HDN_FIRST - 7;
inline constexpr UINT HDN_TRACKA = HDN_FIRST - 8;
inline constexpr UINT HDN_BEGINDRAG = HDN_FIRST - 10;
inline constexpr UINT HDN_ENDDRAG = HDN_FIRST - 11;
// Codes count down from an unsigned wraparound: HDN_FIRST is 4294966996 and this one 4294966976.
// Each wide code lies 20 below its narrow one; the two drag notices carry no suffix and have one
// code each.
inline constexpr UINT HDN_ITEMCHANGINGW = HDN_FIRST - 20;
inline constexpr UINT HDN_ITEMCHANGEDW = HDN_FIRST - 21;
inline constexpr UINT HDN_ITEMCLICKW = HDN_FIRST - 22;
inline constexpr UINT HDN_ITEMDBLCLICKW = HDN_FIRST - 23;
inline constexpr UINT HDN_DIVIDERDBLCLICKW = HDN_FIRST - 25;
inline constexpr UINT HDN_BEGINTRACKW = HDN_FIRST - 26;
inline constexpr UINT HDN_ENDTRACKW = HDN_FIRST - 27;
inline constexpr UINT HDN_TRACKW = HDN_FIRST - 28;

struct HDITEMW {
    UINT mask;
    int cxy;
    LPWSTR pszText;
    HBITMAP hbm;
    // Size of the caller's buffer when text is read, including the terminating null; not looked at
    // when text is set.
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
};
typedef HDITEMW* LPHDITEMW;

struct HDLAYOUT {
    // In: the area to share out. Out: the same area with its top moved below the header.
    RECT* prc;
    WINDOWPOS* pwpos;
};

struct HDHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
};

struct NMHEADERW {
    // Must stay first, as WM_NOTIFY receivers get an NMHDR pointer and cast it to this record.
    NMHDR hdr;
    int iItem;
    int iButton; // 0 left, 1 right, 2 middle
    // Null for click and double-click notices, so test it before use.
    HDITEMW* pitem;
};
typedef NMHEADERW* LPNMHEADERW;

// Registers "SysHeader32"; RegisterStandardControls calls it.
void RegisterHeaderControl();
