#pragma once
// CHVDBCore: the database core of the program. It makes the library root when it is built,
// becomes the current core (one at a time) and loads libraries into that root; the global
// accessors below reach the current library through it.
// Thread: built, loading and destroyed on the UI thread; the accessors from any thread while
// no library is being switched.

#include <memory>

#include "core/WString.h"
#include "library/Forward.h"

// Results of LoadLibrary.
enum ELibraryLoadResult : int {
    eLibraryLoaded = 1,
    eLibraryLoadFailed = 2,
};

class CHVDBCore {
public:
    CHVDBCore();
    // Unloads the library (saving a loaded one) and stops being the current core.
    ~CHVDBCore();
    CHVDBCore(const CHVDBCore&) = delete;
    CHVDBCore& operator=(const CHVDBCore&) = delete;

    HVDB* GetDatabase() const { return m_pDatabase.get(); }

    // Saves and unloads the library in use, then loads the library strName from strFolder.
    // bReadOnly and nPartyMode (-1 keeps the current mode) belong to the library's rights.
    // eLibraryLoadFailed when the library failed to load; the root's last error says why.
    // Damaged files the load met are reported to the user before it returns.
    int LoadLibrary(const CWString& strName, const CWString& strFolder, bool bReadOnly, int nPartyMode);

private:
    std::unique_ptr<HVDB> m_pDatabase;
};

// The current library root; null without a core.
HVDB* GetHVDB();
// The current library's media database, file map and view-scheme database; null without a core.
CMediaDatabase* GetCurrentMFDB();
CMediaFileMap* GetCurrentFileMap();
CBrowserDB* GetCurrentBSDB();
