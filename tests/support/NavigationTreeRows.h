#pragma once
// The navigation tree of the headless desktop as the shipped product fills it at start: its
// rows in the list font (Start, Playing Now, Audio, Images, Video, Home, Podcasts, Playlists,
// Drives & Devices, Services & Plug-ins), and the desktop input that opens Drives & Devices with a click
// and Right, after which its first place (a drive, else a handheld) stands on the row below.

#include <filesystem>
#include <string>

#include "platform/window/Window.h"
#include "support/ProgramProcess.h"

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

// Opens Drives & Devices and clicks its first place once the tree has listed its places, as a
// user clicks the row they see: a click sent with the opening can come before the row is there.
inline bool ClickFirstDevicePlace(const std::filesystem::path& input, const RECT& rcTree)
{
    const size_t nMark = ProgramLogMark();
    return WriteProgramInput(input, OpenTreeGroupInput(rcTree, kDrivesAndDevicesRow)) &&
           WaitForProgramLogAfter(nMark, "Places: ") &&
           WriteProgramInput(input, "click " + TreeRowPoint(rcTree, kFirstDeviceRow) + '\n');
}
