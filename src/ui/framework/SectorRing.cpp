/*
 * Copies sectors into a byte ring and wraps the tail of a copy round to the start. Lock comes
 * first, and the commit ends with the matching Unlock, also for a null sector.
 */
#include "ui/framework/SectorRing.h"

#include <algorithm>
#include <cassert>
#include <cstring>

SectorRingBuffer::SectorRingBuffer(int nCapacity, ELocking eLocking)
    : m_bLocking(eLocking == ELocking::On), m_nCapacity(std::max(nCapacity, c_nSectorSize))
{
    assert(nCapacity >= c_nSectorSize && "a sector ring holds at least one sector");
    m_abData.resize(static_cast<size_t>(m_nCapacity));
}

void SectorRingBuffer::Lock()
{
    if (m_bLocking)
        m_lock.Lock();
}

void SectorRingBuffer::Unlock()
{
    if (m_bLocking)
        m_lock.Unlock();
}

void SectorRingBuffer::CommitSectorAndUnlock(const uint8_t* pSector)
{
    if (pSector) {
        // With capacity 5000 and offset 4096, 904 bytes go to the end, 1144 to the start, and the
        // offset becomes 6144 - 5000 = 1144.
        const int nFirst = std::min(m_nCapacity - m_nWriteOffset, c_nSectorSize);
        std::memcpy(m_abData.data() + m_nWriteOffset, pSector, static_cast<size_t>(nFirst));
        if (nFirst < c_nSectorSize)
            std::memcpy(m_abData.data(), pSector + nFirst, static_cast<size_t>(c_nSectorSize - nFirst));
        m_nWriteOffset += c_nSectorSize;
        if (m_nWriteOffset >= m_nCapacity)
            m_nWriteOffset -= m_nCapacity;
        m_nWritten += c_nSectorSize;
    }
    Unlock();
}
