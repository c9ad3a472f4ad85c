// Operations of the playlists database over the files of plain playlists and over many
// playlists at once: membership queries, export as M3U files and the merge of another
// library's playlists.

#include <filesystem>
#include <system_error>

#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/storage/MediaFile.h"
#include "system/files/PathText.h"
#include "system/tools/ProductInfo.h"

namespace {

constexpr int kTextProductGroup = 24;
constexpr char16_t kPlaylistIDPrefix[] = u"[Playlist ID]=";
constexpr char16_t kPlaylistIDShortPrefix[] = u"playlistid=";

// An unknown ID and a smartlist or group both give an empty handle, so callers that change a file
// list need just one test.
CRefPtr<CPlaylistEx> GetPlainPlaylist(const CPlaylistsExDB& db, int nID)
{
    CRefPtr<CPlaylistEx> spPlaylist = db.GetPlaylistByID(nID);
    if (spPlaylist && spPlaylist->GetKind() != PLAYLIST_KIND_PLAYLIST)
        return CRefPtr<CPlaylistEx>();
    return spPlaylist;
}

// The export file of a playlist path: every level becomes a safe file name, so that no name
// ("..", "a/b") leads out of the folder. Empty when the result would still leave it.
CWString MakeExportPath(const CWString& strFolder, const CWString& strPlaylistPath)
{
    // The name levels become folders below the export folder: "Rock\Live" gives "Rock/Live.m3u".
    CWStringArray aLevels;
    aLevels.SplitPath(strPlaylistPath);
    CWString strRelative;
    for (int i = 0; i < aLevels.GetCount(); ++i) {
        CWString strLevel = MakeSafePath(aLevels[i], eSafeName);
        // A level with no usable name still takes a place in the path. Dropping it would put the
        // playlist one folder higher.
        if (strLevel.IsEmpty())
            strLevel = u"_";
        if (!strRelative.IsEmpty())
            strRelative += u"/";
        strRelative += strLevel;
    }
    if (strRelative.IsEmpty())
        return CWString();
    const std::filesystem::path folder = std::filesystem::path(strFolder.ToUtf8()).lexically_normal();
    // The extension is added to the text, so a dot in a name is kept: "Vol. 2" becomes "Vol.
    // 2.m3u".
    const std::filesystem::path file = (folder / (strRelative + u".m3u").ToUtf8()).lexically_normal();
    // Both paths are already normalised, so a first part of ".." means that the file lies outside
    // the folder. The comparison is purely textual and does not touch the disk.
    const std::filesystem::path relative = file.lexically_relative(folder);
    if (relative.empty() || *relative.begin() == "..")
        return CWString();
    return CWString::FromUtf8(file.string());
}

// Removes what earlier exports left: the ".m3u" files and the folders that are empty then.
// Links are removed as entries, never followed; other files stay.
void RemoveEarlierExport(const std::filesystem::path& folder)
{
    // With an error code, a folder that does not exist yet ends the work here instead of throwing.
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec)
        return;
    for (const std::filesystem::directory_entry& entry : it) {
        // symlink_status describes the entry itself, not its target. A link to a folder therefore
        // does not count as a directory, and the recursion does not go into it.
        const std::filesystem::file_type eType = entry.symlink_status(ec).type();
        if (ec)
            continue;
        if (eType == std::filesystem::file_type::directory) {
            RemoveEarlierExport(entry.path());
            // The test comes after the recursion because the folder may have become empty just
            // then. One that still holds other files stays.
            if (std::filesystem::is_empty(entry.path(), ec) && !ec)
                std::filesystem::remove(entry.path(), ec);
        } else if (eType == std::filesystem::file_type::regular && entry.path().extension() == ".m3u") {
            std::filesystem::remove(entry.path(), ec);
        }
    }
}

