/*
 * Measures the gain, peak and tempo of one audio file and keeps the outcome in its library record.
 * AnalyzeAudioStream runs the decoder and the analysers as one pipeline and collects their tag
 * messages into an SAudioAnalysis until the stream ends, fails or is stopped. StoreAnalysisOutcome
 * turns that into a status and writes the results, a failure date or, after a stop, nothing. The
 * selection functions read the same fields back, so a stored gain or a recent failure keeps a file
 * out of later runs when the flags ask for it. Measuring needs only the path and touches no
 * record.
 */
#include "tools/analysis/AudioAnalysis.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "core/DateTime.h"
#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "platform/media/MediaDevices.h"
#include "system/associations/FileAssociations.h"
#include "system/files/FileName.h"
#include "system/modules/FieldNames.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlPropertyHolder.h"
#include "tools/analysis/AnalysisFields.h"
#include "tools/analysis/AudioDecoding.h"

namespace {

// Longest wait for a message, and so about the longest a stop request goes unseen by the loop.
constexpr GstClockTime kPollInterval = 100 * GST_MSECOND;
// The decoded audio as interleaved float (the tempo detector takes at most two channels),
// measured on two threads of their own beside the decoding: gain and peak, and the tempo. Each
// costs about as much as decoding an MP3.
constexpr char kAnalysisBin[] =
    "audioconvert ! audioresample ! audio/x-raw,format=F32LE,channels=[1,2] ! tee name=split "
    "split. ! queue ! rganalysis forced=true num-tracks=1 ! fakesink sync=false "
    "split. ! queue ! bpmdetect ! fakesink sync=false";
constexpr char16_t kLastFailedDateValue[] = u"LastFailedDate";
constexpr double kFailureRetryDays = 365.0;
// The failure date is kept to 5 decimals: a date rounded up by that much is not a later day.
constexpr double kFailureDatePrecision = 0.5e-5;
// Gain and peak are kept with 5 decimals.
constexpr int kAnalysisDecimals = 5;
// The analysis measures the gain in steps of 0.01 dB.
constexpr double kGainStep = 0.01;

void ReadTags(GstMessage* pMessage, SAudioAnalysis& result)
{
    GstTagList* pTags = nullptr;
    gst_message_parse_tag(pMessage, &pTags);
    if (!pTags)
        return;
    double dValue = 0.0;
    if (gst_tag_list_get_double(pTags, GST_TAG_TRACK_GAIN, &dValue)) {
        // Rounding to whole steps removes finer differences: -7.4632 / 0.01 rounds to -746, which
        // gives -7.46.
        result.dTrackGain = std::round(dValue / kGainStep) * kGainStep;
        result.bHasGain = true;
    }
    if (gst_tag_list_get_double(pTags, GST_TAG_TRACK_PEAK, &dValue)) {
        result.dPeak = dValue;
        result.bHasPeak = true;
    }
    // A later tag overwrites an earlier tempo. No flag is set here, because a track without a beat
    // may bring no tempo tag; the end of the stream sets it.
    if (gst_tag_list_get_double(pTags, GST_TAG_BEATS_PER_MINUTE, &dValue))
        result.dBPM = dValue;
    gst_tag_list_unref(pTags);
}

CWString ErrorText(GstMessage* pMessage)
{
    GError* pError = nullptr;
    gst_message_parse_error(pMessage, &pError, nullptr);
    CWString strText = CWString::FromUtf8(pError && pError->message ? pError->message : "decoding failed");
    if (pError)
        g_error_free(pError);
    return strText;
}

} // namespace

