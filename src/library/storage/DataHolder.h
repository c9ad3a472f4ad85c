#pragma once
// CDataHolder: the column store of one stored field. It keeps the field's value for every
// record, addressed by the record's row index, as shared value blobs in a pool, and persists
// them in the file its field names (MakeStoreFileName, or another when two fields' names
// would give one file), in the library folder; the stores of the thumbnail offsets and of
// "Thumbnail Info (Local)" lie in the thumbnail folder beside the blob files they point into
// (a read-only or party-mode library keeps them in its copy and starts from those), and one
// that lay in the library folder is read from there until it is written in its place. It
// loads on first use, saves only when changed
// and unloads itself once new value data exceeds 256 KB and what its last load read.
// A missing file is an empty store. A file that exists but cannot be read whole (unreadable,
// damaged, short, too new) keeps the values read before the damage, and is kept beside
// itself as it loads (KeepDamagedFile); the load's damage waits in TakeLoadDamage for the
// library to report it. When no copy can be made, the first save that has values to write
// moves the file aside instead, and fails (the values stay in memory) when it cannot. A save
// that fails keeps the changed mark, and an unload that must save keeps its values when the
// save fails. While the library file's save is held back (CMediaDatabase::IsSaveHeldBack),
// or the library folder is not the one the load found (HVDB::IsLibraryFolderInPlace), Save
// writes nothing and fails.
// Thread: callers hold the database lock (DropLookupMap takes it itself). A value snapshot
// keeps its pool alive on any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/BlockAllocator.h"
#include "core/DynArray.h"
#include "core/RefCounted.h"
#include "core/WString.h"
#include "library/Forward.h"

class CDataHolderLookupMap;
class CStringHelper;
class CRecordRowTable;
class CValueHandlerSet;
class CValueIndex;

// "field (<name lower-cased>).zrd", cleaned as one file name: the store file of a field, as
// every library names it unless two fields' names give the same file.
CWString MakeStoreFileName(const CWString& strFieldName);
// Whether a name read from a library file may name the field's store file: one safe name,
// the name's own file or a numbered form of it ("field (mix_ a) (2).zrd").
bool IsStoreFileNameOf(const CWString& strFileName, const CWString& strFieldName);

class CDataHolder {
public:
    CDataHolder(HVDB* pDatabase, const CWString& strFieldName);
    ~CDataHolder();
    CDataHolder(const CDataHolder&) = delete;
    CDataHolder& operator=(const CDataHolder&) = delete;

    const CWString& GetFieldName() const { return m_strFieldName; }
    const CWString& GetFilePath() const { return m_strFilePath; }
    bool IsLoaded() const { return m_bLoaded; }
    bool IsChanged() const { return m_bChanged; }
    bool IsFilenameStore() const { return m_bFilenameStore; }
    // The text a record without a value reads.
    const CWString& GetDefaultText() const { return m_strDefaultText; }

    void Load();
    // Load against a row table of the library's records made once for many stores; touches
    // nothing shared but what it reads, so stores may load so on several threads at once.
    void LoadWithRows(const CRecordRowTable& rows);
    // False when the store had to be written and was not: the changed mark then stays.
    bool Save();
    // The first step of SaveRecords, alone on the saving thread: "Filename" encodes the names
    // set since the last save against the records' other values, which may load their stores.
    void PrepareSave(const CDynArray<CMediaFile*>& aSortedRecords);
    // Save after PrepareSave, with the library's records in ascending key order given;
    // touches nothing shared but what it reads, so stores may save so on several threads.
    // pWritten given: the written file is left there for the caller to put in place, and
    // the store counts as saved unless MarkUnsaved says otherwise.
    bool SaveRecords(const CDynArray<CMediaFile*>& aSortedRecords, CWrittenContainer* pWritten = nullptr);
    // The file of a save did not reach its place: the next save writes the store again.
    void MarkUnsaved() { m_bChanged = true; }
    // With bSave, a store that cannot be saved keeps its values (and stays loaded).
    void Unload(bool bSave);

    // What a load that met damage left: the copy of the file (empty when none could be made)
    // and the key of the last entry read whole; values of records above it may be lost.
    struct SLoadDamage {
        CWString m_strKeptAs;
        int64_t m_nLastKeyRead = 0;
    };
    // The damage the last load met, once; empty when it read the whole file (or none).
    std::optional<SLoadDamage> TakeLoadDamage();

    // The record's value; the field's default when it has none.
    void GetText(CMediaFile* pRecord, CWString* pOut);
    void GetNumber(CMediaFile* pRecord, double* pOut);
    // The record's own value as text; false when it has none.
    bool GetStoredText(CMediaFile* pRecord, CWString* pOut);
    // An empty text removes the record's value.
    void SetValue(CMediaFile* pRecord, const CWString& strText, bool bFilenameMode, bool bUnloadWhenLarge,
                  bool bUpdateLookup);
    // The value of a record that had none in this store (a new record): as SetValue, but the
    // bytes count as live data, never as replaced values to unload for. Without bTellCaches
    // the caller tells the library's field caches itself (once for many values). False when
    // nothing was stored.
    bool SetNewValue(CMediaFile* pRecord, const CWString& strText, bool bTellCaches = true);
    // SetNewValue for a batch of new records: the caller tells the caches once, and gives the
    // string service it looked up once for the whole batch (null when there is none).
    bool SetNewValueInBatch(CMediaFile* pRecord, const CWString& strText, CStringHelper* pStrings);
    // For "Filename": the file-name blob of a new record (set in this batch with the text that
    // strEscaped was escaped from, CFilenameValueHandler::EscapeText, against the values the
    // record holds), so that the save need not encode it. False when nothing was stored.
    bool SetNewEscapedFilename(CMediaFile* pRecord, const CWString& strEscaped);
    // A file-name blob of the record becomes an ordinary text blob of the same text.
    void ConvertFilenameToText(CMediaFile* pRecord);
    // Every file-name blob of the store becomes an ordinary text blob.
    void ConvertAllFilenamesToText();