// The IDs a playlist-ID term names: its values that are whole numbers.
void GetNamedPlaylistIDs(const CWString& strValues, CDynArray<int>& anIDs)
{
    // Values that are not whole numbers are left out without an error, so the result can be
    // shorter than the term or empty.
    CWStringArray aValues;
    SplitSearchValues(strValues, aValues, nullptr);
    for (int i = 0; i < aValues.GetCount(); ++i) {
        CWString strValue = aValues[i];
        strValue.Trim();
        int nEnd = 0;
        const double dValue = TextToDouble(strValue, &nEnd);
        const int nValue = TruncateToInt(dValue);
        // The number must use up the whole text and survive the trip through int. "12" passes,
        // "12x" stops before its end, and "3.5" truncates to 3, which differs. The empty test is
        // needed because an empty text has length 0, which equals the starting nEnd.
        if (strValue.IsNotEmpty() && nEnd == strValue.GetLength() && static_cast<double>(nValue) == dValue)
            anIDs.Add(nValue);
    }
}

// The rest of a playlist-ID term after its prefix; false for any other term.
bool GetPlaylistIDTermValues(const CWString& strToken, CWString& strValues)
{
    // A term may be written with either prefix, in any letter case. "playlistid=12,15" gives
    // "12,15"; for other terms strValues is left untouched.
    for (std::u16string_view svPrefix :
         {std::u16string_view(kPlaylistIDPrefix), std::u16string_view(kPlaylistIDShortPrefix)}) {
        if (strToken.StartsWith(svPrefix, ECase::Insensitive)) {
            strValues = strToken.MidFrom(static_cast<int>(svPrefix.size()));
            return true;
        }
    }
    return false;
}

// The files of a plain playlist through the key map (files not copied here go), or the
// search and notes of a smartlist.
void CopyMergedContent(CPlaylistsExDB& db, CPlaylistEx& source, CPlaylistEx& target, const CHashMap<int, int>& mapKeys)
{
    // A group matches neither branch: it has no content of its own to copy, since its list follows
    // from the playlists placed below it.
    if (source.GetKind() == PLAYLIST_KIND_PLAYLIST) {
        // File keys have a meaning only within their own library, so the source list is bound to
        // the other database and the new list to this one.
        CMediaInfoArray sourceFiles(source.GetDatabase());
        source.GetFiles(&sourceFiles, true, true, nullptr);
        CMediaInfoArray files(db.GetDatabase());
        for (int i = 0; i < sourceFiles.GetCount(); ++i) {
            const auto* pNode = mapKeys.Find(sourceFiles.GetKeyAt(i));
            // A file is left out when its key is missing from the map or mapped to -1. With 5
            // mapped to 105 and 8 to -1, the list 5, 8 becomes just 105.
            if (pNode && pNode->m_value != -1)
                files.Append(pNode->m_value);
        }
        db.SetPlaylistFiles(target.GetID(), files, false);
    } else if (source.GetKind() == PLAYLIST_KIND_SMARTLIST) {
        // The search is copied with the other library's playlist IDs still in it. MergeFromLibrary
        // rewrites them once all the copies exist.
        target.SetProperty(u"Search", source.GetProperties().GetString(u"Search"));
        target.SetProperty(u"Notes", source.GetProperties().GetString(u"Notes"));
    }
}

// Terms naming playlists by ID name the copies here; IDs without a copy are dropped.
CWString RepointPlaylistIDs(const CPlaylistsExDB& db, const CWString& strSearch, const CHashMap<int, int>& mapOldToNew)
{
    // The search is taken apart into terms, and only those that name playlists by ID are
    // rewritten; the others go back as they were.
    CWStringArray aTokens;
    TokenizeSearchText(strSearch, aTokens);
    for (int i = 0; i < aTokens.GetCount(); ++i) {
        CWString strValues;
        if (!GetPlaylistIDTermValues(aTokens[i], strValues))
            continue;
        CDynArray<int> anOldIDs;
        GetNamedPlaylistIDs(strValues, anOldIDs);
        CWStringArray aNewIDs;
        for (const int nOldID : anOldIDs) {
            const auto* pNode = mapOldToNew.Find(nOldID);
            // A mapped ID counts only while a playlist with it is in this database.
            if (pNode && db.GetPlaylistByID(pNode->m_value))
                aNewIDs.Add(IntToText(pNode->m_value));
        }
        // Both spellings of the prefix come out as the long one. With 4 mapped to 21 and 9
        // unmapped, "playlistid=4,9" becomes "[Playlist ID]=21".
        aTokens[i] = CWString::FormatNew(u"[Playlist ID]=%s", aNewIDs.Join(u","));
    }
    return aTokens.Join(u" ");
}

} // namespace

