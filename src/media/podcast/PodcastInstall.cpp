/*
 * Connects the podcast engine and the download queue to the rest of the program through small
 * adapter objects. InstallPodcasting registers how the two tools are made and then puts the
 * adapters in place; nothing here keeps a pointer to the engine. Each call looks the engine up
 * again, so the adapters can be installed before it exists and answer with empty values or do
 * nothing until then. Feed data shared with worker threads is read and changed under the feed's
 * own lock. The two list adapters wrap the services installed before them and pass on the
 * questions that do not concern podcasts or downloads.
 */
#include "media/podcast/PodcastInstall.h"

#include <memory>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/Clock.h"
#include "library/databases/DatabaseRights.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "media/download/DownloadQueue.h"
#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastOptionsPage.h"
#include "media/podcast/PodcastScheduler.h"
#include "system/log/LogScope.h"
#include "ui/framework/filelist/FileListCellServices.h"
#include "ui/framework/speciallists/SpecialListServices.h"
#include "ui/main/commands/OtherCommandHandler.h"
#include "ui/main/viewinfo/PodcastViewInfos.h"

namespace {

// The podcast places' view of the engine the tools core holds; empty until it is made.
class CPodcastPlaces final : public IHVPodcasting {
public:
    // Builds a snapshot: the values are copied out feed by feed, so the caller can use the result
    // without holding a lock. Two entries may stem from slightly different moments, because no
    // lock spans the whole list.
    std::vector<SHVPodcastFeed> GetFeeds() const override
    {
        std::vector<SHVPodcastFeed> aFeeds;
        CPodcast* pPodcast = GetPodcastEngine();
        if (!pPodcast)
            return aFeeds;
        for (const auto& spFeed : pPodcast->GetFeeds()) {
            // Held for one pass of the loop only, so a worker finishing another feed is not kept
            // waiting. The mutex is recursive, so a method called below may take it again on this
            // thread.
            std::lock_guard lock(spFeed->GetLock());
            SHVPodcastFeed feed;
            feed.strUrl = spFeed->GetUrl();
            feed.strName = spFeed->name;
            feed.bDownloading = spFeed->downloading != 0;
            feed.bLoading = spFeed->downloading != 0;
            feed.bLoaded = spFeed->loaded != 0;
            feed.nErrorCount = spFeed->tries;
            feed.nMaxTries = spFeed->GetSetting(u"max_tries");
            feed.dUpdated = spFeed->pubDate;
            feed.strDescription = spFeed->description;
            feed.strErrorText = spFeed->statusText;
            feed.strWebsite = spFeed->link;
            // A loaded feed was refreshed at its last fetch; the views then ask for no other.
            if (spFeed->loaded) {
                // Turns an age in seconds into a tick in milliseconds. At tick 500000 with the
                // last attempt 120 seconds ago, the result is 500000 - 120000 = 380000. The cast
                // comes before the multiplication, so the product is formed in 64 bits.
                const uint64_t nNow = CClock::Get().GetTickCount64();
                const auto nSince = static_cast<uint64_t>(spFeed->GetSecondsSinceLastAttempt()) * 1000;
                // The subtraction is unsigned and would wrap to a huge tick if the attempt is
                // older than the tick count. At tick 60000 with an attempt 300 seconds ago, the
                // result is therefore 0.
                feed.nRefreshedTick = nNow > nSince ? nNow - nSince : 0;
            }
            aFeeds.push_back(std::move(feed));
        }
        return aFeeds;
    }
    // Automatic downloads: on offers the command that turns them off.
    int GetStateWord() const override
    {
        CPodcast* pPodcast = GetPodcastEngine();
        return pPodcast ? static_cast<int>(pPodcast->enable_download) : 0;
    }
    int GetListingOption() const override { return GetShowDeleted() ? 1 : 0; }
    void UpdateFeedRecords(const CWString& strUrl) override
    {
        if (std::shared_ptr<CPodcastFeed> spFeed = FindFeed(strUrl))
            (void)spFeed->UpdateDB(true);
    }
    bool DeleteFeed(const CWString& strUrl) override
    {
        // A missing engine and an unknown address both end as index -1. The index is used at once,
        // since it holds only while the feed list stays as it is. The engine is marked changed
        // only after a deletion that succeeded.
        CPodcast* pPodcast = GetPodcastEngine();
        const int nIndex = pPodcast ? pPodcast->FindFeedByURL(strUrl) : -1;
        if (nIndex < 0 || !pPodcast->DeleteFeed(nIndex))
            return false;
        pPodcast->SetDirty();
        return true;
    }
    bool GetShowDeleted() const override
    {
        CPodcast* pPodcast = GetPodcastEngine();
        return pPodcast && pPodcast->show_deleted_episodes != 0;
    }
    void SetShowDeleted(bool bShow) override
    {
        if (CPodcast* pPodcast = GetPodcastEngine()) {
            pPodcast->show_deleted_episodes = bShow ? 1 : 0;
            pPodcast->SetDirty();
        }
    }
    bool SetFeedDescription(const CWString& strUrl, const CWString& strText) override
    {
        std::shared_ptr<CPodcastFeed> spFeed = FindFeed(strUrl);
        if (!spFeed)
            return false;
        // The description is channel data, which a finishing download may be rewriting on a worker
        // thread.
        std::lock_guard lock(spFeed->GetLock());
        spFeed->description = strText;
        return true;
    }
    void ResetFeedErrors(const CWString& strUrl) override
    {
        if (std::shared_ptr<CPodcastFeed> spFeed = FindFeed(strUrl)) {
            std::lock_guard lock(spFeed->GetLock());
            // GetFeeds reports this counter as nErrorCount, so the next snapshot shows no
            // failures.
            spFeed->tries = 0;
        }
    }
    std::vector<std::pair<CWString, CWString>> GetWebEntries() const override
    {
        std::vector<std::pair<CWString, CWString>> aEntries;
        if (CPodcast* pPodcast = GetPodcastEngine()) {
            for (const SPodcastWebEntry& entry : pPodcast->GetWebEntries())
                aEntries.emplace_back(entry.url, entry.name);
        }
        return aEntries;
    }
    bool HasWebEntry(const CWString& strAddress) const override { return FindWebEntry(strAddress) >= 0; }
    void AddWebEntry(const CWString& strAddress, const CWString& strTitle) override
    {
        if (CPodcast* pPodcast = GetPodcastEngine()) {
            // Appends without looking for the same address; a caller that wants it listed once
            // asks HasWebEntry first. The new entry is filled through the reference before the
            // engine is marked changed.
            SPodcastWebEntry& entry = pPodcast->AddWebEntry();
            entry.url = strAddress;
            entry.name = strTitle;
            pPodcast->SetDirty();
        }
    }
    void RemoveWebEntry(const CWString& strAddress) override
    {
        // This is the first match, so of two entries with the same address one call removes the
        // earlier. It is -1 when nothing matches, and then the engine is not marked changed.
        const int nIndex = FindWebEntry(strAddress);
        if (CPodcast* pPodcast = GetPodcastEngine(); pPodcast && nIndex >= 0) {
            pPodcast->RemoveWebEntry(nIndex);
            pPodcast->SetDirty();
        }
    }
    void MarkFeedForUpdate(const CWString& strUrl) override
    {
        if (std::shared_ptr<CPodcastFeed> spFeed = FindFeed(strUrl)) {
            std::lock_guard lock(spFeed->GetLock());
            // Sets the mark and nothing more; RequestSchedulerRun is the separate call that asks
            // the scheduler to run.
            spFeed->requested = 1;
        }
    }
    void RequestSchedulerRun() override
    {
        if (CPodcast* pPodcast = GetPodcastEngine(); pPodcast && pPodcast->GetScheduler())
            pPodcast->GetScheduler()->RequestUpdate();
    }
    void MarkChanged() override
    {
        if (CPodcast* pPodcast = GetPodcastEngine())
            pPodcast->SetDirty();
    }
    void RecountScheduler() override
    {
        if (CPodcast* pPodcast = GetPodcastEngine(); pPodcast && pPodcast->GetScheduler()) {
            // Set before the update is requested, so that the run asked for finds the purge
            // already due.
            pPodcast->GetScheduler()->SetPurgeNow();
            pPodcast->GetScheduler()->RequestUpdate();
        }
    }
    bool Subscribe(const CWString& strUrl) override
    {
        // Goes through the tools core rather than GetPodcastEngine, because passing true lets it
        // make the engine when there is none yet. A first subscription therefore works where the
        // other methods would do nothing.
        CHVToolsCore* pTools = GetToolsCore();
        CPodcastingTool* pPodcasting = pTools ? pTools->GetPodcasting(true) : nullptr;
        return pPodcasting && pPodcasting->Subscribe(strUrl, true, false, true);
    }

private:
    // Null stands for no engine as well as for an unknown address, so callers need one test. The
    // shared pointer keeps the feed alive while they work on it, even if it leaves the engine's
    // list meanwhile.
    static std::shared_ptr<CPodcastFeed> FindFeed(const CWString& strUrl)
    {
        CPodcast* pPodcast = GetPodcastEngine();
        return pPodcast ? pPodcast->GetFeedByURL(strUrl) : nullptr;
    }
    // Position of the first entry whose address equals the given one, or -1. It is valid only
    // until the entries change.
    static int FindWebEntry(const CWString& strAddress)
    {
        CPodcast* pPodcast = GetPodcastEngine();
        if (!pPodcast)
            return -1;
        const auto& aEntries = pPodcast->GetWebEntries();
        for (size_t i = 0; i < aEntries.size(); ++i) {
            if (aEntries[i].url == strAddress)
                return static_cast<int>(i);
        }
        return -1;
    }
};

// The file lists' cells with the podcasting engine and the download queue; every other answer
// is the one installed before.
class CPodcastCellServices final : public IFileListCellServices {
public:
    // Keeps a reference and does not own it, so the wrapped services must outlive this object.
    explicit CPodcastCellServices(IFileListCellServices& inner) : m_inner(inner) {}

