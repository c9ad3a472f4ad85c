#include "platform/media/SoundPlayer.h"

#include <mutex>

#include "platform/base/SoundServer.h"
#include "platform/media/GstHandles.h"
#include "platform/media/MediaDevices.h"

namespace {

// A completion sound lasts seconds; a stream that never ends is not waited on for longer.
constexpr GstClockTime kLongestSound = 60 * GST_SECOND;

// A playbin for the file on the desktop's sound server, or on a clocked null output; null when
// it cannot be made.
CGstPipelinePtr MakeSoundPlayer(const CWString& strPath)
{
    if (strPath.IsEmpty() || !EnsureMediaInitialized())
        return nullptr;
    GError* pError = nullptr;
    gchar* pszUri = gst_filename_to_uri(strPath.ToUtf8().c_str(), &pError);
    if (!pszUri) {
        g_clear_error(&pError);
        return nullptr;
    }
    CGstPipelinePtr spPlayer(gst_element_factory_make("playbin", nullptr));
    if (!spPlayer) {
        g_free(pszUri);
        return nullptr;
    }
    const bool bDesktop = IsSoundServerRunning();
    GstElement* pSink = gst_element_factory_make(bDesktop ? "autoaudiosink" : "fakesink", nullptr);
    if (pSink && !bDesktop)
        g_object_set(pSink, "sync", TRUE, nullptr);
    g_object_set(spPlayer.get(), "uri", pszUri, "audio-sink", pSink, "video-sink",
                 gst_element_factory_make("fakesink", nullptr), nullptr);
    g_free(pszUri);
    return spPlayer;
}

// The one sound of the user interface that plays on its own.
std::mutex g_uiSoundLock;
CGstPipelinePtr g_spUISound;

} // namespace

bool PlaySoundFileToEnd(const CWString& strPath)
{
    CGstPipelinePtr spPlayer = MakeSoundPlayer(strPath);
    if (!spPlayer || gst_element_set_state(spPlayer.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    CGstBusPtr spBus(gst_element_get_bus(spPlayer.get()));
    CGstMessagePtr spMessage(gst_bus_timed_pop_filtered(
        spBus.get(), kLongestSound, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    return spMessage && GST_MESSAGE_TYPE(spMessage.get()) == GST_MESSAGE_EOS;
}

bool PlaySoundFileAsync(const CWString& strPath)
{
    CGstPipelinePtr spPlayer = MakeSoundPlayer(strPath);
    std::lock_guard lock(g_uiSoundLock);
    g_spUISound.reset();
    if (!spPlayer || gst_element_set_state(spPlayer.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    g_spUISound = std::move(spPlayer);
    return true;
}

void StopSoundFileAsync()
{
    std::lock_guard lock(g_uiSoundLock);
    g_spUISound.reset();
}
