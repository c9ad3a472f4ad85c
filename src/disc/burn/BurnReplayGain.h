#pragma once
// The replay-gain values of a burn list: each entry's adjustment for the gain mode (0 track,
// otherwise album) with the list's average for entries without one, the list's headroom, and
// whether any entry still needs analysing. A value of 0 means "no value" (an analysed track of
// exactly 0 dB is stored as -0.0001).
// The playback's "Auto" mode burns with track gains: a burn list is rarely one album.
// Thread: the UI thread (the library lock is taken per entry).

#include "library/filelists/MediaInfoArray.h"

// The gain mode the playback's replay gain uses; false when it is off.
bool GetPlaybackReplayGainMode(int& nMode);
// The entry's adjustment in dB, or fFallback when it has none.
double GetReplayGainAt(CMediaInfoArray& list, int nIndex, int nMode, double fFallback);
// The average adjustment of the entries that have one; 0 when none has.
double GetAverageReplayGain(CMediaInfoArray& list, int nMode);
// Over all entries, the smallest difference of peak headroom (80 dB below a peak of 0.0001,
// 0 dB from 1 up, -20 log10(peak) between; an unanalysed entry counts as peak 1) and the
// adjustment applied (the average for entries without one); 0 for an empty list.
double GetReplayGainHeadroom(CMediaInfoArray& list, int nMode);
// True when an entry has no gain for the mode, or nothing was analysed of it.
bool NeedsReplayGainAnalysis(CMediaInfoArray& list, int nMode);
