// What the file lists show of a podcast episode's record: its state, its tooltip, and what a
// click on the state or a double click asks of the engine.

#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "media/download/DownloadNotify.h"
#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastScheduler.h"
#include "media/podcast/PodcastWorker.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlPropertyHolder.h"

namespace {

// Wraps the text as XML marked as a link; without bWithLink the caller gets the bare text.
CWString AsLink(const CWString& strText, bool bWithLink)
{
    if (!bWithLink)
        return strText;
    CXmlPropertyHolder holder;
    holder.SetString(u"Text", strText);
    holder.SetInt(u"Text Link", 1);
    return holder.ToXml();
}

// The product's name in the tooltips' "%s".
CWString ProductText(const char16_t* pszText)
{
    // Translated before it is formatted, so a translation has to keep the "%s" for the product's
    // name.
    return CWString::FormatNew(Translate(pszText).GetString(), GetProductDisplayName());
}

// spEpisode is null in three different cases: no feed (spFeed is null too), a feed that does not
// list the episode, and a busy feed. After a lookup that does not wait, test bFeedBusy first, or a
// locked feed would read as a missing episode.
struct SEpisodeOfRecord {
    std::shared_ptr<CPodcastFeed> spFeed;
    std::shared_ptr<CPodcastEpisode> spEpisode;
    bool bFeedBusy = false; // the feed's lock was taken: nothing was looked up
};

// bWait false: for painted rows and their tooltips, which may come with the library's lock held
// while a worker holds the feed's lock and waits for the library's.
SEpisodeOfRecord FindEpisodeOfRecord(CPodcast& podcast, CMediaFile* pRecord, bool bWait)
{
    SEpisodeOfRecord found;
    found.spFeed = podcast.GetFeedOfRecord(pRecord);
    if (!found.spFeed)
        return found;
    const CWString strEpisodeUrl = pRecord->GetString(u"Episode URL");
    if (bWait)
        found.spEpisode = found.spFeed->FindEpisode(strEpisodeUrl);
    else
        found.bFeedBusy = !found.spFeed->TryFindEpisode(strEpisodeUrl, found.spEpisode);
    return found;
}

} // namespace

