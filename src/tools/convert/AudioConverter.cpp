/*
 * Picks an encoder from a fixed table and runs one file through a GStreamer pipeline of decoder,
 * converter, resampler, encoder, optional muxer and file sink. CConversionEncoders keeps the
 * chosen encoder's name in the settings, while ConvertAudioFile looks its encoder up by the name
 * in the request. The calling thread stays in a loop that watches the pipeline's bus and reports
 * progress, while GStreamer's own threads move the audio. For a track range, a pad probe on those
 * threads cuts the buffers and shares its SRangeClip with the loop through atomics.
 */
#include "tools/convert/AudioConverter.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/media/MediaDevices.h"
#include "system/files/PathText.h"
#include "system/settings/SettingsKey.h"
#include "tools/analysis/AudioDecoding.h"

// After the program's headers: GLib's TRUE and FALSE are macros.
#include <gst/audio/audio.h>

namespace {

// Each entry gives name, file extension, encoder element and muxer element; without a muxer the
// encoder writes straight to the file sink. Pointers to the entries are handed out and compared,
// so the table must outlive its users.
constexpr SConversionEncoder kEncoders[] = {
    {u"FLAC Encoder", u"flac", "flacenc", nullptr},
    {u"MP3 Encoder", u"mp3", "lamemp3enc", "id3v2mux"},
    {u"Ogg Vorbis Encoder", u"ogg", "vorbisenc", "oggmux"},
    {u"Wave Encoder", u"wav", "wavenc", nullptr},
};
constexpr char16_t kEncoderNameValue[] = u"Encoder Name";
constexpr GstClockTime kPollInterval = 50 * GST_MSECOND;

bool HasElement(const char* pszName)
{
    return !pszName || MediaFactoryExists(CWString::FromUtf8(pszName));
}

// The part of the decoded audio a track covers, cut to the sample and moved to time 0; once
// past its end, the stream ends there and the decoder is told to stop. Written by the thread
// that builds the pipeline, read by the streaming thread: atomics, since GStreamer's own
// ordering of the two is invisible to the sanitizer.
struct SRangeClip {
    std::atomic<GstClockTime> nStart{0};
    std::atomic<GstClockTime> nStop{GST_CLOCK_TIME_NONE};
    std::atomic<bool> bEnded{false};
    // Whether any of the range's audio came: a range past the file's end gives none.
    std::atomic<bool> bPassed{false};
    // Counted as each look ends, so the thread that frees the state is seen to come after them.
    std::atomic<unsigned> nLooks{0};

