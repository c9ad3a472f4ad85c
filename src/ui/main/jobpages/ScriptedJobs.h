#pragma once
// Scripted jobs: stand-ins for the managers that are not built yet, which play a script of
// steps on the program's clock and report as the real jobs do (posted notifications and the
// job services' answers). CJobScript runs steps due some milliseconds after its start; a
// thread timer looks every 50 ms, so with a test's settable clock the steps run as the clock
// moves. CScriptedDownloads is a download queue whose script opens the "Download" page and
// fetches a number of parts, one per interval.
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

// The stand-ins the text names ("download") are installed as the job services and started
// (the program's test hook HALVORA_SCRIPTED_JOBS).
void InstallScriptedJobs(const CWString& strJobs);
