/*
 * Names, fills, reads and cleans up the shared-memory blocks that carry a zone's waveform to other
 * processes. The writer copies the samples first and stores the tick last with release order; the
 * reader loads the tick with acquire order, so the tick marks a finished write. Cleanup works from
 * names alone: it parses the process id and zone out of each listed name, then rebuilds the name
 * to confirm it.
 */
#include "system/ipc/VisualizationBlock.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/base/SharedMemory.h"
#include "platform/base/ThreadId.h"
#include "system/ipc/SharedMemoryName.h"

CWString GetVisualizationBlockName(int nProcessId, int nZone)
{
    CWString strName;
    strName.Format(u"Vantrel Visualization Data (%d, %d)", nProcessId, nZone);
    return strName;
}

namespace {

// Digits at the position, moved past; -1 for none.
int ReadNumber(const std::string& str, size_t* pnPos)
{
    size_t nEnd = *pnPos;
    // At most nine digits are taken, so std::stoi cannot overflow an int: 999999999 is the largest
    // result.
    while (nEnd < str.size() && nEnd - *pnPos < 9 && std::isdigit(static_cast<unsigned char>(str[nEnd])))
        ++nEnd;
    if (nEnd == *pnPos)
        return -1;
    const int n = std::stoi(str.substr(*pnPos, nEnd - *pnPos));
    *pnPos = nEnd;
    return n;
}

} // namespace

int RemoveDeadVisualizationBlocks()
{
    // The names of two processes share everything up to the process id (unless a long runtime
    // folder cut the id off, when nothing can be told apart and nothing goes).
    const std::string strFirst = GetUserSharedMemoryName(GetVisualizationBlockName(1, 0));
    const std::string strSecond = GetUserSharedMemoryName(GetVisualizationBlockName(2, 0));
    const size_t nPrefix = size_t(std::mismatch(strFirst.begin(), strFirst.end(), strSecond.begin()).first -
                                  strFirst.begin());
    const std::string strPrefix = strFirst.substr(0, nPrefix);
    int nRemoved = 0;
    for (const std::string& strName : ListSharedMemoryBlocks(strPrefix)) {
        size_t nPos = strPrefix.size();
        const int nProcess = ReadNumber(strName, &nPos);
        // ", " became "__" in the name.
        nPos += 2;
        const int nZone = nPos <= strName.size() ? ReadNumber(strName, &nPos) : -1;
        if (nProcess <= 0 || nZone < 0 || IsProcessAlive(DWORD(nProcess)))
            continue;
        // Rebuilding the name checks its checksum too, and rejects other spellings: a zone written
        // "07" parses as 7 but is rebuilt as "7".
        if (strName == GetUserSharedMemoryName(GetVisualizationBlockName(nProcess, nZone)) &&
            RemoveSharedMemoryBlock(strName))
            ++nRemoved;
    }
    return nRemoved;
}

void WriteVisualizationBlock(void* pView, const int8_t* pWaveforms, uint32_t nWriterValue, DWORD dwTick)
{
    auto* pBlock = static_cast<SVisualizationBlock*>(pView);
    std::memcpy(pBlock->waveforms, pWaveforms, kVisualizationWaveformBytes);
    std::atomic_ref<uint32_t>(pBlock->writerValue).store(nWriterValue, std::memory_order_relaxed);
    std::atomic_ref<uint32_t>(pBlock->lastWriteTick).store(dwTick, std::memory_order_release);
}

DWORD ReadVisualizationWriteTick(const void* pView)
{
    // std::atomic_ref needs a non-const object here, hence the cast; the block is only loaded
    // from.
    auto* pBlock = static_cast<SVisualizationBlock*>(const_cast<void*>(pView));
    return std::atomic_ref<uint32_t>(pBlock->lastWriteTick).load(std::memory_order_acquire);
}
