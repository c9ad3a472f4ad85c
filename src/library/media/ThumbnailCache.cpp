/*
 * Serves thumbnail pictures to the UI thread and turns each miss into a request for the builder.
 * GetThumbnailImage tries the large image loader for big displays, then the thumbnails database
 * through Decode and the picture cache, and finally GetRequest, which may queue. StartMore hands
 * pending requests to the shared builder until it refuses; OnThumbnailDone later marks dependent
 * fans stale and posts a message to the window. m_csCache guards requests, pending list and
 * placeholders, while the picture cache has a lock of its own. Image pointers returned without a
 * copy are borrowed from a cache, so a later call may free them.
 */
#include "library/media/ThumbnailCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Clock.h"
#include "core/Random.h"
#include "core/StringMaps.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/FileImageHelper.h"
#include "library/media/LargeImageLoader.h"
#include "library/media/ThumbnailBlobFile.h"
#include "library/media/ThumbnailBuilder.h"
#include "library/media/ThumbnailCacheInfo.h"
#include "library/media/ThumbnailsDatabase.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Message.h"
#include "system/folders/Folders.h"
#include "system/modules/FieldNames.h"
#include "system/net/DownloadJob.h"
#include "system/tools/Image.h"

namespace {

// The identifier keeps 40 bits so that it fits between the 8-bit kind and the 16-bit size class in
// MakeKey.
constexpr uint64_t kIdentifierMask = (uint64_t{1} << 40) - 1;
constexpr int kLargeDisplay = 400;
constexpr int kFrameModeAlways = 1;
constexpr int kFrameModeWide = 2;
constexpr int kFrameMinWidth = 32;
constexpr COLORREF kFrameColour = 0x808080;
constexpr int kFanMargin = 96;
// Bounds both the angle table and the opacity: the fifth picture is drawn at 255 - 30 * 4 = 135.
// With ten members the last one would fall to 255 - 270, below zero, so change the count, the
// angles and the step together.
constexpr int kFanMembers = 5;
constexpr double kFanAngles[kFanMembers] = {0, -15, -30, -40, -50};
constexpr int kFanOpacityStep = 30;
constexpr const char16_t* kNoThumbResource = u"image:NoThumb";

uint64_t TicksNow()
{
    return CClock::Get().GetTickCount64();
}

int64_t PixelsOf(const CVXImage* pImage)
{
    // One factor is widened first, so the product of two large sides cannot overflow an int.
    return pImage ? int64_t(pImage->GetWidth()) * pImage->GetHeight() : 0;
}

uint32_t GetMediaCategory(CMediaFile* pFile)
{
    return CMediaInfoArray::ConstructFromFile(pFile).GetMediaTypeMask();
}

const char16_t* GetPlaceholderResource(uint32_t nMediaCategory)
{
    switch (nMediaCategory) {
    case kMediaTypeAudio:
        return u"image:NoThumbAudio";
    case kMediaTypeImage:
        return u"image:NoThumbImage";
    case kMediaTypeVideo:
        return u"image:NoThumbVideo";
    case kMediaTypeTV:
        return u"image:NoThumbTelevision";
    default:
        return kNoThumbResource;
    }
}

// The first files with distinct pictures: audio files by "Image File", others by their name.
CMediaInfoArray SelectDistinctImages(const CMediaInfoArray& files, int nLimit)
{
    // Entries are copied in list order, so the first file with a given picture represents all
    // later ones that share it.
    CMediaInfoArray selected(files.GetDatabase());
    CStringSetNoCase setSeen;
    for (int i = 0; i < files.GetCount() && selected.GetCount() < nLimit; ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        const bool bAudio = GetMediaCategory(pFile) == kMediaTypeAudio;
        if (setSeen.Add(pFile->GetString(bAudio ? kFieldImageFile : kFieldFilename)))
            selected.CopyEntry(files, i);
    }
    return selected;
}

std::unique_ptr<CVXImage> CopyImage(const CVXImage* pImage)
{
    std::unique_ptr<CVXImage> spCopy = CreateVXImage();
    if (!spCopy || !spCopy->CopyFrom(pImage))
        return nullptr;
    return spCopy;
}

} // namespace

// ---- CThumbnailImageCache

struct CThumbnailImageCache::SEntry {
    std::unique_ptr<CVXImage> m_spImage;
    uint64_t m_nLastUse = 0;
};

CThumbnailImageCache::CThumbnailImageCache() = default;
// Defaulted here, where SEntry is a complete type, because destroying the owned entries needs its
// full definition.
CThumbnailImageCache::~CThumbnailImageCache() = default;

