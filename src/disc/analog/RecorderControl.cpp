/*
 * Records from a GStreamer source and reduces the incoming samples to running totals, without
 * keeping the audio. StartRecording clears the totals and builds the pipeline, whose sink calls
 * OnSample on a GStreamer thread; GetStatistics reads the same totals under the shared lock. The
 * recorder factory and the mixer pointer are program-wide settings that later calls pick up.
 */
#include "disc/analog/RecorderControl.h"

#include "platform/media/GstHandles.h"

#include <gst/app/gstappsink.h>

#include <cstdlib>
#include <mutex>

#include "platform/media/MediaDevices.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kStartFailed = 1;
constexpr int kFullScale = 32767;

RecorderFactory& Factory()
{
    static RecorderFactory s_fnFactory;
    return s_fnFactory;
}

// Not owned: whoever sets it must keep the mixer alive until another pointer or null replaces it.
IRecordingMixer* s_pMixer = nullptr;

} // namespace

struct CGstRecorder::SImpl {
    CWString strSource;
    CGstPipelinePtr spPipeline;
    std::mutex lock;
    int64_t nSamples = 0;
    int64_t nClipped = 0;
    int nPeak = 0;
    int64_t nSum = 0;

    static GstFlowReturn OnSample(GstAppSink* pSink, gpointer pData)
    {
        auto* pImpl = static_cast<SImpl*>(pData);
        CGstSamplePtr spSample(gst_app_sink_pull_sample(pSink));
        GstBuffer* pBuffer = spSample ? gst_sample_get_buffer(spSample.get()) : nullptr;
        GstMapInfo map{};
        // An unreadable buffer is skipped with OK, because an error return would end the stream.
        if (!pBuffer || !gst_buffer_map(pBuffer, &map, GST_MAP_READ))
            return GST_FLOW_OK;
        const auto* pValues = reinterpret_cast<const int16_t*>(map.data);
        const size_t nCount = map.size / sizeof(int16_t);
        int64_t nClipped = 0;
        int64_t nSum = 0;
        int nPeak = 0;
        for (size_t i = 0; i < nCount; ++i) {
            // Widening to int first matters for -32768, whose absolute value does not fit 16 bits;
            // it counts as 32768 and thus as clipped.
            const int nAbs = std::abs(int(pValues[i]));
            nClipped += nAbs >= kFullScale ? 1 : 0;
            nSum += nAbs;
            nPeak = std::max(nPeak, nAbs);
        }
        gst_buffer_unmap(pBuffer, &map);
        // The totals are merged once per buffer, so the lock is not held while the samples are
        // scanned.
        std::lock_guard guard(pImpl->lock);
        pImpl->nSamples += int64_t(nCount);
        pImpl->nClipped += nClipped;
        pImpl->nSum += nSum;
        pImpl->nPeak = std::max(pImpl->nPeak, nPeak);
        return GST_FLOW_OK;
    }
};

CGstRecorder::CGstRecorder(const CWString& strSource) : m_spImpl(std::make_unique<SImpl>())
{
    m_spImpl->strSource = strSource.IsEmpty() ? CWString(u"autoaudiosrc") : strSource;
}

// The pipeline has to go while the lock and totals still exist; SImpl's own destruction would
// release it after them, as members die in reverse order.
CGstRecorder::~CGstRecorder()
{
    StopRecording();
}

SRecorderStatistics CGstRecorder::GetStatistics()
{
    std::lock_guard guard(m_spImpl->lock);
    const int64_t nSamples = m_spImpl->nSamples;
    // The counts are capped to fit the int array, while the average is taken from the full 64-bit
    // values.
    return {int(std::min<int64_t>(nSamples, INT32_MAX)),
            int(std::min<int64_t>(m_spImpl->nClipped, INT32_MAX)),
            m_spImpl->nPeak,
            nSamples > 0 ? int(m_spImpl->nSum / nSamples) : 0,
            0,
            0};
}

CWString CGstRecorder::GetErrorText(int nCode)
{
    return nCode == kStartFailed ? Translate(u"The sound card's input could not be opened.")
                                 : CWString::FormatNew(u"%d", nCode);
}

void CGstRecorder::StopRecording()
{
    m_spImpl->spPipeline.reset();
}

void CGstRecorder::StartRecording(int& nError)
{
    StopRecording();
    {
        std::lock_guard guard(m_spImpl->lock);
        m_spImpl->nSamples = m_spImpl->nClipped = m_spImpl->nSum = 0;
        m_spImpl->nPeak = 0;
    }
    // Set ahead of the attempts so that each early return below reports failure; success clears it
    // at the end.
    nError = kStartFailed;
    if (!EnsureMediaInitialized())
        return;
    // S16LE has to match the int16_t reading in OnSample; sync=false hands buffers over as they
    // arrive instead of waiting for their clock time.
    const std::string strLaunch = m_spImpl->strSource.ToUtf8() +
                                  " ! audioconvert ! audio/x-raw,format=S16LE ! appsink name=levels sync=false";
    CGstPipelinePtr spPipeline = LaunchGstPipeline(strLaunch.c_str());
    if (!spPipeline)
        return;
    CGstElementPtr spSink(gst_bin_get_by_name(GST_BIN(spPipeline.get()), "levels"));
    if (!spSink)
        return;
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &SImpl::OnSample;
    // Connected before the pipeline plays, so the first buffer already reaches OnSample.
    gst_app_sink_set_callbacks(GST_APP_SINK(spSink.get()), &callbacks, m_spImpl.get(), nullptr);
    if (gst_element_set_state(spPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return;
    m_spImpl->spPipeline = std::move(spPipeline);
    nError = 0;
}

std::unique_ptr<IRecorderControl> CreateRecorder()
{
    if (Factory())
        return Factory()();
    return std::make_unique<CGstRecorder>();
}

void SetRecorderFactory(RecorderFactory fnFactory)
{
    Factory() = std::move(fnFactory);
}

IRecordingMixer* GetRecordingMixer()
{
    return s_pMixer;
}

void SetRecordingMixer(IRecordingMixer* pMixer)
{
    s_pMixer = pMixer;
}
