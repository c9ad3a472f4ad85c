/*
 * Serves decoded pictures from a map and fills that map on a background thread. A miss in GetImage
 * queues the key and starts the thread; the body takes the first pending key, loads its picture
 * without holding the loader's lock, stores it and posts a message to the window. Queue, map and
 * idle flag share that lock, so a new request and an ending thread cannot miss each other.
 */
#include "library/media/LargeImageLoader.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "library/filelists/MediaInfoArray.h"
#include "library/media/FileImageHelper.h"
#include "library/media/ThumbnailCache.h"
#include "library/media/ThumbnailCacheInfo.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/Image.h"

namespace {

constexpr DWORD kIdlePassMs = 100;
constexpr int kIdlePassesBeforeExit = 5;

void DeleteTemporaryFile(const CWString& strPath)
{
    std::error_code error;
    std::filesystem::remove(std::filesystem::path(strPath.ToUtf8()), error);
}

} // namespace

// A null database, an unknown key and a group without members all give null, which LoadPicture
// turns into a stored null picture.
CMediaFile* ResolveThumbnailFile(HVDB* pDatabase, int nFileKey)
{
    if (!pDatabase)
        return nullptr;
    CScopedLock lock(pDatabase->GetLock());
    CMediaFile* pFile = pDatabase->GetFileMap()->GetFile(nFileKey);
    if (!pFile || pFile->GetSourceKind() != kSourceAggregate)
        return pFile;
    const CMediaInfoArray* pMembers = pFile->GetFileList();
    return pMembers && pMembers->GetCount() > 0 ? pMembers->GetFileAt(0) : nullptr;
}

CLargeImageLoader::CLargeImageLoader(CThumbnailCache* pCache, HVDB* pDatabase, HWND hNotifyWindow)
    : m_pCache(pCache), m_pDatabase(pDatabase), m_hNotifyWindow(hNotifyWindow)
{
    // The view hears through its own window; nothing goes through the notification window.
    m_bNotify = false;
}

CLargeImageLoader::~CLargeImageLoader()
{
    // The body uses this class's lock, queue and map, so it has to end before they are destroyed;
    // the base destructor would run too late for that.
    Stop();
}

CVXImage* CLargeImageLoader::GetImage(int nFileKey, int nItemKey)
{
    bool bRestart = false;
    {
        CScopedLock lock(m_csLoader);
        if (auto* pNode = m_mapLoaded.Find(nFileKey))
            return pNode->m_value.get();
        // Both arrays grow under this one test, which keeps their indexes paired. A repeated
        // request for a waiting file keeps the item key of the first.
        if (!m_aPendingKeys.Contains(nFileKey)) {
            m_aPendingKeys.Add(nFileKey);
            m_aPendingItems.Add(nItemKey);
        }
        // A body that already decided to end would not see the new key.
        bRestart = m_bIdleExit;
    }
    Start(THREAD_PRIORITY_LOWEST, bRestart ? TRUE : FALSE);
    return nullptr;
}

void CLargeImageLoader::KeepRange(const CMediaInfoArray& files, int nFirst, int nLast)
{
    // With 20 files, -3..50 becomes 0..19. An empty list gives a last index of -1, so nothing is
    // kept and all pictures go.
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, files.GetCount() - 1);
    CHashMap<int> setKeep;
    for (int i = nFirst; i <= nLast; ++i)
        setKeep.GetOrAdd(files.GetKeyAt(i));

    CScopedLock lock(m_csLoader);
    // Keys are gathered first because the map must not change while it is walked. Removing a node
    // deletes its picture, so a pointer GetImage returned for it ends here.
    CDynArray<int> aGone;
    for (const auto& node : m_mapLoaded) {
        if (!setKeep.Contains(node.m_key))
            aGone.Add(node.m_key);
    }
    for (int nKey : aGone)
        m_mapLoaded.RemoveKey(nKey);
    // Keys inside the range are dropped too; the next GetImage miss queues them again. A load
    // already running is not cancelled and still stores its picture.
    m_aPendingKeys.RemoveAll();
    m_aPendingItems.RemoveAll();
}

