/*
 * Stores thumbnails as checksummed records in one append-only file and addresses each by its byte
 * offset, which the library keeps in a field of the media file. Append writes behind the used area
 * or returns the offset of an equal record found through a CRC index; Read asks the preload cache
 * first and then the disk. The cache's thread fills it in the background from a list of media
 * files. Compact copies the referenced records to a new file and rewrites the offsets. Where the
 * database lock and the blob lock are both needed, the database lock comes first.
 */
#include "library/media/ThumbnailBlobFile.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>
#include <unordered_map>

#include "core/Crc64.h"
#include "core/DynArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/files/DiskFile.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/process/SystemInfo.h"

static_assert(std::endian::native == std::endian::little, "the blob files are little-endian");

namespace {

constexpr char kFileSignature[4] = {'T', 'D', 'H', '1'};
constexpr char kRecordSignature[4] = {'T', 'I', 'H', '1'};
constexpr int64_t kMaxPreloadBudget = 268435456;
// Without a memory status the budget is what a machine with 512 MiB available would get.
constexpr int64_t kFallbackAvailableMemory = 536870912;
constexpr DWORD kPreloadStopTimeoutMs = 5000;
constexpr int kPreloadLockRetryMs = 2;

// The file is usually longer than its used area. m_nUsedEnd is where the next record goes; the
// bytes behind it are spare room and are not read as records.
struct SFileHeader {
    char m_achSignature[4];
    int32_t m_nVersion;
    int64_t m_nUsedEnd;
};
static_assert(sizeof(SFileHeader) == kThumbnailBlobHeaderSize);

// m_nLength counts the data alone, so the next record starts at this offset plus 16 header bytes
// plus m_nLength. m_nCrc covers the data, not the header.
struct SRecordHeader {
    char m_achSignature[4];
    int32_t m_nLength;
    uint64_t m_nCrc;
};
static_assert(sizeof(SRecordHeader) == kThumbnailRecordHeaderSize);

// A short read counts as a failure, so callers never work on a partly filled header or record.
bool ReadAt(CDiskFile& file, int64_t nOffset, void* pBuffer, size_t nBytes)
{
    return file.Seek(nOffset) && file.Read(pBuffer, static_cast<DWORD>(nBytes)) == nBytes;
}

bool WriteAt(CDiskFile& file, int64_t nOffset, const void* pData, size_t nBytes)
{
    return file.Seek(nOffset) && file.Write(pData, static_cast<DWORD>(nBytes)) == nBytes;
}

// The used end may lie neither inside the 16 header bytes nor behind the physical end. An empty
// file has a used end of 16.
bool IsUsableHeader(const SFileHeader& header, int64_t nLength)
{
    return std::memcmp(header.m_achSignature, kFileSignature, 4) == 0 && header.m_nVersion == kThumbnailBlobVersion &&
           header.m_nUsedEnd >= kThumbnailBlobHeaderSize && header.m_nUsedEnd <= nLength;
}

// The record's data length when its header fits the used area; 0 for a damaged record.
int64_t CheckedRecordLength(const SRecordHeader& record, int64_t nOffset, int64_t nUsedEnd)
{
    if (std::memcmp(record.m_achSignature, kRecordSignature, 4) != 0 || record.m_nLength <= 0)
        return 0;
    // The sum is taken in 64 bits, so a damaged length cannot wrap it. With a used end of 132, a
    // record at 16 with 100 data bytes fits exactly (16 + 16 + 100); with 101 it counts as
    // damaged.
    return nOffset + kThumbnailRecordHeaderSize + record.m_nLength <= nUsedEnd ? record.m_nLength : 0;
}

// An eighth of the available memory, capped at 256 MiB, which is reached from 2 GiB available on.
// The fallback gives 64 MiB.
int64_t GetPreloadBudget()
{
    const CResult<SMemoryStatus> status = GetMemoryStatus();
    const int64_t nAvailable = status ? static_cast<int64_t>(status.Value().m_nAvailPhys) : kFallbackAvailableMemory;
    return std::min(nAvailable / 8, kMaxPreloadBudget);
}

} // namespace

// ---- CThumbnailBlobCache

struct CThumbnailBlobCache::CImpl {
    // An entry with m_bRead false stands for a record that could not be read. It is kept so that
    // later lookups need not go to the disk for it again.
    struct SEntry {
        std::vector<uint8_t> m_aData;
        bool m_bRead = false;
    };

