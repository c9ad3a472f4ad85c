#pragma once
// HVDB: the root of one library. It owns the library's databases (each made on first use),
// its re-entrant database lock, the per-thread cancel flags of long operations, the table of
// cached well-known fields and the host callback through which the library reaches the
// program around it (zones, notifications, status texts).
// Folders end with '/'. Names of fields compare ignoring case.
// Thread: any; every member that reads or changes shared state takes the database lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/DynArray.h"
#include "core/HashMap.h"
#include "core/Random.h"
#include "core/ScopedLock.h"
#include "core/StringMaps.h"
#include "core/WString.h"
#include "library/Forward.h"
#include "library/storage/DamagedFile.h"
#include "system/Forward.h"

class CCurPlaylistDB;
class CDatabaseRights;
class CFileColumnFactory;
class CLibraryServerClient;
class CFieldRef;
class CPlaylistFactory;
class CPlaylistsExDB;
class CRemovableDB;
class CThumbnailsDatabase;
class CViewStateDB;

// The cached well-known fields, in the order RefreshFieldRefs looks them up.
enum EWellKnownField : int {
    eFieldFilename,
    eFieldArtist,
    eFieldAlbum,
    eFieldGenre,
    eFieldAlbumArtist,
    eFieldMediaType,
    eFieldTrackNumber,
    eFieldDiscNumber,
    eFieldDuration,
    eFieldDate,
    eFieldImageFile,
    eFieldFileType,
    eFieldDateCreated,
    eFieldMixAlbum,
    eFieldCompleteAlbum,
    eFieldReplayGain,
    eFieldAlbumGain,
    eFieldName,
    eFieldFeedUrl,
    eFieldMediaSubType,
    eFieldThumbnailInfo,
    eFieldThumbnailInfoLocal,
    eFieldThumbnailOffsetSmall,
    eFieldThumbnailOffsetMedium,
    eFieldThumbnailOffsetLarge,
    eFieldStackTop,
    eFieldStackFiles,
    eFieldStackView,
    eWellKnownFieldCount
};

// Codes of the host callback (code, value 1, value 2) -> result.
enum EHostCode : int {
    eHostStopZone = 0, // zone or -1 for all
    eHostPlaylistsChanged = 1,
    eHostRefreshPlaylist = 2,  // playlist ID
    eHostLengthyOperation = 3, // 1 begins, 0 ends
    eHostFillPlayingNow = 5,   // value 1: CMediaInfoArray* to fill with the playing-now files
    eHostFillTelevision = 6,   // value 1: CMediaInfoArray* to fill with television files
    eHostFillDrive = 7,        // value 1: CMediaInfoArray*; value 2: const char16_t* drive (empty: all)
    eHostPlayerCommand = 8,    // command number, parameter
    eHostPostNotification = 9, // notification code, ID
    eHostPlayList = 10,        // value 1: CMediaInfoArray* of the files to play
    eHostIsZoneActive = 11,    // zone index -> non-zero when active
    eHostStatusText = 12,      // value 1: const char16_t* text
    eHostDeviceCapacity = 13,  // value 1: const char16_t* device name -> bytes
    eHostFileOperation = 14,   // 1 begins, 0 ends
};
using HostCallback = int64_t (*)(void* pContext, int nCode, intptr_t nValue1, intptr_t nValue2);

class HVDB {
public:
    // A library named strName (empty: "Invalid Library" in settings paths) kept in strFolder.
    HVDB(const CWString& strName, const CWString& strFolder);
    ~HVDB();
    HVDB(const HVDB&) = delete;
    HVDB& operator=(const HVDB&) = delete;

    // The database lock: re-entrant; every part of the library takes it.
    CCriticalSection& GetLock() { return m_csDatabase; }

    // ---- Names and folders
    CWString GetLibraryName() const;
    void SetLibraryName(const CWString& strName);
    CWString GetLibraryFolder() const;
    void SetLibraryFolder(const CWString& strFolder);
    // "Library Specific\" + the name, or "Library Specific\Invalid Library".
    CWString GetLibrarySettingsPath() const;
    // The shared data folder + "Connected Library/", "Read-Only Library/", "Party Mode Library/".
    static CWString GetConnectedLibraryFolder();
    static CWString GetReadOnlyFolder();
    static CWString GetPartyModeFolder();
    // Deletes the subfolders "Cache/", "Thumbnails/" and "Logs/" and the library files (the
    // extensions "zrd", "xml" and "tmp") of that folder alone; links are removed, never
    // followed. False when something could not be deleted or the folder is empty text.
    static bool ClearLibraryFolder(const CWString& strFolder);

