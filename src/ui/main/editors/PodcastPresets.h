#pragma once
// The presets of how many episodes of a podcast feed to download and to keep, for the feed
// properties and the podcast options: a drop-down's list text, and the preset that fits the
// limits stored. kNoEpisodeLimit in a number means that quantity has no limit.
// Thread: any.

#include <span>

#include "core/WString.h"

inline constexpr int kNoEpisodeLimit = 100000000;

struct SEpisodeLimitPreset {
    int nEpisodes;
    int nSizeMB;
    int nDays;
    const char16_t* pszName;
};

std::span<const SEpisodeLimitPreset> GetEpisodeDownloadPresets();
std::span<const SEpisodeLimitPreset> GetEpisodeKeepPresets();

// The names joined by "|", in table order.
CWString JoinPresetNames(std::span<const SEpisodeLimitPreset> aPresets);
// The index of the preset with the smallest sum among those at least as large as the limits in
// every quantity (the first of equals); 0 when none is.
int PickEpisodeKeepPreset(std::span<const SEpisodeLimitPreset> aPresets, int nEpisodes, int nSizeMB, int nDays);
