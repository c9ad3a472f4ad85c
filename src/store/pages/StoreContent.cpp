/*
 * Gathers what a store page shows: the kind of link decides which questions go to the store in the
 * background, and the answers become the page's tracks, its sections and the facts of a temporary
 * catalog record. Load drops the previous page, makes that record and then starts the threads. A
 * thread asks in DoWork, into lists of its own, and posts to the main thread, where ApplyResults
 * hands the lists to the owner before the finished thread is deleted. Page facts are the
 * exception: their thread writes them straight into the record. Threads must therefore be stopped
 * before the record goes.
 */
#include "store/pages/StoreContent.h"

#include <array>

#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/search/SearchTextUtilities.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "store/framework/Store.h"
#include "store/framework/StoreFields.h"
#include "store/pages/StoreEditorialCache.h"
#include "system/threads/SimpleWorker.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/Translation.h"

namespace {

// Read as a number by KeepEachAlbumOnce and used as a search field by KeepArtistAlbums; both take
// a value above a threshold as the sign of a real album record.
constexpr char16_t kNumberOfTracksField[] = u"Store Field: Number Of Tracks";

// An artist's albums without singles, remixes, karaoke and one-track albums, each title once.
void KeepArtistAlbums(CMediaInfoArray& albums)
{
    CWStringArray astrSubTypes;
    for (const char16_t* pszSubType : {u"Karaoke", u"Remix", u"Single"})
        astrSubTypes.Add(pszSubType);
    // The minus before the sub types excludes them. With albums of 1, 2 and 12 tracks and a remix
    // of 5, those of 2 and 12 stay; a record without a track count goes as well.
    albums.FilterBySearch(FieldSearchPrefix(kNumberOfTracksField) + u">1 -" +
                              BuildFieldSearchForValues(u"Media Sub Type", astrSubTypes),
                          -1, nullptr);
    (void)albums.RemoveDuplicates(true, u"Album", 1, -1);
}

// An album page's albums, each once: the panes hand over every record of the album, its
// tracks' too, and the album's own record (the one that knows its track count) stands for it,
// so that its tracks are asked for once.
void KeepEachAlbumOnce(CMediaInfoArray& albums)
{
    CMediaInfoArray ordered(albums.GetDatabase());
    for (const bool bAlbumRecord : {true, false}) {
        for (int i = 0; i < albums.GetCount(); ++i) {
            if ((albums.GetFileAt(i)->GetInt(kNumberOfTracksField) > 0) == bAlbumRecord)
                ordered.CopyEntry(albums, i);
        }
    }
    albums = ordered;
    (void)albums.RemoveDuplicates(true, kStoreFieldAlbumId, 1, -1);
}

constexpr int kSearchCount = 200;
// The top tracks page asks for 100; the home and genre pages show the same question as a section
// of 10.
constexpr int kTopTracksPageCount = 100;
constexpr int kTopTracksSectionCount = 10;
constexpr int kPlaylistCount = 2000;
constexpr int kGenrePlaylistCount = 5;
// Bounds the featured section only; the page's track list gets every playlist that was answered.
constexpr int kFeaturedPlaylists = 20;
constexpr int kRecommendedTracks = 10;
constexpr int kAlbumJobs = 6;
// The kQuery numbers go into VXStoreQuery::type unchanged, so they must agree with what the
// store's RunQuery expects.
constexpr int kQueryKeyword = 1;
constexpr int kQueryGenreTopTracks = 4;
constexpr int kQueryAlbumTracks = 5;
constexpr int kQueryArtistTopTracks = 6;
constexpr int kQueryPlaylist = 7;
constexpr int kQueryGenrePlaylists = 11;
constexpr int kQueryContributorPlaylists = 12;
constexpr int kQueryPurchaseHistory = 15;
constexpr int kSortStoreRanking = 2;
constexpr uint32_t kPageRecordFlags = kSavedStoreTrack;

// Null without a store, or when the store has no database; callers that go on to use the catalog
// itself check for that.
HVDB* CatalogOf(VXStore* pStore)
{
    return pStore ? pStore->GetStoreDatabase(true) : nullptr;
}

// Fixes the present order as the entries' numbers and flags every entry as sorted and sequenced.
// Call it after the last change to the list: a cut or a shuffle afterwards would leave numbers
// that no longer fit.
void MarkRanked(CMediaInfoArray& list)
{
    list.Renumber();
    list.SetInt(u"Sorted", 1);
    list.SetInt(u"Has Sequence", 1);
}

// A question whose answer becomes the page's tracks.
class CTrackListThread : public VXStoreContentInformationThread {
public:
    CTrackListThread(VXStoreContentInformation* pOwner, VXStore* pStore, int nType, const CWString& strText, int nCount,
                     int nSort)
        : VXStoreContentInformationThread(pOwner, pStore),
          m_list(CatalogOf(pStore)),
          m_nType(nType),
          m_strText(strText),
          m_nCount(nCount),
          m_nSort(nSort)
    {
    }
    // The running DoWork writes m_list, so the thread has to end before the members are destroyed.
    ~CTrackListThread() override { Stop(); }

protected:
    void DoWork() override
    {
        (void)Ask(m_nType, m_strText, m_nCount, m_nSort, m_list);
        // Only a ranked answer has an order worth numbering; searches, playlists and the purchase
        // history pass sort 0 and stay as they came.
        if (m_nSort == kSortStoreRanking)
            MarkRanked(m_list);
    }
    // Runs on the main thread once DoWork is over, so m_list needs no lock.
    void ApplyResults() override { Owner()->Tracks().CopyRange(m_list, 0, kRangeToEnd); }