EAudioAnalysisResult AnalyzeAudioStream(const CWString& strPath, const std::function<void(int nPercent)>& fnProgress,
                                        const std::atomic<BOOL>& bStop, SAudioAnalysis& result, CWString& strError)
{
    result = SAudioAnalysis();
    if (!EnsureMediaInitialized()) {
        strError = u"GStreamer is not available";
        return EAudioAnalysisResult::Error;
    }
    CGstPipelinePtr spPipeline(gst_pipeline_new("audio-analysis"));
    GError* pParseError = nullptr;
    // TRUE gives the bin an outer pad for its unlinked input, so that the decoder has something to
    // link to.
    GstElement* pAnalysers = gst_parse_bin_from_description(kAnalysisBin, TRUE, &pParseError);
    if (!pAnalysers) {
        strError = CWString::FromUtf8(pParseError && pParseError->message ? pParseError->message
                                                                          : "the analysis pipeline could not be made");
        if (pParseError)
            g_error_free(pParseError);
        return EAudioAnalysisResult::Error;
    }
    // GStreamer can return a usable bin and still report a recoverable error, which must be freed.
    if (pParseError)
        g_error_free(pParseError);
    GstBin* pBin = GST_BIN(spPipeline.get());
    // The pipeline owns the analysers from here on, so the error returns below need not release
    // them.
    gst_bin_add(pBin, pAnalysers);
    if (!AddAudioFileDecoder(pBin, strPath.ToUtf8().c_str(), pAnalysers)) {
        strError = u"the analysis pipeline could not be linked";
        return EAudioAnalysisResult::Error;
    }

    CGstBusPtr spBus(gst_element_get_bus(spPipeline.get()));
    if (gst_element_set_state(spPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        strError = u"the file could not be opened";
        return EAudioAnalysisResult::Error;
    }
    EAudioAnalysisResult eResult = EAudioAnalysisResult::Error;
    int nLastPercent = -1;
    bool bEnded = false;
    while (!bEnded) {
        if (bStop.load() != FALSE) {
            eResult = EAudioAnalysisResult::Stopped;
            break;
        }
        // A timeout gives a null message; the loop then still updates the progress and looks at
        // bStop again.
        CGstMessagePtr spMessage(gst_bus_timed_pop_filtered(
            spBus.get(), kPollInterval, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_TAG)));
        if (spMessage) {
            switch (GST_MESSAGE_TYPE(spMessage.get())) {
            case GST_MESSAGE_TAG:
                ReadTags(spMessage.get(), result);
                break;
            case GST_MESSAGE_ERROR:
                strError = ErrorText(spMessage.get());
                bEnded = true;
                break;
            case GST_MESSAGE_EOS:
                // The pipeline reports the end only after both sinks have reached it, so the gain
                // and tempo tags have been read by now. A missing peak is left for
                // WriteAnalysisResults to reject.
                eResult = result.bHasGain ? EAudioAnalysisResult::Done : EAudioAnalysisResult::Error;
                if (!result.bHasGain)
                    strError = u"the file holds no audio";
                result.bHasTempo = true;
                bEnded = true;
                break;
            default:
                break;
            }
        }
        gint64 nPosition = 0;
        gint64 nDuration = 0;
        // Either query can fail before the stream is running, and some streams have no known
        // duration; no progress is reported then.
        if (fnProgress && gst_element_query_position(spPipeline.get(), GST_FORMAT_TIME, &nPosition) &&
            gst_element_query_duration(spPipeline.get(), GST_FORMAT_TIME, &nDuration) && nDuration > 0) {
            // 30 s of 120 s gives 25. The clamp covers a position past an estimated duration.
            const int nPercent = static_cast<int>(std::clamp<gint64>(nPosition * 100 / nDuration, 0, 100));
            if (nPercent != nLastPercent) {
                nLastPercent = nPercent;
                fnProgress(nPercent);
            }
        }
    }
    return eResult;
}

int IntensityFromGain(double dTrackGain)
{
    // Loudness bands of 4 dB around the reference level.
    constexpr double kBandLimits[] = {6.0, 2.0, -2.0, -6.0};
    // Each limit the gain lies below adds a grade: 6.0 lies below none and gives 1, 0.0 lies below
    // two and gives 3, -7.46 lies below all four and gives 5.
    int nGrade = 1;
    for (double dLimit : kBandLimits)
        if (dTrackGain < dLimit)
            ++nGrade;
    return nGrade;
}

bool WriteAnalysisResults(CMediaFile* pRecord, const SAudioAnalysis& analysis)
{
    if (!pRecord || !analysis.bHasGain || !analysis.bHasPeak || !analysis.bHasTempo)
        return false;
    (void)pRecord->SetInt64(kFieldIntensity, IntensityFromGain(analysis.dTrackGain), true);
    (void)pRecord->SetInt64(kFieldBPM, std::llround(analysis.dBPM), true);
    // A measured 0.004 dB has been rounded to 0 and is stored as -0.0001, which survives the 5
    // decimals.
    const double dGain = analysis.dTrackGain == 0.0 ? kAnalysedZeroGain : analysis.dTrackGain;
    (void)pRecord->SetNumber(kFieldReplayGain, dGain, kAnalysisDecimals, true);
    (void)pRecord->SetNumber(kFieldPeakLevel, analysis.dPeak, kAnalysisDecimals, true);
    CXmlPropertyHolder info(pRecord->GetString(kFieldAudioAnalysisInfo));
    if (info.Get(kLastFailedDateValue).IsNotEmpty()) {
        info.SetString(kLastFailedDateValue, CWString());
        (void)pRecord->SetString(kFieldAudioAnalysisInfo, info.ToXml(), true);
    }
    return true;
}

