#pragma once
// CTransferStatusChecker: says per file whether it can go to a device or a disc ("In Queue"),
// why not ("File missing", "File not supported", ...) or that it is not ready ("Analyzing").
// Submitted files are analysed one by one on the checker's thread while the lists already show
// a status; a final submission waits (behind a busy window) until every file is through.
//
// Rulings:
// - Files wait for analysis in submission order (a key -> item table beside the queue), so a
//   list's first files are ready first.
// - Without a download queue in the program nothing is being downloaded, and files are
//   submitted; a file the queue is downloading is not.
// Thread: the UI thread, except the analysis, which runs on the checker's thread under the lock.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "system/threads/Thread.h"

class CHHManager;
class CMediaFile;

// The kinds of check.
inline constexpr int kTransferCheckAudioCD = 0;
inline constexpr int kTransferCheckDataDisc = 1;
inline constexpr int kTransferCheckDevice = 2;

// Status codes.
inline constexpr int kTransferStatusReady = 0;
inline constexpr int kTransferStatusRefused = 1;
inline constexpr int kTransferStatusNotReady = 3;
inline constexpr int kTransferStatusUnknown = 4;

// Notifications the checker posts.
inline constexpr int kHVCNotifyFileStatusChanged = 34013;
inline constexpr int kHVCNotifyAnalysisFinished = 34036;
inline constexpr int kHVCUpdateView = 34007;

// The checker thread's pauses in milliseconds (tests shorten them).
struct STransferCheckerPauses {
    int nStartMs = 500;
    int nBetweenFilesMs = 5;
    int nIdleMs = 10;
    int nIdleTurns = 10;
    int nWaitStepMs = 250;
};
void SetTransferCheckerPauses(const STransferCheckerPauses& pauses);

struct CTransferStatusItem {
    int nFileKey = -1;
    CWString strPath;
    bool bAnalyzed = false;
};

class CTransferStatusChecker final : public CThread {
public:
    CTransferStatusChecker(int nMode, CHHManager* pManager);
    ~CTransferStatusChecker() override;

    int GetMode() const { return m_nMode; }
    bool SubmitFile(int nFileKey);
    // True when every file was submitted; it does not stop at a failure.
    bool SubmitFiles(const CMediaInfoArray& files);
    int ResubmitFile(int nFileKey);
    // Submits the files and waits until all are analysed; false when they could not all be
    // submitted.
    bool FinalSubmit(const CMediaInfoArray& files);
    // False when the user cancelled the wait.
    bool WaitForAnalysis();
    int GetFileStatus(CMediaFile* pFile, int nMode, CWString& strText, bool bAnalyzeUnknown);
    int GetPendingCount() const;
    // Files are waiting or being analysed.
    bool IsWorking() const;
    // No pause between files, and the thread ends as soon as nothing is pending (until the
    // next submission).
    void SetFinishing() { m_bFinishing = true; }
    // The download queue is getting the file (for a file without a key: anything at all).
    static bool IsDownloading(CMediaFile* pFile);

    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    void StartWork();
    int EndWork();
    int EvaluateItem(const CTransferStatusItem& item, int nMode, CWString& strText);
    int EvaluateSupport(CMediaFile* pFile, int nMode, CWString& strReason) const;
    void AnalyzeFile(const CTransferStatusItem& item);
    static bool IsFileAvailable(const CTransferStatusItem& item);

    CHHManager* m_pManager;
    int m_nMode;
    std::atomic<bool> m_bFinishing{false};

    mutable std::mutex m_lock;
    std::deque<int> m_anPendingOrder;                                // guarded by m_lock
    std::unordered_map<int, CTransferStatusItem> m_mapPendingItems;  // guarded by m_lock
    std::unordered_map<int, CTransferStatusItem> m_mapAnalyzedItems; // guarded by m_lock
    bool m_bWorking = false;                                         // guarded by m_lock
};
