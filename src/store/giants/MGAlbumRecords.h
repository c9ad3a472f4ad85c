#pragma once
// The album table's view of a store database: its library records (saved flag 1) in file-list
// order, read by key each time, so a record removed meanwhile is skipped.

#include <vector>

#include "library/root/FieldRef.h"
#include "store/giants/MGAlbumTable.h"

class HVDB;

inline constexpr char16_t c_szMGAlbumIdField[] = u"Store Field: Album ID";

class CMGStoreDatabaseRecords : public IMGAlbumRecords {
public:
    explicit CMGStoreDatabaseRecords(HVDB* pDatabase) : m_pDatabase(pDatabase) {}

    CWString GetFolder() const override;
    // Takes the list of records that the other calls index.
    int GetRecordCount() const override;
    bool GetRecord(int nIndex, int& nFileKey, int& nAlbumId, CWString& strImageFile) override;
    void SetImageFile(int nIndex, const CWString& strImageFile) override;

private:
    HVDB* m_pDatabase;
    // Kept so each field is looked up by name once.
    CFieldRef m_albumIdField{c_szMGAlbumIdField};
    CFieldRef m_imageField{u"Image File"};
    mutable std::vector<int> m_anKeys;
};
