#pragma once
// WAV files for the tests that play through the player module: 16-bit tones written
// for the engine to read, the samples of what its WAV output wrote, and a UI-thread pump that
// waits for the engine's reports.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/Message.h"

inline constexpr int kEngineRate = 44100;

// 16-bit stereo samples, interleaved.
using CEngineSamples = std::vector<int16_t>;

inline std::string EngineWavBytes(const CEngineSamples& aSamples, uint32_t nRate = kEngineRate, uint16_t nChannels = 2)
{
    auto put32 = [](std::string& str, uint32_t n) {
        for (int i = 0; i < 4; ++i)
            str.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    };
    auto put16 = [](std::string& str, uint16_t n) {
        str.push_back(static_cast<char>(n & 0xFF));
        str.push_back(static_cast<char>(n >> 8));
    };
    const uint32_t nData = static_cast<uint32_t>(aSamples.size() * 2);
    std::string str = "RIFF";
    put32(str, 36 + nData);
    str += "WAVEfmt ";
    put32(str, 16);
    put16(str, 1);
    put16(str, nChannels);
    put32(str, nRate);
    put32(str, nRate * nChannels * 2);
    put16(str, static_cast<uint16_t>(nChannels * 2));
    put16(str, 16);
    str += "data";
    put32(str, nData);
    str.append(reinterpret_cast<const char*>(aSamples.data()), nData);
    return str;
}

inline void WriteEngineWav(const std::filesystem::path& path, const CEngineSamples& aSamples,
                           uint32_t nRate = kEngineRate, uint16_t nChannels = 2)
{
    std::ofstream(path, std::ios::binary) << EngineWavBytes(aSamples, nRate, nChannels);
}

// The samples of a 16-bit stereo WAV file, or nothing when its header does not say so.
inline std::optional<CEngineSamples> ReadEngineWav(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string str((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto get32 = [&](size_t n) {
        uint32_t nValue = 0;
        std::memcpy(&nValue, str.data() + n, 4);
        return nValue;
    };
    if (str.size() < 12 || str.compare(0, 4, "RIFF") != 0)
        return std::nullopt;
    for (size_t n = 12; n + 8 <= str.size(); n += 8 + get32(n + 4)) {
        if (str.compare(n, 4, "data") != 0)
            continue;
        const size_t nSize = get32(n + 4);
        if (n + 8 + nSize > str.size())
            return std::nullopt;
        CEngineSamples aSamples(nSize / 2);
        std::memcpy(aSamples.data(), str.data() + n + 8, nSize);
        return aSamples;
    }
    return std::nullopt;
}

inline CEngineSamples EngineTone(int nFrames, double dHz, double dAmplitude = 0.5)
{
    CEngineSamples aSamples(nFrames * 2);
    for (int i = 0; i < nFrames; ++i) {
        const auto nValue = static_cast<int16_t>(
            std::lround(dAmplitude * 32767 * std::sin(2 * M_PI * dHz * i / kEngineRate)));
        aSamples[2 * i] = nValue;
        aSamples[2 * i + 1] = nValue;
    }
    return aSamples;
}

// The samples of the output that differ from the expected ones by more than rounding (or by
// more than nTolerance, for a lossy codec's error).
inline size_t EngineSamplesDiffering(const CEngineSamples& aExpected, const CEngineSamples& aOut, int nTolerance = 1)
{
    size_t nDiffer = 0;
    for (size_t i = 0; i < aExpected.size() && i < aOut.size(); ++i)
        nDiffer += std::abs(aExpected[i] - aOut[i]) > nTolerance;
    return nDiffer;
}

// Dispatches one queued message of the UI thread; false when none was queued.
inline bool PumpOneEngineReport()
{
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    DispatchMessageW(&msg);
    return true;
}

// Dispatches the UI thread's queued messages (the engine's reports among them).
inline void PumpEngineReports()
{
    while (PumpOneEngineReport()) {
    }
}

// Runs the UI thread's messages one at a time until the test holds or the time runs out, so
// that the test sees every state they pass through: an engine writing to a file runs faster
// than real time, and a queue may hold the ends of several files. fnEachTurn runs after every
// turn.
inline bool PumpEngineReportsUntil(const std::function<bool()>& fnDone,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(20),
                                   const std::function<void()>& fnEachTurn = {})
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!fnDone()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (!PumpOneEngineReport())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (fnEachTurn)
            fnEachTurn();
    }
    return true;
}