    // Protected because the derived threads cut, number or shuffle it before handing it on.
    CMediaInfoArray m_list;

private:
    int m_nType;
    CWString m_strText;
    int m_nCount;
    int m_nSort;
};

class VXStoreSearchContentInformationThread final : public CTrackListThread {
public:
    VXStoreSearchContentInformationThread(VXStoreContentInformation* pOwner, VXStore* pStore, const CWString& strText)
        : CTrackListThread(pOwner, pStore, kQueryKeyword, strText, kSearchCount, 0)
    {
    }
    // Stopped here, so that the thread never runs a body whose object is going.
    ~VXStoreSearchContentInformationThread() override { Stop(); }
};

class VXStoreTopTracksContentInformationThread final : public CTrackListThread {
public:
    VXStoreTopTracksContentInformationThread(VXStoreContentInformation* pOwner, VXStore* pStore,
                                             const CWString& strGenre, int nCount)
        : CTrackListThread(pOwner, pStore, kQueryGenreTopTracks, strGenre, nCount, kSortStoreRanking)
    {
    }
    // Stopped here, so that the thread never runs a body whose object is going.
    ~VXStoreTopTracksContentInformationThread() override { Stop(); }
};

class VXStorePlaylistContentInformationThread final : public CTrackListThread {
public:
    VXStorePlaylistContentInformationThread(VXStoreContentInformation* pOwner, VXStore* pStore, const CWString& strId)
        : CTrackListThread(pOwner, pStore, kQueryPlaylist, strId, kPlaylistCount, 0)
    {
    }
    // Stopped here, so that the thread never runs a body whose object is going.
    ~VXStorePlaylistContentInformationThread() override { Stop(); }
};

class VXStorePurchaseHistoryContentInformationThread final : public CTrackListThread {
public:
    // The purchase history needs neither text nor count: the query type alone says what is asked.
    VXStorePurchaseHistoryContentInformationThread(VXStoreContentInformation* pOwner, VXStore* pStore)
        : CTrackListThread(pOwner, pStore, kQueryPurchaseHistory, CWString(), 0, 0)
    {
    }
    // Stopped here, so that the thread never runs a body whose object is going.
    ~VXStorePurchaseHistoryContentInformationThread() override { Stop(); }
};

// An artist's top tracks go to the recommended section, not to the page's tracks, which come from
// the artist's albums.
class VXStoreArtistTopTracksContentInformationThread final : public CTrackListThread {
public:
    VXStoreArtistTopTracksContentInformationThread(VXStoreContentInformation* pOwner, VXStore* pStore,
                                                   const CWString& strArtistId)
        : CTrackListThread(pOwner, pStore, kQueryArtistTopTracks, strArtistId, kRecommendedTracks, kSortStoreRanking)
    {
    }
    ~VXStoreArtistTopTracksContentInformationThread() override { Stop(); }

protected:
    void DoWork() override
    {
        CTrackListThread::DoWork();
        // The count in the query is only a request, so an answer longer than ten is cut here. The
        // base has numbered the list already; it is numbered again after the cut.
        m_list.Truncate(kRecommendedTracks);
        MarkRanked(m_list);
    }
    void ApplyResults() override { Owner()->SetSectionList(eSectionRecommendedTracks, m_list); }
};

class VXStorePlaylistsContentInformationThread final : public CTrackListThread {
public:
    // Without a contributor the question is the genre one, with the genre as its text; with a
    // contributor and no genre it is the contributor's, with that name as its text. With neither,
    // the genre question goes out with an empty text.
    VXStorePlaylistsContentInformationThread(VXStoreContentInformation* pOwner, VXStore* pStore,
                                             const CWString& strGenre, const CWString& strContributor, int nCount)
        : CTrackListThread(pOwner, pStore, strContributor.IsEmpty() ? kQueryGenrePlaylists : kQueryContributorPlaylists,
                           strGenre.IsEmpty() ? strContributor : strGenre, nCount, 0)
    {
    }
    ~VXStorePlaylistsContentInformationThread() override { Stop(); }

protected:
    void ApplyResults() override
    {
        // The order matters: the page gets the whole list as answered, and only then is the
        // thread's own list shuffled and cut for the featured section. Of 50 playlists the page
        // gets 50 and the section 20; the genre page asks for 5, so there the cut normally removes
        // nothing.
        Owner()->Tracks().CopyRange(m_list, 0, kRangeToEnd);
        m_list.Shuffle(u"Artist");
        m_list.Truncate(kFeaturedPlaylists);
        Owner()->SetSectionList(eSectionFeaturedPlaylists, m_list);
    }
};

// Album or artist facts into the page record; nothing to hand over.
class CPageRecordThread : public VXStoreContentInformationThread {
public:
    // The record is looked up here, while the owner is starting its threads, and kept as a bare
    // pointer. That holds because Load and the owner's destructor stop the threads before they
    // remove the record.
    CPageRecordThread(VXStoreContentInformation* pOwner, VXStore* pStore, int nKind, const CWString& strId)
        : VXStoreContentInformationThread(pOwner, pStore),
          m_nKind(nKind),
          m_strId(strId),
          m_pRecord(pOwner->GetPageRecord())
    {
    }
    ~CPageRecordThread() override { Stop(); }

protected:
    void DoWork() override
    {
        // Null when the catalog could not make a page record; the thread then finishes without
        // asking.
        if (m_pRecord)
            (void)Store()->FillPageRecord(m_nKind, m_strId, m_pRecord);
    }
    // FillPageRecord has already written into the record; finishing still notifies the listener,
    // which is how the page learns of the new facts.
    void ApplyResults() override {}

private:
    int m_nKind;
    CWString m_strId;
    CMediaFile* m_pRecord;
};

// FillPageRecord takes 1 for an album and 0 for an artist, the reverse of the kinds that
// GetImageURL is given in StartThreadsFor.
class VXStoreAlbumInfoContentInformationThread final : public CPageRecordThread {
public:
    VXStoreAlbumInfoContentInformationThread(VXStoreContentInformation* pOwner, VXStore* pStore,
                                             const CWString& strAlbumId)
        : CPageRecordThread(pOwner, pStore, 1, strAlbumId)
    {
    }
    // Stopped here, so that the thread never runs a body whose object is going.
    ~VXStoreAlbumInfoContentInformationThread() override { Stop(); }
};

class VXStoreArtistInfoContentInformationThread final : public CPageRecordThread {
public:
    VXStoreArtistInfoContentInformationThread(VXStoreContentInformation* pOwner, VXStore* pStore,
                                              const CWString& strArtistId)
        : CPageRecordThread(pOwner, pStore, 0, strArtistId)
    {
    }
    // Stopped here, so that the thread never runs a body whose object is going.
    ~VXStoreArtistInfoContentInformationThread() override { Stop(); }
};

// The tracks of every album of the page, up to six albums at once; a partial result shows the
// albums collected so far.
class VXStoreAlbumFilesContentInformationThread final : public VXStoreContentInformationThread {
public:
    VXStoreAlbumFilesContentInformationThread(VXStoreContentInformation* pOwner, VXStore* pStore,
                                              const CMediaInfoArray& albums)
        : VXStoreContentInformationThread(pOwner, pStore), m_albums(albums), m_collected(CatalogOf(pStore))
    {
        // Newest album first: its tracks are asked for first.
        CSortInfo sort(m_albums.GetDatabase());
        // Sorts this thread's copy; the owner's m_albums keeps its order, which the artist page's
        // fallback picture depends on.
        sort.AddFieldColumn(u"Date", true);
        m_albums.Sort(sort);
    }
    ~VXStoreAlbumFilesContentInformationThread() override { Stop(); }

