#pragma once
// The recycle bin: the user's freedesktop.org trash ("home trash"), written by our own code.
// A trashed item goes to "files/" under a name free in both "files/" and "info/"; beside it
// "info/<name>.trashinfo" records where it came from and when:
//   [Trash Info]
//   Path=/music/My%20Song.mp3        (the absolute path, UTF-8, %-escaped, "/" kept)
//   DeletionDate=2024-05-01T13:45:00  (local time, from the program's clock)
// The info file is created first (exclusively: it reserves the name), then the item moved;
// when the move fails the info file is removed again.
// The trash folder is "$XDG_DATA_HOME/Trash/" (default "~/.local/share/Trash/"), or "Trash/"
// in the data folder when HALVORA_HOME is set, so tests never touch the real trash.
// Items on another file system are copied into the home trash and then deleted (the per-volume
// ".Trash" folders are not used). Thread: any.

#include "core/Result.h"
#include "core/WString.h"

// The trash folder, with a trailing '/'.
CWString GetTrashFolder();

// Moves a file, link or folder to the trash; gives the path it now has in "files/".
CResult<CWString> MoveToTrash(const CWString& strPath);

// The text of a path in a .trashinfo "Path=" line: its UTF-8 bytes, with every byte but
// letters, digits, "-._~" and "/" escaped as "%XX".
CWString EscapeTrashInfoPath(const CWString& strPath);
