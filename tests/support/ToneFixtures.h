#pragma once
// WAV files of a sine tone made by GStreamer's audiotestsrc (gst-launch-1.0, started with an
// argument vector): the analysis tests need the exact samples the test source gives.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

// Peak 0.5: "Peak Level" 50 %. This volume gives a ReplayGain track gain of exactly 0 dB.
inline constexpr const char* kToneVolumeHalf = "0.5";
inline constexpr const char* kToneVolumeZeroGain = "0.1817";
inline constexpr const char* kToneVolumeFull = "1.0";

// nBuffers buffers of 1024 frames, 16-bit stereo at 44100 Hz; false when gst-launch failed.
inline bool MakeToneWav(const std::filesystem::path& path, const std::string& strVolume, int nBuffers = 100)
{
    std::vector<std::string> aArguments = {"gst-launch-1.0",
                                           "-q",
                                           "audiotestsrc",
                                           "num-buffers=" + std::to_string(nBuffers),
                                           "volume=" + strVolume,
                                           "!",
                                           "audio/x-raw,rate=44100,channels=2,format=S16LE",
                                           "!",
                                           "wavenc",
                                           "!",
                                           "filesink",
                                           "location=" + path.string()};
    std::vector<char*> apArguments;
    for (std::string& strArgument : aArguments)
        apArguments.push_back(strArgument.data());
    apArguments.push_back(nullptr);
    pid_t nPid = 0;
    if (posix_spawnp(&nPid, "gst-launch-1.0", nullptr, nullptr, apArguments.data(), environ) != 0)
        return false;
    int nStatus = 0;
    return waitpid(nPid, &nStatus, 0) == nPid && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0 &&
           std::filesystem::file_size(path) > 44;
}
