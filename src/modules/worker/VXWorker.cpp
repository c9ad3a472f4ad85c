// VXWorker: the program's helper for work that may crash or hang on a bad file or a broken
// plug-in, so it runs in a process of its own.
//   VXWorker /Thumbnail "<media>" "<picture>" "<metadata>"
// decodes the video, writes a JPEG of a frame a little into it to <picture> and the video's
// "Width" and "Height" to <metadata> as an "XMLPH" property bag, version 1.0.
//   VXWorker /EnumSourceFilters "<output>"
// writes the media graph's source filters to <output> as a "SourceFiltersXML" file, version
// 1.0: one "DisplayName" element per filter, its text the moniker's display name and its
// "DeviceName" attribute the filter's name.
// Plug-in libraries: PluginProbe.h.
// Exit code 0 on success, 1 for a bad command line, 2 when the video gave no frame, 3 when a
// file could not be written.

// Our Windows names first: GLib's TRUE and FALSE macros would spoil their definitions.
#include "modules/worker/DeviceAnalysis.h"
#include "modules/worker/PluginProbe.h"
#include "platform/base/WinTypes.h"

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
#include "platform/gdi/GObjectHandles.h"
#include "platform/media/GstHandles.h"
#include "platform/media/MediaDevices.h"
#include "system/files/TextFile.h"
#include "system/modules/FieldNames.h"
#include "system/xml/PropertyObjectXml.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitUsage = 1;
constexpr int kExitNoFrame = 2;
constexpr int kExitWriteFailed = 3;

// Frames at the very start are often black: take one a tenth in, at most this far.
constexpr gint64 kLatestFrame = 60 * GST_SECOND;

struct SFrame {
    int m_nWidth = 0;
    int m_nHeight = 0;
};

bool IsSwitch(const char* pszArgument, const char* pszName)
{
    return (pszArgument[0] == '/' && strcasecmp(pszArgument + 1, pszName) == 0) ||
           (pszArgument[0] == '-' && pszArgument[1] == '-' && strcasecmp(pszArgument + 2, pszName) == 0);
}

// No time limit of our own: we run at idle priority, so on a busy machine (or from a slow
// disc) the wait may take any time, and the library that started us owns the limit and ends
// us when it passes. A file that fails posts an error, which ends the wait at once.
bool WaitForPaused(GstElement* pPipeline)
{
    return gst_element_get_state(pPipeline, nullptr, nullptr, GST_CLOCK_TIME_NONE) == GST_STATE_CHANGE_SUCCESS;
}

// The frame the paused pipeline holds: once paused it is there, or never comes.
CGstSamplePtr PrerolledFrame(GstAppSink* pSink)
{
    return CGstSamplePtr(gst_app_sink_try_pull_preroll(pSink, 0));
}

// playbin with our video sink: any container and codec GStreamer knows, audio discarded.
// spAppSink gets the sink that the frames arrive at.
CGstPipelinePtr MakePipeline(const char* pszMediaPath, CGstElementPtr& spAppSink)
{
    GError* pError = nullptr;
    const CGCharPtr spUri(gst_filename_to_uri(pszMediaPath, &pError));
    const CGErrorPtr spUriError(pError);
    if (!spUri) {
        std::fprintf(stderr, "VXWorker: %s\n", spUriError ? spUriError->message : "bad path");
        return nullptr;
    }
    CGstElementPtr spPipeline(gst_element_factory_make("playbin", nullptr));
    pError = nullptr;
    CGstElementPtr spVideoSink(gst_parse_bin_from_description(
        "videoconvert ! appsink name=frame sync=false caps=video/x-raw,format=RGB", TRUE, &pError));
    const CGErrorPtr spSinkError(pError);
    CGstElementPtr spAudioSink(gst_element_factory_make("fakesink", nullptr));
    if (!spPipeline || !spVideoSink || !spAudioSink) {
        std::fprintf(stderr, "VXWorker: GStreamer elements are missing\n");
        return nullptr;
    }
    g_object_set(spPipeline.get(), "uri", spUri.get(), "video-sink", spVideoSink.get(), "audio-sink", spAudioSink.get(),
                 nullptr);
    // playbin sank the sinks' floating references: it owns them now.
    GstElement* pVideoSink = spVideoSink.release();
    spAudioSink.release();
    spAppSink.reset(gst_bin_get_by_name(GST_BIN(pVideoSink), "frame"));
    return CGstPipelinePtr(spPipeline.release());
}

