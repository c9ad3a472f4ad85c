// The transfer worker's stage threads: waiting for the file analysis, the start, a download,
// an upload, the playlists and the device's finish (the conversion thread has its own file).

#include "devices/engine/HHUploadWorkerThreads.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "core/TextFormat.h"
#include "devices/engine/HHManager.h"
#include "platform/base/Time.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/net/DownloadJob.h"
#include "system/threads/ThreadNotificationWindow.h"

namespace fs = std::filesystem;

namespace {

// The longest single wait in milliseconds before a stage looks again at its stop conditions, so a
// stop or cancel during Pause is noticed within about this time. It is also the polling interval
// while the file analysis runs.
constexpr int kPauseStepMs = 100;
constexpr int kPlaylistFailureLimit = 3;

// A function-local static returned by reference: it is made on first use, and the setter replaces
// it in place. While it is empty, Launch starts a real thread.
HHStageThreadStarter& Starter()
{
    static HHStageThreadStarter s_fnStarter;
    return s_fnStarter;
}

// Atomic because the upload threads read it while another thread may set it. In milliseconds.
std::atomic<int>& RetryPauseMs()
{
    static std::atomic<int> s_nPause{3000};
    return s_nPause;
}

// Takes the worker's "|"-joined list for one file, so "a|b" removes two files. The error code
// overload keeps a missing or locked file from throwing out of the stage thread; such a file is
// simply left.
void DeleteTempFiles(const CWString& strFiles)
{
    if (strFiles.IsEmpty())
        return;
    CWStringArray astrFiles;
    astrFiles.Split(strFiles.View(), u"|", false, ESplitEmpty::DropAll);
    for (int i = 0; i < astrFiles.GetCount(); ++i) {
        std::error_code error;
        fs::remove(fs::path(astrFiles[i].ToUtf8()), error);
    }
}

} // namespace

// Counts for the next upload that fails its first attempt. With 0 or less the retry follows at
// once, unless the stage is to stop.
void SetHHUploadRetryPauseMs(int nMilliseconds)
{
    RetryPauseMs().store(nMilliseconds);
}

// Applies to stages launched from now on; an empty starter brings back the normal thread start.
void SetHHStageThreadStarter(HHStageThreadStarter fnStarter)
{
    Starter() = std::move(fnStarter);
}

// ---- CHHPathFileList

std::u16string CHHPathFileList::GetFilename(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_astrPaths[static_cast<size_t>(nIndex)] : std::u16string();
}

// "Filename" is the one field this list knows; any other name reads as empty, and SetField ignores
// it.
std::u16string CHHPathFileList::GetField(int nIndex, const std::u16string& strField) const
{
    return strField == u"Filename" ? GetFilename(nIndex) : std::u16string();
}

// Returns the new entry's index, or -1 for an empty name, which is not added.
int CHHPathFileList::AddFile(const std::u16string& strFilename)
{
    if (strFilename.empty())
        return -1;
    m_astrPaths.push_back(strFilename);
    return GetCount() - 1;
}

// A name written here for entry 0 is what the upload thread reads back after its command as the
// device's name of the file. An index outside the list changes nothing.
void CHHPathFileList::SetField(int nIndex, const std::u16string& strField, const std::u16string& strValue)
{
    if (strField == u"Filename" && nIndex >= 0 && nIndex < GetCount())
        m_astrPaths[static_cast<size_t>(nIndex)] = strValue;
}

// Later entries move down by one: after removing 0 of three, the old 1 and 2 are 0 and 1.
void CHHPathFileList::RemoveFile(int nIndex)
{
    if (nIndex >= 0 && nIndex < GetCount())
        m_astrPaths.erase(m_astrPaths.begin() + nIndex);
}

// ---- The common part

CHHUploadStageThread::CHHUploadStageThread(CHHUploadWorker& worker) : m_worker(worker)
{
    m_nStopTimeout = kStageStopTimeoutMs;
    // A stopped stage's end is not wanted: the worker stops its stages only when it ends.
    m_bDeliverOnStop = false;
}