// ---- Files of plain playlists

void CPlaylistsExDB::AddFileToPlaylist(CMediaFile* pFile, int nID, int nPosition, bool bNotify, bool bKeepSequence)
{
    CRefPtr<CPlaylistEx> spPlaylist = GetPlainPlaylist(*this, nID);
    if (!spPlaylist)
        return;
    // The result of AddFile is not looked at, so with bNotify the notification goes out even when
    // it reports that nothing was added.
    spPlaylist->AddFile(pFile, nPosition, bKeepSequence);
    if (bNotify)
        NotifyPlaylistFilesChanged(nID);
}

void CPlaylistsExDB::AddFilesToPlaylist(int nID, const CMediaInfoArray& list, bool bNotify)
{
    CRefPtr<CPlaylistEx> spPlaylist = GetPlainPlaylist(*this, nID);
    if (!spPlaylist)
        return;
    // Entries without a file object are skipped. The host is told once after the loop rather than
    // for each file.
    for (int i = 0; i < list.GetCount(); ++i) {
        if (CMediaFile* pFile = list.GetFileAt(i))
            spPlaylist->AddFile(pFile, kPlaylistAppend, false);
    }
    if (bNotify)
        NotifyPlaylistFilesChanged(nID);
}

void CPlaylistsExDB::RemoveFileFromPlaylist(int nID, CMediaFile* pFile, bool bCompact)
{
    CRefPtr<CPlaylistEx> spPlaylist = GetPlainPlaylist(*this, nID);
    if (!spPlaylist || !pFile)
        return;
    // The playlist stores keys, so the file is removed by its key. Unlike the adding methods, this
    // one has no switch for the notification.
    spPlaylist->RemoveFileKey(pFile->GetKey(), bCompact);
    Notify(eHostPostNotification, HVC_NOTIFY_PLAYLIST_FILES_CHANGED, nID);
    SetChanged();
}

void CPlaylistsExDB::NotifyPlaylistFilesChanged(int nID)
{
    Notify(eHostRefreshPlaylist, nID, 0);
    Notify(eHostPostNotification, HVC_NOTIFY_PLAYLIST_FILES_CHANGED, nID);
}

bool CPlaylistsExDB::PlaylistContainsFile(int nID, CMediaFile* pFile, CPlaylistChain* pChain)
{
    // There is no kind test here: membership can be asked of smartlists and groups too, and the
    // chain is handed on for them.
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylistByID(nID);
    return spPlaylist && spPlaylist->ContainsFile(pFile, pChain);
}

void CPlaylistsExDB::ShufflePlaylist(int nID)
{
    // The special lists keep their order.
    if (nID <= 0)
        return;
    if (CRefPtr<CPlaylistEx> spPlaylist = GetPlainPlaylist(*this, nID))
        spPlaylist->Shuffle();
}

void CPlaylistsExDB::CleanUpPlaylist(int nID, bool bResort)
{
    if (CRefPtr<CPlaylistEx> spPlaylist = GetPlainPlaylist(*this, nID))
        spPlaylist->CleanUp(bResort);
}

void CPlaylistsExDB::CleanUpAllPlaylists(bool bResort)
{
    // The handles are collected first and each ID is looked up again, so CleanUpPlaylist itself
    // passes over smartlists and groups.
    CRefPtrArray<CPlaylistEx> aPlaylists;
    GetAllPlaylists(aPlaylists);
    for (int i = 0; i < aPlaylists.GetCount(); ++i)
        CleanUpPlaylist(aPlaylists.GetAt(i)->GetID(), bResort);
}

// ---- Queries over many playlists

int CPlaylistsExDB::GetPlaylistsContainingFile(CMediaFile* pFile, CDynArray<int>& anOut, int nExcludedGroup)
{
    // A single file is asked about as a list of one, so both queries follow the same rules.
    const CMediaInfoArray list = CMediaInfoArray::ConstructFromFile(pFile);
    return GetPlaylistsContainingFiles(anOut, list, nExcludedGroup);
}

