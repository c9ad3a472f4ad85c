/*
 * Works out the linear factor and the limiter switch for one file. ReadReplayGainItems turns the
 * library's items into dB, and ComputeReplayGain picks one gain, adds the user's pre-amp and then
 * deals with clipping. Nothing is kept between calls.
 */
#include "modules/player/ReplayGain.h"

#include <cmath>

#include "system/files/FileName.h"

namespace {

// Both items are thousandths of a dB: -6500 with a pre-amp of 1500 gives -5.0. Without the gain
// item, the pre-amp alone counts for nothing.
std::optional<double> ReplayGainItemDb(const CFileName& fileName, const char16_t* pszGain, const char16_t* pszPreamp)
{
    if (!fileName.HasItem(pszGain))
        return std::nullopt;
    return (fileName.GetItemInt(pszGain) + fileName.GetItemInt(pszPreamp)) / 1000.0;
}

} // namespace

SReplayGainItems ReadReplayGainItems(const CFileName& fileName)
{
    SReplayGainItems items;
    items.dTrackDb = ReplayGainItemDb(fileName, u"ReplayGainTrack", u"ReplayGainTrackAutoPreamp");
    items.dAlbumDb = ReplayGainItemDb(fileName, u"ReplayGainAlbum", u"ReplayGainAlbumAutoPreamp");
    items.bAlbumSequential = fileName.GetItemInt(u"AlbumSequentialWithLastTrack") != 0;
    return items;
}

SReplayGainResult ComputeReplayGain(const SPlaybackEngineSettings& settings, const SReplayGainItems& items,
                                    const SReplayGainTags& tags)
{
    SReplayGainResult result;
    if (settings.eReplayGain == eReplayGainOff)
        return result;
    const bool bAlbum = settings.eReplayGain == eReplayGainAlbum ||
                        (settings.eReplayGain == eReplayGainAuto && items.bAlbumSequential);

    std::optional<double> dGainDb;
    std::optional<double> dPeak;
    if (items.dTrackDb || items.dAlbumDb) {
        dGainDb = bAlbum ? (items.dAlbumDb ? items.dAlbumDb : items.dTrackDb)
                         : (items.dTrackDb ? items.dTrackDb : items.dAlbumDb);
    } else if (tags.dTrackDb || tags.dAlbumDb) {
        // One choice serves gain and peak, so a track gain is never capped by an album peak.
        const bool bUseAlbum = bAlbum ? tags.dAlbumDb.has_value() : !tags.dTrackDb.has_value();
        dGainDb = bUseAlbum ? tags.dAlbumDb : tags.dTrackDb;
        dPeak = bUseAlbum ? tags.dAlbumPeak : tags.dTrackPeak;
    }
    const double dDb = dGainDb.value_or(0.0) + settings.nPreampMilliDb / 1000.0;
    result.dLinear = std::pow(10.0, dDb / 20.0);
    if (!settings.bPreventClipping || result.dLinear <= 1.0)
        return result;
    // A peak of 0.8 allows at most 1 / 0.8 = 1.25, so +6 dB (about 1.995) is cut to 1.25.
    if (dPeak && *dPeak > 0.0) {
        result.dLinear = std::min(result.dLinear, 1.0 / *dPeak);
        return result;
    }
    result.bLimit = true;
    return result;
}