// Called as the last step of each stage's own constructor, not from this base's: the new thread
// may enter Thread() at once, and that needs the derived object and its fields to be complete. A
// failed start throws nothing and leaves m_bLaunched false.
void CHHUploadStageThread::Launch()
{
    // Start makes sure of the window the end is reported through.
    m_bLaunched = Starter() ? Starter()(*this) : Start(THREAD_PRIORITY_BELOW_NORMAL) != FALSE;
    if (!m_bLaunched)
        LogLine(eLogHandheld, u"CHHUploadStageThread::Launch", u"The stage's thread could not start");
}

// The last thing a stage thread does. Its code and the 1 or 0 arrive in ProcessMainThreadMessage,
// so whatever the handler reads, such as m_result, must be filled in before this call.
void CHHUploadStageThread::PostEnd(bool bSuccess)
{
    if (!CThreadNotificationWindow::Post(this, kStageEndCode, bSuccess ? 1 : 0))
        LogLine(eLogHandheld, u"CHHUploadStageThread::PostEnd", u"The stage's end could not be reported");
}

// Two separate signals: a stop of this one thread, or the cancel of the whole transfer.
bool CHHUploadStageThread::ShouldStop() const
{
    return IsStopRequested() || m_worker.IsCancelled();
}

// True only if the whole time passed with no stop. It waits in slices: 250 ms without a wake-up is
// 100, 100 and 50. A wake-up can end a slice early, so the time left is worked out afresh each
// round.
bool CHHUploadStageThread::Pause(int nMilliseconds)
{
    // A negative time counts as 0; cast to unsigned as it stands, it would put the end out of
    // reach.
    const uint64_t nEnd = GetTickCount64() + static_cast<uint64_t>(std::max(nMilliseconds, 0));
    for (uint64_t nNow = GetTickCount64(); nNow < nEnd; nNow = GetTickCount64()) {
        if (ShouldStop())
            return false;
        (void)WaitForWakeOrExit(static_cast<DWORD>(std::min<uint64_t>(nEnd - nNow, kPauseStepMs)));
    }
    // Catches a stop that came during the last slice, and the case of a zero pause, where the loop
    // body never runs.
    return !ShouldStop();
}

// ---- Waiting for the file analysis

CHHUploadWorkerWaitForStatusThread::CHHUploadWorkerWaitForStatusThread(CHHUploadWorker& worker,
                                                                       std::function<bool()> fnChecking)
    : CHHUploadStageThread(worker), m_fnChecking(std::move(fnChecking))
{
    Launch();
}

// The thread is stopped here and not left to the base destructor, because it still calls
// m_fnChecking, which is destroyed before the base is reached. The other stages do the same for
// their own fields.
CHHUploadWorkerWaitForStatusThread::~CHHUploadWorkerWaitForStatusThread()
{
    (void)Stop(kStageStopTimeoutMs);
}

int CHHUploadWorkerWaitForStatusThread::Thread()
{
    // Asks first and waits after, so an analysis that is already done costs no delay. The end is
    // posted as a success in either case, as this stage has no failure of its own.
    while (!IsStopRequested() && m_fnChecking())
        (void)WaitForWakeOrExit(kPauseStepMs);
    PostEnd(true);
    return 1;
}

void CHHUploadWorkerWaitForStatusThread::ProcessMainThreadMessage(int nCode, LPARAM)
{
    if (nCode == kStageEndCode)
        (void)m_worker.NotifyWaitForStatusFinished();
}

// ---- The start

CHHUploadWorkerStartThread::CHHUploadWorkerStartThread(CHHUploadWorker& worker, CMediaInfoArray deleteFiles)
    : CHHUploadStageThread(worker), m_deleteFiles(std::move(deleteFiles))
{
    Launch();
}

CHHUploadWorkerStartThread::~CHHUploadWorkerStartThread()
{
    (void)Stop(kStageStopTimeoutMs);
}

