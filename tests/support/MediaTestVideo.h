#pragma once
// Generated video files for the media tests: a test pattern encoded as Theora in Ogg by a
// GStreamer pipeline that runs to its end (hv_test_media, linked by the tests that play video).

#include <filesystem>

// Writes nFrames frames of nWidth x nHeight at 30 frames a second; false when it failed.
bool WriteMediaTestVideo(const std::filesystem::path& path, int nWidth, int nHeight, int nFrames);
