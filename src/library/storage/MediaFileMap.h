#pragma once
// CMediaFileMap: every record of one library in memory: a hash table from file key to
// record, the pool library records come from and the next row index of the column stores.
// Around it, the library's editing state: change groups (recorded, confirmed, undone and
// redone, 64 kept) and the pending tag writes with their housekeeping.
// Thread: every operation takes the database lock. Change groups belong to the thread that
// opened them; other threads' changes bypass the group.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/BlockAllocator.h"
#include "core/DynArray.h"
#include "core/RefCounted.h"
#include "core/StringMaps.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"
#include "library/root/FieldRef.h"
#include "library/storage/LookupMap.h"

class CTagSaveHelper;

struct SFieldChange {
    int m_nKey = -1;
    CWString m_strFieldName;
    CWString m_strOldValue;
    CWString m_strNewValue;
};

// A playlist membership that a record of a MEDIAFILES section of version 1001 or lower
// carried; kept for the playlists database to rebuild its playlists from.
struct SPlaylistMembership {
    int m_nKey = -1;
    int m_nPlaylistId = 0;
    int m_nPosition = 0;
};

class CChangeGroup {
public:
    CDynArray<SFieldChange> m_aChanges;
};

class CMediaFileMap {
public:
    explicit CMediaFileMap(HVDB* pDatabase);
    ~CMediaFileMap();
    CMediaFileMap(const CMediaFileMap&) = delete;
    CMediaFileMap& operator=(const CMediaFileMap&) = delete;

    int GetCount() const { return m_nCount; }
    int GetBucketCount() const { return m_nBuckets; }
    // The row the next record takes in every column store.
    int TakeNextRowIndex() { return m_nNextRow++; }
    int GetNextRowIndex() const { return m_nNextRow; }

    // Kind kSourceLibrary or kSourceAggregate; others give null. A template's non-empty
    // values are copied without notification.
    CMediaFile* CreateFile(int nKind, uint32_t nSavedFlags, CMediaFile* pTemplate = nullptr);
    // A new library record and its values in one call (CLibraryMediaFile::SetNewRecordValues).
    // The two spans have one entry per field.
    CMediaFile* CreateFileWithValues(uint32_t nSavedFlags, std::span<CLibraryField* const> apFields,
                                     std::span<const CWString> aValues);
    // Many new library records at once, the batch path of a bulk import: aValues holds one
    // row of apFields.size() values per record, and its size gives the count. The records
    // are appended to aCreated in order.
    void CreateFilesWithValues(uint32_t nSavedFlags, std::span<CLibraryField* const> apFields,
                               std::span<const CWString> aValues, CDynArray<CMediaFile*>& aCreated);
    // Many new library records, each with fields of its own (one value per field): the keys
    // follow the rows, and the records with the same fields take their values together. The
    // records are appended to aCreated in the order of the rows. pabAsGiven (may be null): for
    // each row, whether its record took every value as given.
    struct SNewRecordRow {
        std::span<CLibraryField* const> apFields;
        std::span<const CWString> aValues;
    };
    void CreateFilesWithRows(uint32_t nSavedFlags, std::span<const SNewRecordRow> aRows,
                             CDynArray<CMediaFile*>& aCreated, std::vector<bool>* pabAsGiven = nullptr);
    void InsertFile(CMediaFile* pRecord);
    bool RemoveFile(CMediaFile* pRecord, bool bDestroyNow);
    CMediaFile* GetFile(int nKey) const;
    // GetFile for a caller that holds the database lock, or works for the thread that does
    // while it waits (a store loading on a worker thread).
    CMediaFile* GetFileLocked(int nKey) const;
    CMediaFile* FindFileByFilename(const CWString& strFilename, uint32_t nSavedMask);
    // The same for many names in one hold of the lock: one entry per name, null where none is.
    void FindFilesByFilename(std::span<const CWString> aFilenames, uint32_t nSavedMask,
                             std::vector<CMediaFile*>& apFound);
    // Builds the lookup that FindFileByFilename reads, so that its first call is quick. Any
    // thread; it holds the database lock to read the names and to install the lookup.
    void PrepareFindByFilename();
    void GetAllFiles(CDynArray<CMediaFile*>& aOut, uint32_t nSavedMask) const;
    // Calls fn(pRecord) for every record in the table, with no list made first; the caller
    // holds the database lock (or works for the thread that does) and changes no record's place.
    void ForEachFileLocked(const std::function<void(const CMediaFile*)>& fn) const;
    // The highest key among the records the last load of the MEDIAFILES section kept; 0 when none.
    int GetHighestLoadedKey() const { return m_nHighestLoadedKey; }
    void RemoveAll();

    // ---- Change groups
    // nExpectedChanges: room made at once for a batch's changes (one a file, most often), so
    // that a large batch does not grow the group step by step.
    bool BeginChangeGroup(int nExpectedChanges = 0);
    bool RecordChange(int nKey, const CWString& strFieldName, const CWString& strOldValue, const CWString& strNewValue,
                      bool bNotify);
    // Asks the user above nThreshold files (or for file names of two or more); negative
    // never asks. True when changes were kept.
    bool ConfirmChangeGroup(int nThreshold);
    bool UndoChangeGroup();
    bool RedoChangeGroup();
    bool CanUndo() const;
    bool CanRedo() const;
    bool IsChangeGroupOpen() const;
    int GetHistoryCount() const;

