/*
 * Keeps the playlists of one library in a map of tree items and carries them to and from the
 * playlists file. Load fills the map through the playlist factory; the other methods find, create,
 * rename, move, copy, sort and delete its entries and tell the host about changes. Changes set
 * m_bChanged, without which Save writes only when forced. After a damaged load Save writes nothing
 * at all until AllowRepairedSave is called. Methods that hold the library's lock call others that
 * take it again, so the lock must allow re-entry by the same thread.
 */
#include "library/organise/PlaylistsDB.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsStrings.h"
#include "system/tools/StringHelper.h"
#include "system/tools/Translation.h"

namespace {

// This is also the type assumed for records from before type names were stored.
constexpr char16_t kStandardType[] = u"Standard";
// The oldest database version (files that start with the item count).
constexpr int kOldestDatabaseVersion = 1000;
// Type names precede the records from this version on.
constexpr int kTypeNamesVersion = 1006;
// More items than this is a damaged count, not a library.
constexpr int kMaxPlaylists = 1048576;
// The range of special IDs that sort between the groups and the other playlists.
constexpr int kSpecialSortFirst = -1999;
// The special IDs in Playlist.h, -1001 to -1005, lie inside this range.
constexpr int kSpecialSortLast = -1000;

// Gives null for a null item as well as for a tree item of another class, so lookups can pass
// their result straight in.
CPlaylistEx* AsPlaylist(CTreeItemData* pItem)
{
    return dynamic_cast<CPlaylistEx*>(pItem);
}

// False when the file holds a record this program cannot read, or a file list cut short;
// throws for a damaged stream. nRead: the items read whole.
bool ReadItems(CPlaylistsExDB& playlists, const CWString& strPath, CLogScope& scope, int& nRead)
{
    CMediaFileIOLoad stream;
    stream.Load(strPath);
    scope.Log(u"Loading data file: %s", strPath);
    // The older number and string forms must be switched on before the first read, because the
    // version or count below is already stored in them.
    if (stream.GetVersion() <= 10) {
        stream.m_bDecimalLengthStrings = true;
        stream.m_bTextIntegers = true;
    }
    // A negative first number is the version with its sign turned, and the count follows. A number
    // from 0 up is the count itself, in the oldest form. So -1006 means version 1006 with the
    // count still to come, and 40 means 40 playlists of version 1000.
    const int32_t nFirst = stream.ReadInt();
    int nVersion = kOldestDatabaseVersion;
    int nCount = nFirst;
    if (nFirst < 0) {
        // INT32_MIN has no positive counterpart, and negating it would overflow. The 0 used
        // instead is below the oldest version and is refused by the next test.
        nVersion = nFirst == INT32_MIN ? 0 : -nFirst;
        nCount = stream.ReadInt();
    }
    // Both numbers come from the file, so they are checked before they steer the loop. A version
    // newer than this program writes is refused as well.
    if (nVersion < kOldestDatabaseVersion || nVersion > kPlaylistsDatabaseVersion || nCount < 0 ||
        nCount > kMaxPlaylists) {
        scope.Log(u"Unreadable version %d or count %d", nVersion, nCount);
        return false;
    }
    scope.Log(u"Loading %d playlists", nCount);
    HVDB* pDatabase = playlists.GetDatabase();
    CPlaylistFactory* pFactory = pDatabase->GetPlaylistFactory();
    for (int i = 0; i < nCount; ++i) {
        // Only newer files name the type. Reading a name from an older file would swallow the
        // start of the record.
        const CWString strType = nVersion >= kTypeNamesVersion ? stream.ReadString() : CWString(kStandardType);
        CRefPtr<CPlaylistEx> spItem = pFactory
                                          ? pFactory->CreatePlaylistFromStream(strType, stream, nVersion, pDatabase)
                                          : nullptr;
        // A record carries no length: one that cannot be read cannot be skipped either.
        if (!spItem) {
            scope.Log(u"Unknown playlist type: %s; the rest of the file is not read", strType);
            return false;
        }
        playlists.GetItems().AddItem(false, spItem);
        ++nRead;
        // The playlist keeps the files read before the cut; nothing after it can be read.
        if (spItem->IsFileListCut()) {
            scope.Log(u"The file list of playlist %d is cut short", spItem->GetID());
            return false;
        }
    }
    return true;
}

// The existing playlist takes the ID asked for; an ID that another item holds is left to it,
// and the children follow their parent to its new ID.
int ChangePlaylistID(CTreeItemMap& items, const CRefPtr<CPlaylistEx>& spPlaylist, int nID)
{
    // Returns the ID the playlist has afterwards, which is the old one when the wish cannot be met
    // or is no change.
    const int nOldID = spPlaylist->GetID();
    if (nID == 0 || nID == nOldID || items.FindByID(nID))
        return nOldID;
    // The children must be moved to the new ID before the old item goes, because removing an item
    // takes those below it along. When 12 with child 30 becomes 50, 30 first gets parent 50, then
    // 12 is removed and the same object is added as 50.
    CDynArray<int> anChildren;
    items.GetChildIDs(nOldID, anChildren, false);
    for (const int nChild : anChildren)
        items.FindByID(nChild)->SetParentID(nID);
    items.RemoveItem(nOldID);
    spPlaylist->SetID(nID);
    items.AddItem(false, spPlaylist);
    return nID;
}

CWString EnsureNoTrailingSeparator(const CWString& strPath)
{
    // Cuts a single separator: "Rock\" becomes "Rock".
    if (strPath.GetLength() > 0 && strPath[strPath.GetLength() - 1] == u'\\')
        return strPath.Left(strPath.GetLength() - 1);
    return strPath;
}

// Copies one entry and then, through itself, its children below the new copy. mapToCopy holds the
// IDs that may still be copied; the return value is the new ID, or 0 for an unknown source.
int CopySubtree(CPlaylistsExDB& playlists, int nSourceID, int nNewParentID, CHashMap<int>& mapToCopy)
{
    CRefPtr<CPlaylistEx> spSource = playlists.GetPlaylistByID(nSourceID);
    if (!spSource)
        return 0;
    CWString strTarget = EnsureTrailingBackslash(playlists.GetPlaylistPath(nNewParentID)) + spSource->GetName();
    // The wanted path is made unique first, so a copy placed beside its source does not share its
    // path. Only the last level of the result is used, as the new name.
    strTarget = playlists.GetItems().MakeUniquePath(strTarget);
    CWStringArray aLevels;
    aLevels.SplitPath(strTarget.View());
    CRefPtr<CPlaylistEx> spCopy = spSource->Clone();
    spCopy->SetName(aLevels.IsEmpty() ? spSource->GetName() : aLevels.GetLastOrEmpty());
    spCopy->SetParentID(nNewParentID);
    const int nNewID = playlists.GetItems().AddItem(true, spCopy);
    CDynArray<int> anChildren;
    playlists.GetItems().GetChildIDs(nSourceID, anChildren, false);
    for (const int nChild : anChildren) {
        // RemoveKey succeeds only for an ID still on the list and takes it off, so none is copied
        // twice. If group 3 with child 4 is copied into itself as 9, then 9 is now a child of 3
        // too: it is skipped, while 4 is copied below 9.
        if (nChild != nNewID && mapToCopy.RemoveKey(nChild))
            (void)CopySubtree(playlists, nChild, nNewID, mapToCopy);
    }
    return nNewID;
}

} // namespace

