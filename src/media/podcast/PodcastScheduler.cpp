/*
 * Drives podcast refreshes, downloads and purging from one timer on a hidden window. An update
 * request becomes a window message, the message shortens the timer, and the timer runs a pass that
 * reaps workers, tallies disk use when due and starts new work. The passes share the worker list
 * and the head room, which the tally computes and finished downloads reduce under a lock of its
 * own. Workers have to be released before the window goes, since their threads report back here.
 */
#include "media/podcast/PodcastScheduler.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "core/DateTime.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchHelper.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "media/download/DownloadNotify.h"
#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastWorker.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"
#include "system/net/NetworkInfo.h"

namespace {

constexpr UINT_PTR kSchedulerTimer = 1;
constexpr UINT kRequestUpdateMessage = WM_USER + 1;
constexpr UINT kFirstTickMs = 1;
constexpr UINT kRequestedTickMs = 1000;
constexpr UINT kTickMs = 60100;
// Ten minutes, 10 * 60 * 1000 = 600000 ms; a purge flagged through m_bPurgeNow does not wait for
// it.
constexpr double kPurgeEveryMs = 10.0 * 60.0 * 1000.0;
constexpr int64_t kMegabyte = 1048576;
constexpr uint32_t kNetworkDown = 0x2;
constexpr uint32_t kDownloadsDisabled = 0x10000;
// A local library file whose record has this flag is left out of the tally, so its bytes count
// against no limit and it never becomes a purge candidate.
constexpr uint32_t kPurgeExempt = 0x800;
constexpr int HVC_REFRESH_VIEWS = 22007;

bool IsLocalFilePath(const CWString& strPath)
{
    return strPath.StartsWith(u"/", ECase::Sensitive);
}

// Whether the path lies under the folder, compared by whole components.
bool IsUnderFolder(const CWString& strPath, const CWString& strFolder)
{
    if (strFolder.IsEmpty())
        return false;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(strFolder.ToUtf8(), error);
    const std::filesystem::path path = std::filesystem::weakly_canonical(strPath.ToUtf8(), error);
    auto itFolder = folder.begin();
    auto itPath = path.begin();
    for (; itFolder != folder.end(); ++itFolder, ++itPath) {
        if (itFolder->empty())
            continue;
        // Whole components must match: for the folder /pod, the file /podcasts/a.mp3 fails at
        // "podcasts", where a plain prefix test would accept it.
        if (itPath == path.end() || *itPath != *itFolder)
            return false;
    }
    // The folder is not under itself: something must remain of the path after the folder's last
    // component.
    return itPath != path.end();
}

// Running totals for one feed's episodes on disk, or for the episodes without a feed. They shrink
// as the tally marks or purges episodes.
struct SBucket {
    int64_t nBytes = 0;
    int nCount = 0;
};

} // namespace

CPodcastScheduler::CPodcastScheduler(CPodcast* pPodcast) : podcast(pPodcast)
{
}

CPodcastScheduler::~CPodcastScheduler()
{
    CLogScope scope(eLogPodcast, u"CPodcastScheduler::~CPodcastScheduler");
    StopOperation();
    // Also the workers of a scheduler never started: a worker's thread reports to the
    // scheduler as it ends, and letting the worker go waits for that thread.
    for (const auto& spWorker : workers)
        spWorker->Cancel(true);
    workers.clear();
    // Requests already on their way to the UI thread find the scheduler gone.
    m_spAlive.reset();
    (void)Destroy();
}

bool CPodcastScheduler::StartOperation()
{
    CLogScope scope(eLogPodcast, u"CPodcastScheduler::StartOperation");
    // A second start first ends the running operation, so its workers are gone before leftover
    // files are deleted.
    StopOperation();
    if (!CreateHidden(kVXNotificationClass, kPodcastSchedulerTitle))
        return false;
    // Makes the first pass tally at once instead of waiting for the ten-minute clock.
    m_bPurgeNow = 1;
    DeleteLeftoverFiles();
    // With a read-only library no timer is armed, yet the start still succeeds.
    if (IsPodcastLibraryWritable()) {
        // The engine may start on the loader's thread, whose timers nobody dispatches: the
        // first pass is armed on the UI thread, so it runs without waiting to be woken.
        if (IsUiThread()) {
            ArmTimer(kFirstTickMs);
        } else {
            (void)PostToUiThread([wpAlive = std::weak_ptr<int>(m_spAlive), this] {
                if (wpAlive.lock() && IsWindow())
                    ArmTimer(kFirstTickMs);
            });
        }
    }
    m_bRunning = 1;
    return true;
}

