#pragma once
// CFieldRef: a reference to a field by name (or by position), resolved on use against a
// library and cached per library; removed fields stay alive, so a cached pointer stays valid.
// The cache is keyed by the library's field-table stamp, which changes when the table is
// made anew or its field set changes, so a reference never keeps a field of a closed library.
// CLockedField: holds the database lock and one resolved field for a batch of reads or
// writes; the lock is released at the end of its scope.
// Thread: a CFieldRef belongs to one thread at a time; CLockedField to its scope.

#include <cstdint>

#include "core/WString.h"
#include "library/Forward.h"

class CFieldRef {
public:
    CFieldRef() = default;
    CFieldRef(const char16_t* pszName) : m_strName(pszName) {}
    CFieldRef(const CWString& strName) : m_strName(strName) {}
    // A position in the field table.
    static CFieldRef FromIndex(int nIndex);

    const CWString& GetName() const { return m_strName; }
    int GetIndex() const { return m_nIndex; }
    // The field in that library (resolved once per library); null when it has none.
    CLibraryField* Resolve(HVDB* pDatabase) const;

private:
    CWString m_strName;
    int m_nIndex = -1;
    mutable uint64_t m_nResolvedStamp = 0; // 0: not resolved
    mutable CLibraryField* m_pField = nullptr;
};

class CLockedField {
public:
    CLockedField(HVDB* pDatabase, const CWString& strFieldName);
    ~CLockedField();
    CLockedField(const CLockedField&) = delete;
    CLockedField& operator=(const CLockedField&) = delete;

    CLibraryField* GetField() const { return m_pField; }
    explicit operator bool() const { return m_pField != nullptr; }

private:
    HVDB* m_pDatabase;
    CLibraryField* m_pField;
};
