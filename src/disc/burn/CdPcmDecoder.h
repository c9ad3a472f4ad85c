#pragma once
// The decoder a burner hands its writer control: a track's file decoded by GStreamer to CD PCM
// (44.1 kHz, 16-bit little-endian stereo), its range ("start,end" in ms) cut out of it.
// Thread: any; one source is read by one thread.

#include "platform/disc/CdWriter.h"

CdPcmDecoder CreateCdPcmDecoder();
