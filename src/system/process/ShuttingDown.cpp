/*
 * Holds one process-wide atomic flag; the acquire load pairs with the release store, so a thread
 * that reads true also sees what was written before it was set.
 */
#include "system/process/ShuttingDown.h"

#include <atomic>

namespace {
std::atomic<bool> s_bShuttingDown{false};
} // namespace

void SetShuttingDown(bool bShuttingDown)
{
    s_bShuttingDown.store(bShuttingDown, std::memory_order_release);
}

bool IsShuttingDown()
{
    return s_bShuttingDown.load(std::memory_order_acquire);
}