    bool HasStoreEntry(CMediaFile* pFile, int nKind) override { return m_inner.HasStoreEntry(pFile, nKind); }
    bool RequestAssociatedVideo(CMediaFile* pFile, const CWString& strVideoId, CMediaInfoArray& files) override
    {
        return m_inner.RequestAssociatedVideo(pFile, strVideoId, files);
    }
    int OpenLink(bool bPressed, CMediaFile* pFile, const CWString& strField) override
    {
        return m_inner.OpenLink(bPressed, pFile, strField);
    }
    bool HasPodcasting() override { return GetPodcastEngine() != nullptr; }
    CWString GetEpisodeStatusText(CMediaFile* pFile) override
    {
        CPodcast* pPodcast = GetPodcastEngine();
        return pPodcast ? pPodcast->GetEpisodeStatusText(pFile) : CWString();
    }
    void RunEpisodeAction(CMediaFile* pFile) override
    {
        if (CPodcast* pPodcast = GetPodcastEngine())
            (void)pPodcast->OnEpisodeStatusClick(pFile);
    }
    bool GetEpisodeTooltip(CMediaFile* pFile, CWString& strText) override
    {
        CPodcast* pPodcast = GetPodcastEngine();
        // The text is overwritten in every case, so without an engine the caller gets an empty
        // string along with false.
        strText = pPodcast ? pPodcast->GetEpisodeStatusTip(pFile) : CWString();
        return strText.IsNotEmpty();
    }
    bool FindBurnEntry(CMediaFile* pFile, SBurnQueueEntry& entry) override
    {
        return m_inner.FindBurnEntry(pFile, entry);
    }
    void RenameBurnEntry(CMediaFile* pFile, const CWString& strName) override
    {
        m_inner.RenameBurnEntry(pFile, strName);
    }
    bool IsDownloading(int nFileKey) override
    {
        CHVDownloadQueue* pQueue = GetHVDownloadQueue();
        if (!pQueue)
            return false;
        // Key -1 asks about the queue as a whole: with two tasks queued it gives true. Any other
        // key, such as 57, asks about that file alone.
        return nFileKey == -1 ? pQueue->GetTaskCount() > 0 : pQueue->IsRunning(nFileKey);
    }
    CWStringArray GetPlaylistNames(CMediaFile* pFile) override { return m_inner.GetPlaylistNames(pFile); }
    bool GetEditionTooltip(CMediaFile* pFile, CWString& strText) override
    {
        return m_inner.GetEditionTooltip(pFile, strText);
    }
    CWString GetEditionTooltipExtra(CMediaFile* pFile) override { return m_inner.GetEditionTooltipExtra(pFile); }

private:
    IFileListCellServices& m_inner;
};

// The special lists' downloads and episode requests go to the queue and the engine; every
// other answer is the one installed before.
class CPodcastListServices final : public CSpecialListServicesLayer {
public:
    explicit CPodcastListServices(ISpecialListServices& inner) : CSpecialListServicesLayer(inner) {}

