#pragma once
// CMFCThread: the worker-thread base for work that uses the class library's objects on its
// thread (the writer detection, the library synchronisation). Our class library keeps no
// per-thread state, so the thread is made, closed and ended exactly as CThread's; what stays
// is the stop in the destructor, while the subclass's members still exist.
// Thread: as CThread.

#include "system/threads/Thread.h"

class CMFCThread : public CThread {
public:
    CMFCThread() = default;
    // Stops the thread with its default time-out.
    ~CMFCThread() override;
};
