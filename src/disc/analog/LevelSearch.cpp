/*
 * Turns recorder statistics into clipping and loudness figures and uses them to find a recording
 * volume in two ways. Run drives a whole search itself: it measures places across the disc, picks
 * the most telling one and narrows a volume range there. Step makes one move per call and keeps
 * its bounds between calls, so its caller supplies the timing and stops at Finish. Neither touches
 * a device directly: volumes go out through callbacks.
 */
#include "disc/analog/LevelSearch.h"

#include <algorithm>
#include <cmath>

#include "system/tools/Translation.h"

namespace {

constexpr int kProbeCount = 15;
constexpr int kLeadInMs = 4000;
constexpr int kShortestSpanMs = 8000;
constexpr int kMaxRounds = 100;
constexpr double kNoClipping = 0.00001;

} // namespace

// The code is the index into the table, so the order of the texts has to follow the kLevelTest
// constants: 2 is too short, 6 is no sound.
CWString VolumeTestResultText(int nCode)
{
    static const char16_t* const kTexts[] = {
        u"Testing completed successfully.",
        u"Operation was cancelled by user.",
        u"The selected track was too short to run a level test on.",
        u"Failure playing the track.",
        u"Failure recording the wave data.",
        u"Memory allocation error.",
        u"No sound was detected from the sound card.",
        u"Too much clipping even with volume set at minimum level.",
        u"Failure opening system mixer.",
        u"No audio CD's were detected. Please insert an audio CD into your CD-Rom drive and try again.",
        u"Can't create the CD Manager activeX control.",
    };
    if (nCode >= 0 && nCode < static_cast<int>(std::size(kTexts)))
        return Translate(kTexts[nCode]);
    return CWString::FormatNew(Translate(u"Unrecognized volume testing error: %d").GetString(), nCode);
}

SLevelMeasurement MeasurementOf(const SRecorderStatistics& stats)
{
    SLevelMeasurement measurement;
    // 300 clipped of 200000 samples give 0.15 percent, just above kClippingThreshold.
    measurement.dClipping = stats[0] > 0 ? double(stats[1]) / double(stats[0]) * 100.0 : 0.0;
    measurement.nLevel = stats[3];
    return measurement;
}

// 4.5154 is about log10(32767), so full scale reads as 0 dB, and kLevelTarget (5193) as 20 x
// (3.7154 - 4.5154) = -16 dB.
double LoudnessDb(int nLevel)
{
    return nLevel > 0 ? 20.0 * (std::log10(double(nLevel)) - 4.5154) : -99.0;
}

CAnalogLevelSearch::CAnalogLevelSearch(MeasureFn fnMeasure, ApplyFn fnApply, ProgressFn fnProgress)
    : m_fnMeasure(std::move(fnMeasure)), m_fnApply(std::move(fnApply)), m_fnProgress(std::move(fnProgress))
{
}

// Prefers the probe that clips most, since that place limits the volume; when none clips, the
// loudest one decides. The strict comparisons keep the earliest probe on a tie.
int CAnalogLevelSearch::ChooseProbe() const
{
    int nChosen = 0;
    for (int i = 1; i < kProbeCount; ++i)
        if (m_aProbes[size_t(i)].dClipping > m_aProbes[size_t(nChosen)].dClipping)
            nChosen = i;
    if (m_aProbes[size_t(nChosen)].dClipping >= kNoClipping)
        return nChosen;
    nChosen = 0;
    for (int i = 1; i < kProbeCount; ++i)
        if (m_aProbes[size_t(i)].nLevel > m_aProbes[size_t(nChosen)].nLevel)
            nChosen = i;
    return nChosen;
}

