#pragma once
// The web-media site handlers in the running program: the tools core makes their list on
// first use (shortly after start-up), the web views ask it about every link before they
// navigate, the navigation tree and the web-media menus list its sites, and the website
// dialog edits the user's sites; what the menus changed is kept in the settings when the list
// goes at shutdown.
// Thread: the UI thread, at start-up.

void InstallWebMedia();
