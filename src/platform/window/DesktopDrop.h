#pragma once
// Drops that come from other programs on the desktop (files, text) reach the program
// through one receiver that the drag-and-drop layer installs when it starts; the display
// backend hands each completed drop to it on the UI thread. With no receiver installed the
// drop is refused (and says so in the debug output).
// Thread: SetDesktopDropReceiver from any thread; DeliverDesktopDrop on the UI thread.

#include <functional>
#include <vector>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

struct SDesktopDrop {
    POINT ptScreen; // where the pointer was when the drop was released
    std::vector<CWString> aFiles;
    CWString strText; // dropped text (when no files came)
};

using FDesktopDropReceiver = std::function<void(const SDesktopDrop&)>;

// An empty function removes the receiver.
void SetDesktopDropReceiver(FDesktopDropReceiver fnReceiver);
// False when no receiver is installed or the drop is empty.
bool DeliverDesktopDrop(const SDesktopDrop& drop);
