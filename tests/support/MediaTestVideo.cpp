/*
 * Writes test videos by running GStreamer pipelines given as launch text. Each writer builds a
 * line that ends in a filesink for the wanted path, and RunToEnd plays it until the stream ends,
 * fails or takes too long.
 */
#include "support/MediaTestVideo.h"

// Our Windows names first: GLib's TRUE and FALSE macros would spoil their definitions.
#include "platform/base/WinTypes.h"

#include <gst/gst.h>

#include <cstdio>
#include <string>

#include "platform/media/MediaDevices.h"

namespace {

bool RunToEnd(const std::string& strLaunch, const std::filesystem::path& path)
{
    if (!EnsureMediaInitialized())
        return false;
    GError* pError = nullptr;
    GstElement* pPipeline = gst_parse_launch(strLaunch.c_str(), &pError);
    // The parser can set an error and still return a pipeline, so that one is released and the
    // call counts as failed.
    if (pError) {
        g_error_free(pError);
        if (pPipeline)
            gst_object_unref(pPipeline);
        return false;
    }
    gst_element_set_state(pPipeline, GST_STATE_PLAYING);
    GstBus* pBus = gst_element_get_bus(pPipeline);
    // Waits at most 30 seconds; a timeout gives no message and therefore false.
    GstMessage* pMessage = gst_bus_timed_pop_filtered(pBus, 30 * GST_SECOND,
                                                      static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool bDone = pMessage && GST_MESSAGE_TYPE(pMessage) == GST_MESSAGE_EOS;
    if (pMessage)
        gst_message_unref(pMessage);
    gst_object_unref(pBus);
    // Stopping the pipeline closes the file before its size is read, and an element must be in the
    // NULL state before its last reference goes.
    gst_element_set_state(pPipeline, GST_STATE_NULL);
    gst_object_unref(pPipeline);
    return bDone && std::filesystem::file_size(path) > 0;
}

} // namespace

bool WriteMediaTestVideo(const std::filesystem::path& path, int nWidth, int nHeight, int nFrames)
{
    // At 30 frames a second, 60 frames make two seconds. The quotes keep a path with spaces in one
    // piece.
    return RunToEnd("videotestsrc num-buffers=" + std::to_string(nFrames) +
                        " ! video/x-raw,width=" + std::to_string(nWidth) + ",height=" + std::to_string(nHeight) +
                        ",framerate=30/1 ! theoraenc ! oggmux ! filesink location=\"" + path.string() + "\"",
                    path);
}

bool WriteMediaTestTransportStream(const std::filesystem::path& path, int nFrames)
{
    return RunToEnd("videotestsrc num-buffers=" + std::to_string(nFrames) +
                        " ! video/x-raw,width=160,height=120,framerate=25/1 ! avenc_mpeg4 ! mpegtsmux ! "
                        "filesink location=\"" +
                        path.string() + "\"",
                    path);
}

bool WriteMediaTestColourVideo(const std::filesystem::path& path, const std::vector<uint32_t>& aColours,
                               int nFramesEach, int nFps, int nWidth, int nHeight)
{
    // The colours' streams one after the other through concat, which carries the times on.
    std::string strLaunch = "concat name=parts ! videoconvert ! theoraenc ! oggmux ! filesink location=\"" +
                            path.string() + "\"";
    // Each colour adds a source linked to "parts.", in the order of aColours. Three colours of 10
    // frames at 10 frames a second make three seconds.
    for (const uint32_t nColour : aColours) {
        char szColour[16];
        // Puts a full alpha in front of the lower 24 bits: 0x00FF00 becomes "0xFF00FF00".
        std::snprintf(szColour, sizeof szColour, "0xFF%06X", unsigned(nColour & 0xFFFFFF));
        strLaunch += " videotestsrc num-buffers=" + std::to_string(nFramesEach) +
                     " pattern=solid-color foreground-color=" + szColour +
                     " ! video/x-raw,width=" + std::to_string(nWidth) + ",height=" + std::to_string(nHeight) +
                     ",framerate=" + std::to_string(nFps) + "/1 ! parts.";
    }
    return RunToEnd(strLaunch, path);
}
