#pragma once
// CMediaDatabase: the media database of one library: it owns the field table and the file
// map, keeps the library's GUID, the counter file keys come from and the marks that say
// what must be saved, and loads and saves "mediafiles.zrd".
// Thread: under the database lock (the members that need it take it).

#include <cstdint>
#include <memory>

#include "core/DynArray.h"
#include "core/WString.h"

class CFieldArray;
class CLogScope;
class CMediaFile;
class CMediaFileIOLoad;
class CMediaFileMap;
class HVDB;

class CMediaDatabase {
public:
    explicit CMediaDatabase(HVDB* pDatabase);
    virtual ~CMediaDatabase();
    CMediaDatabase(const CMediaDatabase&) = delete;
    CMediaDatabase& operator=(const CMediaDatabase&) = delete;

    // The comparator of the sorted list: ascending file keys.
    virtual int CompareFileKeys(const CMediaFile* pA, const CMediaFile* pB) const;

    CFieldArray* GetFieldArray() const { return m_pFields.get(); }
    CMediaFileMap* GetFileMap() const { return m_pFileMap.get(); }
    HVDB* GetDatabase() const { return m_pDatabase; }

    // Empties the file map (and the field table when asked), takes a new GUID, keys from 1.
    // The column stores are dropped unsaved: their values belonged to the records.
    void Reset(bool bAlsoFields);
    // True when the library is usable (also when there was no file). "MFDB" versions 7 to 18
    // are read; a failed load leaves an empty library (fields too). After the load the marks
    // are clear for an unchanged current library, else both set, so that it is written anew.
    bool Load(const CWString& strFileName);
    // False when nothing had to be saved or a file could not be written (the marks stay).
    bool Save(bool bForce, const CWString& strFileName);

    // ---- Marks
    bool IsChanged() const { return m_bChanged; }
    bool NeedsFullSave() const { return m_bNeedsFullSave; }
    void SetChanged() { m_bChanged = true; }
    // The changed and needs-full-save marks.
    void SetChangedFull() { m_bChanged = m_bNeedsFullSave = true; }
    void SetAlbumAnalysisPending() { m_bAlbumAnalysisPending = true; }
    bool IsAlbumAnalysisPending() const { return m_bAlbumAnalysisPending; }
    void SetAlbumAnalysisPending(bool bPending) { m_bAlbumAnalysisPending = bPending; }

    const CWString& GetGuid() const { return m_strGuid; }
    int NewFileKey();
    int GetNextFileKey() const { return m_nNextFileKey; }

    // ---- Finding records
    CMediaFile* FindFile(const CWString& strFileName, uint32_t nSavedMask);
    CMediaFile* FindFileByFieldValue(const CWString& strFieldName, const CWString& strValue, uint32_t nSavedMask);
    int CountFiles(uint32_t nSavedMask) const;

    // All records in ascending key order, shared: every Get adds a user, Release drops one.
    const CDynArray<CMediaFile*>& GetAllFilesSorted();
    void ReleaseAllFilesSorted();

private:
    // Private members are the implementation's; see MediaDatabase.cpp.
    bool WriteLibraryFile(const CWString& strFileName);
    bool LoadFromStream(CLogScope& scope, CMediaFileIOLoad& stream, const CWString& strFileName, bool bClone,
                        const CWString& strCloneMarker);
    // A next key at or below a loaded key would hand out a key twice: it moves above them.
    bool RepairNextFileKey();
    void DropStores();

    HVDB* m_pDatabase;
    std::unique_ptr<CFieldArray> m_pFields;
    std::unique_ptr<CMediaFileMap> m_pFileMap;
    int m_nNextFileKey = 1;
    bool m_bChanged = false;
    bool m_bNeedsFullSave = false;
    bool m_bAlbumAnalysisPending = false;
    CWString m_strGuid;
    std::unique_ptr<CDynArray<CMediaFile*>> m_pSortedFiles;
    int m_nSortedUsers = 0;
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
