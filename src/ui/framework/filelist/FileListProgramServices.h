#pragma once
// What the running program installs of the file lists at start-up: the application factory's
// makers of the list columns (the library's column factory and the views' column array), and
// the file lists' services over the parts of the program that exist (the configured
// double-click action, the playlists, the flavor's tooltip text). The rest of those services
// keep their neutral answers until their subsystems exist.
// Thread: the UI thread, before the core is made.

void InstallFileListProgramServices();
