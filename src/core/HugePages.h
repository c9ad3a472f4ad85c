#pragma once
// Large buffers that are filled at once (a store file read whole, a block of a million
// records, a row array) pay a page fault per 4 KB on first touch, and on a virtual machine a
// fault costs microseconds. AdviseHugePages asks the kernel to back the 2 MB-aligned part of
// such a buffer with transparent huge pages, one fault per 2 MB; smaller buffers, and kernels
// without huge pages, are left as they are. The contents never change.
// Thread: any.

#include <cstddef>

// Buffers below this are not worth a system call.
inline constexpr size_t kHugePageMinBytes = size_t(4) << 20;

void AdviseHugePages(void* pMemory, size_t nBytes);
// Writes a zero into every page of a buffer that holds nothing yet, so that its first-touch
// faults are taken now (on the caller's thread, which may be one of several sharing a buffer).
void TouchPages(void* pMemory, size_t nBytes);