    CCriticalSection m_cs;
    HVDB* m_pDatabase;
    CThumbnailBlobFile* m_pOwner;
    CMediaInfoArray m_aPending;
    std::unordered_map<int64_t, SEntry> m_mapEntries;
    // The data bytes held in m_mapEntries; changed under m_cs together with the map, and compared
    // with the budget while preloading.
    int64_t m_nByteTotal = 0;

    CImpl(HVDB* pDatabase, CThumbnailBlobFile* pOwner) : m_pDatabase(pDatabase), m_pOwner(pOwner), m_aPending(pDatabase)
    {
    }
};

CThumbnailBlobCache::CThumbnailBlobCache(HVDB* pDatabase, CThumbnailBlobFile* pOwner)
    : m_spImpl(std::make_unique<CImpl>(pDatabase, pOwner))
{
    m_bNotify = false;
}

CThumbnailBlobCache::~CThumbnailBlobCache()
{
    // The thread works on m_spImpl, so it has to be stopped before the members go.
    Stop(kPreloadStopTimeoutMs);
}

// Queues the files and starts the thread at lowest priority. While a preload runs it returns false
// and the files are not queued, so the caller has to ask again later.
bool CThumbnailBlobCache::Preload(const CMediaInfoArray& files)
{
    if (GetThreadState() > 0)
        return false;
    {
        CScopedLock lock(m_spImpl->m_cs);
        m_spImpl->m_aPending.Append(files);
    }
    // Clear leaves a stop request behind; still set, it would end the new run at its first check.
    SetStopFlag(FALSE);
    return Start(THREAD_PRIORITY_LOWEST) != FALSE;
}

// True means the offset is known, not that there is data: for an unreadable record aOut stays as
// it was. Data is added to the end of aOut, so callers pass an empty vector.
bool CThumbnailBlobCache::Lookup(int64_t nOffset, std::vector<uint8_t>& aOut)
{
    CScopedLock lock(m_spImpl->m_cs);
    const auto it = m_spImpl->m_mapEntries.find(nOffset);
    if (it == m_spImpl->m_mapEntries.end())
        return false;
    if (it->second.m_bRead)
        aOut.insert(aOut.end(), it->second.m_aData.begin(), it->second.m_aData.end());
    return true;
}

void CThumbnailBlobCache::Clear()
{
    // The thread is stopped before m_cs is taken, because it needs that lock itself to finish the
    // record in hand.
    Stop(kPreloadStopTimeoutMs);
    CScopedLock lock(m_spImpl->m_cs);
    m_spImpl->m_mapEntries.clear();
    m_spImpl->m_aPending.Clear();
    m_spImpl->m_nByteTotal = 0;
}

int64_t CThumbnailBlobCache::GetByteTotal() const
{
    CScopedLock lock(m_spImpl->m_cs);
    return m_spImpl->m_nByteTotal;
}

// Works in two stages: under the database lock it turns the pending files into a list of offsets,
// then it reads the records with that lock released, so that slow disk reads do not hold up the
// library.
int CThumbnailBlobCache::Thread()
{
    CImpl& impl = *m_spImpl;
    CMediaInfoArray aFiles(impl.m_pDatabase);
    {
        CScopedLock lock(impl.m_cs);
        aFiles = impl.m_aPending;
        impl.m_aPending.Clear();
    }
    // The database lock is only tried: a Clear under it waits for this thread.
    CCriticalSection& csDatabase = impl.m_pDatabase->GetLock();
    while (!csDatabase.TryLock()) {
        if (IsStopRequested())
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPreloadLockRetryMs));
    }
    std::vector<int64_t> aOffsets;
    {
        std::unordered_set<int64_t> setSeen;
        CMediaFileMap* pFileMap = impl.m_pDatabase->GetFileMap();
        for (int i = 0; i < aFiles.GetCount() && !IsStopRequested(); ++i) {
            const int64_t nOffset = impl.m_pOwner->GetFileOffset(pFileMap->GetFile(aFiles.GetKeyAt(i)));
            // Files may share one record, which is read once. An offset of 0 or less means the
            // file has no thumbnail here.
            if (nOffset <= 0 || !setSeen.insert(nOffset).second)
                continue;
            CScopedLock lock(impl.m_cs);
            if (!impl.m_mapEntries.contains(nOffset))
                aOffsets.push_back(nOffset);
        }
    }
    csDatabase.Unlock();
    // Front to back through the file.
    std::sort(aOffsets.begin(), aOffsets.end());
    const int64_t nBudget = GetPreloadBudget();
    for (const int64_t nOffset : aOffsets) {
        // The budget is checked before a read, so the total can pass it by the size of the last
        // record.
        if (IsStopRequested() || GetByteTotal() >= nBudget)
            break;
        std::vector<uint8_t> aData;
        // False means a stop request or a closed file, and ends the run. A damaged record returns
        // true with empty data and is entered below as unreadable.
        if (!impl.m_pOwner->ReadForPreload(nOffset, aData, *this))
            break;
        CScopedLock lock(impl.m_cs);
        CImpl::SEntry& entry = impl.m_mapEntries[nOffset];
        // Only the difference counts, in case the entry already holds data: 300 bytes in place of
        // 200 add 100 to the total.
        impl.m_nByteTotal += static_cast<int64_t>(aData.size()) - static_cast<int64_t>(entry.m_aData.size());
        entry.m_bRead = !aData.empty();
        entry.m_aData = std::move(aData);
    }
    return 0;
}

