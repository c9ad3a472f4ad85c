#include "modules/player/PlayerVideoOutput.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

namespace {

// A picture as the program sees it, with the mapped sample behind it.
struct SPlayerVideoPicture final : SEngineVideoFrame {
    GstVideoFrame videoFrame{};
    GstSample* pSample = nullptr;
    bool bMapped = false;

    ~SPlayerVideoPicture()
    {
        if (bMapped)
            gst_video_frame_unmap(&videoFrame);
        if (pSample)
            gst_sample_unref(pSample);
    }
};

GstFlowReturn PlayerOnNewSample(GstAppSink* pSink, gpointer pData)
{
    if (GstSample* pSample = gst_app_sink_pull_sample(pSink))
        static_cast<CPlayerVideoOutput*>(pData)->Take(pSample);
    return GST_FLOW_OK;
}

} // namespace

// A picture late by more than 20 ms is dropped, and the decoder told (as a video sink does),
// so a slow machine skips pictures rather than holding up the sound.
GstElement* CPlayerVideoOutput::MakeSink()
{
    GError* pError = nullptr;
    GstElement* pBin = gst_parse_bin_from_description(
        "videoconvert ! appsink name=frames max-buffers=1 drop=true qos=true max-lateness=20000000 "
        "caps=video/x-raw,format=BGRx",
        TRUE, &pError);
    if (pError) {
        g_error_free(pError);
        if (pBin)
            gst_object_unref(pBin);
        return nullptr;
    }
    m_pAppSink = gst_bin_get_by_name(GST_BIN(pBin), "frames");
    // The bin keeps it alive; the output only observes.
    gst_object_unref(m_pAppSink);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &PlayerOnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(m_pAppSink), &callbacks, this, nullptr);
    return pBin;
}

void CPlayerVideoOutput::SetPaced(bool bPaced)
{
    if (m_pAppSink)
        g_object_set(m_pAppSink, "sync", bPaced ? TRUE : FALSE, nullptr);
}

std::shared_ptr<const SEngineVideoFrame> CPlayerVideoOutput::GetFrame() const
{
    std::lock_guard lock(m_lock);
    return m_spFrame;
}

void CPlayerVideoOutput::Clear()
{
    std::shared_ptr<const SEngineVideoFrame> spOld;
    std::lock_guard lock(m_lock);
    spOld.swap(m_spFrame);
}

void CPlayerVideoOutput::Take(GstSample* pSample)
{
    GstVideoInfo info;
    GstCaps* pCaps = gst_sample_get_caps(pSample);
    GstBuffer* pBuffer = gst_sample_get_buffer(pSample);
    auto spPicture = std::make_shared<SPlayerVideoPicture>();
    spPicture->pSample = pSample;
    spPicture->bMapped = pCaps && pBuffer && gst_video_info_from_caps(&info, pCaps) &&
                         gst_video_frame_map(&spPicture->videoFrame, &info, pBuffer, GST_MAP_READ);
    if (!spPicture->bMapped)
        return;
    spPicture->nWidth = GST_VIDEO_FRAME_WIDTH(&spPicture->videoFrame);
    spPicture->nHeight = GST_VIDEO_FRAME_HEIGHT(&spPicture->videoFrame);
    spPicture->nStride = GST_VIDEO_FRAME_PLANE_STRIDE(&spPicture->videoFrame, 0);
    spPicture->pPixels = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&spPicture->videoFrame, 0));
    spPicture->nSerial = ++m_nSerial;
    {
        // The picture replaced is freed after the lock is let go.
        std::shared_ptr<const SEngineVideoFrame> spOld = std::move(spPicture);
        std::lock_guard lock(m_lock);
        m_spFrame.swap(spOld);
    }
    if (m_fnPicture)
        m_fnPicture();
}