    // IsLoaded compares this exact text to recognise the thread, so the two must change together.
    CWString GetName() const override { return u"VXStoreAlbumFilesContentInformationThread"; }

protected:
    void DoWork() override
    {
        const int nAlbums = m_albums.GetCount();
        const auto fnJob = [this](int i) {
            // After a stop the remaining jobs return at once, so the worker runs out quickly
            // instead of asking for each album still waiting.
            if (IsStopRequested())
                return;
            // Asks the main thread to show what is collected before this job adds its own album.
            // The first job has nothing to show yet, and the last albums are covered by the
            // finishing message.
            if (i > 0)
                (void)CThreadNotificationWindow::Post(this, kPartial, 0);
            CMediaInfoArray tracks(CatalogOf(Store()));
            (void)Ask(kQueryAlbumTracks, CWString(), 0, 0, tracks, m_albums.GetFileAt(i));
            // Taken after the query, so that up to six questions run side by side and only the
            // appending waits. Albums therefore land in the order their answers arrive: the newest
            // is asked for first but need not come first.
            const std::lock_guard lock(m_lock);
            m_collected.Append(tracks);
        };
        // A single album is asked for on this thread, without starting a worker; its index is 0,
        // so no partial result is posted either.
        if (nAlbums == 1) {
            fnJob(0);
            return;
        }
        // One job thread per album up to the limit: 3 albums get 3, 10 albums get 6. Run is given
        // the last index into m_albums, not the number of albums.
        CSimpleWorker worker(std::min(nAlbums, kAlbumJobs));
        worker.Run(fnJob, nAlbums - 1);
    }
    void ApplyResults() override
    {
        // A partial result is applied while jobs are still appending to m_collected, hence the
        // lock on the main thread too.
        const std::lock_guard lock(m_lock);
        Owner()->Tracks().CopyRange(m_collected, 0, kRangeToEnd);
    }

private:
    CMediaInfoArray m_albums;
    std::mutex m_lock;
    CMediaInfoArray m_collected;
};

// Sections of the store's editorial cache, asked for by name on the content thread.
class CEditorialThread : public VXStoreContentInformationThread {
public:
    // The cache is fetched once, at construction, and only read from in DoWork. Without a store it
    // is null and every section stays empty.
    CEditorialThread(VXStoreContentInformation* pOwner, VXStore* pStore, const CWString& strGenre)
        : VXStoreContentInformationThread(pOwner, pStore),
          m_pCache(pStore ? GetStoreEditorialCache(*pStore, true) : nullptr),
          m_strGenre(strGenre)
    {
    }
    ~CEditorialThread() override { Stop(); }

protected:
    void Fetch(const CWString& strName, CMediaInfoArray& list)
    {
        // Checked before each section, so a thread with several to fetch stops between two of
        // them; the cancel word lets the cache see a stop during one.
        if (m_pCache && !IsStopRequested())
            (void)m_pCache->GetSection(list, strName, m_strGenre, CancelWord());
    }

private:
    VXStoreEditorialCache* m_pCache;
    CWString m_strGenre;
};

class VXStoreAlbumSectionsContentInformationThread final : public CEditorialThread {
public:
    VXStoreAlbumSectionsContentInformationThread(VXStoreContentInformation* pOwner, VXStore* pStore,
                                                 const CWString& strGenre)
        : CEditorialThread(pOwner, pStore, strGenre),
          m_aLists{CMediaInfoArray(CatalogOf(pStore)), CMediaInfoArray(CatalogOf(pStore)),
                   CMediaInfoArray(CatalogOf(pStore)), CMediaInfoArray(CatalogOf(pStore))}
    {
    }
    ~VXStoreAlbumSectionsContentInformationThread() override { Stop(); }

protected:
    void DoWork() override
    {
        for (size_t i = 0; i < kSections.size(); ++i)
            Fetch(kSections[i].pszName, m_aLists[i]);
    }
    void ApplyResults() override
    {
        // A section that was not found or is empty is stored as an empty list, replacing whatever
        // stood under its key.
        for (size_t i = 0; i < kSections.size(); ++i)
            Owner()->SetSectionList(kSections[i].nSection, m_aLists[i]);
    }

private:
    struct SSection {
        const char16_t* pszName;
        int nSection;
    };
    // The index ties a section's name, its key and its list in m_aLists together. Adding one means
    // changing both array sizes and the list of initialisers in the constructor.
    static constexpr std::array<SSection, 4> kSections = {{{kEditorialPopularAlbums, eSectionPopularAlbums},
                                                           {kEditorialNewReleases, eSectionNewReleases},
                                                           {kEditorialFeaturedAlbums, eSectionFeaturedAlbums},
                                                           {kEditorialFeaturedArtists, eSectionFeaturedArtists}}};
    std::array<CMediaInfoArray, 4> m_aLists;
};

class VXStoreVideoSectionsContentInformationThread final : public CEditorialThread {
public:
    VXStoreVideoSectionsContentInformationThread(VXStoreContentInformation* pOwner, VXStore* pStore,
                                                 const CWString& strGenre, bool bToTracks)
        : CEditorialThread(pOwner, pStore, strGenre),
          m_popular(CatalogOf(pStore)),
          m_featured(CatalogOf(pStore)),
          m_bToTracks(bToTracks)
    {
    }
    ~VXStoreVideoSectionsContentInformationThread() override { Stop(); }

protected:
    void DoWork() override
    {
        Fetch(kEditorialPopularVideos, m_popular);
        Fetch(kEditorialFeaturedVideos, m_featured);
    }
    void ApplyResults() override
    {
        Owner()->SetSectionList(eSectionPopularVideos, m_popular);
        Owner()->SetSectionList(eSectionFeaturedVideos, m_featured);
        // Set for the "All Videos" page, whose track list is made of the popular videos; on the
        // home and genre pages the videos are sections only.
        if (m_bToTracks)
            Owner()->Tracks().CopyRange(m_popular, 0, kRangeToEnd);
    }

private:
    CMediaInfoArray m_popular;
    CMediaInfoArray m_featured;
    bool m_bToTracks;
};

// An editorial section by its name: its albums' tracks are the page's, fetched afterwards.
class VXStoreEditorialContentInformationThread final : public CEditorialThread {
public:
    VXStoreEditorialContentInformationThread(VXStoreContentInformation* pOwner, VXStore* pStore,
                                             const CWString& strName, const CWString& strGenre)
        : CEditorialThread(pOwner, pStore, strGenre), m_strName(strName), m_list(CatalogOf(pStore))
    {
    }
    ~VXStoreEditorialContentInformationThread() override { Stop(); }

protected:
    void DoWork() override { Fetch(m_strName, m_list); }
    void ApplyResults() override
    {
        // The follow-up thread joins the owner's list before this one is taken off it, so the list
        // does not run empty in between. The new thread copies m_list, which goes with this
        // object.
        if (m_list.GetCount() > 0)
            Owner()->AddThread(std::make_unique<VXStoreAlbumFilesContentInformationThread>(Owner(), Store(), m_list));
    }

private:
    CWString m_strName;
    CMediaInfoArray m_list;
};

} // namespace