// ---- CThumbnailBlobFile

struct CThumbnailBlobFile::CImpl {
    CDiskFile m_file;
    bool m_bOpen = false;
    // Atomic, like the flag below, because IsReadOnly and IsCompactionWanted read them without the
    // blob lock.
    std::atomic<bool> m_bReadOnly{false};
    std::atomic<bool> m_bCompactionWanted{false};
    int64_t m_nGrowth = kThumbnailBlobGrowth;
    // CRC-64 -> record offset; built by the first FindByHash, dropped on close.
    std::unique_ptr<std::unordered_map<uint64_t, int64_t>> m_spIndex;
};

// Opens the file at once but does not report a failure; Append, Read and FindByHash call Open
// again and so retry.
CThumbnailBlobFile::CThumbnailBlobFile(const CWString& strPath, const CWString& strOffsetField, HVDB* pDatabase,
                                       bool bResetOnBadHeader, int nWidth, int nHeight)
    : m_strPath(strPath),
      m_strOffsetField(strOffsetField),
      m_pDatabase(pDatabase),
      m_bResetOnBadHeader(bResetOnBadHeader),
      m_nWidth(nWidth),
      m_nHeight(nHeight),
      m_spImpl(std::make_unique<CImpl>()),
      m_spCache(std::make_unique<CThumbnailBlobCache>(pDatabase, this))
{
    (void)Open();
}

CThumbnailBlobFile::~CThumbnailBlobFile()
{
    // The preload thread reads through this object: it ends first.
    m_spCache->Clear();
    CScopedLock lock(m_csBlob);
    CloseLocked();
}

// The library is reset only after the blob lock is released. ResetLibraryThumbnails takes the
// database lock, and Compact takes the two in the order database, blob; the reverse order here
// could deadlock.
bool CThumbnailBlobFile::Open()
{
    bool bReset = false;
    bool bOpen;
    {
        CScopedLock lock(m_csBlob);
        bOpen = OpenLocked(bReset);
    }
    if (bReset)
        ResetLibraryThumbnails();
    return bOpen;
}

