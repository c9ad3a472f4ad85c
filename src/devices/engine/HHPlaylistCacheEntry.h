#pragma once
// CHHPlaylistCacheEntry: the upload helper's copy of one synced playlist's files, read again
// only when the playlist changed since they were read (a snapshot of the playlist tells).
// Thread: the UI thread, and the upload worker's playlist stage while the helper is idle.

#include <memory>

#include "core/RefCounted.h"

class CMediaInfoArray;
class CPlaylistEx;
class HVDB;

class CHHPlaylistCacheEntry {
public:
    CHHPlaylistCacheEntry(HVDB* pLibrary, int nPlaylistID);
    ~CHHPlaylistCacheEntry();
    CHHPlaylistCacheEntry(const CHHPlaylistCacheEntry&) = delete;
    CHHPlaylistCacheEntry& operator=(const CHHPlaylistCacheEntry&) = delete;

    int GetPlaylistID() const { return m_nPlaylistID; }
    // Reads the playlist's files when the entry has none or the playlist changed since they were
    // read (its kind, search or, for a plain playlist, its files).
    void Refresh();
    // Null until the first refresh.
    const CMediaInfoArray* GetFiles() const { return m_spFiles.get(); }

private:
    CRefPtr<CPlaylistEx> FindPlaylist() const;

    HVDB* m_pLibrary;
    int m_nPlaylistID;
    std::unique_ptr<CMediaInfoArray> m_spFiles;
    CRefPtr<CPlaylistEx> m_spSnapshot;
};
