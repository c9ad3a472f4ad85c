// The transfer worker's stages: the lists it takes, the order of the stage threads, the
// scheduling of downloads, conversions and the one upload, and the end of a transfer.

#include "devices/engine/HHUploadWorker.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/DateTime.h"
#include "core/TextFormat.h"
#include "devices/engine/HHCacheSettings.h"
#include "devices/engine/HHManager.h"
#include "devices/engine/HHUploadHelper.h"
#include "devices/engine/HHUploadWorkerThreads.h"
#include "devices/engine/HHVideoConversion.h"
#include "devices/engine/TransferStatusChecker.h"
#include "library/media/FileImageHelper.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/stacks/FileStackHelper.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/Time.h"
#include "store/framework/StoreManager.h"
#include "system/commands/HVCommand.h"
#include "system/files/DVDPaths.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Translation.h"
#include "tools/convert/AudioConverter.h"

namespace fs = std::filesystem;

namespace {

// A static inside the function is built on first use, so a factory can be set at any point of
// start-up. Until then it is empty and CreateHHUploadWorker makes the standard worker.
HHUploadWorkerFactory& Factory()
{
    static HHUploadWorkerFactory s_fnFactory;
    return s_fnFactory;
}

// The flags a transfer's own library records are created with. The destructor compares for
// equality with this value, so it must stay the same in both places.
constexpr uint32_t kSavedTransferRecord = kSavedBurnOrUpload;

} // namespace

// Affects workers created afterwards; one that is already running is untouched. Setting an empty
// factory brings the standard worker back.
void SetHHUploadWorkerFactory(HHUploadWorkerFactory fnFactory)
{
    Factory() = std::move(fnFactory);
}

std::unique_ptr<IHHUploadWorker> CreateHHUploadWorker(CHHManager& manager, SHHUploadBatch batch)
{
    if (Factory())
        return Factory()(manager, std::move(batch));
    return std::make_unique<CHHUploadWorker>(manager, std::move(batch));
}

// Takes over the batch and notes the time, but launches nothing: the helper must store the worker
// before it calls Start.
CHHUploadWorker::CHHUploadWorker(CHHManager& manager, SHHUploadBatch batch)
    : m_manager(manager), m_batch(std::move(batch)), m_nStartTick(GetTickCount64())
{
}

// Threads go first, since they use the records, the lists and the temporary folder released below.
// Cancel(false) ends a running transfer without marking it as the user's choice, and on a finished
// one it does little more than stop leftover threads. The retired threads and the device-finish
// thread are dropped here because Finishing leaves them alone.
CHHUploadWorker::~CHHUploadWorker()
{
    Cancel(false);
    m_aRetired.clear();
    m_spDeviceFinishThread.reset();
    m_manager.SetActiveWorker(nullptr);
    CMediaDatabase* pDatabase = GetHVDB() ? GetHVDB()->GetMFDB() : nullptr;
    for (int i = 0; pDatabase && i < m_transferRecords.GetCount(); ++i) {
        CMediaFile* pRecord = m_transferRecords.GetFileAt(i);
        // Only records whose flags are still exactly those they were created with are removed. One
        // that has gained other flags since has a further use in the library and stays.
        if (pRecord && pRecord->GetSavedFlags() == kSavedTransferRecord)
            (void)pDatabase->RemoveFileAbsolute(pRecord, kRemoveFromLibrary, false);
    }
    // The folder name is empty when the transfer ended before PrepareTransfer, and then nothing is
    // deleted. The error code keeps a failed deletion from throwing out of the destructor.
    if (m_strTempFolder.IsNotEmpty()) {
        std::error_code error;
        fs::remove_all(fs::path(m_strTempFolder.ToUtf8()), error);
    }
}

// Null when the helper is gone or already holds another worker, or none, as while this one is
// being destroyed. Callers then use the batch or skip the step.
CHHUploadHelper* CHHUploadWorker::GetHelper() const
{
    CHHUploadHelper* pHelper = m_manager.GetUploadHelper(false, false);
    return pHelper && pHelper->GetWorker() == this ? pHelper : nullptr;
}

// From here the stages follow one another: wait for status, start, files, playlists, device
// finish, finished. Each launches its threads and returns, and the Notify method called at a
// thread's end retires that thread and begins the next stage.
void CHHUploadWorker::Start()
{
    m_manager.SetActiveWorker(this);
    (void)PostHVCommandArgs(kHVCNotifyTransferStarting, m_manager.GetDeviceNumber());
    BeginWaitForStatus();
}

// Loads the lists a first time so the checker can be given the files. They are loaded again in
// BeginStart, because the user may drop files in between.
void CHHUploadWorker::BeginWaitForStatus()
{
    SetStage(eHHStageWaitForStatus);
    LoadTransferLists();
    CHHUploadHelper* pHelper = GetHelper();
    CTransferStatusChecker* pChecker = pHelper && pHelper->IsCheckerRunning() ? pHelper->GetStatusChecker() : nullptr;
    if (pChecker) {
        (void)pChecker->SubmitFiles(m_transferFiles);
        // The transfer waits for the analysis: it runs without its pauses.
        pChecker->SetFinishing();
    }
    // The checker is the helper's, which outlives its worker.
    auto spThread = std::make_unique<CHHUploadWorkerWaitForStatusThread>(
        *this, [pChecker] { return pChecker && pChecker->IsWorking(); });
    // A thread that did not launch sends no end notice, and the transfer would wait for it without
    // end. That is why each stage tests this and ends the transfer itself.
    if (spThread->IsLaunched())
        m_spWaitForStatusThread = std::move(spThread);
    else
        FailStage(u"wait for the file analysis");
}

