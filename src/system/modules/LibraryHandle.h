#pragma once
// CLibraryHandle: one shared library loaded by a full path (plug-ins the user installed),
// as opposed to the companion modules, which CModuleLoader finds by name in the module folder.
// Load frees any library held before; the destructor frees it. Loading a plug-in runs its
// code: callers load only what the user installed or chose.
// Thread: the owner's.

#include "core/WString.h"

class CLibraryHandle {
public:
    CLibraryHandle() = default;
    CLibraryHandle(const CLibraryHandle&) = delete;
    CLibraryHandle& operator=(const CLibraryHandle&) = delete;
    ~CLibraryHandle();

    // False when the file does not load (the reason goes to the log).
    bool Load(const CWString& strPath);
    // The exported symbol, or null when it is missing or nothing is loaded.
    void* GetProc(const CWString& strName) const;
    void Free();
    bool IsLoaded() const { return m_hLibrary != nullptr; }

private:
    void* m_hLibrary = nullptr;
};
