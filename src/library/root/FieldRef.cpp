#include "library/root/FieldRef.h"

#include "library/root/HVDB.h"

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
    m_nResolvedStamp = m_pField ? nStamp : 0;
    return m_pField;
}

CLockedField::CLockedField(HVDB* pDatabase, const CWString& strFieldName) : m_pDatabase(pDatabase), m_pField(nullptr)
{
    if (!m_pDatabase)
        return;
    m_pDatabase->GetLock().Lock();
    m_pField = m_pDatabase->ResolveFieldRef(CFieldRef(strFieldName));
}

CLockedField::~CLockedField()
{
    if (m_pDatabase)
        m_pDatabase->GetLock().Unlock();
}