CPlaylistsExDB::CPlaylistsExDB(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
}

CPlaylistsExDB::~CPlaylistsExDB() = default;

void CPlaylistsExDB::SetChanged()
{
    // Besides setting the flag that Save looks at, this tells the library of the change; methods
    // that set m_bChanged directly do not.
    m_bChanged = 1;
    if (m_pDatabase)
        m_pDatabase->NoteChange();
}

void CPlaylistsExDB::Notify(int nCode, intptr_t nValue1, intptr_t nValue2) const
{
    if (m_pDatabase)
        (void)m_pDatabase->CallHost(nCode, nValue1, nValue2);
}

// ---- Load and save

int CPlaylistsExDB::Load(const CWString& strPath)
{
    // Loading always answers 1, even for a missing or damaged file. Damage shows in the note to
    // the database and in the held-back save.
    CScopedLock lock(m_pDatabase->GetLock());
    CLogScope scope(eLogDatabase, u"CPlaylistsExDB::Load");
    scope.Log(u"Clearing database");
    m_items.ReleaseRefCountedValues();
    m_bChanged = 1;
    m_bSaveHeldBack = false;
    const bool bExists = FileExists(strPath);
    bool bDamaged = false;
    int nRead = 0;
    try {
        // A new library has no file yet: nothing to read, and nothing went wrong.
        bDamaged = bExists && !ReadItems(*this, strPath, scope, nRead);
    } catch (...) {
        scope.Log(u"Exception caught");
        // An exception counts as damage like a failed read. The playlists added before it stay in
        // the map.
        bDamaged = bExists;
    }
    if (bDamaged) {
        (void)m_pDatabase->NoteDamagedFile(
            strPath, CWString::FormatNew(Translate(u"everything after the first %d playlists").GetString(), nRead));
        // Whose group was lost to the damage is kept at the top rather than dropped.
        if (const int nMoved = m_items.MoveOrphansToTop())
            scope.Log(u"%d playlists whose group was not read moved to the top level", nMoved);
    }
    scope.Log(u"Removing invalid items");
    // This has to come after the orphans were moved up, or they would be removed here. In a file
    // read without damage they are not moved first.
    m_items.RemoveInvalidItems();
    // The file stays as it is until the user agrees that what was read may take its place.
    m_bSaveHeldBack = bDamaged;
    // What is in memory now matches what was read, so there is nothing to save yet.
    m_bChanged = 0;
    return 1;
}

