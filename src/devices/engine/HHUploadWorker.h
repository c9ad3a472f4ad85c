#pragma once
// IHHUploadWorker: the transfer worker that an upload starts, with what the upload hands it.
// CHHUploadWorker is the program's worker: one transfer to one device, run through stage
// threads (wait for the file analysis, start, 3 downloads, N conversions, one upload at a time,
// playlists, device finish) that report their ends to it on the UI thread.
//
// Rulings:
// - Library records are made, changed and removed only on the UI thread: the transfer records
//   are made before the start thread runs, and a stage thread hands its result (a converted or
//   downloaded file, the device's name of an uploaded file) back with its end notice.
// - A stage thread gets a copy of what it works on; what other threads write (per-file progress
//   and notice times, the rate, the stage, the cancel flag, the transferred files and the
//   temporary files) is atomic or under the worker's lock.
// - A stage thread that cannot start (no thread, or no notification window to report through)
//   ends its stage with an error rather than leaving it waiting: a file's download, conversion
//   or upload ends that file in error, a stage of the whole transfer ends the transfer (the
//   device still hears the end once files were begun).
// - "Conversion - Convert Threads" below 1 counts as 1: files to convert would wait forever.
// - Ticks are 64-bit; an upload that took no measurable time counts as 1 ms.
// Thread: the UI thread, except where a member says otherwise.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/StringMaps.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"

class CHHManager;
class CHHUploadHelper;
class CThread;

// What an upload hands its worker.
struct SHHUploadBatch {
    CMediaInfoArray transferFiles;
    std::vector<int64_t> anFileSizes;
    std::vector<int> anNeedsConversion;
    CMediaInfoArray deleteFiles;
    std::vector<int> anPlaylistIDs;
};

class IHHUploadWorker {
public:
    virtual ~IHHUploadWorker() = default;
    virtual void Start() = 0;
    // It reached the stage that finishes the device.
    virtual bool HasFinished() const = 0;
    virtual bool IsUserCancelled() const = 0;
    virtual void Cancel(bool bByUser) = 0;
    // The worker's state text of a file in the transfer; false when it has none.
    virtual bool GetStateText(int nFileKey, CWString& strText) const = 0;
    // The share of the transfer done (0..1), the milliseconds left (-1: unknown) and the rate in
    // bytes per second (-1: unknown).
    virtual float GetProgress() const { return 0.0f; }
    virtual int64_t GetRemainingTime(float /*fFraction*/) const { return -1; }
    virtual int GetTransferRate() const { return -1; }
    // Any thread: the device's progress report on the file being uploaded; false to stop.
    virtual bool ReportUploadProgress(int /*nPercent*/) { return true; }
};

using HHUploadWorkerFactory = std::function<std::unique_ptr<IHHUploadWorker>(CHHManager&, SHHUploadBatch)>;

// Tests: the worker uploads start (an empty factory restores the program's).
void SetHHUploadWorkerFactory(HHUploadWorkerFactory fnFactory);
std::unique_ptr<IHHUploadWorker> CreateHHUploadWorker(CHHManager& manager, SHHUploadBatch batch);

enum EHHTransferStage : int {
    eHHStageCreated = 0,
    eHHStageWaitForStatus = 1,
    eHHStageStarting = 2,
    eHHStagePrepared = 3,
    eHHStageFiles = 4,
    eHHStagePlaylists = 5,
    eHHStageDeviceFinish = 6,
    eHHStageFinished = 7,
};

enum EHHFileState : int {
    eHHFileNotPrepared = 0,
    eHHFileWaitDownload = 1,
    eHHFileDownloading = 2,
    eHHFileWaitConversion = 3,
    eHHFileConverting = 4,
    eHHFileWaitUpload = 5,
    eHHFileUploading = 6,
    eHHFileComplete = 7,
    eHHFileError = 8,
    eHHFileCancelled = 9,
};

