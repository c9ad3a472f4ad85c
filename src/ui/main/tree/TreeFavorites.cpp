/*
 * Keeps the bookmarked places as an ordered list of name and location pairs and mirrors it in one
 * settings string. Load and Save must agree on the token order, version first and then two tokens
 * for each favorite.
 */
#include "ui/main/tree/TreeFavorites.h"

#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"

namespace {

constexpr char16_t kFavoritesSetting[] = u"Tree Favorites";
constexpr char16_t kFavoritesVersion[] = u"Favorites (v4)";

} // namespace

void CTreeFavorites::Load()
{
    m_aFavorites.clear();
    const CWString strValue = g_PreferencesKey.ReadString(kFavoritesSetting, CWString());
    int nPos = 0;
    if (strValue.ReadCountedToken(nPos) != kFavoritesVersion)
        return;
    while (nPos < strValue.GetLength()) {
        CWString strName = strValue.ReadCountedToken(nPos);
        CWString strLocation = strValue.ReadCountedToken(nPos);
        // A pair of two empty texts ends the list; nothing after it is read.
        if (strName.IsEmpty() && strLocation.IsEmpty())
            break;
        m_aFavorites.emplace_back(std::move(strName), std::move(strLocation));
    }
}

void CTreeFavorites::Save() const
{
    CWString strValue;
    strValue.AppendCountedToken(kFavoritesVersion);
    for (const auto& [strName, strLocation] : m_aFavorites) {
        strValue.AppendCountedToken(strName.View());
        strValue.AppendCountedToken(strLocation.View());
    }
    (void)g_PreferencesKey.WriteString(kFavoritesSetting, strValue);
}

std::pair<CWString, CWString> CTreeFavorites::GetFavorite(int nIndex) const
{
    return IsIndex(nIndex) ? m_aFavorites[static_cast<size_t>(nIndex)] : std::pair<CWString, CWString>();
}

int CTreeFavorites::AddFavorite(const CWString& strName, const CWString& strLocation)
{
    // With 99 favorites one more fits; with 100 the new one is refused. Load doesn't apply this
    // limit.
    if (GetCount() >= kMaxTreeFavorites) {
        ShowInformationBox(u"A maximum of 100 favorites are allowed.  Please erase some existing favorites before "
                           u"creating more.");
        return 0;
    }
    m_aFavorites.emplace_back(strName, strLocation);
    Save();
    return 1;
}

int CTreeFavorites::MoveFavorite(int nFrom, int nTo)
{
    if (!IsIndex(nFrom) || !IsIndex(nTo))
        return 0;
    auto favorite = std::move(m_aFavorites[static_cast<size_t>(nFrom)]);
    m_aFavorites.erase(m_aFavorites.begin() + nFrom);
    // nTo is the index after the move, in either direction: moving 0 to 2 in A B C D leaves B C D
    // after the erase, then gives B C A D. The last index becomes the end position, which insert
    // accepts.
    m_aFavorites.insert(m_aFavorites.begin() + nTo, std::move(favorite));
    Save();
    return 1;
}

void CTreeFavorites::RemoveFavorite(int nIndex)
{
    if (IsIndex(nIndex))
        m_aFavorites.erase(m_aFavorites.begin() + nIndex);
}

void CTreeFavorites::RenameFavorite(int nIndex, const CWString& strName)
{
    if (!IsIndex(nIndex))
        return;
    m_aFavorites[static_cast<size_t>(nIndex)].first = strName;
    // The organize dialog calls this for each edit of the name, so each one writes the setting.
    Save();
}
