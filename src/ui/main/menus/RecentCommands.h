#pragma once
// The tools core's recent-commands list, which menus fill when their owner asks them to
// record choices. Keeping the list across runs belongs to the recent-commands menu, which
// does not exist yet: Save keeps it in memory only.
// Thread: the UI thread.

#include "app/core/Tools.h"

class CRecentCommandsHelper final : public CMRUCommandHelper {
public:
    void Save() override {}
};

// Registers the tools core's creator of the list (start-up).
void InstallRecentCommandsHelper();
