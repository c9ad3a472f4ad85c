/*
 * Answers genre lookups in both directions from two maps filled by one catalog answer. Both
 * lookups go through Find, which calls Load when the map it needs is empty. A failed call leaves
 * both maps empty, so the next lookup asks the store again.
 */
#include "store/giants/MGGenreMaps.h"

CWString MGGenreMaps::GetGenreName(const CWString& strGenreId)
{
    return Find(&MGGenreMaps::m_names, strGenreId);
}

CWString MGGenreMaps::GetGenreId(const CWString& strName)
{
    return Find(&MGGenreMaps::m_ids, strName);
}

CWString MGGenreMaps::Find(Map MGGenreMaps::*pMap, const CWString& strKey)
{
    bool bLoad = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        bLoad = (this->*pMap).empty();
    }
    // Load takes m_lock itself and std::mutex is not recursive, so the guard above must be
    // released by now. Two threads may both load; the later swap wins.
    if (bLoad)
        Load();
    std::lock_guard<std::mutex> guard(m_lock);
    const Map& map = this->*pMap;
    const auto it = map.find(strKey);
    return it == map.end() ? CWString() : it->second;
}

void MGGenreMaps::Load()
{
    Map names;
    Map ids;
    const auto spResult = m_catalog.GetAudioGenres();
    if (spResult && MGIsSuccess(spResult->number)) {
        for (const auto& spGenre : spResult->items.items) {
            const CWString strId = CWString::FormatNew(u"%d", spGenre->genreID.value);
            names[strId] = spGenre->name.value;
            ids[spGenre->name.value] = strId;
        }
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_names.swap(names);
    m_ids.swap(ids);
}