// Sorts display sizes into classes by the whole fourth root of their area, plus one. 100 x 100 has
// area 10000 and root 10, giving class 11, which covers areas from 10000 to 14640. Class 0 is kept
// for "no size given", when either side is zero or negative.
int CThumbnailImageCache::GetSizeClass(int nWidth, int nHeight)
{
    if (nWidth <= 0 || nHeight <= 0)
        return 0;
    const int64_t nArea = int64_t(nWidth) * nHeight;
    auto fourth = [](int64_t n) { return n * n * n * n; };
    // The floating-point root may land one off near an exact fourth power, so the two loops settle
    // it with integer arithmetic.
    int64_t nRoot = int64_t(std::sqrt(std::sqrt(double(nArea))));
    while (nRoot > 0 && fourth(nRoot) > nArea)
        --nRoot;
    while (fourth(nRoot + 1) <= nArea)
        ++nRoot;
    // The cap keeps the class within the 16 bits that MakeKey shifts to the top of the key.
    return int(std::min<int64_t>(nRoot + 1, 0xFFFF));
}

// Packs the size class into bits 48 to 63, the identifier into bits 8 to 47 and the kind into bits
// 0 to 7. MarkStale relies on the kind being the lowest byte.
uint64_t CThumbnailImageCache::MakeKey(uint64_t nIdentifier, int nKind, int nWidth, int nHeight)
{
    return (uint64_t(GetSizeClass(nWidth, nHeight)) << 48) | ((nIdentifier & kIdentifierMask) << 8) |
           uint64_t(uint8_t(nKind));
}

CVXImage* CThumbnailImageCache::Find(uint64_t nIdentifier, int nKind, int nWidth, int nHeight)
{
    CScopedLock lock(m_csImages);
    auto* pNode = m_mapEntries.Find(MakeKey(nIdentifier, nKind, nWidth, nHeight));
    if (!pNode)
        return nullptr;
    // Every hit refreshes the time that TrimLocked uses to pick the oldest entries. The lock ends
    // on return, so the pointer stays good only until the entry is trimmed, removed or cleared.
    pNode->m_value->m_nLastUse = TicksNow();
    return pNode->m_value->m_spImage.get();
}

// Takes ownership of the picture and returns the cached one. If the key is already present the
// existing picture wins and the new one is destroyed, so callers must go on with the returned
// pointer, not the one they passed.
CVXImage* CThumbnailImageCache::Add(uint64_t nIdentifier, int nKind, std::unique_ptr<CVXImage> spImage, int nWidth,
                                    int nHeight)
{
    const uint64_t nKey = MakeKey(nIdentifier, nKind, nWidth, nHeight);
    CScopedLock lock(m_csImages);
    if (auto* pNode = m_mapEntries.Find(nKey)) {
        pNode->m_value->m_nLastUse = TicksNow();
        return pNode->m_value->m_spImage.get();
    }
    if (!spImage)
        return nullptr;
    auto spEntry = std::make_unique<SEntry>();
    spEntry->m_nLastUse = TicksNow();
    spEntry->m_spImage = std::move(spImage);
    CVXImage* pImage = spEntry->m_spImage.get();
    // The pixel total must change together with the map: RemoveLocked subtracts the same figure,
    // so a cached picture must not be resized in place.
    m_nPixelTotal += PixelsOf(pImage);
    m_mapEntries.SetAt(nKey, std::move(spEntry));
    TrimLocked(nKey);
    return pImage;
}

// Drops roughly the oldest fifth in a single pass once either limit is exceeded; it does not
// repeat until the totals fit. Add calls it after inserting, so there is at least one entry, which
// the clamp below needs.
void CThumbnailImageCache::TrimLocked(uint64_t nKeepKey)
{
    const int nCount = m_mapEntries.GetCount();
    if (m_nPixelTotal <= kMaxPixels && nCount <= kMaxEntries)
        return;
    const uint64_t nNow = TicksNow();
    std::vector<uint64_t> aAges;
    aAges.reserve(size_t(nCount));
    // The minimum keeps the unsigned subtraction from wrapping to a huge age should a last use lie
    // after nNow.
    for (const auto& node : m_mapEntries)
        aAges.push_back(nNow - std::min(nNow, node.m_value->m_nLastUse));
    std::sort(aAges.begin(), aAges.end());
    // With 11 entries the index is 0.8 * 10 = 8, so the entries ranked 8, 9 and 10 by age go.
    // Entries as old as the threshold go too, so ties can remove more.
    const int nIndex = std::clamp(int(std::lround(0.8 * (nCount - 1))), 0, nCount - 1);
    const uint64_t nThreshold = aAges[size_t(nIndex)];

    // The entry just added is in the caller's hands: it stays even when all ages are equal.
    std::vector<uint64_t> aGone;
    // Keys are gathered first because removing entries would change the map while it is being
    // walked.
    for (const auto& node : m_mapEntries) {
        if (node.m_key != nKeepKey && nNow - std::min(nNow, node.m_value->m_nLastUse) >= nThreshold)
            aGone.push_back(node.m_key);
    }
    for (uint64_t nKey : aGone)
        RemoveLocked(nKey);
}