    // ---- Databases (made on first use)
    CMediaDatabase* GetMFDB();
    CFieldArray* GetFieldArray();
    CMediaFileMap* GetFileMap();
    CBrowserDB* GetBSDB();
    // The playlists database ("playlistx.zrd").
    CPlaylistsExDB* GetPLDB();
    CRemovableDB* GetRMDB();
    // The view state of the library's views; Load opens it.
    CViewStateDB* GetVSDB();
    // The current playlist of a player zone; a negative zone counts as 0.
    CCurPlaylistDB* GetCPLDB(int nZone);
    CDatabaseRights* GetDatabaseRights();
    // The thumbnail store, made on first use; dropped (its worker threads stopped) on unload.
    CThumbnailsDatabase* GetThumbnailsDB();
    // The client of a library server; connected only while a "d01o://" library is loaded.
    CLibraryServerClient* GetServerClient() { return m_spServerClient.get(); }
    // Whether the library is a connected library server's copy.
    bool IsServerClient() const;
    // Whether the rights put the library in party mode.
    bool IsPartyMode();

    // ---- Load, save, unload
    // The rights the next Load asks for: read-only, and party mode (-1 keeps the current one).
    void SetRequestedRights(bool bReadOnly, int nPartyMode);
    // A "d01o://" folder is a library server's: its library is downloaded into the
    // connected-library folder first, and after the load its paths point at the server.
    // Takes the library's rights (another process holding it gives a read-only copy), then
    // loads the removable media, the playlists, "mediafiles.zrd", the view schemes, the view
    // state and each zone's current playlist, then upgrades the stack fields once; true when
    // usable. After a failed load the library is empty and Save writes
    // nothing, so the files that could not be read stay as they are. A file that could be
    // read only in part gives what was read, is kept aside and noted (GetDamagedFiles). The
    // files a killed save left in the folder are removed first.
    bool Load();
    // Saves what changed (everything with bForce): the pending tag writes, the current
    // playlists, "mediafiles.zrd" without the temporary records no zone lists, the playlists,
    // the removable media, the view schemes and the view state. bCleanUp first cleans up the
    // playlists and empties the temporary view state. False when a file that had to be
    // written was not, or after a failed load, or without a library folder, or when the folder
    // is not the one the load found (IsLibraryFolderInPlace; nothing is written, the records
    // stay in memory and GetSaveError says why). A library or
    // playlists file the last load read in part is not written over (nor, for the library
    // file, its stores) until the user allows it (ReportDamagedFiles). With
    // ECommit::Behind the record file, the stores and the playlists file, once written, are put
    // in place on a thread of their own while the caller goes on, after those of the saves
    // before; a load or unload waits for them, and one that did not reach its place is
    // written again by the next save that knows it.
    enum class ECommit { Now, Behind };
    bool Save(bool bCleanUp, bool bForce, ECommit eCommit = ECommit::Now);
    // Waits for the files of a save committed behind; takes the lock. False when some did not
    // reach their place (their owners write them again at the next save).
    bool FinishCommitsBehind();
    // Whether the library folder is still the one the last load found: a folder removed or
    // renamed since, or another standing in its place (its disk unmounted), is not, and no save
    // writes into it. True when the load found no folder to take.
    bool IsLibraryFolderInPlace() const;
    // Why the last save wrote nothing, told to the user; empty when it wrote, or when one of its
    // files failed on its own.
    CWString GetSaveError() const;
    // Whether the user may clear the library: loaded, written in place (not read-only, not in
    // party mode) and not a library server's copy.
    bool IsClearable();
    // Empties the library the user asked to clear: the zones stop and their lists empty, every
    // record leaves (the files on disk stay), with bRevertFields the field set becomes a new
    // library's, the thumbnails are reset and erased, and the library is saved with clean-up
    // (the playlists keep no entries). UI thread, without the lock. False when the library may
    // not be cleared (nothing changes) or the save failed (GetSaveError may say why).
    bool ClearLibrary(bool bRevertFields);
    // Saves first when asked, then drops every record and database. False when the save was
    // asked for a loaded library and failed.
    bool Unload(bool bSave);
    bool IsLoaded() const { return m_bLoaded.load(); }
    void SetLoaded(bool bLoaded) { m_bLoaded = bLoaded; }
    const CWString& GetLastError() const { return m_strLastError; }
    void SetLastError(const CWString& strError) { m_strLastError = strError; }
    // Merge the built-in field definitions into the table after a load.
    bool GetMergeBuiltInFields() const { return m_bMergeBuiltInFields; }
    void SetMergeBuiltInFields(bool bMerge) { m_bMergeBuiltInFields = bMerge; }
    bool GetSuppressLegacyUpdate() const { return m_bSuppressLegacyUpdate; }
    void SetSuppressLegacyUpdate(bool bSuppress) { m_bSuppressLegacyUpdate = bSuppress; }

