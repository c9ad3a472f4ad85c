#pragma once
// The sections of the main window's menus, made by the layer that holds them (mainmenus) for
// the bars, lists and trees below it: the menu bar's menus by number, the quick-play browser,
// the volume menu and a tree item's menu. Each maker answers null until it is installed.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "ui/main/menus/MenuSection.h"

class CHVViewInfo;
class CMediaInfoArray;

struct SMenuSectionMakers {
    std::function<std::unique_ptr<VXCommandHandler>(int nMenu)> fnBarMenu;
    std::function<std::unique_ptr<VXCommandHandler>()> fnQuickPlay;
    std::function<std::unique_ptr<VXCommandHandler>()> fnVolume;
    std::function<std::unique_ptr<VXCommandHandler>(const std::vector<CHVViewInfo*>& apSelected)> fnTreeItems;
    std::function<std::unique_ptr<VXCommandHandler>(const CMediaInfoArray& files)> fnCoverArt;
    std::function<std::unique_ptr<VXCommandHandler>()> fnTray;
    std::function<std::unique_ptr<VXCommandHandler>(int nCurrentScheme)> fnSchemeTree;
    std::function<std::unique_ptr<VXCommandHandler>(CHVViewInfo& source)> fnViewFiles;
    std::function<std::unique_ptr<VXCommandHandler>()> fnMiniPlayer;
    std::function<std::unique_ptr<VXCommandHandler>(int nZone, bool bDisplayView)> fnDisplayName;
};

// Start-up; an empty set puts back "none" (tests).
void InstallMenuSectionMakers(SMenuSectionMakers makers);

std::unique_ptr<VXCommandHandler> MakeBarMenuSection(int nMenu);
std::unique_ptr<VXCommandHandler> MakeQuickPlaySection();
std::unique_ptr<VXCommandHandler> MakeVolumeSection();
std::unique_ptr<VXCommandHandler> MakeTreeItemSection(const std::vector<CHVViewInfo*>& apSelected);
// The cover-art section over the files (the side panel's image page).
std::unique_ptr<VXCommandHandler> MakeCoverArtSection(const CMediaInfoArray& files);
// The tray icon's menu.
std::unique_ptr<VXCommandHandler> MakeTraySection();
// The skinned mini player's menu.
std::unique_ptr<VXCommandHandler> MakeMiniPlayerSection();
// The player bar's display-name link: the engine's displays of the zone in the display view,
// else the UI modes.
std::unique_ptr<VXCommandHandler> MakeDisplayNameSection(int nZone, bool bDisplayView);
// Every view scheme by its top level, the given one checked (the view-scheme title).
std::unique_ptr<VXCommandHandler> MakeSchemeTreeSection(int nCurrentScheme);
// Play, "Add to", "More Play Options" and "Send To" for the files of a place (a tree item's
// menu); the place's files are read only when an item runs.
std::unique_ptr<VXCommandHandler> MakeViewFilesSection(CHVViewInfo& source);
