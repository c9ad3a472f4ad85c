/*
 * Publishes what a zone plays as a fixed-size shared memory record, and reads such records back by
 * name. WriteSharedMemory fills a mapped block from a CNowPlayingState; the block belongs to a
 * CSharedMemory, which CProcessNowPlayingBlock hands out only while it holds a named mutex. A
 * fresh block needs a full write first, because a partial one leaves path, playlist fields,
 * duration and file key as they were.
 */
#include "playback/zones/NowPlayingSharedMemory.h"

#include <algorithm>
#include <cstring>

#include "library/databases/CurPlaylistDB.h"
#include "library/storage/MediaFile.h"
#include "playback/zones/NowPlayingState.h"
#include "playback/zones/PlayerZone.h"
#include "system/files/FileName.h"
#include "system/ipc/SharedMemoryName.h"
#include "system/threads/NamedMutex.h"

namespace {

constexpr char16_t kNowPlayingOwnerMutex[] = u"ZNCurPlayingInfo Owner";

// The leading decimal integer of a text ("245.9" is 245); 0 when it starts otherwise.
int32_t NowPlayingLeadingInteger(const CWString& strText)
{
    // The clamp after each digit keeps the 64-bit sum from overflowing however long the text is:
    // "99999999999" ends as 2147483647.
    int64_t nValue = 0;
    for (int i = 0; i < strText.GetLength(); ++i) {
        const char16_t ch = strText[i];
        if (ch < u'0' || ch > u'9')
            break;
        nValue = std::min<int64_t>(nValue * 10 + (ch - u'0'), INT32_MAX);
    }
    return static_cast<int32_t>(nValue);
}

} // namespace

CWString GetZoneNowPlayingBlockName(int nProcessId, int nZone)
{
    return CWString::FormatNew(u"ZNCurPlayingInfo (%d, %d)", nProcessId, nZone);
}

CSharedMemory::~CSharedMemory()
{
    Close();
}

bool CSharedMemory::Open(const CWString& strName)
{
    Close();
    if (!m_mapping.Map(GetUserSharedMemoryName(strName), kNowPlayingBlockSize,
                       CSharedMemoryMapping::EOpen::OpenOrCreate))
        return false;
    // Set only once the mapping stands, so after a failed Open GetName returns the empty text
    // Close left.
    m_strName = strName;
    return true;
}

void CSharedMemory::Close()
{
    m_mapping.Unmap(true);
    m_strName.Empty();
}

bool ReadNowPlayingBlock(const CWString& strName, SNowPlayingBlock& out)
{
    CSharedMemoryMapping mapping;
    // OpenExisting makes a name nobody published fail instead of creating an empty block; out is
    // then left untouched.
    if (!mapping.Map(GetUserSharedMemoryName(strName), kNowPlayingBlockSize, CSharedMemoryMapping::EOpen::OpenExisting))
        return false;
    std::memcpy(&out, mapping.GetView(), kNowPlayingBlockSize);
    return true;
}

CProcessNowPlayingBlock::CProcessNowPlayingBlock() : m_spOwner(std::make_unique<CNamedMutex>())
{
    GetOwnedBlock();
}

CProcessNowPlayingBlock::~CProcessNowPlayingBlock()
{
    Close();
}

CSharedMemory* CProcessNowPlayingBlock::GetOwnedBlock(bool* pbNewOwner)
{
    // Close is final: without this test a later call could take the ownership again.
    if (m_bClosed)
        return nullptr;
    if (!m_spOwner->IsHeld()) {
        if (m_spOwner->Acquire(kNowPlayingOwnerMutex, 0, nullptr) != 1)
            return nullptr;
        // A new owner starts from a clean block: the last one may have ended mid-write.
        if (m_block.Open(kProcessNowPlayingBlockName)) {
            std::memset(m_block.GetBlock(), 0, kNowPlayingBlockSize);
            // Zero would read as file key 0, so "no record" needs its own value.
            m_block.GetBlock()->fileKey = -1;
        }
        // The flag is only ever raised here, so the caller has to start it at false.
        if (pbNewOwner)
            *pbNewOwner = true;
    }
    return m_block.GetBlock() ? &m_block : nullptr;
}

bool CProcessNowPlayingBlock::IsOwner() const
{
    return m_spOwner->IsHeld();
}

void CProcessNowPlayingBlock::Close()
{
    m_bClosed = true;
    if (!m_spOwner->IsHeld())
        return;
    // The name goes before the ownership, so a next owner makes a fresh block.
    m_block.Close();
    m_spOwner->Release();
}

bool WriteSharedMemory(const CNowPlayingState& state, bool bFull, CSharedMemory* pBlock)
{
    SNowPlayingBlock* pData = pBlock ? pBlock->GetBlock() : nullptr;
    if (!pData)
        return false;
    if (bFull) {
        std::memset(pData, 0, kNowPlayingBlockSize);
        pData->reserved = 0;
        pData->fileKey = -1;
        // Turns the 0-based index into the block's 1-based one: -1 becomes 0, the first entry 1.
        pData->playlistPosition = state.playlistPosition + 1;
        CCurPlaylistDB* pPlaylist = state.zone ? state.zone->GetCPLDB() : nullptr;
        pData->playlistCount = pPlaylist ? pPlaylist->GetList().GetCount() : 0;
        if (CMediaFile* pRecord = state.GetAudibleRecord(false)) {
            pData->durationSeconds = NowPlayingLeadingInteger(pRecord->GetString(u"Duration"));
            CFileName fileName;
            pRecord->GetFileNameObject(fileName, 0);
            const CWString strPath = fileName.GetPath();
            // A path of 300 units is cut to 259; the last unit keeps the NUL from the zero-fill
            // above.
            const int nUnits = std::min(strPath.GetLength(), kNowPlayingPathUnits - 1);
            std::copy_n(strPath.GetString(), nUnits, pData->fileName);
            pData->fileKey = pRecord->GetKey();
        }
    }
    // Needs at least one entry, which CNowPlayingState keeps at all times between its calls.
    const CNowPlayingEntry& audible = state.entries.front();
    pData->positionSeconds = audible.positionMs / 1000;
    pData->bitRate = audible.bitrate;
    pData->channels = audible.channels;
    pData->sampleRate = audible.sampleRate;
    pData->changeCounter = state.changeCounter;
    return true;
}
