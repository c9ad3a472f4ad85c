#pragma once
// File drops: a global memory block that starts with the 20-byte DROPFILES header, then
// the paths from offset pFiles, each ending in a zero, then one more zero. Paths are
// UTF-16 when fWide is set (as this layer always writes them) and Windows-1252 otherwise.
// Reading is bounded by the block: a damaged block gives the paths that lie wholly in it.
// A window with WS_EX_ACCEPTFILES (DragAcceptFiles) and no drop target gets dropped files
// as WM_DROPFILES with the block in wParam; it frees the block with DragFinish.
// Thread: any; a block is read by one thread at a time.

#include <vector>

#include "core/WString.h"
#include "platform/base/GlobalMemory.h"
#include "platform/window/WinUser.h"

typedef HGLOBAL HDROP;

inline constexpr UINT WM_DROPFILES = 0x0233;

struct DROPFILES {
    DWORD pFiles; // offset of the first path from the start of the block
    POINT pt;     // the drop point, in the client coordinates of the window dropped on
    BOOL fNC;     // dropped on the non-client area
    BOOL fWide;
};
static_assert(sizeof(DROPFILES) == 20, "DROPFILES keeps its 20-byte layout");

// A new wide file-drop block (GMEM_MOVEABLE); null when memory is short or a path is empty.
[[nodiscard]] HGLOBAL CreateDropFiles(const std::vector<CWString>& aPaths, POINT pt = {0, 0}, bool bNonClient = false);
// The paths of a file-drop block; false for a block that is not one.
bool ReadDropFiles(HGLOBAL hDrop, std::vector<CWString>& aPaths);

// iFile 0xFFFFFFFF: the number of files. A null buffer: the path's length. Otherwise the
// path is copied (cut to cch - 1 units and terminated) and the units copied are returned;
// 0 for an index past the last file or a bad block.
UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
inline UINT DragQueryFile(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch)
{
    return DragQueryFileW(hDrop, iFile, lpszFile, cch);
}
// TRUE when the drop was on the client area.
BOOL DragQueryPoint(HDROP hDrop, POINT* ppt);
// Frees the block.
void DragFinish(HDROP hDrop);
// Sets or clears WS_EX_ACCEPTFILES.
void DragAcceptFiles(HWND hWnd, BOOL fAccept);
