#pragma once
// CMediaDatabase: the media database of one library: it owns the field table and the file
// map, keeps the library's GUID, the counter file keys come from and the marks that say
// what must be saved, and loads and saves "mediafiles.zrd".
// Thread: under the database lock (the members that need it take it).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/DynArray.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"
#include "library/storage/AlbumAnalyzer.h"
#include "system/Forward.h"

// The first version of "mediafiles.zrd" in the current container format; older files are
// imported.
inline constexpr int kFirstNewFormatContainer = 10;

// List modes of AddFile and EnsureInLibrary: how a record reaches the caller's file list.
inline constexpr int kListModeNone = 0;
inline constexpr int kListModeAppend = 1;     // always appended
inline constexpr int kListModeOnce = 2;       // appended unless the list has its key
inline constexpr int kListModeNewSources = 3; // as 2; a record that has a flag to add is left alone

// Modes of RemoveFileAbsolute.
inline constexpr int kRemoveFromLibrary = 0;
inline constexpr int kRemoveKeepEpisode = 1; // a podcast episode falls back to its address
inline constexpr int kRemoveToTrash = 2;
inline constexpr int kRemoveDelete = 3;

// Deletes a television recording's files from the disk in place of the trash; installed by the
// television tools (none: such files go as any other).
using FDeleteTVRecording = void (*)(const CWString& strPath);
void SetTVRecordingDeleter(FDeleteTVRecording fnDeleter);

// Analysis modes of AddFile.
inline constexpr int kAnalyzeNew = 0; // only files the library does not know
inline constexpr int kAnalyzeAlways = 1;
inline constexpr int kAnalyzePlaylists = 2; // also known playlist files

class CMediaDatabase {
public:
    explicit CMediaDatabase(HVDB* pDatabase);
    virtual ~CMediaDatabase();
    CMediaDatabase(const CMediaDatabase&) = delete;
    CMediaDatabase& operator=(const CMediaDatabase&) = delete;

    // The comparator of the sorted list: ascending file keys.
    virtual int CompareFileKeys(const CMediaFile* pA, const CMediaFile* pB) const;

    CFieldArray* GetFieldArray() const { return m_spFields.get(); }
    CMediaFileMap* GetFileMap() const { return m_spFileMap.get(); }
    CAlbumAnalyzer* GetAlbumAnalyzer() const { return m_spAlbumAnalyzer.get(); }
    HVDB* GetDatabase() const { return m_pDatabase; }

    // Empties the file map (and the field table when asked), takes a new GUID, keys from 1.
    // The column stores are dropped unsaved: their values belonged to the records.
    void Reset(bool bAlsoFields);
    // True when the library is usable (also when there was no file). "MFDB" versions 5 and 7
    // to 18 are read; the flat format of containers up to version 9 is imported
    // (ImportLegacyLibrary). A failed load leaves an empty library (fields too, except the
    // built-in ones of a failed import). After the load the changed mark is clear for an
    // unchanged current library, else set, so that it is written anew; the needs-full-save
    // mark is set, so that the first save after any change writes the whole file.
    // A successful load ends with UpgradeLibrary.
    bool Load(const CWString& strFileName);
    // The flat format of containers up to version 9, from the open reader (LegacyImport.cpp):
    // asks the user, rebuilds the built-in fields, makes one record per entry and re-reads
    // every file. 1 when imported; 0 when refused or failed, with the records dropped.
    int ImportLegacyLibrary(CMediaFileIOLoad& stream);
    // Brings a library loaded from that "MFDB" version (-1: none was read) to the current
    // field set: built-in fields merged, "Disk Lookup Key" dropped, "Year" turned into "Date".
    void UpgradeLibrary(int nVersion);
    // False when nothing had to be saved or a file could not be written (the marks stay).
    // A save that writes every changed store clears the marks it satisfied. pWritten given:
    // the written files are added there, uncommitted, for the caller to put in place; the
    // marks are cleared as if they were, and MarkUnsaved restores them for one that was not.
    bool Save(bool bForce, const CWString& strFileName, std::vector<CWrittenContainer>* pWritten = nullptr);
    // The last load read the library file only in part: neither it nor any store is written
    // (Save answers false, and so do the stores' own saves) until AllowRepairedSave, so that
    // no save drops the files that were not read, nor their values, without the user's leave.
    bool IsSaveHeldBack() const { return m_bSaveHeldBack; }
    void AllowRepairedSave();
    // A file of a save (the library file strFileName, or a store) did not reach its place:
    // the next save writes it again.
    void MarkUnsaved(const CWString& strTarget, const CWString& strFileName);

