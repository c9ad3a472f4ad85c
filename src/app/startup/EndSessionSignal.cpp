/*
 * Turns SIGTERM, SIGINT and SIGHUP into calls on the UI thread. BlockEndSessionSignals has to come
 * first, so that the signals stay pending; the watcher's thread then polls a signalfd beside an
 * eventfd and posts what it reads, until the destructor writes the eventfd and joins.
 */
#include "app/startup/EndSessionSignal.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/window/UiThread.h"

namespace {

// Blocking and signalfd must use the same set: a signal left unblocked would take its default
// action and end the process.
sigset_t EndSessionSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void BlockEndSessionSignals()
{
    const sigset_t set = EndSessionSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

CEndSessionSignalWatcher::CEndSessionSignalWatcher(std::function<void(int)> fnOnSignal)
    : m_fnOnSignal(std::move(fnOnSignal))
{
    const sigset_t set = EndSessionSignalSet();
    m_signals.Reset(signalfd(-1, &set, SFD_CLOEXEC));
    m_stopEvent.Reset(eventfd(0, EFD_CLOEXEC));
    // Started last, because Watch reads both descriptors at once and without a lock.
    m_thread = std::thread([this] { Watch(); });
}

CEndSessionSignalWatcher::~CEndSessionSignalWatcher()
{
    const uint64_t nOne = 1;
    (void)!write(m_stopEvent.Get(), &nOne, sizeof(nOne));
    m_thread.join();
}

void CEndSessionSignalWatcher::Watch()
{
    // Without its descriptors the watcher has nothing to wait for: the signals stay blocked
    // and pending, as they would without a watcher.
    if (!m_signals.IsValid() || !m_stopEvent.IsValid())
        return;
    for (;;) {
        pollfd aPoll[2] = {{m_signals.Get(), POLLIN, 0}, {m_stopEvent.Get(), POLLIN, 0}};
        const int nReady = ::poll(aPoll, 2, -1);
        if (nReady < 0 && errno == EINTR)
            continue;
        // When both are ready the stop wins and the signal is not posted.
        if (nReady < 0 || (aPoll[1].revents & POLLIN))
            return;
        signalfd_siginfo info{};
        if (read(m_signals.Get(), &info, sizeof(info)) != static_cast<ssize_t>(sizeof(info)))
            continue;
        const int nSignal = static_cast<int>(info.ssi_signo);
        // The posted call gets its own copy, since the watcher may be gone when it runs.
        std::function<void(int)> fnOnSignal = m_fnOnSignal;
        PostToUiThread([fnOnSignal, nSignal] { fnOnSignal(nSignal); });
    }
}
