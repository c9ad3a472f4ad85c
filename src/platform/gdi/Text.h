#pragma once
// Fonts and text: LOGFONT fonts laid out by pango over fontconfig families at 96 DPI,
// metrics, measuring, TextOut/ExtTextOut and DrawText.
//
// A new DC has the stock SYSTEM_FONT selected, as on Windows; DrawText's DT_INTERNAL draws
// with the stock DEFAULT_GUI_FONT. Glyph advances are whole pixels, so the extent of a run
// is the sum of the extents of its parts.
// Thread: any; pango is not thread-safe, so layout and drawing of text take one process
// lock (after the surface's lock, never before it).

#include "platform/gdi/WinGdi.h"

// ---- Fonts

// Null when pLogFont is null or the table is full. lfHeight < 0: the em size in pixels;
// > 0: the cell height (ascent + descent); 0: the default GUI font's size.
HFONT CreateFontIndirectW(const LOGFONTW* pLogFont);
inline HFONT CreateFontIndirect(const LOGFONTW* pLogFont)
{
    return CreateFontIndirectW(pLogFont);
}
HFONT CreateFontW(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD nCharSet, DWORD nOutPrecision, DWORD nClipPrecision,
                  DWORD nQuality, DWORD nPitchAndFamily, LPCWSTR pszFaceName);

// Readies the text engine and the default GUI font: pango and fontconfig load their
// configuration and fonts on first use, which a thread of its own can take off the first
// window's way.
void PrepareTextEngine();

// Makes the fonts of a font file available to this process; the number of fonts added,
// 0 on failure.
int AddFontResourceExW(LPCWSTR pszFileName, DWORD nFlags, LPVOID pReserved);
inline int AddFontResourceW(LPCWSTR pszFileName)
{
    return AddFontResourceExW(pszFileName, 0, nullptr);
}
// Undoes one AddFontResourceExW of the file.
BOOL RemoveFontResourceExW(LPCWSTR pszFileName, DWORD nFlags, LPVOID pReserved);
inline BOOL RemoveFontResourceW(LPCWSTR pszFileName)
{
    return RemoveFontResourceExW(pszFileName, 0, nullptr);
}

// ---- Metrics and measuring (the DC's selected font)

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* pMetrics);
inline BOOL GetTextMetrics(HDC hdc, TEXTMETRICW* pMetrics)
{
    return GetTextMetricsW(hdc, pMetrics);
}
// cx: the advance width of the run; cy: the cell height. A negative count fails.
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR pszText, int nCount, SIZE* pSize);
// As GetTextExtentPoint32W, and: *pnFit (if asked) the number of characters whose end lies
// within nMaxExtent; pnDx (if given, nCount entries) the end of each character.
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR pszText, int nCount, int nMaxExtent, int* pnFit, int* pnDx, SIZE* pSize);
// Copies the selected font's face name; the characters copied with the terminator (the
// size needed when pszFace is null), 0 on failure.
int GetTextFaceW(HDC hdc, int nCount, LPWSTR pszFace);

// ---- Drawing (text colour, background mode and colour, text alignment)

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR pszText, int nCount);
inline BOOL TextOut(HDC hdc, int x, int y, LPCWSTR pszText, int nCount)
{
    return TextOutW(hdc, x, y, pszText, nCount);
}
// ETO_OPAQUE fills pRect with the background colour, ETO_CLIPPED clips to it; pnDx (if
// given, nCount entries) is the advance of each character.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT nOptions, const RECT* pRect, LPCWSTR pszText, UINT nCount,
                 const INT* pnDx);

// The height of the text (with DT_VCENTER or DT_BOTTOM: from pRect->top to the bottom of
// the text), 0 on failure. A negative count means a null-terminated string. With
// DT_MODIFYSTRING the shown text is written back over the caller's characters (never
// more than the original count; terminated when it was null-terminated or shorter).
int DrawTextW(HDC hdc, LPCWSTR pszText, int nCount, RECT* pRect, UINT nFormat);
inline int DrawText(HDC hdc, LPCWSTR pszText, int nCount, RECT* pRect, UINT nFormat)
{
    return DrawTextW(hdc, pszText, nCount, pRect, nFormat);
}
// pParams (optional): tab length in average characters, margins, and the characters drawn.
int DrawTextExW(HDC hdc, LPWSTR pszText, int nCount, RECT* pRect, UINT nFormat, DRAWTEXTPARAMS* pParams);
