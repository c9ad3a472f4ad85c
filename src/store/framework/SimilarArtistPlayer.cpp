/*
 * Builds and plays a shuffled track list for one artist, alone or mixed with related ones.
 * PlayArtist stays on the calling thread and pumps messages while Build works on a second thread;
 * Build picks a first track, gathers an id-to-depth map, turns the depths into track shares and
 * lets a VXStoreSpiderJob fetch them. One cancel flag, held by reference, links the busy display,
 * the store queries, the walk and the workers. Store queries run without the library lock, which
 * is taken afterwards to filter, shuffle or remove records.
 */
#include "store/framework/SimilarArtistPlayer.h"

#include <algorithm>
#include <thread>

#include "core/Clock.h"
#include "core/Random.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchTextUtilities.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "store/framework/Store.h"
#include "store/framework/StoreLink.h"
#include "system/log/LogScope.h"
#include "system/threads/SimpleWorker.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Translation.h"
#include "system/window/MessagePump.h"

namespace {

// Shares are fractions of kShareScale, so a radio run asks for 24 tracks of the page's artist and
// 176 of the others together: about twice the 100 wanted, which leaves room for what the filters
// drop.
constexpr double kRadioArtistShare = 0.12;
constexpr double kRadioSimilarShare = 0.88;
constexpr double kShareScale = 200;
constexpr uint64_t kStreamAssetMask = 4;
constexpr uint32_t kTemporaryRecord = kSavedStoreTrack;

// Runs the work on a thread of its own while the calling UI thread keeps dispatching its
// messages; returns once the work is done. A quit met meanwhile sets the cancel flag and is
// posted again afterwards.
void RunWhilePumping(const std::function<void()>& fnWork, std::atomic<int>& cancel)
{
    // The posted call holds its own reference to the flag. Setting it through the UI thread's
    // queue lets the loop below see the end of the work between two messages.
    auto spDone = std::make_shared<int>(0);
    std::thread worker([&fnWork, spDone] {
        fnWork();
        if (!PostToUiThread([spDone] { *spDone = 1; }))
            *spDone = 1;
    });
    // A caller on another thread has no UI messages to keep moving, so it simply waits.
    if (!IsUiThread()) {
        worker.join();
        return;
    }
    bool bQuit = false;
    int nQuitCode = 0;
    while (*spDone == 0) {
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        // The loop may not end here: the work still uses the caller's locals by reference. The
        // quit is remembered, the work is told to stop, and the code is posted again after the
        // join for the outer message loop.
        if (msg.message == WM_QUIT) {
            bQuit = true;
            nQuitCode = static_cast<int>(msg.wParam);
            cancel = 1;
            continue;
        }
        DispatchOneMessage(msg);
    }
    // The flag can be set before the thread has quite returned, and destroying a std::thread that
    // was not joined ends the program.
    worker.join();
    if (bQuit)
        PostQuitMessage(nQuitCode);
}

// The busy display's Cancel button: the walk and the workers stop at their next look.
class CCancelOnBusy final : public IBusyCancelListener {
public:
    explicit CCancelOnBusy(std::atomic<int>& cancel) : m_cancel(cancel) {}
    void OnBusyCancel() override
    {
        LogLine(eLogStore, u"VXStoreView::PlayArtist", u"Cancel pressed");
        m_cancel = 1;
    }

private:
    std::atomic<int>& m_cancel;
};

} // namespace

VXSimilarArtistPlayer::VXSimilarArtistPlayer(VXStore* pStore, std::atomic<int>& cancelFlag, PlayFn fnPlay,
                                             uint32_t nSeed)
    : m_pStore(pStore), m_cancel(cancelFlag), m_fnPlay(std::move(fnPlay)), m_nSeed(nSeed)
{
}

CWString VXSimilarArtistPlayer::SeedFilter(const CWString& strArtistId)
{
    return CWString(u"-karaoke -[Genre]=seasonal ") + BuildFieldSearch(kStoreFieldArtistId, strArtistId) +
           u" -\"remix)\"";
}

// The exclusions of the first track's filter plus a duration test, which the first track itself
// does not have to pass.
CWString VXSimilarArtistPlayer::ArtistFilter(const CWString& strArtistId)
{
    return SeedFilter(strArtistId) + u" [Duration]=>29";
}

