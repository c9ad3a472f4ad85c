/*
 * Keeps memory blocks in one process-wide slot table and hands out the table's values as handles.
 * GlobalAlloc prepares a block before taking the table's mutex; the other calls look the handle up
 * and work on the block under it. The mutex does not cover the bytes behind a pointer from
 * GlobalLock, so threads sharing a block must order their own access.
 */
#include "platform/base/GlobalMemory.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "platform/base/SlotTable.h"

namespace {

struct SGlobalBlock {
    // Null for a block of size 0, which is still a live entry in the table.
    std::unique_ptr<BYTE[]> spBytes;
    size_t nBytes = 0;
    UINT nLockCount = 0;
};

class CGlobalTable {
public:
    static CGlobalTable& Get()
    {
        static CGlobalTable s_table;
        return s_table;
    }

    std::mutex m_mutex;
    CSlotTable<SGlobalBlock> m_table;

    SGlobalBlock* FindLocked(HGLOBAL hMem) const { return m_table.Find(reinterpret_cast<uintptr_t>(hMem)); }
};

constexpr UINT kKnownFlags = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE;
// No block the program makes comes near this; a wild size fails instead of exhausting memory.
constexpr size_t kMaxBlockBytes = size_t{1} << 30;

} // namespace

HGLOBAL GlobalAlloc(UINT nFlags, size_t nBytes)
{
    if ((nFlags & ~kKnownFlags) != 0 || nBytes > kMaxBlockBytes)
        return nullptr;
    auto spBlock = std::make_shared<SGlobalBlock>();
    if (nBytes > 0) {
        spBlock->spBytes.reset(new (std::nothrow) BYTE[nBytes]);
        if (!spBlock->spBytes)
            return nullptr;
        if (nFlags & GMEM_ZEROINIT)
            std::memset(spBlock->spBytes.get(), 0, nBytes);
    }
    spBlock->nBytes = nBytes;
    CGlobalTable& table = CGlobalTable::Get();
    std::lock_guard lock(table.m_mutex);
    // With every slot in use Insert returns 0, so the caller gets null and the block is freed.
    return reinterpret_cast<HGLOBAL>(table.m_table.Insert(std::move(spBlock)));
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    CGlobalTable& table = CGlobalTable::Get();
    std::lock_guard lock(table.m_mutex);
    SGlobalBlock* pBlock = table.FindLocked(hMem);
    if (!pBlock || !pBlock->spBytes)
        return nullptr;
    ++pBlock->nLockCount;
    return pBlock->spBytes.get();
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    CGlobalTable& table = CGlobalTable::Get();
    std::lock_guard lock(table.m_mutex);
    SGlobalBlock* pBlock = table.FindLocked(hMem);
    if (!pBlock || pBlock->nLockCount == 0)
        return FALSE;
    // From a count of 2, the first call leaves 1 and returns TRUE, the second leaves 0 and returns
    // FALSE; a third stops at the test above, so the unsigned count never wraps.
    return --pBlock->nLockCount > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL hMem)
{
    CGlobalTable& table = CGlobalTable::Get();
    std::lock_guard lock(table.m_mutex);
    const SGlobalBlock* pBlock = table.FindLocked(hMem);
    return pBlock ? pBlock->nBytes : 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    CGlobalTable& table = CGlobalTable::Get();
    std::lock_guard lock(table.m_mutex);
    return table.m_table.Remove(reinterpret_cast<uintptr_t>(hMem)) ? nullptr : hMem;
}
