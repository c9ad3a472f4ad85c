#pragma once
// Start-up: the right-click menus reach their owners: the column header of every file list
// opens the column menu, and recent library-tool and cover-art commands run again.
// Thread: the UI thread, after the file command executor is installed.

void InstallContextMenus();