int VXSimilarArtistPlayer::PlayArtist(const VXStoreLink& link, bool bRadio)
{
    CLogScope scope(eLogStore, u"VXStoreView::PlayArtist");
    // The flag outlives a run, so a cancel left from the last one would stop this one at its first
    // look. Clearing the shares here leaves them empty on the early returns too.
    m_cancel = 0;
    m_mapShares.clear();
    HVDB* pLibrary = m_pStore ? m_pStore->GetLibrary() : nullptr;
    if (!pLibrary || link.kind != kStoreLinkKindArtist || link.artistId.IsEmpty())
        return 0;
    const CWString strBusy = CWString::FormatNew(Translate(u"Building a list of %s%s...").GetString(),
                                                 link.artistName.GetString(),
                                                 bRadio ? Translate(u" and similar artists").GetString() : u"");
    scope.Log(u"%s", strBusy.GetString());
    // Declared before the busy display, so it is destroyed after it and the display's pointer
    // stays valid.
    CCancelOnBusy cancelListener(m_cancel);
    const std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(m_hOwner, strBusy, 0, kBusyShowCancel,
                                                                   &cancelListener);
    CMediaInfoArray aResult(pLibrary);
    bool bFirstPlaying = false;
    RunWhilePumping([&] { Build(link.artistId, bRadio, aResult, bFirstPlaying); }, m_cancel);
    // Only the gathered list is dropped; a first track already handed to m_fnPlay is not taken
    // back.
    if (m_cancel != 0) {
        scope.Log(u"Cancelled");
        return 0;
    }
    // With a first track already started the list goes in behind it; otherwise it replaces what is
    // there. Build posts the first track's call before the one that reports the work done.
    m_fnPlay(aResult, bFirstPlaying ? kPlayAfterCurrent : -1);
    scope.Log(u"Playing %d tracks", aResult.GetCount());
    return 1;
}

void VXSimilarArtistPlayer::Build(const CWString& strArtistId, bool bRadio, CMediaInfoArray& aResult,
                                  bool& bFirstPlaying)
{
    HVDB* pLibrary = m_pStore->GetLibrary();
    CMediaInfoArray aFirst(pLibrary);
    {
        VXStoreQuery seed;
        seed.type = kArtistTopTracksQuery;
        seed.text = strArtistId;
        seed.cancelWord = &m_cancel;
        // Asking for just a couple of tracks keeps the wait for the first sound short. If the
        // filter leaves none, bFirstPlaying stays false and the whole list starts together.
        seed.maxCount = kArtistSeedTracks;
        CMediaInfoArray aSeed(pLibrary);
        (void)m_pStore->RunQuery(seed, aSeed);
        CScopedLock lock(pLibrary->GetLock());
        aSeed.FilterBySearch(SeedFilter(strArtistId), 1, nullptr);
        if (aSeed.GetCount() > 0) {
            aFirst.Append(aSeed.GetKeyAt(0));
            bFirstPlaying = true;
            // The first track starts at once, on the UI thread, while the rest is fetched.
            if (!PostToUiThread([this, aFirst] { m_fnPlay(aFirst, -1); }))
                m_fnPlay(aFirst, -1);
        }
    }
    // Depth 0 marks the page's artist, and the later steps take care not to change it, because the
    // depth decides which share an artist draws on.
    ArtistMap artists{{strArtistId, 0}};
    const int nDepthLimit = bRadio ? 1 : 0;
    if (bRadio) {
        LogLine(eLogStore, u"VXStoreView::PlayArtist", u"start spider");
        CollectSimilarArtists(strArtistId, artists, nDepthLimit, 0);
        LogLine(eLogStore, u"VXStoreView::PlayArtist", u"spider done");
        // The map counts the page's artist too: with one similar artist found it holds 2, which is
        // below 3, and the genre step fills it up towards 8 in all.
        if (static_cast<int>(artists.size()) < kMinimumSimilarArtists)
            (void)AddGenreArtists(strArtistId, artists, kSameGenreTarget);
    }
    // Artists of one depth split that depth's share evenly. The next loop skips the same depths as
    // this one, so its divisor is at least 1.
    int anDepthCount[2] = {0, 0};
    for (const auto& [strId, nDepth] : artists) {
        if (nDepth >= 0 && nDepth <= nDepthLimit)
            ++anDepthCount[nDepth];
    }
    VXStoreSpiderJob job(m_pStore, m_cancel, m_nSeed);
    for (const auto& [strId, nDepth] : artists) {
        if (m_cancel != 0 || nDepth < 0 || nDepth > nDepthLimit)
            continue;
        const double dShare = !bRadio ? 1.0 : nDepth == 0 ? kRadioArtistShare : kRadioSimilarShare;
        // With seven others the page's artist gets 0.12 / 1 * 200 = 24 tracks and each other 0.88
        // / 7 * 200 = 25.1, cut to 25. Without radio the one artist gets 200. The minimum of 1
        // matters beyond 176 others, where the division would give 0.
        const int nTracks = std::max(1, static_cast<int>(dShare / anDepthCount[nDepth] * kShareScale));
        job.AddArtist(strId, nTracks);
        m_mapShares[strId] = nTracks;
    }
    // A cancel during the loop above can leave the job empty, so the workers are not started then.
    if (m_cancel != 0)
        return;
    const uint64_t nStart = CClock::Get().GetTickCount64();
    CSimpleWorker worker(std::min(kArtistWorkers, job.GetCount()));
    worker.Run([&job](int nIndex) { job.ProcessArtist(nIndex); }, job.GetCount() - 1);
    LogLine(eLogStore, u"VXStoreView::PlayArtist", u"Process took %d ms",
            static_cast<int>(CClock::Get().GetTickCount64() - nStart));
    job.AppendResults(aResult);
    if (m_cancel != 0)
        return;
    CScopedLock lock(pLibrary->GetLock());
    int nWanted = kArtistTracksWanted;
    // The playing track must not come again in the list behind it, and it takes one of the 100
    // places, leaving 99.
    if (aFirst.GetCount() > 0) {
        (void)aResult.RemoveDuplicates(true, kStoreFieldTrackId, 1, -1);
        (void)aResult.RemoveKey(aFirst.GetKeyAt(0));
        nWanted -= aFirst.GetCount();
    }
    // Both shuffles draw on one generator, so their order is part of what the seed decides. The
    // first must come before the cut: the tracks arrive artist by artist, and cutting them
    // unshuffled would keep only the artists added first.
    CRandom random(m_nSeed);
    aResult.Shuffle(CWString(), &random);
    if (aResult.GetCount() > nWanted)
        aResult.Truncate(nWanted);
    aResult.Shuffle(kStoreFieldArtistId, &random);
}