int CHHUploadWorkerStartThread::Thread()
{
    // The stage becomes "prepared" only after this returns, so whoever reads that stage finds the
    // weights, folder and first file states in place.
    m_worker.PrepareTransfer();
    m_worker.SetStage(eHHStagePrepared);
    // A cancel skips the deletions, but the end is still posted so that the worker can carry on.
    // The answer to the deletion does not affect that end.
    if (m_deleteFiles.GetCount() > 0 && !ShouldStop())
        (void)m_worker.GetManager().DeleteFilesFromDevice(m_deleteFiles, false);
    PostEnd(true);
    return 1;
}

void CHHUploadWorkerStartThread::ProcessMainThreadMessage(int nCode, LPARAM)
{
    if (nCode == kStageEndCode)
        (void)m_worker.NotifyStartFinished();
}

// ---- A download

CHHUploadWorkerDownloadThread::CHHUploadWorkerDownloadThread(CHHUploadWorker& worker, int nIndex,
                                                             const CWString& strUrl)
    : CHHUploadStageThread(worker), m_nIndex(nIndex), m_strUrl(strUrl)
{
    Launch();
}

CHHUploadWorkerDownloadThread::~CHHUploadWorkerDownloadThread()
{
    // The download job holds the address of this word. Setting it before Stop tells a running
    // download to give up, instead of leaving Stop to wait for the transfer.
    m_nCancelWord.store(1);
    (void)Stop(kStageStopTimeoutMs);
}

int CHHUploadWorkerDownloadThread::Thread()
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorkerDownloadThread::Thread");
    CDownloadJob job(&m_nCancelWord);
    // A negative fraction gives no percentage and is not passed on. Adding 0.5 rounds to the
    // nearest: 0.256 becomes 26. The stop check runs on each report, so a cancel can end a
    // download midway.
    job.SetProgressCallback([this](double dFraction, bool& bCancel) {
        if (dFraction >= 0.0)
            (void)m_worker.SetFileProgress(m_nIndex, static_cast<int>(dFraction * 100.0 + 0.5));
        bCancel = ShouldStop();
    });
    // The last part of the address without its query: "song.mp3?id=5" has the "?" at 8, which
    // leaves "song.mp3".
    CWString strName = CWString(fs::path(m_strUrl.ToUtf8()).filename().u16string());
    const int nQuery = strName.Find(u"?");
    if (nQuery >= 0)
        strName = strName.Left(nQuery);
    // The name comes from outside: it never leaves the transfer's folder.
    strName = MakeSafePath(strName, eSafeName);
    // An address ending in a slash gives no name, and "." and ".." would name folders, so these
    // get a fixed one.
    if (strName.IsEmpty() || strName == u"." || strName == u"..")
        strName = u"download";
    // The copy is the transfer's own: a numbered name when the folder has one already.
    CWString strPath = m_worker.GetTempFolder() + strName;
    const int nResult = job.Download(m_strUrl, strPath, 1);
    if (nResult == 0)
        m_result.strOutput = strPath;
    else
        scope.Log(u"Download failed (%d): %s", nResult, m_strUrl);
    PostEnd(nResult == 0);
    return nResult == 0 ? 1 : 0;
}

// Several downloads can run at once, so the thread passes itself along for the worker to find it
// among them. The argument is the 1 or 0 from PostEnd.
void CHHUploadWorkerDownloadThread::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    if (nCode == kStageEndCode)
        (void)m_worker.NotifyDownloadFinished(m_nIndex, this, nArgument != 0, m_result);
}

// ---- An upload

CHHUploadWorkerUploadThread::CHHUploadWorkerUploadThread(CHHUploadWorker& worker, int nIndex, const CWString& strSource,
                                                         const CWString& strDevicePath, int64_t nSize)
    : CHHUploadStageThread(worker),
      m_nIndex(nIndex),
      m_strSource(strSource),
      m_strDevicePath(strDevicePath),
      m_nSize(nSize)
{
    Launch();
}

CHHUploadWorkerUploadThread::~CHHUploadWorkerUploadThread()
{
    (void)Stop(kStageStopTimeoutMs);
}