// The first matching test wins, so the order is the meaning: a file on disk hides every download
// state, and a blocking reason hides earlier attempts. GetEpisodeStatusText holds the feed's lock
// around the call, which matters because one branch writes to the episode.
CWString CPodcastEpisode::GetStatusText(CMediaFile* pRecord, bool bWithLink)
{
    if (!pRecord)
        return CWString();
    std::shared_ptr<CPodcastFeed> spFeed = GetFeed();
    if (HasLocalEpisodeFile(pRecord)) {
        if (pRecord->GetSavedFlags() & kEpisodeKeepForever)
            return AsLink(Translate(u"Keep forever"), bWithLink);
        // TallyAndPurge sets this property on an episode past its limits that it leaves on disk
        // while there is head room, and removes it once the limits hold again.
        if (pRecord->CPropertyObject::GetString(u"POD_PURGE").IsNotEmpty())
            return AsLink(Translate(u"To be deleted"), bWithLink);
        return AsLink(Translate(spFeed ? u"On disk" : u"Orphan"), bWithLink);
    }
    // The episode belongs to the one record whose key it stores; another record with the same
    // address shows as a duplicate.
    if (fileKey != pRecord->GetKey() || (pRecord->GetSavedFlags() & kEpisodeRecord) == 0)
        return Translate(u"Duplicate");
    if (pRecord->GetSavedFlags() & kEpisodeDeleted)
        return AsLink(Translate(u"Deleted"), bWithLink);
    const bool bRequested = requested != 0;
    if (downloading) {
        CPodcastScheduler* pScheduler = podcast ? podcast->GetScheduler() : nullptr;
        if (CPodcastWorker* pWorker = pScheduler ? pScheduler->FindWorker(url) : nullptr) {
            // Adding 0.5 before the cut rounds to the nearest percent: 0.456 becomes 46.1 and then
            // 46.
            const int nPercent = static_cast<int>(pWorker->GetProgress() * 100.0f + 0.5f);
            const CWString strText = CWString::FormatNew(u"%d%%", nPercent);
            if (!bWithLink)
                return strText;
            CXmlPropertyHolder holder;
            holder.SetString(u"Text", strText);
            holder.SetInt(u"ProgressPercentage", nPercent);
            return holder.ToXml();
        }
        // Marked as downloading, but no worker fetches the address. The stale state is cleared
        // here, so asking for the text can change the episode, which is then offered for download
        // again.
        requested = 0;
        tries = 0;
        SetDownloading(false);
        return AsLink(u"Download", bWithLink);
    }
    // Blocking states read untranslated in capitals while the user waits for the episode.
    auto Blocking = [bRequested, bWithLink](const char16_t* pszText) {
        if (!bRequested)
            return AsLink(Translate(pszText), bWithLink);
        CWString strText = pszText;
        strText.MakeUpper();
        return AsLink(strText, bWithLink);
    };
    // The low byte holds the reasons that stop even a requested download. The first match names
    // the state, and a bit not tested by name ends in the free space text.
    if (reasons & 0xFF) {
        if (reasons & kReasonBadDirectory)
            return Blocking(u"Bad Directory");
        if (reasons & kReasonNetworkDown)
            return Blocking(u"Network Down");
        if (reasons & kReasonNotManualTime)
            return Blocking(u"Not Time");
        return Blocking(u"No Free Space");
    }
    // An episode without its feed falls back on the built-in limit, which is 3.
    const int nMaxTries = spFeed ? spFeed->GetSetting(u"max_tries") : GetDefaultPodcastSetting(u"max_tries");
    // With a limit of 3, two attempts show "Retry(2)" and three show "Failed(3)".
    if (tries != 0)
        return AsLink(CWString::FormatNew(static_cast<int>(tries) < nMaxTries ? u"Retry(%d)" : u"Failed(%d)",
                                          static_cast<int>(tries)),
                      bWithLink);
    // A request that nothing blocks is reported before the reasons below, which concern automatic
    // downloads.
    if (bRequested)
        return AsLink(Translate(u"IN QUEUE"), bWithLink);
    if (reasons & kReasonsAll) {
        if (reasons & kReasonDownloadDisabled)
            return AsLink(u"Download Disabled", bWithLink);
        if (reasons & kReasonNotAutoTime)
            return AsLink(u"Not Time", bWithLink);
        if (reasons & kReasonBeforeKeepDate)
            return AsLink(u"No Space", bWithLink);
        // The second byte is tested as a whole: whichever of its bits is set, the text is the
        // same.
        if (reasons & 0xFF00)
            return AsLink(u"Will Not Keep", bWithLink);
        return AsLink(u"Download", bWithLink);
    }
    // No reason holds the episode back, so it waits its turn for the automatic download. The
    // capitals of "IN QUEUE" above set the user's own request apart from this.
    return AsLink(Translate(u"In Queue"), bWithLink);
}

CWString CPodcast::GetEpisodeStatusText(CMediaFile* pRecord)
{
    if (!pRecord)
        return CWString();
    const SEpisodeOfRecord found = FindEpisodeOfRecord(*this, pRecord, false);
    if (found.bFeedBusy)
        return CWString();
    // Only a local file without a feed skips this block and reads as an orphan. Inside it, an
    // episode that was found answers for itself; otherwise the feed is gone or does not list the
    // address.
    if (!HasLocalEpisodeFile(pRecord) || found.spFeed) {
        if (found.spEpisode) {
            // A painted row may come with the library's lock held, which a worker holding the
            // feed's lock waits for: the row then waits for its next repaint instead.
            std::unique_lock lock(found.spFeed->GetLock(), std::try_to_lock);
            return lock.owns_lock() ? found.spEpisode->GetStatusText(pRecord, true) : CWString();
        }
        return Translate((pRecord->GetSavedFlags() & kEpisodeKeepForever) ? u"Keep forever" : u"Not in feed");
    }
    return AsLink(Translate(u"Orphan"), true);
}

