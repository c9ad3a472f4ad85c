#pragma once
// A short 16-bit stereo WAV file (a square wave at 44100 Hz) written by the test itself, for
// the tests that hand the program a file that plays.

#include <cstdint>
#include <filesystem>
#include <fstream>

inline constexpr int kTestWavSampleRate = 44100;
inline constexpr int kTestWavChannels = 2;
inline constexpr uintmax_t kTestWavHeaderBytes = 44;

inline void PutTestWavValue(std::ofstream& out, uint32_t nValue, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        out.put(static_cast<char>((nValue >> (8 * i)) & 0xFF));
}

// The 44-byte header of nFrames frames of 16-bit stereo at 44100 Hz.
inline void WriteTestWavHeader(std::ofstream& out, uint32_t nFrames)
{
    const uint32_t nDataBytes = nFrames * kTestWavChannels * 2;
    out.write("RIFF", 4);
    PutTestWavValue(out, 36 + nDataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutTestWavValue(out, 16, 4);
    PutTestWavValue(out, 1, 2);
    PutTestWavValue(out, kTestWavChannels, 2);
    PutTestWavValue(out, kTestWavSampleRate, 4);
    PutTestWavValue(out, kTestWavSampleRate * kTestWavChannels * 2, 4);
    PutTestWavValue(out, kTestWavChannels * 2, 2);
    PutTestWavValue(out, 16, 2);
    out.write("data", 4);
    PutTestWavValue(out, nDataBytes, 4);
}

// nFrames frames: half a second by default.
inline void WriteTestWav(const std::filesystem::path& path, int nFrames = kTestWavSampleRate / 2)
{
    std::ofstream out(path, std::ios::binary);
    WriteTestWavHeader(out, static_cast<uint32_t>(nFrames));
    for (int n = 0; n < nFrames * kTestWavChannels; ++n)
        PutTestWavValue(out, (n / 200) % 2 ? 0x2000 : 0xE000, 2);
}