int CHHUploadWorkerUploadThread::Thread()
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorkerUploadThread::Thread");
    const uint64_t nStart = GetTickCount64();
    scope.Log(u"Creating file object (filename: %s)", m_strSource);
    auto Send = [&](CHHPathFileList& files) {
        return m_worker.GetManager().ProcessPluginCommand(m_strDevicePath, kPortableDriveUploadFile,
                                                          reinterpret_cast<intptr_t>(&files), 0, 0);
    };
    scope.Log(u"Sending upload command");
    auto spFiles = std::make_shared<CHHPathFileList>(std::vector<std::u16string>{std::u16string(m_strSource.View())});
    int32_t nAnswer = Send(*spFiles);
    // One retry at most. A stop during the pause skips it and keeps the first, failed answer.
    if (nAnswer != 0 && Pause(RetryPauseMs().load())) {
        // A fresh list, since the failed attempt may have changed the first one, and the name is
        // compared with the source below.
        spFiles = std::make_shared<CHHPathFileList>(std::vector<std::u16string>{std::u16string(m_strSource.View())});
        nAnswer = Send(*spFiles);
    }
    scope.Log(u"Upload complete (hr=%d)", nAnswer);
    if (nAnswer == 0) {
        // The plug-in names the file as the device keeps it; the device path otherwise.
        const std::u16string strName = spFiles->GetFilename(0);
        m_result.strDeviceName = strName != m_strSource.View() ? CWString(strName) : m_strDevicePath;
    }
    scope.Log(u"Cleaning up");
    // Done after both attempts, whether they worked or not; any earlier, the retry could lose its
    // source.
    DeleteTempFiles(m_worker.GetTempFiles(m_nIndex));
    // Without a known size there is no rate to work out.
    if (m_nSize > 0)
        m_worker.UpdateTransferRate(m_nSize, GetTickCount64() - nStart);
    PostEnd(nAnswer == 0);
    return 1;
}

void CHHUploadWorkerUploadThread::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    if (nCode == kStageEndCode)
        (void)m_worker.NotifyUploadFinished(m_nIndex, this, nArgument != 0, m_result);
}

// ---- The playlists

CWStringArray MakePlaylistDisplayNames(const std::vector<std::pair<CWString, CWString>>& aNamesAndPaths)
{
    // Gives one name per playlist, in the order received. Names are counted without regard to
    // case; a unique one stays, a repeated one gets its parent folder: "Rock" at "Music\Rock" and
    // at "Live\Rock" become "Rock (Music)" and "Rock (Live)".
    CStringMapNoCase<int> mapCounts;
    for (const auto& [strName, strPath] : aNamesAndPaths) {
        if (const auto* pNode = mapCounts.Find(strName))
            mapCounts.SetAt(strName, pNode->m_value + 1);
        else
            mapCounts.SetAt(strName, 1);
    }
    // All original names are reserved first, so a made-up name cannot take one that a later
    // playlist keeps. If a third playlist is itself called "Rock (Live)", the second one above is
    // numbered instead.
    CStringMapNoCase<int> mapTaken;
    for (const auto& [strName, strPath] : aNamesAndPaths)
        mapTaken.SetAt(strName, 1);
    CWStringArray astrNames;
    for (const auto& [strName, strPath] : aNamesAndPaths) {
        const auto* pCount = mapCounts.Find(strName);
        if (!pCount || pCount->m_value <= 1) {
            astrNames.Add(strName);
            continue;
        }
        CWString strShown = strName;
        CWStringArray astrParts;
        astrParts.Split(strPath.View(), u"\\", false, ESplitEmpty::Keep);
        // A path ending in a backslash splits into an empty last part, which would otherwise pass
        // for the playlist's own name.
        if (astrParts.GetCount() > 0 && astrParts[astrParts.GetCount() - 1].IsEmpty())
            astrParts.RemoveAt(astrParts.GetCount() - 1);
        if (astrParts.GetCount() >= 2)
            strShown = astrParts[astrParts.GetCount() - 1] + u" (" + astrParts[astrParts.GetCount() - 2] + u")";
        // A path with fewer than two parts leaves the original name, which is already reserved, so
        // it always ends up numbered.
        while (mapTaken.Contains(strShown))
            strShown = MakeNextNumberedName(strShown);
        mapTaken.SetAt(strShown, 1);
        astrNames.Add(strShown);
    }
    return astrNames;
}