int CPlaylistsExDB::GetPlaylistsContainingFiles(CDynArray<int>& anOut, const CMediaInfoArray& list, int nExcludedGroup)
{
    // The output is emptied before the early return, so an empty file list gives an empty answer
    // and not the caller's old IDs.
    anOut.RemoveAll();
    if (list.GetCount() == 0)
        return 1;
    CDynArray<int> anExcluded;
    // Zero excludes nothing. Otherwise the group and everything below it, at any depth, is left
    // out.
    if (nExcludedGroup != 0) {
        GetChildPlaylistIDs(nExcludedGroup, anExcluded, true);
        anExcluded.Add(nExcludedGroup);
    }
    CRefPtrArray<CPlaylistEx> aPlaylists;
    GetAllPlaylists(aPlaylists);
    for (int i = 0; i < aPlaylists.GetCount(); ++i) {
        CPlaylistEx* pPlaylist = aPlaylists.GetAt(i);
        // Only plain playlists are reported. A smartlist or group whose result includes the file
        // does not appear.
        if (pPlaylist->GetKind() != PLAYLIST_KIND_PLAYLIST || anExcluded.Contains(pPlaylist->GetID()))
            continue;
        // One hit settles the question, so counting stops at the first file found.
        if (pPlaylist->CountFilesContained(list, true, false) > 0)
            anOut.Add(pPlaylist->GetID());
    }
    return 1;
}

void CPlaylistsExDB::FilterPlaylistIDs(CDynArray<int>& anIDs, bool bDropEmptyGroups, bool bPlainAndGroupsOnly,
                                       bool bDropProductGroup) const
{
    // The product's group name is fetched only when it will be compared.
    const CWString strProductGroup = bDropProductGroup ? GetProductText(kTextProductGroup) : CWString();
    CDynArray<int> anKept;
    for (const int nID : anIDs) {
        CRefPtr<CPlaylistEx> spPlaylist = GetPlaylistByID(nID);
        // IDs that no longer exist are dropped together with the hidden ones.
        if (!spPlaylist || spPlaylist->GetProperties().GetInt(u"Hidden", 0) != 0)
            continue;
        const int nKind = spPlaylist->GetKind();
        if (bPlainAndGroupsOnly && nKind != PLAYLIST_KIND_PLAYLIST && nKind != PLAYLIST_KIND_GROUP)
            continue;
        if (nKind == PLAYLIST_KIND_GROUP) {
            // This drops the group's own ID only. IDs below it that are also in the array are
            // judged by themselves.
            if (bDropProductGroup && spPlaylist->GetName().CompareNoCase(strProductGroup) == 0)
                continue;
            if (bDropEmptyGroups) {
                // A group is empty when nothing but groups is left of its whole subtree after the
                // same filter. A group holding only a subgroup with one hidden playlist is
                // therefore dropped. The inner call does not test for empty groups, because the
                // subtree is already flat and the loop below ignores groups anyway.
                CDynArray<int> anChildren;
                GetChildPlaylistIDs(nID, anChildren, true);
                FilterPlaylistIDs(anChildren, false, bPlainAndGroupsOnly, bDropProductGroup);
                bool bHasList = false;
                for (const int nChild : anChildren) {
                    CRefPtr<CPlaylistEx> spChild = GetPlaylistByID(nChild);
                    bHasList = bHasList || (spChild && spChild->GetKind() != PLAYLIST_KIND_GROUP);
                }
                if (!bHasList)
                    continue;
            }
        }
        anKept.Add(nID);
    }
    // The array is replaced in place, with the remaining IDs in their former order.
    anIDs = std::move(anKept);
}

// ---- Export

int CPlaylistsExDB::ExportAllPlaylists(const CWString& strFolder, bool bDeleteFirst)
{
    // No folder would mean the working folder: nothing is written then.
    if (strFolder.IsEmpty())
        return 0;
    CWString strRoot = strFolder;
    strRoot.EnsureTrailingBackslash(u'/');
    // Clearing must come before the loop, or it would delete the files just written.
    if (bDeleteFirst)
        RemoveEarlierExport(std::filesystem::path(strRoot.ToUtf8()));
    CRefPtrArray<CPlaylistEx> aPlaylists;
    GetAllPlaylists(aPlaylists);
    int nResult = 1;
    for (int i = 0; i < aPlaylists.GetCount(); ++i) {
        CPlaylistEx* pPlaylist = aPlaylists.GetAt(i);
        // Groups get no file of their own; they show up as folders in the paths of their
        // playlists.
        if (pPlaylist->GetKind() == PLAYLIST_KIND_GROUP)
            continue;
        const CWString strFile = MakeExportPath(strRoot, GetPlaylistPath(pPlaylist->GetID(), u"\\"));
        CMediaInfoArray files(m_pDatabase);
        GetPlaylistFiles(pPlaylist->GetID(), files);
        // One failure turns the result to 0 but does not stop the export of the remaining
        // playlists.
        if (strFile.IsEmpty() || !files.ExportM3U(strFile))
            nResult = 0;
    }
    return nResult;
}

