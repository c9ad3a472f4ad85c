#pragma once
// CFieldRef: a reference to a field by name (or by position), resolved on use against a
// library and cached per library; removed fields stay alive, so a cached pointer stays valid.
// The cache is keyed by the library's field-table stamp, which changes when the table is
// made anew or its field set changes, so a reference never keeps a field of a closed library.
// CLockedFieldAccess: holds the database lock and one resolved field for a batch of text
// reads; the lock is released at the end of its scope. CLockedField: the same for numbers,
// keeping the last value read.
// Thread: a CFieldRef belongs to one thread at a time; the locked accesses to their scope.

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

class CLockedFieldAccess {
public:
    CLockedFieldAccess(HVDB* pDatabase, const CWString& strFieldName);
    ~CLockedFieldAccess();
    CLockedFieldAccess(const CLockedFieldAccess&) = delete;
    CLockedFieldAccess& operator=(const CLockedFieldAccess&) = delete;

    CLibraryField* GetField() const { return m_pField; }
    explicit operator bool() const { return m_pField != nullptr; }
    // The record's stored value as text; empty without a record or a field.
    CWString ReadText(CMediaFile* pRecord) const;

private:
    HVDB* m_pDatabase;
    CLibraryField* m_pField;
};

class CLockedField : public CLockedFieldAccess {
public:
    CLockedField(HVDB* pDatabase, const CWString& strFieldName) : CLockedFieldAccess(pDatabase, strFieldName) {}

    // The record's stored value as a number, kept as the last value; 0 without a record or a
    // field.
    double ReadNumber(CMediaFile* pRecord);
    double GetLastValue() const { return m_dLastValue; }

private:
    double m_dLastValue = 0.0;
};