void CThumbnailImageCache::RemoveLocked(uint64_t nKey)
{
    if (auto* pNode = m_mapEntries.Find(nKey)) {
        m_nPixelTotal -= PixelsOf(pNode->m_value->m_spImage.get());
        m_mapEntries.RemoveKey(nKey);
    }
}

void CThumbnailImageCache::Remove(uint64_t nKey)
{
    CScopedLock lock(m_csImages);
    RemoveLocked(nKey);
}

// Moves an entry to the stale kind under the same identifier and size class, so the next Find with
// the original kind misses and the picture is made again. An unknown key, or one that is already
// stale, is left alone.
void CThumbnailImageCache::MarkStale(uint64_t nKey)
{
    const uint64_t nStaleKey = (nKey & ~uint64_t{0xFF}) | uint64_t(eImageKindStale);
    CScopedLock lock(m_csImages);
    auto* pNode = m_mapEntries.Find(nKey);
    if (!pNode || nStaleKey == nKey)
        return;
    // The entry is taken out before its key is removed, so the picture survives the move. Its
    // pixels stay counted, which is why the key is removed directly here, while an older stale
    // entry in the way goes through RemoveLocked and is subtracted.
    std::unique_ptr<SEntry> spEntry = std::move(pNode->m_value);
    m_mapEntries.RemoveKey(nKey);
    RemoveLocked(nStaleKey);
    m_mapEntries.SetAt(nStaleKey, std::move(spEntry));
}

void CThumbnailImageCache::Clear()
{
    CScopedLock lock(m_csImages);
    m_mapEntries.RemoveAll();
    m_nPixelTotal = 0;
}

int CThumbnailImageCache::GetCount()
{
    CScopedLock lock(m_csImages);
    return m_mapEntries.GetCount();
}

int64_t CThumbnailImageCache::GetPixelTotal()
{
    CScopedLock lock(m_csImages);
    return m_nPixelTotal;
}

// ---- CThumbnailCache

struct CThumbnailCache::CImpl {
    CHashMap<int, CRefPtr<CThumbnailCacheInfo>> m_mapRequests; // file key -> request
    int m_nNextSequence = 1;
    CStringMapNoCase<std::unique_ptr<CVXImage>> m_mapPlaceholders; // picture path -> placeholder
    CDynArray<CRefPtr<CThumbnailCacheInfo>> m_aPending;            // served from the end
    // Positions are noted when a request is added and not updated when others are removed, so they
    // are upper bounds; FindPendingLocked finds the real place.
    CHashMap<CThumbnailCacheInfo*, int> m_mapPendingIndex;         // request -> remembered position
    std::unique_ptr<CLargeImageLoader> m_spLoader;
    std::atomic<bool> m_bShuttingDown{false};
    // Set once StartMore has turned to the builder, so that Shutdown unregisters only a cache that
    // may be known there.
    std::atomic<bool> m_bUsedBuilder{false};

    // The request's position, searching backwards from the remembered one; -1 when absent.
    int FindPendingLocked(CThumbnailCacheInfo* pRequest)
    {
        auto* pNode = m_mapPendingIndex.Find(pRequest);
        if (!pNode)
            return -1;
        // Additions go to the end, so removals can only lower a position and searching downwards
        // is enough. With A, B, C at 0, 1, 2 and A removed, C is still remembered at 2; the search
        // starts at min(2, 1) = 1 and finds it there.
        for (int i = std::min(pNode->m_value, m_aPending.GetCount() - 1); i >= 0; --i) {
            if (m_aPending[i].Get() == pRequest)
                return i;
        }
        return -1;
    }
    void RemovePendingLocked(CThumbnailCacheInfo* pRequest)
    {
        const int nIndex = FindPendingLocked(pRequest);
        if (nIndex >= 0)
            m_aPending.RemoveAtOne(nIndex);
        // The key goes last because the search above starts from the position stored under it.
        m_mapPendingIndex.RemoveKey(pRequest);
    }
};

CThumbnailCache::CThumbnailCache(HVDB* pDatabase, HWND hNotifyWindow)
    : m_pDatabase(pDatabase), m_hNotifyWindow(hNotifyWindow), m_spImpl(std::make_unique<CImpl>())
{
}

CThumbnailCache::~CThumbnailCache()
{
    Shutdown();
}

// Mode 1 frames every picture, mode 2 those wider than 32 pixels (33 is framed, 32 is not), and
// any other value frames none.
bool CThumbnailCache::IsFramed(int nPictureWidth) const
{
    const int nMode = m_nFrameMode.load();
    return nMode == kFrameModeAlways || (nMode == kFrameModeWide && nPictureWidth > kFrameMinWidth);
}

