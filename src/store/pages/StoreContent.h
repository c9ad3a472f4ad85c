#pragma once
// VXStoreContentInformation: everything one store page shows (title, track list, albums,
// editorial sections, images, the page record with a review or biography), gathered by content
// threads that each ask the store one question on a worker thread and hand the answer to the
// UI thread, which keeps it here and tells the page's listener.
// VXStoreContentInformationThread: the base of those threads. Its cancel word mirrors the stop
// request and travels with every query, so a store abandons a request the page no longer needs.
// Rulings:
// - A content keeps a listener; the navigator re-points a cached content at the view that shows
//   it (SetListener), so a closed view is never told.
// - The page record is a temporary record of the store's database; the next load and the
//   destructor remove it, so none piles up.
// Thread: the UI thread, except DoWork, which runs on the content thread.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "app/core/Tools.h"
#include "core/PropertyObject.h"
#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "store/framework/StoreLink.h"
#include "system/threads/Thread.h"

class CMediaFile;
class VXStore;
class VXStoreContentInformation;

enum EStoreSection : int {
    eSectionPopularAlbums = 0,
    eSectionNewReleases = 1,
    eSectionFeaturedAlbums = 2,
    eSectionFeaturedPlaylists = 3,
    eSectionFeaturedArtists = 4,
    eSectionPopularVideos = 5,
    eSectionFeaturedVideos = 6,
    eSectionRecommendedTracks = 7,
};

inline constexpr int kStoreImageArtist = 0;
inline constexpr int kStoreImageArtistFallback = 1;
inline constexpr int kStoreImageAlbum = 2;

class IStoreContentListener {
public:
    virtual ~IStoreContentListener() = default;
    virtual void OnContentChanged(VXStoreContentInformation* pContent) = 0;
    // The links the store's header shows for the page the listener shows, appended.
    virtual void GetHeaderLinks(std::vector<SStoreHeaderLink>& /*aLinks*/) {}
};

class VXStoreContentInformationThread : public CThread {
public:
    VXStoreContentInformationThread(VXStoreContentInformation* pOwner, VXStore* pStore);
    ~VXStoreContentInformationThread() override;

    virtual CWString GetName() const { return CWString(); }
    void SetStopFlag(BOOL bStop = TRUE) override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;
    // Starts the body below normal priority.
    void Begin();

protected:
    static constexpr int kFinished = 1;
    static constexpr int kPartial = 2;

    // The worker thread's question.
    virtual void DoWork() = 0;
    // The UI thread's transfer of the answer into the owner.
    virtual void ApplyResults() = 0;
    int Thread() override;
    // A store query carrying the cancel word; its answer goes into the list.
    int Ask(int nType, const CWString& strText, int nMaxCount, int nSort, CMediaInfoArray& list,
            CMediaFile* pFile = nullptr);
    VXStoreContentInformation* Owner() const { return m_pOwner; }
    VXStore* Store() const { return m_pStore; }
    const std::atomic<int>* CancelWord() const { return &m_nCancelWord; }

private:
    VXStoreContentInformation* m_pOwner;
    VXStore* m_pStore;
    std::atomic<int> m_nCancelWord{0};
};

class VXStoreContentInformation {
public:
    VXStoreContentInformation(VXStore* pStore, IStoreContentListener* pListener);
    virtual ~VXStoreContentInformation();
    VXStoreContentInformation(const VXStoreContentInformation&) = delete;
    VXStoreContentInformation& operator=(const VXStoreContentInformation&) = delete;

    // The page's token resolver (store/pages/StoreTemplate.h): per render pass.
    virtual void ResolveToken(const CWString& strToken, CWString& strReplacement);

    int Load(const VXStoreLink& link);
    // True with no thread left, or only the album-files thread.
    bool IsLoaded() const;
    void StopThreads();
    void OnThreadFinished(VXStoreContentInformationThread* pThread);
    void NotifyListener();
    void AddThread(std::unique_ptr<VXStoreContentInformationThread> spThread);
    bool HasThreads() const { return !m_aThreads.empty(); }

    CMediaInfoArray* GetSectionList(int nKey) const;
    int GetSectionCount(int nKey) const;
    void SetSectionList(int nKey, const CMediaInfoArray& list);
    void SetImageURL(int nKey, const CWString& strUrl);
    CWString GetPageImageURL(int nKey) const;
    CWString GetPageRecordText(const CWString& strField) const;
    CMediaFile* GetPageRecord() const;
    // Section 7 filled to 10 entries from the page's tracks, shuffled by album.
    void FillRecommendedTracks();

    const VXStoreLink& GetLink() const { return m_link; }
    VXStore* GetStore() const { return m_pStore; }
    IStoreContentListener* GetListener() const { return m_pListener; }
    void SetListener(IStoreContentListener* pListener) { m_pListener = pListener; }
    const CWString& GetTitle() const { return m_strTitle; }
    const CWString& GetThemeName() const { return m_strThemeName; }
    void SetThemeName(const CWString& strTheme) { m_strThemeName = strTheme; }
    CMediaInfoArray& Tracks() { return m_tracks; }
    CMediaInfoArray& Albums() { return m_albums; }
    CPropertyObject& DrawInfo() { return m_drawInfo; }
    int GetRenderPass() const { return m_nRenderPass; }
    void SetRenderPass(int nPass) { m_nRenderPass = nPass; }

private:
    void RemovePageRecord();
    void StartThreadsFor(const VXStoreLink& link, CWString& strTitle);

    VXStoreLink m_link;
    CWString m_strThemeName;
    VXStore* m_pStore;
    CMediaInfoArray m_albums;
    IStoreContentListener* m_pListener;
    std::vector<std::unique_ptr<VXStoreContentInformationThread>> m_aThreads;
    int m_nRenderPass = 0;
    CWString m_strTitle;
    CMediaInfoArray m_tracks;
    std::map<int, CWString> m_mapImages;
    int m_nPageRecord = -1;
    std::map<int, std::unique_ptr<CMediaInfoArray>> m_mapSections;
    CPropertyObject m_drawInfo;
};
