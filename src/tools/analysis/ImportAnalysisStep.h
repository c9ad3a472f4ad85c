#pragma once
// The import job's audio analysis: after a run with "analyse audio" on, each imported file that
// can be and still needs to be analysed is analysed on the job's thread, one after the other,
// its results or its failure stored as the Analyze Audio dialog stores them. A stop of the job
// ends the step and records nothing for the file under way.
// Thread: AnalyzeImportedFiles on the import job's thread.

#include <functional>

#include "library/Forward.h"

// The number of files analysed.
int AnalyzeImportedFiles(const CMediaInfoArray& files, const std::function<bool()>& fnStopRequested);

// Start-up: the import job's "Analyze Audio" closing step runs AnalyzeImportedFiles.
void InstallImportAnalysisStep();
