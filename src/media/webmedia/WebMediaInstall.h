#pragma once
// The web-media site handlers in the running program: the tools core makes their list on
// first use (the first page a web view opens), the web views ask it about every link before
// they navigate, the navigation tree and the web-media menus list its sites from then on, and
// the website dialog edits the user's sites; what the menus changed is kept in the settings
// when the list goes at shutdown.
// Thread: the UI thread, at start-up.

#include "media/webmedia/WebMediaPlugin.h"
#include "ui/main/mainmenus/WebMenuSections.h"

inline constexpr int kWebMediaStartPages = 3;

void InstallWebMedia();

// The web-media menus' sites: the built-in site handlers (featured, after the start pages) and
// the user's sites of the list; what the menus changed (featured sites on and off, the user's
// sites added, renamed, re-addressed and removed) taken back into the list.
void FillWebMediaMenuSites(const CWebMediaPluginList& list, SWebMediaSites& menuSites);
void ApplyWebMediaMenuSites(const SWebMediaSites& menuSites, CWebMediaPluginList& list);
