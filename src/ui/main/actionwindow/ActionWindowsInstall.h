#pragma once
// Puts the action window into the program: its pages into the page factory, and the window
// into the main UI window's tree column below the navigation tree, and what the main UI window
// asks of it (the "Playback Display" page that follows playback, a refresh).
// Thread: the UI thread, at start-up.

void InstallActionWindows();
