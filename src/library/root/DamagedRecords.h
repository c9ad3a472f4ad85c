#pragma once
// CDamagedRecords: the records of a library that lost values to a damaged store, with the
// damaged file that lost them. A record whose file name was built from a lost value (or whose
// name itself was lost) keeps its stored name, reads "<damaged Album>" for the lost part
// (kStateDamagedName) and is left alone by the library check; any other record that lacks a
// value the store may have lost is noted as such. The marks outlive saves and loads in
// "damagedrecords.zrd": a later load marks again each record still damaged, and notes its
// damaged file for the user again unless this load noted it already, so a save never makes a
// loss silent. A record whose values are back loses its mark: a name that escapes its value
// again, a value set since, or, for the records without such a name, any of the file's
// records reading a value at a load (a sound copy of the store put in place). AcceptLoss
// stores every marked name as it reads and drops the marks.
// Thread: under the database lock.

#include <vector>

#include "core/WString.h"
#include "library/Forward.h"
#include "library/storage/DamagedFile.h"

class CValueHandlerSet;

class CDamagedRecords {
public:
    explicit CDamagedRecords(HVDB* pDatabase) : m_pDatabase(pDatabase) {}

    // "damagedrecords.zrd" in the library folder.
    static CWString GetPath(const CWString& strLibraryFolder);
    // The name a record whose own file name was lost reads: "<damaged Filename of file 57>".
    static CWString LostNameText(const CWString& strFieldName, int nKey);

    // Drops every mark (a load begins).
    void Clear();
    // Marks the records of anNameKeys as damaged by the file (which a load has noted), and
    // notes those of anValueKeys as lacking a value it may have lost.
    void Add(const SDamagedFile& damaged, const std::vector<int>& anNameKeys, const std::vector<int>& anValueKeys);
    // After the stores have loaded: the saved marks whose records are still damaged are
    // marked again, and their files noted for the user (HVDB::NoteDamagedFile) unless this
    // load noted them already. A damaged file of marks is itself noted and kept aside.
    void LoadSaved(const CWString& strLibraryFolder);
    // Before the records and stores are saved: writes the marks when they changed (records
    // gone or whose values are back drop out first). False when they could not be written.
    bool Save(const CWString& strLibraryFolder);
    // Once the stores are saved: without marks, the file of marks goes.
    void RemoveFileWhenUnmarked(const CWString& strLibraryFolder);

    // The records whose names show a loss.
    int GetMarkedCount() const;
    // The other records that lack a value a damaged store may have lost.
    int GetLostValueCount() const;
    // The user accepts the loss: each marked record's name is stored as it reads now, with
    // its "<damaged ...>" parts, and the marks go.
    void AcceptLoss();

private:
    struct SSource {
        SDamagedFile m_file;
        std::vector<int> m_anKeys;      // names showing the loss
        std::vector<int> m_anValueKeys; // records lacking a value, their names not showing it
    };

    bool IsStillDamaged(CMediaFile* pRecord, CValueHandlerSet& handlers) const;
    // The loaded store of the damaged file; null when no field keeps its values there now.
    CDataHolder* FindStore(const SSource& source) const;
    // Drops the value keys of records gone or that read a value of the store again; true when
    // any went. With bAllWhenAnyBack, a value read for any of them drops them all.
    bool PruneValueKeys(SSource& source, bool bAllWhenAnyBack) const;
    static int CountKeys(const std::vector<SSource>& aSources, std::vector<int> SSource::*pKeys);
    // Drops the keys whose records are gone or sound again; true when any went.
    bool Prune();
    void Mark(const std::vector<int>& anKeys) const;

    HVDB* m_pDatabase;
    std::vector<SSource> m_aSources;
    bool m_bChanged = false;
};
