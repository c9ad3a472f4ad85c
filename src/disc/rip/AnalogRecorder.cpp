/*
 * Runs a GStreamer pipeline whose appsink is polled on the calling thread, and copies each pulled
 * buffer to the rip sink until the wanted byte count is reached. Conversion happens inside the
 * pipeline, so the loop only counts and cuts bytes.
 */
#include "disc/rip/AnalogRecorder.h"

// Our Windows names before GLib's TRUE and FALSE.
#include "platform/media/GstHandles.h"

#include <gst/app/gstappsink.h>

#include <algorithm>

namespace {

// How long one wait for recorded audio may take before the stop request is looked at again.
constexpr GstClockTime kPullWait = 200 * GST_MSECOND;

} // namespace

bool CAnalogRecorder::Record(IRipAudioSink& sink, int64_t nWanted, const std::function<bool()>& fnStop,
                             const std::function<void(int64_t)>& fnProgress)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    // The fixed caps make the byte count match CD audio whatever the source delivers; sync=false
    // hands buffers over as they arrive instead of holding them for the clock.
    const std::string strPipeline = m_strSource + " ! audioconvert ! audioresample ! "
                                                  "audio/x-raw,format=S16LE,rate=44100,channels=2,layout=interleaved ! "
                                                  "appsink name=pcm sync=false";
    CGstPipelinePtr spPipeline = LaunchGstPipeline(strPipeline.c_str());
    CGstElementPtr spSink(spPipeline ? gst_bin_get_by_name(GST_BIN(spPipeline.get()), "pcm") : nullptr);
    if (!spSink || gst_element_set_state(spPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    int64_t nDone = 0;
    while (nDone < nWanted && !fnStop()) {
        GstSample* pSample = gst_app_sink_try_pull_sample(GST_APP_SINK(spSink.get()), kPullWait);
        if (!pSample) {
            // No sample means either a timeout, after which the loop asks fnStop again, or the end
            // of the stream, which comes too early here.
            if (gst_app_sink_is_eos(GST_APP_SINK(spSink.get())))
                return false;
            continue;
        }
        GstBuffer* pBuffer = gst_sample_get_buffer(pSample);
        GstMapInfo map;
        bool bWritten = false;
        if (pBuffer && gst_buffer_map(pBuffer, &map, GST_MAP_READ)) {
            // The last buffer is cut to fit: with 10,000 wanted and 8,000 done, a 4,096-byte
            // buffer gives 2,000.
            const size_t nPart = static_cast<size_t>(
                std::min<int64_t>(nWanted - nDone, static_cast<int64_t>(map.size)));
            bWritten = sink.Write(map.data, nPart);
            nDone += static_cast<int64_t>(nPart);
            gst_buffer_unmap(pBuffer, &map);
        }
        gst_sample_unref(pSample);
        // A missing or unmappable buffer ends the recording just as a refused write does.
        if (!bWritten)
            return false;
        fnProgress(nDone);
    }
    return nDone >= nWanted;
}
