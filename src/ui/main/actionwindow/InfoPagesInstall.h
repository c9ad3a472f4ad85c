#pragma once
// Start-up: the statistics page ("Stats"), the format page ("Format"), the playback display ("Playback Display"), the
// import progress page ("Synchronize Library") and the waiting page ("Progress") join the action window's page factory.
// Thread: the UI thread.

void InstallActionWindowInfoPages();
