#pragma once
// CPlaylistsExDB: every playlist, smartlist and group of one library as one tree of items,
// saved as "playlistx.zrd" in the library folder, with the operations by ID and by path
// that the program uses, the special and default lists and the whole-database operations
// (containing playlists, export, merge from another library).
// A damaged file loads what could be read (a playlist whose group was not read goes to the
// top level; items in a cycle go), is kept beside the library as "playlistx.zrd.damaged" and
// is noted for the user. It is not written over until the user allows it (AllowRepairedSave):
// Save holds back until then, also when forced.
// Thread: GetAllPlaylists, CreatePlaylistByPath, DeletePlaylist, MergeFromLibrary and the file
// operations take the database lock; lookups by ID or path, rename, move, copy and path
// changes expect the caller to hold it when other threads may change playlists.

#include <span>

#include "core/DynArray.h"
#include "core/HashMap.h"
#include "core/PtrArrays.h"
#include "core/RefCounted.h"
#include "core/StringMaps.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"
#include "library/organise/Playlist.h"
#include "library/organise/TreeItems.h"

inline constexpr int kPlaylistsDatabaseVersion = 1007;

class CPlaylistsExDB {
public:
    explicit CPlaylistsExDB(HVDB* pDatabase);
    virtual ~CPlaylistsExDB();
    CPlaylistsExDB(const CPlaylistsExDB&) = delete;
    CPlaylistsExDB& operator=(const CPlaylistsExDB&) = delete;

    HVDB* GetDatabase() const { return m_pDatabase; }
    CTreeItemMap& GetItems() { return m_items; }
    bool IsChanged() const { return m_bChanged != 0; }
    // Also moves the library's change revision on.
    void SetChanged();

    // ---- Load and save
    int Load(const CWString& strPath);
    // 1 when written; 0 when skipped (unchanged and not forced, or held back) or failed (the
    // old file stays). With pWritten the file is written whole but left for the caller to put
    // in place (with the library's other files); when it does not get there, MarkUnsaved.
    int Save(const CWString& strPath, bool bForce, CWrittenContainer* pWritten = nullptr);
    // A file written by Save did not reach its place: the next save writes it again.
    void MarkUnsaved();
    // The last load met a damaged file, and the user has not allowed what was read to take
    // its place.
    bool IsSaveHeldBack() const { return m_bSaveHeldBack; }
    // What was read may replace the damaged file: the next save writes it.
    void AllowRepairedSave();

    // ---- Finding
    CRefPtr<CPlaylistEx> GetPlaylistByID(int nID) const;
    CRefPtr<CPlaylistEx> GetPlaylistByPath(const CWString& strPath) const;
    void GetAllPlaylists(CRefPtrArray<CPlaylistEx>& aOut) const;
    CWString GetPlaylistPath(int nID, std::u16string_view svSeparator = u"\\") const;
    CWString GetPlaylistName(int nID) const;
    int GetPlaylistNames(const CDynArray<int>& anIDs, CWStringArray& aOut) const;
    static CWString GetKindName(int nKind);
    CWString GetKindNameByID(int nID) const;
    void GetChildPlaylistIDs(int nParentID, CDynArray<int>& anOut, bool bRecursive) const;
    void GetChildPlaylistIDsSorted(int nParentID, CDynArray<int>& anOut, bool bRecursive, bool bSort) const;
    void GetPlaylistPaths(CWStringArray& aPaths, bool bPlaylists, bool bSmartlists, bool bGroups,
                          CDynArray<int>& anIDs) const;
    void SortPlaylistIDs(CDynArray<int>& anIDs, bool bWalkParents, bool bClassPrefix) const;

    // ---- Creating and changing
    // 0 when nothing was created (the parent path is missing or not a group).
    int CreatePlaylistByPath(const CWString& strPath, int nKind, int nMode, bool bCreateParents, bool bNotifyCreated,
                             CRefPtr<CPlaylistEx> spTemplate, int nID, bool bNotifyAdded);
    void CreateGroupsAlongPath(const CWString& strPath, bool bSkipLastLevel);
    int AddPlaylist(CRefPtr<CPlaylistEx> spItem);
    CWString RenamePlaylist(int nID, const CWString& strNewName);
    int MovePlaylist(int nID, int nNewParentID);
    int SetPlaylistPath(int nID, const CWString& strPath, bool bCreateGroups);
    int CopyPlaylist(int nSourceID, int nNewParentID, bool bNotify);
    void DeletePlaylist(int nID);

    // ---- Files (by ID; nothing happens for an unknown ID or the wrong kind)
    int GetPlaylistFiles(int nID, CMediaInfoArray& out);
    void SetPlaylistFiles(int nID, CMediaInfoArray& list, bool bMarkImported);
    void AddFileToPlaylist(CMediaFile* pFile, int nID, int nPosition, bool bNotify, bool bKeepSequence);
    void AddFilesToPlaylist(int nID, const CMediaInfoArray& list, bool bNotify);
    void RemoveFileFromPlaylist(int nID, CMediaFile* pFile, bool bCompact);
    void NotifyPlaylistFilesChanged(int nID);
    bool PlaylistContainsFile(int nID, CMediaFile* pFile, CPlaylistChain* pChain);
    void ShufflePlaylist(int nID);
    void CleanUpPlaylist(int nID, bool bResort);
    void CleanUpAllPlaylists(bool bResort);
    int InvalidateSmartlists();

    // ---- Queries over many playlists, export, merge
    int GetPlaylistsContainingFile(CMediaFile* pFile, CDynArray<int>& anOut, int nExcludedGroup);
    int GetPlaylistsContainingFiles(CDynArray<int>& anOut, const CMediaInfoArray& list, int nExcludedGroup);
    void FilterPlaylistIDs(CDynArray<int>& anIDs, bool bDropEmptyGroups, bool bPlainAndGroupsOnly,
                           bool bDropProductGroup) const;
    // Each name stays inside the folder: levels are made safe file names.
    int ExportAllPlaylists(const CWString& strFolder, bool bDeleteFirst);
    // anKeyMap: other library's key -> this library's key (-1: not copied).
    int MergeFromLibrary(HVDB* pOther, const CHashMap<int, int>& mapKeys, CDynArray<int>& anOut);

    // ---- Special and default lists
    int CreateDefaultSmartlist(const CWString& strPath, const CWString& strSearch, int nID);
    // Appends the files to the special list, made first when it is not there.
    void AddFilesToSpecialList(std::span<CMediaFile* const> apFiles, const CWString& strName, int nID);
    void OnFileImported(CMediaFile* pFile) { OnFilesImported({&pFile, 1}); }
    // "Recently imported" takes the files, in their order.
    void OnFilesImported(std::span<CMediaFile* const> apFiles);
    void OnFileAcquired(CMediaFile* pFile);
    void TrimRecentList(int nID, bool bDeleteNow);
    // The 40 smartlist templates, name -> search (the map is emptied first).
    static void GetDefaultSmartlists(CStringToStringMap& mapOut);

    // Sends the host callback (code, value 1, value 2).
    void Notify(int nCode, intptr_t nValue1, intptr_t nValue2) const;

private:
    CTreeItemMap m_items;
    int m_bChanged = 0;
    bool m_bSaveHeldBack = false;
    HVDB* m_pDatabase;
};