// ---- VXStoreContentInformationThread

VXStoreContentInformationThread::VXStoreContentInformationThread(VXStoreContentInformation* pOwner, VXStore* pStore)
    : m_pOwner(pOwner), m_pStore(pStore)
{
}

// Does not stop the thread: by now the derived part with DoWork and its lists is gone. Each
// derived class has to call Stop in its own destructor.
VXStoreContentInformationThread::~VXStoreContentInformationThread() = default;

// Kept apart from the constructor, because the new thread calls the virtual DoWork and the derived
// object must be complete by then.
void VXStoreContentInformationThread::Begin()
{
    (void)Start(THREAD_PRIORITY_BELOW_NORMAL);
}

void VXStoreContentInformationThread::SetStopFlag(BOOL bStop)
{
    // The flag is mirrored in the cancel word, whose address a running query holds, so a stop also
    // reaches a question already under way.
    CThread::SetStopFlag(bStop);
    m_nCancelWord.store(bStop ? 1 : 0);
}

int VXStoreContentInformationThread::Thread()
{
    DoWork();
    // A stopped thread reports nothing, since its owner is dropping it along with the page it
    // worked for.
    if (!IsStopRequested())
        (void)CThreadNotificationWindow::Post(this, kFinished, 0);
    return 1;
}

