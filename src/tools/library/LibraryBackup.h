#pragma once
// File > Library > Back Up Library... and Restore Library...: the library's own files (its
// ".zrd" and ".xml" files, not its lock or caches) saved first and zipped into an archive the
// user names, and such an archive put back in place of the library in use.
// Rulings:
// - An archive is restored only when it unpacks whole and holds a library ("mediafiles.zrd")
//   and nothing but library files; it is unpacked inside the library folder first, then the
//   library's files are set aside and the backup's moved in, so that a failure on the way
//   puts the library's own files back.
// - Restoring stops the running tools (the user may decline) and the playback first; the
//   library is loaded again afterwards, with its rights as before.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/base/WinTypes.h"

inline constexpr char16_t kLastLibraryBackupFolderSetting[] = u"Directory - Last Library Backup";

// Asks for the archive, saves the library and zips it; false when nothing was written.
bool BackupLibrary(HWND hOwner);
// Asks for an archive and restores it; false when the library in use stays.
bool RestoreLibrary(HWND hOwner);

// Registers both as the file commands' backup commands (start-up).
void InstallLibraryBackup();
