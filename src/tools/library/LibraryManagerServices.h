#pragma once
// Puts the library manager behind the application's library loads: start-up and the
// "/Library" switch open the library it keeps as current or lists by name.
// Thread: the UI thread, at start-up.

void InstallLibraryManager();