// Returns 0 and changes nothing once the transfer is cancelled, as the other notices do: Cancel
// deals with the threads and the end, and a late notice must not open another stage.
int CHHUploadWorker::NotifyWaitForStatusFinished()
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorker::NotifyWaitForStatusFinished");
    if (IsCancelled())
        return 0;
    Retire(std::move(m_spWaitForStatusThread));
    BeginStart();
    return 1;
}

// The order matters: the check may shorten the queue, the lists are then read afresh, and the
// records are made from those lists so that their indexes agree. A refusal ends the transfer while
// it is still in the starting stage, so Finish neither marks files nor sends the device an end
// command.
void CHHUploadWorker::BeginStart()
{
    SetStage(eHHStageStarting);
    CHHUploadHelper* pHelper = GetHelper();
    if (pHelper && !pHelper->InternalVerifyTransferContinue()) {
        (void)Finish();
        return;
    }
    LoadTransferLists();
    CreateTransferRecords();
    // Weighed here, before the start thread runs, so the progress read on this thread sees them.
    ComputeWeights();
    auto spThread = std::make_unique<CHHUploadWorkerStartThread>(*this, m_deleteFiles);
    if (spThread->IsLaunched())
        m_spStartThread = std::move(spThread);
    else
        FailStage(u"start");
}

int CHHUploadWorker::NotifyStartFinished()
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorker::NotifyStartFinished");
    if (IsCancelled())
        return 0;
    Retire(std::move(m_spStartThread));
    // With no files to send, the transfer still goes through the playlist and finish stages, as it
    // may consist of deletions or playlists alone.
    if (m_transferFiles.GetCount() > 0) {
        SetStage(eHHStageFiles);
        ScheduleFiles();
    } else {
        BeginUploadPlaylists();
    }
    return 1;
}

// Rebuilds everything that is held per file, and so must run before any thread works on m_aFiles.
// Index i means the same file in m_transferFiles, m_aFiles and m_astrTempFiles.
void CHHUploadWorker::LoadTransferLists()
{
    m_mapKeyToIndex.clear();
    m_nDownloadScan = 0;
    m_nConversionScan = 0;
    m_nDoneScan = 0;
    // The helper's lists are preferred because they reflect removals made since the batch was
    // taken; the batch serves when the helper no longer holds this worker.
    if (CHHUploadHelper* pHelper = GetHelper()) {
        m_transferFiles = pHelper->GetTransferFiles();
        m_deleteFiles = pHelper->GetDeleteFiles();
        m_anPlaylistIDs = pHelper->GetPlaylistIDs();
        m_batch.anFileSizes = pHelper->GetFileSizes();
        m_batch.anNeedsConversion = pHelper->GetNeedsConversion();
    } else {
        m_transferFiles = m_batch.transferFiles;
        m_deleteFiles = m_batch.deleteFiles;
        m_anPlaylistIDs = m_batch.anPlaylistIDs;
    }
    const int nCount = m_transferFiles.GetCount();
    // A new vector replaces the old one instead of resizing it, since the atomics in SFile can be
    // neither copied nor moved.
    m_aFiles = std::vector<SFile>(static_cast<size_t>(nCount));
    {
        std::lock_guard lock(m_lock);
        m_astrTempFiles.RemoveAll();
        for (int i = 0; i < nCount; ++i)
            m_astrTempFiles.Add(CWString());
    }
    for (int i = 0; i < nCount; ++i) {
        SFile& file = m_aFiles[static_cast<size_t>(i)];
        const auto nAt = static_cast<size_t>(i);
        // The side lists may be shorter than the file list: a missing size counts as 0 and a
        // missing flag as no conversion.
        file.nSize = nAt < m_batch.anFileSizes.size() ? m_batch.anFileSizes[nAt] : 0;
        file.bNeedsConversion = nAt < m_batch.anNeedsConversion.size() && m_batch.anNeedsConversion[nAt] != 0;
        const CWString strFilename = m_transferFiles.GetFieldByNameAt(i, u"Filename");
        // A Filename with "://" in it is fetched first; a plain path such as C:\Music\a.mp3 goes
        // straight to conversion or upload.
        file.bNeedsDownload = strFilename.Find(u"://") >= 0;
        file.fDownload = file.bNeedsDownload ? SHHTransferWeights::fDownload : 0.0f;
        m_mapKeyToIndex[m_transferFiles.GetKeyAt(i)] = i;
    }
}

// Gives each file a library record of its own, whose Filename moves on from source to downloaded
// copy, converted copy and device name while the user's record keeps its values.
void CHHUploadWorker::CreateTransferRecords()
{
    // Made here rather than on the start thread: library records are the UI thread's.
    m_transferRecords = CMediaInfoArray(GetHVDB());
    CMediaFileMap* pMap = GetHVDB() ? GetHVDB()->GetFileMap() : nullptr;
    for (int i = 0; i < m_transferFiles.GetCount(); ++i) {
        CMediaFile* pSource = m_transferFiles.GetFileAt(i);
        CMediaFile* pRecord = pMap && pSource ? pMap->CreateFile(kSourceLibrary, kSavedTransferRecord) : nullptr;
        if (pRecord)
            (void)pRecord->CopyFieldsFrom(pSource, false, false, false);
        // A record that could not be made is entered as -1, so the records after it keep the same
        // indexes as m_transferFiles.
        m_transferRecords.Append(pRecord ? pRecord->GetKey() : -1);
    }
}

