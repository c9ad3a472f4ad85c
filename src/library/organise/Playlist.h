#pragma once
// CPlaylistEx: one entry of the playlists database: a plain playlist (an ordered list of
// library files), a smartlist (a search whose result is its list) or a group (a folder of
// playlists whose list is the union of its members). Settings are named properties; a
// smartlist's or group's result is cached per source list. CPlaylistFactory makes them.
// Thread: the file list is read and changed only under the library's database lock; a
// smartlist's search runs without it and takes it only to store the result.

#include <cstdint>
#include <memory>

#include "core/PropertyObject.h"
#include "core/RefCounted.h"
#include "core/WString.h"
#include "library/Forward.h"
#include "library/organise/TreeItems.h"

enum EPlaylistKind : int {
    PLAYLIST_KIND_PLAYLIST = 0,
    PLAYLIST_KIND_GROUP = 1,
    PLAYLIST_KIND_SMARTLIST = 2,
};

// Notification codes sent with host code 9 (eHostPostNotification).
enum EPlaylistNotification : int {
    HVC_NOTIFY_PLAYLIST_FILES_CHANGED = 34047,
    HVC_NOTIFY_PLAYLIST_INFO_CHANGED = 34048,
    HVC_NOTIFY_PLAYLIST_CREATED = 34049,
    HVC_NOTIFY_PLAYLIST_ADDED = 34050,
    HVC_NOTIFY_PLAYLIST_REMOVED = 34051,
    HVC_NOTIFY_PLAYLIST_COLLECTION_CHANGED = 34052,
    HVC_NOTIFY_PLAYLIST_PROPERTIES_CHANGED = 34053,
};

// AddFile's position meaning "append".
inline constexpr int kPlaylistAppend = 268435455;

// Special IDs.
inline constexpr int kPlaylistTopHits = -1001;
inline constexpr int kPlaylistRecentlyPlayed = -1002;
inline constexpr int kPlaylistRecentlyImported = -1003;
inline constexpr int kPlaylistRecentlyAcquired = -1004;
inline constexpr int kPlaylistPurchased = -1005;

class CPlaylistEx : public CTreeItemData {
public:
    // A new playlist of the kind; a plain playlist gets an empty list.
    CPlaylistEx(int nKind, HVDB* pDatabase);
    // A playlist read from the playlists file of that database version (every record form).
    CPlaylistEx(HVDB* pDatabase, CMediaFileIOLoad& stream, int nDatabaseVersion);

    // "\" separates path levels, so it becomes "/".
    void SetName(const CWString& strName) override;

    virtual CWString GetTypeName() const { return u"Standard"; }
    // Fills (bReplace: replaces) the list with the playlist's files; see UpdateFiles.
    virtual int GetFiles(CMediaInfoArray* pOut, bool bReplace, bool bApplyGlobalFilter, CPlaylistChain* pChain);
    // The record text and, for a plain playlist, the file list.
    virtual void Save(CMediaFileIOSave& stream);
    // Sets a text property, marks the database changed and tells the interface.
    virtual void SetProperty(const CWString& strName, const CWString& strValue);

    int GetKind() const { return m_nKind; }
    HVDB* GetDatabase() const { return m_pDatabase; }
    CPropertyObject& GetProperties() { return m_properties; }
    const CPropertyObject& GetProperties() const { return m_properties; }
    // The record text: (ID)(name)(parent ID)(property text).
    CWString GetRecordText() const;

    // Smartlists and groups run their search unless cached for the chain's source; plain
    // playlists with bTidy drop missing files and renumber. True when a list exists after.
    bool UpdateFiles(CPlaylistChain* pChain, bool bTidy);
    // pList null drops the list (a plain playlist gets an empty one). bAdopt takes ownership.
    void SetFiles(CMediaInfoArray* pList, bool bAdopt, bool bMarkImported);
    bool AddFile(CMediaFile* pFile, int nPosition, bool bKeepSequence);
    int RemoveFileKey(int nKey, bool bCleanUp);
    int CleanUp(bool bResort);
    int Shuffle();
    bool ContainsFile(CMediaFile* pFile, CPlaylistChain* pChain);
    int CountFilesContained(const CMediaInfoArray& list, bool bStopAtFirstHit, bool bStopAtFirstMissAfterHit);
    CRefPtr<CPlaylistEx> Clone() const;
    bool IsEqual(const CPlaylistEx& other, bool bCompareName, bool bCompareHidden) const;
    CWString GetIconName() const;
    CWString GetSmartlistSort() const;
    void SetSmartlistSort(const CWString& strSort);
    CWString GetSubType() const;
    CWString GetSubTypeData() const;
    void SetDateCreated(double dDate);
    // The search a smartlist or group runs (a group's names its own path).
    CWString GetSearchText() const;
    // The list as it is (null for a smartlist or group not computed yet). Under the lock.
    const CMediaInfoArray* GetFileList() const { return m_spFiles.get(); }
    // The stream ended or broke inside the file list this playlist was read with: it holds
    // the files read before, and nothing after it in the stream can be read.
    bool IsFileListCut() const { return m_bFileListCut; }

protected:
    ~CPlaylistEx() override;

private:
    void SetKind(int nKind);
    void ReadRecord(CMediaFileIOLoad& stream, int nDatabaseVersion);
    void ReadLegacyRecord(const CWString& strRecord);
    void ReadCurrentRecord(CWString& strRecord);
    void ReadOldRecord(CWString& strRecord, int nDatabaseVersion);
    void TidyListLocked();
    void MarkDatabaseChanged() const;
    void Notify(int nCode, intptr_t nValue1, intptr_t nValue2) const;

    CPropertyObject m_properties;
    HVDB* m_pDatabase;
    int m_nKind = PLAYLIST_KIND_PLAYLIST;
    std::unique_ptr<CMediaInfoArray> m_spFiles;
    bool m_bFileListCut = false;
    // The source the cached result was made with (null: the whole library).
    const CMediaInfoArray* m_pLastSearchSource = nullptr;
};

class CPlaylistFactory {
public:
    virtual ~CPlaylistFactory() = default;
    virtual CRefPtr<CPlaylistEx> CreatePlaylist(int nKind, HVDB* pDatabase);
    // An empty handle for a type name other than "Standard" (nothing is read then).
    virtual CRefPtr<CPlaylistEx> CreatePlaylistFromStream(const CWString& strTypeName, CMediaFileIOLoad& stream,
                                                          int nDatabaseVersion, HVDB* pDatabase);
};

// The factory's playlist-object maker knows it by this name.
using CPlaylistObjectFactory = CPlaylistFactory;
