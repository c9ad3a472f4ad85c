#pragma once
// The playlist files that the tag analyzer expands: M3U (also M3U8) and PLS.
// Thread: any.

#include <vector>

#include "core/WString.h"

// True for "m3u", "m3u8" and "pls".
bool IsPlaylistFileType(const CWString& strFileType);

// The names the playlist lists, in its order: relative names joined to the playlist's folder,
// "file://" addresses as paths, other addresses as written. False when the file cannot be read
// or is too large to be a playlist.
bool ReadPlaylistEntries(const CWString& strPath, const CWString& strFileType, std::vector<CWString>& aEntries);