// Sets the temporary folder and each file's first state, then tells the device's plugin that a
// transfer begins. A folder that cannot be written is logged and the transfer goes on; the files
// that need it fail one by one.
void CHHUploadWorker::PrepareTransfer()
{
    // The temporary-files location of the file-location settings.
    CWString strFolder = CHHCacheSettings(CWString()).GetTempFolder();
    strFolder += kHHUploadFolderName;
    strFolder += u"/";
    if (IsFolderWritable(strFolder) == 0)
        LogLine(eLogHandheld, u"CHHUploadWorker::PrepareTransfer", u"The temporary folder %s cannot be written",
                strFolder);
    {
        // Other threads read the name through GetTempFolder, so it is replaced under the same
        // lock.
        std::lock_guard lock(m_lock);
        m_strTempFolder = strFolder;
    }
    for (SFile& file : m_aFiles) {
        // Download comes before conversion: a remote file that needs both starts as waiting for
        // download, and NotifyDownloadFinished passes it on to conversion.
        file.nState.store(file.bNeedsDownload     ? eHHFileWaitDownload
                          : file.bNeedsConversion ? eHHFileWaitConversion
                                                  : eHHFileWaitUpload);
    }
    // A device with sync settings receives both start commands, any other device the second alone.
    if (m_manager.HasSyncSettings())
        (void)m_manager.ProcessPluginCommand(CWString(), kPortableDriveTransferStart, 0, 0, 0);
    (void)m_manager.ProcessPluginCommand(CWString(), kPortableDriveTransferStart2, 0, 0, 0);
}

// Two threads unless the device's setting says otherwise, and at least one: with 0, files waiting
// for conversion would never move and the files stage could not end.
int CHHUploadWorker::GetConvertThreads() const
{
    return std::max(1, m_manager.GetDeviceSettingInt(u"Conversion - Convert Threads", 2));
}

// Fills the free places after the start and after every file's end notice. Each loop stops when
// its places are taken or nothing waits. Conversions are scheduled before the upload, so a file
// with a kept conversion can be uploaded in the same pass.
void CHHUploadWorker::ScheduleFiles()
{
    while (static_cast<int>(m_aDownloadThreads.size()) < kHHMaxDownloadThreads && StartNextDownload() != 0) {
    }
    const int nConvertThreads = GetConvertThreads();
    while (static_cast<int>(m_aConversionThreads.size()) < nConvertThreads && StartNextConversion() != 0) {
    }
    (void)StartNextUpload();
}

// Leaves nFrom on the file it found, not after it; the next call moves past it because the caller
// has changed that file's state. A file that enters the state behind the position is missed unless
// the position is moved back.
int CHHUploadWorker::FindFirstInState(int nState, int& nFrom) const
{
    for (; nFrom < static_cast<int>(m_aFiles.size()); ++nFrom) {
        if (m_aFiles[static_cast<size_t>(nFrom)].nState.load() == nState)
            return nFrom;
    }
    return -1;
}

// Returns 1 even when the thread could not launch: that file is marked as failed, and the loop in
// ScheduleFiles goes on to the next. 0 means that nothing waits.
int CHHUploadWorker::StartNextDownload()
{
    const int nIndex = FindFirstInState(eHHFileWaitDownload, m_nDownloadScan);
    if (nIndex < 0)
        return 0;
    LogLine(eLogHandheld, u"CHHUploadWorker::StartNextDownload", u"Downloading file %d", nIndex);
    SetFileState(nIndex, eHHFileDownloading);
    auto spThread = std::make_unique<CHHUploadWorkerDownloadThread>(
        *this, nIndex, m_transferRecords.GetFieldByNameAt(nIndex, u"Filename"));
    if (spThread->IsLaunched())
        m_aDownloadThreads.push_back(std::move(spThread));
    else
        FailFile(nIndex, u"download");
    return 1;
}

// Looks for a conversion kept by an earlier transfer and returns its key, or -1. The key can come
// back with an empty strPath when the record exists but its file does not, so callers must test
// both. Files that are neither audio nor video have no kept copies.
int CHHUploadWorker::FindCachedConversion(int nIndex, CWString& strPath) const
{
    strPath.Empty();
    CMediaFile* pSource = m_transferFiles.GetFileAt(nIndex);
    if (!pSource)
        return -1;
    m_manager.UpgradeCacheSettings();
    if (m_manager.GetUseStackFile() == 0)
        return -1;
    // Audio: any member of the encoder's type; video: the mode's type, tagged as ours.
    CWString strType;
    CWString strTag;
    const CWString strMediaType = pSource->GetString(u"Media Type");
    if (strMediaType == u"Audio") {
        const SConversionEncoder* pEncoder = CConversionEncoders::FindEncoder(m_manager.GetConversionEncoderName());
        if (!pEncoder)
            return -1;
        strType = pEncoder->pszOutputType;
    } else if (strMediaType == u"Video") {
        const SHHVideoConversion* pVideo = FindHHVideoConversion(m_manager.GetVideoConversionMode());
        if (!pVideo)
            return -1;
        strType = pVideo->pszExtension;
        strTag = kHHConversionStackTag;
    } else {
        return -1;
    }
    CFileStackHelper stacks(GetHVDB());
    const int nKey = stacks.FindStackFileOfType(m_manager.GetConversionStackLocation(), pSource, strType,
                                                m_manager.GetConversionStackRule(), false, strTag);
    CMediaFile* pCached = nKey != -1 && GetHVDB() ? GetHVDB()->GetFileMap()->GetFile(nKey) : nullptr;
    // A kept copy counts only while its file is there.
    if (pCached && FileExists(pCached->GetString(u"Filename")))
        strPath = pCached->GetString(u"Filename");
    return nKey;
}

