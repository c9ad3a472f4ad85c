/*
 * Keeps one playlist's files beside a clone of the playlist as it was when they were read, and
 * reads them again only when the two differ.
 */
#include "devices/engine/HHPlaylistCacheEntry.h"

#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"

CHHPlaylistCacheEntry::CHHPlaylistCacheEntry(HVDB* pLibrary, int nPlaylistID)
    : m_pLibrary(pLibrary), m_nPlaylistID(nPlaylistID)
{
}

CHHPlaylistCacheEntry::~CHHPlaylistCacheEntry() = default;

CRefPtr<CPlaylistEx> CHHPlaylistCacheEntry::FindPlaylist() const
{
    CPlaylistsExDB* pPlaylists = m_pLibrary ? m_pLibrary->GetPLDB() : nullptr;
    return pPlaylists ? pPlaylists->GetPlaylistByID(m_nPlaylistID) : CRefPtr<CPlaylistEx>();
}

void CHHPlaylistCacheEntry::Refresh()
{
    const CRefPtr<CPlaylistEx> spPlaylist = FindPlaylist();
    // A playlist that can't be found never matches, so its entry is rebuilt at each refresh.
    if (m_spFiles && m_spSnapshot && spPlaylist && m_spSnapshot->IsEqual(*spPlaylist, false, false))
        return;
    // Made even without a playlist, so GetFiles is not null after a refresh.
    m_spFiles = std::make_unique<CMediaInfoArray>(m_pLibrary);
    m_spSnapshot = spPlaylist ? spPlaylist->Clone() : CRefPtr<CPlaylistEx>();
    if (CPlaylistsExDB* pPlaylists = spPlaylist ? m_pLibrary->GetPLDB() : nullptr)
        (void)pPlaylists->GetPlaylistFiles(m_nPlaylistID, *m_spFiles);
}