void CPodcastScheduler::StopOperation()
{
    CLogScope scope(eLogPodcast, u"CPodcastScheduler::StopOperation");
    if (!m_bRunning)
        return;
    if (IsWindow())
        ::KillTimer(m_hWnd, kSchedulerTimer);
    // Destroying a worker waits for its thread, so each one is told to stop before the list is
    // cleared.
    for (const auto& spWorker : workers)
        spWorker->Cancel(true);
    scope.Log(u"All workers cancelled");
    workers.clear();
    scope.Log(u"All workers deleted");
    m_bRunning = 0;
}

// SetTimer with an identifier already in use replaces that timer, so there is one schedule and the
// last call decides when the next pass comes.
void CPodcastScheduler::ArmTimer(UINT nMs)
{
    ::SetTimer(m_hWnd, kSchedulerTimer, nMs, nullptr);
}

void CPodcastScheduler::RequestUpdate()
{
    // The exchange lets the first of several requests through; the others find 1 and return, until
    // Update sets the flag back to 0.
    if (!IsPodcastLibraryWritable() || m_bUpdateRequested.exchange(1) != 0)
        return;
    if (IsUiThread()) {
        if (IsWindow())
            ::PostMessageW(m_hWnd, kRequestUpdateMessage, 0, 0);
        return;
    }
    // The window belongs to the UI thread: the request travels there.
    (void)PostToUiThread([wpAlive = std::weak_ptr<int>(m_spAlive), this] {
        if (wpAlive.lock() && IsWindow())
            ::PostMessageW(m_hWnd, kRequestUpdateMessage, 0, 0);
    });
}

LRESULT CPodcastScheduler::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == kRequestUpdateMessage) {
        // Arming replaces the pending tick, so a pass due in 40 s comes after one second instead.
        ArmTimer(kRequestedTickMs);
        return 0;
    }
    if (nMessage == WM_TIMER && wParam == kSchedulerTimer) {
        Update();
        // Armed after the pass. A request posted by the pass itself is still in the message queue
        // and shortens this wait to one second when it is handled.
        ArmTimer(kTickMs);
        return 0;
    }
    return VXHiddenWnd::WindowProc(nMessage, wParam, lParam);
}

// The head room may go below zero; Update turns a large enough deficit into a purge.
void CPodcastScheduler::TakeHeadroom(int64_t nBytes)
{
    std::lock_guard lock(m_headroomLock);
    headroom -= nBytes;
}

int64_t CPodcastScheduler::GetHeadroom() const
{
    std::lock_guard lock(m_headroomLock);
    return headroom;
}

void CPodcastScheduler::Update()
{
    CLogScope scope(eLogPodcast, u"CPodcastScheduler::Update");
    // The busy flag turns away a nested call, which could otherwise erase workers while the outer
    // pass walks or fills the list.
    if (!IsPodcastLibraryWritable() || m_bBusy)
        return;
    m_bBusy = 1;
    scope.Log(u"Processing completed work threads");
    bool bWorkCompleted = false;
    // Walks from the back, so erasing a worker does not move those still to be visited. Testing
    // before the decrement ends the unsigned index at 0.
    for (size_t i = workers.size(); i-- > 0;) {
        if (workers[i]->IsDone()) {
            (void)workers[i]->Stop();
            workers.erase(workers.begin() + static_cast<std::ptrdiff_t>(i));
            bWorkCompleted = true;
        }
    }
    // A purge is forced once the overshoot passes 1% of the disk limit. With max_total_disk at
    // 1000 the threshold is 1000 * 1048576 / 100 = 10485760 bytes: 5 MB over waits for the regular
    // tally, 20 MB over does not.
    if (-GetHeadroom() > static_cast<int64_t>(podcast->max_total_disk) * kMegabyte / 100) {
        m_bPurgeNow = 1;
        RequestUpdate();
    }
    // Cleared before the long part, so a request made during the purge or the scheduling posts a
    // new message instead of being swallowed by this pass.
    m_bUpdateRequested = 0;
    scope.Log(u"Purging files");
    if (m_bPurgeNow || purgeClock.ElapsedMs() >= kPurgeEveryMs)
        TallyAndPurge();
    scope.Log(u"Scheduling downloads");
    // Each call starts at most one worker; the loop ends at the first call that starts none.
    while (ScheduleDownload()) {
    }
    if (podcast->CanRun()) {
        scope.Log(u"Saving changes");
        (void)podcast->WriteConfiguration();
        (void)SendHVCommandArgs(HVC_FILE_STATUS_CHANGED, -1);
    } else if (bWorkCompleted) {
        // A fetch that ended after the last save changed the feed's records: the lists that
        // show them read them again, as they do after a save.
        (void)SendHVCommandArgs(HVC_FILE_STATUS_CHANGED, -1);
    }
    m_bBusy = 0;
}

