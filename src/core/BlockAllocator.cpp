#include "core/BlockAllocator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/HugePages.h"

// The header of each block; the pieces follow it.
struct CBlockAllocator::SBlock {
    SBlock* pNext;
    size_t nSize;
    size_t nUsed;
    alignas(std::max_align_t) unsigned char aData[1];
};

namespace {

size_t AlignmentFor(size_t nBytes)
{
    const size_t nLowBit = nBytes & (~nBytes + 1);
    if (nLowBit == 0)
        return alignof(std::max_align_t);
    return std::min(nLowBit, alignof(std::max_align_t));
}

size_t RoundUp(size_t n, size_t nAlign)
{
    return (n + nAlign - 1) & ~(nAlign - 1);
}

} // namespace

CBlockAllocator::CBlockAllocator(size_t nBlockSize, size_t nItemSize)
    : m_nBlockSize(std::max<size_t>(nBlockSize, 1)), m_nItemSize(nItemSize)
{
}

CBlockAllocator::~CBlockAllocator()
{
    FreeAll();
}

CBlockAllocator::SBlock* CBlockAllocator::NewBlock(size_t nBytes)
{
    const size_t nHeader = offsetof(SBlock, aData);
    if (nBytes > SIZE_MAX - nHeader)
        return nullptr;
    auto* pBlock = static_cast<SBlock*>(std::malloc(nHeader + nBytes));
    if (!pBlock)
        return nullptr;
    // A block this large is filled at once (a store file, a library's records).
    AdviseHugePages(pBlock->aData, nBytes);
    pBlock->pNext = nullptr;
    pBlock->nSize = nBytes;
    pBlock->nUsed = 0;
    return pBlock;
}

bool CBlockAllocator::ReserveBlock(size_t nBytes)
{
    SBlock* pBlock = NewBlock(std::max(nBytes, m_nBlockSize));
    if (!pBlock)
        return false;
    pBlock->pNext = m_pBlocks;
    m_pBlocks = pBlock;
    return true;
}

size_t CBlockAllocator::GetBytesHeld() const
{
    size_t nBytes = 0;
    for (const SBlock* pBlock = m_pBlocks; pBlock; pBlock = pBlock->pNext)
        nBytes += offsetof(SBlock, aData) + pBlock->nSize;
    return nBytes;
}

void* CBlockAllocator::Alloc(const void* pSource, size_t nBytes)
{
    // A zero-size request still gets a distinct piece.
    const size_t nSize = std::max<size_t>(nBytes, 1);
    const size_t nAlign = AlignmentFor(nSize);
    SBlock* pBlock = m_pBlocks;
    size_t nStart = pBlock ? RoundUp(pBlock->nUsed, nAlign) : 0;
    if (!pBlock || nStart > pBlock->nSize || pBlock->nSize - nStart < nSize) {
        SBlock* pNew = NewBlock(std::max(nSize, m_nBlockSize));
        if (!pNew)
            return nullptr;
        // A piece bigger than a block gets a block of its own behind the current one,
        // so the room left in the current block is not lost.
        if (nSize > m_nBlockSize && m_pBlocks) {
            pNew->pNext = m_pBlocks->pNext;
            m_pBlocks->pNext = pNew;
        } else {
            pNew->pNext = m_pBlocks;
            m_pBlocks = pNew;
        }
        pBlock = pNew;
        nStart = 0;
    }
    unsigned char* p = pBlock->aData + nStart;
    pBlock->nUsed = nStart + nSize;
    if (pSource && nBytes)
        std::memcpy(p, pSource, nBytes);
    return p;
}

void CBlockAllocator::FreeAll()
{
    SBlock* pBlock = std::exchange(m_pBlocks, nullptr);
    while (pBlock) {
        SBlock* pNext = pBlock->pNext;
        std::free(pBlock);
        pBlock = pNext;
    }
}