void CPlaylistsExDB::AllowRepairedSave()
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (!m_bSaveHeldBack)
        return;
    m_bSaveHeldBack = false;
    // Load cleared the flag, so without this the next unforced Save would still write nothing.
    m_bChanged = 1;
}

int CPlaylistsExDB::Save(const CWString& strPath, bool bForce, CWrittenContainer* pWritten)
{
    CScopedLock lock(m_pDatabase->GetLock());
    // The hold after a damaged load wins even over bForce, so the damaged file is not overwritten.
    if (m_bSaveHeldBack || (!m_bChanged && !bForce))
        return 0;
    try {
        CMediaFileIOSave stream;
        stream.Load(strPath);
        // The minus sign is how ReadItems tells a version from the bare count of the oldest files.
        stream.WriteInt(-kPlaylistsDatabaseVersion);
        CRefPtrArray<CPlaylistEx> aPlaylists;
        GetAllPlaylists(aPlaylists);
        // The count and the records come from the same array, so they agree. The reader has no
        // other way to know where the records end.
        stream.WriteInt(aPlaylists.GetCount());
        for (const CRefPtr<CPlaylistEx>& spPlaylist : aPlaylists) {
            stream.WriteString(spPlaylist->GetTypeName().View());
            spPlaylist->Save(stream);
        }
        // With pWritten the caller receives the finished container and whatever is left to do with
        // it; without it the file is committed here.
        if (pWritten) {
            *pWritten = stream.Finish();
            if (!pWritten->IsWritten())
                return 0;
        } else if (!stream.Commit()) {
            return 0;
        }
    } catch (...) {
        // The change flag stays set on this way out, so a later Save tries again.
        return 0;
    }
    m_bChanged = 0;
    return 1;
}

// Lets a caller ask for another save after Save has cleared the flag. It does not lift the hold
// after a damaged load.
void CPlaylistsExDB::MarkUnsaved()
{
    CScopedLock lock(m_pDatabase->GetLock());
    m_bChanged = 1;
}

// ---- Finding

CRefPtr<CPlaylistEx> CPlaylistsExDB::GetPlaylistByID(int nID) const
{
    // The result shares ownership, so the playlist stays alive for the caller even if it is
    // removed from the map meanwhile.
    return CRefPtr<CPlaylistEx>::Share(AsPlaylist(m_items.FindByID(nID).Get()));
}

