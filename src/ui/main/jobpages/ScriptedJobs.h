#pragma once
// Scripted jobs: stand-ins for the managers that are not built yet, which play a script of
// steps on the program's clock and report as the real jobs do (posted notifications and the
// job services' answers). CJobScript runs steps due some milliseconds after its start; a
// thread timer looks every 50 ms, so with a test's settable clock the steps run as the clock
// moves. CScriptedDownloads is a download queue whose script opens the "Download" page and
// fetches a number of parts, one per interval. "writer" leaves a scripted burner on its start
// page.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/WString.h"
#include "ui/main/jobpages/JobServices.h"

class CJobScript {
public:
    CJobScript() = default;
    ~CJobScript();
    CJobScript(const CJobScript&) = delete;
    CJobScript& operator=(const CJobScript&) = delete;

    // A step runs once, nAtMs after Start; a step that answers false runs again at the next
    // look (it waits for something, such as the action window).
    void Add(uint64_t nAtMs, std::function<bool()> fnStep);
    void Start();
    void Stop();
    // Runs the steps that are due, in order.
    void RunDue();
    bool IsDone() const { return m_nNext >= m_aSteps.size(); }

private:
    struct SStep {
        uint64_t nAtMs;
        std::function<bool()> fnStep;
    };
    std::vector<SStep> m_aSteps;
    size_t m_nNext = 0;
    uint64_t m_nStartTicks = 0;
    bool m_bRunning = false;
};

class CScriptedDownloads final : public IDownloadJobs {
public:
    // nParts parts of the named download, one every nIntervalMs; bOpenPage: the first step
    // opens the "Download" page in the action window (waiting until there is one).
    CScriptedDownloads(const CWString& strName, int nParts, uint64_t nIntervalMs, bool bOpenPage);

    CJobScript& GetScript() { return m_script; }
    // The answer the queue's question gets.
    void SetCancelAnswer(bool bYes) { m_bCancelAnswer = bYes; }
    bool WasCancelled() const { return m_bCancelled; }

    int GetTaskCount() override { return m_nTasks; }
    void GetProgressText(CWString& strFirst, CWString& strSecond) override;
    double GetProgress() override;
    bool CancelAll(bool bAsk) override;

private:
    CWString m_strName;
    int m_nParts;
    int m_nDone = 0;
    int m_nTasks = 1;
    bool m_bCancelAnswer = true;
    bool m_bCancelled = false;
    CJobScript m_script;
};

// A burner whose script opens the drive's burn progress page and burns in ten steps, one per
// interval, to "Complete".
class CScriptedBurns final : public IBurnJobs {
public:
    CScriptedBurns(const CWString& strDrive, uint64_t nIntervalMs);

    CJobScript& GetScript() { return m_script; }

    CWString GetProgressText(const CWString& strDrive) override;
    CWString GetStatusText(const CWString&) override { return u"Writing"; }
    void CancelBurn(const CWString&) override { m_bCancelled = true; }
    CWString TakeText(int) override { return CWString(); }
    bool GetQueueStatus(const CWString&, CWString& strStatus) override;
    bool IsTestMode() override { return false; }
    bool CheckQueueBeforeBurn(const CWString&, bool& bShowDrive) override;
    bool IsWaitingForDownloads(const CWString&) override { return false; }
    bool AddToQueue(const CWString&, const CMediaInfoArray& files) override;
    void ConfirmClearQueue(const CWString&) override {}
    CWString GetFirstUsableDrive() override { return m_strDrive; }
    std::vector<std::pair<CWString, CWString>> GetBurners() override;
    bool HasChosenDiscType() override { return true; }
    int SelectBurnMode(const CMediaInfoArray&) override { return -1; }
    bool HasEncoder(const CWString&) override { return false; }
    int GetTranscodeFormat() override { return 0; }
    void SaveTranscoding(const CWString&, int) override {}
    bool ShowTranscodingOptions(HWND) override { return false; }
    bool GetCloseDisc() override { return false; }
    void SetCloseDisc(bool) override {}
    bool PrepareWriter(const CWString&, int, const CWString&) override { return true; }
    bool IsWriterBusy(const CWString&, bool& bQueueState) override;
    bool IsBurning(const CWString&) override;
    bool HasQueueEntry(const CWString&, int nEntry) override;
    void RemoveQueueEntry(const CWString&, int nEntry) override;
    void SetQueueOrder(const CWString&, const std::vector<int>& anEntries) override;
    void SaveQueue(const CWString&) override {}
    CWString GetQueueStatusOf(CMediaFile*) override { return CWString(); }
    CWString GetBurnStatusOf(CMediaFile*, int) override { return CWString(); }

private:
    CWString m_strDrive;
    int m_nPercent = 0;
    // The queue's entries by key.
    std::vector<int> m_anQueue{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    bool m_bCancelled = false;
    CJobScript m_script;
};

// The stand-ins the text names ("download", "burn") are installed as the job services and started
// (the program's test hook HALVORA_SCRIPTED_JOBS).
void InstallScriptedJobs(const CWString& strJobs);
