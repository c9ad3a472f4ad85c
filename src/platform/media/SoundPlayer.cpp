#include "platform/media/SoundPlayer.h"

#include "platform/base/SoundServer.h"
#include "platform/media/GstHandles.h"
#include "platform/media/MediaDevices.h"

namespace {

// A completion sound lasts seconds; a stream that never ends is not waited on for longer.
constexpr GstClockTime kLongestSound = 60 * GST_SECOND;

} // namespace

bool PlaySoundFileToEnd(const CWString& strPath)
{
    if (strPath.IsEmpty() || !EnsureMediaInitialized())
        return false;
    GError* pError = nullptr;
    gchar* pszUri = gst_filename_to_uri(strPath.ToUtf8().c_str(), &pError);
    if (!pszUri) {
        g_clear_error(&pError);
        return false;
    }
    CGstPipelinePtr spPlayer(gst_element_factory_make("playbin", nullptr));
    if (!spPlayer) {
        g_free(pszUri);
        return false;
    }
    const bool bDesktop = IsSoundServerRunning();
    GstElement* pSink = gst_element_factory_make(bDesktop ? "autoaudiosink" : "fakesink", nullptr);
    if (pSink && !bDesktop)
        g_object_set(pSink, "sync", TRUE, nullptr);
    g_object_set(spPlayer.get(), "uri", pszUri, "audio-sink", pSink, "video-sink",
                 gst_element_factory_make("fakesink", nullptr), nullptr);
    g_free(pszUri);
    if (gst_element_set_state(spPlayer.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    CGstBusPtr spBus(gst_element_get_bus(spPlayer.get()));
    CGstMessagePtr spMessage(gst_bus_timed_pop_filtered(
        spBus.get(), kLongestSound, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    return spMessage && GST_MESSAGE_TYPE(spMessage.get()) == GST_MESSAGE_EOS;
}
