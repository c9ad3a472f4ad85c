// CAddFileBatch: what adding files settles once per batch (see AddFileBatch.h).

#include "library/storage/AddFileBatch.h"

#include <sys/stat.h>
#include <time.h>

#include <functional>
#include <string_view>

#include "library/media/FileImageHelper.h"
#include "system/files/FileOps.h"
#include "system/files/FindFile.h"
#include "system/files/PathText.h"
#include "system/tools/ProductInfo.h"

namespace {

// The innermost batch that did not join another; the earlier ones hang behind it through
// m_pPrevious.
thread_local CAddFileBatch* t_pCurrentAddFileBatch = nullptr;

constexpr int64_t kAddFileBatchNsPerSecond = 1000000000;

// Wall-clock time, because it is compared with modification times from stat, which count from the
// same epoch. A monotonic clock would not be comparable.
int64_t AddFileBatchNowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * kAddFileBatchNsPerSecond + now.tv_nsec;
}

// The steps a folder's time moves in: file systems without fractions keep whole seconds (FAT
// two), the others the kernel's coarse clock. A change within the step of a listing leaves the
// time as it was.
int64_t AddFileBatchTimeStepNs(const struct stat& st)
{
    return st.st_mtim.tv_nsec == 0 ? 2 * kAddFileBatchNsPerSecond : kAddFileBatchNsPerSecond / 10;
}

} // namespace

CSharedFolderLooks::SShard& CSharedFolderLooks::ShardOf(const CWString& strText)
{
    return m_aShards[std::hash<std::u16string_view>{}(strText.View()) % kShards];
}

// The lock covers only the map lookup. The disk is read by the callers after it is released, so a
// slow folder holds up only the threads that ask for that folder.
CSharedFolderLooks::SFolder& CSharedFolderLooks::FolderOf(const CWString& strFolder)
{
    SShard& shard = ShardOf(strFolder);
    std::lock_guard lock(shard.m_mutex);
    return shard.m_mapFolders.try_emplace(strFolder).first->second;
}

const CWStringArray& CSharedFolderLooks::ListFolderPictures(const CWString& strFolder)
{
    // If the listing throws, the flag stays unset and the next caller tries again.
    SFolder& folder = FolderOf(strFolder);
    std::call_once(folder.m_listed, [&] { folder.m_aPictures = ListFolderFiles(strFolder, u"*.jpg"); });
    return folder.m_aPictures;
}

bool CSharedFolderLooks::IsRemoteFolder(const CWString& strFolder)
{
    SFolder& folder = FolderOf(strFolder);
    std::call_once(folder.m_looked, [&] { folder.m_bRemote = IsRemotePath(strFolder); });
    return folder.m_bRemote;
}

bool CSharedFolderLooks::FileExists(const CWString& strPath)
{
    // Only the entry's address is taken under the lock; map nodes do not move when others are
    // added, so it can be used after the unlock.
    SFile* pFile = nullptr;
    {
        SShard& shard = ShardOf(strPath);
        std::lock_guard lock(shard.m_mutex);
        pFile = &shard.m_mapFiles.try_emplace(strPath).first->second;
    }
    std::call_once(pFile->m_looked, [&] { pFile->m_bExists = ::FileExists(strPath); });
    return pFile->m_bExists;
}

CAddFileBatch::CAddFileBatch(HVDB* pDatabase, CSharedFolderLooks* pShared)
    : m_pDatabase(pDatabase),
      m_pShared(pShared),
      m_pPrevious(t_pCurrentAddFileBatch),
      m_bJoined(GetCurrent(pDatabase) != nullptr)
{
    // GetCurrent ran before this batch was entered, so it could not find itself. A joined batch
    // stays off the chain, and GetCurrent keeps giving the outer batch with the answers it has
    // gathered.
    if (!m_bJoined)
        t_pCurrentAddFileBatch = this;
}

CAddFileBatch::~CAddFileBatch()
{
    // Puts back what was current at construction, so batches have to end on their own thread in
    // the reverse order of their opening.
    if (!m_bJoined)
        t_pCurrentAddFileBatch = m_pPrevious;
}

CAddFileBatch* CAddFileBatch::GetCurrent(const HVDB* pDatabase)
{
    // A batch of another library opened inside this one's hides nothing.
    for (CAddFileBatch* pBatch = t_pCurrentAddFileBatch; pBatch; pBatch = pBatch->m_pPrevious) {
        if (pBatch->m_pDatabase == pDatabase)
            return pBatch;
    }
    return nullptr;
}