uint32_t CPodcastScheduler::GetStatus()
{
    uint32_t nStatus = 0;
    if (!IsNetworkAlive())
        nStatus |= kNetworkDown;
    if (podcast->enable_download == 0)
        nStatus |= kDownloadsDisabled;
    // Listeners hear of changes only. lastStatus begins at 0, so a first call with a network and
    // downloads enabled posts nothing.
    if (nStatus != lastStatus) {
        lastStatus = nStatus;
        (void)PostHVCommandArgs(HVC_PODCAST_STATUS_CHANGED, 0);
    }
    return nStatus;
}

// Bytes that new downloads may take, or -1 when the free space cannot be read. With 5000 MB free,
// min_free_disk at 1000 and workers reserving 300 MB, the result is 3700 MB.
int64_t CPodcastScheduler::GetFreeSpace()
{
    int64_t nFree = 0;
    CWString strFolder = podcast->repository;
    (void)IsFolderWritable(strFolder, false);
    if (!GetFreeDiskSpace(strFolder, nFree))
        return -1;
    nFree -= static_cast<int64_t>(podcast->min_free_disk) * kMegabyte;
    // Reservations of the listed workers come off too, so that two downloads do not count on the
    // same space.
    for (const auto& spWorker : workers)
        nFree -= spWorker->GetWork().GetReservedBytes();
    return std::max<int64_t>(nFree, 0);
}

bool CPodcastScheduler::ScheduleDownload()
{
    CLogScope scope(eLogPodcast, u"CPodcastScheduler::ScheduleDownload");
    if (!IsPodcastLibraryWritable())
        return false;
    const uint32_t nStatus = GetStatus();
    const double dNow = GetLocalTimeAsDate().GetValue();
    int nUnfinished = 0;
    int nFileWorkers = 0;
    for (const auto& spWorker : workers) {
        // A worker that has ended but is not reaped yet takes up no slot.
        if (spWorker->IsDone())
            continue;
        ++nUnfinished;
        if (spWorker->GetWork().DownloadsToFile())
            ++nFileWorkers;
    }
    // Without a network only addresses on this machine are fetched (the feeds know theirs).
    if (nUnfinished >= static_cast<int>(podcast->max_total_threads))
        return false;
    const int64_t nFree = GetFreeSpace();
    // Reaching the file download limit does not end the search: the feeds are still asked, with
    // this flag false, so work that does not download to a file can go on.
    const bool bAnalyzeEpisodes = nFileWorkers < static_cast<int>(podcast->max_download_threads);
    // Handed to every feed in turn, so what it holds after the loop is the one choice among all of
    // them.
    std::shared_ptr<CPodcastItem> spBest;
    for (const auto& spFeed : podcast->GetFeeds())
        spFeed->AnalyzeFeedAndEpisodes(dNow, nStatus, spBest, nFree, bAnalyzeEpisodes);
    if (!spBest) {
        scope.Log(u"No work found");
        return false;
    }
    scope.Log(u"Starting worker thread");
    auto spWorker = std::make_unique<CPodcastWorker>(this, spBest);
    // Marked and put in the list before the thread starts, because the status text looks up a
    // downloading episode's worker by address and resets the episode when it finds none.
    spBest->SetDownloading(true);
    CPodcastWorker* pWorker = spWorker.get();
    workers.push_back(std::move(spWorker));
    (void)pWorker->Start(THREAD_PRIORITY_BELOW_NORMAL);
    return true;
}

// Addresses are compared exactly. The pointer is good only until the worker is reaped or the
// operation stops, so use it at once and do not keep it.
CPodcastWorker* CPodcastScheduler::FindWorker(const CWString& strName)
{
    if (strName.IsEmpty())
        return nullptr;
    for (const auto& spWorker : workers) {
        if (spWorker->GetWork().GetUrl() == strName)
            return spWorker.get();
    }
    return nullptr;
}