// Stores a copy of a fresh conversion beside its source for later transfers to find. It must
// follow TakeConvertedFile, since the copy is made from the record, which has to name the
// converted file by then.
void CHHUploadWorker::KeepConversion(int nIndex)
{
    CMediaFile* pSource = m_transferFiles.GetFileAt(nIndex);
    CMediaFile* pConverted = m_transferRecords.GetFileAt(nIndex);
    const CWString strType = pSource ? pSource->GetString(u"Media Type") : CWString();
    if (!pConverted || (strType != u"Audio" && strType != u"Video") || m_manager.GetUseStackFile() == 0)
        return;
    CFileStackHelper stacks(GetHVDB());
    int nCopyKey = -1;
    if (stacks.AddCopyToStack(m_manager.GetConversionStackLocation(), pConverted, pSource,
                              m_manager.GetConversionStackRule(), nCopyKey) == 0)
        return;
    // The tag is what FindCachedConversion asks for when it looks up a video. The dates are the
    // source's, so the copy does not pass for a newly added file.
    if (CMediaFile* pCopy = GetHVDB()->GetFileMap()->GetFile(nCopyKey)) {
        (void)pCopy->SetString(u"Stack Tag", kHHConversionStackTag, false);
        for (const char16_t* pszDate : {u"Date Modified", u"Date Created", u"Date Imported"})
            (void)pCopy->SetString(pszDate, pSource->GetString(pszDate), false);
    }
}

int CHHUploadWorker::StartNextConversion()
{
    const int nIndex = FindFirstInState(eHHFileWaitConversion, m_nConversionScan);
    if (nIndex < 0)
        return 0;
    CWString strCached;
    // An nCacheKey of -1 means that no kept copy is known, and the lookup is skipped. Otherwise
    // the copy is looked up afresh, and the file is converted after all if it has gone.
    if (m_aFiles[static_cast<size_t>(nIndex)].nCacheKey != -1 && FindCachedConversion(nIndex, strCached) != -1 &&
        strCached.IsNotEmpty()) {
        LogLine(eLogHandheld, u"CHHUploadWorker::StartNextConversion", u"File %d has a kept conversion", nIndex);
        // No thread is needed, so the file goes straight to the upload queue. The kept copy is not
        // entered with AddTempFile, because it belongs to the library and not to this transfer.
        TakeConvertedFile(nIndex, strCached);
        SetFileState(nIndex, eHHFileWaitUpload);
        return 1;
    }
    LogLine(eLogHandheld, u"CHHUploadWorker::StartNextConversion", u"Converting file %d", nIndex);
    SetFileState(nIndex, eHHFileConverting);
    // The job carries everything the thread needs as values, so the thread need not read library
    // records or device settings, which are used on this thread.
    SHHConversionJob job;
    job.strSource = m_transferRecords.GetFieldByNameAt(nIndex, u"Filename");
    // A track inside a larger file converts its range alone, into an output named for it; a
    // downloaded file converts from its copy.
    SHHConversionSource source = GetHHConversionSource(m_transferFiles.GetFileAt(nIndex));
    if (m_aFiles[static_cast<size_t>(nIndex)].bNeedsDownload)
        source.strPath = job.strSource;
    job.strTitle = source.strTitle;
    job.strAudioPath = source.strPath;
    job.nStartMs = source.nStartMs;
    job.nEndMs = source.nEndMs;
    job.strMediaType = m_transferRecords.GetFieldByNameAt(nIndex, u"Media Type");
    job.strEncoderName = m_manager.GetConversionEncoderName();
    const CHHImageConversionSettings image = m_manager.CreateImageConversion();
    job.nImageMode = image.GetMode();
    job.nImageWidth = image.GetWidth();
    job.nImageHeight = image.GetHeight();
    job.nVideoMode = m_manager.GetVideoConversionMode();
    // A DVD brings its rip settings along and takes its title from the library name, replacing the
    // one set above.
    if (CMediaFile* pSource = m_transferFiles.GetFileAt(nIndex); pSource && IsDVDFilename(job.strSource)) {
        job.strDVDRipInfo = pSource->CPropertyObject::GetString(kDVDRipInfoField);
        job.strTitle = pSource->GetString(u"Name");
    }
    auto spThread = std::make_unique<CHHUploadWorkerConversionThread>(*this, nIndex, std::move(job));
    if (spThread->IsLaunched())
        m_aConversionThreads.push_back(std::move(spThread));
    else
        FailFile(nIndex, u"conversion");
    return 1;
}

// Keeps a single upload running and also detects the end of the files stage. Returns 1 when an
// upload was launched, and 0 when one is running already or no waiting file could be started.
int CHHUploadWorker::StartNextUpload()
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorker::StartNextUpload");
    if (!m_aUploadThreads.empty()) {
        scope.Log(u"Already uploading, nothing to do");
        return 0;
    }
    // Files before the first unfinished one never change again: the walk starts there.
    const auto SkipEndedFiles = [this] {
        // Relies on the order of the state values: those from eHHFileComplete on are final, so a
        // failed file counts as ended and does not hold up the stage.
        while (m_nDoneScan < static_cast<int>(m_aFiles.size()) &&
               m_aFiles[static_cast<size_t>(m_nDoneScan)].nState.load() >= eHHFileComplete)
            ++m_nDoneScan;
    };
    SkipEndedFiles();
    // The search uses a copy of the position because files become ready out of order. If file 0 is
    // still converting while file 1 is ready, file 1 goes first, and the next search must begin at
    // 0 again.
    int nScan = m_nDoneScan;
    for (int nIndex = FindFirstInState(eHHFileWaitUpload, nScan); nIndex >= 0;
         nIndex = FindFirstInState(eHHFileWaitUpload, nScan)) {
        // Set before the thread exists, so that its first progress report is credited to this file
        // and not to the one before.
        m_nUploadIndex.store(nIndex);
        scope.Log(u"Uploading file %d", nIndex);
        SetFileState(nIndex, eHHFileUploading);
        (void)PostHVCommandArgs(kHVCNotifyFileUploadStarting, m_transferFiles.GetKeyAt(nIndex), 5);
        scope.Log(u"Starting upload thread");
        const CWString strSource = m_transferRecords.GetFieldByNameAt(nIndex, u"Filename");
        std::error_code error;
        // A size that cannot be read is passed on as 0, and the upload thread still gets its try.
        const auto nSize = static_cast<int64_t>(fs::file_size(fs::path(strSource.ToUtf8()), error));
        auto spThread = std::make_unique<CHHUploadWorkerUploadThread>(
            *this, nIndex, strSource, GetDevicePathFor(nIndex, strSource), error ? 0 : nSize);
        if (spThread->IsLaunched()) {
            m_aUploadThreads.push_back(std::move(spThread));
            return 1;
        }
        // A failed launch sends no notice that would schedule again, so the loop tries the next
        // waiting file itself.
        FailFile(nIndex, u"upload");
    }
    // Files may have failed in the loop above, so the position is advanced again before testing
    // for the end. If others are still downloading or converting, their end notices lead back
    // here.
    SkipEndedFiles();
    if (m_nDoneScan >= static_cast<int>(m_aFiles.size())) {
        scope.Log(u"Done with all uploads -- starting next stage");
        BeginUploadPlaylists();
    }
    return 0;
}

