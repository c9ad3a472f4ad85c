#pragma once
// The names of the playback modes as the Playback options page and the burning dialogs list
// them, in the order of their stored values, and the page's between-tracks choices: each mode
// with a duration, searched by the stored mode and milliseconds.
// Thread: any (names are translated when the list is filled).

#include <vector>

#include "core/WStringArray.h"

// 0 "Standard (gapped)", 1 "Cross-fade (smooth)", 2 "Cross-fade (aggressive)", 3 "Gapless".
void GetTrackChangeModeNames(CWStringArray& aNames);
// 0 "Standard" .. 4 "Smooth (slow)".
void GetSeekModeNames(CWStringArray& aNames);
// 0 "Immediate" .. 3 "Fadeout (slow)".
void GetStopModeNames(CWStringArray& aNames);
// The five prebuffering names with their milliseconds.
void GetPrebufferChoices(CWStringArray& aNames, std::vector<int>& anMilliseconds);

struct STrackChangeChoice {
    int nMode = 0;
    int nMs = 0;
};
inline constexpr int kTrackChangeChoiceCount = 76;
inline constexpr int kTrackChangeGapless = 3;

// 25 durations (0.1 .. 0.9 s, then 1 .. 16 s) of mode 0, then of mode 2, then of mode 1, and
// last mode 3 alone; with their labels ("<mode name>\<seconds>s", the name alone for mode 3).
void BuildTrackChangeChoices(std::vector<STrackChangeChoice>& aChoices, CWStringArray& aLabels);
// The first choice of the mode whose duration is nearest; -1 when no choice has the mode.
int FindTrackChangeChoice(const std::vector<STrackChangeChoice>& aChoices, int nMode, int nMs);
