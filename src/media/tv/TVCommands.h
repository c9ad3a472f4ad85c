#pragma once
// The television's notifications on the command bus (posted with parameter 0, zone -1).

inline constexpr int HVC_NOTIFY_TV_SCHEDULE_CHANGED = 34080;
inline constexpr int HVC_NOTIFY_TV_GUIDE_CHANGED = 34081;
inline constexpr int HVC_NOTIFY_TV_CHANNELS_CHANGED = 34082;
inline constexpr int HVC_TV_RECORDING_STARTED = 34083;
inline constexpr int HVC_TV_RECORDING_STOPPED = 34084;
