#pragma once
// CFieldArray: the field table of one library, owned by its media database: the stored
// fields in order, fields removed while the library is loaded (kept alive so that pointers
// to them stay valid) and a name index that ignores case. The FIELDS section of
// "mediafiles.zrd" is its file form.
// Thread: RemoveField, ReplaceField and ReleaseDataHolders take the database lock; the rest
// runs under the caller's lock.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/DynArray.h"
#include "core/PtrArrays.h"
#include "core/StringMaps.h"
#include "core/WString.h"
#include "library/Forward.h"

// Modes of AddField for a name already present.
enum EFieldMergeMode : int {
    MergeNone = 0,       // the newcomer is dropped
    MergeTechnical = 1,  // the program's technical members follow the definition
    MergeEverything = 2, // everything reverts to the definition
};

class CFieldArray {
public:
    explicit CFieldArray(HVDB* pDatabase);
    ~CFieldArray();
    CFieldArray(const CFieldArray&) = delete;
    CFieldArray& operator=(const CFieldArray&) = delete;

    int GetCount() const { return m_aFields.GetCount(); }
    // Grows with every change of the table (a field added, removed, replaced or redefined), so
    // that a copy of its fields made under the lock can be told stale.
    uint64_t GetGeneration() const { return m_nGeneration; }
    CLibraryField* GetAt(int nIndex) const { return m_aFields.GetAt(nIndex); }

    void RemoveAll();
    // Takes pField (which the table then owns, or deletes, also when its name is empty); true
    // only when it was added.
    // A new field whose name gives another field's store file ("Mix? A" beside "Mix: A") is
    // refused: the library file records no store file, so both would read one.
    bool AddField(CLibraryField* pField, int nMergeMode, bool bDeferIndex = false);
    // True when the name gives the store file of a stored field other than pExcept.
    bool IsStoreFileTaken(const CWString& strName, const CLibraryField* pExcept = nullptr) const;
    CLibraryField* FindField(const CWString& strName) const;
    int FindIndexByDisplayName(const CWString& strText) const;
    CLibraryField* FindFieldByDisplayName(const CWString& strText) const;
    void GetFields(CDynArray<CLibraryField*>& aOut, bool bIncludeCalculated) const;
    bool GetFieldSelection(CDynArray<CLibraryField*>& aOut, int nMode, const CWString& strNames,
                           uint32_t nMediaMask) const;
    static void SortByDisplayName(CDynArray<CLibraryField*>& aFields);
    bool ResolveSearchKeyword(CDynArray<CLibraryField*>& aOut, CWString& strTerm, bool bFallback) const;
    bool ReplaceField(const CWString& strName, const CLibraryField& definition, bool bAddIfMissing);
    // Removing a field whose values make up stored file names turns those names into plain
    // text first.
    bool RemoveField(const CWString& strName);
    void RebuildIndex();
    void UpdateDerived();

    // The stock fields, in the stored order of a new library, added or merged by the mode.
    void AddBuiltInFields(int nMergeMode);
    // The field set of a new library: every field outside the stock table goes (its store
    // with it) and the stock fields revert to their definitions. Takes the database lock.
    void RevertToDefaultFields();
    // Fields outside the stock table, added (or brought to their definitions) when needed.
    void AddPodcastFields();
    void AddTaggingFields();
    // "Custom 1" to "Custom 3"; an existing one stays as it is. An empty display name gives
    // the field's name. False for another number.
    bool AddCustomField(int nNumber, const CWString& strDisplayName);

    // The FIELDS section. Load gives false for another tag or an unknown version, and throws
    // CFileException for a damaged section (as the stream does when it runs out).
    void Save(CMediaFileIOSave& stream) const;
    bool Load(CMediaFileIOLoad& stream, bool& bIsCurrentVersion);
    // False when a loaded store could not be written. The changed stores are written in
    // parallel, after "Filename" has encoded its names against the other stores; alongside
    // (may be empty) runs on a thread of its own beside them and must not take the database
    // lock. pWritten given: the stores' written files are added there, uncommitted, for the
    // caller to put in place. Under the database lock.
    bool SaveDataHolders(const std::function<void()>& alongside = {},
                         std::vector<CWrittenContainer>* pWritten = nullptr);
    // A store whose file of a save did not reach its place is written again by the next save.
    void MarkStoreUnsaved(const CWString& strFilePath);
    // Loads every stored field's store that is not loaded yet, in parallel (one task per store
    // on the machine's cores), all against one table of the records' rows. Under the database
    // lock.
    void LoadDataHolders();
    void ReleaseDataHolders();

private:
    void AppendNamedFields(CDynArray<CLibraryField*>& aOut, const CWString& strNames) const;
    void UpgradeLoaded(int nVersion);
    void RenameTypeField();
    // Gives the field a store file that no other stored field has: the one it recorded, else
    // the one its name gives, else a numbered one.
    void AssignStoreFileName(CLibraryField& field) const;
    // The media database's change marks and the library's cached fields (none stand-alone).
    void MarkChanged();
    void RefreshFieldRefs();

    CPtrOwningArray<CLibraryField> m_aFields;
    CPtrOwningArray<CLibraryField> m_aRemovedFields;
    CStringMapNoCase<CLibraryField*> m_mapByName;
    HVDB* m_pDatabase;
    uint64_t m_nGeneration = 0;
    bool m_bLoading = false;
};

// Field-order comparison by translated display name (null last).
int CompareFieldsByDisplayName(const CLibraryField* pA, const CLibraryField* pB);