// Explains the state that GetStatusText names, so the tests follow nearly the same order. A change
// to one needs a matching change in the other, or the tip would describe a state other than the
// one shown. Unlike GetStatusText, this leaves the episode unchanged.
CWString CPodcast::GetEpisodeStatusTip(CMediaFile* pRecord)
{
    if (!pRecord)
        return CWString();
    const SEpisodeOfRecord found = FindEpisodeOfRecord(*this, pRecord, false);
    if (found.bFeedBusy)
        return CWString();
    const uint32_t nFlags = pRecord->GetSavedFlags();
    // A local file is explained from its record alone, without the feed's lock; the feed decides
    // only the wording.
    if (HasLocalEpisodeFile(pRecord)) {
        if (nFlags & kEpisodeKeepForever)
            return Translate(found.spFeed ? u"You have asked to Keep this episode forever. "
                                          : u"You have asked to Keep this Orphan episode forever. ") +
                   ProductText(u"%s will never automatically delete this episode, and its presence will never cause "
                               u"another episode to be deleted. ") +
                   Translate(u"Click to change this.");
        if (pRecord->CPropertyObject::GetString(u"POD_PURGE").IsEmpty())
            return Translate(found.spFeed ? u"You have downloaded this episode to disk. "
                                          : u"This episode is called an Orphan, because you have deleted the Feed "
                                            u"from which it was downloaded. ") +
                   ProductText(u"It could be automatically deleted by %s in the future (depending on your Keep "
                               u"criteria). ") +
                   Translate(u"Click to keep this episode forever.");
        return Translate(found.spFeed ? u"This episode no longer meets the \"Keep\" criteria you selected in Feed "
                                        u"properites. "
                                      : u"This Orphan episode no longer meets the \"Keep Orphan Episodes\" criteria "
                                        u"you selected in the Podcast options. ") +
               Translate(u"It is still on disk because you also selected \"Delete Only When Max Disk Space "
                         u"Exceeded\" in the options dialog, and the disk space used by all your podcasts is "
                         u"currently under the limit. ") +
               Translate(u"Click to keep this episode forever.");
    }
    if (!found.spEpisode)
        return Translate(u"This episode is no longer available from the feed, or the feed is down.  ") +
               Translate(u"If the URL is still valid, it may be possible to play the file.");
    // The episode's own fields are read from here on, so the lock is kept to the end of the
    // method.
    std::unique_lock lock(found.spFeed->GetLock(), std::try_to_lock);
    if (!lock.owns_lock())
        return CWString();
    const CPodcastEpisode& episode = *found.spEpisode;
    if (episode.fileKey != pRecord->GetKey() || (nFlags & kEpisodeRecord) == 0)
        return Translate(u"This is a duplicate of an existing episode.  ") +
               Translate(u"This sometimes occurs when an episode URL is put on a playlist or imported into your "
                         u"database.");
    if (nFlags & kEpisodeDeleted) {
        // A Filename equal to the episode's address means that the record points to no local file;
        // OnEpisodeStatusClick writes that value when it restores an episode whose file is
        // missing. Any other name is taken as a file left on disk.
        if (pRecord->GetString(u"Filename") == pRecord->GetString(u"Episode URL"))
            return Translate(u"This file was previously downloaded and deleted, and will not be automatically "
                             u"downloaded again. ") +
                   Translate(u"Click to re-enable automatic download.");
        return ProductText(u"You previously requested this file be deleted from the %s database, but left on disk. ") +
               ProductText(u"Click to bring this file back into the %s database.");
    }
    if (episode.downloading)
        return Translate(u"This episode is currently downloading. ") +
               Translate(u"Click on the progress bar to cancel or restart the download.");
    const bool bRequested = episode.requested != 0;
    // The same low byte as in GetStatusText. The cause is put together first, and the advice after
    // it depends on whether the episode is already requested.
    if (episode.reasons & 0xFF) {
        CWString strTip;
        if (episode.reasons & kReasonNetworkDown)
            strTip = Translate(u"The internet is not currently available, so download operations can not be "
                               u"performed. ") +
                     Translate(u"Enable your modem or other network connection to resume normal operation.");
        else if (episode.reasons & kReasonNotManualTime)
            strTip = ProductText(u"You have configured %s never to download Episodes at this time of the day. ");
        else
            strTip = Translate(u"The free space available in the Podcast directory has fallen below the value you "
                               u"configured in Options > Podcast.  ") +
                     ProductText(u"You must free up some disk space before %s will download additional episodes.");
        if (bRequested)
            return strTip +
                   Translate(u"When the condition clears, this episode be downloaded ahead of any auto-download "
                             u"episode. ") +
                   Translate(u"Click to change that.");
        return strTip + Translate(u"Click to expedite downloading when the condition clears.");
    }
    const int nMaxTries = found.spFeed->GetSetting(u"max_tries");
    const CWString strTimes = Translate(u"You can change the time between attempts and the max number of attempts in "
                                        u"Options->Podcast. ") +
                              Translate(u"Click to immediately restart the download.");
    // Below the limit the engine tries again, at the limit it has given up: with max_tries at 3,
    // tries 2 takes this branch and tries 3 the next one.
    if (episode.tries != 0 && static_cast<int>(episode.tries) < nMaxTries)
        return ProductText(u"%s has attempted to download this episode the number of times shown. ") +
               Translate(u"The program is now waiting a short time before trying again. ") + strTimes;
    if (episode.tries != 0)
        return ProductText(u"%s has given up trying to download this episode after the number of attempts shown. ") +
               strTimes;
    if (bRequested)
        return Translate(u"You have requested that this episode be downloaded as soon as possible.  ") +
               ProductText(u"%s will download this episode ahead of any automatically downloaded episode. ") +
               Translate(u"Click to cancel this request.");
    const CWString strManual = Translate(u"Click to manually download.");
    // The reasons from here on hold back automatic downloads only, so their texts end by offering
    // the manual one.
    if (episode.reasons & kReasonDownloadDisabled)
        return Translate(u"You have disabled automatic downloads. ") + strManual;
    if (episode.reasons & kReasonNotAutoTime)
        return ProductText(u"You have configured %s not to do automatic downloads at this time of day. ") + strManual;
    if (episode.reasons & kReasonBeforeKeepDate)
        return Translate(u"Downloading this episode would cause the Max Disk Space you configured in Options > "
                         u"Podcast to be exceeded. ") +
               Translate(u"If you download this episode, it will be automatically deleted. ") + strManual;
    if (episode.reasons & 0xFF00)
        return Translate(u"You have configured this feed not to \"Keep\" this episode. ") +
               Translate(u"If you download this episode, and all those after it in the feed, this episode will be "
                         u"deleted. ") +
               strManual;
    if (episode.reasons & kReasonsAll)
        return Translate(u"This episode will not be automatically downloaded. ") + strManual;
    return Translate(u"This episode will be downloaded automatically. ") +
           Translate(u"Since the download has not yet started, there must be some newer episodes downloading ahead "
                     u"of it. ") +
           Translate(u"Click to expedite download.");
}