// Needs the blob lock. Tries read-write, then read-only, then creates a new file; sets bReset when
// the caller must reset the library's thumbnails after unlocking.
bool CThumbnailBlobFile::OpenLocked(bool& bReset)
{
    CImpl& impl = *m_spImpl;
    if (impl.m_bOpen)
        return true;
    (void)IsFolderWritable(GetPathFolder(m_strPath), false);
    impl.m_bReadOnly = false;
    bool bOpened = impl.m_file.Open(m_strPath, eDiskFileRead | eDiskFileWrite, eDiskFileShareRead,
                                    eDiskFileOpenExisting, true);
    if (!bOpened) {
        // The second try shares reading, writing and deleting, so it can succeed while another
        // process holds the file for writing. The file then serves reads, and appending,
        // compacting and erasing are refused.
        bOpened = impl.m_file.Open(m_strPath, eDiskFileRead,
                                   eDiskFileShareRead | eDiskFileShareWrite | eDiskFileShareDelete,
                                   eDiskFileOpenExisting, true);
        impl.m_bReadOnly = bOpened;
    }
    if (bOpened) {
        SFileHeader header{};
        if (ReadAt(impl.m_file, 0, &header, sizeof(header)) && IsUsableHeader(header, impl.m_file.GetLength())) {
            impl.m_bOpen = true;
            return true;
        }
        impl.m_file.Close();
    }
    // Missing, unreadable or foreign: a new empty file, and every thumbnail is made again.
    impl.m_bReadOnly = false;
    // The temporary file of a compaction is built with m_bResetOnBadHeader false: it is always
    // new, and creating it must not reset the library's thumbnails.
    bReset = bReset || m_bResetOnBadHeader;
    if (!impl.m_file.Open(m_strPath, eDiskFileRead | eDiskFileWrite, eDiskFileShareRead, eDiskFileCreateAlways, true))
        return false;
    const SFileHeader header{{'T', 'D', 'H', '1'}, kThumbnailBlobVersion, kThumbnailBlobHeaderSize};
    // The new file gets one growth step of room at once, while its header says that only the first
    // 16 bytes are used.
    if (!impl.m_file.Seek(impl.m_file.GetLength() + impl.m_nGrowth) || !impl.m_file.SetEndOfFile() ||
        !WriteAt(impl.m_file, 0, &header, sizeof(header))) {
        impl.m_file.Close();
        return false;
    }
    impl.m_bOpen = true;
    return true;
}

void CThumbnailBlobFile::ResetLibraryThumbnails()
{
    CScopedLock lock(m_pDatabase->GetLock());
    CDynArray<CMediaFile*> aFiles;
    m_pDatabase->GetFileMap()->GetAllFiles(aFiles, 0xFFFFFFFF);
    for (CMediaFile* pFile : aFiles)
        pFile->ResetThumbnails(false);
}

// Takes the database lock, so it must not be called with only the blob lock held. The offsets tell
// BuildIndexLocked which records are still in use.
std::unordered_set<int64_t> CThumbnailBlobFile::CollectReferencedOffsets()
{
    std::unordered_set<int64_t> setOffsets;
    CScopedLock lock(m_pDatabase->GetLock());
    const CFieldRef field(m_strOffsetField);
    CDynArray<CMediaFile*> aFiles;
    m_pDatabase->GetFileMap()->GetAllFiles(aFiles, 0xFFFFFFFF);
    for (CMediaFile* pFile : aFiles) {
        const int64_t nOffset = pFile->GetInt64(field);
        if (nOffset > 0)
            setOffsets.insert(nOffset);
    }
    return setOffsets;
}