    // ---- Marks
    bool IsChanged() const { return m_bChanged; }
    bool NeedsFullSave() const { return m_bNeedsFullSave; }
    // Both also move the library's change revision on.
    void SetChanged();
    // The changed and needs-full-save marks.
    void SetChangedFull();
    // The pending flag is the album analyzer's.
    void SetAlbumAnalysisPending() { m_spAlbumAnalyzer->SetPending(true); }
    bool IsAlbumAnalysisPending() const { return m_spAlbumAnalyzer->IsPending(); }
    void SetAlbumAnalysisPending(bool bPending) { m_spAlbumAnalyzer->SetPending(bPending); }

    const CWString& GetGuid() const { return m_strGuid; }
    int NewFileKey();
    int GetNextFileKey() const { return m_nNextFileKey; }

    // ---- Finding records
    // By the "DatabaseKey" of a packed name, by the name, else by the form the library stores
    // it in (a file on a disc is stored by the disc's volume number).
    CMediaFile* FindFile(const CWString& strFileName, uint32_t nSavedMask);
    // FindFile of each name into apFound. The plain names are looked up together in one hold
    // of the lock; a packed name, or a name found only in its stored form, takes it again.
    void FindFiles(std::span<const CWString> aNames, uint32_t nSavedMask, std::vector<CMediaFile*>& apFound);
    CMediaFile* FindFileByFieldValue(const CWString& strFieldName, const CWString& strValue, uint32_t nSavedMask);
    int CountFiles(uint32_t nSavedMask) const;
    // Empties the list, then the keys whose "Store Field: Album ID" is the text (any case).
    void GetFilesByAlbumID(CMediaInfoArray& files, const CWString& strAlbumId);

