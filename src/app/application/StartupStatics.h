#pragma once
// Values set up before start-up that other parts of the program rely on: the start tick (the
// log's "Pre-logging time" counts from it) and the seed of podcast episode numbers, which
// differs from run to run and grows with the clock (about 13.71 a second).
// Thread: set before any other thread exists; read from any thread. The episode generator
// belongs to the UI thread.

#include <cstdint>

#include "core/Random.h"
#include "platform/base/WinTypes.h"

// GetTickCount when the program's statics were made.
DWORD GetStartTick();
// The integer part of fmod(local time as a date x 86400 x 13.71, 100000000).
uint32_t ComputeEpisodeSeed(double dLocalDate);
// The seed taken before start-up.
uint32_t GetEpisodeSeed();
// A generator seeded with the episode seed, for the episode numbers.
CRandom& EpisodeRandom();
