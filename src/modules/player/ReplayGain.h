#pragma once
// The gain a file is played with: ReplayGain values from the library (the zone's file-name
// items) or, when the library has none, from the file's own tags, with the user's pre-amp and
// clipping prevention.
// Thread: any (plain values).

#include <optional>

#include "system/modules/IPlaybackEngine.h"

class CFileName;

// The library's values for one file, in dB: each gain with its own pre-amp added.
struct SReplayGainItems {
    std::optional<double> dTrackDb;
    std::optional<double> dAlbumDb;
    bool bAlbumSequential = false; // follows the previous track of its album
};

// What the file's tags say (dB, and peaks as linear amplitudes).
struct SReplayGainTags {
    std::optional<double> dTrackDb;
    std::optional<double> dAlbumDb;
    std::optional<double> dTrackPeak;
    std::optional<double> dAlbumPeak;
};

struct SReplayGainResult {
    double dLinear = 1.0;
    bool bLimit = false; // run the soft limiter (gain above 0 dB with no peak to cap it)
};

// Reads "ReplayGainTrack", "ReplayGainTrackAutoPreamp", "ReplayGainAlbum",
// "ReplayGainAlbumAutoPreamp" (dB x 1000) and "AlbumSequentialWithLastTrack".
SReplayGainItems ReadReplayGainItems(const CFileName& fileName);

// The library's values win over the tags; the album gain is taken in album mode, and in auto
// mode for a track that follows the previous one of its album, falling back to the track gain
// (and the other way round). Without any value the file plays at the pre-amp alone.
SReplayGainResult ComputeReplayGain(const SPlaybackEngineSettings& settings, const SReplayGainItems& items,
                                    const SReplayGainTags& tags);
