#pragma once
// Start-up: the tag panel ("File Properties"), the image page ("Image") and the playlists page
// ("Playlists") join the action window's page factory, and a file list's selection becomes
// the current view's selection and the UI core's view status (34011), which the action window
// follows, so these pages work on the files the user selected.
// Thread: the UI thread.

void InstallActionWindowTagPages();
