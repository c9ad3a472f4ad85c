#pragma once
// CThumbnailCache: what a view holds to show thumbnails. It answers from decoded pictures in
// memory or from the blob files; a file without thumbnails gets a request that a worker
// builds, newest first (PrioritizeAround reorders around the visible item); a finished
// request the view asked to see posts WM_APP + 2300 (item key) to the view's window. It also
// keeps the placeholder pictures, fanned composites of groups and, for displays above
// 400 x 400, full-size pictures from its large-picture loader.
// CThumbnailImageCache keeps decoded pictures under a 64-bit key:
//   bits 0-7 kind (1 thumbnail, 2 fanned composite, 3 stale composite), bits 8-47 the
//   identifier (a thumbnail's record offset, a list's hash), bits 48-63 the size class
//   floor((W x H)^(1/4)) + 1 (0 for an area of 0),
// bounded by 31,457,280 pixels and 3,000 entries; a trim drops about the oldest fifth.
// Thread: the cache's operations on the UI thread, except StartMore (the builder, holding its
// lock) and BuildNow (any thread). Lock order: the builder lock, then the cache lock.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/DynArray.h"
#include "core/HashMap.h"
#include "core/RefCounted.h"
#include "core/ScopedLock.h"
#include "core/WString.h"
#include "library/Forward.h"
#include "platform/base/ThreadChecker.h"
#include "platform/base/WinTypes.h"
#include "platform/window/WinUser.h"
#include "system/Forward.h"

class CLargeImageLoader;

// Posted to the view's window when a requested thumbnail or large picture is ready.
inline constexpr UINT kThumbnailReadyMessage = WM_APP + 2300;

enum EThumbnailImageKind : int {
    eImageKindThumbnail = 1,
    eImageKindFanned = 2,
    eImageKindStale = 3,
};

class CThumbnailImageCache {
public:
    static constexpr int64_t kMaxPixels = 31457280;
    static constexpr int kMaxEntries = 3000;

    CThumbnailImageCache();
    ~CThumbnailImageCache();
    CThumbnailImageCache(const CThumbnailImageCache&) = delete;
    CThumbnailImageCache& operator=(const CThumbnailImageCache&) = delete;

    static uint64_t MakeKey(uint64_t nIdentifier, int nKind, int nWidth, int nHeight);
    static int GetSizeClass(int nWidth, int nHeight);

    // The cached picture (stamped as used now), or null.
    CVXImage* Find(uint64_t nIdentifier, int nKind, int nWidth, int nHeight);
    // Keeps the picture (an existing entry wins and the offered one is dropped) and trims.
    CVXImage* Add(uint64_t nIdentifier, int nKind, std::unique_ptr<CVXImage> spImage, int nWidth, int nHeight);
    void Remove(uint64_t nKey);
    // Re-keys the entry to kind 3: no longer found, it ages out.
    void MarkStale(uint64_t nKey);
    void Clear();
    int GetCount();
    int64_t GetPixelTotal();

private:
    struct SEntry;
    // Drops about the oldest fifth when over a limit; the entry under nKeepKey stays.
    void TrimLocked(uint64_t nKeepKey);
    void RemoveLocked(uint64_t nKey);

    CCriticalSection m_csImages;
    CHashMap<uint64_t, std::unique_ptr<SEntry>> m_mapEntries;
    int64_t m_nPixelTotal = 0;
};

class CThumbnailCache {
public:
    CThumbnailCache(HVDB* pDatabase, HWND hNotifyWindow);
    virtual ~CThumbnailCache();
    CThumbnailCache(const CThumbnailCache&) = delete;
    CThumbnailCache& operator=(const CThumbnailCache&) = delete;