    // ---- Adding and removing
    // Takes a file (a playlist file may stand for its entries) into the library with the
    // saved flags; pFiles (may be null) receives the keys as the list mode says. False for an
    // empty name, after an exception, and, with bSkipFilesInUse, for a new local file that
    // is in use (registered by playback, FilesInUse.h, or locked against a reader that
    // shares nothing). A new record of a local file needs the file on disk.
    bool AddFile(const CWString& strFileName, CMediaInfoArray* pFiles, uint32_t nFlags, int nListMode,
                 bool bExpandPlaylists, bool bAcceptDataFiles, int nAnalysisMode, int nImageOptions,
                 int nAnalyzerOption, int nReserved, bool bSkipFilesInUse);
    // OpenAnalyzer of the file's AnalyzerFileName, and what adding its entry needs of the disk
    // (PreparedFile.h). Touches no record and takes the lock only for a disc's name, so an
    // import prepares many files at once, each thread inside an add batch of its own. The
    // library's removable media database is the caller's: asking for it takes the lock.
    // With pFields (CopyInfoFields), a plain file's new record's values are converted too.
    std::unique_ptr<SPreparedFile> PrepareFile(CRemovableDB& removable, const CWString& strFileName,
                                               bool bAcceptDataFiles, int nImageOptions,
                                               const SInfoFields* pFields = nullptr);
    // A copy of the library's fields for PrepareFile on other threads. Takes the lock.
    std::shared_ptr<const SInfoFields> CopyInfoFields();
    // AddFile (analysis mode kAnalyzeNew, playlists not expanded) with the file already
    // prepared by PrepareFile (an unreadable file has no analyzer). A record that appeared
    // meanwhile is used.
    bool AddOpenedFile(const CWString& strFileName, const SPreparedFile& prepared, CMediaInfoArray* pFiles,
                       uint32_t nFlags, int nListMode, bool bAcceptDataFiles, int nImageOptions);
    // AddOpenedFile for a run of files, in order: the new records of plain files whose values
    // were converted ahead are made together through the batch path. fnAdded(i, nBefore, nAfter,
    // bAdded) follows each file once its records are in pFiles (pFiles' count before and after
    // them; bAdded: AddOpenedFile's result), in order, outside the database lock.
    void AddPreparedFiles(std::span<const CWString> astrFileNames, std::span<const SPreparedFile* const> apPrepared,
                          CMediaInfoArray* pFiles, uint32_t nFlags, int nListMode, bool bAcceptDataFiles,
                          int nImageOptions, const std::function<void(size_t, int, int, bool)>& fnAdded);
    // The name the tag analyzer opens: resolved to where the file is now, packed.
    CWString AnalyzerFileName(const CWString& strFileName);
    bool EnsureInLibrary(CMediaInfoArray* pFiles, CMediaFile* pRecord, uint32_t nFlags, int nListMode);
    bool AppendToFileList(CMediaInfoArray* pFiles, CMediaFile* pRecord);
    // Takes the record out of the library (or remembers its removal) and, in modes 2 and 3,
    // its file off the disk. False for a null record, or when the file could not be moved
    // or deleted: the record has left the library all the same, and the reason is logged
    // and kept for TakeFileErrors.
    bool RemoveFileAbsolute(CMediaFile* pRecord, int nMode, bool bRemember);
    // The messages of file operations that failed since the last call, oldest first.
    CWStringArray TakeFileErrors();
    // A playlist file imported only as a playlist leaves (remembered); otherwise it stays and
    // loses the playlist-file flag.
    bool RemovePlaylistFile(CMediaFile* pRecord);
    // Every record leaves the library (none is remembered) and the files on disk stay. The
    // records are destroyed with the library, as removed ones are, and the key counter goes on,
    // so that no key an old list still holds names a new record. Lifts the hold on a library
    // file read in part: the records it lacked are given up with the others.
    void RemoveAllFiles();
    // Strips the temporary sources from every record the keep list (may be null) lacks; a
    // record with nothing lasting left goes.
    void RemoveTemporaryFiles(const CMediaInfoArray* pKeep);

    // Whether tags are written into files ("Properties", "Tagging - Update Tags").
    static bool IsTagUpdateEnabled();

