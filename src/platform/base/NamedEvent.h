#pragma once
// CNamedEvent: an event that the user's other processes open by its name, as a named kernel
// event is shared on Windows. It is a 32-bit count in a block of shared memory (the user's
// own: CSharedMemoryMapping) that Set raises and waiters watch with a futex. Each object
// remembers the count it last saw, so every waiter in every process is released by a Set and
// none resets it for the others; a Set while nobody waits is kept for the object's next
// wait. The name stays after the last close (one word of shared memory), as processes that
// still hold the event must meet those that open it later.
// Thread: Set and Interrupt from any thread; Open, Close and Wait on the owner's thread.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/base/SharedMemory.h"
#include "platform/base/Waitable.h"
#include "platform/base/WinTypes.h"

class CNamedEvent {
public:
    CNamedEvent() = default;
    ~CNamedEvent();
    CNamedEvent(const CNamedEvent&) = delete;
    CNamedEvent& operator=(const CNamedEvent&) = delete;

    // Opens the named event, making it when it is not there; false when the shared block
    // cannot be had. The sets before the open do not count.
    bool Open(const std::string& strName);
    void Close();
    bool IsOpen() const { return m_block.IsMapped(); }

    void Set();
    // Until a Set since the last wait returned (or since the open), an Interrupt, or the
    // time-out (INFINITE for none); true for a Set.
    bool Wait(DWORD dwTimeoutMs);
    // Ends this object's wait at once, answering false (for a thread told to stop); a wait
    // that starts after it returns at once too, once. The other waiters see a Set.
    void Interrupt();

private:
    std::atomic<uint32_t>* Count() const;

    CSharedMemoryMapping m_block;
    uint32_t m_nSeen = 0;
    std::atomic<bool> m_bInterrupted{false};
};