// Replaces the picture with a canvas holding it centred inside a one-pixel border. Without a
// target size the canvas is two pixels larger each way; with one, a picture that leaves no room
// for the border is shrunk first. If the canvas cannot be made the picture stays without a frame.
void CThumbnailCache::DrawFrame(CVXImage& picture, int nWidth, int nHeight)
{
    if (!picture.IsValid())
        return;
    if (nWidth <= 0 || nHeight <= 0) {
        nWidth = picture.GetWidth() + 2;
        nHeight = picture.GetHeight() + 2;
    }
    if (picture.GetWidth() + 2 > nWidth || picture.GetHeight() + 2 > nHeight)
        picture.Resize(std::max(nWidth - 2, 1), std::max(nHeight - 2, 1), true, false);
    std::unique_ptr<CVXImage> spCanvas = CreateVXImage();
    if (!spCanvas || !spCanvas->CreateBlank(nWidth, nHeight, 0, 0))
        return;
    const int nPictureWidth = picture.GetWidth();
    const int nPictureHeight = picture.GetHeight();
    // A 60 x 40 picture on a 100 x 100 canvas gets left 20, top 30, right 80 and bottom 70, so the
    // border lies on columns 19 and 80 and rows 29 and 70.
    const int nLeft = (nWidth - nPictureWidth) / 2;
    const int nTop = (nHeight - nPictureHeight) / 2;
    const int nRight = nLeft + nPictureWidth;
    const int nBottom = nTop + nPictureHeight;
    spCanvas->DrawImage(picture, RECT{nLeft, nTop, nRight, nBottom}, kDrawStretch);
    // The top and bottom strips include the corners; the side strips run just between them.
    const RECT aBorder[] = {
        {nLeft - 1, nTop - 1, nRight + 1, nTop},
        {nLeft - 1, nBottom, nRight + 1, nBottom + 1},
        {nLeft - 1, nTop, nLeft, nBottom},
        {nRight, nTop, nRight + 1, nBottom},
    };
    for (const RECT& rcLine : aBorder)
        spCanvas->FillRect(&rcLine, kFrameColour);
    picture.CopyFrom(spCanvas.get());
}

CRefPtr<CThumbnailCacheInfo> CThumbnailCache::FindRequest(int nFileKey)
{
    CScopedLock lock(m_csCache);
    auto* pNode = m_spImpl->m_mapRequests.Find(nFileKey);
    return pNode ? pNode->m_value : CRefPtr<CThumbnailCacheInfo>();
}

// Finds or creates the request for a file; empty when shutting down, when the file needs no
// thumbnails, or when none may be made. It has no UI thread check of its own, so BuildNow can use
// it elsewhere, but bQueue must then be false because Queue does check.
CRefPtr<CThumbnailCacheInfo> CThumbnailCache::GetRequestRef(int nFileKey, bool bQueue, int nItemKey, bool bWanted)
{
    if (m_spImpl->m_bShuttingDown.load())
        return {};
    CMediaFile* pFile = ResolveThumbnailFile(m_pDatabase, nFileKey);
    if (!pFile || !pFile->NeedsThumbnails())
        return {};

    // Requests are filed under the key of the resolved file, which may differ from nFileKey;
    // DropRequest has to be given that same key.
    CRefPtr<CThumbnailCacheInfo> spRequest = FindRequest(pFile->GetKey());
    const uint32_t kBusyStates = kStateQueuedForTags | kStateMakingThumbnail | kStateQueuedForDownload;
    // An existing request is returned even in party mode or while the file is busy; these
    // conditions hold back just the making of a new one.
    if (!spRequest && !m_pDatabase->IsPartyMode() && !(pFile->GetStateFlags() & kBusyStates)) {
        CWString strSource;
        if (!CFileImageHelper(m_pDatabase).GetImageSource(pFile, strSource)) {
            pFile->SetThumbnailOffsets(false, 0, 0, 0);
            return {};
        }
        int nSequence = 0;
        {
            CScopedLock lock(m_csCache);
            nSequence = m_spImpl->m_nNextSequence++;
        }
        // Made outside the cache lock: the request reads the record under the database lock.
        auto spNew = CRefPtr<CThumbnailCacheInfo>::Adopt(new CThumbnailCacheInfo(pFile, m_pDatabase, nSequence));
        // Without an item key the caller's own file key is kept, not the resolved one, so the
        // ready message names the item the caller asked about.
        spNew->SetItemKey(nItemKey == -1 ? nFileKey : nItemKey);
        spNew->SetSourcePath(strSource);
        CScopedLock lock(m_csCache);
        bool bNew = false;
        // Another thread may have added a request for this file since FindRequest looked. The
        // first one in the map then wins, and the spare is released after the lock, which is
        // declared later and so is destroyed earlier.
        auto* pNode = m_spImpl->m_mapRequests.GetOrAdd(pFile->GetKey(), &bNew);
        if (bNew)
            pNode->m_value = std::move(spNew);
        spRequest = pNode->m_value;
    }
    // The cache lock has been released by now, as it must be: Queue leads to StartMore, which
    // takes the builder lock first.
    if (bQueue && spRequest)
        Queue(spRequest.Get(), bWanted);
    return spRequest;
}