// ---- Merge from another library

int CPlaylistsExDB::MergeFromLibrary(HVDB* pOther, const CHashMap<int, int>& mapKeys, CDynArray<int>& anOut)
{
    CScopedLock lock(m_pDatabase->GetLock());
    anOut.RemoveAll();
    // Merging a library into itself would delete the very playlists that are to be copied.
    if (!pOther || pOther == m_pDatabase)
        return 0;
    CPlaylistsExDB* pOtherDB = pOther->GetPLDB();
    CRefPtrArray<CPlaylistEx> aOther;
    pOtherDB->GetAllPlaylists(aOther);
    // The paths are worked out once, and aPaths[i] belongs to aOther[i] in both loops below.
    // Without a trailing separator both look for the same text.
    CWStringArray aPaths;
    for (int i = 0; i < aOther.GetCount(); ++i) {
        CWString strPath = pOtherDB->GetPlaylistPath(aOther.GetAt(i)->GetID(), u"\\");
        if (strPath.CompareEnd(u"\\", ECase::Sensitive) == 0)
            strPath = strPath.Left(strPath.GetLength() - 1);
        aPaths.Add(strPath);
    }

    // Replace what is copied. A group here stays: deleting it would take the playlists below
    // it that the other library does not have.
    for (int i = 0; i < aOther.GetCount(); ++i) {
        // The special lists, whose IDs are negative, are neither replaced nor copied.
        if (aOther.GetAt(i)->GetID() <= 0)
            continue;
        CRefPtr<CPlaylistEx> spExisting = GetPlaylistByPath(aPaths[i]);
        if (spExisting && spExisting->GetKind() != PLAYLIST_KIND_GROUP)
            DeletePlaylist(spExisting->GetID());
    }

    // The copies get IDs of this library, so this map from the other library's IDs is needed to
    // correct searches afterwards.
    CHashMap<int, int> mapOldToNew;
    CDynArray<int> anCreatedSmartlists;
    for (int i = 0; i < aOther.GetCount(); ++i) {
        CPlaylistEx* pSource = aOther.GetAt(i);
        if (pSource->GetID() <= 0)
            continue;
        CRefPtr<CPlaylistEx> spTarget = GetPlaylistByPath(aPaths[i]);
        // A path that still exists after the deletions is a group that was kept or something an
        // earlier round created, such as a parent group. Its content is left alone, but it is
        // still entered in the map, so that searches naming it are repointed too.
        if (!spTarget) {
            const int nNewID = CreatePlaylistByPath(aPaths[i], pSource->GetKind(), 0, true, false,
                                                    CRefPtr<CPlaylistEx>(), 0, true);
            spTarget = GetPlaylistByID(nNewID);
            if (!spTarget)
                continue;
            CopyMergedContent(*this, *pSource, *spTarget, mapKeys);
            if (spTarget->GetKind() == PLAYLIST_KIND_SMARTLIST)
                anCreatedSmartlists.Add(spTarget->GetID());
        }
        mapOldToNew.SetAt(pSource->GetID(), spTarget->GetID());
        anOut.Add(spTarget->GetID());
    }

    // This needs its own pass: a smartlist may name a playlist that comes later in the list and
    // had no new ID when the smartlist was copied.
    for (const int nID : anCreatedSmartlists) {
        CRefPtr<CPlaylistEx> spSmartlist = GetPlaylistByID(nID);
        if (spSmartlist)
            spSmartlist->SetProperty(
                u"Search", RepointPlaylistIDs(*this, spSmartlist->GetProperties().GetString(u"Search"), mapOldToNew));
    }
    SetChanged();
    return 1;
}
