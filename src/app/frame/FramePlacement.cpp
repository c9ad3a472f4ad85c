/*
 * Maps a UI mode to a value name and moves the frame's placement between the window and that value
 * in the preferences key. The empty name of a mode without a placement makes both reading and
 * saving return false.
 */
#include "app/frame/FramePlacement.h"

#include <cstring>

#include "platform/window/Window.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

CWString GetFramePlacementName(int nUIMode)
{
    if (nUIMode == -999 || nUIMode == -996)
        return kStandardPlacementName;
    if (nUIMode == -997)
        return kSlimViewPlacementName;
    return CWString();
}

bool ReadFramePlacement(const CWString& strName, WINDOWPLACEMENT& placement)
{
    if (strName.IsEmpty())
        return false;
    CSettingsKey key;
    if (!key.Open(kPreferencesKeyName))
        return false;
    // Read into a local first, so the caller's placement stays untouched when the value is missing
    // or has another size.
    WINDOWPLACEMENT stored{};
    if (key.ReadBinary(strName, &stored, kFramePlacementSize) != kFramePlacementSize)
        return false;
    placement = stored;
    return true;
}

bool SaveFramePlacement(HWND hFrame, const CWString& strName)
{
    if (strName.IsEmpty() || !IsWindow(hFrame))
        return false;
    WINDOWPLACEMENT placement{};
    placement.length = kFramePlacementSize;
    if (!GetWindowPlacement(hFrame, &placement))
        return false;
    // Overwrites the reported maximised position with the actual one: a frame maximised at 1920,0
    // stores 1920,0.
    if (IsZoomed(hFrame)) {
        RECT rcWindow{};
        GetWindowRect(hFrame, &rcWindow);
        placement.ptMaxPosition = POINT{rcWindow.left, rcWindow.top};
    }
    CSettingsKey key;
    return key.Open(kPreferencesKeyName, kSettingsCreate) && key.WriteBinary(strName, &placement, kFramePlacementSize);
}
