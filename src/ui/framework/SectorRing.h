#pragma once
// SectorRingBuffer: the ring of 2048-byte DVD sectors that a title copy's reading thread fills
// and its writing thread drains. The producer takes the lock, commits one sector at the write
// position (wrapping round the end of the ring) and so releases the lock; the consumer reads
// under the same lock. The count of bytes written is 64-bit: a title passes 2 GiB.
// Thread: any, under the lock when locking is on (without it, one thread only).

#include <cstdint>
#include <vector>

#include "core/ScopedLock.h"

class SectorRingBuffer {
public:
    static constexpr int c_nSectorSize = 2048;
    enum class ELocking { Off, On };

    // The capacity in bytes; at least one sector (a smaller one is a caller's bug).
    explicit SectorRingBuffer(int nCapacity, ELocking eLocking = ELocking::On);

    // Takes the lock when locking is on.
    void Lock();
    void Unlock();
    // With the lock taken (when locking is on): copies the sector (null: nothing) to the write
    // position, the part beyond the end of the ring to its start, and releases the lock.
    void CommitSectorAndUnlock(const uint8_t* pSector);

    int GetCapacity() const { return m_nCapacity; }
    int GetWriteOffsetLocked() const { return m_nWriteOffset; }
    int64_t GetWrittenLocked() const { return m_nWritten; }
    const uint8_t* GetDataLocked() const { return m_abData.data(); }

private:
    bool m_bLocking;
    CCriticalSection m_lock;
    int m_nCapacity;
    int m_nWriteOffset = 0;
    std::vector<uint8_t> m_abData;
    int64_t m_nWritten = 0;
};