// Returns the record's offset, or 0 when nothing was stored. 0 cannot be a real offset because the
// file header lies there. With bReuse, data already in the file gets the offset of the existing
// record.
int64_t CThumbnailBlobFile::Append(const void* pData, size_t nLength, bool bReuse)
{
    // The length field is an int32; an empty record would read as missing.
    if (!pData || nLength == 0 || nLength > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return 0;
    if (m_pDatabase->IsPartyMode() || !Open())
        return 0;
    const uint64_t nCrc = Crc64(pData, nLength);
    // The scan that builds the index needs the files' offsets: taken before the blob lock.
    std::unordered_set<int64_t> setReferenced;
    bool bNeedsScan = false;
    if (bReuse) {
        CScopedLock lock(m_csBlob);
        bNeedsScan = !m_spImpl->m_spIndex;
    }
    if (bNeedsScan)
        setReferenced = CollectReferencedOffsets();
    bool bReset = false;
    int64_t nOffset;
    {
        CScopedLock lock(m_csBlob);
        nOffset = AppendLocked(pData, nLength, nCrc, bReuse ? &setReferenced : nullptr, bReset);
    }
    if (bReset)
        ResetLibraryThumbnails();
    return nOffset;
}

int64_t CThumbnailBlobFile::AppendLocked(const void* pData, size_t nLength, uint64_t nCrc,
                                         const std::unordered_set<int64_t>* pReferenced, bool& bReset)
{
    CImpl& impl = *m_spImpl;
    if (!OpenLocked(bReset) || impl.m_bReadOnly)
        return 0;
    if (pReferenced) {
        if (const int64_t nExisting = FindByHashLocked(nCrc, pReferenced))
            return nExisting;
    }
    SFileHeader header{};
    if (!ReadAt(impl.m_file, 0, &header, sizeof(header)) || !IsUsableHeader(header, impl.m_file.GetLength()))
        return 0;
    const int64_t nOffset = header.m_nUsedEnd;
    // In an empty file the first record goes to 16; with 100 data bytes the new end is 16 + 16 +
    // 100 = 132, which is the offset of the next record.
    const int64_t nNewEnd = nOffset + kThumbnailRecordHeaderSize + static_cast<int64_t>(nLength);
    const int64_t nPhysical = impl.m_file.GetLength();
    if (nNewEnd > nPhysical && !(impl.m_file.Seek(nPhysical + impl.m_nGrowth) && impl.m_file.SetEndOfFile()))
        return 0;
    SRecordHeader record{{'T', 'I', 'H', '1'}, static_cast<int32_t>(nLength), nCrc};
    // The used area grows only over a record that was written in full.
    if (!WriteAt(impl.m_file, nOffset, &record, sizeof(record)) ||
        !WriteAt(impl.m_file, nOffset + kThumbnailRecordHeaderSize, pData, nLength))
        return 0;
    // The header is written last. If writing stops before this, the old used end stays valid and
    // the next append starts at the same offset, over the unfinished bytes.
    header.m_nUsedEnd = nNewEnd;
    if (!WriteAt(impl.m_file, 0, &header, sizeof(header)))
        return 0;
    // Without an index nothing is lost: the walk that builds it later finds this record in the
    // file.
    if (impl.m_spIndex)
        (*impl.m_spIndex)[nCrc] = nOffset;
    return nOffset;
}

bool CThumbnailBlobFile::Read(int64_t nOffset, bool bUseCache, std::vector<uint8_t>& aOut)
{
    aOut.clear();
    // A cached entry without data answers false here, without another try on the disk.
    if (bUseCache && m_spCache->Lookup(nOffset, aOut))
        return !aOut.empty();
    if (nOffset <= 0 || !Open())
        return false;
    CScopedLock lock(m_csBlob);
    // m_bOpen is checked again, since another thread may have closed the file between Open and the
    // lock.
    return m_spImpl->m_bOpen && ReadRecordLocked(nOffset, aOut);
}

// The blob lock is only tried: CloseLocked holds it while it waits for the preload thread to stop,
// and a blocking wait here would hold both up until the timeout. The result says whether the file
// was open, not whether the record was good.
bool CThumbnailBlobFile::ReadForPreload(int64_t nOffset, std::vector<uint8_t>& aOut, const CThread& stopper)
{
    while (!m_csBlob.TryLock()) {
        if (stopper.IsStopRequested())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPreloadLockRetryMs));
    }
    const bool bOpen = m_spImpl->m_bOpen;
    if (bOpen)
        (void)ReadRecordLocked(nOffset, aOut);
    m_csBlob.Unlock();
    return bOpen;
}

bool CThumbnailBlobFile::ReadUsedEndLocked(int64_t& nEnd)
{
    SFileHeader header{};
    if (!ReadAt(m_spImpl->m_file, 0, &header, sizeof(header)) || !IsUsableHeader(header, m_spImpl->m_file.GetLength()))
        return false;
    nEnd = header.m_nUsedEnd;
    return true;
}

bool CThumbnailBlobFile::ReadRecordLocked(int64_t nOffset, std::vector<uint8_t>& aOut)
{
    aOut.clear();
    int64_t nEnd = 0;
    // The record header must fit before the used end: with an end of 132, offsets above 116 are
    // refused. Subtracting from the end keeps a huge offset from overflowing the comparison.
    if (nOffset < kThumbnailBlobHeaderSize || !ReadUsedEndLocked(nEnd) || nOffset > nEnd - kThumbnailRecordHeaderSize)
        return false;
    SRecordHeader record{};
    if (!ReadAt(m_spImpl->m_file, nOffset, &record, sizeof(record)))
        return false;
    // The length is checked against the used area before anything is allocated for it.
    const int64_t nLength = CheckedRecordLength(record, nOffset, nEnd);
    if (nLength == 0)
        return false;
    aOut.resize(static_cast<size_t>(nLength));
    // The checksum also catches data that changed after it was written. On failure aOut is left
    // empty, which the preload thread relies on.
    if (!ReadAt(m_spImpl->m_file, nOffset + kThumbnailRecordHeaderSize, aOut.data(), aOut.size()) ||
        Crc64(aOut.data(), aOut.size()) != record.m_nCrc) {
        aOut.clear();
        return false;
    }
    return true;
}

