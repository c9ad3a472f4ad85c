#pragma once
// The transfer worker's stage threads. Each starts in its constructor (below normal priority),
// works on a copy of what it needs, and ends by posting notification code 1, whose handler on
// the UI thread hands the result to the worker. Deleting one stops it (10 s); a body stops at
// its next look at the stop flag or the worker's cancel flag.
// Thread: construction, destruction and the handlers on the UI thread; bodies on their own.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/WString.h"
#include "devices/engine/HHUploadWorker.h"
#include "system/modules/IPortableDrive.h"
#include "system/threads/Thread.h"

inline constexpr int kStageEndCode = 1;
inline constexpr int kStageStopTimeoutMs = 10000;

// The pause before an upload the device refused is tried once more (tests shorten it).
void SetHHUploadRetryPauseMs(int nMilliseconds);

class CHHUploadStageThread;
// Starts a stage thread; false when it did not start. Tests put in one that fails; an empty
// one restores the program's.
using HHStageThreadStarter = std::function<bool(CHHUploadStageThread& thread)>;
void SetHHStageThreadStarter(HHStageThreadStarter fnStarter);

// A file list of plain paths for a plug-in command; the plug-in may rename an entry by
// setting its "Filename".
class CHHPathFileList final : public IPortableDriveFiles {
public:
    CHHPathFileList() = default;
    explicit CHHPathFileList(std::vector<std::u16string> astrPaths) : m_astrPaths(std::move(astrPaths)) {}

    int GetCount() const override { return static_cast<int>(m_astrPaths.size()); }
    std::u16string GetFilename(int nIndex) const override;
    std::u16string GetField(int nIndex, const std::u16string& strField) const override;
    int AddFile(const std::u16string& strFilename) override;
    void SetField(int nIndex, const std::u16string& strField, const std::u16string& strValue) override;
    void RemoveFile(int nIndex) override;

private:
    std::vector<std::u16string> m_astrPaths;
};

// The stage threads' common part: the worker, the start and the end notice.
class CHHUploadStageThread : public CThread {
public:
    explicit CHHUploadStageThread(CHHUploadWorker& worker);
    // False when the thread did not start: its end will never come.
    bool IsLaunched() const { return m_bLaunched; }

protected:
    // The derived constructor's last step.
    void Launch();
    // Posts code 1. A post fails only once the worker stopped the thread or the UI thread's
    // queue has closed, when no one waits for the end any more: it is logged.
    void PostEnd(bool bSuccess);
    // Sleeps on the clock; false when the stop flag or the worker's cancel came first.
    bool Pause(int nMilliseconds);
    bool ShouldStop() const;

    CHHUploadWorker& m_worker;

private:
    bool m_bLaunched = false;
};

class CHHUploadWorkerWaitForStatusThread final : public CHHUploadStageThread {
public:
    explicit CHHUploadWorkerWaitForStatusThread(CHHUploadWorker& worker, std::function<bool()> fnChecking);
    ~CHHUploadWorkerWaitForStatusThread() override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    std::function<bool()> m_fnChecking;
};

class CHHUploadWorkerStartThread final : public CHHUploadStageThread {
public:
    CHHUploadWorkerStartThread(CHHUploadWorker& worker, CMediaInfoArray deleteFiles);
    ~CHHUploadWorkerStartThread() override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    CMediaInfoArray m_deleteFiles;
};

// Fetches a remote file into the worker's temporary folder.
class CHHUploadWorkerDownloadThread final : public CHHUploadStageThread {
public:
    CHHUploadWorkerDownloadThread(CHHUploadWorker& worker, int nIndex, const CWString& strUrl);
    ~CHHUploadWorkerDownloadThread() override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    int m_nIndex;
    CWString m_strUrl;
    std::atomic<int> m_nCancelWord{0};
    SHHStageResult m_result;
};

// What a conversion needs of its file, taken on the UI thread.
struct SHHConversionJob {
    CWString strSource;
    CWString strTitle;
    CWString strMediaType;
    CWString strEncoderName;
    int nImageMode = 0;
    int nImageWidth = 0;
    int nImageHeight = 0;
    int nVideoMode = 0;
    // A DVD's "DVD Title Rip Info (!$#@)": the title, audio stream and clip to transfer.
    CWString strDVDRipInfo;
    // Audio: the file on disk, and a track's range inside it (ms; 0 for an open end).
    CWString strAudioPath;
    int64_t nStartMs = 0;
    int64_t nEndMs = 0;
};

class CHHUploadWorkerConversionThread final : public CHHUploadStageThread {
public:
    CHHUploadWorkerConversionThread(CHHUploadWorker& worker, int nIndex, SHHConversionJob job);
    ~CHHUploadWorkerConversionThread() override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    bool ConvertAudio(CWString& strOutput);
    bool ConvertImage(CWString& strOutput);
    bool ConvertVideo(CWString& strOutput);
    bool CopyDVDTitle(CWString& strOutput);

    int m_nIndex;
    SHHConversionJob m_job;
    SHHStageResult m_result;
};

class CHHUploadWorkerUploadThread final : public CHHUploadStageThread {
public:
    CHHUploadWorkerUploadThread(CHHUploadWorker& worker, int nIndex, const CWString& strSource,
                                const CWString& strDevicePath, int64_t nSize);
    ~CHHUploadWorkerUploadThread() override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    int m_nIndex;
    CWString m_strSource;
    CWString m_strDevicePath;
    int64_t m_nSize;
    SHHStageResult m_result;
};

// One playlist as the device gets it: its display name and its files' names on the device.
struct SHHDevicePlaylist {
    CWString strName;
    std::vector<std::u16string> astrDeviceFiles;
};

class CHHUploadWorkerUploadPlaylistsThread final : public CHHUploadStageThread {
public:
    CHHUploadWorkerUploadPlaylistsThread(CHHUploadWorker& worker, std::vector<SHHDevicePlaylist> aPlaylists, bool bSend,
                                         int64_t nHash);
    ~CHHUploadWorkerUploadPlaylistsThread() override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    std::vector<SHHDevicePlaylist> m_aPlaylists;
    bool m_bSend;
    int64_t m_nHash;
};

class CHHUploadWorkerDeviceFinishThread final : public CHHUploadStageThread {
public:
    explicit CHHUploadWorkerDeviceFinishThread(CHHUploadWorker& worker);
    ~CHHUploadWorkerDeviceFinishThread() override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;
};

// The display names of playlists sent together: a name shared by several gets its group in
// parentheses ("Mix (Rock)"), and a name still taken is numbered ("Mix (Rock) (2)"). Each entry
// is the playlist's name and its path in the playlist tree ("\" between components).
CWStringArray MakePlaylistDisplayNames(const std::vector<std::pair<CWString, CWString>>& aNamesAndPaths);