    bool IsDownloadRunning(int nKey) override
    {
        CHVDownloadQueue* pQueue = GetHVDownloadQueue();
        if (!pQueue)
            return false;
        // Follows the same convention as the file lists' cells: -1 means any task at all.
        return nKey == -1 ? pQueue->GetTaskCount() > 0 : pQueue->IsRunning(nKey);
    }
    void CancelDownload(int nKey) override
    {
        if (CHVDownloadQueue* pQueue = GetHVDownloadQueue())
            (void)pQueue->Cancel(true, nKey);
    }
    bool HasPodcasting() override { return GetPodcastEngine() != nullptr; }
    void RequestEpisodeDownload(CMediaFile* pFile) override
    {
        CPodcast* pPodcast = GetPodcastEngine();
        if (pPodcast && pPodcast->GetScheduler())
            (void)pPodcast->GetScheduler()->RequestDownload(pFile);
    }
};

// 30018 and 30019: only a running engine purges, and only a library it may change.
void PurgePodcastEpisodes(bool bForced)
{
    CPodcast* pPodcast = GetPodcastEngine();
    CPodcastScheduler* pScheduler = pPodcast ? pPodcast->GetScheduler() : nullptr;
    HVDB* pDatabase = GetHVDB();
    const CDatabaseRights* pRights = pDatabase ? pDatabase->GetDatabaseRights() : nullptr;
    // A missing engine leaves the scheduler null and a missing database leaves the rights null, so
    // these two tests cover the whole chain above. Read-only and party mode both stop the purge,
    // forced or not.
    if (!pScheduler || !pRights || pRights->IsReadOnly() || pRights->IsPartyMode())
        return;
    // The forced command differs only in this mark, which has to be set before the tally that
    // follows.
    if (bForced)
        pScheduler->SetPurgeNow();
    pScheduler->TallyAndPurge();
}

} // namespace

