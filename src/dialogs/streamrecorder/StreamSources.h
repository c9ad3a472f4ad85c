#pragma once
// Where a recorded stream comes from: the stream addresses a playlist address (M3U, M3U8, PLS)
// lists, and the conversion of a stream that cannot be copied raw into a Windows Media audio
// file (WMA v2 in ASF) through GStreamer.
// Rulings:
// - A playlist is read up to 64 KiB; a playlist fetched over the network may name only http
//   and https streams, so a remote list never makes the recorder copy a local file.
// Thread: any; the conversion blocks its caller until the stream ends or a stop is asked.

#include <atomic>
#include <string>
#include <vector>

#include "core/WString.h"

inline constexpr size_t kMaxStreamPlaylistBytes = 65536;

// True for the file types of playlists: "m3u", "m3u8", "pls" (any case).
bool IsStreamPlaylistType(const CWString& strFileType);

// The entries of a playlist's text, in its order (PLS by their FileN numbers). bRemote keeps
// only http and https addresses.
std::vector<std::string> ParseStreamPlaylist(const std::string& strText, bool bPls, bool bRemote);

// Fetches the playlist at the address (at most kMaxStreamPlaylistBytes) and gives its entries;
// empty when it cannot be read or lists none.
std::vector<std::string> ReadStreamPlaylist(const std::string& strUrl, int nTimeoutMs);

// Decodes the stream at the address (a URI) and writes it to the open file as Windows Media
// audio until the stream ends or bStop is set; false when the stream could not be decoded or
// nothing was written.
bool ConvertStreamToWindowsMedia(const std::string& strUri, int nFd, const std::atomic<bool>& bStop);
