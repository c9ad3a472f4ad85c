#pragma once
// CBlockAllocator: carves pieces out of large blocks and frees them only all at once.
// One class serves each use: a byte pool (Alloc(source or null, bytes), ReserveBlock),
// a pool of fixed-size items (Alloc()), and records of a caller's size (Alloc(size)).
// Ruling: the first constructor argument is the size of a block in bytes and the second
// the size of one item for Alloc() (items per block = block size / item size).
// A piece is aligned for any object of its size: to the largest power of two that
// divides the size, at most alignof(max_align_t). Nothing carved is ever destroyed.
// Reference-counted so that several holders can share one pool.
// Thread: the owners', one at a time.

#include <cstddef>

#include "core/RefCounted.h"

class CBlockAllocator : public CRefCounted {
public:
    explicit CBlockAllocator(size_t nBlockSize, size_t nItemSize = 0);

    size_t GetBlockSize() const { return m_nBlockSize; }
    size_t GetItemSize() const { return m_nItemSize; }

    // Adds a block of max(nBytes, block size) and carves from it next. False without memory.
    [[nodiscard]] bool ReserveBlock(size_t nBytes);

    // nBytes carved from the current block (a new block when it has no room), copied
    // from pSource when given. Null without memory.
    [[nodiscard]] void* Alloc(const void* pSource, size_t nBytes);
    [[nodiscard]] void* Alloc(size_t nBytes) { return Alloc(nullptr, nBytes); }
    // One item of the item size.
    [[nodiscard]] void* Alloc() { return Alloc(nullptr, m_nItemSize); }

    // Frees every block at once.
    void FreeAll();
    // The bytes of every block with its header.
    size_t GetBytesHeld() const;

private:
    ~CBlockAllocator() override;

    struct SBlock;
    SBlock* NewBlock(size_t nBytes);

    size_t m_nBlockSize;
    size_t m_nItemSize;
    SBlock* m_pBlocks = nullptr; // the current block first
};
