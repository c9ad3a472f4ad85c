/*
 * Adds three smartlists to a library's playlists, each but the innermost searching another by its
 * path under the given folder. A list that cannot be fetched back after its creation ends the
 * process.
 */
#pragma once
// The three-level smartlist the library benchmarks search: folder\A holds folder\B, which
// holds folder\C, which searches the Lumen artists.

#include <cstdlib>

#include "core/WString.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"

inline void AddBenchSmartlists(HVDB& library, const CWString& strFolder)
{
    CPlaylistsExDB* pPlaylists = library.GetPLDB();
    // With the folder "X", the second search reads playlist=[\X\c].
    const struct {
        CWString strPath;
        CWString strSearch;
    } kLists[] = {
        {strFolder + u"\\C", CWString(u"[Artist]=lumen")},
        {strFolder + u"\\B", u"playlist=[\\" + strFolder + u"\\c]"},
        {strFolder + u"\\A", u"playlist=[\\" + strFolder + u"\\b]"},
    };
    // Innermost first, so the list a search names exists before that search is set.
    for (const auto& list : kLists) {
        const int nID = pPlaylists->CreatePlaylistByPath(list.strPath, PLAYLIST_KIND_SMARTLIST, 0, true, false,
                                                         CRefPtr<CPlaylistEx>(), 0, false);
        CRefPtr<CPlaylistEx> spList = pPlaylists->GetPlaylistByID(nID);
        if (!spList)
            std::abort();
        spList->SetProperty(u"Search", list.strSearch);
    }
}
