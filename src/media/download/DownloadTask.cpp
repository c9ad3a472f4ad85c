/*
 * Carries one library download from its start to its final notification. Begin resets the state
 * and starts the thread, which runs the file's PreProcess, the transfer, the cover image and
 * PostProcess in that order. The thread does not call the notification targets itself: it posts
 * messages, and ProcessMainThreadMessage turns them on the UI thread into status text,
 * notifications and the finished mark the queue waits for. The stop flag is shared with the
 * transfer job, so one request ends both. The error code decides between commit and roll back, and
 * between the complete and the failed message.
 */
#include "media/download/DownloadTask.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/core/HVCore.h"
#include "core/Clock.h"
#include "core/ScopedLock.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "media/download/DownloadQueue.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsImage.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/Image.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlPropertyHolder.h"

namespace {

constexpr int64_t kDiskFullBytes = 100000;
constexpr int kThreadStopTimeoutMs = 30000;
constexpr int kEnginePlaying = 2;

uint64_t NowTicks()
{
    return CClock::Get().GetTickCount64();
}

int PercentOf(double dFraction)
{
    return static_cast<int>(dFraction * 100.0 + 0.5);
}

// A message carries an integer, so the fraction travels in millionths: 0.25 is posted as 250000
// and UnpackFraction makes 0.25 of it again.
LPARAM PackFraction(float fFraction)
{
    return static_cast<LPARAM>(std::lround(static_cast<double>(fFraction) * 1000000.0));
}

float UnpackFraction(LPARAM nArgument)
{
    return static_cast<float>(static_cast<double>(nArgument) / 1000000.0);
}

int64_t NowSeconds()
{
    return static_cast<int64_t>(NowTicks() / 1000);
}

// The library keeps one record per file: others of the downloaded file leave it before the
// record takes the file's name; their files stay.
void RemoveOtherRecordsOfFile(CMediaFile* pRecord, const CWString& strFile)
{
    HVDB* pDatabase = pRecord ? pRecord->GetDatabase() : nullptr;
    if (!pDatabase || strFile.IsEmpty())
        return;
    CScopedLock lock(pDatabase->GetLock());
    const CWString strField = u"Filename";
    CMediaInfoArray files(pDatabase);
    CMediaInfoArray::FillFromFileMap(files, pDatabase->GetFileMap(), 0xFFFFFFFFu, &strField, &strFile);
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pOther = files.GetFileAt(i);
        // Each candidate's name is compared once more, so that a record leaves the library only on
        // an exact match, and the downloaded record itself stays.
        if (pOther && pOther != pRecord && pOther->GetString(strField) == strFile)
            (void)pDatabase->GetMFDB()->RemoveFileAbsolute(pOther, kRemoveFromLibrary, false);
    }
}

} // namespace

// Judges whether playback started now would stay ahead of the download. The fraction received is
// turned into seconds of media, and dRate is media seconds gained per second of real time. For 600
// s of media at 0.6 after 400 s, 360 s are there, the rate is 0.9, and the missing 240 s need
// about 267 s, or 333 s with the 1.25 margin. That is less than 360, so it may play.
bool ShouldPlayWhileDownloading(int64_t nElapsedSeconds, double dDurationSeconds, float fProgress)
{
    // The first seconds say little about the rate, and this also keeps zero out of the division
    // below.
    if (nElapsedSeconds <= 6)
        return false;
    const auto nDone = static_cast<int64_t>(dDurationSeconds * fProgress + 0.5);
    const double dRate = static_cast<double>(nDone) / static_cast<double>(nElapsedSeconds);
    const double dLeft = dDurationSeconds - static_cast<double>(nDone);
    // A fast download needs less in hand: above three times real time a tenth will do, above real
    // time a quarter. The 0.001 bound keeps the last test from dividing by a rate of zero, which
    // is what an unknown duration of 0 gives.
    return (dRate > 3.0 && fProgress > 0.1f) || (dRate > 1.0 && fProgress > 0.25f) ||
           (dRate > 0.001 && static_cast<int64_t>(dLeft / dRate * 1.25) < nDone);
}

