/*
 * Resolves field names or positions to a library's fields and reads stored values through them.
 * CFieldRef caches its field under the library's table stamp, while the locked accesses resolve
 * once and hold the database lock until destroyed.
 */
#include "library/root/FieldRef.h"

#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"

CFieldRef CFieldRef::FromIndex(int nIndex)
{
    CFieldRef ref;
    ref.m_nIndex = nIndex;
    return ref;
}

CLibraryField* CFieldRef::Resolve(HVDB* pDatabase) const
{
    if (!pDatabase)
        return nullptr;
    const uint64_t nStamp = pDatabase->GetFieldTableStamp();
    if (m_pField && m_nResolvedStamp == nStamp)
        return m_pField;
    // A field that is missing now may be added later: only a found field is kept.
    m_pField = pDatabase->ResolveFieldRef(*this);
    // Stamps start at 1, so 0 matches no library.
    m_nResolvedStamp = m_pField ? nStamp : 0;
    return m_pField;
}

CLockedFieldAccess::CLockedFieldAccess(HVDB* pDatabase, const CWString& strFieldName)
    : m_pDatabase(pDatabase), m_pField(nullptr)
{
    if (!m_pDatabase)
        return;
    m_pDatabase->GetLock().Lock();
    m_pField = m_pDatabase->ResolveFieldRef(CFieldRef(strFieldName));
}

CLockedFieldAccess::~CLockedFieldAccess()
{
    // Tests the database, not the field: the lock is held even when the name was not found.
    if (m_pDatabase)
        m_pDatabase->GetLock().Unlock();
}

CWString CLockedFieldAccess::ReadText(CMediaFile* pRecord) const
{
    CWString strValue;
    if (pRecord && m_pField)
        pRecord->GetFieldValue(m_pField, &strValue, nullptr, kValueStored);
    return strValue;
}

double CLockedField::ReadNumber(CMediaFile* pRecord)
{
    // Reset first, so that a read without a record or field does not return the previous record's
    // number.
    m_dLastValue = 0.0;
    if (pRecord && GetField())
        pRecord->GetFieldValue(GetField(), nullptr, &m_dLastValue, kValueStored);
    return m_dLastValue;
}