// Builds the folder from the device's rule for the media type. With ROOT\Music\[Album] and an
// album named Live the result is \Music\Live\, and with an empty album it is \Music\Unknown\. An
// empty rule gives the root.
CWString CHHUploadWorker::GetDeviceFolderFor(int nIndex) const
{
    const CWString strMediaType = m_transferRecords.GetFieldByNameAt(nIndex, u"Media Type");
    const CWString strKey = strMediaType == u"Audio"   ? CWString(u"AudioBasePath")
                            : strMediaType == u"Image" ? CWString(u"ImageBasePath")
                            : strMediaType == u"Video" ? CWString(u"VideoBasePath")
                                                       : CWString(u"DataBasePath");
    CWStringArray astrParts;
    astrParts.Split(m_manager.GetDescription().GetString(strKey).View(), u"\\", false, ESplitEmpty::DropAll);
    CWString strFolder = u"\\";
    for (int i = 0; i < astrParts.GetCount(); ++i) {
        // The folder already begins with a backslash, so ROOT, in any letter case, adds nothing.
        if (astrParts[i].CompareNoCase(u"ROOT") == 0)
            continue;
        // "[Field]" takes the file's value; a value never leaves its folder ("..", separators).
        CWString strPart;
        const CWString& strRule = astrParts[i];
        for (int nAt = 0; nAt < strRule.GetLength();) {
            const int nOpen = strRule.Find(u'[', nAt);
            const int nClose = nOpen >= 0 ? strRule.Find(u']', nOpen) : -1;
            // Without a further complete pair of brackets the rest of the part is taken as it
            // stands, so an unclosed "[" stays literal text.
            if (nOpen < 0 || nClose < 0) {
                strPart += strRule.MidFrom(nAt);
                break;
            }
            strPart += strRule.Mid(nAt, nOpen - nAt);
            strPart += m_transferRecords.GetFieldByNameAt(nIndex, strRule.Mid(nOpen + 1, nClose - nOpen - 1));
            nAt = nClose + 1;
        }
        // Cleaned after the fields are filled in, because separators can come from their values. A
        // part left empty is named Unknown, which keeps the folder depth that the rule asks for.
        strPart = MakeSafePath(strPart, eSafeName);
        strFolder += (strPart.IsEmpty() ? CWString(u"Unknown") : strPart) + u"\\";
    }
    return strFolder;
}

// The name comes from the file actually sent, so a converted file carries its new extension. Each
// path handed out is remembered, which makes a second call for the same file return a different
// one.
CWString CHHUploadWorker::GetDevicePathFor(int nIndex, const CWString& strSourcePath)
{
    const CWString strFolder = GetDeviceFolderFor(nIndex);
    const fs::path name(
        MakeSafePath(CWString(fs::path(strSourcePath.ToUtf8()).filename().u16string()), eSafeName).ToUtf8());
    CWString strPath = strFolder + CWString::FromUtf8(name.string());
    // Two files of one name in a transfer each keep their own place on the device.
    CWString strTitle = CWString::FromUtf8(name.stem().string());
    // Renumbers until the path is free among those of this transfer; files that were on the device
    // before are not looked at.
    while (m_mapDevicePaths.Contains(strPath)) {
        strTitle = MakeNextNumberedName(strTitle);
        strPath = strFolder + strTitle + CWString::FromUtf8(name.extension().string());
    }
    m_mapDevicePaths.SetAt(strPath, nIndex);
    return strPath;
}

// Progress belongs to the current step, so it starts from 0 with each new state. The index is not
// checked and must be valid.
void CHHUploadWorker::SetFileState(int nIndex, int nState)
{
    SFile& file = m_aFiles[static_cast<size_t>(nIndex)];
    file.nState.store(nState);
    file.nProgress.store(0);
}

void CHHUploadWorker::Retire(std::unique_ptr<CThread> spThread)
{
    // A thread is deleted once its own end notice has returned: the caller may be its handler.
    std::vector<std::unique_ptr<CThread>> aOld;
    // The threads of earlier calls are destroyed first, with the member already empty. The one
    // given now is added afterwards and so lives until the next call or the destructor, by when
    // its handler has returned.
    aOld.swap(m_aRetired);
    aOld.clear();
    if (spThread)
        m_aRetired.push_back(std::move(spThread));
}

// Takes ownership of a finished thread out of its list, which frees its place for ScheduleFiles.
// Null comes back when the thread is not listed, and Retire accepts that.
std::unique_ptr<CThread> CHHUploadWorker::TakeThread(std::vector<std::unique_ptr<CThread>>& aThreads, CThread* pThread)
{
    const auto it = std::find_if(aThreads.begin(), aThreads.end(), [&](const auto& sp) { return sp.get() == pThread; });
    if (it == aThreads.end())
        return nullptr;
    std::unique_ptr<CThread> spThread = std::move(*it);
    aThreads.erase(it);
    return spThread;
}

