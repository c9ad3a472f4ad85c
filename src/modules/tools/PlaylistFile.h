#pragma once
// The playlist files that the tag analyzer expands, in the forms other programs write them:
// M3U (also M3U8, with "#EXTINF" titles and lengths), PLS (with TitleN and LengthN), ASX (also
// WAX and WVX), WPL (also ZPL), XSPF, RealJukebox's RMP, the library's own MPL export, iTunes'
// XML and text exports, My Movies' XML data files and QuickTime's media links (QTL).
// Thread: any.

#include <vector>

#include "core/WString.h"

// True for the types that are playlists by their name ("m3u", "m3u8", "pls", "asx", "wax", "wvx",
// "wpl", "zpl", "xspf", "mpl", "rmp", "qtl", "cue" (whose tracks the cue sheet reader gives),
// and "bpl" and "xpl", which are refused when read).
bool IsPlaylistFileType(const CWString& strFileType);

// Those, and an "xml" or "txt" file whose first bytes show iTunes' or My Movies' export.
bool IsPlaylistFile(const CWString& strPath, const CWString& strFileType);

struct SPlaylistEntry {
    CWString strPath;
    CWString strTitle;    // empty when the playlist gives none
    double dSeconds = -1; // the length the playlist gives, -1 for none
};

// The entries the playlist lists, in its order: relative names joined to the playlist's folder,
// "file://" addresses as paths, other addresses as written. False, with the reason, when the
// file cannot be read, is too large to be a playlist or is not of its kind.
bool ReadPlaylistEntries(const CWString& strPath, const CWString& strFileType, std::vector<SPlaylistEntry>& aEntries,
                         CWString* pstrReason = nullptr);