    // The converting thread's look at the end, counted like a streaming thread's: the pad may
    // go, and free the state, on a streaming thread that is still leaving its probe.
    bool HasPassed()
    {
        const bool bHasPassed = bPassed.load(std::memory_order_acquire);
        // The count is the last touch of this object, which may be freed right after it; the flag
        // is therefore read first.
        nLooks.fetch_add(1, std::memory_order_release);
        return bHasPassed;
    }
};

// Drops a buffer before the range, cuts and shifts one that overlaps it, and answers one at or
// after its end with end of stream. For a range of 60 s to 90 s, a buffer from 59.9 s to 60.1 s
// keeps its last 0.1 s and leaves with timestamp 0.
GstPadProbeReturn ClipBuffer(GstPad* pPad, GstPadProbeInfo* pInfo, SRangeClip* pClip)
{
    const GstClockTime nStart = pClip->nStart.load(std::memory_order_acquire);
    const GstClockTime nStop = pClip->nStop.load(std::memory_order_acquire);
    GstBuffer* pBuffer = GST_PAD_PROBE_INFO_BUFFER(pInfo);
    const auto EndHere = [&] {
        // The exchange lets one end-of-stream event out, however many buffers still come. HANDLED
        // means the probe has taken the buffer over, so it is released here, and the flow return
        // tells upstream to stop.
        if (!pClip->bEnded.exchange(true))
            (void)gst_pad_push_event(pPad, gst_event_new_eos());
        gst_buffer_unref(pBuffer);
        GST_PAD_PROBE_INFO_FLOW_RETURN(pInfo) = GST_FLOW_EOS;
        return GST_PAD_PROBE_HANDLED;
    };
    if (pClip->bEnded.load())
        return EndHere();
    GstAudioInfo info;
    GstCaps* pCaps = gst_pad_get_current_caps(pPad);
    const bool bKnown = pCaps && gst_audio_info_from_caps(&info, pCaps);
    if (pCaps)
        gst_caps_unref(pCaps);
    if (!bKnown || !GST_BUFFER_PTS_IS_VALID(pBuffer))
        return GST_PAD_PROBE_OK;
    const GstClockTime nPts = GST_BUFFER_PTS(pBuffer);
    if (GST_CLOCK_TIME_IS_VALID(nStop) && nPts >= nStop)
        return EndHere();
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_TIME);
    segment.start = nStart;
    segment.stop = nStop;
    // The clip takes a reference of its own: the probe's stays the pad's to drop.
    GstBuffer* pClipped = gst_audio_buffer_clip(gst_buffer_ref(pBuffer), &segment, GST_AUDIO_INFO_RATE(&info),
                                                GST_AUDIO_INFO_BPF(&info));
    // Nothing of the buffer lies in the range. The clip has used up its own reference, and DROP
    // has the pad release the original.
    if (!pClipped)
        return GST_PAD_PROBE_DROP;
    // The cut buffer takes the original's place in the probe, so the original's reference ends
    // here. Doing this before make_writable can spare a copy when both are the same buffer.
    gst_buffer_unref(pBuffer);
    pClipped = gst_buffer_make_writable(pClipped);
    // Times are unsigned; the minimum keeps the result from wrapping below 0.
    GST_BUFFER_PTS(pClipped) -= std::min(GST_BUFFER_PTS(pClipped), nStart);
    GST_BUFFER_DTS(pClipped) = GST_CLOCK_TIME_NONE;
    GST_PAD_PROBE_INFO_DATA(pInfo) = pClipped;
    pClip->bPassed.store(true, std::memory_order_release);
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn ClipToRange(GstPad* pPad, GstPadProbeInfo* pInfo, gpointer pData)
{
    auto* pClip = static_cast<SRangeClip*>(pData);
    const GstPadProbeReturn eReturn = ClipBuffer(pPad, pInfo, pClip);
    pClip->nLooks.fetch_add(1, std::memory_order_release);
    return eReturn;
}

// Runs when the pad lets go of the probe. The acquiring load pairs with the releasing counts, so
// the looks already counted are ordered before the delete.
void FreeRangeClip(gpointer pData)
{
    auto* pClip = static_cast<SRangeClip*>(pData);
    (void)pClip->nLooks.load(std::memory_order_acquire);
    delete pClip;
}

} // namespace

// The default name serves twice: when no name is stored, and when the stored one cannot be
// selected. If neither can be found, no encoder is selected.
CConversionEncoders::CConversionEncoders(const CWString& strSection, const CWString& strDefaultName)
    : m_strSection(strSection), m_strDefaultName(strDefaultName)
{
    CWString strName = strDefaultName;
    CSettingsKey key;
    if (OpenSettingsKey(m_strSection, key))
        strName = key.ReadString(kEncoderNameValue, strDefaultName);
    SelectEncoder(strName);
    if (!m_pCurrent)
        SelectEncoder(strDefaultName);
}

CWString CConversionEncoders::GetCurrentEncoderName() const
{
    return m_pCurrent ? CWString(m_pCurrent->pszName) : m_strDefaultName;
}

const SConversionEncoder* CConversionEncoders::GetCurrentEncoder() const
{
    return m_pCurrent;
}

// An unknown or uninstalled name leaves the present choice as it was.
void CConversionEncoders::SelectEncoder(const CWString& strName)
{
    if (const SConversionEncoder* pEncoder = FindEncoder(strName))
        m_pCurrent = pEncoder;
}

void CConversionEncoders::SaveSettings() const
{
    CSettingsKey key;
    // With no encoder selected nothing is written, so the stored name stays.
    if (m_pCurrent && OpenSettingsKey(m_strSection, key, kSettingsCreate))
        (void)key.WriteString(kEncoderNameValue, m_pCurrent->pszName);
}