    // ---- Damaged files met by loads
    // Keeps a file that a load could read only in part beside itself (KeepDamagedFile), logs
    // it and notes it with what could not be read; returns the copy's path (empty when none
    // could be made). Any thread: stores load on several at once.
    CWString NoteDamagedFile(const CWString& strPath, const CWString& strLost);
    // Notes a damaged file its loader has already kept aside.
    void NoteDamagedFile(const SDamagedFile& damaged);
    // The damaged files noted since the last Load began.
    std::vector<SDamagedFile> GetDamagedFiles() const;
    // Tells the user in one message of the damaged files the last load met and, when the
    // library file or the playlists file could be read only in part or records lack values
    // lost (in their file names or not), asks once whether what was read may take the damaged files' place (and the
    // names keep what they show). Without a yes, nothing of them is written over. UI thread, without the database lock:
    // the box waits for the user.
    void ReportDamagedFiles();
    // The records that lack values lost to a damaged file. Under the lock.
    CDamagedRecords& GetDamagedRecords() { return *m_spDamagedRecords; }

    // ---- Player zones
    int GetZoneCount() const { return m_nZoneCount; }
    void SetZoneCount(int nZones) { m_nZoneCount = nZones; }
    // Takes a file out of the current playlist of every zone at once (every zone whose list
    // was made: at load, or on first use). A zone that loses its current entry is stopped
    // through the host callback (eHostStopZone) and its entry 0 becomes current.
    void RemoveFromZonePlaylists(int nKey);

    // ---- Fields
    // Re-reads the cached well-known fields (under the lock); run after the field set changes.
    void RefreshFieldRefs();
    // The cached field, or null when the library has none of that name.
    CLibraryField* GetCachedField(EWellKnownField eField) const { return m_apCachedFields[eField]; }
    // A reference with an index >= 0 names that position of the field table (null when out of
    // range); otherwise the field found by name (null when absent).
    CLibraryField* ResolveFieldRef(const CFieldRef& ref);
    // Changes whenever the field table is made anew or its field set changes, and is never
    // the same for two tables of the process: a reference resolved at one stamp stays valid
    // while the stamp holds.
    uint64_t GetFieldTableStamp() const { return m_nFieldTableStamp.load(std::memory_order_acquire); }
    // Tells every key cache that values of the field changed.
    void InvalidateCachedField(const CWString& strFieldName);
    // Moves on whenever the records, their values or flags, or the playlists change (every
    // change that marks a store for saving, and removals): a list filled at one revision
    // shows the library as it is while the revision holds.
    uint64_t GetChangeRevision() const { return m_nChangeRevision.load(std::memory_order_acquire); }
    void NoteChange() { m_nChangeRevision.fetch_add(1, std::memory_order_acq_rel); }

    // ---- Key caches and columns
    // The named key cache in "Cache/<name>/" of the library folder, made on first use and
    // destroyed when the library closes. Use under the database lock.
    CKeyCache* GetCache(const CWString& strName);
    // The media database's GUID text.
    CWString GetLibraryIdentity();
    CFileColumnFactory* GetColumnFactory() { return m_spColumnFactory.get(); }
    // The application core may put its own factory in place of the base one.
    void SetColumnFactory(std::unique_ptr<CFileColumnFactory> pFactory);

    // Makes the playlist objects; the application core may put its own in place.
    CPlaylistFactory* GetPlaylistFactory() { return m_spPlaylistFactory.get(); }
    void SetPlaylistFactory(std::unique_ptr<CPlaylistFactory> pFactory);

    // ---- Randomness
    // The library's one generator (shuffles, mixes, radio picks). Use under the database lock.
    CRandom& GetRandom() { return m_random; }

    // ---- Cancel flags of long operations, by thread
    void RegisterSearchThread(uint64_t nThreadId);
    void UnregisterSearchThread(uint64_t nThreadId);
    // Sets the flag only for a registered thread.
    void CancelSearchThread(uint64_t nThreadId);
    // The flag; false for a thread that is not registered.
    bool IsSearchCancelled(uint64_t nThreadId);
    bool IsCancelled(uint64_t nThreadId) { return IsSearchCancelled(nThreadId); }
    // The flag of the calling thread.
    bool IsCurrentThreadCancelled();