// Looks directly in the repository and does not enter subfolders. A folder that cannot be opened
// gives an empty listing, so nothing happens.
void CPodcastScheduler::DeleteLeftoverFiles()
{
    std::error_code error;
    const std::filesystem::path folder(podcast->repository.ToUtf8());
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && IsEpisodeTempFileName(CWString::FromUtf8(entry.path().filename().string())))
            std::filesystem::remove(entry.path(), error);
    }
}

void CPodcastScheduler::PurgeRecord(CMediaFile* pRecord)
{
    CLogScope scope(eLogPodcast, u"CPodcastScheduler::PurgeRecord");
    scope.Log(u"Purging Episode: %s", RedactUrl(pRecord->GetString(u"Episode URL")));
    // Only files in the podcast folder are deleted with their record.
    const bool bOurs = IsUnderFolder(pRecord->GetString(u"Filename"), podcast->repository);
    (void)pRecord->GetDatabase()->GetMFDB()->RemoveFileAbsolute(pRecord, bOurs ? kRemoveDelete : kRemoveFromLibrary,
                                                                false);
}

// Works in three passes: add up the sizes per feed, apply each feed's own limits, then apply the
// total disk limit to what is left. The database lock is held throughout, because the candidates
// keep raw record pointers.
void CPodcastScheduler::TallyAndPurge()
{
    CLogScope scope(eLogPodcast, u"CPodcastScheduler::TallyAndPurge");
    // Cleared first, so a purge asked for while this one runs stays flagged for the next pass.
    m_bPurgeNow = 0;
    purgeClock.Restart();
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return;
    CScopedLock lock(pDatabase->GetLock());
    CMediaInfoArray episodes(pDatabase);
    (void)GetSearchResults(pDatabase, u"-[Feed URL]=[]", &episodes, false, nullptr, true, 0xD01, nullptr);
    scope.Log(u"Search Complete");
    CSortInfo sort(pDatabase);
    // The order decides which episodes go: both purge passes walk from the front. Name settles
    // equal dates.
    sort.AddFieldColumn(u"Date", false);
    sort.AddFieldColumn(u"Name", false);
    episodes.Sort(sort, false);

    struct SCandidate {
        CMediaFile* pRecord;
        std::shared_ptr<CPodcastFeed> spFeed;
        // Read once, so the totals give back exactly what they took, without asking a record that
        // has been purged.
        int64_t nSize;
    };
    std::vector<SCandidate> aCandidates;
    std::map<CPodcastFeed*, SBucket> mapBuckets;
    SBucket orphans;
    int64_t nTotal = 0;
    for (int i = 0; i < episodes.GetCount(); ++i) {
        CMediaFile* pRecord = episodes.GetFileAt(i);
        if (!pRecord)
            continue;
        const uint32_t nFlags = pRecord->GetSavedFlags();
        const bool bInLibrary = (nFlags & kEpisodeInLibrary) != 0;
        const bool bLocal = IsLocalFilePath(pRecord->GetString(u"Filename"));
        std::shared_ptr<CPodcastFeed> spFeed = podcast->GetFeedOfRecord(pRecord);
        if ((nFlags & kPurgeExempt) && (!bInLibrary || !bLocal))
            (void)pRecord->SetSavedFlags(nFlags & ~kPurgeExempt, false);
        // The flags are read afresh here and below, since the step above may have changed them and
        // writing nFlags back would undo that.
        if (!spFeed && (nFlags & kEpisodeDeleted) && !bLocal)
            (void)pRecord->SetSavedFlags(pRecord->GetSavedFlags() & ~kEpisodeDeleted, false);
        if (!bInLibrary || !bLocal || (pRecord->GetSavedFlags() & kPurgeExempt))
            continue;
        const int64_t nSize = pRecord->GetInt64(u"File Size");
        SBucket& bucket = spFeed ? mapBuckets[spFeed.get()] : orphans;
        bucket.nBytes += nSize;
        ++bucket.nCount;
        nTotal += nSize;
        aCandidates.push_back({pRecord, spFeed, nSize});
    }
    // May be negative: a limit of 1000 MB with 1200 MB on disk gives -200 MB, which the passes
    // below work off.
    int64_t nHeadroom = static_cast<int64_t>(podcast->max_total_disk) * kMegabyte - nTotal;
    scope.Log(u"Gathered Statistics");
    podcast->keepDate = -100.0;
    const double dNow = GetLocalTimeAsDate().GetValue();
    bool bChanged = false;
    std::vector<SCandidate*> aKept;
    for (SCandidate& candidate : aCandidates) {
        SBucket& bucket = candidate.spFeed ? mapBuckets[candidate.spFeed.get()] : orphans;
        const int64_t nMaxDisk = candidate.spFeed ? candidate.spFeed->GetSetting(u"purge_max_disk")
                                                  : static_cast<int64_t>(podcast->max_orphaned_disk);
        const int64_t nMaxEpisodes = candidate.spFeed ? candidate.spFeed->GetSetting(u"purge_max_episodes")
                                                      : static_cast<int64_t>(podcast->max_orphaned_episodes);
        const int64_t nMaxDays = candidate.spFeed ? candidate.spFeed->GetSetting(u"purge_max_days")
                                                  : static_cast<int64_t>(podcast->max_orphaned_days);
        const int64_t nDiskLeft = nMaxDisk * kMegabyte - bucket.nBytes;
        // The bucket still includes the episode being judged. With a limit of 3 and five episodes,
        // 3 - 5 = -2 and 3 - 4 = -1 fail, then 3 - 3 = 0 passes, so the last three stay.
        const int64_t nEpisodesLeft = nMaxEpisodes - bucket.nCount;
        // Age is cut to whole days: with a limit of 7, an episode 7.9 days old gives 0 and stays,
        // one 8 days old gives -1 and does not.
        const int64_t nDaysLeft = nMaxDays - static_cast<int64_t>(dNow - candidate.pRecord->GetDateTime(u"Date"));
        if (nDiskLeft >= 0 && nEpisodesLeft >= 0 && nDaysLeft >= 0) {
            if (candidate.pRecord->CPropertyObject::GetString(u"POD_PURGE").IsNotEmpty()) {
                candidate.pRecord->CPropertyObject::Remove(u"POD_PURGE");
                bChanged = true;
            }
            aKept.push_back(&candidate);
            continue;
        }
        // Counted out even when it is only marked below, so the episodes after it are judged as
        // though it were gone.
        --bucket.nCount;
        bucket.nBytes -= candidate.nSize;
        // With keep_space_needed, files go only while the head room is used up. At -200 MB with
        // three episodes of 150 MB past their limits, two are purged (-50, then 100) and the third
        // is marked; its size stays in the total.
        if (podcast->keep_space_needed && nHeadroom > 0) {
            // The letters tell which limits failed: E the episode count, S the disk space, T the
            // age. "ES" means the first two.
            CWString strMarks;
            if (nEpisodesLeft < 0)
                strMarks += u'E';
            if (nDiskLeft < 0)
                strMarks += u'S';
            if (nDaysLeft < 0)
                strMarks += u'T';
            if (candidate.pRecord->CPropertyObject::GetString(u"POD_PURGE") != strMarks) {
                candidate.pRecord->CPropertyObject::SetString(u"POD_PURGE", strMarks);
                bChanged = true;
            }
            continue;
        }
        nHeadroom += candidate.nSize;
        PurgeRecord(candidate.pRecord);
        bChanged = true;
    }
    for (SCandidate* pCandidate : aKept) {
        // The total limit now takes episodes that passed their own. At -60 MB with episodes of 50
        // MB, two go and 40 MB are left. If that is under a twentieth of the limit (50 MB of
        // 1000), the first survivor's date becomes keepDate; otherwise keepDate stays at -100.
        if (nHeadroom >= 0) {
            if (nHeadroom < static_cast<int64_t>(podcast->max_total_disk) * kMegabyte / 20)
                podcast->keepDate = pCandidate->pRecord->GetDateTime(u"Date");
            break;
        }
        SBucket& bucket = pCandidate->spFeed ? mapBuckets[pCandidate->spFeed.get()] : orphans;
        --bucket.nCount;
        bucket.nBytes -= pCandidate->nSize;
        nHeadroom += pCandidate->nSize;
        PurgeRecord(pCandidate->pRecord);
        bChanged = true;
    }
    {
        std::lock_guard headroomLock(m_headroomLock);
        headroom = nHeadroom;
    }
    if (bChanged)
        (void)PostHVCommandArgs(HVC_REFRESH_VIEWS, 0);
}
