#pragma once
// The menus of the podcast and web-media places (tree item and header title): a podcast feed
// or "Downloaded Podcasts" (kind 19) offers the feed and download commands; the podcasts home
// (kind 18) adds, over its podcast view, the podcast pages section (home, favorites, keeping
// the page on screen); a web-media site (kind 8) the web-media sites section (home, featured
// and own websites). InstallWebPlaceMenus hands these kinds their menus (start-up).
// The website dialog of the web-media plug-ins is set at start-up (SetWebMediaSiteEditor);
// without one "Add Website..." and editing are offered greyed.
// Thread: the UI thread.

#include <functional>

#include "core/WString.h"
#include "ui/main/mainmenus/WebMenuSections.h"

// Menu command codes of the podcast places.
inline constexpr int kPodcastCmdAutoDownloadOn = 21021;
inline constexpr int kPodcastCmdAutoDownloadOff = 21022;
inline constexpr int kPodcastCmdAddFeed = 21017;
inline constexpr int kPodcastCmdEditFeed = 21018;
inline constexpr int kPodcastCmdDefaultFeeds = 21019;
inline constexpr int kPodcastCmdDeleteFeed = 21004;
inline constexpr int kPodcastCmdRecommend = 20027;
inline constexpr int kPodcastCmdViewOptions = 26009;

// The web-media plug-ins' websites (entry 0 stands for the plug-ins themselves).
SWebMediaSites& GetWebMediaSiteList();
// The website dialog: name and address in and out; true for OK (bRemove: the site goes).
using FWebMediaSiteEditor = std::function<bool(CWString& strName, CWString& strAddress, bool bEdit, bool& bRemove)>;
void SetWebMediaSiteEditor(FWebMediaSiteEditor fnEditor);

void InstallWebPlaceMenus();
