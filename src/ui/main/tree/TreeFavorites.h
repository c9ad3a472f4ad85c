#pragma once
// CTreeFavorites: the places of the navigation tree the user bookmarked: each a display name and
// a location (the names of the tree items from the top down to the place, joined with "\").
// At most 100; a divider ("<divider>" as name and location) separates groups in the favorites
// menu and counts as one. Every change is saved at once to the setting "Tree Favorites": the
// counted token "Favorites (v4)", then name and location of each favorite as counted tokens, so
// any character (also "|", ")" and ":") survives a reload. A value of another form loads as
// no favorites and is replaced by the next save.
// Thread: the UI thread.

#include <utility>
#include <vector>

#include "core/WString.h"

inline constexpr int kMaxTreeFavorites = 100;
inline constexpr char16_t kTreeFavoriteDivider[] = u"<divider>";

class CTreeFavorites {
public:
    CTreeFavorites() { Load(); }

    void Load();
    void Save() const;

    int GetCount() const { return static_cast<int>(m_aFavorites.size()); }
    // The pair at the index; two empty texts outside the list.
    std::pair<CWString, CWString> GetFavorite(int nIndex) const;
    // Appends and saves; beyond the limit the user is told and nothing is added. 1 when added.
    int AddFavorite(const CWString& strName, const CWString& strLocation);
    // Moves one favorite to another index and saves; nothing when either is outside the list.
    // 1 when moved.
    int MoveFavorite(int nFrom, int nTo);
    // Removes (the caller saves); nothing outside the list.
    void RemoveFavorite(int nIndex);
    void RenameFavorite(int nIndex, const CWString& strName);
    static bool IsDivider(const std::pair<CWString, CWString>& favorite)
    {
        return favorite.first == kTreeFavoriteDivider && favorite.second == kTreeFavoriteDivider;
    }

private:
    bool IsIndex(int nIndex) const { return nIndex >= 0 && nIndex < GetCount(); }

    std::vector<std::pair<CWString, CWString>> m_aFavorites;
};