inline constexpr int kHVCNotifyTransferStarting = 34054;
inline constexpr int kHVCNotifyFileUploadStarting = 34014;
inline constexpr int kHHMaxDownloadThreads = 3;
inline constexpr char16_t kHHUploadFolderName[] = u"HHUpload";
inline constexpr char16_t kHHConversionStackTag[] = u"HH Conversion";

// The weights of the parts of a transfer.
struct SHHTransferWeights {
    static constexpr float fStatus = 1.0f;
    static constexpr float fDelete = 0.05f;
    static constexpr float fDownload = 20.0f;
    static constexpr float fConversion = 12.0f;
    static constexpr float fCachedConversion = 0.2f;
    static constexpr float fPlaylist = 0.2f;
    static constexpr float fDeviceFinish = 10.0f;
    static constexpr float fReserve = 2.0f;
};

// What a stage thread hands back with its end.
struct SHHStageResult {
    CWString strOutput;     // a converted or downloaded file
    CWString strDeviceName; // the device's name of an uploaded file
};

class CHHUploadWorker final : public IHHUploadWorker {
public:
    CHHUploadWorker(CHHManager& manager, SHHUploadBatch batch);
    ~CHHUploadWorker() override;

    // ---- IHHUploadWorker
    void Start() override;
    bool HasFinished() const override { return m_nResult != 0; }
    bool IsUserCancelled() const override { return m_bUserCancelled; }
    void Cancel(bool bByUser) override;
    bool GetStateText(int nFileKey, CWString& strText) const override;
    float GetProgress() const override;
    int64_t GetRemainingTime(float fFraction) const override;
    int GetTransferRate() const override { return m_nTransferRate.load(); }
    bool ReportUploadProgress(int nPercent) override;

    // ---- Progress (SetFileProgress from any thread, for its own file)
    int SetFileProgress(int nIndex, int nPercent);
    void GetProgressParts(float& fDone, float& fTotal) const;
    static CWString GetStateWord(int nState);
    // The file's status text (plain, or the "Text"/"ProgressPercentage" bag while it runs).
    bool GetFileStatusText(int nFileKey, CWString& strText) const;

    // ---- What the stage threads read and write (any thread)
    CHHManager& GetManager() const { return m_manager; }
    CWString GetTempFolder() const;
    CWString GetTempFiles(int nIndex) const;
    void AddTempFile(int nIndex, const CWString& strPath);
    void AddTransferredFile(int nRecordKey);
    void UpdateTransferRate(int64_t nBytes, uint64_t nElapsedMs);
    bool IsCancelled() const { return m_bCancel.load(); }
    int GetStage() const { return m_nStage.load(); }
    void SetStage(int nStage) { m_nStage.store(nStage); }

    // ---- The stage threads' ends (UI thread)
    int NotifyWaitForStatusFinished();
    int NotifyStartFinished();
    int NotifyDownloadFinished(int nIndex, CThread* pThread, bool bSuccess, const SHHStageResult& result);
    int NotifyConversionFinished(int nIndex, CThread* pThread, bool bSuccess, const SHHStageResult& result);
    int NotifyUploadFinished(int nIndex, CThread* pThread, bool bSuccess, const SHHStageResult& result);
    int NotifyUploadPlaylistsFinished();
    int NotifyDeviceFinishFinished();

    // ---- Read by tests and the pages
    int GetFileCount() const { return m_transferFiles.GetCount(); }
    int GetFileState(int nIndex) const;
    int GetFileProgress(int nIndex) const;
    const CMediaInfoArray& GetTransferRecords() const { return m_transferRecords; }
    CMediaInfoArray GetTransferredFiles() const;
    int GetResult() const { return m_nResult; }

private:
    // A file of the transfer; what other threads touch is atomic.
    struct SFile {
        std::atomic<int> nState{eHHFileNotPrepared};
        std::atomic<int> nProgress{0};
        std::atomic<uint64_t> nNoticeTick{0};
        int64_t nSize = 0;
        bool bNeedsDownload = false;
        bool bNeedsConversion = false;
        float fUpload = 0.0f;
        float fDownload = 0.0f;
        float fConversion = 0.0f;
        int nCacheKey = -1; // the stack member a kept conversion was found in
    };