CHHUploadWorkerUploadPlaylistsThread::CHHUploadWorkerUploadPlaylistsThread(CHHUploadWorker& worker,
                                                                           std::vector<SHHDevicePlaylist> aPlaylists,
                                                                           bool bSend, int64_t nHash)
    : CHHUploadStageThread(worker), m_aPlaylists(std::move(aPlaylists)), m_bSend(bSend), m_nHash(nHash)
{
    Launch();
}

CHHUploadWorkerUploadPlaylistsThread::~CHHUploadWorkerUploadPlaylistsThread()
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorkerUploadPlaylistsThread::~CHHUploadWorkerUploadPlaylistsThread");
    (void)Stop(kStageStopTimeoutMs);
}

int CHHUploadWorkerUploadPlaylistsThread::Thread()
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorkerUploadPlaylistsThread::Thread");
    bool bResult = true;
    if (m_bSend) {
        int nFailures = 0;
        bool bBailed = false;
        for (const SHHDevicePlaylist& playlist : m_aPlaylists) {
            // Leaves the loop without marking a bail-out; the second stop check after the loop is
            // what keeps the hash from being set then.
            if (ShouldStop())
                break;
            if (nFailures >= kPlaylistFailureLimit) {
                scope.Log(u"bailing out on 3 consecutive errors...");
                bResult = false;
                bBailed = true;
                break;
            }
            // An empty playlist is not sent, and neither adds to the run of failures nor ends it.
            if (playlist.astrDeviceFiles.empty())
                continue;
            // The command gets the list's address and also the shared pointer, which lets its
            // receiver keep the list alive beyond this pass of the loop.
            auto spFiles = std::make_shared<CHHPathFileList>(playlist.astrDeviceFiles);
            const int32_t nAnswer = m_worker.GetManager().ProcessPluginCommand(
                playlist.strName, kPortableDriveUploadPlaylists, reinterpret_cast<intptr_t>(spFiles.get()), 0, 0,
                spFiles);
            // Counts failures in a row: fail, fail, success, fail gives 1, 2, 0, 1, which does not
            // reach the limit.
            nFailures = nAnswer == 0 ? 0 : nFailures + 1;
        }
        // After a bail-out or a stop the manager keeps its earlier hash.
        if (!bBailed && !ShouldStop()) {
            scope.Log(u"get playlist hash");
            m_worker.GetManager().SetLastPlaylistsHash(m_nHash);
        }
    }
    PostEnd(bResult);
    return 1;
}

void CHHUploadWorkerUploadPlaylistsThread::ProcessMainThreadMessage(int nCode, LPARAM)
{
    if (nCode == kStageEndCode)
        (void)m_worker.NotifyUploadPlaylistsFinished();
}

// ---- The device's finish

CHHUploadWorkerDeviceFinishThread::CHHUploadWorkerDeviceFinishThread(CHHUploadWorker& worker)
    : CHHUploadStageThread(worker)
{
    Launch();
}

CHHUploadWorkerDeviceFinishThread::~CHHUploadWorkerDeviceFinishThread()
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorkerDeviceFinishThread::~CHHUploadWorkerDeviceFinishThread");
    (void)Stop(kStageStopTimeoutMs);
}

int CHHUploadWorkerDeviceFinishThread::Thread()
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorkerDeviceFinishThread::Thread");
    // There is no stop check here, so a cancelled transfer that gets this far still tells the
    // device that it is over. Without a plug-in thread there is nobody to tell, and the stage just
    // ends.
    if (m_worker.GetManager().HasPluginThread())
        (void)m_worker.GetManager().ProcessPluginCommand(CWString(), kPortableDriveTransferEnd, 0, 0, 0);
    PostEnd(true);
    return 1;
}

void CHHUploadWorkerDeviceFinishThread::ProcessMainThreadMessage(int nCode, LPARAM)
{
    if (nCode == kStageEndCode)
        (void)m_worker.NotifyDeviceFinishFinished();
}
