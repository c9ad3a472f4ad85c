#pragma once
// The command codes a burn sends beside the job pages' notifications.

inline constexpr int kBurnFileStatusChanged = 34013; // file key, or -1 for every file
inline constexpr int kBurnTrackChanged = 34014;      // file key
inline constexpr int kBurnStarted = 34019;
inline constexpr int kBurnRefreshViews = 22007;
