// VXWorker: the library's helper program for work that may crash or hang on a bad file, so it
// runs in a process of its own.
//   VXWorker /Thumbnail "<media>" "<picture>" "<metadata>"
// decodes the video, writes a JPEG of a frame a little into it to <picture> and the video's
// "Width" and "Height" to <metadata> as an "XMLPH" property bag, version 1.0.
// Exit code 0 on success, 1 for a bad command line, 2 when the video gave no frame, 3 when a
// file could not be written.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/PropertyObject.h"
#include "core/WString.h"
#include "system/files/TextFile.h"
#include "system/modules/FieldNames.h"
#include "system/xml/PropertyObjectXml.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitUsage = 1;
constexpr int kExitNoFrame = 2;
constexpr int kExitWriteFailed = 3;

// Long enough for a slow disc to open the file; the library gives up on us after 30 s.
constexpr GstClockTime kStateTimeout = 12 * GST_SECOND;
constexpr GstClockTime kPrerollTimeout = 5 * GST_SECOND;
// Frames at the very start are often black: take one a tenth in, at most this far.
constexpr gint64 kLatestFrame = 60 * GST_SECOND;

struct SObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
struct SSampleUnref {
    void operator()(GstSample* p) const { gst_sample_unref(p); }
};
using CSamplePtr = std::unique_ptr<GstSample, SSampleUnref>;

struct SFrame {
    int m_nWidth = 0;
    int m_nHeight = 0;
};

// Stops and frees the pipeline however the grab ends.
class CPipeline {
public:
    explicit CPipeline(GstElement* pPipeline) : m_pPipeline(pPipeline) {}
    ~CPipeline()
    {
        if (m_pPipeline) {
            gst_element_set_state(m_pPipeline, GST_STATE_NULL);
            gst_object_unref(m_pPipeline);
        }
    }
    CPipeline(const CPipeline&) = delete;
    CPipeline& operator=(const CPipeline&) = delete;
    GstElement* Get() const { return m_pPipeline; }

private:
    GstElement* m_pPipeline;
};

bool IsThumbnailSwitch(const char* pszArgument)
{
    return strcasecmp(pszArgument, "/thumbnail") == 0 || strcasecmp(pszArgument, "--thumbnail") == 0;
}

bool WaitForPaused(GstElement* pPipeline)
{
    return gst_element_get_state(pPipeline, nullptr, nullptr, kStateTimeout) == GST_STATE_CHANGE_SUCCESS;
}

// playbin with our video sink: any container and codec GStreamer knows, audio discarded.
GstElement* MakePipeline(const char* pszMediaPath, GstElement** ppAppSink)
{
    GError* pError = nullptr;
    gchar* pszUri = gst_filename_to_uri(pszMediaPath, &pError);
    if (!pszUri) {
        std::fprintf(stderr, "VXWorker: %s\n", pError ? pError->message : "bad path");
        g_clear_error(&pError);
        return nullptr;
    }
    GstElement* pPipeline = gst_element_factory_make("playbin", nullptr);
    GstElement* pVideoSink = gst_parse_bin_from_description(
        "videoconvert ! appsink name=frame sync=false caps=video/x-raw,format=RGB", TRUE, &pError);
    GstElement* pAudioSink = gst_element_factory_make("fakesink", nullptr);
    if (!pPipeline || !pVideoSink || !pAudioSink) {
        std::fprintf(stderr, "VXWorker: GStreamer elements are missing\n");
        g_clear_error(&pError);
        g_free(pszUri);
        for (GstElement* p : {pPipeline, pVideoSink, pAudioSink})
            if (p)
                gst_object_unref(p);
        return nullptr;
    }
    g_object_set(pPipeline, "uri", pszUri, "video-sink", pVideoSink, "audio-sink", pAudioSink, nullptr);
    g_free(pszUri);
    *ppAppSink = gst_bin_get_by_name(GST_BIN(pVideoSink), "frame");
    return pPipeline;
}

// Seeks a little into the video; the frame prerolled there, or null.
CSamplePtr GrabLaterFrame(GstElement* pPipeline, GstAppSink* pSink)
{
    gint64 nDuration = 0;
    if (!gst_element_query_duration(pPipeline, GST_FORMAT_TIME, &nDuration) || nDuration <= 0)
        return nullptr;
    const gint64 nTarget = std::min(nDuration / 10, kLatestFrame);
    if (nTarget <= 0)
        return nullptr;
    const auto eFlags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT);
    if (!gst_element_seek_simple(pPipeline, GST_FORMAT_TIME, eFlags, nTarget) || !WaitForPaused(pPipeline))
        return nullptr;
    return CSamplePtr(gst_app_sink_try_pull_preroll(pSink, kPrerollTimeout));
}

