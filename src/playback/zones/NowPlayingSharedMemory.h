#pragma once
// The now-playing blocks: what a zone plays, published in shared memory for other programs
// and plug-ins. One block per zone, "ZNCurPlayingInfo (<process id>, <zone index>)", and one
// process-wide block, "ZNCurPlayingInfo", that mirrors the current zone. Each is a fixed
// 560-byte little-endian record without header or lock; readers copy it and watch the change
// counter and the file key.
//
// The blocks are POSIX shared memory of the user (GetUserSharedMemoryName, mode 0600; a block
// another user owns is refused). Unlike the per-zone blocks, the process-wide name is the
// same for every instance: one instance at a time owns it (a named mutex held while it
// lives), and the others leave it alone instead of writing over the owner's data. An instance
// that is not the owner takes over when the owner ends.
// Thread: the UI thread.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/WString.h"
#include "platform/base/SharedMemory.h"

class CNamedMutex;
class CNowPlayingState;

static_assert(std::endian::native == std::endian::little, "the block layout is little-endian");

inline constexpr size_t kNowPlayingBlockSize = 560;
inline constexpr int kNowPlayingPathUnits = 260;
inline constexpr char16_t kProcessNowPlayingBlockName[] = u"ZNCurPlayingInfo";

struct SNowPlayingBlock {
    // The audible file's plain path, at most 259 units and a NUL.
    char16_t fileName[kNowPlayingPathUnits];
    // A 32-bit float, always 0.0.
    uint32_t reserved;
    // 1-based; 0 without a position.
    int32_t playlistPosition;
    int32_t playlistCount;
    int32_t durationSeconds;
    int32_t positionSeconds;
    int32_t bitRate;
    int32_t channels;
    int32_t sampleRate;
    int32_t changeCounter;
    // -1 without a record.
    int32_t fileKey;
};
static_assert(sizeof(SNowPlayingBlock) == kNowPlayingBlockSize);
static_assert(offsetof(SNowPlayingBlock, reserved) == 520);
static_assert(offsetof(SNowPlayingBlock, playlistPosition) == 524);
static_assert(offsetof(SNowPlayingBlock, fileKey) == 556);

// "ZNCurPlayingInfo (%d, %d)".
CWString GetZoneNowPlayingBlockName(int nProcessId, int nZone);

// One mapped 560-byte block.
class CSharedMemory {
public:
    CSharedMemory() = default;
    ~CSharedMemory();
    CSharedMemory(const CSharedMemory&) = delete;
    CSharedMemory& operator=(const CSharedMemory&) = delete;

    // Makes or opens the block of that name; false when it cannot be made or mapped, or is
    // another user's.
    bool Open(const CWString& strName);
    // Unmaps; the name goes too, since the block's maker is its only writer.
    void Close();
    SNowPlayingBlock* GetBlock() const { return static_cast<SNowPlayingBlock*>(m_mapping.GetView()); }
    const CWString& GetName() const { return m_strName; }

private:
    CSharedMemoryMapping m_mapping;
    CWString m_strName;
};

// Reads a block of this user by name into out (another process's block too); false when
// there is none.
bool ReadNowPlayingBlock(const CWString& strName, SNowPlayingBlock& out);

// The process-wide block, owned by one instance at a time.
class CProcessNowPlayingBlock {
public:
    CProcessNowPlayingBlock();
    ~CProcessNowPlayingBlock();
    CProcessNowPlayingBlock(const CProcessNowPlayingBlock&) = delete;
    CProcessNowPlayingBlock& operator=(const CProcessNowPlayingBlock&) = delete;

    // The block when this instance owns it; tries to take it over once when not (then
    // pbNewOwner, when given, is set: the block wants a full write).
    CSharedMemory* GetOwnedBlock(bool* pbNewOwner = nullptr);
    bool IsOwner() const;
    void Close();

private:
    std::unique_ptr<CNamedMutex> m_spOwner;
    CSharedMemory m_block;
    bool m_bClosed = false;
};

// Writes the state into the block: a full write zero-fills and writes everything; a partial
// one only the position, stream values and change counter. False without a block.
bool WriteSharedMemory(const CNowPlayingState& state, bool bFull, CSharedMemory* pBlock);
