#pragma once
// The sections of the main window's menus, made by the layer that holds them (mainmenus) for
// the bars, lists and trees below it: the menu bar's menus by number, the quick-play browser,
// the volume menu and a tree item's menu. Each maker answers null until it is installed.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"
#include "ui/framework/BasicWnd.h"
#include "ui/main/menus/MenuSection.h"

class CHVMenu;
class CHVViewInfo;
class CMediaInfoArray;
class CZNFileListCtrl;

struct SMenuSectionMakers {
    std::function<std::unique_ptr<VXCommandHandler>(int nMenu)> fnBarMenu;
    std::function<std::unique_ptr<VXCommandHandler>()> fnQuickPlay;
    std::function<std::unique_ptr<VXCommandHandler>()> fnVolume;
    std::function<std::unique_ptr<VXCommandHandler>(const std::vector<CHVViewInfo*>& apSelected)> fnTreeItems;
    std::function<std::unique_ptr<VXCommandHandler>(const CMediaInfoArray& files)> fnCoverArt;
    std::function<std::unique_ptr<VXCommandHandler>()> fnTray;
    std::function<std::unique_ptr<VXCommandHandler>(int nCurrentScheme, HWND hOwner)> fnSchemeTree;
    std::function<std::unique_ptr<VXCommandHandler>(CHVViewInfo& source, int nSectionMode, int nOption)> fnViewFiles;
    std::function<std::unique_ptr<VXCommandHandler>(const VXWndRef& refWindow, CHVViewInfo& viewInfo)> fnViewStyle;
    std::function<std::unique_ptr<VXCommandHandler>()> fnMiniPlayer;
    std::function<std::unique_ptr<VXCommandHandler>(int nZone, bool bDisplayView)> fnDisplayName;
    std::function<std::unique_ptr<VXCommandHandler>(CZNFileListCtrl& list)> fnFileList;
    std::function<std::unique_ptr<VXCommandHandler>(const CMediaInfoArray& files)> fnFileCommands;
};

// Start-up; an empty set puts back "none" (tests).
void InstallMenuSectionMakers(SMenuSectionMakers makers);

std::unique_ptr<VXCommandHandler> MakeBarMenuSection(int nMenu);
std::unique_ptr<VXCommandHandler> MakeQuickPlaySection();
std::unique_ptr<VXCommandHandler> MakeVolumeSection();
std::unique_ptr<VXCommandHandler> MakeTreeItemSection(const std::vector<CHVViewInfo*>& apSelected);
// A file list's own right-click menu over its selection (a side-panel page's list).
std::unique_ptr<VXCommandHandler> MakeFileListSection(CZNFileListCtrl& list);
// The cover-art section over the files (the side panel's image page).
std::unique_ptr<VXCommandHandler> MakeCoverArtSection(const CMediaInfoArray& files);
// Play, "Add to", "More Play Options" and "Send To" for the files (a category pane's menu in
// tagging mode); 0 when no maker is installed.
int AddFileCommandsSection(CHVMenu& menu, const CMediaInfoArray& files);
// The tray icon's menu.
std::unique_ptr<VXCommandHandler> MakeTraySection();
// The skinned mini player's menu.
std::unique_ptr<VXCommandHandler> MakeMiniPlayerSection();
// The player bar's display-name link: the engine's displays of the zone in the display view,
// else the UI modes.
std::unique_ptr<VXCommandHandler> MakeDisplayNameSection(int nZone, bool bDisplayView);
// Every view scheme by its top level, the given one checked (the view-scheme title).
// hOwner: the window whose view the chosen scheme is shown in (its tab becomes the active one).
std::unique_ptr<VXCommandHandler> MakeSchemeTreeSection(int nCurrentScheme, HWND hOwner);
// The file sections of places' menus: Play and Add to only, or all of the items.
inline constexpr int kFilesSectionPlayAdd = 1;
inline constexpr int kFilesSectionAll = 4;
// The option of Playing Now's files.
inline constexpr int kFilesOptionPlayingNow = 1;

// Play, "Add to", "More Play Options" and "Send To" for the files of a place (a tree item's
// menu); the place's files are read only when an item runs. The section mode picks the items
// (1: Play and Add to only; 4: all of them); option 1: the files are Playing Now's.
std::unique_ptr<VXCommandHandler> MakeViewFilesSection(CHVViewInfo& source, int nSectionMode = kFilesSectionAll,
                                                       int nOption = 0);
// "View As", "Group By" and "Sort By" for the view shown in the window (the active view when
// the window holds none): a place's menu in its view header.
std::unique_ptr<VXCommandHandler> MakeViewStyleSection(const VXWndRef& refWindow, CHVViewInfo& viewInfo);