VXStoreSpiderJob::VXStoreSpiderJob(VXStore* pStore, std::atomic<int>& cancelFlag, uint32_t nSeed)
    : m_pStore(pStore), m_cancel(cancelFlag), m_nSeed(nSeed)
{
}

// The three vectors share one index and must grow together. All artists have to be added before
// the workers start, since growing a vector could move the elements that ProcessArtist holds
// references to.
void VXStoreSpiderJob::AddArtist(const CWString& strArtistId, int nShare)
{
    m_astrArtists.push_back(strArtistId);
    m_anShares.push_back(nShare);
    m_aTracks.emplace_back(m_pStore->GetLibrary());
}

void VXStoreSpiderJob::ProcessArtist(int nIndex)
{
    if (m_cancel != 0)
        return;
    const auto nAt = static_cast<size_t>(nIndex);
    const CWString& strArtistId = m_astrArtists[nAt];
    const int nShare = m_anShares[nAt];
    CMediaInfoArray& aTracks = m_aTracks[nAt];
    VXStoreQuery query;
    query.type = kArtistTopTracksQuery;
    query.text = strArtistId;
    query.cancelWord = &m_cancel;
    // A share of 1 or 2 asks for just that many. From 3 up the query may bring up to 1000, so that
    // the filters and the album shuffle have more to choose from than the share.
    query.maxCount = nShare < 3 ? nShare : kArtistQueryCeiling;
    (void)m_pStore->RunQuery(query, aTracks);
    LogLine(eLogStore, u"VXStoreView::PlayArtist",
            u"process iteration for index=%d, artistId=%s, tracksRequested=%d, found=%d", nIndex,
            strArtistId.GetString(), nShare, aTracks.GetCount());
    HVDB* pLibrary = aTracks.GetDatabase();
    // Taken only after the query, so the workers can wait for the store side by side.
    CScopedLock lock(pLibrary->GetLock());
    aTracks.FilterBySearch(VXSimilarArtistPlayer::ArtistFilter(strArtistId), 1, nullptr);
    // Backwards, because a removal shifts the entries behind it.
    for (int i = aTracks.GetCount() - 1; i >= 0; --i) {
        if (!m_pStore->GetAvailableAssets(aTracks.GetFileAt(i), nullptr, kStreamAssetMask))
            (void)aTracks.RemoveAt(i);
    }
    // Each artist has a generator of its own: with seed 100, index 0 draws from 101 and index 2
    // from 103. The added 1 keeps index 0 off the seed that Build uses for the whole list.
    CRandom random(m_nSeed + static_cast<uint32_t>(nIndex) + 1);
    aTracks.Shuffle(u"Album", &random);
    if (aTracks.GetCount() > nShare)
        aTracks.Truncate(nShare);
}