    // All records in ascending key order, shared: every Get adds a user, Release drops one.
    const CDynArray<CMediaFile*>& GetAllFilesSorted();
    void ReleaseAllFilesSorted();

private:
    // Private members are the implementation's; see MediaDatabase.cpp.
    CMediaFile* FindFileByLookupName(const CWString& strFileName, uint32_t nSavedMask);
    // AddFile's tag reading, apart from the adding: touches no record and takes no lock. Null
    // when there is no analyzer or the file cannot be read.
    static std::unique_ptr<CAnalyzerHelper> OpenAnalyzer(const CWString& strAnalyzerName, bool bAcceptDataFiles,
                                                         int nImageOptions);
    // Takes no lock: it runs beside the stores' writes while the saving thread holds it.
    bool WriteLibraryFile(const CWString& strFileName, const CDynArray<CMediaFile*>& aSortedRecords,
                          CWrittenContainer* pWritten);
    // nVersion: the "MFDB" version read, -1 when none was.
    bool LoadLibraryFile(CLogScope& scope, const CWString& strFileName, bool bClone, const CWString& strCloneMarker,
                         int& nVersion);
    // bRefused: the file is of a version this program does not read (not a damaged one).
    bool LoadFromStream(CLogScope& scope, CMediaFileIOLoad& stream, const CWString& strFileName, bool bClone,
                        const CWString& strCloneMarker, int& nVersion, bool& bRefused);
    // A next key at or below a loaded key would hand out a key twice: it moves above them.
    bool RepairNextFileKey();
    // The thumbnails of the library under its previous GUID go to the folder of the current one.
    void MoveThumbnailsFolder(const CWString& strPreviousGuid);
    void DropStores();
    void ConvertYearToDate();
    void SetAlbumFromDate();
    bool ExpandPlaylist(const CWString& strFileName, CMediaInfoArray* pFiles, uint32_t nFlags, int nListMode,
                        bool bAcceptDataFiles, int nAnalysisMode, int nImageOptions, int nAnalyzerOption);
    // pPrepared (may be null): what PrepareFile found for the analyzer's entry.
    void AddAnalyzedEntries(CTagAnalyzer& analyzer, CMediaInfoArray* pFiles, uint32_t nFlags, int nListMode,
                            bool bAnalyze, bool bAcceptDataFiles, int nImageOptions, const SPreparedFile* pPrepared);
    // What a new record of an analyzer's entry takes after its values and its file's size and
    // time (its information's playlist properties, in the order of kPlaylistProperties), and its
    // place in pFiles.
    void FinishNewRecord(CMediaFile* pRecord, std::span<const CWString> aPlaylistProperties, CMediaInfoArray* pFiles);
    // Whether the file's record can be made with others from its converted values (a plain
    // file that stays in the library); the record's absence is checked when it is made.
    bool IsBatchable(const SPreparedFile& prepared, bool bAcceptDataFiles, bool bAudioOnly) const;
    // AddPreparedFiles for a run of batchable files.
    void AddPreparedRun(std::span<const CWString> astrFileNames, std::span<const SPreparedFile* const> apPrepared,
                        std::span<const size_t> anRun, CMediaInfoArray* pFiles, uint32_t nFlags, int nListMode,
                        bool bAcceptDataFiles, int nImageOptions,
                        const std::function<void(size_t, int, int, bool)>& fnAdded);
    CMediaFile* FindOrCreateFile(const CWString& strFileName, uint32_t nFlags, bool& bCreated);
    // The entry's record when one exists (bCreated false); else a new record that takes the
    // information's values when stays() (made whole through the batch path where it can be),
    // or null when the entry does not stay (bCreated true).
    CMediaFile* FindOrCreateFromInfo(const CWString& strFileName, uint32_t nFlags, CAnalyzerInfo* pInfo,
                                     const std::function<bool()>& stays, bool bPicturesAsFiles,
                                     const SPreparedFile* pPrepared, bool& bCreated);
    bool RemoveFromDisk(const CWString& strPath, int nMode);

    HVDB* m_pDatabase;
    std::unique_ptr<CFieldArray> m_spFields;
    std::unique_ptr<CMediaFileMap> m_spFileMap;
    std::unique_ptr<CAlbumAnalyzer> m_spAlbumAnalyzer;
    int m_nNextFileKey = 1;
    bool m_bChanged = false;
    bool m_bNeedsFullSave = false;
    bool m_bSaveHeldBack = false;
    CWString m_strGuid;
    std::unique_ptr<CDynArray<CMediaFile*>> m_spSortedFiles;
    int m_nSortedUsers = 0;
    CWStringArray m_aFileErrors;
};

// Holds the shared sorted list for a scope, so that the writers of one save see one order.
class CAllFilesSortedUse {
public:
    explicit CAllFilesSortedUse(CMediaDatabase* pMFDB) : m_pMFDB(pMFDB), m_aFiles(pMFDB->GetAllFilesSorted()) {}
    ~CAllFilesSortedUse() { m_pMFDB->ReleaseAllFilesSorted(); }
    CAllFilesSortedUse(const CAllFilesSortedUse&) = delete;
    CAllFilesSortedUse& operator=(const CAllFilesSortedUse&) = delete;

    const CDynArray<CMediaFile*>& Get() const { return m_aFiles; }

private:
    CMediaDatabase* m_pMFDB;
    const CDynArray<CMediaFile*>& m_aFiles;
};

// The text of a new GUID in braces, upper case ("{8-4-4-4-12}").
CWString NewGuidText();