CRefPtr<CPlaylistEx> CPlaylistsExDB::GetPlaylistByPath(const CWString& strPath) const
{
    return CRefPtr<CPlaylistEx>::Share(AsPlaylist(m_items.FindByPath(strPath).Get()));
}

void CPlaylistsExDB::GetAllPlaylists(CRefPtrArray<CPlaylistEx>& aOut) const
{
    CScopedLock lock(m_pDatabase->GetLock());
    CRefPtrArray<CTreeItemData> aItems;
    m_items.GetAllItems(aItems);
    aOut.RemoveAll();
    // The array holds its own handles, so callers can add or delete playlists while they walk it.
    for (const CRefPtr<CTreeItemData>& spItem : aItems) {
        if (CPlaylistEx* pPlaylist = AsPlaylist(spItem.Get()))
            aOut.Add(pPlaylist);
    }
}

CWString CPlaylistsExDB::GetPlaylistPath(int nID, std::u16string_view svSeparator) const
{
    return m_items.GetItemPath(nID, svSeparator);
}

CWString CPlaylistsExDB::GetPlaylistName(int nID) const
{
    return m_items.GetItemName(nID);
}

int CPlaylistsExDB::GetPlaylistNames(const CDynArray<int>& anIDs, CWStringArray& aOut) const
{
    aOut.RemoveAll();
    for (const int nID : anIDs) {
        // Unknown IDs are skipped, so the names do not line up with the IDs when one is missing.
        if (CRefPtr<CPlaylistEx> spPlaylist = GetPlaylistByID(nID))
            aOut.Add(spPlaylist->GetName());
    }
    return 1;
}

CWString CPlaylistsExDB::GetKindName(int nKind)
{
    switch (nKind) {
    case PLAYLIST_KIND_PLAYLIST:
        return Translate(u"playlist");
    case PLAYLIST_KIND_GROUP:
        return Translate(u"group");
    case PLAYLIST_KIND_SMARTLIST:
        return Translate(u"Smartlist");
    default:
        return Translate(u"unknown");
    }
}

CWString CPlaylistsExDB::GetKindNameByID(int nID) const
{
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylistByID(nID);
    // An unknown ID gives kind -1, which ends up as "unknown".
    return GetKindName(spPlaylist ? spPlaylist->GetKind() : -1);
}

void CPlaylistsExDB::GetChildPlaylistIDs(int nParentID, CDynArray<int>& anOut, bool bRecursive) const
{
    m_items.GetChildIDs(nParentID, anOut, bRecursive);
}

void CPlaylistsExDB::GetChildPlaylistIDsSorted(int nParentID, CDynArray<int>& anOut, bool bRecursive, bool bSort) const
{
    GetChildPlaylistIDs(nParentID, anOut, bRecursive);
    if (bSort)
        SortPlaylistIDs(anOut, true, true);
}

void CPlaylistsExDB::GetPlaylistPaths(CWStringArray& aPaths, bool bPlaylists, bool bSmartlists, bool bGroups,
                                      CDynArray<int>& anIDs) const
{
    anIDs.RemoveAll();
    CRefPtrArray<CPlaylistEx> aPlaylists;
    GetAllPlaylists(aPlaylists);
    for (const CRefPtr<CPlaylistEx>& spPlaylist : aPlaylists) {
        const int nKind = spPlaylist->GetKind();
        const bool bWanted = (nKind == PLAYLIST_KIND_PLAYLIST && bPlaylists) ||
                             (nKind == PLAYLIST_KIND_SMARTLIST && bSmartlists) ||
                             (nKind == PLAYLIST_KIND_GROUP && bGroups);
        // Only the playlist's own property is tested; one inside a hidden group is still listed.
        if (bWanted && spPlaylist->GetProperties().GetInt(u"Hidden", 0) == 0)
            anIDs.Add(spPlaylist->GetID());
    }
    // The IDs are sorted before the paths are made, so aPaths[i] always belongs to anIDs[i].
    SortPlaylistIDs(anIDs, true, true);
    aPaths.RemoveAll();
    for (const int nID : anIDs)
        aPaths.Add(GetPlaylistPath(nID));
}

