#pragma once
// The builders of the player module's output and filter elements, with the GStreamer owners.
// For .cpp files only: this header pulls in <gst/gst.h>.

// Our Windows names first: GLib's TRUE and FALSE macros would spoil their definitions.
#include "system/modules/IPlaybackEngine.h"

#include "platform/media/GstHandles.h"

// The output's sink element, floating (playbin takes it): autoaudiosink, a fakesink, or a bin
// that writes a WAV file. Null when an element is missing.
GstElement* MakeAudioOutput(EEngineOutput eOutput, const CWString& strWavFile);

// The ReplayGain stage put in playbin's audio filter: a volume element named "gain" and a soft
// limiter named "limiter" (off until a gain above 0 dB has no peak to cap it), with converters
// that leave 16-bit samples bit-exact at unity gain. Floating; null when an element is missing.
GstElement* MakeReplayGainFilter();