int CAnalogLevelSearch::Run(int nTrackStartMs, int nEndMs, int& nVolume)
{
    int nLow = 0;
    int nHigh = 100;
    m_last = SLevelMeasurement();
    m_nProgress = 0;
    if (m_fnProgress)
        m_fnProgress(m_nProgress);
    if (nEndMs - nTrackStartMs < kShortestSpanMs)
        return kLevelTestTooShort;
    m_fnApply(nVolume);
    const int nStart = nTrackStartMs + kLeadInMs;
    // A span of 158000 ms gives steps of 10000 ms, so the probes start 4000 to 144000 ms into the
    // audio. At exactly 8000 ms the step is 0 and all probes share one position.
    const int nStep = (nEndMs - nTrackStartMs - kShortestSpanMs) / kProbeCount;
    int nCode = kLevelTestOk;
    for (int i = 0; i < kProbeCount; ++i) {
        SLevelMeasurement measurement;
        const int nPosition = nStart + i * nStep;
        if (!m_fnMeasure(nPosition, measurement, nCode))
            return nCode;
        m_aProbes[size_t(i)] = {measurement.nLevel, measurement.dClipping, nPosition};
        m_nProgress = 4 * (i + 1);
        if (m_fnProgress)
            m_fnProgress(m_nProgress);
    }
    const SProbe& chosen = m_aProbes[size_t(ChooseProbe())];
    m_last = {chosen.dClipping, chosen.nLevel};
    // Above any percentage, so the first branch below cannot be taken in the first round.
    double dBest = 101.0;
    int nMinimum = nVolume;
    for (int nRound = 0; nRound < kMaxRounds; ++nRound) {
        bool bDone = false;
        // Clipping that grew more than fivefold although the volume is the lowest tried is not
        // cured by going lower, so the range moves up. With 1 percent at 50 and 6 percent at 25,
        // the lower bound becomes 27 and, with 49 above, the next volume is 38.
        if (m_last.dClipping > 5.0 * dBest && nVolume <= nMinimum && nVolume < nHigh) {
            const int nRaised = std::clamp(nVolume + 2, 8, 100);
            nLow = nRaised;
            nMinimum = nRaised;
            nHigh = std::min(std::max(nRaised + 2, nHigh), 100);
            nVolume = (nLow + nHigh) / 2;
        } else if (m_last.dClipping > kClippingThreshold && nLow < nVolume) {
            nHigh = nVolume - 1;
            nVolume = std::min(nVolume - 1, (nVolume + nLow) / 2);
        } else if (m_last.nLevel < kLevelTarget && nVolume < nHigh) {
            nLow = nVolume;
            // Rounding up keeps the search moving: from 48 with an upper bound of 49 it reaches 49
            // instead of staying at 48.
            nVolume = std::max(nVolume, (nHigh + nVolume + 1) / 2);
        } else {
            bDone = true;
        }
        bDone = bDone || nLow == nHigh;
        dBest = std::min(dBest, m_last.dClipping);
        nMinimum = std::min(nMinimum, nVolume);
        if (bDone)
            break;
        m_fnApply(nVolume);
        if (!m_fnMeasure(chosen.nPositionMs, m_last, nCode))
            return nCode;
        m_nProgress += 4;
        if (m_fnProgress)
            m_fnProgress(m_nProgress);
    }
    if (nVolume == 100 && m_last.nLevel < 1000 && m_last.dClipping < 0.0001)
        return kLevelTestNoSound;
    return kLevelTestOk;
}

CAutoVolumeAdjuster::EStep CAutoVolumeAdjuster::Step(const SLevelMeasurement& measurement)
{
    if (m_nFloor == m_nCeiling)
        return EStep::Finish;
    if (measurement.dClipping > kClippingThreshold) {
        if (m_nVolume <= m_nFloor)
            return EStep::Finish;
        m_nCeiling = m_nVolume;
        // Far from the floor the volume drops by 10 (50 to 40); within 19 of it the distance is
        // halved (20 to 15).
        m_nVolume = m_nVolume - m_nFloor > 19 ? m_nVolume - 10 : (m_nVolume + m_nFloor) / 2;
        m_nStable = 0;
        m_fnApply(m_nVolume);
        return EStep::Continue;
    }
    if (measurement.nLevel >= kLevelTarget || m_nVolume >= m_nCeiling)
        return ++m_nStable >= 2 ? EStep::Finish : EStep::Continue;
    m_nVolume = std::min((m_nVolume + 1 + m_nCeiling) / 2, m_nVolume + 10);
    m_nStable = 0;
    m_fnApply(m_nVolume);
    return EStep::Continue;
}

// The tests run from worst to mildest, so the first match wins. nEndFlag is written only for no
// sound; otherwise the caller's value stays.
CWString JudgeAutoVolume(const SLevelMeasurement& measurement, int nVolume, int& nEndFlag)
{
    if (measurement.dClipping > 2.0)
        return Translate(u"The clipping distortion was extremely high.\nYou should decrease the volume on your audio "
                         u"device and try again.");
    if (measurement.dClipping > 0.2)
        return Translate(u"The clipping distortion was high.\nYou may want to decrease the volume on your audio device "
                         u"and try again.");
    if (nVolume != 100 || measurement.nLevel >= kLevelTarget)
        return CWString();
    if (measurement.dClipping < 0.0001 && measurement.nLevel < 1000) {
        nEndFlag = 4;
        return Translate(u"No sound was detected. Check that your audio device is working and try again.");
    }
    return Translate(
        u"The line level is very low. You may want to increase the volume on your audio device and try again.");
}