// Does what the tip offers for the state shown: toggles keeping, cancels a download, undoes a
// deletion or toggles a request. A change that reaches the end repaints the record and asks the
// scheduler for a pass; without a writable library or a matching episode the result is false.
bool CPodcast::OnEpisodeStatusClick(CMediaFile* pRecord)
{
    if (!pRecord || !IsPodcastLibraryWritable())
        return false;
    // The exclusive or below flips one bit, so a second click undoes the first. No feed is looked
    // up, which lets orphans be kept too.
    if (HasLocalEpisodeFile(pRecord)) {
        (void)pRecord->SetSavedFlags(pRecord->GetSavedFlags() ^ kEpisodeKeepForever, true);
    } else {
        // Unlike painting, a click waits for the feed's lock, because a busy feed must not make it
        // look as if there were no episode.
        const SEpisodeOfRecord found = FindEpisodeOfRecord(*this, pRecord, true);
        if (!found.spEpisode)
            return false;
        std::lock_guard lock(found.spFeed->GetLock());
        CPodcastEpisode& episode = *found.spEpisode;
        const uint32_t nFlags = pRecord->GetSavedFlags();
        if (episode.downloading) {
            // Cleared before the worker is looked up, so the episode is no longer marked as
            // downloading even when no worker is found.
            episode.requested = 0;
            episode.tries = 0;
            episode.SetDownloading(false);
            CPodcastWorker* pWorker = scheduler ? scheduler->FindWorker(episode.GetUrl()) : nullptr;
            if (!pWorker)
                return false;
            pWorker->Cancel(true);
        } else if (nFlags & kEpisodeDeleted) {
            uint32_t nNewFlags = nFlags & ~kEpisodeDeleted;
            const CWString strFile = pRecord->GetString(u"Filename");
            // If the file is still on disk, the record simply rejoins the library. Otherwise its
            // Filename goes back to the episode's address and it leaves the library, so it no
            // longer names a file that does not exist.
            if (strFile.StartsWith(u"/", ECase::Sensitive) && FileExists(strFile)) {
                nNewFlags |= kEpisodeInLibrary;
            } else {
                (void)pRecord->SetString(u"Filename", pRecord->GetString(u"Episode URL"), true);
                nNewFlags &= ~kEpisodeInLibrary;
            }
            (void)pRecord->SetSavedFlags(nNewFlags, true);
            episode.tries = 0;
        } else {
            // A request without attempts is withdrawn, everything else becomes a request:
            // requested 0 gives 1, requested 1 with tries 0 gives 0, and requested 1 with tries 2
            // gives 1, which restarts the download with a fresh count.
            episode.requested = (episode.requested == 0 || episode.tries != 0) ? 1 : 0;
            episode.tries = 0;
        }
    }
    (void)PostHVCommandArgs(HVC_FILE_STATUS_CHANGED, pRecord->GetKey());
    // The feed's lock has been released by now. The request brings the next pass forward, so the
    // click takes effect without waiting for the regular tick.
    if (scheduler)
        scheduler->RequestUpdate();
    return true;
}

