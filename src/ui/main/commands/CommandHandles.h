#pragma once
// The texts and file lists that commands carry as their parameter (the search command's text,
// the files a new playlist starts with): a posted command
// holds a handle, never an address, so a parameter that comes from a key binding, a remote
// control or another process can name no memory. The table keeps the text from a successful
// post until the command takes it; a refused post drops it at once, and a handle that names
// nothing (stale, taken or made up) is ignored.
// Thread: the UI thread.

#include <cstdint>
#include <memory>

#include "core/WString.h"

// A new handle for the text (never 0).
intptr_t RegisterSearchText(const CWString& strText);
// The text of the handle, which goes out of the table; false for a handle that names none.
bool TakeSearchText(intptr_t nHandle, CWString& strText);
// How many texts wait for their command.
size_t GetPendingSearchTextCount();

// Posts the search command with the text; false (and nothing kept) when the post is refused.
bool PostSearchCommand(const CWString& strText);

class CMediaInfoArray;

inline constexpr int HVC_NEW_PLAYLIST = 21009;

// The file list a new playlist (HVC_NEW_PLAYLIST) starts with; a handle that names none makes
// an empty playlist.
intptr_t RegisterNewPlaylistFiles(std::unique_ptr<CMediaInfoArray> spFiles);
std::unique_ptr<CMediaInfoArray> TakeNewPlaylistFiles(intptr_t nHandle);
// Posts HVC_NEW_PLAYLIST with a handle to the files (none: an empty playlist); false when the
// post was refused, and the files are then freed.
bool PostNewPlaylist(std::unique_ptr<CMediaInfoArray> spFiles);
