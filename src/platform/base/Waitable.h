#pragma once
// The one wait mechanism of the platform. Events, kernel-object handles and the window
// layer's message queues are all CWaitable, so one wait can cover any mix of them
// (WaitForMultipleObjects here, MsgWaitForMultipleObjects in platform/window).
//
// All waitable state lives under one process-wide lock (CWaitLock), so a wait-all sees
// and takes several objects at once. A subclass keeps its state under that lock, answers
// IsSignalledLocked, takes the signal in AcquireLocked (an auto-reset object resets), and
// calls WakeWaitersLocked after any change that may signal it.
//
// Time-outs run on CClock. Under a manual clock a wait times out only when the clock is
// moved to or past its deadline (a clock observer re-checks the waits); nothing sleeps.
//
// Thread: any. Never call a window procedure or send a message while holding CWaitLock.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <span>
#include <vector>

#include "platform/base/WinTypes.h"

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Holds the lock that guards the state of every CWaitable.
class CWaitLock {
public:
    CWaitLock();
    ~CWaitLock();
    CWaitLock(const CWaitLock&) = delete;
    CWaitLock& operator=(const CWaitLock&) = delete;

    std::unique_lock<std::mutex>& Native() { return m_lock; }

private:
    std::unique_lock<std::mutex> m_lock;
};

struct SWaiter;

class CWaitable {
public:
    CWaitable() = default;
    CWaitable(const CWaitable&) = delete;
    CWaitable& operator=(const CWaitable&) = delete;
    // An object must outlive every wait on it (kernel handles keep theirs alive).
    virtual ~CWaitable();

    // Both are called with CWaitLock held.
    virtual bool IsSignalledLocked() const = 0;
    // A satisfied wait takes the signal: auto-reset objects clear it, manual ones keep it.
    virtual void AcquireLocked() {}

protected:
    // Wakes the threads waiting on this object so they re-check it; CWaitLock held.
    void WakeWaitersLocked();

private:
    friend class CWaitOperation;
    std::vector<SWaiter*> m_apWaiters;
};

// A manual- or auto-reset event: the building block for events and queue wake-ups.
// Setting an auto-reset event releases exactly one waiter; a manual one releases all.
class CWaitEvent final : public CWaitable {
public:
    enum class EReset { Manual, Auto };

    explicit CWaitEvent(EReset eReset, bool bSignalled = false);

    void Set();
    void Reset();
    bool IsSet() const;

    bool IsSignalledLocked() const override { return m_bSignalled; }
    void AcquireLocked() override;
    // Set for a caller that already holds CWaitLock.
    void SetLocked();

private:
    const EReset m_eReset;
    bool m_bSignalled;
};

enum class EWaitFor { Any, All };

inline constexpr int kWaitTimedOut = -1;
// No objects, more than MAXIMUM_WAIT_OBJECTS, a null object, or one object twice in a wait-all.
inline constexpr int kWaitInvalid = -2;

// Waits until one object (Any) or all of them together (All) are signalled and takes the
// signal. Returns the lowest signalled index for Any, 0 for All, or kWaitTimedOut /
// kWaitInvalid. 0 ms only checks; INFINITE never times out.
int WaitForWaitables(std::span<CWaitable* const> apObjects, EWaitFor eFor, DWORD dwMilliseconds);

// For tests that must know a thread has reached its wait before moving the clock or
// setting an object: the number of threads asleep in WaitForWaitables. A waiter stops
// counting the moment it is woken and counts again once it has re-checked and sleeps on,
// so "set, then wait for the count to come back" proves the re-check happened.
// WaitForBlockedWaiters waits, in real time at most realTimeout, until at least nCount
// sleep; false when the real time-out passed first.
size_t GetBlockedWaiterCount();
bool WaitForBlockedWaiters(size_t nCount, std::chrono::milliseconds realTimeout);