// Like a click on a waiting episode, but it only ever sets the request, so asking twice does not
// cancel it. Returns true once the request is stored; the download itself starts in a later pass,
// if nothing blocks it.
bool CPodcastScheduler::RequestDownload(CMediaFile* pRecord)
{
    CLogScope scope(eLogPodcast, u"CPodcastScheduler::RequestDownload");
    if (!pRecord || !IsPodcastLibraryWritable() || HasLocalEpisodeFile(pRecord) ||
        (pRecord->GetSavedFlags() & kEpisodeRecord) == 0)
        return false;
    std::shared_ptr<CPodcastFeed> spFeed = podcast->GetFeedOfRecord(pRecord);
    std::shared_ptr<CPodcastEpisode> spEpisode = spFeed ? spFeed->FindEpisode(pRecord->GetString(u"Episode URL"))
                                                        : nullptr;
    if (!spEpisode)
        return false;
    // The tests and the changes below share one hold of the lock, so the episode cannot start
    // downloading in between.
    std::lock_guard lock(spFeed->GetLock());
    scope.Log(u"Requesting download of: %s", spEpisode->title);
    // A duplicate record cannot order a download for the record that owns the episode, and a
    // running download needs no request.
    if (spEpisode->fileKey != pRecord->GetKey() || spEpisode->downloading)
        return false;
    // The deleted mark has to go, because GetStatusText reports it ahead of any request and the
    // list would still read "Deleted".
    if (pRecord->GetSavedFlags() & kEpisodeDeleted)
        (void)pRecord->SetSavedFlags(pRecord->GetSavedFlags() & ~kEpisodeDeleted, true);
    // With the count at 0 the episode reads "IN QUEUE" unless something blocks it; old attempts
    // would still show it as "Retry" or "Failed".
    spEpisode->tries = 0;
    spEpisode->requested = 1;
    (void)PostHVCommandArgs(HVC_FILE_STATUS_CHANGED, pRecord->GetKey());
    // This only posts a message, so no pass runs while the feed's lock is held here.
    RequestUpdate();
    return true;
}
