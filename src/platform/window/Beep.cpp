// The refusal beep.

#include "platform/window/Beep.h"

#include <atomic>

namespace {

std::atomic<DWORD> s_nBeepCount{0};

} // namespace

BOOL MessageBeep(UINT nType)
{
    (void)nType;
    s_nBeepCount.fetch_add(1, std::memory_order_relaxed);
    return TRUE;
}

DWORD GetMessageBeepCount()
{
    return s_nBeepCount.load(std::memory_order_relaxed);
}