CThumbnailCacheInfo* CThumbnailCache::GetRequest(int nFileKey, bool bQueue, int nItemKey, bool bWanted)
{
    m_uiThread.Check();
    // The map keeps the request; the returned pointer is borrowed from it.
    return GetRequestRef(nFileKey, bQueue, nItemKey, bWanted).Get();
}

// Puts a request on the pending list and tries to start work. A new one goes to the end, which is
// served first; one already pending moves there if wanted and otherwise keeps its place.
void CThumbnailCache::Queue(CThumbnailCacheInfo* pRequest, bool bWanted)
{
    m_uiThread.Check();
    if (!pRequest)
        return;
    // Set before the early return, so that a request already attempted or running still posts its
    // message when it completes.
    if (bWanted)
        pRequest->AddFlags(kThumbRequestWanted);
    if ((pRequest->GetFlags() & kThumbRequestAttempted) || !pRequest->GetFile()->NeedsThumbnails())
        return;
    {
        CScopedLock lock(m_csCache);
        CImpl& impl = *m_spImpl;
        const int nPending = impl.FindPendingLocked(pRequest);
        if (nPending >= 0 && bWanted)
            impl.m_aPending.RemoveAtOne(nPending);
        if (nPending < 0 || bWanted) {
            const int nIndex = impl.m_aPending.Add(CRefPtr<CThumbnailCacheInfo>::Share(pRequest));
            impl.m_mapPendingIndex.SetAt(pRequest, nIndex);
        }
    }
    StartMore();
}

// Starts pending requests, newest first, until the builder refuses one. False means shutting down
// or no database; true does not promise that anything started.
bool CThumbnailCache::StartMore()
{
    if (m_spImpl->m_bShuttingDown.load() || !m_pDatabase)
        return false;
    {
        // An empty list is settled under the cache lock alone, and that lock is released again
        // before the builder lock is taken, to keep the lock order.
        CScopedLock lock(m_csCache);
        if (m_spImpl->m_aPending.IsEmpty())
            return true;
    }
    CThumbnailBuilder* pBuilder = m_pDatabase->GetThumbnailsDB()->GetBuilder();
    m_spImpl->m_bUsedBuilder = true;
    CScopedLock lockBuilder(pBuilder->GetLock());
    CScopedLock lock(m_csCache);
    CImpl& impl = *m_spImpl;
    while (!impl.m_aPending.IsEmpty()) {
        const int nLast = impl.m_aPending.GetCount() - 1;
        // The local reference keeps the request alive across its removal from the list. A refused
        // request stays at the end and is the first candidate next time.
        CRefPtr<CThumbnailCacheInfo> spRequest = impl.m_aPending[nLast];
        if (!pBuilder->StartJob(this, spRequest.Get()))
            break;
        impl.m_aPending.RemoveAtOne(nLast);
        impl.m_mapPendingIndex.RemoveKey(spRequest.Get());
    }
    return true;
}

// Queues the inclusive range, clipped to the list, without marking it wanted. Once the builder is
// full the rest pile up, so the last new entry is served first.
void CThumbnailCache::RequestRange(const CMediaInfoArray& files, int nFirst, int nLast)
{
    m_uiThread.Check();
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, files.GetCount() - 1);
    for (int i = nFirst; i <= nLast; ++i)
        GetRequest(files.GetKeyAt(i), true, -1, false);
}

void CThumbnailCache::PrioritizeAround(const CMediaInfoArray& files, int nCentre, int nRadius)
{
    m_uiThread.Check();
    if (GetRequestCount() < 2 || nRadius < 0 || nRadius >= (1 << 30))
        return;
    // From the outer edge inwards, above then below, ending with the centre itself.
    for (int64_t k = 2 * int64_t(nRadius); k >= 0; --k) {
        const int64_t nIndex = (k % 2 == 0) ? nCentre + k / 2 : nCentre - (k + 1) / 2;
        if (nIndex < 0 || nIndex >= files.GetCount())
            continue;
        CMediaFile* pFile = ResolveThumbnailFile(m_pDatabase, files.GetKeyAt(int(nIndex)));
        if (!pFile)
            continue;
        // Looks up existing requests without creating any, so this reorders work and adds no new
        // files.
        if (CRefPtr<CThumbnailCacheInfo> spRequest = FindRequest(pFile->GetKey()))
            Queue(spRequest.Get(), true);
    }
}

void CThumbnailCache::DropRequest(int nFileKey)
{
    CScopedLock lock(m_csCache);
    auto* pNode = m_spImpl->m_mapRequests.Find(nFileKey);
    if (!pNode)
        return;
    // The pending entry goes first, while the map's reference still keeps the request alive for
    // the lookup.
    m_spImpl->RemovePendingLocked(pNode->m_value.Get());
    m_spImpl->m_mapRequests.RemoveKey(nFileKey);
}

