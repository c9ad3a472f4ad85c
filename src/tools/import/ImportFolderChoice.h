#pragma once
// Until the Import Folder dialog comes, an import of a folder that the user picks asks with
// the window kit's folder browser, starting where the user browsed last (else the Music
// folder), and imports the chosen folder with the default file types; a foreground import's
// summary is shown in a box.
// Thread: the UI thread.

void InstallImportFolderChoice();