int CHHUploadWorker::NotifyDownloadFinished(int nIndex, CThread* pThread, bool bSuccess, const SHHStageResult& result)
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorker::NotifyDownloadFinished");
    if (IsCancelled())
        return 0;
    int nState = eHHFileError;
    // Success without an output path counts as a failure, since the next step would have no file
    // to work on.
    if (bSuccess && result.strOutput.IsNotEmpty()) {
        // Later steps read the Filename of the record, so from here on they work on the local
        // copy.
        if (CMediaFile* pRecord = m_transferRecords.GetFileAt(nIndex))
            (void)pRecord->SetString(u"Filename", result.strOutput, false);
        AddTempFile(nIndex, result.strOutput);
        nState = m_aFiles[static_cast<size_t>(nIndex)].bNeedsConversion ? eHHFileWaitConversion : eHHFileWaitUpload;
    }
    SetFileState(nIndex, nState);
    (void)SetFileProgress(nIndex, 0);
    Retire(TakeThread(m_aDownloadThreads, pThread));
    if (nState == eHHFileWaitConversion)
        m_nConversionScan = std::min(m_nConversionScan, nIndex);
    ScheduleFiles();
    return 1;
}

// Points the record at a converted file, whether fresh or kept from before. Without a record or a
// source nothing is changed.
void CHHUploadWorker::TakeConvertedFile(int nIndex, const CWString& strOutput)
{
    CMediaFile* pRecord = m_transferRecords.GetFileAt(nIndex);
    CMediaFile* pSource = m_transferFiles.GetFileAt(nIndex);
    if (!pRecord || !pSource)
        return;
    // Taken while the record still names the source: a picture named beside it resolves there.
    const CWString strImage = pSource->GetString(u"Media Type") != u"Image"
                                  ? CFileImageHelper(GetHVDB()).GetImageFile(pSource, eImageFileResolved)
                                  : CWString();
    (void)pRecord->SetString(u"Filename", strOutput, false);
    // The type is the extension without its dot and in lower case, so song.MP3 gives mp3.
    CWString strType = CWString(fs::path(strOutput.ToUtf8()).extension().u16string()).MidFrom(1);
    strType.MakeLower();
    (void)pRecord->SetString(u"File Type", strType, false);
    // The converted file is the track alone.
    (void)pRecord->ClearField(u"Playback Range", false);
    // The copy carries the library's tags, not only what the source file's own tags held, and
    // the record takes the copy's length, size and format.
    if (pSource->WriteTagsToFile(strOutput, m_manager.GetDescription().GetInt(u"CoverArtTagRule", 0), pRecord) == 0)
        LogLine(eLogHandheld, u"CHHUploadWorker::TakeConvertedFile", u"The tags could not be written into %s",
                strOutput);
    // The dates are set after the tags are written, so that the source's dates stand in the record
    // and not those of the new file.
    for (const char16_t* pszDate : {u"Date Modified", u"Date Created", u"Date Imported"})
        (void)pRecord->SetString(pszDate, pSource->GetString(pszDate), false);
    if (strImage.IsNotEmpty())
        (void)pRecord->SetString(u"Image File", strImage, false);
}

int CHHUploadWorker::NotifyConversionFinished(int nIndex, CThread* pThread, bool bSuccess, const SHHStageResult& result)
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorker::NotifyConversionFinished");
    if (IsCancelled())
        return 0;
    const bool bConverted = bSuccess && result.strOutput.IsNotEmpty();
    if (bConverted) {
        TakeConvertedFile(nIndex, result.strOutput);
        AddTempFile(nIndex, result.strOutput);
        // A result is kept only when no kept copy was known for the file, which avoids storing a
        // second one.
        if (m_aFiles[static_cast<size_t>(nIndex)].nCacheKey == -1)
            KeepConversion(nIndex);
    } else {
        scope.Log(u"File %d could not be converted", nIndex);
    }
    // A failed conversion ends this file alone; the state is final, so the remaining files go on
    // and the stage can finish.
    SetFileState(nIndex, bConverted ? eHHFileWaitUpload : eHHFileError);
    (void)SetFileProgress(nIndex, 0);
    Retire(TakeThread(m_aConversionThreads, pThread));
    ScheduleFiles();
    return 1;
}

int CHHUploadWorker::NotifyUploadFinished(int nIndex, CThread* pThread, bool bSuccess, const SHHStageResult& result)
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorker::NotifyUploadFinished");
    if (IsCancelled())
        return 0;
    scope.Log(u"Setting status");
    if (bSuccess) {
        CMediaFile* pRecord = m_transferRecords.GetFileAt(nIndex);
        // The name under which the device stored the file replaces the local path, as the record
        // is handed on as one of the device's files.
        if (pRecord && result.strDeviceName.IsNotEmpty())
            (void)pRecord->SetString(u"Filename", result.strDeviceName, false);
        if (pRecord)
            AddTransferredFile(pRecord->GetKey());
    }
    SetFileState(nIndex, bSuccess ? eHHFileComplete : eHHFileError);
    (void)SetFileProgress(nIndex, 0);
    scope.Log(u"Deleting upload thread");
    // The thread must leave the list before ScheduleFiles runs: StartNextUpload does nothing while
    // the list holds a thread, and no later upload would begin.
    Retire(TakeThread(m_aUploadThreads, pThread));
    scope.Log(u"Starting next upload");
    ScheduleFiles();
    return 1;
}

// Hands the files that arrived to the manager, once per transfer. Both the playlist stage and
// Finish call it, so files sent before a cancel are registered too.
void CHHUploadWorker::MarkFilesTransferred()
{
    if (m_bFilesMarked)
        return;
    m_bFilesMarked = true;
    // -1 stands for no known rate, and the next measured upload sets the value afresh.
    m_nTransferRate.store(-1);
    m_manager.AddDeviceFiles(GetTransferredFiles());
}

