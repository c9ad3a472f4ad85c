#pragma once
// The navigation tree of the headless desktop as the shipped product fills it at start: its
// rows in the list font (Start, Playing Now, Audio, Images, Video, Home, Podcasts, Playlists,
// Drives & Devices, Services & Plug-ins), and the desktop input that opens Drives & Devices with a click
// and Right, after which its first place (a drive, else a handheld) stands on the row below.

#include <string>

#include "platform/window/Window.h"

inline constexpr int kTreeRowHeight = 17;
inline constexpr int kDrivesAndDevicesRow = 8;
inline constexpr int kServicesRow = 9;
inline constexpr int kFirstDeviceRow = kDrivesAndDevicesRow + 1;
inline constexpr char kShippedTopLevel[] =
    "Top level: Start, Playing Now, Audio, Images, Video, Home, Podcasts, Playlists, Drives & Devices, Services & "
    "Plug-ins";

// The middle of a row of the tree, as "x y".
inline std::string TreeRowPoint(const RECT& rcTree, int nRow)
{
    return std::to_string(rcTree.left + 40) + ' ' +
           std::to_string(rcTree.top + kTreeRowHeight * nRow + kTreeRowHeight / 2);
}

// Selects a group of the tree and opens it (Right).
inline std::string OpenTreeGroupInput(const RECT& rcTree, int nRow)
{
    return "click " + TreeRowPoint(rcTree, nRow) + "\ntype 39\n";
}