bool CConversionEncoders::IsCurrentEncoder(const CWString& strFileType, int nMode) const
{
    return nMode == kSameTypeCompare && m_pCurrent && strFileType.CompareNoCase(m_pCurrent->pszOutputType) == 0;
}

// GStreamer must be initialised before its elements can be looked up. Null stands alike for a
// failed start, an unknown name and a missing encoder or muxer element.
const SConversionEncoder* CConversionEncoders::FindEncoder(const CWString& strName)
{
    if (!EnsureMediaInitialized())
        return nullptr;
    for (const SConversionEncoder& encoder : kEncoders)
        if (strName == encoder.pszName && HasElement(encoder.pszEncoder) && HasElement(encoder.pszMuxer))
            return &encoder;
    return nullptr;
}

std::vector<CWString> CConversionEncoders::ListInstalledEncoderNames()
{
    std::vector<CWString> astrNames;
    for (const SConversionEncoder& encoder : kEncoders)
        if (FindEncoder(encoder.pszName) == &encoder)
            astrNames.emplace_back(encoder.pszName);
    return astrNames;
}

// Blocks until the conversion ends, fails or is stopped. strOutput is emptied first and set once
// the pipeline has started, so the caller can tell from it whether a failure left an output to
// remove.
int ConvertAudioFile(const SConvertRequest& request, ConvertProgressCallback fnProgress, void* pContext,
                     CWString& strOutput, CWString& strError)
{
    strOutput.Empty();
    if (request.bSameType)
        return kConvertNothingToDo;
    const SConversionEncoder* pEncoder = CConversionEncoders::FindEncoder(request.strEncoderName);
    if (!pEncoder) {
        strError = u"The encoder is not available";
        return kConvertFailed;
    }
    CGstPipelinePtr spPipeline(gst_pipeline_new("file-conversion"));
    GstElement* pConvert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* pResample = gst_element_factory_make("audioresample", nullptr);
    GstElement* pEncode = gst_element_factory_make(pEncoder->pszEncoder, nullptr);
    GstElement* pMux = pEncoder->pszMuxer ? gst_element_factory_make(pEncoder->pszMuxer, nullptr) : nullptr;
    GstElement* pSink = gst_element_factory_make("filesink", nullptr);
    // None of these is in the pipeline yet, so those that were made are released by hand. Once
    // added they belong to the pipeline, and later returns leave them to it.
    if (!pConvert || !pResample || !pEncode || !pSink || (pEncoder->pszMuxer && !pMux)) {
        for (GstElement* pElement : {pConvert, pResample, pEncode, pMux, pSink})
            if (pElement)
                gst_object_unref(pElement);
        strError = u"GStreamer lacks an element of the conversion";
        return kConvertFailed;
    }
    GstBin* pBin = GST_BIN(spPipeline.get());
    gst_bin_add_many(pBin, pConvert, pResample, pEncode, pSink, nullptr);
    // This does not link the decoder to pConvert; that happens when its audio pad appears, after
    // the pipeline starts.
    bool bLinked = AddAudioFileDecoder(pBin, request.strSource.ToUtf8().c_str(), pConvert) &&
                   gst_element_link_many(pConvert, pResample, pEncode, nullptr);
    if (pMux) {
        // Added even when an earlier link failed, so that the pipeline owns it on the error return
        // too.
        gst_bin_add(pBin, pMux);
        bLinked = bLinked && gst_element_link_many(pEncode, pMux, pSink, nullptr);
    } else {
        bLinked = bLinked && gst_element_link(pEncode, pSink);
    }
    if (!bLinked) {
        strError = u"The conversion could not be set up";
        return kConvertFailed;
    }

    // Either bound above 0 makes a range; otherwise the whole file is converted. An end of 0 or
    // less means the file's end. A start of 61500 ms becomes 61500000000 ns.
    const bool bRange = request.nStartMs > 0 || request.nEndMs > 0;
    const GstClockTime nRangeStart = static_cast<GstClockTime>(std::max<int64_t>(request.nStartMs, 0)) * GST_MSECOND;
    const GstClockTime nRangeStop = request.nEndMs > 0 ? static_cast<GstClockTime>(request.nEndMs) * GST_MSECOND
                                                       : GST_CLOCK_TIME_NONE;
    // Lives as long as the pipeline's pad, past the end of the loop below.
    SRangeClip* pRangeClip = nullptr;
    if (bRange) {
        if (GST_CLOCK_TIME_IS_VALID(nRangeStop) && nRangeStop <= nRangeStart) {
            strError = u"The track's range is empty";
            return kConvertFailed;
        }
        // Cut where the audio is interleaved samples the encoder takes; the pad frees the state.
        auto* pClip = new SRangeClip;
        pClip->nStart.store(nRangeStart, std::memory_order_release);
        pClip->nStop.store(nRangeStop, std::memory_order_release);
        CGstPadPtr spPad(gst_element_get_static_pad(pConvert, "src"));
        // From here the pad owns pClip. Both bounds are stored before this, since the probe reads
        // them for each buffer.
        gst_pad_add_probe(spPad.get(), GST_PAD_PROBE_TYPE_BUFFER, ClipToRange, pClip, FreeRangeClip);
        pRangeClip = pClip;
    }

    CWString strTarget = request.strOutputBase + u"." + pEncoder->pszOutputType;
    if (!request.bReservedTarget)
        MakeFileNameUnique(strTarget);
    g_object_set(pSink, "location", strTarget.ToUtf8().c_str(), nullptr);
    if (gst_element_set_state(spPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        strError = u"The file could not be opened";
        return kConvertFailed;
    }
    // From here the file exists: the caller removes it when the conversion does not complete.
    strOutput = strTarget;
    CGstBusPtr spBus(gst_element_get_bus(spPipeline.get()));
    for (;;) {
        // Waits up to 50 ms for the end or an error. No message means the conversion is still
        // going, and the turn goes to the progress calls, where a stop is noticed.
        CGstMessagePtr spMessage(gst_bus_timed_pop_filtered(spBus.get(), kPollInterval,
                                                            GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        if (GstMessage* pMessage = spMessage.get()) {
            const bool bEnd = GST_MESSAGE_TYPE(pMessage) == GST_MESSAGE_EOS;
            if (!bEnd) {
                GError* pError = nullptr;
                gst_message_parse_error(pMessage, &pError, nullptr);
                strError = CWString::FromUtf8(pError && pError->message ? pError->message : "conversion failed");
                if (pError)
                    g_error_free(pError);
            }
            // A range that starts after the last sample also ends without a GStreamer error; the
            // flag tells that from a real success.
            if (bEnd && pRangeClip && !pRangeClip->HasPassed()) {
                strError = u"The track's range lies past the end of the file";
                return kConvertFailed;
            }
            return bEnd ? kConvertSucceeded : kConvertFailed;
        }
        if (!fnProgress)
            continue;
        gint64 nPosition = 0;
        gint64 nDuration = 0;
        if (gst_element_query_position(spPipeline.get(), GST_FORMAT_TIME, &nPosition) &&
            gst_element_query_duration(spPipeline.get(), GST_FORMAT_TIME, &nDuration) && nDuration > 0) {
            // A track's output starts at 0 and lasts its range.
            if (bRange)
                nDuration = (GST_CLOCK_TIME_IS_VALID(nRangeStop) ? static_cast<gint64>(nRangeStop) : nDuration) -
                            static_cast<gint64>(nRangeStart);
            // For a range of 60000 to 90000 ms the duration is 30 s, so a position of 15 s gives
            // 50. With an open end, a start past the file's end makes the duration negative, which
            // reports 0.
            const int nPercent = nDuration > 0
                                     ? static_cast<int>(std::clamp<gint64>(nPosition * 100 / nDuration, 0, 100))
                                     : 0;
            if (fnProgress(kConvertProgressPercent, nPercent, pContext) == 0) {
                strError = u"Stopped";
                return kConvertFailed;
            }
        }
        (void)fnProgress(kConvertProgressPump, 0, pContext);
        // Carries no percentage and is sent for its answer, where 0 stops the conversion. It goes
        // out even when position or duration is not known yet, so a stop also works early on.
        if (fnProgress(kConvertProgressPercent, -1, pContext) == 0) {
            strError = u"Stopped";
            return kConvertFailed;
        }
    }
}
