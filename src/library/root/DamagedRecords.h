#pragma once
// CDamagedRecords: the records of a library whose file names were built from values a damaged
// store lost (or whose name itself was lost), with the damaged file that lost them. Such a
// record keeps its stored name, reads "<damaged Album>" for the lost part (kStateDamagedName)
// and is left alone by the library check. The marks outlive saves and loads in
// "damagedrecords.zrd": a later load marks again each record that still lacks a value its
// name escapes, and notes its damaged file for the user again. A record whose values are back
// (a sound copy of the store put in place, or values set since) loses its mark; AcceptLoss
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
    // Marks the records of the keys as damaged by the file (which a load has noted).
    void Add(const SDamagedFile& damaged, const std::vector<int>& anKeys);
    // After the stores have loaded: the saved marks whose records are still damaged are
    // marked again, and their files noted for the user (HVDB::NoteDamagedFile) unless this
    // load noted them already. A damaged file of marks is itself noted and kept aside.
    void LoadSaved(const CWString& strLibraryFolder);
    // Before the records and stores are saved: writes the marks when they changed (records
    // gone or whose values are back drop out first). False when they could not be written.
    bool Save(const CWString& strLibraryFolder);
    // Once the stores are saved: without marks, the file of marks goes.
    void RemoveFileWhenUnmarked(const CWString& strLibraryFolder);

    int GetMarkedCount() const;
    // The user accepts the loss: each marked record's name is stored as it reads now, with
    // its "<damaged ...>" parts, and the marks go.
    void AcceptLoss();

private:
    struct SSource {
        SDamagedFile m_file;
        std::vector<int> m_anKeys;
    };

    bool IsStillDamaged(CMediaFile* pRecord, CValueHandlerSet& handlers) const;
    // Drops the keys whose records are gone or sound again; true when any went.
    bool Prune();
    void Mark(const std::vector<int>& anKeys) const;

    HVDB* m_pDatabase;
    std::vector<SSource> m_aSources;
    bool m_bChanged = false;
};