void VXStoreContentInformationThread::ProcessMainThreadMessage(int nCode, LPARAM)
{
    // Checked again here: the stop may have come after the message was posted, and the results
    // would then belong to a page that has been left.
    if (IsStopRequested())
        return;
    // The results are handed over before OnThreadFinished, which destroys this object; nothing may
    // touch a member after that call. A partial result keeps the thread and only redraws.
    if (nCode == kFinished) {
        ApplyResults();
        m_pOwner->OnThreadFinished(this); // deletes this
    } else if (nCode == kPartial) {
        ApplyResults();
        m_pOwner->NotifyListener();
    }
}

// Called on the content thread. It blocks until the store has answered into the list or the cancel
// word ends it; the callers ignore the result and show whatever the list holds.
int VXStoreContentInformationThread::Ask(int nType, const CWString& strText, int nMaxCount, int nSort,
                                         CMediaInfoArray& list, CMediaFile* pFile)
{
    VXStoreQuery query;
    query.text = strText;
    query.cancelWord = &m_nCancelWord;
    query.file = pFile;
    query.type = nType;
    query.maxCount = nMaxCount;
    query.sort = nSort;
    return m_pStore->RunQuery(query, list);
}

// ---- VXStoreContentInformation

VXStoreContentInformation::VXStoreContentInformation(VXStore* pStore, IStoreContentListener* pListener)
    : m_pStore(pStore), m_albums(CatalogOf(pStore)), m_pListener(pListener), m_tracks(CatalogOf(pStore))
{
}

