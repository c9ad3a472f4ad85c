#pragma once
// CRipQueue holds the tasks of the running rip and decides which may read the CD or encode
// within the process limits (one reading task per drive). Every event worth showing goes to
// one callback, the rip manager. The re-entrant lock is the UI thread's (no other thread ever
// takes it) and is never held while a question box waits: the pre-rip questions and the eject
// question are asked before it is taken.
// Thread: the UI thread.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "disc/rip/RipTask.h"

class CRipOptionsPage;

// The numbered ripping preferences (CSettingsHelper ids).
inline constexpr int kRipAutoRipModeId = 45;
inline constexpr int kRipAnalyzeAudioId = 46;
inline constexpr int kRipCoverArtId = 47;
inline constexpr int kRipEjectId = 49;
inline constexpr int kRipPlaySoundId = 50;
inline constexpr int kRipSoundFileId = 51;

class CRipQueue {
public:
    using Callback = void (*)(int nMessage, intptr_t wParam, const CWString& strText, CRipTask* pTask, void* pUser);

    CRipQueue(Callback fnCallback, void* pUser);
    ~CRipQueue();

    bool AddTracks(CMediaInfoArray& list, bool bCueFiles, bool bReset, bool bRetry);
    bool Start();
    void Continue();
    // With bShowReport the secure-rip report of the rip is shown when it has entries (never
    // once shutdown has begun); a report not shown leaves its log beside the files instead.
    void Cancel(bool bShowReport);
    int OnTaskEvent(int nMessage, intptr_t wParam, const CWString& strText, CRipTask* pTask);
    // The callback under the lock, unless cancelled.
    void Notify(int nMessage, intptr_t wParam, const CWString& strText, CRipTask* pTask);
    // Runs the scheduler; then all done or the event.
    void ScheduleAndNotify(int nEvent, CRipTask* pTask);

    void GetStatusText(CWString& strFirst, CWString& strSecond);
    int GetProgress() const;
    double GetRate();
    bool IsIdle() const;
    bool IsDriveActive(const CWString& strDrive) const;
    bool IsCancelled() const { return m_bCancelled; }
    // Every task's tracks with the task's state text.
    void GetTrackStates(CMediaInfoArray& files, std::vector<CWString>& astrStates) const;
    bool ShouldEject(const CWString& strDrive, const CWString& strJobKey) const;
    int GetMaxCombined() const { return m_nMaxCombined; }

    // The questions before a start: false when the user gave up.
    bool CheckDiskSpace();
    bool CheckPathLengths();
    // Bytes a rip of that many seconds needs: the CD audio plus a margin.
    static int64_t NeededBytes(int64_t nSeconds) { return nSeconds * 176400 + 10000000; }
    // Paths the file system cannot take: over 256 UTF-16 units with the extension, or a
    // component over NAME_MAX bytes.
    static bool IsPathTooLong(const CWString& strPath);

    // A disc whose tracks carry no tag at all: every name "Track " and no artist, album, genre.
    static bool HasNoTagInformation(const CMediaInfoArray& tracks);

private:
    bool AddDisc(CMediaInfoArray& tracks, const CWString& strDrive, bool bCueFiles);
    bool PrepareTaskFiles(CRipTask& task);
    bool ProcessQueue();
    void PurgeStaleJobs();
    void OnDrivesFinished();
    // Cover art for the files of every job that has finished, once per task.
    void GetCoverArt();
    // "VXSecureRip.log" of the job's secure-mode tracks.
    void WriteSecureLog(const CWString& strJobKey);
    void KeepSecureLogs();
    // Returns when the sound has ended.
    void PlayCompletionSound() const;
    void DeleteUnfinishedFiles();
    void ReadSettings(const CRipOptionsPage& options);
    struct SCounts {
        int nPending = 0, nRipping = 0, nReady = 0, nEncoding = 0;
        std::vector<CWString> astrBusyDrives;
    };
    SCounts CountStates() const;

    Callback m_fnCallback;
    void* m_pUser;
    int64_t m_nStartTime = 0;
    mutable std::recursive_mutex m_lock;
    bool m_bCancelled = false;
    int m_nMaxRipping = 1, m_nMaxEncoding = 1, m_nMaxCombined = 1;
    int64_t m_nRateSecond = -1;
    double m_dRate = -1.0;
    std::vector<std::unique_ptr<CRipTask>> m_aspTasks;
    bool m_bEjectAfterRip = true;
    std::map<CWString, CWString> m_busyDrives;
    // The jobs whose secure-rip log is written.
    std::set<CWString> m_loggedJobs;
    CWString m_strCueTemplate;
    bool m_bSecureLog = false;
    bool m_bGetCoverArt = true;
    bool m_bPlaySound = false;
    CWString m_strSoundFile;
};
