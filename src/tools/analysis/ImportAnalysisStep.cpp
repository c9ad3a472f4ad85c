/*
 * Runs the audio analysis over an import's files one at a time and counts those stored as done. At
 * start-up it is put into the import services as a closing step, wrapped around the closing step
 * that was there before, so the import job reaches it through that hook. The stop request is
 * passed in as a function and is asked for both between files and during one.
 */
#include "tools/analysis/ImportAnalysisStep.h"

#include <atomic>
#include <utility>

#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "tools/analysis/AudioAnalysis.h"
#include "tools/import/ImportServices.h"
#include "tools/import/SynchronizeDatabaseProcess.h"

int AnalyzeImportedFiles(const CMediaInfoArray& files, const std::function<bool()>& fnStopRequested)
{
    // A copy to filter, so the caller's list stays as it is.
    CMediaInfoArray todo(files);
    (void)FilterAnalysableFiles(todo, false, true, true);
    std::atomic<BOOL> bStop{FALSE};
    int nAnalysed = 0;
    for (int i = 0; i < todo.GetCount() && !fnStopRequested(); ++i) {
        CMediaFile* pRecord = todo.GetFileAt(i);
        if (!pRecord)
            continue;
        const CWString strPath = pRecord->GetString(kFieldFilename);
        SAudioAnalysis analysis;
        CWString strError;
        // The job's stop is looked at with each progress report.
        const EAudioAnalysisResult eResult = AnalyzeAudioStream(
            strPath, [&](int) { bStop.store(fnStopRequested() ? TRUE : FALSE); }, bStop, analysis, strError);
        // The stored status decides, not eResult: an analysis that gave no error text can still be
        // stored as Error, and is then logged as incomplete results.
        const CWString strStatus = StoreAnalysisOutcome(pRecord, eResult, analysis);
        if (strStatus == u"Done")
            ++nAnalysed;
        else if (strStatus == u"Error")
            LogLine(eLogGeneral, u"AnalyzeImportedFiles", u"Analysis of '%s' failed: %s", strPath,
                    strError.IsEmpty() ? CWString(u"incomplete results") : strError);
    }
    return nAnalysed;
}

void InstallImportAnalysisStep()
{
    SImportServices services = GetImportServices();
    auto fnOther = std::move(services.fnClosingStep);
    services.fnClosingStep = [fnOther](EImportClosingStep eStep, CSynchronizeDatabaseProcess& job) {
        // Steps other than AnalyzeAudio still go to the closing step installed before this one.
        if (eStep != EImportClosingStep::AnalyzeAudio) {
            if (fnOther)
                fnOther(eStep, job);
            return;
        }
        const int nAnalysed = AnalyzeImportedFiles(job.GetResultList(), [&job] { return job.IsStopRequested(); });
        LogLine(eLogGeneral, u"AnalyzeImportedFiles", u"%d files analysed", nAnalysed);
    };
    SetImportServices(std::move(services));
}
