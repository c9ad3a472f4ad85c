#pragma once
// The end of the session on Linux: the desktop, systemd or another process sends SIGTERM
// (SIGHUP when the terminal goes, SIGINT for Ctrl+C). A thread of ours waits for them with
// sigtimedwait, so nothing runs in a signal handler, and posts the callback to the UI thread.
// Thread: BlockEndSessionSignals on the main thread before any other thread exists (threads
// inherit the mask); the watcher is started and destroyed on the UI thread.

#include <atomic>
#include <functional>
#include <thread>

// Blocks the end-of-session signals in the calling thread, and so in the threads it starts.
void BlockEndSessionSignals();

class CEndSessionSignalWatcher {
public:
    // fnOnSignal runs on the UI thread, once per signal received.
    explicit CEndSessionSignalWatcher(std::function<void(int nSignal)> fnOnSignal);
    ~CEndSessionSignalWatcher();
    CEndSessionSignalWatcher(const CEndSessionSignalWatcher&) = delete;
    CEndSessionSignalWatcher& operator=(const CEndSessionSignalWatcher&) = delete;

private:
    void Watch();

    std::function<void(int)> m_fnOnSignal;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};