    // ---- The global filter
    // The filter's search text; empty when bEnabledOnly and the filter is off.
    CWString GetGlobalFilter(bool bEnabledOnly) const;
    void SetGlobalFilter(bool bEnabled, const CWString& strSearch);

    // ---- Host callback
    void SetHostCallback(HostCallback pCallback, void* pContext);
    // 0 when no callback is set.
    int64_t CallHost(int nCode, intptr_t nValue1 = 0, intptr_t nValue2 = 0) const;

    // ---- Files being moved by the tag saver
    void AddMovingFile(const CWString& strPath);
    void RemoveMovingFile(const CWString& strPath);
    bool IsFileMoving(const CWString& strPath);

private:
    void NewFieldTableStamp();
    void AddLegacyMemberships();
    void DropDatabasesLocked();
    // Stops the thumbnail workers outside the lock: they take it while they store.
    void DropThumbnailsDB();
    // Downloads a server's library; false when there is none to load.
    bool ConnectToServer(CLogScope& scope);
    // The marks of damaged file names, then the records and stores, unless the library file
    // was read in part and the user has not allowed what was read to replace it (then true).
    // What it wrote goes in place with the files written before (aWritten), as one group.
    bool SaveMediaDatabase(bool bForce, ECommit eCommit, std::vector<CWrittenContainer> aWritten);
    // Puts a save's written files in place as one group, now (false when some did not get
    // there) or behind the caller.
    bool CommitSaved(std::vector<CWrittenContainer> aWritten, ECommit eCommit);
    // The owners of files that did not reach their place write them at the next save; false
    // when there were any.
    bool MarkUncommitted(const std::vector<CWString>& astrFailed);

    mutable CCriticalSection m_csDatabase; // first: everything below is guarded by it
    CWString m_strName;
    CWString m_strFolder;
    std::atomic<bool> m_bLoaded{false};
    bool m_bLoadFailed = false;
    bool m_bReadOnlyRequested = false;
    int m_nPartyModeRequested = -1;
    CWString m_strLastError;
    CWString m_strSaveError;
    // The library folder the last load found (device, inode): the records in memory belong there.
    std::optional<std::pair<uint64_t, uint64_t>> m_oFolderIdentity;
    bool m_bMergeBuiltInFields = true;
    bool m_bSuppressLegacyUpdate = false;
    int m_nZoneCount = 1;
    bool m_bGlobalFilterEnabled = false;
    CWString m_strGlobalFilter;
    HostCallback m_pHostCallback = nullptr;
    void* m_pHostContext = nullptr;
    std::unique_ptr<CMediaDatabase> m_spMFDB;
    std::unique_ptr<CBrowserDB> m_spBSDB;
    std::unique_ptr<CRemovableDB> m_spRMDB;
    std::unique_ptr<CViewStateDB> m_spVSDB;
    CDynArray<std::unique_ptr<CCurPlaylistDB>> m_aCPLDBs;
    std::unique_ptr<CDatabaseRights> m_spRights;
    std::unique_ptr<CThumbnailsDatabase> m_spThumbnailsDB;
    std::unique_ptr<CLibraryServerClient> m_spServerClient;
    CLibraryField* m_apCachedFields[eWellKnownFieldCount] = {};
    std::atomic<uint64_t> m_nFieldTableStamp{0};
    std::atomic<uint64_t> m_nChangeRevision{0};
    CStringMapNoCase<std::unique_ptr<CKeyCache>> m_mapCaches;
    std::unique_ptr<CFileColumnFactory> m_spColumnFactory;
    std::unique_ptr<CPlaylistFactory> m_spPlaylistFactory;
    std::unique_ptr<CPlaylistsExDB> m_spPLDB;
    std::unique_ptr<CCommitBehind> m_spCommitBehind;
    CRandom m_random;
    mutable std::mutex m_mutexDamaged; // guards the list alone: stores note from workers
    std::vector<SDamagedFile> m_aDamagedFiles;
    std::unique_ptr<CDamagedRecords> m_spDamagedRecords;
    CHashMap<uint64_t, int> m_mapSearchThreads; // thread id -> cancel flag
    CStringMap<int> m_setMovingFiles;           // paths compare exactly: file names are case-sensitive
};
