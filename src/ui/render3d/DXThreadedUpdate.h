#pragma once
// CDXThreadedUpdate: one scene object's heavy update on a thread of its own. Updates are
// numbered through the process; update n waits for lock n mod 4, so those of one number run one
// after another and others side by side. The locks are the process's own; a wait for one gives
// up when the update is told to stop. The engine's busy counter counts it from Start to its end.
// Thread: made, started and deleted on the drawing thread; the body on its own thread.

#include <memory>

#include "system/threads/Thread.h"

class CDXCore;
class CDXObject;

inline constexpr int kDXUpdateLockCount = 4;

class CDXThreadedUpdate : public CThread {
public:
    // Freezes the object (time scale 0) until the update has run.
    CDXThreadedUpdate(CDXObject* pObject, CDXCore* pEngine, int nParameter);
    ~CDXThreadedUpdate() override;

    BOOL Start(int nPriority = THREAD_PRIORITY_BELOW_NORMAL, BOOL bRestart = FALSE) override;
    std::unique_ptr<CDXThreadedUpdate>& Next() { return m_spNext; }
    // The number it drew (1 for the first of the process), 0 before it ran.
    int GetNumber() const { return m_nNumber.load(); }

protected:
    int Thread() override;

private:
    CDXObject* const m_pObject;
    CDXCore* const m_pEngine;
    const int m_nParameter;
    std::atomic<int> m_nNumber{0};
    std::unique_ptr<CDXThreadedUpdate> m_spNext;
};
