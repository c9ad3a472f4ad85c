#pragma once
// The equalizer's stored settings, which the mixer automation and the mini players share: the
// on flag (the first part of "Active") and one character a band ("Equalizer - Settings")
// under "Plugins\DSP\ZN DSP". Who changes them tells the player's listeners (notice 16).
// Thread: the UI thread.

#include "core/WString.h"

inline constexpr char16_t kEqualizerKey[] = u"Plugins\\DSP\\ZN DSP";
inline constexpr char16_t kDefaultEqualizer[] = u"OOOOOOOOOOO";

// An equalizer band's character for a value (-100..100, clamped) and back.
char16_t EqualizerCharOfValue(int nValue);
int EqualizerValueOfChar(int nPosition);

bool IsEqualizerOn();
void SetEqualizerOn(bool bOn);
// -100..100; 0 for a band the settings do not hold.
int GetEqualizerBand(int nBand);
// The value is clamped; a band the settings do not hold is left alone. The preset is cleared.
void SetEqualizerBand(int nBand, int nValue);
// The player notice that the equalizer changed; without bWait it comes once the caller is done,
// so a view that sets its bands one by one reads them back only when all are set.
void NotifyEqualizerChanged(bool bWait);
