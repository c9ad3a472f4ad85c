#pragma once
// Start-up: the main window's menus reach their owners: the menu bar's menus (File, Edit,
// View, Player, Tools, Help, Quick Play, Zones), the file lists' and the navigation tree's
// right-click menus, the player bar's quick-play, volume and display menus and a zone's playback
// menu.
// Thread: the UI thread, before the main window is made.

#include <memory>

#include "ui/main/menus/MenuSection.h"

class CZNFileListCtrl;

void InstallMainMenus();

// The section of a menu bar menu by its number; null for a number this layer has no menu for.
std::unique_ptr<VXCommandHandler> MakeMainMenuSection(int nMenu);

// Shows the file list's menu at the screen point and runs the choice; 1 when shown. A list
// with items of its own puts their section in front.
int ShowFileListMenu(CZNFileListCtrl& list, int x, int y, std::unique_ptr<VXCommandHandler> spLeading = nullptr);
// Shows a zone's playback menu (the player and the playback display) at the screen point.
void ShowZonePlaybackMenu(int nZone, int x, int y);
// The zone's video settings menu (its filters and the engines' settings) at the screen point.
void ShowZoneVideoSettingsMenu(int nZone, int x, int y);
