#pragma once
// The output plug-in modules: shared libraries listed under the settings key "Plugins\Output"
// (each subkey's "Path") that export "GetOutputPlugin". The Playback options page lists their
// plug-ins by display name and opens a plug-in's own settings; the player plays a zone to the
// elements of the plug-in its record chooses.
//
// GetOutputPlugin(index, &plugin) returns 0 and gives a new plug-in object while the index names
// one of the module's plug-ins, non-zero past the last. The object's first slot destroys it
// (flag 1); the caller never deletes it.
// Thread: the UI thread.

#include "platform/base/WinTypes.h"

inline constexpr char GetOutputPluginEntryName[] = "GetOutputPlugin";
inline constexpr char16_t kOutputPluginsKey[] = u"Plugins\\Output";
inline constexpr int kOutputPluginNameUnits = 1024;

// Query codes.
inline constexpr int kOutputQueryName = 0;
inline constexpr int kOutputQueryElements = 1;
inline constexpr int kOutputQueryHasSettings = 4;
// Set codes.
inline constexpr int kOutputSetZone = 6;
// Command codes.
inline constexpr int kOutputCommandSettings = 4;

class IOutputPlugin {
public:
    // Slot 0.
    virtual void Destroy(int nFlag) = 0;
    // Slots 1-4: not used by the program.
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    virtual int Reserved4() = 0;
    // Slot 5: code 0 writes the display name (up to 1024 units with the end) and returns 0;
    // code 1 writes the GStreamer elements its sound goes to, in gst-launch form (same buffer),
    // and returns 0; code 4 with no buffer returns non-zero when the plug-in has a settings
    // dialog.
    virtual int Query(int nCode, char16_t* pszBuffer) = 0;
    // Slot 6: code 6 gives the zone index as decimal text.
    virtual int Set(int nCode, const char16_t* pszText) = 0;
    // Slot 7: code 4 shows the settings dialog over the parent.
    virtual int Command(int nCode, HWND hParent, LPARAM nArgument) = 0;

protected:
    ~IOutputPlugin() = default;
};

using FGetOutputPlugin = int (*)(int nIndex, IOutputPlugin** ppPlugin);
