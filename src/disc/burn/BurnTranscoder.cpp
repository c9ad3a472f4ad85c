/*
 * Decides for each file of a data disc whether it is copied as it is or converted, and supplies
 * the function that does the converting. The constructor reads the encoder settings of the base
 * class, then the format and the bitrate flag, and selects the encoder they call for; the later
 * questions work on those two members and the current encoder. SelectAudioFormat and the setter
 * change memory, and SaveAudioFormat stores the result. CreateBurnTrackTranscoder stands apart
 * from the class: its function holds a flag and a rate of its own, so it can outlive the
 * transcoder its arguments came from.
 */
#include "disc/burn/BurnTranscoder.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "disc/burn/CDWriterDriveList.h"
#include "platform/media/GstHandles.h"
#include "system/files/PathText.h"
#include "system/settings/SettingsKey.h"

namespace {

const std::vector<CWString>& BurnEncoderNames()
{
    // The constructor passes on the address of this vector, so it has to outlive the transcoder; a
    // function-local static does.
    static const std::vector<CWString> s_astrNames{kMp3EncoderName, kWindowsMediaEncoderName};
    return s_astrNames;
}

CWString LowerExtension(const CWString& strFile)
{
    // Lower-cased so that the case-sensitive comparisons in IsAllowedFormat take "MP3" and "mp3"
    // alike.
    CWString strExt = GetFileTypeOfPath(strFile);
    strExt.MakeLower();
    return strExt;
}

} // namespace

CBurnTranscoder::CBurnTranscoder() : CEncoderManager(kWindowsMediaEncoderName, 0, u"Burning", &BurnEncoderNames())
{
    // Qualified because this class declares a LoadSettings of its own; unqualified, the call would
    // run that one twice and leave the base's settings unread.
    CEncoderManager::LoadSettings();
    LoadSettings();
    SelectEncoder(m_nAudioFormat == 1 || m_nAudioFormat == 3 ? kMp3EncoderName : kWindowsMediaEncoderName);
}

void CBurnTranscoder::LoadSettings()
{
    CSettingsKey key;
    // When the key cannot be opened the members keep their values, which after construction means
    // format 0 and no conversion.
    if (!OpenSettingsKey(kCDWriterKey, key))
        return;
    m_nAudioFormat = key.ReadInt(u"Transcoding - Audio Format", 0);
    m_bForceReducedBitrates = key.ReadInt(u"Transcoding - Force Reduced Bitrates", 0) != 0;
}

void CBurnTranscoder::SaveAudioFormat()
{
    CSettingsKey key;
    if (OpenSettingsKey(kCDWriterKey, key, kSettingsCreate)) {
        (void)key.WriteInt(u"Transcoding - Audio Format", m_nAudioFormat);
        (void)key.WriteInt(u"Transcoding - Force Reduced Bitrates", m_bForceReducedBitrates ? 1 : 0);
    }
    SaveSettings();
}

bool CBurnTranscoder::IsAllowedFormat(const CWString& strFile) const
{
    const CWString strExt = LowerExtension(strFile);
    switch (m_nAudioFormat) {
    case 0:
        return true;
    case 1:
        return strExt == u"mp3";
    case 2:
        return strExt == u"wma";
    // Formats 3 and 4 differ in their encoder, not in what they keep, so both land here with any
    // other stored number.
    default:
        return strExt == u"mp3" || strExt == u"wma";
    }
}

bool CBurnTranscoder::NeedsTranscoding(const CWString& strFile, const CWString& strBitrate) const
{
    if (m_nAudioFormat == 0)
        return false;
    if (!IsAllowedFormat(strFile))
        return true;
    if (!m_bForceReducedBitrates)
        return false;
    // atoi reads the leading digits, so "320 kbps" counts as 320 and text without a number as 0. A
    // rate of 0 on either side is unknown and leads to conversion. With a target of 192, a file of
    // 320 is converted while files of 192 and 128 stay.
    const int nTarget = std::atoi(GetTargetSettings().ToUtf8().c_str());
    const int nRate = std::atoi(strBitrate.ToUtf8().c_str());
    return nTarget == 0 || nRate == 0 || nTarget < nRate;
}