// Seeks a little into the video; the frame prerolled there, or null.
CGstSamplePtr GrabLaterFrame(GstElement* pPipeline, GstAppSink* pSink)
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
    return PrerolledFrame(pSink);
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
    if (frame.m_nWidth > 0 && frame.m_nHeight > 0 &&
        map.size >= static_cast<gsize>(nStride) * static_cast<gsize>(frame.m_nHeight)) {
        const CGObjectPtr<GdkPixbuf> spPixbuf(gdk_pixbuf_new_from_data(
            map.data, GDK_COLORSPACE_RGB, FALSE, 8, frame.m_nWidth, frame.m_nHeight, nStride, nullptr, nullptr));
        GError* pError = nullptr;
        bSaved = spPixbuf && gdk_pixbuf_save(spPixbuf.get(), pszPicturePath, "jpeg", &pError, "quality", "90", nullptr);
        if (const CGErrorPtr spError(pError); spError)
            std::fprintf(stderr, "VXWorker: %s\n", spError->message);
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
    CGstElementPtr spAppSink;
    const CGstPipelinePtr spPipeline = MakePipeline(pszMediaPath, spAppSink);
    if (!spPipeline || !spAppSink)
        return kExitNoFrame;
    GstAppSink* pSink = GST_APP_SINK(spAppSink.get());
    if (gst_element_set_state(spPipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        !WaitForPaused(spPipeline.get())) {
        std::fprintf(stderr, "VXWorker: the file does not play: %s\n", pszMediaPath);
        return kExitNoFrame;
    }
    const CGstSamplePtr spFirst = PrerolledFrame(pSink);
    if (!spFirst) {
        std::fprintf(stderr, "VXWorker: no video frame: %s\n", pszMediaPath);
        return kExitNoFrame;
    }
    const CGstSamplePtr spLater = GrabLaterFrame(spPipeline.get(), pSink);
    SFrame frame;
    if (!(spLater && SaveFrameAsJpeg(spLater.get(), pszPicturePath, frame)) &&
        !SaveFrameAsJpeg(spFirst.get(), pszPicturePath, frame))
        return kExitWriteFailed;
    return SaveMetadata(frame, pszMetadataPath) ? kExitSuccess : kExitWriteFailed;
}

int WriteSourceFilters(const char* pszOutputPath)
{
    CXmlDocument document;
    bool bBuilt = document.AddElement(CWString(), u"SourceFiltersXML") && document.SetAttribute(u"version", u"1.0") &&
                  document.EnterElement();
    for (const auto& spFilter : EnumMediaSourceFilters()) {
        CWString strName;
        spFilter->ReadProperty(u"FriendlyName", strName);
        bBuilt = bBuilt && document.AddElement(spFilter->GetDisplayName(), u"DisplayName") &&
                 document.SetAttribute(u"DeviceName", strName);
    }
    if (!bBuilt || !document.SaveFile(CWString::FromUtf8(pszOutputPath))) {
        std::fprintf(stderr, "VXWorker: the source filters could not be written to %s\n", pszOutputPath);
        return kExitWriteFailed;
    }
    return kExitSuccess;
}

int Usage()
{
    std::fprintf(stderr, "usage: VXWorker /Thumbnail \"<media>\" \"<picture>\" \"<metadata>\"\n"
                         "       VXWorker /EnumSourceFilters \"<output>\"\n"
                         "       VXWorker /AnalyzeDevices \"<request>\" \"<answer>\"\n");
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    int (*fnWork)(char**) = nullptr;
    if (argc == 5 && IsSwitch(argv[1], "thumbnail"))
        fnWork = [](char** argv) { return MakeThumbnail(argv[2], argv[3], argv[4]); };
    else if (argc == 3 && IsSwitch(argv[1], "enumsourcefilters"))
        fnWork = [](char** argv) { return WriteSourceFilters(argv[2]); };
    else if (argc == 4 && IsSwitch(argv[1], "analyzedevices"))
        return AnalyzeDevices(argv[2], argv[3]);
    else if (argc == 4 && IsSwitch(argv[1], "probeplugin"))
        return ProbePlugin(argv[2], argv[3]);
    else if (argc == 4 && IsSwitch(argv[1], "plugindialog"))
        return ShowPluginDialog(argv[2], argv[3]);
    if (!fnWork)
        return Usage();
    gst_init(nullptr, nullptr);
    const int nResult = fnWork(argv);
    gst_deinit();
    return nResult;
}
