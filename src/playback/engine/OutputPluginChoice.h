#pragma once
// The output plug-in a zone plays to: the one its "Player Core" record names ("Output Plugin
// Path" and "Output Plugin Index", with the zone as the instance), which the Playback options
// page chooses. The plug-in gives the GStreamer elements its sound goes to.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "system/modules/IOutputPlugin.h"

class CLibraryHandle;

// A plug-in object that destroys itself through its first slot.
struct COutputPluginRelease {
    void operator()(IOutputPlugin* p) const { p->Destroy(1); }
};
using COutputPluginPtr = std::unique_ptr<IOutputPlugin, COutputPluginRelease>;

// The module's plug-in of that index, or null past its last one or without the export.
COutputPluginPtr MakeOutputPlugin(const CLibraryHandle& module, int nIndex);

// The module a zone's record names when it names none: the shipped "ZN Output" in the folder
// of "Plugins\Output", empty when no folder is registered.
CWString GetDefaultOutputPluginPath();

// The elements (in gst-launch form) of the plug-in that the zone's record chooses; empty when
// it names no module that loads, no plug-in of that index, or one that gives no elements.
CWString ReadZoneOutputElements(int nZoneIndex);