int CBurnTranscoder::GetEstimatedBitrate() const
{
    CEncoderPlugin* pEncoder = GetCurrentEncoder();
    return pEncoder ? pEncoder->GetIntProperty(u"Estimated Bitrate") : 0;
}

bool CBurnTranscoder::SelectAudioFormat(int nFormat)
{
    m_nAudioFormat = nFormat;
    if (nFormat != 1 && nFormat != 3) {
        SelectEncoder(kWindowsMediaEncoderName);
        return true;
    }
    // The loop checks that the MP3 encoder is registered before selecting it, since its name is in
    // the list either way.
    for (int i = 0; i < GetEncoderCount(); ++i) {
        CEncoderPlugin* pEncoder = GetEncoder(i);
        if (pEncoder && pEncoder->GetName() == kMp3EncoderName && pEncoder->IsRegistered()) {
            SelectEncoder(kMp3EncoderName);
            return true;
        }
    }
    SelectEncoder(kWindowsMediaEncoderName);
    // Format 4 and not 2, because 4 still keeps mp3 files as they are.
    m_nAudioFormat = 4;
    return false;
}

CdTrackTranscoder CreateBurnTrackTranscoder(const CWString& strTargetExtension, int nBitrate)
{
    const bool bMp3 = strTargetExtension.CompareNoCase(u"mp3") == 0;
    // A settings text without a leading number arrives here as 0 and gets 192.
    const int nKbps = nBitrate > 0 ? nBitrate : 192;
    return [bMp3, nKbps](const SCdWriterTrack& track, const std::string& strOut, std::string& strError) {
        if (!bMp3) {
            strError = "The file " + track.strSource + " cannot be converted: no encoder for the target format.";
            return false;
        }
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
        // Launched from a fixed description: the paths are set as properties, never parsed.
        CGstPipelinePtr spPipeline = LaunchGstPipeline(
            "filesrc name=source ! decodebin ! audioconvert ! audioresample ! lamemp3enc name=encoder ! "
            "filesink name=sink");
        if (!spPipeline) {
            strError = "The MP3 encoder is not installed.";
            return false;
        }
        CGstElementPtr spSource(gst_bin_get_by_name(GST_BIN(spPipeline.get()), "source"));
        CGstElementPtr spEncoder(gst_bin_get_by_name(GST_BIN(spPipeline.get()), "encoder"));
        CGstElementPtr spSink(gst_bin_get_by_name(GST_BIN(spPipeline.get()), "sink"));
        g_object_set(spSource.get(), "location", track.strSource.c_str(), nullptr);
        // The "bitrate" and "cbr" properties of lamemp3enc apply when its target is the bitrate,
        // which is the value 1; with the quality target they have no effect.
        g_object_set(spEncoder.get(), "target", 1, "bitrate", nKbps, "cbr", TRUE, nullptr);
        g_object_set(spSink.get(), "location", strOut.c_str(), nullptr);
        if (gst_element_set_state(spPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            strError = "The file " + track.strSource + " could not be converted.";
            return false;
        }
        // Setting the state merely starts the pipeline. The outcome comes over the bus, and this
        // wait has no time limit, so the calling thread is held until the file ends or an error is
        // posted.
        CGstBusPtr spBus(gst_element_get_bus(spPipeline.get()));
        CGstMessagePtr spMessage(gst_bus_timed_pop_filtered(
            spBus.get(), GST_CLOCK_TIME_NONE, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        if (!spMessage || GST_MESSAGE_TYPE(spMessage.get()) != GST_MESSAGE_EOS) {
            strError = "The file " + track.strSource + " could not be converted.";
            return false;
        }
        return true;
    };
}
