#pragma once
// The kit edit's context menu shown as a kit menu: entries become items (command 0 a
// separator, disabled entries greyed) and the chosen command comes back (-1 for none).
// Start-up installs it once; until then edits show no context menu.
// Thread: the UI thread.

#include <vector>

#include "ui/framework/controls/EditModel.h"

int TrackVXEditMenu(HWND hOwner, VXPoint ptScreen, const std::vector<SVXEditMenuEntry>& aEntries);
void InstallVXEditMenuTracker();