bool SaveFrameAsJpeg(GstSample* pSample, const char* pszPicturePath, SFrame& frame)
{
    GstVideoInfo info;
    GstCaps* pCaps = gst_sample_get_caps(pSample);
    GstBuffer* pBuffer = gst_sample_get_buffer(pSample);
    if (!pCaps || !pBuffer || !gst_video_info_from_caps(&info, pCaps))
        return false;
    GstMapInfo map;
    if (!gst_buffer_map(pBuffer, &map, GST_MAP_READ))
        return false;
    frame.m_nWidth = GST_VIDEO_INFO_WIDTH(&info);
    frame.m_nHeight = GST_VIDEO_INFO_HEIGHT(&info);
    const int nStride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
    bool bSaved = false;
    if (frame.m_nWidth > 0 && frame.m_nHeight > 0
        && map.size >= static_cast<gsize>(nStride) * static_cast<gsize>(frame.m_nHeight)) {
        std::unique_ptr<GdkPixbuf, SObjectUnref> spPixbuf(gdk_pixbuf_new_from_data(
            map.data, GDK_COLORSPACE_RGB, FALSE, 8, frame.m_nWidth, frame.m_nHeight, nStride, nullptr, nullptr));
        GError* pError = nullptr;
        bSaved = spPixbuf
            && gdk_pixbuf_save(spPixbuf.get(), pszPicturePath, "jpeg", &pError, "quality", "90", nullptr);
        if (pError) {
            std::fprintf(stderr, "VXWorker: %s\n", pError->message);
            g_clear_error(&pError);
        }
    }
    gst_buffer_unmap(pBuffer, &map);
    return bSaved;
}

bool SaveMetadata(const SFrame& frame, const char* pszMetadataPath)
{
    CPropertyObject bag;
    bag.SetInt(kFieldWidth, frame.m_nWidth);
    bag.SetInt(kFieldHeight, frame.m_nHeight);
    return SaveTextFile(SavePropertyObjectXml(bag, u"XMLPH", u"1.0"), CWString::FromUtf8(pszMetadataPath),
                        eTextFileUtf8);
}

int MakeThumbnail(const char* pszMediaPath, const char* pszPicturePath, const char* pszMetadataPath)
{
    GstElement* pAppSink = nullptr;
    CPipeline pipeline(MakePipeline(pszMediaPath, &pAppSink));
    if (!pipeline.Get() || !pAppSink)
        return kExitNoFrame;
    std::unique_ptr<GstElement, SObjectUnref> spAppSink(pAppSink);
    GstAppSink* pSink = GST_APP_SINK(pAppSink);
    if (gst_element_set_state(pipeline.Get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE
        || !WaitForPaused(pipeline.Get())) {
        std::fprintf(stderr, "VXWorker: the file does not play: %s\n", pszMediaPath);
        return kExitNoFrame;
    }
    CSamplePtr spFirst(gst_app_sink_try_pull_preroll(pSink, kPrerollTimeout));
    if (!spFirst) {
        std::fprintf(stderr, "VXWorker: no video frame: %s\n", pszMediaPath);
        return kExitNoFrame;
    }
    CSamplePtr spLater = GrabLaterFrame(pipeline.Get(), pSink);
    SFrame frame;
    if (!(spLater && SaveFrameAsJpeg(spLater.get(), pszPicturePath, frame))
        && !SaveFrameAsJpeg(spFirst.get(), pszPicturePath, frame))
        return kExitWriteFailed;
    return SaveMetadata(frame, pszMetadataPath) ? kExitSuccess : kExitWriteFailed;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5 || !IsThumbnailSwitch(argv[1])) {
        std::fprintf(stderr, "usage: VXWorker /Thumbnail \"<media>\" \"<picture>\" \"<metadata>\"\n");
        return kExitUsage;
    }
    gst_init(nullptr, nullptr);
    const int nResult = MakeThumbnail(argv[2], argv[3], argv[4]);
    gst_deinit();
    return nResult;
}
