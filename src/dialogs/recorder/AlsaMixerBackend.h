#pragma once
// The sound system's recording side over ALSA: the wave-in devices are the sound cards'
// capture devices that take 44.1 kHz 16-bit stereo, each card's simple mixer is a mixer whose
// source lines are its elements with a capture volume or switch (the switch is the line's
// mute, inverted), and its capture-source choice is the destination's input list. Volumes are
// shown in the mixer units 0..65535 whatever the element's own range. A machine without a
// sound card has no devices and no mixers.
// Thread: the UI thread.

#include <memory>

#include "dialogs/recorder/RecordingMixer.h"

std::unique_ptr<IMixerBackend> CreateAlsaMixerBackend();

// The GStreamer capture source of a wave-in device of the installed ALSA backend; empty when
// the device is none of it.
CWString AlsaCaptureDevice(int nWaveIn);

// Start-up: the ALSA backend becomes the recording mixer's backend, and the analog volume
// dialogs move its lines' volumes.
void InstallRecordingMixer();