// Keys "class\name\...\class\name\0xID": groups first, then special lists, then the rest.
void CPlaylistsExDB::SortPlaylistIDs(CDynArray<int>& anIDs, bool bWalkParents, bool bClassPrefix) const
{
    // Each key is built from the item upwards, with every parent put in front. Playlist 18,
    // "Live", in the group "Rock" gets "1\Rock\3\Live\0x00000012".
    std::vector<std::pair<CWString, int>> aKeys;
    aKeys.reserve(size_t(anIDs.GetCount()));
    for (const int nID : anIDs) {
        CWString strKey;
        CRefPtr<CPlaylistEx> spItem = GetPlaylistByID(nID);
        // A walk of more steps than there are items has gone round a cycle.
        for (int nSteps = 0; spItem && nSteps <= m_items.GetCount(); ++nSteps) {
            CWString strPart;
            if (bClassPrefix) {
                const int nItemID = spItem->GetID();
                strPart = spItem->GetKind() == PLAYLIST_KIND_GROUP                        ? CWString(u"1\\")
                          : (nItemID >= kSpecialSortFirst && nItemID <= kSpecialSortLast) ? CWString(u"2\\")
                                                                                          : CWString(u"3\\");
            }
            strPart += spItem->GetName();
            strKey = strKey.IsEmpty() ? strPart : strPart + u"\\" + strKey;
            // Without bWalkParents the key has the item's own level only, so the sort ignores the
            // groups.
            if (!bWalkParents || spItem->GetParentID() == 0)
                break;
            spItem = GetPlaylistByID(spItem->GetParentID());
        }
        // The ID at the end tells apart playlists with the same path. An ID that is not found has
        // nothing but this part as its key.
        strKey += CWString::FormatNew(u"\\0x%08X", static_cast<uint32_t>(nID));
        aKeys.emplace_back(std::move(strKey), nID);
    }
    // Without the tools module (no string service) the keys sort without regard to case.
    CStringHelper* pHelper = GetStringHelper();
    std::stable_sort(aKeys.begin(), aKeys.end(), [pHelper](const auto& a, const auto& b) {
        if (!pHelper)
            return a.first.CompareNoCase(b.first.View()) < 0;
        return pHelper->Compare(a.first.View(), b.first.View(), -1, kStringPathSortMode) < 0;
    });
    for (int i = 0; i < anIDs.GetCount(); ++i)
        anIDs[i] = aKeys[size_t(i)].second;
}

// ---- Creating and changing

int CPlaylistsExDB::CreatePlaylistByPath(const CWString& strPath, int nKind, int nMode, bool bCreateParents,
                                         bool bNotifyCreated, CRefPtr<CPlaylistEx> spTemplate, int nID,
                                         bool bNotifyAdded)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CWString strTarget = strPath;
    // For a path already in use, mode 0 returns the existing playlist, moved to nID if that is
    // free, and mode 1 picks a new unique path. Any other mode goes on with the path unchanged.
    if (CRefPtr<CPlaylistEx> spFound = GetPlaylistByPath(strTarget)) {
        if (nMode == 0) {
            const int nFoundID = spFound->GetID();
            const int nNowID = ChangePlaylistID(m_items, spFound, nID);
            if (nNowID != nFoundID)
                m_bChanged = 1;
            return nNowID;
        }
        if (nMode == 1)
            strTarget = m_items.MakeUniquePath(EnsureNoTrailingSeparator(strTarget));
    }
    CWStringArray aLevels;
    aLevels.SplitPath(strTarget.View());
    // Stored under an ID another playlist holds, the new one would replace it.
    if (aLevels.IsEmpty() || (nID != 0 && m_items.FindByID(nID)))
        return 0;
    // The groups are made by calls back into this method without bCreateParents, so the recursion
    // goes no deeper. They stay even if creating the playlist fails below.
    if (bCreateParents)
        CreateGroupsAlongPath(strTarget, true);
    int nParentID = 0;
    // The parent is looked up again even after the step above, because the path may lead to a
    // plain playlist, which cannot hold others. A path of one level goes to the top, parent 0.
    if (aLevels.GetCount() > 1) {
        CRefPtr<CPlaylistEx> spParent = GetPlaylistByPath(aLevels.JoinAllButLast());
        if (!spParent || !spParent->IsContainer())
            return 0;
        nParentID = spParent->GetID();
    }
    CRefPtr<CPlaylistEx> spNew;
    // A template decides the kind, and nKind is not used then. Its copied name, parent and, if one
    // is given, ID are replaced below.
    if (spTemplate)
        spNew = spTemplate->Clone();
    else if (CPlaylistFactory* pFactory = m_pDatabase->GetPlaylistFactory())
        spNew = pFactory->CreatePlaylist(nKind, m_pDatabase);
    if (!spNew)
        return 0;
    spNew->SetName(aLevels.GetLastOrEmpty());
    spNew->SetParentID(nParentID);
    if (nID != 0)
        spNew->SetID(nID);
    // The ID to report is the one AddItem returns, since nID may be 0.
    const int nNewID = m_items.AddItem(true, spNew);
    if (bNotifyCreated && spNew->GetKind() == PLAYLIST_KIND_PLAYLIST)
        Notify(eHostRefreshPlaylist, nNewID, 0);
    m_bChanged = 1;
    if (bNotifyAdded)
        Notify(eHostPostNotification, HVC_NOTIFY_PLAYLIST_CREATED, nNewID);
    return nNewID;
}

