#pragma once
// The builders of the player module's output and filter elements, with the GStreamer owners.
// For .cpp files only: this header pulls in <gst/gst.h>.

// Our Windows names first: GLib's TRUE and FALSE macros would spoil their definitions.
#include "system/modules/IPlaybackEngine.h"

#include "platform/media/GstHandles.h"

#include <string>
#include <vector>

// The output's sink element, floating (playbin takes it): autoaudiosink, a fakesink, or a bin
// that writes a WAV file. Null when an element is missing.
GstElement* MakeAudioOutput(EEngineOutput eOutput, const CWString& strWavFile, const CWString& strElements);

// The ReplayGain stage put in playbin's audio filter: a volume element named "gain" and a soft
// limiter named "limiter" (off until a gain above 0 dB has no peak to cap it), with converters
// that leave 16-bit samples bit-exact at unity gain. Floating; null when an element is missing.
GstElement* MakeReplayGainFilter();

// Whether an element factory is an audio effect (its class names "Effect" and "Audio"): a
// chosen effect goes before the output, where decoding's choice of elements never puts it.
bool IsAudioEffectFactory(const std::string& strFactory);
// The output behind the effects, each between converters, in a bin; the output alone without
// effects. Effects that cannot be made are left out. Floating; null without an output.
GstElement* AddEffectsBeforeOutput(GstElement* pOutput, const std::vector<std::string>& aEffects);