    // One blob pointer (or null) per record, and a reference to the pool that keeps them.
    void GetValueSnapshot(const CDynArray<CMediaFile*>& aRecords, CDynArray<const uint8_t*>& aBlobs,
                          CRefPtr<CBlockAllocator>& pPool);
    // GetValueSnapshot by rows (a negative row has no value).
    void GetRowSnapshot(std::span<const int> aRows, CDynArray<const uint8_t*>& aBlobs, CRefPtr<CBlockAllocator>& pPool);

    CDataHolderLookupMap* GetLookupMap();
    bool HasLookupMap() const { return m_spLookupMap != nullptr; }
    // Takes a lookup built outside the lock when the store has none yet; false (and the
    // lookup dropped) when one was built meanwhile.
    bool AdoptLookupMap(std::unique_ptr<CDataHolderLookupMap> spLookupMap);
    void DropLookupMap();
    // Moves on whenever a value is stored and when the store unloads: a lookup built from the
    // values at one revision still matches them while the revision holds.
    uint64_t GetValueRevision() const { return m_nValueRevision; }

    // For tests and diagnostics.
    const CValueIndex& GetIndex() const { return *m_spIndex; }
    const uint8_t* GetBlob(CMediaFile* pRecord) const;

private:
    struct SCursor;
    struct SPendingBlob;
    struct SEntryValue;

    CLibraryField* FindStoredField() const;
    // Reads the entries of a whole store file; false when the file is not a readable store or
    // its entries stop at damaged data. nLastKey: the key of the last entry read whole.
    bool ReadStoreBytes(const uint8_t* pFile, size_t nFileBytes, const CRecordRowTable& rows, int64_t& nLastKey);
    // False when the entries stop at damaged data rather than at the end mark.
    bool ReadEntries(SCursor& cursor, int nVersion, const CRecordRowTable& rows, int64_t& nLastKey);
    // The store's file, or the earlier one while the store has not been written in its place.
    const CWString& ChooseFileToRead();
    void KeepDamagedFileAside(const CWString& strPath, int64_t nLastKeyRead);
    // nSize: the blob's size in the file.
    const uint8_t* AdoptBlob(const uint8_t* pBlob, size_t nSize, int nVersion);
    bool MoveDamagedFileAside();
    void ConvertTextsToFilenames(const CDynArray<CMediaFile*>& aRecords);
    void WriteEntries(CMediaFileIOSave& stream, const CDynArray<CMediaFile*>& aRecords);
    // The records that have a value, with their blobs' sizes (and content hashes with bHash).
    int GatherValues(const CMediaFile* const* ppRecords, int nCount, bool bHash, SEntryValue* pOut) const;
    // SetValue without telling the key caches; false when nothing could be stored.
    // oStrings: the string service when the caller looked it up (it may be null); else looked
    // up when a value is tested for a number.
    bool StoreValue(CMediaFile* pRecord, const CWString& strText, bool bFilenameMode, bool bUpdateLookup,
                    std::optional<CStringHelper*> oStrings = {});
    const uint8_t* EncodeValue(CMediaFile* pRecord, const CWString& strText, bool bFilenameMode,
                               std::optional<CStringHelper*> oStrings);
    static bool IsNumberText(const CWString& strText, std::optional<CStringHelper*> oStrings);
    void ClearLastSet();

    HVDB* m_pDatabase;
    // Both live as long as the library's media database; held so that loading and saving on
    // worker threads never asks the library (whose getters take its lock).
    CFieldArray* m_pFields;
    CMediaFileMap* m_pFileMap;
    CWString m_strFieldName;
    CWString m_strFilePath;
    CWString m_strEarlierPath; // read while m_strFilePath is missing; empty for most stores
    // m_strFilePath lies in the thumbnail folder, m_strEarlierPath (deleted once the store is
    // written there) in the library folder.
    bool m_bInThumbnailFolder = false;
    bool m_bLoaded = false;
    bool m_bChanged = false;
    bool m_bNumbers = true;        // text that reads as a number may become a number blob
    bool m_bFilenameStore = false; // the field "Filename"
    bool m_bDamagedFile = false;   // the file did not load whole and no copy of it was kept
    std::optional<SLoadDamage> m_oLoadDamage;
    CWString m_strDefaultText;
    double m_dDefaultNumber = 0;
    std::unique_ptr<CValueHandlerSet> m_spHandlers;
    std::unique_ptr<CValueIndex> m_spIndex;
    std::unique_ptr<CDataHolderLookupMap> m_spLookupMap;
    uint64_t m_nValueRevision = 0;
    CRefPtr<CBlockAllocator> m_spPool;
    // A copy of its own, reusing its buffer: no reference counted on the caller's text.
    std::u16string m_strLastText;
    const uint8_t* m_pLastBlob = nullptr;
    size_t m_nDataBytes = 0;   // blob bytes made by SetValue since the load
    size_t m_nLoadedBytes = 0; // blob bytes the last load read
    size_t m_nPoolBytes = 0;   // blob bytes in the pool
};