void CHHUploadWorker::BeginUploadPlaylists()
{
    SetStage(eHHStagePlaylists);
    // Comes before the playlists are put together: FindDeviceFile below has to find the files that
    // were sent a moment ago.
    MarkFilesTransferred();
    const CWString strBase = m_manager.GetDescription().GetString(u"PlaylistBasePath");
    // The first 12 characters are compared, so a path that merely begins with NO_PLAYLISTS also
    // turns playlists off, as does an empty one.
    const bool bSend = strBase.IsNotEmpty() && strBase.Left(12) != u"NO_PLAYLISTS";
    std::vector<SHHDevicePlaylist> aPlaylists;
    int64_t nHash = 0;
    CPlaylistsExDB* pPlaylists = GetHVDB() ? GetHVDB()->GetPLDB() : nullptr;
    if (bSend && pPlaylists) {
        std::vector<std::pair<CWString, CWString>> aNamesAndPaths;
        for (int nID : m_anPlaylistIDs) {
            auto spPlaylist = pPlaylists->GetPlaylistByID(nID);
            // A playlist that no longer exists still adds an entry, with an empty name, so the
            // display names keep the indexes of m_anPlaylistIDs.
            aNamesAndPaths.emplace_back(spPlaylist ? spPlaylist->GetName() : CWString(),
                                        pPlaylists->GetPlaylistPath(nID));
        }
        const CWStringArray astrNames = MakePlaylistDisplayNames(aNamesAndPaths);
        for (size_t i = 0; i < m_anPlaylistIDs.size(); ++i) {
            SHHDevicePlaylist playlist;
            playlist.strName = astrNames[static_cast<int>(i)];
            CMediaInfoArray files(GetHVDB());
            (void)pPlaylists->GetPlaylistFiles(m_anPlaylistIDs[i], files);
            for (int j = 0; j < files.GetCount(); ++j) {
                // Files that are not on the device are left out of the playlist, since it could
                // not refer to them.
                if (CMediaFile* pDevice = m_manager.FindDeviceFile(files.GetFileAt(j)))
                    playlist.astrDeviceFiles.emplace_back(pDevice->GetString(u"Filename").View());
            }
            aPlaylists.push_back(std::move(playlist));
        }
        if (CHHUploadHelper* pHelper = GetHelper())
            nHash = pHelper->GetPlaylistsHash(m_anPlaylistIDs);
    }
    // Launched even when no playlists are to be sent, because its end notice is what leads to the
    // device-finish stage.
    auto spThread = std::make_unique<CHHUploadWorkerUploadPlaylistsThread>(*this, std::move(aPlaylists), bSend, nHash);
    if (spThread->IsLaunched())
        m_spPlaylistsThread = std::move(spThread);
    else
        FailStage(u"playlists");
}

int CHHUploadWorker::NotifyUploadPlaylistsFinished()
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorker::NotifyUploadPlaylistsFinished");
    if (IsCancelled())
        return 0;
    Retire(std::move(m_spPlaylistsThread));
    BeginDeviceFinish();
    return 1;
}

void CHHUploadWorker::BeginDeviceFinish()
{
    SetStage(eHHStageDeviceFinish);
    auto spThread = std::make_unique<CHHUploadWorkerDeviceFinishThread>(*this);
    if (spThread->IsLaunched())
        m_spDeviceFinishThread = std::move(spThread);
    else
        FailStage(u"device finish");
}

void CHHUploadWorker::FailStage(const char16_t* pszStage)
{
    LogLine(eLogHandheld, u"CHHUploadWorker::FailStage", u"The %s stage could not start: the transfer ends", pszStage);
    // Set before Finish, which uses it to tell a device-finish thread that never ran from one that
    // has already told the device of the end.
    m_bStageFailed = true;
    (void)Finish();
}

// Gives up one file and leaves the transfer running. It schedules nothing itself: the callers are
// already looping over the waiting files.
void CHHUploadWorker::FailFile(int nIndex, const char16_t* pszStage)
{
    LogLine(eLogHandheld, u"CHHUploadWorker::FailFile", u"The %s of file %d could not start", pszStage, nIndex);
    SetFileState(nIndex, eHHFileError);
    (void)SetFileProgress(nIndex, 0);
}

int CHHUploadWorker::NotifyDeviceFinishFinished()
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorker::NotifyDeviceFinishFinished");
    if (IsCancelled())
        return 0;
    Retire(std::move(m_spDeviceFinishThread));
    return Finish();
}

// Has no effect on the flags once the transfer is finished, so the call from the destructor does
// not turn a completed transfer into a cancelled one.
void CHHUploadWorker::Cancel(bool bByUser)
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorker::Cancel");
    scope.Log(u"Setting cancel flags");
    if (GetStage() < eHHStageFinished) {
        if (bByUser)
            m_bUserCancelled = true;
        // The flag is raised before Finish stops the threads, so that a running upload sees it at
        // its next progress report and ends early.
        m_bCancel.store(true);
        for (SFile& file : m_aFiles) {
            const int nState = file.nState.load();
            // Files in work keep their state, as their threads are still running at this point;
            // those still waiting become cancelled and can no longer be picked up.
            if (nState == eHHFileWaitDownload || nState == eHHFileWaitConversion || nState == eHHFileWaitUpload)
                file.nState.store(eHHFileCancelled);
        }
    }
    scope.Log(u"Finishing");
    (void)Finish();
}