    CHHUploadHelper* GetHelper() const;
    void BeginWaitForStatus();
    void BeginStart();
    void LoadTransferLists();
    void CreateTransferRecords();
    // The start thread's part (it runs there): weights, folder, first states, plug-in commands.
    friend class CHHUploadWorkerStartThread;
    void PrepareTransfer();
    void ComputeWeights();
    void ScheduleFiles();
    int StartNextDownload();
    int StartNextConversion();
    int StartNextUpload();
    void MarkFilesTransferred();
    void BeginUploadPlaylists();
    void BeginDeviceFinish();
    int Finish();
    void Finishing();
    void FailStage(const char16_t* pszStage);
    void FailFile(int nIndex, const char16_t* pszStage);
    int GetConvertThreads() const;
    // The key of the kept conversion of an audio or video file in its stack (-1: none), and
    // its path while its file is there.
    int FindCachedConversion(int nIndex, CWString& strPath) const;
    // The transfer record becomes the converted file, tagged from its source.
    void TakeConvertedFile(int nIndex, const CWString& strOutput);
    // A fresh conversion joins its source's stack, tagged, to be found next time.
    void KeepConversion(int nIndex);
    // The lowest index from nFrom on in that state (nFrom moves there), or -1.
    int FindFirstInState(int nState, int& nFrom) const;
    // The device folder of the file ("\" between components, the base path's "[Field]" rules
    // filled in), and its path there, never one another file of this transfer took.
    CWString GetDeviceFolderFor(int nIndex) const;
    CWString GetDevicePathFor(int nIndex, const CWString& strSourcePath);
    void SetFileState(int nIndex, int nState);
    // Keeps an ended thread until the next notice, when its own handler has returned.
    void Retire(std::unique_ptr<CThread> spThread);
    static std::unique_ptr<CThread> TakeThread(std::vector<std::unique_ptr<CThread>>& aThreads, CThread* pThread);

    CHHManager& m_manager;
    SHHUploadBatch m_batch;
    CMediaInfoArray m_transferFiles;
    CMediaInfoArray m_transferRecords;
    CMediaInfoArray m_deleteFiles;
    std::vector<int> m_anPlaylistIDs;
    std::vector<SFile> m_aFiles;
    std::unordered_map<int, int> m_mapKeyToIndex;
    float m_fTotalWeight = 0.0f;
    CWString m_strTempFolder; // set by the start thread before it ends
    int m_nResult = 0;
    bool m_bUserCancelled = false;
    bool m_bFilesMarked = false;
    bool m_bStageFailed = false;
    std::atomic<int> m_nUploadIndex{-1};
    // Where the scheduler's walks start: no file before them is in the state they look for.
    int m_nDownloadScan = 0;
    int m_nConversionScan = 0;
    int m_nDoneScan = 0;
    uint64_t m_nStartTick;
    std::atomic<int> m_nStage{eHHStageCreated};
    std::atomic<bool> m_bCancel{false};
    std::atomic<int> m_nTransferRate{-1};
    // Device paths this transfer gave out, so two files never take one.
    CStringMapNoCase<int> m_mapDevicePaths;

    mutable std::mutex m_lock;
    CMediaInfoArray m_transferredFiles; // guarded by m_lock
    CWStringArray m_astrTempFiles;      // guarded by m_lock; "|"-joined per file

    std::unique_ptr<CThread> m_spWaitForStatusThread;
    std::unique_ptr<CThread> m_spStartThread;
    std::vector<std::unique_ptr<CThread>> m_aDownloadThreads;
    std::vector<std::unique_ptr<CThread>> m_aConversionThreads;
    std::vector<std::unique_ptr<CThread>> m_aUploadThreads;
    std::unique_ptr<CThread> m_spPlaylistsThread;
    std::unique_ptr<CThread> m_spDeviceFinishThread;
    std::vector<std::unique_ptr<CThread>> m_aRetired;
};
