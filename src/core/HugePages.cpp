/*
 * Rounds a buffer inward to whole 2 MB pages for the kernel's advice, and faults pages in by
 * writing zeros, so the advice has to come before the touching.
 */
#include "core/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr uintptr_t kHugePageBytes = uintptr_t(2) << 20;
constexpr size_t kSmallPageBytes = 4096;

} // namespace

void AdviseHugePages(void* pMemory, size_t nBytes)
{
    if (!pMemory || nBytes < kHugePageMinBytes)
        return;
    // The start rounds up and the end down: a buffer from 3 MB to 9 MB is advised from 4 MB to 8
    // MB.
    const uintptr_t nStart = (reinterpret_cast<uintptr_t>(pMemory) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const uintptr_t nEnd = (reinterpret_cast<uintptr_t>(pMemory) + nBytes) & ~(kHugePageBytes - 1);
    if (nEnd <= nStart)
        return;
    // Only advice: without huge pages the buffer simply keeps its small pages.
    (void)madvise(reinterpret_cast<void*>(nStart), nEnd - nStart, MADV_HUGEPAGE);
}

void TouchPages(void* pMemory, size_t nBytes)
{
    auto* pBytes = static_cast<volatile unsigned char*>(pMemory);
    for (size_t i = 0; i < nBytes; i += kSmallPageBytes)
        pBytes[i] = 0;
    if (nBytes > 0)
        pBytes[nBytes - 1] = 0;
}
