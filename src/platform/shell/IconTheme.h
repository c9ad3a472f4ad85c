#pragma once
// Icons by file type from the desktop's icon theme (the freedesktop icon theme and shared
// MIME info layouts), found in the data folders: $XDG_DATA_HOME, then $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share).
// - The MIME type of a file name comes from "mime/globs2" ("weight:type:glob"): "*.ext" globs
//   match ignoring case unless marked "cs"; the heaviest, then the longest, wins.
// - A type's icon names: the type with '/' as '-', its generic icon ("mime/generic-icons"),
//   then "<media>-x-generic".
// - An icon is a PNG in "icons/<theme>/<n>x<n>/<context>/<name>.png" of the themes "Adwaita"
//   and then "hicolor": the size asked for, else the nearest larger, else the nearest smaller.
//   Themes with scalable images only are not read.
// Look-ups are cached until the folders change. Thread: any.

#include <string>
#include <vector>

// Replaces the data folders (tests give a made-up theme or none); empty restores the default.
void SetShellDataFolders(std::vector<std::string> aFolders);
std::vector<std::string> GetShellDataFolders();

// "audio/mpeg"; empty when no glob matches.
std::string GetMimeTypeForFileName(const std::string& strFileName);
// "mp3" for "audio/mpeg": the extension of the heaviest "*.ext" glob of the type (the first of
// equal weight); empty when the type has none.
std::string GetExtensionForMimeType(const std::string& strMimeType);
std::vector<std::string> GetIconNamesForMimeType(const std::string& strMimeType);
// The PNG file of the first of the names that a theme has; empty when none has one.
std::string FindThemeIcon(const std::vector<std::string>& aNames, int nSize);
