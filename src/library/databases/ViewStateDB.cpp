/*
 * Stores and finds small texts that describe how a view was left, each addressed by view type, key
 * name and a path of items. A fixed key table decides for each key which store it belongs to,
 * which path items may hold it and whether a search climbs to parent items. Reading and writing
 * both walk the path from its last item towards the root and pick the holder by the same rules, so
 * a value is read back from where it was written. Persistent values of playlists and schemes
 * bypass the stores and live in those objects. Open has to run before the two stores exist; until
 * then reads from them find nothing and writes to them return false.
 */
#include "library/databases/ViewStateDB.h"

#include <cerrno>
#include <unistd.h>

#include "core/ScopedLock.h"
#include "library/organise/BrowserScheme.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/storage/IndexedDataFile.h"
#include "system/log/LogScope.h"

namespace {

constexpr char16_t kPersistentStoreName[] = u"view state";
constexpr char16_t kTemporaryStoreName[] = u"view state temporary";
// Sets these entries apart from the other properties of a playlist or scheme. It is part of the
// saved property name, so values saved under another prefix are no longer found.
constexpr char16_t kOwnerKeyPrefix[] = u"View State: ";
constexpr char16_t kListViewType[] = u"List";
constexpr char16_t kSortingKey[] = u"Sorting";

struct SKeyRow {
    const char16_t* m_pszName;
    // Selects the store, and also whether a playlist or scheme holds the value itself.
    bool m_bPersistent;
    // Path items that are not marked are passed over, for reading and for writing.
    bool m_bMarkedOnly;
    // When the first eligible item has no value, the search goes on to its ancestors.
    bool m_bInherit;
};

// Keys outside this table are refused. "Library View Mode Index" is the one persistent key without
// inheritance: the nearest marked item answers or the default is used.
constexpr SKeyRow kKeyTable[] = {
    {u"List Mode", true, true, true},
    {u"Columns", true, true, true},
    {u"Sorting", true, true, true},
    {u"Grouping", true, true, true},
    {u"Thumbnail Size X", true, true, true},
    {u"Thumbnail Size Y", true, true, true},
    {u"Thumbnail Spacing X", true, true, true},
    {u"Thumbnail Spacing Y", true, true, true},
    {u"Thumbnail Previous Size X", true, true, true},
    {u"Thumbnail Text", true, true, true},
    {u"Show Stack Indicator", true, true, true},
    {u"Scroll X", false, false, false},
    {u"Scroll Y", false, false, false},
    {u"Selection", false, false, false},
    {u"Selection Indexes", false, false, false},
    {u"First Visible", false, false, false},
    {u"Path", false, false, false},
    {u"Filter Order", false, false, false},
    {u"Search", false, false, false},
    {u"Pane Expansion", false, false, false},
    {u"Library View Mode Index", true, true, false},
    {u"Library View Pane Position", true, true, true},
    {u"Library View Show Fanned Thumbnails", true, true, true},
    {u"Library View Always Show Files At Bottom", true, true, true},
    {u"Library View Show Navigation Alphabet", true, true, true},
};

// Reads and writes both build their key here; a change in the order or number of the parts makes
// values already stored unreachable.
CWString MakeStoreKey(const CWString& strItemName, const CWString& strViewType, const CWString& strKeyName)
{
    CWString strKey;
    strKey.AppendCountedInt(0);
    strKey.AppendCountedToken(strItemName.View());
    strKey.AppendCountedToken(strViewType.View());
    strKey.AppendCountedToken(strKeyName.View());
    return strKey;
}

// No item name is needed, as the entry lies in the properties of the very playlist or scheme it
// describes.
CWString MakeOwnerKey(const CWString& strViewType, const CWString& strKeyName)
{
    CWString strKey = kOwnerKeyPrefix;
    strKey.AppendCountedInt(0);
    strKey.AppendCountedToken(strViewType.View());
    strKey.AppendCountedToken(strKeyName.View());
    return strKey;
}

// A list view's sorting of a smartlist or scheme is the sort of its own search.
bool IsListSorting(const CWString& strViewType, const CWString& strKeyName)
{
    return strViewType.CompareNoCase(kListViewType) == 0 && strKeyName.CompareNoCase(kSortingKey) == 0;
}

// Testing for presence first keeps a stored empty text apart from a missing one: the empty text
// counts as found and ends the search through the ancestors.
bool GetPropertyIfPresent(const CPropertyObject& properties, const CWString& strName, CWString& strValue)
{
    if (!properties.HasProperty(strName))
        return false;
    strValue = properties.GetString(strName);
    return true;
}

} // namespace

