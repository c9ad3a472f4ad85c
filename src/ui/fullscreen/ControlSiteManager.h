#pragma once
// CHVControlSiteManager: the program's control-site manager. Every dialog made from a dialog
// template gets the program's user-interface font: the face of the tools module's default
// font, at the point size of its height on this screen.
// Thread: the UI thread.

#include <memory>

#include "platform/afx/Dialog.h"

class CHVControlSiteManager final : public COccManager {
public:
    std::unique_ptr<CDialogTemplate> PreCreateDialog(const CDialogTemplate& dialogTemplate) override;
};

// Start-up: dialogs from templates take the program's font from now on.
void InstallControlSiteManager();