// Returns the offset of a sound record with that CRC, or 0. The first call after opening builds
// the index, for which the library's offsets are collected before the blob lock is taken.
int64_t CThumbnailBlobFile::FindByHash(uint64_t nCrc)
{
    if (!Open())
        return 0;
    std::unordered_set<int64_t> setReferenced;
    bool bNeedsScan;
    {
        CScopedLock lock(m_csBlob);
        bNeedsScan = !m_spImpl->m_spIndex;
    }
    if (bNeedsScan)
        setReferenced = CollectReferencedOffsets();
    CScopedLock lock(m_csBlob);
    return m_spImpl->m_bOpen ? FindByHashLocked(nCrc, &setReferenced) : 0;
}

int64_t CThumbnailBlobFile::FindByHashLocked(uint64_t nCrc, const std::unordered_set<int64_t>* pReferenced)
{
    CImpl& impl = *m_spImpl;
    if (!impl.m_spIndex)
        BuildIndexLocked(pReferenced);
    const auto it = impl.m_spIndex->find(nCrc);
    if (it == impl.m_spIndex->end())
        return 0;
    // A record is only shared while its data is sound; a damaged one is written anew.
    std::vector<uint8_t> aData;
    if (!ReadRecordLocked(it->second, aData)) {
        // With the entry gone, AppendLocked writes the data as a new record and enters its offset
        // under the same CRC.
        impl.m_spIndex->erase(it);
        return 0;
    }
    return it->second;
}

// Walks the records from the front, each header giving the place of the next. Of records with the
// same CRC the last one stays in the index. The walk also counts how many records the library
// still refers to, to decide whether compaction is worthwhile.
void CThumbnailBlobFile::BuildIndexLocked(const std::unordered_set<int64_t>* pReferenced)
{
    CImpl& impl = *m_spImpl;
    impl.m_spIndex = std::make_unique<std::unordered_map<uint64_t, int64_t>>();
    int64_t nEnd = 0;
    int64_t nReferenced = 0;
    int64_t nUnreferenced = 0;
    if (ReadUsedEndLocked(nEnd)) {
        int64_t nPosition = kThumbnailBlobHeaderSize;
        SRecordHeader record{};
        // A damaged record ends the walk: nothing after it can be found safely.
        while (nPosition + kThumbnailRecordHeaderSize <= nEnd &&
               ReadAt(impl.m_file, nPosition, &record, sizeof(record))) {
            const int64_t nLength = CheckedRecordLength(record, nPosition, nEnd);
            if (nLength == 0)
                break;
            (*impl.m_spIndex)[record.m_nCrc] = nPosition;
            if (pReferenced && pReferenced->contains(nPosition))
                ++nReferenced;
            else
                ++nUnreferenced;
            nPosition += kThumbnailRecordHeaderSize + nLength;
        }
    }
    // The maximum avoids a division by zero in an empty file. With 7 records in use and 4 not, 400
    // / 11 gives 36 and passes the limit; 3 unused of 10 give 30 and do not. Files of up to two
    // growth steps are left alone.
    const int64_t nPercent = nUnreferenced * 100 / std::max<int64_t>(1, nReferenced + nUnreferenced);
    impl.m_bCompactionWanted = nPercent > 30 && impl.m_file.GetLength() > 2 * impl.m_nGrowth;
}

bool CThumbnailBlobFile::Compact(HVDB* pDatabase)
{
    if (!pDatabase || pDatabase->IsPartyMode())
        return false;
    CLogScope scope(eLogDatabase, u"CThumbnailBlobFile::Compact");
    bool bReset = false;
    bool bCompacted;
    {
        // The offsets are rewritten while no one can read them: database lock, then blob lock.
        CScopedLock databaseLock(pDatabase->GetLock());
        CScopedLock lock(m_csBlob);
        bCompacted = CompactLocked(pDatabase, bReset);
    }
    if (bReset)
        ResetLibraryThumbnails();
    scope.Log(u"Result: %d", bCompacted ? 1 : 0);
    return bCompacted;
}

