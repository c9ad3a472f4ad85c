#include "platform/media/MediaDiscovery.h"

#include "platform/media/GstHandles.h"

#include <gst/pbutils/pbutils.h>
#include <sys/stat.h>

#include "platform/media/MediaDevices.h"

namespace {

// A file that does not answer by then is taken as unplayable: a damaged one can stall a
// demuxer, and an import waits for each file. Generous: the first file loads the decoders,
// and a busy machine answers slowly.
constexpr GstClockTime kDiscoveryTimeout = 20 * GST_SECOND;

struct CGstDiscovererInfoUnref {
    void operator()(GstDiscovererInfo* p) const { gst_discoverer_info_unref(p); }
};

struct CGstStreamListFree {
    void operator()(GList* p) const { gst_discoverer_stream_info_list_free(p); }
};

void TakeFirstAudioStream(GstDiscovererInfo* pInfo, SMediaStreamFacts& facts)
{
    const std::unique_ptr<GList, CGstStreamListFree> spStreams(gst_discoverer_info_get_audio_streams(pInfo));
    if (!spStreams)
        return;
    auto* pAudio = GST_DISCOVERER_AUDIO_INFO(spStreams->data);
    facts.m_nSampleRate = static_cast<int>(gst_discoverer_audio_info_get_sample_rate(pAudio));
    facts.m_nChannels = static_cast<int>(gst_discoverer_audio_info_get_channels(pAudio));
    facts.m_nBitrate = static_cast<int>(gst_discoverer_audio_info_get_bitrate(pAudio));
}

} // namespace

bool DiscoverMediaStreamFacts(const CWString& strPath, SMediaStreamFacts& facts)
{
    facts = {};
    // Only a regular file: opening a pipe or a device could wait for ever.
    struct stat st {};
    if (strPath.IsEmpty() || ::stat(strPath.ToUtf8().c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !EnsureMediaInitialized())
        return false;
    const CGCharPtr spUri(gst_filename_to_uri(strPath.ToUtf8().c_str(), nullptr));
    if (!spUri)
        return false;
    CGObjectPtr<GstDiscoverer> spDiscoverer(gst_discoverer_new(kDiscoveryTimeout, nullptr));
    if (!spDiscoverer)
        return false;
    const std::unique_ptr<GstDiscovererInfo, CGstDiscovererInfoUnref> spInfo(
        gst_discoverer_discover_uri(spDiscoverer.get(), spUri.get(), nullptr));
    if (!spInfo || gst_discoverer_info_get_result(spInfo.get()) != GST_DISCOVERER_OK)
        return false;
    const GstClockTime nDuration = gst_discoverer_info_get_duration(spInfo.get());
    if (GST_CLOCK_TIME_IS_VALID(nDuration))
        facts.m_dDurationSeconds = static_cast<double>(nDuration) / GST_SECOND;
    TakeFirstAudioStream(spInfo.get(), facts);
    return facts.m_dDurationSeconds > 0 || facts.m_nSampleRate > 0;
}
