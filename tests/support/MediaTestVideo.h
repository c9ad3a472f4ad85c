#pragma once
// Generated video files for the media tests: a test pattern encoded as Theora in Ogg, or as
// MPEG-4 in an MPEG transport stream (a broadcast of the simulated tuner), by a GStreamer pipeline that runs to its end
// (hv_test_media, linked by the tests that play video).

#include <cstdint>
#include <filesystem>
#include <vector>

// Writes nFrames frames of nWidth x nHeight at 30 frames a second; false when it failed.
bool WriteMediaTestVideo(const std::filesystem::path& path, int nWidth, int nHeight, int nFrames);
// nFrames frames of 160 x 120 MPEG-4 video at 25 frames a second in a transport stream.
bool WriteMediaTestTransportStream(const std::filesystem::path& path, int nFrames);
// One solid colour (0xRRGGBB) after the other, nFramesEach frames of each at nFps frames a
// second, nWidth x nHeight, as Theora in Ogg.
bool WriteMediaTestColourVideo(const std::filesystem::path& path, const std::vector<uint32_t>& aColours,
                               int nFramesEach, int nFps, int nWidth, int nHeight);