// Meant to run once, after the file lists' services are in place, since the wrappers take over
// whatever is installed at that moment. The static wrappers are built on the first call only; a
// second call would put the same objects back and bypass a layer added in between.
void InstallPodcasting()
{
    // Registers the function only; the queue is made when the tools core calls it.
    CHVToolsCore::SetToolCreator(EHVTool::DownloadQueue,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CHVDownloadQueue(); });
    CHVToolsCore::SetToolCreator(EHVTool::Podcasting, [](CHVToolsCore& tools, intptr_t) -> CHVTool* {
        // Episodes go through the download queue, which belongs to the UI thread like this.
        (void)tools.GetDownloadQueue(true);
        auto* pPodcast = new CPodcast();
        // Init finishes before the pointer is returned, so the tools core receives an engine that
        // is already set up.
        pPodcast->Init();
        return pPodcast;
    });
    SetPodcasting(std::make_shared<CPodcastPlaces>());
    SetPodcastPurgeRunner(&PurgePodcastEpisodes);
    InstallPodcastOptionsPage();
    // The current services must be fetched before the next line replaces them; otherwise the
    // wrapper would hold itself and a forwarded call would recurse without end. It is static
    // because its address stays in use after this function returns.
    static CPodcastCellServices s_cells(GetFileListCellServices());
    SetFileListCellServices(&s_cells);
    // Same order and lifetime as for the cells above.
    static CPodcastListServices s_lists(GetSpecialListServices());
    SetSpecialListServices(&s_lists);
}
