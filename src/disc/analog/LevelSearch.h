#pragma once
// The analog level tests' reckoning, apart from their dialogs: measurements as clipping
// percentage and loudness, the analog CD copy test's probes and volume search, and the auto
// volume adjustment's steps and closing judgement.
// Rulings:
// - A disc whose audio spans less than 8 s ends the copy test with code 2 before any probe.
// - The search stops after 100 rounds whatever happens (each round narrows the bounds, so it
//   never needs them).
// Thread: the UI thread.

#include <array>
#include <functional>

#include "core/WString.h"
#include "disc/analog/RecorderControl.h"

inline constexpr int kLevelTestOk = 0;
inline constexpr int kLevelTestTooShort = 2;
inline constexpr int kLevelTestPlayFailed = 3;
inline constexpr int kLevelTestRecordFailed = 4;
inline constexpr int kLevelTestNoSound = 6;
inline constexpr int kLevelTarget = 5193;
inline constexpr double kClippingThreshold = 0.1;

CWString VolumeTestResultText(int nCode);

struct SLevelMeasurement {
    double dClipping = 0.0; // percent
    int nLevel = 0;         // average, 16-bit scale
};
SLevelMeasurement MeasurementOf(const SRecorderStatistics& stats);
// 20 x (log10(level) - 4.5154), -99 for no level.
double LoudnessDb(int nLevel);

class CAnalogLevelSearch {
public:
    // Measures the 4-second piece at the position: false when it failed (nCode the code, 0
    // when stopped).
    using MeasureFn = std::function<bool(int nPositionMs, SLevelMeasurement& measurement, int& nCode)>;
    using ApplyFn = std::function<void(int nVolume)>;
    using ProgressFn = std::function<void(int nProgress)>;

    CAnalogLevelSearch(MeasureFn fnMeasure, ApplyFn fnApply, ProgressFn fnProgress = nullptr);

    // The test over the audio from the first track's start to the end; the volume is where it
    // starts and what it found. The result code.
    int Run(int nTrackStartMs, int nEndMs, int& nVolume);

    struct SProbe {
        int nLevel = 0;
        double dClipping = 0.0;
        int nPositionMs = 0;
    };
    const std::array<SProbe, 15>& GetProbes() const { return m_aProbes; }
    const SLevelMeasurement& GetLast() const { return m_last; }

private:
    int ChooseProbe() const;

    MeasureFn m_fnMeasure;
    ApplyFn m_fnApply;
    ProgressFn m_fnProgress;
    std::array<SProbe, 15> m_aProbes{};
    SLevelMeasurement m_last;
    int m_nProgress = 0;
};

class CAutoVolumeAdjuster {
public:
    enum class EStep { Continue, Finish };

    explicit CAutoVolumeAdjuster(std::function<void(int nVolume)> fnApply) : m_fnApply(std::move(fnApply)) {}
    // The 3-second step with the last measurement.
    EStep Step(const SLevelMeasurement& measurement);
    int GetVolume() const { return m_nVolume; }
    void SetVolume(int nVolume) { m_nVolume = nVolume; }

private:
    std::function<void(int nVolume)> m_fnApply;
    int m_nVolume = 50;
    int m_nCeiling = 100;
    int m_nFloor = 10;
    int m_nStable = 0;
};

// The closing judgement of a normal end: the text to show (empty: none); nEndFlag becomes 4
// when no sound came.
CWString JudgeAutoVolume(const SLevelMeasurement& measurement, int nVolume, int& nEndFlag);