VXStoreContentInformation::~VXStoreContentInformation()
{
    // Threads first: they write into the page record and refer back to this object.
    StopThreads();
    RemovePageRecord();
}

void VXStoreContentInformation::AddThread(std::unique_ptr<VXStoreContentInformationThread> spThread)
{
    // The plain pointer is taken before the move empties spThread. The thread is in the list
    // before it begins, so that OnThreadFinished can find it there.
    VXStoreContentInformationThread* pThread = spThread.get();
    m_aThreads.push_back(std::move(spThread));
    pThread->Begin();
}

int VXStoreContentInformation::Load(const VXStoreLink& link)
{
    // The old threads must end before anything below is cleared, because one of them may still be
    // writing into the old page record.
    StopThreads();
    m_link = link;
    m_albums.Clear();
    if (link.fileKeys.IsNotEmpty())
        (void)m_albums.LoadListFromText(link.fileKeys);
    // The render count, pictures, tracks and sections belong to the old page; left in place they
    // would show under the new link until its own answers arrive.
    m_nRenderPass = 0;
    m_mapImages.clear();
    m_tracks.Clear();
    m_mapSections.clear();
    RemovePageRecord();
    if (HVDB* pCatalog = CatalogOf(m_pStore)) {
        // The catalog is shared with content threads and the update check, so the record is
        // created under its lock. Only the key is kept; if no record can be made it stays -1 and
        // GetPageRecord gives null.
        CScopedLock lock(pCatalog->GetLock());
        if (CMediaFile* pRecord = pCatalog->GetFileMap()->CreateFile(kSourceLibrary, kPageRecordFlags))
            m_nPageRecord = pRecord->GetKey();
    }
    m_drawInfo.RemoveAll();
    CWString strTitle;
    // Comes after the record and m_albums are ready: the page record threads look the record up
    // when they are made, and the album thread copies the list.
    StartThreadsFor(link, strTitle);
    m_strTitle = m_pStore->GetStoreName() + u": " + strTitle;
    // The first notice goes out with the title and pictures set and the questions still running,
    // so the page can appear before its content.
    NotifyListener();
    return 1;
}

