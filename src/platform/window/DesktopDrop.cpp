/*
 * Keeps one process-wide receiver under a mutex and hands it each drop that carries files or text,
 * reporting whether a receiver was there to call.
 */
#include "platform/window/DesktopDrop.h"

#include <mutex>
#include <utility>

#include "core/DebugOutput.h"

namespace {

struct SDesktopDropState {
    std::mutex mutex;
    FDesktopDropReceiver fnReceiver;
};

SDesktopDropState& DesktopDropState()
{
    static SDesktopDropState s_state;
    return s_state;
}

} // namespace

void SetDesktopDropReceiver(FDesktopDropReceiver fnReceiver)
{
    SDesktopDropState& state = DesktopDropState();
    std::lock_guard lock(state.mutex);
    state.fnReceiver = std::move(fnReceiver);
}

bool DeliverDesktopDrop(const SDesktopDrop& drop)
{
    if (drop.aFiles.empty() && drop.strText.IsEmpty())
        return false;
    FDesktopDropReceiver fnReceiver;
    {
        SDesktopDropState& state = DesktopDropState();
        std::lock_guard lock(state.mutex);
        // Copied so that the call below runs without the lock: a receiver that calls
        // SetDesktopDropReceiver would otherwise lock the same non-recursive mutex twice.
        fnReceiver = state.fnReceiver;
    }
    if (!fnReceiver) {
        OutputDebugText(std::string_view("DeliverDesktopDrop: a drop from the desktop came before drag and drop "
                                         "was started; it is ignored"));
        return false;
    }
    fnReceiver(drop);
    return true;
}