// Returns the picture stored at a blob offset, fitted to the size and framed, or null when there
// is no record or it cannot be read or decoded. The result is borrowed from the picture cache.
CVXImage* CThumbnailCache::Decode(CThumbnailBlobFile* pBlob, int64_t nOffset, int nWidth, int nHeight)
{
    if (!pBlob || nOffset <= 0)
        return nullptr;
    // The offset serves as the identifier, so a thumbnail stored anew at another offset does not
    // hit the old picture.
    if (CVXImage* pCached = m_imageCache.Find(uint64_t(nOffset), eImageKindThumbnail, nWidth, nHeight))
        return pCached;
    std::vector<uint8_t> aData;
    if (!pBlob->Read(nOffset, true, aData))
        return nullptr;
    std::unique_ptr<CVXImage> spPicture = CreateVXImage();
    if (!spPicture || !spPicture->LoadMemory(aData.data(), aData.size(), nWidth, nHeight))
        return nullptr;
    // The frame becomes part of the cached picture, which is why SetFrameMode has to clear the
    // cache. DrawFrame does its own fitting, so the plain resize is the alternative, not an extra
    // step.
    if (IsFramed(spPicture->GetWidth()))
        DrawFrame(*spPicture, nWidth, nHeight);
    else if (nWidth > 0 && nHeight > 0)
        spPicture->Resize(nWidth, nHeight, true, true);
    return m_imageCache.Add(uint64_t(nOffset), eImageKindThumbnail, std::move(spPicture), nWidth, nHeight);
}

// Returns the picture, or null after finding or making a request, which ppRequest receives. With
// pCopy the result belongs to the caller's copy, and is null if copying fails; without it the
// pointer is borrowed.
CVXImage* CThumbnailCache::GetThumbnailImage(int nFileKey, bool bQueue, int nItemKey, std::unique_ptr<CVXImage>* pCopy,
                                             bool bWanted, CThumbnailCacheInfo** ppRequest, int nWidth, int nHeight)
{
    m_uiThread.Check();
    if (ppRequest)
        *ppRequest = nullptr;
    CMediaFile* pFile = ResolveThumbnailFile(m_pDatabase, nFileKey);
    if (!pFile)
        return nullptr;

    CVXImage* pPicture = nullptr;
    // Both sides must exceed 400, so 400 x 400 still uses the stored thumbnail. Without a large
    // picture the stored one serves.
    if (nWidth > kLargeDisplay && nHeight > kLargeDisplay)
        pPicture = GetLargeImageLoader(true)->GetImage(nFileKey, nItemKey);
    if (!pPicture) {
        CThumbnailBlobFile* pBlob = m_pDatabase->GetThumbnailsDB()->GetThumbnails(
            CThumbnailsDatabase::GetSizeKind(nWidth, nHeight), true);
        const int64_t nOffset = pBlob ? pBlob->GetFileOffset(pFile) : 0;
        pPicture = Decode(pBlob, nOffset, nWidth, nHeight);
        // A record that no longer decodes is rebuilt.
        if (!pPicture && nOffset > 0)
            pFile->ResetThumbnails(false);
    }

    if (!pPicture) {
        CThumbnailCacheInfo* pRequest = GetRequest(nFileKey, bQueue, nItemKey, bWanted);
        if (ppRequest)
            *ppRequest = pRequest;
        return nullptr;
    }
    // The picture exists, so its request and any pending place are no longer needed.
    DropRequest(pFile->GetKey());
    if (!pCopy)
        return pPicture;
    *pCopy = CopyImage(pPicture);
    return pCopy->get();
}

CVXImage* CThumbnailCache::GetThumbnailImageOrPlaceholder(int nFileKey, int nItemKey, std::unique_ptr<CVXImage>* pCopy,
                                                          int nWidth, int nHeight)
{
    m_uiThread.Check();
    // Queued and marked wanted, so the window is told when the real picture can replace the
    // placeholder.
    if (CVXImage* pPicture = GetThumbnailImage(nFileKey, true, nItemKey, pCopy, true, nullptr, nWidth, nHeight))
        return pPicture;
    CMediaFile* pFile = ResolveThumbnailFile(m_pDatabase, nFileKey);
    CVXImage* pPlaceholder = GetPlaceholderImage(pFile ? GetMediaCategory(pFile) : 0);
    if (!pCopy || !pPlaceholder)
        return pPlaceholder;
    *pCopy = CopyImage(pPlaceholder);
    return pCopy->get();
}

