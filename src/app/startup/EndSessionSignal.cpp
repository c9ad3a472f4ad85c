#include "app/startup/EndSessionSignal.h"

#include <signal.h>

#include <ctime>

#include "platform/window/UiThread.h"

namespace {

sigset_t EndSessionSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

// How often the watcher looks at its stop flag.
constexpr long kEndSessionPollNs = 100L * 1000 * 1000;

} // namespace

void BlockEndSessionSignals()
{
    const sigset_t set = EndSessionSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

CEndSessionSignalWatcher::CEndSessionSignalWatcher(std::function<void(int)> fnOnSignal)
    : m_fnOnSignal(std::move(fnOnSignal)), m_thread([this] { Watch(); })
{
}

CEndSessionSignalWatcher::~CEndSessionSignalWatcher()
{
    m_bStop = true;
    m_thread.join();
}

void CEndSessionSignalWatcher::Watch()
{
    const sigset_t set = EndSessionSignalSet();
    const timespec wait{0, kEndSessionPollNs};
    while (!m_bStop) {
        const int nSignal = sigtimedwait(&set, nullptr, &wait);
        if (nSignal <= 0)
            continue;
        std::function<void(int)> fnOnSignal = m_fnOnSignal;
        PostToUiThread([fnOnSignal, nSignal] { fnOnSignal(nSignal); });
    }
}
