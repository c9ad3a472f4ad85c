#pragma once
// The navigation tree of the headless desktop as the shipped product fills it at start: its
// rows in the list font (Start, Playing Now, Audio, Images, Video, Home, Podcasts, Playlists,
// Drives & Devices, Services & Plug-ins), and the desktop input that opens Drives & Devices with a click
// and Right, after which its first place (a drive, else a handheld) stands on the row below.

#include <filesystem>
#include <string>

#include "platform/window/Window.h"
#include "platform/window/WinUser.h"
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

// Opens the menu at the point ("x y") with a right-click and chooses the item with the keys (Home,
// then Down over the selectable items), as a user of the keyboard does; false when the menu or
// the enabled item did not come. Needs a program run with HALVORA_LOG_MENUS.
inline bool ChooseFromMenuAt(const std::filesystem::path& input, const std::string& strPoint,
                             const std::string& strItem)
{
    const auto fnKey = [](int nKey) { return "type " + std::to_string(nKey) + '\n'; };
    const size_t nMark = ProgramLogMark();
    if (!WriteProgramInput(input, "rclick " + strPoint + '\n') ||
        !WaitForProgramLogAfter(nMark, "Menu shown at depth 0"))
        return false;
    std::string strKeys = fnKey(VK_HOME);
    bool bFirst = true;
    for (const SLoggedMenuItem& item : WaitForLoggedMenuLevel(nMark)) {
        if (item.IsSelectable() && item.strText == strItem)
            return WriteProgramInput(input, strKeys + fnKey(VK_RETURN));
        if (item.IsSelectable() || bFirst)
            strKeys += fnKey(VK_DOWN);
        bFirst = false;
    }
    (void)WriteProgramInput(input, fnKey(VK_ESCAPE));
    return false;
}

// The same with the menu of a row of the tree.
inline bool ChooseFromTreeRowMenu(const std::filesystem::path& input, const RECT& rcTree, int nRow,
                                  const std::string& strItem)
{
    return ChooseFromMenuAt(input, TreeRowPoint(rcTree, nRow), strItem);
}
