#pragma once
// An import of a folder that the user picks asks with the Import Folder dialog in import mode
// (which may also add the folder to the auto-import list); a foreground import's summary is
// shown in the Summary window.
// Thread: the UI thread.

void InstallImportFolderChoice();
