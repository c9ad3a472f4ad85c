#pragma once
// The Music Giants audio genres: name by id text and id text by name (exact comparison), loaded
// from GetAudioGenres on the first lookup and again whenever the map a lookup uses is empty.
// Only top-level genres count; styles are not entered.
// Thread: any; the maps sit under a lock and the catalog call runs outside it.

#include <map>
#include <mutex>

#include "store/giants/MGCatalog.h"

class MGGenreMaps {
public:
    explicit MGGenreMaps(const MGCatalogService& catalog) : m_catalog(catalog) {}

    // Empty for an unknown genre.
    CWString GetGenreName(const CWString& strGenreId);
    // Empty for an unknown name (its integer is 0).
    CWString GetGenreId(const CWString& strName);

private:
    using Map = std::map<CWString, CWString>;

    CWString Find(Map MGGenreMaps::*pMap, const CWString& strKey);
    // Replaces both maps by the store's list; empties them when the call fails.
    void Load();

    const MGCatalogService& m_catalog;
    std::mutex m_lock;
    Map m_names; // id text -> name
    Map m_ids;   // name -> id text
};
