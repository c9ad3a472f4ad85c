#pragma once
// The clipboard: numbered formats holding global memory blocks (GlobalMemory.h), an
// owner window, a sequence number and one opener at a time.
//
// The clipboard takes ownership of what SetClipboardData is given and frees it when
// emptied or replaced (CF_BITMAP with DeleteObject, other formats with GlobalFree);
// GetClipboardData hands out the clipboard's own block. CF_TEXT (Windows-1252) and
// CF_UNICODETEXT are made from each other on request. Text is read up to its first
// terminator within the block, never past the block's end.
// The text formats go through the backend's desktop clipboard: what was set is handed
// to it when the clipboard is closed, and text another program put on the desktop
// replaces the process's contents (owner none) when a text format is asked for or
// counted. Other formats stay within the process.
// Registered formats share the atom table of registered messages and classes (ids from
// 0xC000, the same id for the same name, case-insensitive).
// Thread: any; the opener's thread does the reading and writing while it is open.

#include "platform/window/WinUser.h"

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_METAFILEPICT = 3;
inline constexpr UINT CF_SYLK = 4;
inline constexpr UINT CF_DIF = 5;
inline constexpr UINT CF_TIFF = 6;
inline constexpr UINT CF_OEMTEXT = 7;
inline constexpr UINT CF_DIB = 8;
inline constexpr UINT CF_PALETTE = 9;
inline constexpr UINT CF_PENDATA = 10;
inline constexpr UINT CF_RIFF = 11;
inline constexpr UINT CF_WAVE = 12;
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT CF_ENHMETAFILE = 14;
inline constexpr UINT CF_HDROP = 15;
inline constexpr UINT CF_LOCALE = 16;
inline constexpr UINT CF_DIBV5 = 17;

// FALSE while another window or thread has it open, or for a handle that is not a window.
BOOL OpenClipboard(HWND hWndNewOwner);
// FALSE unless the calling thread has it open.
BOOL CloseClipboard();
// Frees every format; the opener's window becomes the owner. Needs the clipboard open.
BOOL EmptyClipboard();
// Needs the clipboard open. Null data (delayed rendering), format 0 and CF_PALETTE /
// CF_ENHMETAFILE (no such objects here) are refused and hData stays the caller's.
HANDLE SetClipboardData(UINT nFormat, HANDLE hData);
// Needs the clipboard open; null when the format is absent.
HANDLE GetClipboardData(UINT nFormat);
BOOL IsClipboardFormatAvailable(UINT nFormat);
int CountClipboardFormats();
// The format after nFormat (0: the first), 0 after the last. Made formats come last.
UINT EnumClipboardFormats(UINT nFormat);
UINT RegisterClipboardFormatW(LPCWSTR pszFormat);
inline UINT RegisterClipboardFormat(LPCWSTR pszFormat)
{
    return RegisterClipboardFormatW(pszFormat);
}
// The registered name (truncated and terminated to fit); 0 for a predefined format.
int GetClipboardFormatNameW(UINT nFormat, LPWSTR pszFormatName, int cchMaxCount);
inline int GetClipboardFormatName(UINT nFormat, LPWSTR pszFormatName, int cchMaxCount)
{
    return GetClipboardFormatNameW(nFormat, pszFormatName, cchMaxCount);
}
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
DWORD GetClipboardSequenceNumber();
