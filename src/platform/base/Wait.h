#pragma once
// Waits on kernel-object handles, over the shared mechanism of Waitable.h.
// Time-outs are in milliseconds on CClock (see Waitable.h for manual clocks).
// Thread: any.

#include <memory>
#include <span>
#include <vector>

#include "platform/base/KernelObject.h"
#include "platform/base/Waitable.h"
#include "platform/base/WinTypes.h"

inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_ABANDONED_0 = 0x80;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

DWORD WaitForSingleObject(HANDLE hObject, DWORD dwMilliseconds);
// Wait-any returns WAIT_OBJECT_0 + the lowest signalled index; wait-all WAIT_OBJECT_0.
// WAIT_FAILED for a handle that is not open or not waitable, for 0 or more than
// MAXIMUM_WAIT_OBJECTS handles, and for one object twice in a wait-all.
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* phObjects, BOOL bWaitAll, DWORD dwMilliseconds);

// Resolves handles to their waitables for a wait that adds objects of its own (the window
// layer's MsgWaitForMultipleObjects). aspKeep holds the objects alive until the wait ends.
// False when a handle is not open or not waitable.
bool ReferenceWaitables(std::span<const HANDLE> ahObjects, std::vector<std::shared_ptr<CKernelObject>>& aspKeep,
                        std::vector<CWaitable*>& apWaitables);

// Maps a WaitForWaitables result to the WAIT_ codes.
DWORD WaitResultToCode(int nResult);
