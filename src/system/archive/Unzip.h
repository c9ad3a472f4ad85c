#pragma once
// Unpacking a zip archive into a folder. Thread: any; two calls must not unpack into the same
// folder at once.
//
// Rulings:
// - The third argument is the overwrite flag; the archive's folders are always kept, created
//   below the target folder as needed.
// - An entry that would land outside the target folder (an absolute name, a ".." part, a
//   symbolic link, or a path through a link already in the folder) or that is encrypted makes
//   the whole archive fail: nothing is written when any name is refused.
// - Each file is written beside its target and renamed over it, so a damaged entry never
//   destroys the file it would have replaced.
// - Without overwriting, a file already in the folder stays and its entry is skipped.

#include "core/WString.h"

enum EUnzipMode : int {
    eUnzipKeepExisting = 0,
    eUnzipOverwrite = 1,
};

// Unpacks every entry of the archive into the folder, creating the folder when missing.
// 1 when every entry was unpacked (or skipped as kept), 0 when the archive cannot be read, a
// name is refused or a file cannot be written.
[[nodiscard]] int UnzipFile(const CWString& strArchive, const CWString& strFolder, EUnzipMode eMode);