bool IsLoadableImage(const CWString& strPath)
{
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    return spImage && spImage->LoadFile(strPath.View());
}

// The job gets the address of the thread's stop flag, so a stop request reaches a transfer under
// way.
CDownloadTask::CDownloadTask(std::unique_ptr<IDownloadFile> spFile, IDownloadNotify* pSink, IDownloadNotify* pTarget,
                             CHVDownloadQueue* pQueue)
    : m_pQueue(pQueue), m_spFile(std::move(spFile)), m_pTarget(pTarget), m_pSink(pSink), m_job(&m_bStop)
{
    m_nStopTimeout = kThreadStopTimeoutMs;
    m_nStartSeconds = NowSeconds();
    SetStatus(Translate(u"Pending"), -1);
}

CDownloadTask::~CDownloadTask()
{
    // The thread works on this object's file and job, so it has to end before they are destroyed.
    // The job is cancelled first so that the wait for the thread is short.
    if (IsRunning()) {
        m_job.Cancel();
        (void)Stop();
    }
}

// Stores the status on the record as XML with a text and a percentage. A percentage above 0
// replaces the text, so 42 is stored as "42%"; with 0 or -1 strText is kept as given.
void CDownloadTask::SetStatus(const CWString& strText, int nPercent)
{
    CMediaFile* pRecord = m_spFile->GetRecord();
    if (!pRecord)
        return;
    CXmlPropertyHolder holder;
    holder.SetString(u"Text", nPercent > 0 ? CWString::FormatNew(u"%d%%", nPercent) : strText);
    holder.SetInt(u"ProgressPercentage", nPercent);
    pRecord->CPropertyObject::SetString(kDownloadStatusProperty, holder.ToXml());
}

void CDownloadTask::Begin()
{
    CLogScope scope(eLogGeneral, u"CDownloadTask::Begin");
    m_nLastPercent = -1;
    m_nLastProgressTick = 0;
    m_fProgress = 0.0f;
    m_bPlayStarted = 0;
    m_nStartSeconds = NowSeconds();
    m_bBegun = 0;
    m_nError = 0;
    m_nSubError = 0;
    // Has to be cleared before the start: the transfer job watches the same flag and would give up
    // at once.
    SetStopFlag(FALSE);
    m_bFinished = 0;
    if (!IsRunning())
        (void)Start(m_options.nPriority >= 0 ? THREAD_PRIORITY_BELOW_NORMAL : THREAD_PRIORITY_LOWEST);
    // From here on StartNewThread passes over the task, and RemoveDeadTasks gives its slot back.
    m_bBegun = 1;
}

// A running task is told to stop and waited for, up to 30 seconds; its thread then posts the
// failure itself. A task that never began has no thread to do so, so the failure is handled right
// here. One that has begun and ended is left as it is.
void CDownloadTask::CancelTask()
{
    if (IsRunning()) {
        m_job.Cancel();
        (void)Stop(kThreadStopTimeoutMs);
        return;
    }
    if (!m_bBegun) {
        m_nError = kDownloadErrorCanceled;
        ProcessMainThreadMessage(kTaskFailed, 0);
    }
}