void StoreAudioAnalysisFailure(CMediaFile* pRecord)
{
    if (!pRecord)
        return;
    CXmlPropertyHolder info(pRecord->GetString(kFieldAudioAnalysisInfo));
    CWString strDate;
    strDate.SetDouble(GetLocalTimeAsDate().GetValue(), 5);
    info.SetString(kLastFailedDateValue, strDate);
    (void)pRecord->SetString(kFieldAudioAnalysisInfo, info.ToXml(), true);
}

CWString StoreAnalysisOutcome(CMediaFile* pRecord, EAudioAnalysisResult eResult, const SAudioAnalysis& analysis)
{
    // A user's stop is no failure: the file is tried again at the next run.
    if (eResult == EAudioAnalysisResult::Stopped)
        return u"Skipped";
    // A finished run with a missing value falls through to the failure. So does a null record:
    // nothing is stored for it, and the status is "Error".
    if (eResult == EAudioAnalysisResult::Done && WriteAnalysisResults(pRecord, analysis))
        return u"Done";
    StoreAudioAnalysisFailure(pRecord);
    return u"Error";
}

bool NeedsAudioAnalysis(CMediaFile* pRecord, bool bSkipAnalysed, bool bSkipRecentFailures)
{
    if (!pRecord)
        return false;
    if (bSkipAnalysed && pRecord->GetNumber(kFieldReplayGain) != 0.0)
        return false;
    if (bSkipRecentFailures) {
        const CXmlPropertyHolder info(pRecord->GetString(kFieldAudioAnalysisInfo));
        const double dFailed = TextToDouble(info.Get(kLastFailedDateValue));
        // A failure stored as 1000.5 blocks the file until 1365.5. If the true time was
        // 1000.499996, the gap 365 days later comes out as 364.999996, which the allowance still
        // accepts as the full time.
        if (dFailed != 0.0 && GetLocalTimeAsDate().GetValue() - dFailed < kFailureRetryDays - kFailureDatePrecision)
            return false;
    }
    return true;
}

bool IsAnalysableFile(CMediaFile* pRecord)
{
    if (!pRecord || !pRecord->FieldEquals(kFieldMediaType, u"Audio", true))
        return false;
    const CWString strPath = pRecord->GetString(kFieldFilename);
    struct stat info {};
    // Empty text is ruled out before its first character is read. Only absolute paths of existing
    // regular files pass; stat follows links, so a link to such a file passes too.
    if (strPath.IsEmpty() || strPath[0] != u'/' || stat(strPath.ToUtf8().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return IsPlayableFileType(pRecord->GetString(kFieldFileType));
}

int FilterAnalysableFiles(CMediaInfoArray& files, bool bShowMessage, bool bSkipAnalysed, bool bSkipRecentFailures)
{
    int nUnanalysable = 0;
    int nRemoved = 0;
    // Going backwards keeps the indexes of the files still to be visited valid when one is
    // removed.
    for (int i = files.GetCount() - 1; i >= 0; --i) {
        CMediaFile* pRecord = files.GetFileAt(i);
        const bool bAnalysable = IsAnalysableFile(pRecord);
        if (bAnalysable && NeedsAudioAnalysis(pRecord, bSkipAnalysed, bSkipRecentFailures))
            continue;
        // The message counts only files that cannot be analysed; those dropped as already analysed
        // or recently failed show up in the return value alone.
        if (!bAnalysable)
            ++nUnanalysable;
        (void)files.RemoveAt(i);
        ++nRemoved;
    }
    if (bShowMessage && nUnanalysable > 0)
        ShowMessageBox(CWString::FormatNew(Translate(u"Only audio files on a local drive that can be played in the "
                                                     u"native playback engine can be analyzed. (%d file(s) could "
                                                     u"not be added)")
                                               .GetString(),
                                           nUnanalysable),
                       Translate(u"Information"));
    return nRemoved;
}