bool CThumbnailBlobFile::CompactLocked(HVDB* pDatabase, bool& bReset)
{
    CImpl& impl = *m_spImpl;
    // The wanted flag is set only when the index is built and cleared on closing, so compaction
    // does nothing until a lookup by hash or a reusing append has run on the open file.
    if (!impl.m_bCompactionWanted || !OpenLocked(bReset) || impl.m_bReadOnly)
        return false;
    const CFieldRef field(m_strOffsetField);
    if (!field.Resolve(pDatabase))
        return false;
    CWString strNewPath = m_strPath;
    MakeFileNameUnique(strNewPath);
    CDynArray<CMediaFile*> aFiles;
    pDatabase->GetFileMap()->GetAllFiles(aFiles, 0xFFFFFFFF);
    // Old offset to new offset. Files that share a record find it here, so it is copied once and
    // they share it again afterwards.
    std::unordered_map<int64_t, int64_t> mapOffsets;
    {
        // The inner block ends the new file's object, and with it closes the file, before the
        // replacement below.
        CThumbnailBlobFile newFile(strNewPath, m_strOffsetField, pDatabase, false, m_nWidth, m_nHeight);
        std::vector<uint8_t> aData;
        for (CMediaFile* pFile : aFiles) {
            const int64_t nOld = pFile->GetInt64(field);
            if (nOld <= 0 || mapOffsets.contains(nOld))
                continue;
            int64_t nNew = 0;
            // A cached entry without data does not settle the matter: the record is read from the
            // disk once more. If that fails too, its new offset is 0 and the file ends up without
            // a thumbnail.
            if ((m_spCache->Lookup(nOld, aData) && !aData.empty()) || ReadRecordLocked(nOld, aData)) {
                nNew = newFile.Append(aData.data(), aData.size(), true);
                // The old file stays until the new one holds every record.
                if (nNew == 0) {
                    newFile.Erase();
                    return false;
                }
            }
            // Lookup adds to the vector, so data left from this record would run into the next
            // one.
            aData.clear();
            mapOffsets[nOld] = nNew;
        }
    }
    // Both files have to be closed for the replacement. This also drops the index and the cache,
    // whose offsets belong to the old file; the next Open opens the new one.
    CloseLocked();
    // The library's offsets are rewritten only after the replacement succeeded; on failure they
    // still fit the old file.
    if (!ReplaceFileSafely(m_strPath, strNewPath, 0))
        return false;
    for (CMediaFile* pFile : aFiles) {
        const int64_t nOld = pFile->GetInt64(field);
        if (nOld > 0)
            pFile->SetInt64(field, mapOffsets[nOld], false);
    }
    return true;
}

// Success means that no file is left at the path, so a file that was already missing counts too. A
// later Open creates an empty one.
bool CThumbnailBlobFile::Erase()
{
    if (m_pDatabase->IsPartyMode())
        return false;
    CScopedLock lock(m_csBlob);
    if (m_spImpl->m_bReadOnly)
        return false;
    CloseLocked();
    (void)std::remove(m_strPath.ToUtf8().c_str());
    return !FileExists(m_strPath);
}

void CThumbnailBlobFile::Close()
{
    CScopedLock lock(m_csBlob);
    CloseLocked();
}

// Needs the blob lock. Index and cache go with the file, because their offsets mean nothing in
// another one. Clearing the cache can wait up to five seconds for the preload thread.
void CThumbnailBlobFile::CloseLocked()
{
    CImpl& impl = *m_spImpl;
    impl.m_file.Close();
    impl.m_bOpen = false;
    impl.m_spIndex.reset();
    impl.m_bCompactionWanted = false;
    m_spCache->Clear();
}

// 0 when there is no file record. The preload thread calls this with the database lock held.
int64_t CThumbnailBlobFile::GetFileOffset(CMediaFile* pFile)
{
    return pFile ? pFile->GetThumbnailOffset(m_strOffsetField) : 0;
}

bool CThumbnailBlobFile::IsCompactionWanted() const
{
    return m_spImpl->m_bCompactionWanted;
}

bool CThumbnailBlobFile::IsReadOnly() const
{
    return m_spImpl->m_bReadOnly;
}

// The physical length including the spare room, or -1 while the file is closed; GetUsedEnd gives
// the end of the records.
int64_t CThumbnailBlobFile::GetFileLength()
{
    CScopedLock lock(m_csBlob);
    return m_spImpl->m_bOpen ? m_spImpl->m_file.GetLength() : -1;
}

int64_t CThumbnailBlobFile::GetUsedEnd()
{
    CScopedLock lock(m_csBlob);
    int64_t nEnd = -1;
    if (!m_spImpl->m_bOpen || !ReadUsedEndLocked(nEnd))
        return -1;
    return nEnd;
}