void VXStoreContentInformation::StartThreadsFor(const VXStoreLink& link, CWString& strTitle)
{
    VXStore* pStore = m_pStore;
    switch (link.kind) {
    case kStoreLinkKindAlbum:
        // Must precede the album thread, which copies m_albums; otherwise an album's tracks would
        // be asked for once per record handed over.
        KeepEachAlbumOnce(m_albums);
        strTitle = CWString::FormatNew(Translate(u"Album: %s").GetString(), link.albumName.GetString());
        AddThread(std::make_unique<VXStoreAlbumInfoContentInformationThread>(this, pStore, link.albumId));
        if (m_albums.GetCount() > 0)
            AddThread(std::make_unique<VXStoreAlbumFilesContentInformationThread>(this, pStore, m_albums));
        {
            CWString strImage;
            // GetImageURL takes 0 for an album and 1 for an artist.
            SetImageURL(kStoreImageAlbum, pStore->GetImageURL(strImage, 0, link.albumId));
        }
        break;
    case kStoreLinkKindArtist: {
        KeepArtistAlbums(m_albums);
        strTitle = CWString::FormatNew(Translate(u"Artist: %s").GetString(), link.artistName.GetString());
        CWString strWeb;
        link.GetWebURL(strWeb);
        // An artist with a web address gets no questions at all, so the page counts as loaded at
        // once; its pictures are still set below.
        if (strWeb.IsEmpty()) {
            AddThread(std::make_unique<VXStoreArtistInfoContentInformationThread>(this, pStore, link.artistId));
            AddThread(std::make_unique<VXStoreArtistTopTracksContentInformationThread>(this, pStore, link.artistId));
            if (m_albums.GetCount() > 0)
                AddThread(std::make_unique<VXStoreAlbumFilesContentInformationThread>(this, pStore, m_albums));
        }
        CWString strImage;
        SetImageURL(kStoreImageArtist, pStore->GetImageURL(strImage, 1, link.artistId));
        // The cover of the first album that survived the filter stands in for a missing artist
        // picture, and the packaged image for a missing album or album id.
        CMediaFile* pFirst = m_albums.GetCount() > 0 ? m_albums.GetFileAt(0) : nullptr;
        const CWString strAlbumId = pFirst ? pFirst->GetString(kStoreFieldAlbumId) : CWString();
        SetImageURL(kStoreImageArtistFallback, strAlbumId.IsNotEmpty() ? pStore->GetImageURL(strImage, 0, strAlbumId)
                                                                       : CWString(u"Images/NoArtistImage.png"));
        break;
    }
    case kStoreLinkSearch:
        strTitle = CWString::FormatNew(Translate(u"Search: %s").GetString(), link.text.GetString());
        AddThread(std::make_unique<VXStoreSearchContentInformationThread>(this, pStore, link.text));
        break;
    case kStoreLinkWebPage:
        strTitle = Translate(u"Webpage");
        break;
    case 7:
        strTitle = link.text.IsNotEmpty()
                       ? CWString::FormatNew(Translate(u"Top %s Tracks").GetString(), link.genre.GetString())
                       : Translate(u"Top Tracks");
        AddThread(
            std::make_unique<VXStoreTopTracksContentInformationThread>(this, pStore, link.genre, kTopTracksPageCount));
        break;
    case 8:
        strTitle = link.text.IsNotEmpty()
                       ? CWString::FormatNew(Translate(u"%s Playlists").GetString(), link.genre.GetString())
                       : Translate(u"All Playlists");
        AddThread(std::make_unique<VXStorePlaylistsContentInformationThread>(this, pStore, link.genre, link.artistName,
                                                                             kPlaylistCount));
        break;
    case 9:
        strTitle = Translate(u"Playlist");
        AddThread(std::make_unique<VXStorePlaylistContentInformationThread>(this, pStore, link.text));
        break;
    case 10:
        strTitle = Translate(u"All Videos");
        AddThread(std::make_unique<VXStoreVideoSectionsContentInformationThread>(this, pStore, link.genre, true));
        break;
    // Only the history page asks the store something; other account pages start no thread and are
    // loaded immediately.
    case kStoreLinkAccount:
        strTitle = Translate(u"Account");
        if (link.page == kStoreLinkPageHistory)
            AddThread(std::make_unique<VXStorePurchaseHistoryContentInformationThread>(this, pStore));
        break;
    case kStoreLinkKindGenre:
        strTitle = CWString::FormatNew(Translate(u"Genre: %s").GetString(), link.genre.GetString());
        AddThread(std::make_unique<VXStoreAlbumSectionsContentInformationThread>(this, pStore, link.genre));
        // The empty genre is deliberate in its effect: a genre page shows the videos of the whole
        // store, while its albums, top tracks and playlists are asked for by genre.
        AddThread(std::make_unique<VXStoreVideoSectionsContentInformationThread>(this, pStore, CWString(), false));
        AddThread(std::make_unique<VXStoreTopTracksContentInformationThread>(this, pStore, link.genre,
                                                                             kTopTracksSectionCount));
        AddThread(std::make_unique<VXStorePlaylistsContentInformationThread>(this, pStore, link.genre, CWString(),
                                                                             kGenrePlaylistCount));
        break;
    // Only the named section is asked for here; its albums' tracks follow in a second thread,
    // started when the section has arrived.
    case 12:
        strTitle = Translate(u"All Editorial");
        AddThread(std::make_unique<VXStoreEditorialContentInformationThread>(this, pStore, link.text, link.genre));
        break;
    default:
        strTitle = Translate(u"Home");
        AddThread(std::make_unique<VXStoreAlbumSectionsContentInformationThread>(this, pStore, CWString()));
        AddThread(std::make_unique<VXStoreVideoSectionsContentInformationThread>(this, pStore, CWString(), false));
        AddThread(std::make_unique<VXStoreTopTracksContentInformationThread>(this, pStore, link.genre,
                                                                             kTopTracksSectionCount));
        break;
    }
}

