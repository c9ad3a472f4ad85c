#pragma once
// Saving a file list as a playlist file for automation's Files.Save: "m3u", "mpl" (the
// library's XML list) and "handheld" (an M3U or ASX list for a portable player, the kind
// chosen by the options). Formats compare without regard to case.
// Thread: the UI thread.

#include "core/WString.h"

class CMediaInfoArray;

// False for an unknown format or when the file could not be written.
bool SaveFileListAs(const CMediaInfoArray& files, const CWString& strPath, const CWString& strFormat, int nOptions);
