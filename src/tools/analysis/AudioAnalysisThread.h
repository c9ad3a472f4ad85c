#pragma once
// CAudioAnalysisThread: analyses one record's file on a thread of its own, started at
// construction. Progress percentages and, at the end, one status text ("Done", "Skipped" or
// "Error") reach the callback on the UI thread; the results are stored into the record there,
// just before the final status. Nothing reaches the callback once the stop flag is set.
// Deleting the worker stops it, waiting up to 10000 ms (a body that outlasts that is waited
// for: a thread is never killed).
// IAudioAnalyzerWorker is what the dialog knows of a worker, so tests may give it fakes.
// Thread: construction and destruction on the UI thread.

#include <functional>
#include <memory>

#include "core/WString.h"
#include "library/Forward.h"
#include "system/threads/Thread.h"

class IAudioAnalyzerWorker;

class IAudioAnalysisListener {
public:
    virtual ~IAudioAnalysisListener() = default;
    virtual void AudioAnalyzerThread_Finished(IAudioAnalyzerWorker* pWorker, const CWString& strStatus) = 0;
    virtual void AudioAnalyzerThread_Progress(IAudioAnalyzerWorker* pWorker, int nPercent) = 0;
};

// The Analyze Audio dialog knows the workers' callback by this name.
using IAudioAnalyzerCallback = IAudioAnalysisListener;

class IAudioAnalyzerWorker {
public:
    virtual ~IAudioAnalyzerWorker() = default;
    // The list row the worker was made for.
    virtual int GetRow() const = 0;
    virtual void RequestStop() = 0;
};

// Makes a started worker for the record and row.
using AudioAnalyzerWorkerMaker = std::function<std::unique_ptr<IAudioAnalyzerWorker>(IAudioAnalysisListener* pCallback,
                                                                                     CMediaFile* pRecord, int nRow)>;
// The real worker's maker.
AudioAnalyzerWorkerMaker GetAudioAnalyzerThreadMaker();

inline constexpr int kAudioAnalyzerStopTimeoutMs = 10000;

class CAudioAnalysisThread final : public CThread, public IAudioAnalyzerWorker {
public:
    CAudioAnalysisThread(IAudioAnalysisListener* pCallback, CMediaFile* pRecord, int nRow);
    ~CAudioAnalysisThread() override;

    int GetRow() const override { return m_nRow; }
    void RequestStop() override { SetStopFlag(TRUE); }
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    IAudioAnalysisListener* m_pCallback;
    HVDB* m_pDatabase = nullptr;
    int m_nKey = -1;
    int m_nRow;
    // Read on the UI thread before the start; the body reads only these.
    CWString m_strPath;
    bool m_bAnalysable = false;
    // Written by the body before it posts its end.
    struct SOutcome;
    std::unique_ptr<SOutcome> m_spOutcome;
};

// The Analyze Audio dialog knows its workers by this name.
using CAudioAnalyzerThread = CAudioAnalysisThread;