// Names starting with "image:" are looked up as data files; others are taken as paths. An empty
// path falls back to the general placeholder, but a file that fails to load gives null.
std::unique_ptr<CVXImage> CThumbnailCache::LoadPlaceholder(const CWString& strName)
{
    const bool bResource = strName.StartsWith(u"image:", ECase::Insensitive);
    CWString strPath = bResource ? FindDataFile(strName) : strName;
    if (strPath.IsEmpty())
        strPath = FindDataFile(kNoThumbResource);
    std::unique_ptr<CVXImage> spPicture = CreateVXImage();
    if (strPath.IsEmpty() || !spPicture || !spPicture->LoadFile(strPath.View()))
        return nullptr;
    if (IsFramed(spPicture->GetWidth()))
        DrawFrame(*spPicture, 0, 0);
    return spPicture;
}

CVXImage* CThumbnailCache::GetPlaceholderImage(uint32_t nMediaCategory, const CWString& strPicturePath)
{
    m_uiThread.Check();
    const CWString strName = strPicturePath.IsNotEmpty() ? strPicturePath
                                                         : CWString(GetPlaceholderResource(nMediaCategory));
    CScopedLock lock(m_csCache);
    auto& mapPlaceholders = m_spImpl->m_mapPlaceholders;
    // Placeholders are kept by name until Shutdown and are not subject to trimming. A failed load
    // is not remembered, so the next call tries again.
    if (auto* pNode = mapPlaceholders.Find(strName))
        return pNode->m_value.get();
    std::unique_ptr<CVXImage> spPicture = LoadPlaceholder(strName);
    if (!spPicture)
        return nullptr;
    return mapPlaceholders.SetAt(strName, std::move(spPicture))->m_value.get();
}

// Builds a fan of up to five overlapping pictures, or returns the cached one. Missing members are
// requested and the fan is drawn from those at hand; with none at hand a placeholder is returned
// and no fan is cached, so the next call looks again.
CVXImage* CThumbnailCache::GetFannedImage(const CMediaInfoArray& files, int* pnStart, bool bReduce, int nWidth,
                                          int nHeight)
{
    m_uiThread.Check();
    const CMediaInfoArray members = bReduce ? SelectDistinctImages(files, kFanMembers) : files;
    const int nCount = members.GetCount();
    int nStart = pnStart ? *pnStart % std::max(nCount, 1) : 0;
    // The remainder keeps the sign in C++: start -1 with 5 members gives -1, which becomes 4. The
    // maximum with 1 avoids dividing by zero for an empty list.
    if (nStart < 0)
        nStart += std::max(nCount, 1);
    if (pnStart)
        *pnStart = nStart;

    const uint64_t nHash = members.GetHash(false);
    if (CVXImage* pCached = m_imageCache.Find(nHash, eImageKindFanned, nWidth, nHeight))
        return pCached;

    const int nDrawn = std::min(std::max(nCount, 1), kFanMembers);
    // Built from the same values as the Add at the end, so that MarkStale finds this very entry
    // when a missing member completes.
    const uint64_t nCompositeKey = CThumbnailImageCache::MakeKey(nHash, eImageKindFanned, nWidth, nHeight);
    std::vector<std::unique_ptr<CVXImage>> aPictures(static_cast<size_t>(nDrawn));
    bool bAny = false;
    for (int i = 0; i < nDrawn && nCount > 0; ++i) {
        const int nIndex = (nStart + i) % nCount;
        CThumbnailCacheInfo* pRequest = nullptr;
        // Copies are taken because adding a later member to the picture cache may trim an earlier
        // one. The first member alone is moved to the front of the work.
        GetThumbnailImage(members.GetKeyAt(nIndex), true, -1, &aPictures[size_t(i)], i == 0, &pRequest, nWidth,
                          nHeight);
        if (aPictures[size_t(i)]) {
            // Reports the first member that had a picture, which is the one drawn on top.
            if (!bAny && pnStart)
                *pnStart = nIndex;
            bAny = true;
        } else if (pRequest) {
            // Its completion makes this composite stale.
            pRequest->AddFlags(kThumbRequestWanted);
            pRequest->SetCompositeKey(nCompositeKey);
        }
    }
    if (!bAny)
        return GetPlaceholderImage(members.GetMediaTypeMask());

    std::unique_ptr<CVXImage> spCanvas = CreateVXImage();
    const int nCanvasWidth = std::max(nWidth, 0) + kFanMargin;
    const int nCanvasHeight = std::max(nHeight, 0) + kFanMargin;
    if (!spCanvas || !spCanvas->CreateBlank(nCanvasWidth, nCanvasHeight, 0, 0))
        return nullptr;
    // The last member first, so that the first ends on top and opaque.
    for (int j = 0; j < nDrawn; ++j) {
        const int i = nDrawn - 1 - j;
        const CVXImage* pPicture = aPictures[size_t(i)].get();
        if (!pPicture || pPicture->GetWidth() <= 0 || pPicture->GetHeight() <= 0)
            continue;
        double dScale = 1.0;
        // The smaller ratio keeps the whole picture inside the size: 400 x 200 into 100 x 100
        // gives min(0.25, 0.5) = 0.25, so 100 x 50.
        if (nWidth > 0 && nHeight > 0)
            dScale = std::min(double(nWidth) / pPicture->GetWidth(), double(nHeight) / pPicture->GetHeight());
        // With five members the first pass draws member 4 at -50 degrees and opacity 135, and the
        // last draws member 0 upright at 255.
        spCanvas->DrawImageRotated(*pPicture, nCanvasWidth / 2.0, nCanvasHeight / 2.0, dScale, kFanAngles[i],
                                   255 - kFanOpacityStep * (nDrawn - 1 - j));
    }
    spCanvas->TrimToContent();
    return m_imageCache.Add(nHash, eImageKindFanned, std::move(spCanvas), nWidth, nHeight);
}