    // The file's picture at W x H, or null (then *ppRequest, when given, receives the file's
    // request, borrowed). With pCopy the caller gets its own copy there and the result points
    // at it; otherwise the picture belongs to the cache.
    CVXImage* GetThumbnailImage(int nFileKey, bool bQueue, int nItemKey, std::unique_ptr<CVXImage>* pCopy, bool bWanted,
                                CThumbnailCacheInfo** ppRequest, int nWidth, int nHeight);
    // The picture, else the placeholder of the file's media category (queued and wanted).
    CVXImage* GetThumbnailImageOrPlaceholder(int nFileKey, int nItemKey, std::unique_ptr<CVXImage>* pCopy, int nWidth,
                                             int nHeight);
    // 1 audio, 2 image, 4 video, 16 television; others (or a missing resource) "image:NoThumb".
    CVXImage* GetPlaceholderImage(uint32_t nMediaCategory, const CWString& strPicturePath = CWString());
    // Up to five members drawn fanned out; *pnStart is brought into range and moved to the
    // first member with a picture.
    CVXImage* GetFannedImage(const CMediaInfoArray& files, int* pnStart, bool bReduce, int nWidth, int nHeight);

    // The file's request (borrowed), made when the file needs thumbnails and has a source.
    CThumbnailCacheInfo* GetRequest(int nFileKey, bool bQueue, int nItemKey, bool bWanted);
    void Queue(CThumbnailCacheInfo* pRequest, bool bWanted);
    // Offers the newest pending requests to the builder; false while shutting down.
    bool StartMore();
    void RequestRange(const CMediaInfoArray& files, int nFirst, int nLast);
    void PrioritizeAround(const CMediaInfoArray& files, int nCentre, int nRadius);
    // Builds one file's thumbnails now on the calling thread.
    bool BuildNow(CMediaFile* pFile, const std::atomic<BOOL>* pStop);
    // UI thread: a request's thread succeeded.
    void OnThumbnailDone(CThumbnailCacheInfo* pRequest);

    // 0 none, 1 always, 2 for pictures wider than 32 pixels; a change empties the images.
    void SetFrameMode(int nMode);
    int GetFrameMode() const { return m_nFrameMode.load(); }
    // Whether a picture of that width gets a frame under the current mode (any thread).
    bool IsFramed(int nPictureWidth) const;
    // Extends the picture to W x H (its own size plus the frame for 0 x 0), centred on a
    // transparent canvas, with a one-pixel grey frame around the picture.
    static void DrawFrame(CVXImage& picture, int nWidth, int nHeight);
    void Shutdown();
    CLargeImageLoader* GetLargeImageLoader(bool bCreate);

    HVDB* GetDatabase() const { return m_pDatabase; }
    HWND GetNotifyWindow() const { return m_hNotifyWindow; }
    CCriticalSection& GetLock() { return m_csCache; }
    CThumbnailImageCache& GetImageCache() { return m_imageCache; }
    // The pending queue's file keys, oldest first (the last is served first).
    CDynArray<int> GetPendingKeys();
    int GetRequestCount();

private:
    struct CImpl;

    CRefPtr<CThumbnailCacheInfo> GetRequestRef(int nFileKey, bool bQueue, int nItemKey, bool bWanted);
    CRefPtr<CThumbnailCacheInfo> FindRequest(int nFileKey);
    // Drops the file's request from the pending queue, its index and the request map.
    void DropRequest(int nFileKey);
    // The decoded record at W x H (cached under kind 1), or null.
    CVXImage* Decode(CThumbnailBlobFile* pBlob, int64_t nOffset, int nWidth, int nHeight);
    // The placeholder picture of a resource name or path (falling back to "image:NoThumb").
    std::unique_ptr<CVXImage> LoadPlaceholder(const CWString& strName);

    CThreadChecker m_uiThread;
    HVDB* m_pDatabase;
    HWND m_hNotifyWindow;
    std::atomic<int> m_nFrameMode{2};
    CCriticalSection m_csCache;
    CThumbnailImageCache m_imageCache;
    std::unique_ptr<CImpl> m_spImpl;
};

// The start index views give their first fanned composite: drawn once per run.
int GetFannedStartSeed();
