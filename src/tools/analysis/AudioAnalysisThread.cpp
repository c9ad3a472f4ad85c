/*
 * Runs the analysis of one file on a worker thread and delivers the outcome to a listener on the
 * main thread. The constructor copies what the worker needs from the record, and Thread() measures
 * from the path alone. It posts its progress and, last, its end; ProcessMainThreadMessage receives
 * both, stores the outcome in the library and tells the listener. The worker thread never touches
 * the record, so the results are written on the main thread.
 */
#include "tools/analysis/AudioAnalysisThread.h"

#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/Translation.h"
#include "tools/analysis/AudioAnalysis.h"

namespace {

constexpr int kNotifyProgress = 1;
constexpr int kNotifyFinished = 2;

} // namespace

// Filled by the worker and read on the main thread after the finish message, which is posted last,
// so it needs no lock.
struct CAudioAnalysisThread::SOutcome {
    EAudioAnalysisResult eResult = EAudioAnalysisResult::Error;
    SAudioAnalysis analysis;
    CWString strError;
};

AudioAnalyzerWorkerMaker GetAudioAnalyzerThreadMaker()
{
    return [](IAudioAnalysisListener* pCallback, CMediaFile* pRecord, int nRow) {
        return std::unique_ptr<IAudioAnalyzerWorker>(new CAudioAnalyzerThread(pCallback, pRecord, nRow));
    };
}

// The thread is started as the last step, once the members set here for Thread() are in place.
CAudioAnalysisThread::CAudioAnalysisThread(IAudioAnalysisListener* pCallback, CMediaFile* pRecord, int nRow)
    : m_pCallback(pCallback), m_nRow(nRow), m_spOutcome(std::make_unique<SOutcome>())
{
    m_nStopTimeout = kAudioAnalyzerStopTimeoutMs;
    // Results of a stopped worker are dropped, not delivered at its stop.
    m_bDeliverOnStop = false;
    if (pRecord) {
        m_pDatabase = pRecord->GetDatabase();
        m_nKey = pRecord->GetKey();
        m_strPath = pRecord->GetString(kFieldFilename);
        m_bAnalysable = IsAnalysableFile(pRecord);
    }
    (void)Start(THREAD_PRIORITY_BELOW_NORMAL);
}

CAudioAnalysisThread::~CAudioAnalysisThread()
{
    (void)Stop(kAudioAnalyzerStopTimeoutMs);
}

int CAudioAnalysisThread::Thread()
{
    // Even a file that is not analysed posts the finish, so the listener still hears of it.
    if (!m_bAnalysable) {
        m_spOutcome->eResult = EAudioAnalysisResult::Stopped;
        (void)CThreadNotificationWindow::Post(this, kNotifyFinished, 0);
        return 0;
    }
    m_spOutcome->eResult = AnalyzeAudioStream(
        m_strPath, [this](int nPercent) { (void)CThreadNotificationWindow::Post(this, kNotifyProgress, nPercent); },
        m_bStop, m_spOutcome->analysis, m_spOutcome->strError);
    (void)CThreadNotificationWindow::Post(this, kNotifyFinished, 0);
    return 0;
}

void CAudioAnalysisThread::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    if (IsStopRequested() || !m_pCallback)
        return;
    if (nCode == kNotifyProgress) {
        m_pCallback->AudioAnalyzerThread_Progress(this, static_cast<int>(nArgument));
        return;
    }
    if (nCode != kNotifyFinished)
        return;
    // The record may have left the library during the analysis, so it is looked up by its key
    // instead of being kept as a pointer. If it is not found, nothing is stored and a completed
    // run ends with "Error".
    CMediaFileMap* pMap = m_pDatabase ? m_pDatabase->GetFileMap() : nullptr;
    CMediaFile* pRecord = pMap ? pMap->GetFile(m_nKey) : nullptr;
    const SOutcome& outcome = *m_spOutcome;
    // A file that could not be analysed any more is skipped, as a stop is.
    const CWString strStatus = m_bAnalysable ? StoreAnalysisOutcome(pRecord, outcome.eResult, outcome.analysis)
                                             : CWString(u"Skipped");
    if (strStatus == u"Error")
        LogLine(eLogGeneral, u"CAudioAnalysisThread", u"Analysis of '%s' failed: %s", m_strPath,
                outcome.strError.IsEmpty() ? CWString(u"incomplete results") : outcome.strError);
    // The callback may delete this worker: nothing touches it afterwards.
    m_pCallback->AudioAnalyzerThread_Finished(this, strStatus);
}
