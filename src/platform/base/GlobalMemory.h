#pragma once
// Global memory blocks, as the clipboard and drag and drop hand them around.
//
// Every block is named by a checked handle (never a raw pointer, GMEM_FIXED included),
// so a stale or made-up handle fails cleanly instead of touching freed memory: pass
// the handle to GlobalLock for the bytes. A block of size 0 has no bytes (GlobalLock
// gives null). Freeing a locked block frees it, as on Windows; pointers from
// GlobalLock die with it.
// Thread: any.

#include <cstddef>

#include "platform/base/WinTypes.h"

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_SHARE = 0x2000;
inline constexpr UINT GMEM_DDESHARE = GMEM_SHARE;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Null when the memory cannot be had, the size is over 1 GiB, or flags hold bits other than
// the ones above.
[[nodiscard]] HGLOBAL GlobalAlloc(UINT nFlags, size_t nBytes);
// The block's bytes (the lock count grows), or null for a bad handle or an empty block.
[[nodiscard]] LPVOID GlobalLock(HGLOBAL hMem);
// TRUE while the block stays locked; FALSE when the count reached 0 or the handle is bad.
BOOL GlobalUnlock(HGLOBAL hMem);
// The size asked for at allocation; 0 for a bad handle.
size_t GlobalSize(HGLOBAL hMem);
// Null when freed; the handle back when it names no block.
HGLOBAL GlobalFree(HGLOBAL hMem);
