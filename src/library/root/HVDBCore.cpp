/*
 * Owns one HVDB and publishes it to the free accessor functions. The constructor stores the core
 * in an atomic pointer, GetHVDB reads it, and the other accessors go through GetHVDB, so a missing
 * core gives null in each of them. LoadLibrary switches libraries inside the same HVDB object, so
 * a root pointer outlives a switch and ends with the core.
 */
#include "library/root/HVDBCore.h"

#include <atomic>
#include <cassert>

#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "system/log/LogScope.h"

namespace {

std::atomic<CHVDBCore*> g_pCurrentCore{nullptr};

} // namespace

CHVDBCore::CHVDBCore() : m_pDatabase(std::make_unique<HVDB>(CWString(), CWString()))
{
    CHVDBCore* pExpected = nullptr;
    // The exchange succeeds only from null, so a second core never displaces the first.
    const bool bFirst = g_pCurrentCore.compare_exchange_strong(pExpected, this);
    assert(bFirst && "only one database core at a time");
    (void)bFirst;
}

CHVDBCore::~CHVDBCore()
{
    m_pDatabase->Unload(m_pDatabase->IsLoaded());
    CHVDBCore* pExpected = this;
    // Clears the pointer only when it still holds this core, and after the unload, so that the
    // accessors keep working during it.
    g_pCurrentCore.compare_exchange_strong(pExpected, nullptr);
}

int CHVDBCore::LoadLibrary(const CWString& strName, const CWString& strFolder, bool bReadOnly, int nPartyMode)
{
    CLogScope scope(eLogDatabase, u"CHVDBCore::LoadLibrary");
    scope.Log(u"Library: %s Folder: %s", strName, strFolder);
    bool bLoaded = false;
    {
        CScopedLock lock(m_pDatabase->GetLock());
        // Only a loaded library is saved: anything else would write over files that were not read.
        m_pDatabase->Unload(m_pDatabase->IsLoaded());
        m_pDatabase->SetLibraryName(strName);
        m_pDatabase->SetLibraryFolder(strFolder);
        m_pDatabase->SetRequestedRights(bReadOnly, nPartyMode);
        bLoaded = m_pDatabase->Load();
    }
    // Without the lock: the message waits for the user while other threads go on.
    m_pDatabase->ReportDamagedFiles();
    return bLoaded ? eLibraryLoaded : eLibraryLoadFailed;
}

HVDB* GetHVDB()
{
    const CHVDBCore* pCore = g_pCurrentCore.load(std::memory_order_acquire);
    return pCore ? pCore->GetDatabase() : nullptr;
}

CMediaDatabase* GetCurrentMFDB()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetMFDB() : nullptr;
}

CMediaFileMap* GetCurrentFileMap()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetFileMap() : nullptr;
}

CBrowserDB* GetCurrentBSDB()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetBSDB() : nullptr;
}
