#pragma once
// Start-up: the tag panel ("File Properties"), the image page ("Image") and the playlists page
// ("Playlists") join the action window's page factory.
// Thread: the UI thread.

void InstallActionWindowTagPages();
