/*
 * Carries out one podcast item from start to finish: it fetches a feed as text, or hands an
 * episode to the download queue and waits. Thread picks the path, and result carries the outcome
 * as text, where an empty string means success. For an episode, OnComplete and OnFailed set atomic
 * flags and then the wake event, and the wait loop in ReadURLToFile reads those flags. A stop seen
 * before the hand-over keeps the outcome from reaching the item's DownloadComplete.
 */
#include "media/podcast/PodcastWorker.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/ByteBuffer.h"
#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/download/DownloadQueue.h"
#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastFeed.h"
#include "media/podcast/PodcastScheduler.h"
#include "platform/base/Event.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"

namespace {

constexpr DWORD kWorkerPollMs = 100;

std::atomic<int>& WorkerCounter()
{
    static std::atomic<int> s_nCounter{0};
    return s_nCounter;
}

// The scheme is matched without regard to case; for an address with another scheme,
// ReadURLToString reports "Could not read URL" without starting a download.
bool IsWebAddress(const CWString& strUrl)
{
    return strUrl.StartsWith(u"http://", ECase::Insensitive) || strUrl.StartsWith(u"https://", ECase::Insensitive);
}

// The length in UTF-16 units of UTF-8 text: a unit per sequence, two for four-byte sequences.
size_t Utf16Length(std::string_view svText)
{
    size_t nUnits = 0;
    for (const char ch : svText) {
        const auto nByte = static_cast<unsigned char>(ch);
        // Continuation bytes (10xxxxxx) add nothing, so C3 A9 counts 1. A lead byte from F0 up
        // adds a second unit below, so F0 9F 98 80 counts 2, a surrogate pair.
        nUnits += (nByte & 0xC0) != 0x80 ? 1 : 0;
        nUnits += nByte >= 0xF0 ? 1 : 0;
    }
    return nUnits;
}

} // namespace

bool IsFeedTextTooLong(std::string_view svUtf8)
{
    // The limit itself still passes: 4095999 units are accepted, 4096000 are refused.
    return Utf16Length(svUtf8) > static_cast<size_t>(kMaxFeedTextLength);
}

// fetch_add returns the count before the increment, so the first worker is CPodcastWorker[0]. The
// job gets the address of the thread's stop flag, a base class member that exists before job is
// built and outlives it.
CPodcastWorker::CPodcastWorker(CPodcastScheduler* pScheduler, std::shared_ptr<CPodcastItem> spWork)
    : scheduler(pScheduler),
      work(std::move(spWork)),
      name(CWString::FormatNew(u"CPodcastWorker[%d]", WorkerCounter().fetch_add(1))),
      job(std::make_unique<CDownloadJob>(&m_bStop))
{
    m_bNotify = false;
}

CPodcastWorker::~CPodcastWorker()
{
    (void)Stop();
    // ReadURLToFile gave the queue this object as its notify target, so that pointer has to be
    // withdrawn before the object is gone.
    if (CHVDownloadQueue* pQueue = GetHVDownloadQueue())
        pQueue->DetachNotifyTarget(this);
}

void CPodcastWorker::Cancel(bool bCancelTransfers)
{
    SetStopFlag(TRUE);
    if (!bCancelTransfers)
        return;
    job->Cancel();
    const int nKey = work->fileKey;
    // A negative key means there is no queue task to look for.
    if (nKey < 0)
        return;
    CHVDownloadQueue* pQueue = GetHVDownloadQueue();
    if (pQueue && pQueue->IsRunning(nKey))
        (void)pQueue->Cancel(false, nKey);
}

int CPodcastWorker::Thread()
{
    const CWString strScope = u"CPodcastWorker::Thread[" + name + u"]";
    CLogScope scope(eLogPodcast, strScope.GetString());
    const bool bOk = work->DownloadsToFile() ? ReadURLToFile() : ReadURLToString();
    // A reader that knows the reason has already set result; this covers the bare false returns,
    // such as a missing queue, database or record.
    if (!bOk && result.IsEmpty())
        result = u"Download Failed";
    // A stop replaces whatever outcome the reader left, and the check below then skips the
    // hand-over to the item.
    if (IsStopRequested())
        result = u"Operation Cancelled";
    scope.Log(u"%s", result.IsEmpty() ? CWString(u"Download Complete") : result);
    if (!IsStopRequested())
        HandleWorkComplete();
    // Set only after the hand-over and before the update request, so that the scheduler finds
    // IsDone() true when it responds.
    m_bDone = 1;
    scheduler->RequestUpdate();
    return bOk ? 1 : 0;
}