void CPlaylistsExDB::CreateGroupsAlongPath(const CWString& strPath, bool bSkipLastLevel)
{
    CWStringArray aLevels;
    aLevels.SplitPath(strPath.View());
    // For "A\B\C" with bSkipLastLevel, "A" and then "A\B" are created. The order matters: each
    // group needs its parent to exist.
    const int nLevels = aLevels.GetCount() - (bSkipLastLevel ? 1 : 0);
    CWString strGroup;
    for (int i = 0; i < nLevels; ++i) {
        if (i > 0)
            strGroup += u'\\';
        strGroup += aLevels[i];
        // Mode 0 with ID 0 leaves a level that already exists as it is.
        CreatePlaylistByPath(strGroup, PLAYLIST_KIND_GROUP, 0, false, true, nullptr, 0, true);
    }
}

int CPlaylistsExDB::AddPlaylist(CRefPtr<CPlaylistEx> spItem)
{
    if (!spItem)
        return 0;
    m_bChanged = 1;
    return m_items.AddItem(true, spItem);
}

CWString CPlaylistsExDB::RenamePlaylist(int nID, const CWString& strNewName)
{
    // An empty name skips the renaming only: the notifications still go out and the current name
    // is returned.
    if (strNewName.IsNotEmpty())
        (void)m_items.RenameItem(nID, strNewName);
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylistByID(nID);
    if (!spPlaylist)
        return {};
    m_bChanged = 1;
    if (spPlaylist->GetKind() == PLAYLIST_KIND_PLAYLIST)
        Notify(eHostRefreshPlaylist, nID, 0);
    Notify(eHostPostNotification, HVC_NOTIFY_PLAYLIST_INFO_CHANGED, nID);
    // The stored name is returned because it can differ from the one asked for: SetName turns "\"
    // into "/".
    return spPlaylist->GetName();
}

// Only groups take children: a move under any other playlist is refused.
int CPlaylistsExDB::MovePlaylist(int nID, int nNewParentID)
{
    // Nothing is announced or marked as changed unless the move took place.
    if (!m_items.CanHaveChildren(nNewParentID) || !m_items.MoveItem(nID, nNewParentID))
        return 0;
    Notify(eHostPlaylistsChanged, 0, 0);
    Notify(eHostPostNotification, HVC_NOTIFY_PLAYLIST_COLLECTION_CHANGED, 0);
    m_bChanged = 1;
    return 1;
}