int CLargeImageLoader::GetPendingCount()
{
    CScopedLock lock(m_csLoader);
    return m_aPendingKeys.GetCount();
}

bool CLargeImageLoader::IsLoaded(int nFileKey)
{
    CScopedLock lock(m_csLoader);
    return m_mapLoaded.Contains(nFileKey);
}

// The caller holds m_csLoader. The entry stays queued until Thread has stored the picture, so a
// GetImage call during the load does not queue the key twice.
bool CLargeImageLoader::TakePendingLocked(int& nFileKey, int& nItemKey)
{
    for (int i = 0; i < m_aPendingKeys.GetCount(); ++i) {
        if (!m_mapLoaded.Contains(m_aPendingKeys[i])) {
            nFileKey = m_aPendingKeys[i];
            nItemKey = m_aPendingItems[i];
            return true;
        }
    }
    return false;
}

int CLargeImageLoader::Thread()
{
    {
        CScopedLock lock(m_csLoader);
        m_bIdleExit = false;
    }
    int nIdlePasses = 0;
    while (!IsStopRequested()) {
        int nFileKey = -1;
        int nItemKey = -1;
        {
            CScopedLock lock(m_csLoader);
            if (!TakePendingLocked(nFileKey, nItemKey)) {
                // The flag is set under the same lock that found the queue empty: a new key is
                // either seen here or its GetImage finds the flag set. Passes 1 to 4 wait, the
                // fifth ends the body.
                if (++nIdlePasses >= kIdlePassesBeforeExit) {
                    m_bIdleExit = true;
                    break;
                }
                nFileKey = -1;
            }
        }
        if (nFileKey < 0) {
            WaitForWakeOrExit(kIdlePassMs);
            continue;
        }
        nIdlePasses = 0;
        // Loading runs outside the lock so that GetImage does not wait for a decode.
        std::unique_ptr<CVXImage> spPicture = LoadPicture(nFileKey);
        {
            CScopedLock lock(m_csLoader);
            m_mapLoaded.SetAt(nFileKey, std::move(spPicture));
            // The index is looked up again because KeepRange may have emptied the queue during the
            // load.
            const int nIndex = m_aPendingKeys.Find(nFileKey);
            if (nIndex >= 0) {
                m_aPendingKeys.RemoveAtOne(nIndex);
                m_aPendingItems.RemoveAtOne(nIndex);
            }
        }
        if (m_hNotifyWindow)
            PostMessage(m_hNotifyWindow, kThumbnailReadyMessage, WPARAM(nItemKey == -1 ? nFileKey : nItemKey), 0);
    }
    return 0;
}

std::unique_ptr<CVXImage> CLargeImageLoader::LoadPicture(int nFileKey)
{
    CMediaFile* pFile = ResolveThumbnailFile(m_pDatabase, nFileKey);
    CWString strSource;
    if (!pFile || !CFileImageHelper(m_pDatabase).GetImageSource(pFile, strSource))
        return nullptr;

    CWString strPath = strSource;
    CWString strTemporary;
    // Audio has its embedded picture extracted to a temporary file; for other media the media
    // file's own path goes to LoadFile. A failed extraction leaves the path empty and counts as a
    // failed load.
    if (strSource.StartsWith(kInternalImagePrefix, ECase::Sensitive)) {
        strPath = strSource.MidFrom(kInternalImagePrefixLength);
        if (CMediaInfoArray::ConstructFromFile(pFile).GetMediaTypeMask() == kMediaTypeAudio) {
            CAnalyzerHelper analyzer(strPath);
            strTemporary = analyzer.Open(false) ? analyzer.ExtractPictureToFile() : CWString();
            strPath = strTemporary;
        }
    }

    std::unique_ptr<CVXImage> spPicture = CreateVXImage();
    const bool bLoaded = spPicture && strPath.IsNotEmpty() && spPicture->LoadFile(strPath.View());
    if (strTemporary.IsNotEmpty())
        DeleteTemporaryFile(strTemporary);
    if (!bLoaded)
        return nullptr;
    if (m_pCache->IsFramed(spPicture->GetWidth()))
        CThumbnailCache::DrawFrame(*spPicture, 0, 0);
    return spPicture;
}
