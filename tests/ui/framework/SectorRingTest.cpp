/*
 * Exercises a ring of bytes that takes whole sectors and keeps two counters, the write offset
 * inside the ring and the total ever written. Writing is a pair of calls: Lock, then a commit that
 * itself gives the lock back, and RingCommit joins the two for the tests. Readers take the same
 * lock before they look at the counters, so both belong to the same moment. The cases cover
 * wrapping, a total beyond 32 bits, a null sector and a reader running beside a writer.
 */
#include "ui/framework/SectorRing.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <thread>

namespace {

constexpr int kRingSector = SectorRingBuffer::c_nSectorSize;

// Because 251 does not divide 1024, the two halves of a sector differ: with seed 77 byte 0 is 77
// and byte 1024 is 97. Swapped or shifted halves therefore fail the comparison.
std::array<uint8_t, kRingSector> RingSector(int nSeed)
{
    std::array<uint8_t, kRingSector> abSector{};
    for (int i = 0; i < kRingSector; ++i)
        abSector[i] = static_cast<uint8_t>((i + nSeed) % 251);
    return abSector;
}

void RingCommit(SectorRingBuffer& ring, const uint8_t* pSector)
{
    ring.Lock();
    ring.CommitSectorAndUnlock(pSector);
}

TEST(SectorRingBufferTest, ASectorPastTheEndWrapsToTheStart)
{
    struct SCase {
        int nCapacity;
        int nBefore;
        int nTail;
        int nOffsetAfter;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {5 * 1024, 2, 1024, 1024, "1024 bytes at the end, 1024 at the start"},
        {4 * 1024, 1, kRingSector, 0, "a sector that ends at the end"},
        {kRingSector, 3, kRingSector, 0, "a ring of one sector"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        SectorRingBuffer ring(c.nCapacity);
        for (int i = 0; i < c.nBefore; ++i)
            RingCommit(ring, RingSector(i).data());
        // Read before the commit, since this is where the next sector begins; afterwards the
        // offset has already moved on.
        const int nOffset = ring.GetWriteOffsetLocked();
        const auto abSector = RingSector(77);
        RingCommit(ring, abSector.data());
        const uint8_t* pData = ring.GetDataLocked();
        EXPECT_TRUE(std::equal(abSector.begin(), abSector.begin() + c.nTail, pData + nOffset));
        // When nTail is a whole sector this range is empty and the check passes without comparing
        // a byte.
        EXPECT_TRUE(std::equal(abSector.begin() + c.nTail, abSector.end(), pData));
        EXPECT_EQ(c.nOffsetAfter, ring.GetWriteOffsetLocked());
        EXPECT_EQ(int64_t{c.nBefore + 1} * kRingSector, ring.GetWrittenLocked());
    }
}

TEST(SectorRingBufferTest, TheWrittenCountGoesPastTwoGibibytes)
{
    SectorRingBuffer ring(kRingSector, SectorRingBuffer::ELocking::Off);
    const auto abSector = RingSector(1);
    constexpr int kRingSectorsIn2GiB = 1 << 20;
    // The <= commits one sector more than 2 GiB, so the total no longer fits a signed 32-bit
    // integer.
    for (int i = 0; i <= kRingSectorsIn2GiB; ++i)
        RingCommit(ring, abSector.data());
    EXPECT_EQ((int64_t{1} << 31) + kRingSector, ring.GetWrittenLocked());
    EXPECT_EQ(0, ring.GetWriteOffsetLocked());
}

TEST(SectorRingBufferTest, ANullSectorChangesNothingButFreesTheLockForAnotherThread)
{
    SectorRingBuffer ring(4 * kRingSector);
    RingCommit(ring, RingSector(3).data());
    ring.Lock();
    ring.CommitSectorAndUnlock(nullptr);
    // A second thread has to ask for the lock, because a lock that lets its owner in again would
    // hide a missing release.
    auto consumer = std::async(std::launch::async, [&] {
        ring.Lock();
        const int64_t nWritten = ring.GetWrittenLocked();
        const int nOffset = ring.GetWriteOffsetLocked();
        ring.Unlock();
        return std::make_pair(nWritten, nOffset);
    });
    ASSERT_EQ(std::future_status::ready, consumer.wait_for(std::chrono::seconds(30))) << "the lock was released";
    EXPECT_EQ(std::make_pair(int64_t{kRingSector}, kRingSector), consumer.get());
}

TEST(SectorRingBufferTest, AReaderThreadSeesWholeSectorsOnly)
{
    constexpr int kRingSectors = 2000;
    // The capacity is no multiple of the sector size, so sectors get split: after four of them,
    // 8192 bytes, the offset is 8192 % 7168 = 1024.
    SectorRingBuffer ring(3 * kRingSector + 1024);
    std::thread producer([&] {
        for (int i = 0; i < kRingSectors; ++i)
            RingCommit(ring, RingSector(i).data());
    });
    int64_t nSeen = 0;
    while (nSeen < int64_t{kRingSectors} * kRingSector) {
        ring.Lock();
        const int64_t nWritten = ring.GetWrittenLocked();
        EXPECT_EQ(0, nWritten % kRingSector);
        EXPECT_EQ(nWritten % ring.GetCapacity(), ring.GetWriteOffsetLocked());
        nSeen = nWritten;
        ring.Unlock();
        std::this_thread::yield();
    }
    producer.join();
}

} // namespace
