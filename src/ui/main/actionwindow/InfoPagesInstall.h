#pragma once
// Start-up: the statistics page ("Stats"), the format page ("Format"), the playback display ("Playback Display"), the
// import progress page ("Synchronize Library"), the waiting page ("Progress") and the shopping cart
// ("Shopping Cart") join the action window's page factory.
// Thread: the UI thread.

void InstallActionWindowInfoPages();