// A page counts as loaded while its album tracks are still coming in, since they are shown piece
// by piece. With the album facts and album tracks both running it is not loaded; once the facts
// are in, it is.
bool VXStoreContentInformation::IsLoaded() const
{
    return m_aThreads.empty() ||
           (m_aThreads.size() == 1 && m_aThreads[0]->GetName() == u"VXStoreAlbumFilesContentInformationThread");
}

void VXStoreContentInformation::StopThreads()
{
    // All are told to stop before the first is destroyed. Each destructor waits for its thread, so
    // flagging them one at a time would add the waits up.
    for (auto& spThread : m_aThreads)
        spThread->SetStopFlag(TRUE);
    m_aThreads.clear();
}

void VXStoreContentInformation::OnThreadFinished(VXStoreContentInformationThread* pThread)
{
    // Walks from the back, so an erase does not shift entries still to be visited. The erase
    // destroys the thread, and pThread serves only for comparison.
    for (size_t i = m_aThreads.size(); i-- > 0;) {
        if (m_aThreads[i].get() == pThread)
            m_aThreads.erase(m_aThreads.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Sent after the removal, so that a listener asking IsLoaded no longer counts this thread.
    NotifyListener();
}

void VXStoreContentInformation::NotifyListener()
{
    if (m_pListener)
        m_pListener->OnContentChanged(this);
}

// The list stays owned by the map; the pointer is good until SetSectionList replaces that section
// or Load clears them all.
CMediaInfoArray* VXStoreContentInformation::GetSectionList(int nKey) const
{
    const auto it = m_mapSections.find(nKey);
    return it == m_mapSections.end() ? nullptr : it->second.get();
}

int VXStoreContentInformation::GetSectionCount(int nKey) const
{
    // 0 both for a section that has not arrived and for one that arrived empty; GetSectionList
    // tells them apart.
    const CMediaInfoArray* pList = GetSectionList(nKey);
    return pList ? pList->GetCount() : 0;
}

void VXStoreContentInformation::SetSectionList(int nKey, const CMediaInfoArray& list)
{
    // Stores a copy, so a thread's list may go with the thread; the section's previous list is
    // freed.
    m_mapSections[nKey] = std::make_unique<CMediaInfoArray>(list);
}

void VXStoreContentInformation::SetImageURL(int nKey, const CWString& strUrl)
{
    // An empty address removes the entry, so a picture that has gone does not keep its old
    // address.
    if (strUrl.IsEmpty())
        m_mapImages.erase(nKey);
    else
        m_mapImages[nKey] = strUrl;
}

CWString VXStoreContentInformation::GetPageImageURL(int nKey) const
{
    const auto it = m_mapImages.find(nKey);
    return it == m_mapImages.end() ? CWString() : it->second;
}

CMediaFile* VXStoreContentInformation::GetPageRecord() const
{
    // Looks the record up by its key on every call instead of keeping a pointer. Null before the
    // first Load, after RemovePageRecord, and without a catalog.
    HVDB* pCatalog = m_nPageRecord >= 0 ? CatalogOf(m_pStore) : nullptr;
    return pCatalog ? pCatalog->GetFileMap()->GetFile(m_nPageRecord) : nullptr;
}

CWString VXStoreContentInformation::GetPageRecordText(const CWString& strField) const
{
    CMediaFile* pRecord = GetPageRecord();
    return pRecord ? pRecord->GetString(strField) : CWString();
}

void VXStoreContentInformation::RemovePageRecord()
{
    CMediaFile* pRecord = GetPageRecord();
    if (pRecord)
        (void)pRecord->GetDatabase()->GetMFDB()->RemoveFileAbsolute(pRecord, kRemoveFromLibrary, false);
    // Reset even when no record was found, so that a second call, such as the destructor's after a
    // Load, does not go after the old key.
    m_nPageRecord = -1;
}

void VXStoreContentInformation::FillRecommendedTracks()
{
    // Waits until every thread is gone, because both the recommended section and the tracks used
    // to fill it may still be on their way.
    if (!m_aThreads.empty())
        return;
    CMediaInfoArray list(CatalogOf(m_pStore));
    if (const CMediaInfoArray* pSection = GetSectionList(eSectionRecommendedTracks))
        list = *pSection;
    // A section of ten is left alone, so later calls do not reshuffle it. With 4 recommended and
    // 30 page tracks, the 34 are shuffled together and cut to 10, so the original 4 have no
    // reserved place.
    if (list.GetCount() < kRecommendedTracks) {
        list.Append(m_tracks);
        list.Shuffle(u"Album");
        list.Truncate(kRecommendedTracks);
        SetSectionList(eSectionRecommendedTracks, list);
    }
}