int CPlaylistsExDB::SetPlaylistPath(int nID, const CWString& strPath, bool bCreateGroups)
{
    // An unknown ID ends here, before any group is created for it.
    if (!m_items.FindByID(nID))
        return 0;
    CreateGroupsAlongPath(strPath, true);
    CWStringArray aLevels;
    aLevels.SplitPath(strPath.View());
    int nParentID = 0;
    bool bParentFound = true;
    // A path of one level means the top, parent 0. If the last group level turns out to be
    // something that cannot hold children, the playlist stays where it is.
    if (aLevels.GetCount() > 1) {
        CRefPtr<CPlaylistEx> spParent = GetPlaylistByPath(aLevels.JoinAllButLast());
        bParentFound = spParent && spParent->IsContainer();
        nParentID = bParentFound ? spParent->GetID() : 0;
    }
    if (bParentFound)
        (void)MovePlaylist(nID, nParentID);
    if (bCreateGroups)
        (void)RenamePlaylist(nID, aLevels.GetLastOrEmpty());
    return 1;
}

int CPlaylistsExDB::CopyPlaylist(int nSourceID, int nNewParentID, bool bNotify)
{
    // Only what is below the source now is copied, so a copy placed inside its own source
    // is not copied again.
    CDynArray<int> anSubtree;
    m_items.GetChildIDs(nSourceID, anSubtree, true);
    // The map serves as a set; the value 1 has no meaning.
    CHashMap<int> mapToCopy;
    for (const int nID : anSubtree)
        mapToCopy.SetAt(nID, 1);
    const int nNewID = CopySubtree(*this, nSourceID, nNewParentID, mapToCopy);
    // The host hears of the whole copied subtree once, not of each playlist in it.
    if (bNotify) {
        Notify(eHostPlaylistsChanged, 0, 0);
        Notify(eHostPostNotification, HVC_NOTIFY_PLAYLIST_COLLECTION_CHANGED, 0);
    }
    m_bChanged = 1;
    return nNewID;
}

void CPlaylistsExDB::DeletePlaylist(int nID)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylistByID(nID);
    if (!spPlaylist)
        return;
    // A playlist can have an entry in the media database for its saved file. That entry is removed
    // as well, or it would outlive the playlist.
    const CWString strExternal = spPlaylist->GetProperties().GetString(u"External Filename");
    if (strExternal.IsNotEmpty()) {
        CMediaDatabase* pMFDB = m_pDatabase->GetMFDB();
        if (CMediaFile* pFile = pMFDB->FindFile(strExternal, kSavedPlaylistFile))
            (void)pMFDB->RemovePlaylistFile(pFile);
    }
    m_items.RemoveItem(nID);
    Notify(eHostPlaylistsChanged, 0, 0);
    m_bChanged = 1;
    Notify(eHostPostNotification, HVC_NOTIFY_PLAYLIST_REMOVED, nID);
}

// ---- Files

int CPlaylistsExDB::GetPlaylistFiles(int nID, CMediaInfoArray& out)
{
    out.Clear();
    // The caller's earlier sort order is dropped along with its files. For an unknown ID the list
    // stays empty, and the result is still 1.
    out.SetSortInfo(nullptr);
    if (CRefPtr<CPlaylistEx> spPlaylist = GetPlaylistByID(nID))
        spPlaylist->GetFiles(&out, true, true, nullptr);
    return 1;
}

void CPlaylistsExDB::SetPlaylistFiles(int nID, CMediaInfoArray& list, bool bMarkImported)
{
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylistByID(nID);
    // The list is handed over without ownership, so it remains the caller's. Smartlists and groups
    // are refused because their lists come from their search.
    if (spPlaylist && spPlaylist->GetKind() == PLAYLIST_KIND_PLAYLIST)
        spPlaylist->SetFiles(&list, false, bMarkImported);
}

int CPlaylistsExDB::InvalidateSmartlists()
{
    CRefPtrArray<CPlaylistEx> aPlaylists;
    GetAllPlaylists(aPlaylists);
    for (const CRefPtr<CPlaylistEx>& spPlaylist : aPlaylists) {
        // Dropping the list makes a smartlist or group run its search again at the next use. Plain
        // playlists must be left out: for them the same call would empty the list.
        if (spPlaylist->GetKind() != PLAYLIST_KIND_PLAYLIST)
            spPlaylist->SetFiles(nullptr, false, false);
    }
    return 1;
}
