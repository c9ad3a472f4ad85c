#pragma once
// The end of the session on Linux: the desktop, systemd or another process sends SIGTERM
// (SIGHUP when the terminal goes, SIGINT for Ctrl+C). A thread of ours sleeps on a signalfd
// until one comes or the watcher is destroyed, so nothing runs in a signal handler and an idle
// program never wakes for it, and posts the callback to the UI thread.
// Thread: BlockEndSessionSignals on the main thread before any other thread exists (threads
// inherit the mask); the watcher is started and destroyed on the UI thread.

#include <functional>
#include <thread>

#include "core/FileDescriptor.h"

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
    CFileDescriptor m_signals;   // readable when a blocked end-of-session signal is pending
    CFileDescriptor m_stopEvent; // readable once the watcher is being destroyed
    std::thread m_thread;
};