bool CPodcastWorker::ReadURLToString()
{
    const CWString& strUrl = work->GetUrl();
    const CWString strScope = u"CPodcastWorker::ReadURLToString: " + RedactUrl(strUrl);
    CLogScope scope(eLogPodcast, strScope.GetString());
    // Nothing is fetched for these addresses: the item gets its DownloadComplete with an empty
    // result and empty content, which counts as success.
    if (strUrl.StartsWith(u"youtube:", ECase::Insensitive))
        return true;
    // Only web addresses are fetched.
    CByteBuffer buffer;
    if (!IsWebAddress(strUrl) || job->Download(strUrl, buffer) != 0) {
        result = u"Could not read URL";
        return false;
    }
    // Relative addresses in the feed are read against where it was found, its redirects followed.
    if (work->GetKind() == CPodcastItem::eItemFeed)
        std::static_pointer_cast<CPodcastFeed>(work)->SetFetchedUrl(job->GetFinalUrl());
    // The feed stays UTF-8 bytes: the parser reads them as they are.
    content.assign(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
    if (IsFeedTextTooLong(content)) {
        result = kFeedTooLargeText;
        // HandleWorkComplete also runs after a failure, so the refused text is dropped here and
        // the item receives just the message.
        content.clear();
        return false;
    }
    return true;
}

bool CPodcastWorker::ReadURLToFile()
{
    const CWString strScope = u"CPodcastWorker::ReadURLToFile: " + RedactUrl(work->GetUrl());
    CLogScope scope(eLogPodcast, strScope.GetString());
    CHVDownloadQueue* pQueue = GetHVDownloadQueue();
    HVDB* pDatabase = GetHVDB();
    if (!pQueue || !pDatabase)
        return false;
    const CWString strTarget = work->GetFileName();
    CMediaFile* pRecord = nullptr;
    {
        CScopedLock lock(pDatabase->GetLock());
        pRecord = pDatabase->GetFileMap()->GetFile(work->fileKey);
    }
    if (!pRecord || strTarget.IsEmpty())
        return false;
    CDownloadOptions options;
    options.nPriority = 0;
    options.nRecordFlags = 0x201;
    options.bVisible = work->requested;
    // From here on the queue reports to this object. If AddFile refuses, the wait is skipped and
    // the unset m_bComplete leads to the failure branch below.
    if (pQueue->AddFile(std::make_unique<CPodcastDownloadFile>(pRecord, strTarget), &options, this)) {
        // The callbacks wake the thread at once; the timeout makes it look at the flags again at
        // least every 100 ms or so, even if no event comes.
        while (!IsStopRequested() && !m_bComplete && !m_bFailed)
            (void)WaitForWakeOrExit(kWorkerPollMs);
    }
    // A download that completed before the stop was noticed keeps its file; otherwise the stop
    // counts as a failure.
    if (IsStopRequested() && !m_bComplete)
        failCode = -2;
    if (failCode != 0 || !m_bComplete) {
        // With an error code, remove reports trouble instead of throwing it, and the result is a
        // failure either way.
        std::error_code error;
        std::filesystem::remove(strTarget.ToUtf8(), error);
        result = u"Download Failed";
        return false;
    }
    return true;
}

void CPodcastWorker::HandleWorkComplete()
{
    CLogScope scope(eLogPodcast, u"CPodcastWorker::HandleWorkComplete");
    work->DownloadComplete(result, content);
    if (result.IsNotEmpty())
        scope.Log(u"%s", result);
}

int CPodcastWorker::OnProgress(int nFileKey, float fFraction, int)
{
    fFraction = std::clamp(fFraction, 0.0f, 1.0f);
    progress = fFraction;
    const int nPercent = static_cast<int>(fFraction * 100.0f + 0.5f);
    // Rounding gives whole percents, so 0.426 becomes 43. Repeats of the same percent skip the
    // database lookup and the posted command; lastPercent starts at -1, so the first call gets
    // through even at 0.
    if (nPercent != lastPercent) {
        HVDB* pDatabase = GetHVDB();
        bool bGone = !pDatabase;
        if (pDatabase) {
            // The lock ends with this block, before Cancel(true) calls into the download queue.
            CScopedLock lock(pDatabase->GetLock());
            CMediaFile* pRecord = pDatabase->GetFileMap()->GetFile(nFileKey);
            bGone = !pRecord || (pRecord->GetSavedFlags() & kEpisodeDeleted) != 0;
        }
        if (bGone)
            Cancel(true);
        lastPercent = nPercent;
        (void)PostHVCommandArgs(HVC_FILE_STATUS_CHANGED, nFileKey);
    }
    return IsStopRequested() ? 0 : 1;
}

void CPodcastWorker::OnComplete(int, const CWString&)
{
    // The flag goes before the event: a thread woken first could find it unset and sleep for
    // another poll.
    m_bComplete = 1;
    ::SetEvent(GetWakeEvent());
}

void CPodcastWorker::OnFailed(int, int nError)
{
    // Cancellation is tested first and shares -2 with a stop in ReadURLToFile. Errors 5 to 12
    // inclusive give -3, so 12 gives -3 and 13 gives -1. The code is stored before m_bFailed ends
    // the wait.
    if (nError == kDownloadErrorCanceled)
        failCode = -2;
    else if (nError >= 5 && nError <= 12)
        failCode = -3;
    else
        failCode = -1;
    m_bFailed = 1;
    ::SetEvent(GetWakeEvent());
}