void VXStoreSpiderJob::AppendResults(CMediaInfoArray& aResult) const
{
    for (const CMediaInfoArray& aTracks : m_aTracks)
        aResult.Append(aTracks);
}

void VXSimilarArtistPlayer::CollectSimilarArtists(const CWString& strArtistId, ArtistMap& artists, int nDepthLimit,
                                                  int nDepth)
{
    // With a limit of 1 the page's artist is read (0 + 1 is not above 1), while the calls for the
    // artists it names return at once.
    if (m_cancel != 0 || nDepth + 1 > nDepthLimit)
        return;
    HVDB* pLibrary = m_pStore->GetLibrary();
    CMediaFile* pPage = nullptr;
    {
        CScopedLock lock(pLibrary->GetLock());
        pPage = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kTemporaryRecord);
    }
    if (!pPage)
        return;
    (void)m_pStore->FillPageRecord(0, strArtistId, pPage);
    CWString strSimilar;
    {
        // The text is copied out before the record goes, and the record is removed even when
        // filling it failed.
        CScopedLock lock(pLibrary->GetLock());
        strSimilar = pPage->GetString(u"Store Field: Similar Artists");
        // The page record was only for the walk.
        (void)pLibrary->GetMFDB()->RemoveFileAbsolute(pPage, kRemoveFromLibrary, false);
    }
    // Entries are separated by semicolons. For "a;b" the starts are 0 and 2; then nStart becomes
    // 4, past the length of 3, and the loop ends.
    for (int nStart = 0; nStart <= strSimilar.GetLength() && m_cancel == 0;) {
        int nEnd = strSimilar.Find(u';', nStart);
        if (nEnd < 0)
            nEnd = strSimilar.GetLength();
        const CWString strEntry = strSimilar.Mid(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        int nPos = 0;
        const CWString strId = strEntry.ReadCountedToken(nPos);
        if (strId.IsEmpty())
            continue;
        // An artist already known at the same or a smaller depth is not walked again. This ends
        // circles of artists who name each other and keeps the page's artist at 0.
        const auto it = artists.find(strId);
        if (it != artists.end() && it->second <= nDepth + 1)
            continue;
        artists[strId] = nDepth + 1;
        CollectSimilarArtists(strId, artists, nDepthLimit, nDepth + 1);
    }
}

bool VXSimilarArtistPlayer::AddGenreArtists(const CWString& strArtistId, ArtistMap& artists, int nTarget)
{
    CWString strGenre;
    // Asks for the catalog without creating it; with none, the genre stays empty and the method
    // returns before the database is used further down.
    if (HVDB* pCatalog = m_pStore->GetStoreDatabase(false)) {
        CScopedLock lock(pCatalog->GetLock());
        CMediaInfoArray aRecords(pCatalog);
        (void)GetSearchResults(pCatalog, BuildFieldSearch(kStoreFieldArtistId, strArtistId), &aRecords, false, nullptr,
                               true, 1, nullptr);
        std::map<CWString, int> mapCounts;
        int nBest = 0;
        for (int i = 0; i < aRecords.GetCount(); ++i) {
            const CWString strValue = aRecords.GetFieldByNameAt(i, u"Genre");
            // The most frequent genre wins, and on a tie the one that reached the count first:
            // Rock, Pop, Pop, Rock gives Pop.
            if (strValue.IsNotEmpty() && ++mapCounts[strValue] > nBest) {
                nBest = mapCounts[strValue];
                strGenre = strValue;
            }
        }
    }
    if (strGenre.IsEmpty())
        return false;
    VXStoreQuery query;
    query.type = kGenreArtistsQuery;
    query.text = strGenre;
    query.cancelWord = &m_cancel;
    query.maxCount = nTarget;
    query.sort = 2;
    CMediaInfoArray aArtists(m_pStore->GetStoreDatabase(false));
    (void)m_pStore->RunQuery(query, aArtists);
    CScopedLock lock(aArtists.GetDatabase()->GetLock());
    for (int i = 0; i < aArtists.GetCount() && static_cast<int>(artists.size()) < nTarget; ++i) {
        const CWString strId = aArtists.GetFieldByNameAt(i, kStoreFieldArtistId);
        // The page's own artist keeps its part.
        const auto it = artists.find(strId);
        if (strId.IsNotEmpty() && (it == artists.end() || it->second != 0))
            artists[strId] = 1;
    }
    return static_cast<int>(artists.size()) >= nTarget;
}