int CAddFileBatch::GetImageLocationRule()
{
    // The optional tells "not read yet" from any value the rule can have.
    if (!m_onImageLocationRule)
        m_onImageLocationRule = CFileImageHelper::ReadImageLocationRule();
    return *m_onImageLocationRule;
}

const CWString& CAddFileBatch::GetCoverArtFolder()
{
    if (!m_ostrCoverArtFolder)
        m_ostrCoverArtFolder = CFileImageHelper::ReadCoverArtFolder(m_pDatabase);
    return *m_ostrCoverArtFolder;
}

bool CAddFileBatch::IsAudioOnly()
{
    if (!m_obAudioOnly)
        m_obAudioOnly = GetProductDefinitionValue(u"/*/SpecialFeatures/AudioOnly", 0) != 0;
    return *m_obAudioOnly;
}

const CWStringArray& CAddFileBatch::ListFolderPictures(const CWString& strFolder)
{
    SFolder& folder = FolderOf(strFolder);
    if (m_pShared) {
        // The address is kept so that later files of the folder need neither the shared lock nor
        // another lookup. It points into the shared looks, which must therefore outlive the batch.
        // This listing is not checked against the folder's time.
        if (!folder.m_paShared)
            folder.m_paShared = &m_pShared->ListFolderPictures(strFolder);
        return *folder.m_paShared;
    }
    struct stat st {};
    const bool bFound = ::stat(strFolder.ToUtf8().c_str(), &st) == 0;
    // Taken before the listing, so a picture that arrives in between gives the folder a newer time
    // and the next call lists again.
    const int64_t nModifiedNs = bFound ? st.st_mtim.tv_sec * kAddFileBatchNsPerSecond + st.st_mtim.tv_nsec : 0;
    // The listing holds while the folder keeps its time, and only when that time lay a whole
    // step before the listing began.
    if (folder.m_bListed && bFound && nModifiedNs == folder.m_nModifiedNs &&
        nModifiedNs + AddFileBatchTimeStepNs(st) <= folder.m_nListedNs)
        return folder.m_aPictures;
    // The clock is read before the listing, not after, so that changes during it count as too
    // recent. For a folder changed at 100 s with no fraction the step is 2 s: a listing begun at
    // 101 s is not reused, one begun at 103 s is.
    folder.m_nListedNs = AddFileBatchNowNs();
    folder.m_aPictures = ListFolderFiles(strFolder, u"*.jpg");
    folder.m_nModifiedNs = nModifiedNs;
    // Without a readable folder time there is nothing to compare with later, so such a listing
    // serves this call only.
    folder.m_bListed = bFound;
    return folder.m_aPictures;
}

bool CAddFileBatch::IsRemoteFolder(const CWString& strFolder)
{
    SFolder& folder = FolderOf(strFolder);
    if (!folder.m_obRemote)
        folder.m_obRemote = m_pShared ? m_pShared->IsRemoteFolder(strFolder) : IsRemotePath(strFolder);
    return *folder.m_obRemote;
}

CAddFileBatch::SFolder& CAddFileBatch::FolderOf(const CWString& strFolder)
{
    // The pointer stays good while the map grows, since std::map does not move its nodes.
    if (!m_pLastFolder || m_pLastFolder->first != strFolder)
        m_pLastFolder = &*m_mapFolders.try_emplace(strFolder).first;
    return m_pLastFolder->second;
}

bool CAddFileBatch::PictureExists(const CWString& strPath)
{
    // Without shared looks the disk is asked every time, so a picture stored a moment ago is seen.
    if (!m_pShared)
        return FileExists(strPath);
    const auto [it, bNew] = m_mapSharedPictures.try_emplace(strPath, false);
    if (bNew)
        it->second = m_pShared->FileExists(strPath);
    return it->second;
}

bool CAddFileBatch::EnsureFolder(const CWString& strFolder)
{
    if (m_setMadeFolders.contains(strFolder))
        return true;
    // A failure is not remembered, so the next file that needs the folder tries again.
    if (!IsFolderWritable(strFolder, false))
        return false;
    m_setMadeFolders.insert(strFolder);
    return true;
}
