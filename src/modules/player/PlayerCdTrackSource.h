#pragma once
// The source element of an audio CD track: it reads the track's sectors through libcdio, from
// the drive or from the cue sheet of an image, and gives them as 44.1 kHz 16-bit stereo, which
// is what the sectors hold. Playbin reaches it through an address of our own scheme,
// "halvora-cdtrack:NN:FILE-URI", where NN is the track and FILE-URI the device's or the cue
// sheet's address.
// For .cpp files only: this header pulls in <gst/gst.h>.

#include "modules/player/PlayerGstHandles.h"

#include <optional>
#include <string>

// Registers the element; once, after GStreamer has started.
void RegisterCdTrackSource();

// The address that plays a track file "<drive>/TrackNN.cda" read from strReadSource (a device
// or a cue sheet that exists); none for any other name or source.
std::optional<std::string> MakeCdTrackUri(const CWString& strTrackPath, const CWString& strReadSource);
