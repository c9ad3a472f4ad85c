#pragma once
// CLargeImageLoader: loads full-size pictures for displays above 400 x 400 on a thread of
// its own, one file after another, and posts kThumbnailReadyMessage (item key) to the view's
// window for each. A failed load is kept as a null picture so it is not tried again. The
// thread ends by itself after five idle passes of 100 ms and starts again on the next miss.
// Thread: GetImage, KeepRange and the destructor on the owning cache's (UI) thread; the body
// on its own. The pending keys and the loaded pictures are guarded by the loader's lock.

#include <memory>

#include "core/DynArray.h"
#include "core/HashMap.h"
#include "core/ScopedLock.h"
#include "library/Forward.h"
#include "platform/base/WinTypes.h"
#include "system/Forward.h"
#include "system/threads/Thread.h"

class CLargeImageLoader final : public CThread {
public:
    CLargeImageLoader(CThumbnailCache* pCache, HVDB* pDatabase, HWND hNotifyWindow);
    ~CLargeImageLoader() override;

    // The loaded picture (null after a failed load, owned by the loader); otherwise null,
    // and the key is queued with its item key (-1: the file key) and the thread started.
    CVXImage* GetImage(int nFileKey, int nItemKey);
    // Drops every loaded picture whose file is outside the list's range, and the pending keys.
    void KeepRange(const CMediaInfoArray& files, int nFirst, int nLast);

    int GetPendingCount();
    bool IsLoaded(int nFileKey);

protected:
    int Thread() override;

private:
    // The next pending key not loaded yet, or false.
    bool TakePendingLocked(int& nFileKey, int& nItemKey);
    std::unique_ptr<CVXImage> LoadPicture(int nFileKey);

    CThumbnailCache* m_pCache;
    HVDB* m_pDatabase;
    HWND m_hNotifyWindow;
    CCriticalSection m_csLoader;
    CDynArray<int> m_aPendingKeys;                        // guarded by m_csLoader
    CDynArray<int> m_aPendingItems;                       // parallel to m_aPendingKeys
    CHashMap<int, std::unique_ptr<CVXImage>> m_mapLoaded; // guarded by m_csLoader
    bool m_bIdleExit = false;                             // guarded by m_csLoader: the body has decided to end
};

// The record a thumbnail of the key shows: the file itself, or a group's first member.
CMediaFile* ResolveThumbnailFile(HVDB* pDatabase, int nFileKey);