CViewStateDB::CViewStateDB(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
    for (const SKeyRow& row : kKeyTable)
        m_mapKeys.SetAt(row.m_pszName, SKeyDefinition{row.m_bPersistent, row.m_bMarkedOnly, row.m_bInherit});
}

// Defined here because the header only declares CIndexedDataFile, and the unique_ptr members need
// the complete type to delete it.
CViewStateDB::~CViewStateDB() = default;

bool CViewStateDB::Open(const CWString& strLibraryFolder)
{
    CScopedLock lock(m_pDatabase->GetLock());
    m_spPersistent = std::make_unique<CIndexedDataFile>();
    m_spTemporary = std::make_unique<CIndexedDataFile>();
    // Both results are taken before they are combined, so a failure of the first store does not
    // keep the second from being opened.
    const bool bPersistent = m_spPersistent->Open(strLibraryFolder, kPersistentStoreName);
    const bool bTemporary = m_spTemporary->Open(strLibraryFolder, kTemporaryStoreName);
    bool bWhole = true;
    for (const CIndexedDataFile* pStore : {m_spPersistent.get(), m_spTemporary.get()}) {
        for (const SDamagedFile& damaged : pStore->GetLoadDamage()) {
            m_pDatabase->NoteDamagedFile(damaged);
            bWhole = false;
        }
    }
    return bPersistent && bTemporary && bWhole;
}

bool CViewStateDB::SaveIndexes(bool bForce)
{
    CScopedLock lock(m_pDatabase->GetLock());
    bool bSaved = true;
    // A store that does not exist yet is skipped and counts as saved. A failure does not stop the
    // loop, so the other store still gets its chance.
    for (CIndexedDataFile* pStore : {m_spPersistent.get(), m_spTemporary.get()}) {
        if (pStore && !pStore->SaveIndex(bForce))
            bSaved = false;
    }
    return bSaved;
}

void CViewStateDB::Clear(bool bTemporaryOnly)
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (m_spTemporary)
        ClearStore(*m_spTemporary);
    if (!bTemporaryOnly && m_spPersistent)
        ClearStore(*m_spPersistent);
}

// Without its index file a store opens as a new one: an empty index, the data file compacted
// to nothing, marked changed. The index on disk goes first, so that a crash before the next
// save cannot bring the old values back.
void CViewStateDB::ClearStore(CIndexedDataFile& store)
{
    // A missing index file (ENOENT) is the wanted state already. On any other error the store is
    // left untouched, so memory and disk still agree.
    if (::unlink(store.GetIndexPath().ToUtf8().c_str()) != 0 && errno != ENOENT) {
        CLogScope scope(eLogDatabase, u"CViewStateDB::Clear");
        scope.Log(u"The index %s could not be deleted: the store is kept", store.GetIndexPath());
        return;
    }
    store.LoadIndex();
}

// Null before Open. The store stays owned by this object and is replaced by the next Open, so use
// the pointer only under the lock.
CIndexedDataFile* CViewStateDB::GetStore(bool bPersistent) const
{
    return bPersistent ? m_spPersistent.get() : m_spTemporary.get();
}

// For a path Root (marked), Folder (unmarked), Album (marked), "Columns" is looked up at Album,
// then at Root; "Scroll X" at Album alone.
CWString CViewStateDB::GetViewState(const CWString& strViewType, const CWString& strKeyName,
                                    const CViewStatePath& aPath, const CWString& strDefault)
{
    CScopedLock lock(m_pDatabase->GetLock());
    const auto* pKey = m_mapKeys.Find(strKeyName);
    if (!pKey)
        return strDefault;
    const SKeyDefinition& key = pKey->m_value;
    CIndexedDataFile* pStore = GetStore(key.m_bPersistent);
    for (int i = aPath.GetCount() - 1; i >= 0; --i) {
        const CViewStatePathItem& item = aPath[i];
        // Skipping comes before the inheritance test below, so an unmarked item does not end the
        // search even for a key that is not inherited.
        if (key.m_bMarkedOnly && !item.m_bMarked)
            continue;
        CWString strValue;
        bool bFound = false;
        // Temporary values of playlists and schemes still go through the store, under the item's
        // name.
        if (key.m_bPersistent && item.m_nKind != VIEW_STATE_ITEM_NODE)
            bFound = GetOwnerValue(item, strViewType, strKeyName, strValue);
        else if (pStore)
            bFound = pStore->GetText(MakeStoreKey(item.m_strName, strViewType, strKeyName), &strValue);
        if (bFound)
            return strValue;
        // The first eligible item had no value, and this key may not take one from an ancestor.
        if (!key.m_bInherit)
            break;
    }
    return strDefault;
}