// Makes the thumbnail on the calling thread, past the pending list and the builder's limits. False
// covers no request, one already attempted and a failed build alike.
bool CThumbnailCache::BuildNow(CMediaFile* pFile, const std::atomic<BOOL>* pStop)
{
    if (!pFile)
        return false;
    // The counted reference keeps the request alive during the build even if the UI thread drops
    // it from the map.
    CRefPtr<CThumbnailCacheInfo> spRequest = GetRequestRef(pFile->GetKey(), false, -1, true);
    if (!spRequest || (spRequest->GetFlags() & kThumbRequestAttempted) || !spRequest->GetFile()->NeedsThumbnails())
        return false;
    CDownloadJob job;
    return spRequest->CreateThumbnail(&job, pStop) != 0;
}

void CThumbnailCache::OnThumbnailDone(CThumbnailCacheInfo* pRequest)
{
    m_uiThread.Check();
    if (!pRequest)
        return;
    const uint64_t nCompositeKey = pRequest->GetCompositeKey();
    // The fan is marked stale before the message is posted, so a repaint in answer to it cannot
    // find the old composite.
    if (nCompositeKey != kNoCompositeKey)
        m_imageCache.MarkStale(nCompositeKey);
    if ((pRequest->GetFlags() & kThumbRequestWanted) && m_hNotifyWindow)
        PostMessage(m_hNotifyWindow, kThumbnailReadyMessage, WPARAM(pRequest->GetItemKey()), 0);
}

void CThumbnailCache::SetFrameMode(int nMode)
{
    m_uiThread.Check();
    if (m_nFrameMode.exchange(nMode) != nMode)
        m_imageCache.Clear();
}

// Empties the cache and detaches it from the builder. New requests and starts are refused
// meanwhile; the flag is cleared at the end, so the cache can be used again.
void CThumbnailCache::Shutdown()
{
    m_uiThread.Check();
    CImpl& impl = *m_spImpl;
    impl.m_bShuttingDown = true;
    // Done before the cache lock is taken, since the builder's lock comes first in the lock order.
    // The exchange makes a second Shutdown skip it unless the builder was used again.
    if (impl.m_bUsedBuilder.exchange(false) && m_pDatabase)
        m_pDatabase->GetThumbnailsDB()->GetBuilder()->UnregisterOwner(this);
    std::unique_ptr<CLargeImageLoader> spLoader;
    {
        CScopedLock lock(m_csCache);
        impl.m_mapRequests.RemoveAll();
        impl.m_aPending.RemoveAll();
        impl.m_mapPendingIndex.RemoveAll();
        impl.m_mapPlaceholders.RemoveAll();
        spLoader = std::move(impl.m_spLoader);
    }
    m_imageCache.Clear();
    // The loader's thread is stopped outside the cache lock.
    spLoader.reset();
    impl.m_bShuttingDown = false;
}

// Creates the loader on first use; with bCreate false the result may be null. The cache owns it
// until Shutdown.
CLargeImageLoader* CThumbnailCache::GetLargeImageLoader(bool bCreate)
{
    m_uiThread.Check();
    CScopedLock lock(m_csCache);
    if (!m_spImpl->m_spLoader && bCreate)
        m_spImpl->m_spLoader = std::make_unique<CLargeImageLoader>(this, m_pDatabase, m_hNotifyWindow);
    return m_spImpl->m_spLoader.get();
}

// Keys come in list order, so the last one is the next to be started.
CDynArray<int> CThumbnailCache::GetPendingKeys()
{
    CDynArray<int> aKeys;
    CScopedLock lock(m_csCache);
    for (const auto& spRequest : m_spImpl->m_aPending)
        aKeys.Add(spRequest->GetFileKey());
    return aKeys;
}

int CThumbnailCache::GetRequestCount()
{
    CScopedLock lock(m_csCache);
    return m_spImpl->m_mapRequests.GetCount();
}

int GetFannedStartSeed()
{
    // Drawn once, at the first call, so every fan seeded from it starts alike for the whole run of
    // the program.
    static const int s_nSeed = [] {
        CRandom random; // seeded from the tick count and the shared counter
        return random.Draw();
    }();
    return s_nSeed;
}
