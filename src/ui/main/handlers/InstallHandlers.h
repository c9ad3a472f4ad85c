#pragma once
// Start-up: the factory makes the tools, playlists and help command handlers, and the menus
// and toolbars leave out the commands whose programs do not exist on this system.
// Thread: the UI thread, before the tools core makes its handlers.

void InstallToolsPlaylistsHelpHandlers();
