#pragma once
// The main window's side of the flavor's behaviour (IHVFlavorUI, app/core/Flavor.h): the main UI
// window's redraw lock and layout, the views of the view tabs and the pages of the action
// window. Installed at start-up, before the flavor is first asked to show anything.
// Thread: the UI thread.

void InstallFlavorUI();