// The single end for success, refusal, failure and cancel. A repeated call stops leftover threads
// and returns, so the device, the stores and the user interface hear of the end once.
int CHHUploadWorker::Finish()
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorker::Finish");
    scope.Log(u"Stopping all threads");
    Finishing();
    if (GetStage() == eHHStageFinished) {
        scope.Log(u"Already finished -- returning");
        return 1;
    }
    // The stage is overwritten next, yet the steps below depend on how far the transfer had come.
    const int nOldStage = GetStage();
    SetStage(eHHStageFinished);
    std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(nullptr, Translate(u"Finishing transfer..."), 500);
    if (nOldStage >= eHHStageFiles)
        MarkFilesTransferred();
    // The device hears the end unless the device-finish thread told it (or nothing was begun).
    if (nOldStage == eHHStageFiles || nOldStage == eHHStagePlaylists ||
        (nOldStage == eHHStageDeviceFinish && m_bStageFailed))
        (void)m_manager.ProcessPluginCommand(CWString(), kPortableDriveTransferEnd, 0, 0, 0);
    // Reaching the device-finish stage counts as success even if its thread could not start,
    // because the files and playlists have been dealt with by then.
    if (nOldStage >= eHHStageDeviceFinish) {
        m_manager.SetLastSyncTimestamp(GetLocalTimeAsDate().GetValue());
        m_nResult = 1;
    }
    scope.Log(u"Finished result: %d", m_nResult);
    if (VXStoreManager* pStores = GetStoreManagerOfTools(false))
        (void)pStores->NotifyStores(kStoreEventUploadFinished, m_nResult, CWString(), m_manager.GetDeviceUID());
    (void)PostHVCommandArgs(kHVCHandheldUploadDone, m_manager.GetDeviceNumber() & 0xFFFF);
    return 1;
}

// Stops the threads in the order of their stages. The retired ones are left out on purpose: Finish
// can be called from the end notice of a thread that was retired a moment before, and deleting it
// here would pull it from under its own handler.
void CHHUploadWorker::Finishing()
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorker::Finishing");
    scope.Log(u"Stopping status thread");
    m_spWaitForStatusThread.reset();
    scope.Log(u"Stopping start thread");
    m_spStartThread.reset();
    scope.Log(u"Stopping download threads");
    m_aDownloadThreads.clear();
    scope.Log(u"Stopping conversion threads");
    m_aConversionThreads.clear();
    scope.Log(u"Stopping upload threads");
    m_aUploadThreads.clear();
    scope.Log(u"Stopping playlist thread");
    m_spPlaylistsThread.reset();
}

// ---- Shared with the stage threads

CWString CHHUploadWorker::GetTempFolder() const
{
    std::lock_guard lock(m_lock);
    return m_strTempFolder;
}

// An index outside the list gives an empty string, so callers need no range check.
CWString CHHUploadWorker::GetTempFiles(int nIndex) const
{
    std::lock_guard lock(m_lock);
    return nIndex >= 0 && nIndex < m_astrTempFiles.GetCount() ? m_astrTempFiles[nIndex] : CWString();
}

void CHHUploadWorker::AddTempFile(int nIndex, const CWString& strPath)
{
    std::lock_guard lock(m_lock);
    if (nIndex < 0 || nIndex >= m_astrTempFiles.GetCount())
        return;
    // The paths of one file are joined with "|": a download a.tmp followed by a conversion a.mp3
    // gives a.tmp|a.mp3.
    CWString& strFiles = m_astrTempFiles[nIndex];
    if (strFiles.IsNotEmpty())
        strFiles += u"|";
    strFiles += strPath;
}

// A key of -1 stands for a record that was never made and is not listed.
void CHHUploadWorker::AddTransferredFile(int nRecordKey)
{
    if (nRecordKey == -1)
        return;
    std::lock_guard lock(m_lock);
    m_transferredFiles.Append(nRecordKey);
}

// Returns a copy made under the lock, so the caller can walk it while uploads go on adding to the
// original.
CMediaInfoArray CHHUploadWorker::GetTransferredFiles() const
{
    std::lock_guard lock(m_lock);
    CMediaInfoArray files(GetHVDB());
    files.Append(m_transferredFiles);
    return files;
}

// Keeps a smoothed rate in bytes per second, moving halfway towards each new measurement.
// 3,000,000 bytes in 1500 ms are 2,000,000 per second; with 1,000,000 stored before, the new value
// is 1,500,000. The first measurement is taken as it is.
void CHHUploadWorker::UpdateTransferRate(int64_t nBytes, uint64_t nElapsedMs)
{
    if (nBytes <= 0)
        return;
    // An upload quicker than the clock's step still took some time.
    const uint64_t nMs = std::max<uint64_t>(nElapsedMs, 1);
    // Worked out as a double so that the product cannot overflow, and capped at the largest int
    // before the cast.
    const auto nRate = static_cast<int>(
        std::min<double>(static_cast<double>(nBytes) * 1000.0 / static_cast<double>(nMs), 2147483647.0));
    int nOld = m_nTransferRate.load();
    int nNew = 0;
    // If another thread changes the rate in between, the exchange fails and reloads nOld, and the
    // average is taken again from the newer value.
    do {
        const int nBase = nOld == -1 ? nRate : nOld;
        nNew = nBase + (nRate - nBase) / 2;
    } while (!m_nTransferRate.compare_exchange_weak(nOld, nNew));
}

// -1 for an index outside the list, which keeps it apart from the real states.
int CHHUploadWorker::GetFileState(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_aFiles.size())
               ? m_aFiles[static_cast<size_t>(nIndex)].nState.load()
               : -1;
}

int CHHUploadWorker::GetFileProgress(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_aFiles.size())
               ? m_aFiles[static_cast<size_t>(nIndex)].nProgress.load()
               : 0;
}

// The report names no file, so it is credited to the one StartNextUpload noted last. A false
// result tells the sender to stop, as the transfer has been cancelled.
bool CHHUploadWorker::ReportUploadProgress(int nPercent)
{
    const int nIndex = m_nUploadIndex.load();
    if (nIndex >= 0)
        (void)SetFileProgress(nIndex, nPercent);
    return !IsCancelled();
}