// The size in bytes for the time estimate: the record's "File Size" if known, otherwise a guess. A
// task with an error counts as 0, so it no longer adds to the remaining bytes.
int64_t CDownloadTask::TaskSize(bool bRemainingOnly)
{
    if (m_nError != 0)
        return 0;
    CMediaFile* pRecord = m_spFile->GetRecord();
    int64_t nSize = pRecord ? pRecord->GetInt64(u"File Size") : 0;
    if (nSize == 0 && pRecord) {
        const CWString strMediaType = pRecord->GetString(u"Media Type");
        const int64_t nDuration = pRecord->GetInt64(u"Duration");
        // Guessed at 16000 bytes per unit of duration: 600 gives 9600000, and eight times that for
        // video. Without a duration 3840000 is taken, which equals a duration of 240.
        nSize = nDuration > 0 ? nDuration * 16000 : 3840000;
        if (strMediaType.CompareNoCase(u"Video") == 0) {
            nSize *= 8;
        } else if (strMediaType.CompareNoCase(u"Audio") != 0) {
            const CWString strType = GetFileTypeOfPath(pRecord->GetString(u"Filename"));
            const bool bPicture = strType.IsNotEmpty() && FindNoCase(u"." + strType.View(), u".jpg.png.gif") >= 0;
            nSize = bPicture ? 50000 : 100000;
        }
    }
    if (!bRemainingOnly)
        return nSize;
    // With 4000000 bytes and a progress of 0.25, 3000000 are left. The small bound turns a
    // rounding remainder near the end into 0.
    const double dLeft = 1.0 - static_cast<double>(m_fProgress.load());
    return dLeft < 0.0001 ? 0 : static_cast<int64_t>(static_cast<double>(nSize) * dLeft);
}

int CDownloadTask::Thread()
{
    CLogScope scope(eLogGeneral, u"CDownloadTask::Thread");
    (void)CThreadNotificationWindow::Post(this, kTaskStarted, 0);
    m_nSubError = m_spFile->PreProcess();
    if (m_nSubError != 0)
        m_nError = kDownloadErrorPreProcess;
    // Comes after PreProcess, which settles the target's name. A target "/m/show.tmp" with a
    // source ending in "a.mp3?id=1" becomes "/m/show.mp3".
    if (m_options.bExtensionFromSource) {
        const CWString strTarget = m_spFile->target;
        const int nDot = strTarget.ReverseFind(u'.');
        const int nSlash = strTarget.ReverseFind(u'/');
        // A dot counts only after the last slash, so the folder in "/pod.casts/ep1" is not cut.
        const CWString strStem = nDot > nSlash ? strTarget.Left(nDot) : strTarget;
        m_spFile->target = strStem + u"." + GetFileTypeOfPath(m_spFile->source.SpanExcluding(u"?#"));
    }
    // When PreProcess failed, nothing is transferred. PostProcess still runs to roll back, and its
    // result is ignored so that m_nSubError keeps the code that GetErrorText explains.
    if (m_nError == 0) {
        scope.Log(u"attempting download, m_bRetry=%d, m_bCancel=%d", m_bRetry, static_cast<int>(m_bStop.load()));
        if (DownloadContent() == 0)
            DownloadImage();
        // Read again after the transfer, so that a stop that came during the cover image also
        // leads to a roll back.
        if (IsStopRequested())
            m_nError = kDownloadErrorCanceled;
        if (m_nError == 0)
            RemoveOtherRecordsOfFile(m_spFile->GetRecord(), m_spFile->target);
        m_nSubError = m_spFile->PostProcess(m_nError == 0);
        if (m_nSubError != 0)
            m_nError = kDownloadErrorPostProcess;
    } else {
        (void)m_spFile->PostProcess(false);
    }
    scope.Log(u"m_nError=%d, m_bCancel=%d, m_bRetry=%d", m_nError.load(), static_cast<int>(m_bStop.load()), m_bRetry);
    (void)CThreadNotificationWindow::Post(this, m_nError == 0 ? kTaskComplete : kTaskFailed, 0);
    return m_nError == 0 ? 1 : 0;
}

