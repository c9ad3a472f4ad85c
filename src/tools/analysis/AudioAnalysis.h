#pragma once
// The audio analysis of one file and what the library keeps of it. AnalyzeAudioStream decodes
// the file through GStreamer (decodebin ! audioconvert ! audioresample, then rganalysis and
// bpmdetect each on a thread of its own) and measures the track gain and peak (ReplayGain) and
// the tempo.
// StoreAnalysisOutcome writes what a run gave into the record's analysis fields: all four
// results or none; NeedsAudioAnalysis and FilterAnalysableFiles decide which files a run takes.
// Thread: AnalyzeAudioStream on any thread; the rest where the record may be changed.

#include <atomic>
#include <functional>

#include "core/WString.h"
#include "library/Forward.h"
#include "platform/base/WinTypes.h"

// What one analysis measured. A result that was not measured is absent (its flag false):
// the tempo is absent when the tempo detector did not run to the end, and 0 when it ran and
// found no beat.
struct SAudioAnalysis {
    double dTrackGain = 0.0; // dB, in the analysis' 0.01 dB steps
    double dPeak = 0.0;      // linear, 1.0 = full scale
    double dBPM = 0.0;
    bool bHasGain = false;
    bool bHasPeak = false;
    bool bHasTempo = false;
};

enum class EAudioAnalysisResult { Done, Stopped, Error };

// Analyses the file; fnProgress (may be empty) gets whole percentages as the decoding goes.
// Error (with the reason) when the file does not decode to audio; Stopped once bStop is set.
EAudioAnalysisResult AnalyzeAudioStream(const CWString& strPath, const std::function<void(int nPercent)>& fnProgress,
                                        const std::atomic<BOOL>& bStop, SAudioAnalysis& result, CWString& strError);

// The intensity grade 1 to 5 of a track of that gain: the louder the track (the lower its
// gain), the higher the grade.
int IntensityFromGain(double dTrackGain);

// Only when gain, peak and tempo are all present: writes "Intensity" and "BPM" as whole
// numbers, "Replay Gain" (exactly 0 dB stored as -0.0001) and "Peak Level" with 5 decimals, and
// clears the failure date of "Audio Analysis Info"; true. Otherwise writes nothing; false.
bool WriteAnalysisResults(CMediaFile* pRecord, const SAudioAnalysis& analysis);
// Records a failed analysis in "Audio Analysis Info" ("LastFailedDate", days since 1899-12-30).
void StoreAudioAnalysisFailure(CMediaFile* pRecord);
// What the record keeps of one run, and the status the run ends with: "Done" when the results
// were written; "Error" (the failure date recorded) for a failed run or an incomplete result
// set; nothing and "Skipped" for a run the user stopped.
CWString StoreAnalysisOutcome(CMediaFile* pRecord, EAudioAnalysisResult eResult, const SAudioAnalysis& analysis);

// With bSkipAnalysed only a record whose "Replay Gain" is 0 needs analysis; with
// bSkipRecentFailures a record that failed less than 365 days ago does not.
bool NeedsAudioAnalysis(CMediaFile* pRecord, bool bSkipAnalysed, bool bSkipRecentFailures);
// Whether the file can be analysed: an audio record of a local file whose type the playback
// engine plays.
bool IsAnalysableFile(CMediaFile* pRecord);
// Removes the files that cannot be analysed, or (by the flags) need no analysis; with
// bShowMessage and removals the user is told how many could not be added. The number removed.
int FilterAnalysableFiles(CMediaInfoArray& files, bool bShowMessage, bool bSkipAnalysed, bool bSkipRecentFailures);
