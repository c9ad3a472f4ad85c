#pragma once
// An import of a folder that the user picks asks with the Import Folder dialog in import mode
// (which may also add the folder to the auto-import list); an auto-import entry is edited in
// the same dialog in watch-list mode ("Auto-Import Folder"); a foreground import's summary is
// shown in the Summary window.
// Thread: the UI thread.

void InstallImportFolderChoice();
