#pragma once
// Image lists: rows of equal-sized images (32-bit, premultiplied) drawn by index, in their own
// table of checked HIMAGELIST handles.
// Thread: any (the table is locked; drawing copies the image first).

#include "platform/gdi/WinGdi.h"

inline constexpr UINT ILC_MASK = 0x00000001;
inline constexpr UINT ILC_COLOR = 0x00000000;
inline constexpr UINT ILC_COLORDDB = 0x000000FE;
inline constexpr UINT ILC_COLOR4 = 0x00000004;
inline constexpr UINT ILC_COLOR8 = 0x00000008;
inline constexpr UINT ILC_COLOR16 = 0x00000010;
inline constexpr UINT ILC_COLOR24 = 0x00000018;
inline constexpr UINT ILC_COLOR32 = 0x00000020;

inline constexpr UINT ILD_NORMAL = 0x00000000;
inline constexpr UINT ILD_TRANSPARENT = 0x00000001;
inline constexpr UINT ILD_BLEND25 = 0x00000002;
inline constexpr UINT ILD_FOCUS = ILD_BLEND25;
inline constexpr UINT ILD_BLEND50 = 0x00000004;
inline constexpr UINT ILD_SELECTED = ILD_BLEND50;
inline constexpr UINT ILD_BLEND = ILD_BLEND50;
inline constexpr UINT ILD_MASK = 0x00000010;
inline constexpr UINT ILD_IMAGE = 0x00000020;

HIMAGELIST ImageList_Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
BOOL ImageList_Destroy(HIMAGELIST hList);
// A strip of images cx wide (the last partial one dropped); hbmMask optional (bit set =
// transparent). The index of the first image added, -1 on failure.
int ImageList_Add(HIMAGELIST hList, HBITMAP hbmImage, HBITMAP hbmMask);
// Pixels of crMask become transparent.
int ImageList_AddMasked(HIMAGELIST hList, HBITMAP hbmImage, COLORREF crMask);
// nIndex -1 appends. The image's index, -1 on failure.
int ImageList_ReplaceIcon(HIMAGELIST hList, int nIndex, HICON hIcon);
inline int ImageList_AddIcon(HIMAGELIST hList, HICON hIcon)
{
    return ImageList_ReplaceIcon(hList, -1, hIcon);
}
BOOL ImageList_Replace(HIMAGELIST hList, int nIndex, HBITMAP hbmImage, HBITMAP hbmMask);
// nIndex -1 removes every image.
BOOL ImageList_Remove(HIMAGELIST hList, int nIndex);
int ImageList_GetImageCount(HIMAGELIST hList);
// Grows with transparent images or drops the last ones.
BOOL ImageList_SetImageCount(HIMAGELIST hList, UINT nCount);
BOOL ImageList_GetIconSize(HIMAGELIST hList, int* pcx, int* pcy);
// CLR_NONE: images are drawn over what is there. Returns the previous colour.
COLORREF ImageList_SetBkColor(HIMAGELIST hList, COLORREF crBk);
COLORREF ImageList_GetBkColor(HIMAGELIST hList);
BOOL ImageList_Draw(HIMAGELIST hList, int nIndex, HDC hdc, int x, int y, UINT nStyle);
// cx, cy 0: the image's size (larger ones are clipped, not stretched). crBk: CLR_DEFAULT is the
// list's colour, CLR_NONE none. crFg (CLR_DEFAULT: the highlight colour) tints ILD_BLEND25/50.
BOOL ImageList_DrawEx(HIMAGELIST hList, int nIndex, HDC hdc, int x, int y, int cx, int cy, COLORREF crBk, COLORREF crFg,
                      UINT nStyle);
// A new icon the caller destroys.
HICON ImageList_GetIcon(HIMAGELIST hList, int nIndex, UINT nFlags);