    // ---- Tag writes and housekeeping
    // Hands every record with a pending tag write to the tag saver (made on first need; the
    // option is its report-errors flag). On the main thread it waits for the saver with bWait
    // (call it outside the database lock then), deletes a saver that has no work left and runs
    // the housekeeping when no saver remains. False while a change group is open.
    bool FlushPendingTagWrites(bool bWait, int nOption);
    // An edit that no change group took is a group of its own: its tag write starts once the
    // UI thread is free again, together with the edits made meanwhile. Any thread.
    void FlushPendingTagWritesSoon();
    // The tag saver; null before the first pending tag write and after it was deleted.
    CTagSaveHelper* GetTagSaveHelper() const { return m_spTagSaveHelper.get(); }
    // Waits for the queued tag writes and ends the tag saver's thread; called outside the
    // database lock before the library goes.
    void StopTagSaveHelper();
    void AddChangedImageFile(const CWString& strPath);
    void AddFolderToCheck(const CWString& strFolder);
    void AddTaggingError(const CWString& strLine);
    bool RunChangeHousekeeping();
    void ReportTaggingErrors();
    void RemoveEmptyFolders();
    void UpdateChangedAlbums();

    // ---- The MEDIAFILES section
    bool SaveMediaFiles(CMediaFileIOSave& stream);
    // The records given in ascending key order; takes no lock, so that another thread may
    // write them while the caller's thread holds the database lock.
    static void SaveMediaFilesLocked(CMediaFileIOSave& stream, const CDynArray<CMediaFile*>& aSortedRecords);
    // Throws CFileException on a damaged head of the section (a count out of range too). A
    // stream that ends or breaks inside the records keeps the records read whole before it;
    // GetUnreadRecordCount then tells how many the section announced beyond them.
    bool LoadMediaFiles(CMediaFileIOLoad& stream);
    int GetUnreadRecordCount() const { return m_nUnreadRecords; }
    // The memberships of the last load (sections of version 1001 or lower only).
    void AddLegacyMembership(const SPlaylistMembership& membership);
    const CDynArray<SPlaylistMembership>& GetLegacyMemberships() const { return m_aLegacyMemberships; }
    void ClearLegacyMemberships() { m_aLegacyMemberships.RemoveAll(); }

private:
    // Private members are the implementation's; see MediaFileMap.cpp.
    using CGroupList = CDynArray<std::unique_ptr<CChangeGroup>>;
    // What a file-name lookup built outside the lock was read from.
    struct SLookupSource {
        CDataHolder* m_pHolder = nullptr;
        uint64_t m_nTableStamp = 0;
        uint64_t m_nChangeRevision = 0;
        uint64_t m_nValueRevision = 0;
        int m_nCount = 0;
    };

    void PrepareFindByFilenameWhole();
    // Under the database lock: the "Filename" field, resolved once per field table.
    CLibraryField* FilenameFieldLocked() const { return m_filenameField.Resolve(m_pDatabase); }
    // Under the database lock: the hash of every record's name, in the order of GetAllFiles;
    // the number of threads that read them.
    int HashFilenames(CDataHolder& holder, std::vector<CDataHolderLookupMap::SKeyHash>& aHashes) const;
    // Under the database lock.
    bool LookupSourceHolds(const SLookupSource& source) const;

    // nRecords records with apFields.size() values each (none without fields).
    void CreateFilesWithValues(uint32_t nSavedFlags, std::span<CLibraryField* const> apFields,
                               std::span<const CWString> aValues, CDynArray<CMediaFile*>& aCreated, size_t nRecords);
    // nRecords new library records in the table, keys in order, not stamped yet.
    std::vector<CLibraryMediaFile*> LinkNewRecords(uint32_t nSavedFlags, size_t nRecords);
    void Rehash(int nCount);
    void Link(CMediaFile* pRecord);
    bool Unlink(CMediaFile* pRecord);
    void DestroyRecord(CMediaFile* pRecord);
    void DestroyAllRecords();
    void* AllocRecordMemory();
    // pMemory: room for the record from the pool, or null to take it.
    void ReadRecord(CMediaFileIOLoad& stream, int nVersion, void* pMemory);
    void CopyTemplateValues(CMediaFile* pRecord, CMediaFile* pTemplate);
    // Sets every change's old (undo, refusal: newest first) or new value (redo: oldest first).
    void ApplyGroup(const CChangeGroup& group, bool bOldValues, bool bNotify);
    void HandleKeptChanges(const CChangeGroup& group);
    static bool MoveNewestGroup(CGroupList& aFrom, CGroupList& aTo);
    void AddPath(CStringMap<int>& setPaths, const CWString& strPath);

    HVDB* m_pDatabase;
    CFieldRef m_filenameField;
    CDynArray<CMediaFile*> m_aBuckets;
    int m_nBuckets = 0;
    int m_nCount = 0;
    int m_nNextRow = 0;
    int m_nHighestLoadedKey = 0;
    int m_nUnreadRecords = 0; // by the last LoadMediaFiles
    bool m_bClearing = false;
    uint64_t m_nChangeGroupOwner = 0;
    CGroupList m_aHistory;               // newest last; an open group is the newest
    CGroupList m_aRedo;                  // most recently undone last
    CStringMap<int> m_setFoldersToCheck; // paths compare exactly: file names are case-sensitive
    CStringMap<int> m_setChangedImages;
    CWStringArray m_aTaggingErrors;
    CDynArray<CMediaFile*> m_aRemovedRecords;
    CRefPtr<CBlockAllocator> m_spRecordPool;
    CDynArray<SPlaylistMembership> m_aLegacyMemberships;
    std::unique_ptr<CTagSaveHelper> m_spTagSaveHelper;
    std::atomic<bool> m_bFlushPosted{false};
    // A posted flush that runs after the map is gone finds it dead and does nothing.
    std::shared_ptr<std::atomic<bool>> m_spAlive = std::make_shared<std::atomic<bool>>(true);
};
