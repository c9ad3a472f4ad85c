/*
 * Captures the start tick and the episode seed together, once, in a function-local static, so that
 * both stem from the same first use and later calls only read them.
 */
#include "app/application/StartupStatics.h"

#include <cmath>

#include "core/DateTime.h"
#include "platform/base/Time.h"

namespace {

constexpr double kEpisodeSeedRate = 13.71;
constexpr double kEpisodeSeedModulus = 100000000.0;

struct SStartupStatics {
    DWORD nStartTick = GetTickCount();
    uint32_t nEpisodeSeed = ComputeEpisodeSeed(GetLocalTimeAsDate().GetValue());
};

const SStartupStatics& StartupStatics()
{
    static const SStartupStatics s_statics;
    return s_statics;
}

// Taken as the program's statics are made, before start-up.
const DWORD g_nStartTickReady = StartupStatics().nStartTick;

} // namespace

DWORD GetStartTick()
{
    return StartupStatics().nStartTick;
}

uint32_t ComputeEpisodeSeed(double dLocalDate)
{
    // Date 45000 gives 45000 x 86400 x 13.71 = 53304480000, of which the modulus leaves about
    // 4480000.
    const double dValue = std::fmod(dLocalDate * 86400.0 * kEpisodeSeedRate, kEpisodeSeedModulus);
    // fmod keeps the sign, so a negative date gives 0.
    return dValue > 0 ? static_cast<uint32_t>(dValue) : 0;
}

uint32_t GetEpisodeSeed()
{
    return StartupStatics().nEpisodeSeed;
}

CRandom& EpisodeRandom()
{
    static CRandom s_random(GetEpisodeSeed());
    return s_random;
}