// Writes to the item GetViewState would ask first. With Root marked and Folder unmarked below it,
// setting "Columns" for Folder changes Root, and so whatever inherits from Root.
bool CViewStateDB::SetViewState(const CWString& strViewType, const CWString& strKeyName, const CViewStatePath& aPath,
                                const CWString& strValue)
{
    CScopedLock lock(m_pDatabase->GetLock());
    const auto* pKey = m_mapKeys.Find(strKeyName);
    if (!pKey)
        return false;
    const SKeyDefinition& key = pKey->m_value;
    const CViewStatePathItem* pItem = nullptr;
    for (int i = aPath.GetCount() - 1; i >= 0 && !pItem; --i) {
        if (!key.m_bMarkedOnly || aPath[i].m_bMarked)
            pItem = &aPath[i];
    }
    // No item to hold the value: the default item has no name.
    if (!pItem || pItem->m_strName.IsEmpty())
        return false;
    if (key.m_bPersistent && pItem->m_nKind != VIEW_STATE_ITEM_NODE)
        return SetOwnerValue(*pItem, strViewType, strKeyName, strValue);
    CIndexedDataFile* pStore = GetStore(key.m_bPersistent);
    return pStore && pStore->SetText(MakeStoreKey(pItem->m_strName, strViewType, strKeyName), strValue);
}

// Runs under the lock taken by GetViewState. False, also for an ID that no longer exists, lets the
// search go on to the ancestors.
bool CViewStateDB::GetOwnerValue(const CViewStatePathItem& item, const CWString& strViewType,
                                 const CWString& strKeyName, CWString& strValue)
{
    const CWString strOwnerKey = MakeOwnerKey(strViewType, strKeyName);
    if (item.m_nKind == VIEW_STATE_ITEM_PLAYLIST) {
        const CRefPtr<CPlaylistEx> spPlaylist = m_pDatabase->GetPLDB()->GetPlaylistByID(item.m_nID);
        if (!spPlaylist)
            return false;
        // A smartlist always answers for its list sorting, even with an empty text, so this
        // sorting is never inherited from above it. Other playlists use their properties.
        if (spPlaylist->GetKind() == PLAYLIST_KIND_SMARTLIST && IsListSorting(strViewType, strKeyName)) {
            strValue = spPlaylist->GetSmartlistSort();
            return true;
        }
        return GetPropertyIfPresent(spPlaylist->GetProperties(), strOwnerKey, strValue);
    }
    if (item.m_nKind == VIEW_STATE_ITEM_SCHEME) {
        const CRefPtr<CBrowserScheme> spScheme = m_pDatabase->GetBSDB()->GetScheme(item.m_nID);
        if (!spScheme)
            return false;
        if (IsListSorting(strViewType, strKeyName)) {
            strValue = spScheme->GetSorting();
            return true;
        }
        return GetPropertyIfPresent(spScheme->GetProperties(), strOwnerKey, strValue);
    }
    return false;
}

// Its choice between own sort and property has to match GetOwnerValue, or a written value would
// not be read back.
bool CViewStateDB::SetOwnerValue(const CViewStatePathItem& item, const CWString& strViewType,
                                 const CWString& strKeyName, const CWString& strValue)
{
    const CWString strOwnerKey = MakeOwnerKey(strViewType, strKeyName);
    if (item.m_nKind == VIEW_STATE_ITEM_PLAYLIST) {
        CPlaylistsExDB* pPlaylists = m_pDatabase->GetPLDB();
        const CRefPtr<CPlaylistEx> spPlaylist = pPlaylists->GetPlaylistByID(item.m_nID);
        if (!spPlaylist)
            return false;
        if (spPlaylist->GetKind() == PLAYLIST_KIND_SMARTLIST && IsListSorting(strViewType, strKeyName))
            spPlaylist->SetSmartlistSort(strValue);
        else
            spPlaylist->GetProperties().SetString(strOwnerKey, strValue);
        // The playlist was changed directly, so its database has to be told separately; this
        // happens even when the new value equals the old one.
        pPlaylists->SetChanged();
        return true;
    }
    if (item.m_nKind == VIEW_STATE_ITEM_SCHEME) {
        CBrowserDB* pSchemes = m_pDatabase->GetBSDB();
        const CRefPtr<CBrowserScheme> spScheme = pSchemes->GetScheme(item.m_nID);
        if (!spScheme)
            return false;
        if (IsListSorting(strViewType, strKeyName))
            spScheme->SetSorting(strValue);
        else
            spScheme->GetProperties().SetString(strOwnerKey, strValue);
        pSchemes->SetDirty(true);
        return true;
    }
    return false;
}