int CDownloadTask::DownloadContent()
{
    CLogScope scope(eLogGeneral, u"CDownloadTask::DownloadContent");
    scope.Log(u"m_bRetry=%d, file=%s", m_bRetry, m_spFile->target);
    m_nError = 0;
    // No real percentage equals -1, so the first report passes the throttle in OnTransferProgress.
    m_nLastPercent = -1;
    m_job.SetProgressCallback([this](double dFraction, bool& bCancel) { OnTransferProgress(dFraction, bCancel); });
    // Only web addresses are fetched; anything else is a failed transfer.
    const CWString& strSource = m_spFile->source;
    const bool bWeb = strSource.StartsWith(u"http://", ECase::Insensitive) ||
                      strSource.StartsWith(u"https://", ECase::Insensitive);
    const int nResult = bWeb ? m_job.Download(strSource, m_spFile->target, m_options.bNeverOverwrite ? 1 : 0) : -1;
    if (nResult == 0)
        return 0;
    scope.Log(u"download failed, internet error=%d", nResult);
    // The job's result -2 stands for a cancelled transfer, which is neither reported as a failure
    // of the transfer nor checked against the disk.
    if (nResult == -2) {
        m_nError = kDownloadErrorCanceled;
        return m_nError;
    }
    m_nError = kDownloadErrorTransfer;
    int64_t nFree = 0;
    // A full disk is inferred after the fact: the transfer failed and the target's folder has less
    // than 100000 bytes free.
    if (GetFreeDiskSpace(GetPathFolder(m_spFile->target), nFree) && nFree < kDiskFullBytes) {
        scope.Log(u"disk is full!");
        m_nError = kDownloadErrorDiskFull;
    }
    return m_nError;
}

// The cover is optional: nothing here touches m_nError, so the download succeeds without it. It
// has a job of its own without a progress callback, so the percentage does not start over.
void CDownloadTask::DownloadImage()
{
    CLogScope scope(eLogGeneral, u"CDownloadTask::DownloadImage");
    if (!m_spFile->IsValid())
        return;
    CDownloadJob job(&m_bStop);
    if (job.Download(m_spFile->imageSource, m_spFile->imageTarget, 0) != 0 || m_spFile->imageTarget.IsEmpty())
        return;
    // A transfer can succeed and still deliver something other than a picture, so the file is kept
    // only if it loads.
    if (!IsLoadableImage(m_spFile->imageTarget)) {
        scope.Log(u"The cover image does not load: deleted");
        std::error_code error;
        std::filesystem::remove(m_spFile->imageTarget.ToUtf8(), error);
    }
}

// Called by the job on the task's thread. The stop request is passed on before the throttle, so a
// skipped report does not delay it.
void CDownloadTask::OnTransferProgress(double dFraction, bool& bCancel)
{
    if (IsStopRequested())
        bCancel = true;
    if (dFraction < 0.0)
        return;
    const int nPercent = PercentOf(dFraction);
    const uint64_t nNow = NowTicks();
    // A new percentage is posted at once, an unchanged one only after more than a second: 0.416
    // and 0.423 both round to 42, so the second usually waits.
    if (nPercent == m_nLastPercent && nNow - m_nLastProgressTick <= 1000)
        return;
    m_fProgress = static_cast<float>(dFraction);
    m_nLastPercent = nPercent;
    (void)CThreadNotificationWindow::Post(this, kTaskProgress, PackFraction(static_cast<float>(dFraction)));
    m_nLastProgressTick = nNow;
}

void CDownloadTask::PlayWhileDownloading()
{
    CMediaFile* pRecord = m_spFile->GetRecord();
    // The rate is judged only at percentages divisible by 5, and no more once playing has been
    // tried.
    if (m_bPlayStarted || !pRecord || m_nLastPercent % 5 != 0 ||
        !ShouldPlayWhileDownloading(NowSeconds() - m_nStartSeconds, pRecord->GetNumber(u"Duration"), m_fProgress))
        return;
    CLogScope scope(eLogGeneral, u"CDownloadTask::PlayWhileDownloading");
    m_bPlayStarted = 1;
    // The record now names the growing file.
    m_spFile->UpdateRecordFileNames();
    CHVPlayerCore* pPlayer = GetPlayerCore();
    CPlayerZone* pZone = pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
    CCurPlaylistDB* pPlaying = pZone ? pZone->GetCPLDB() : nullptr;
    if (!pPlaying)
        return;
    // The count before the append is the new entry's index. If the zone is already playing, the
    // entry simply waits in the list.
    const int nPosition = pPlaying->GetList().GetCount();
    pPlaying->GetList().Append(pRecord->GetKey());
    if (!pZone->IsInPlay() && pZone->GetEngineState() != kEnginePlaying)
        (void)pZone->PlayIndex(nPosition);
    scope.Log(u"Playing while downloading, entry %d", nPosition);
}

CWString CDownloadTask::GetErrorText() const
{
    switch (m_nError.load()) {
    case kDownloadErrorPreProcess:
    case kDownloadErrorPostProcess:
        // The two hook errors carry the file's own code, so the file supplies the text.
        return m_spFile->GetErrorText(m_nSubError);
    case kDownloadErrorDiskFull:
        return Translate(u"Disk full");
    case kDownloadErrorNoInternet:
        return Translate(u"No internet");
    case kDownloadErrorCanceled:
        return Translate(u"Canceled");
    default:
        return CWString::FormatNew(u"%s (%d)", Translate(u"Failed"), m_nError.load());
    }
}

void CDownloadTask::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    CLogScope scope(eLogGeneral, u"CDownloadTask::ProcessMainThreadMessage");
    const int nKey = GetFileKey();
    if (nCode == kTaskComplete) {
        // Finalize runs before anyone is told, so its failure can still turn the completion into a
        // failure, and the targets hear just one outcome.
        const int nResult = m_spFile->Finalize(1);
        if (nResult != 0) {
            m_nSubError = nResult;
            m_nError = kDownloadErrorPostProcess;
            nCode = kTaskFailed;
        }
    }
    switch (nCode) {
    case kTaskStarted:
        SetStatus(Translate(u"Starting"), -1);
        for (IDownloadNotify* pNotify : {m_pTarget, m_pSink}) {
            if (pNotify) {
                pNotify->OnStart(nKey);
                (void)pNotify->OnProgress(nKey, 0.0f, 0);
            }
        }
        break;
    case kTaskProgress: {
        const float fFraction = UnpackFraction(nArgument);
        SetStatus(CWString(), PercentOf(fFraction));
        if (m_pSink)
            (void)m_pSink->OnProgress(nKey, fFraction, 0);
        if (m_pTarget && m_pTarget->OnProgress(nKey, fFraction, 0) == 0) {
            // The cancelled thread posts its own failure message, which brings the failed status
            // and OnFailed later; nothing more is to be done for this report.
            CancelTask();
            return;
        }
        if (m_options.bPlayWhileDownloading)
            PlayWhileDownloading();
        break;
    }
    case kTaskComplete:
        SetStatus(Translate(u"Complete"), -1);
        m_nError = 0;
        for (IDownloadNotify* pNotify : {m_pTarget, m_pSink}) {
            if (pNotify)
                pNotify->OnComplete(nKey, m_spFile->target);
        }
        break;
    case kTaskFailed:
        SetStatus(GetErrorText(), -1);
        for (IDownloadNotify* pNotify : {m_pTarget, m_pSink}) {
            if (pNotify)
                pNotify->OnFailed(nKey, m_nError);
        }
        break;
    default:
        return;
    }
    if (nCode == kTaskComplete || nCode == kTaskFailed) {
        if (!m_pQueue || !m_pQueue->HasTask(this))
            return;
    }
    (void)PostHVCommandArgs(HVC_FILE_STATUS_CHANGED, nKey);
    if (nCode == kTaskComplete || nCode == kTaskFailed) {
        // Set after the notifications, because RemoveDeadTasks may delete the task from its next
        // run on. Clearing the record's flag undoes what AddFile set.
        m_bFinished = 1;
        if (CMediaFile* pRecord = m_spFile->GetRecord())
            pRecord->ClearStateFlags(kStateDownloading);
    }
}
