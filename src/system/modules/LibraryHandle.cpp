/*
 * Keeps one dynamic library open at a time and looks up its symbols; Load and the destructor both
 * go through Free, so a handle is closed once.
 */
#include "system/modules/LibraryHandle.h"

#include <dlfcn.h>

#include "system/log/LogScope.h"

CLibraryHandle::~CLibraryHandle()
{
    Free();
}

bool CLibraryHandle::Load(const CWString& strPath)
{
    Free();
    // RTLD_LOCAL: a plug-in's symbols never replace ours or another plug-in's.
    m_hLibrary = dlopen(strPath.ToUtf8().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_hLibrary) {
        const char* pszError = dlerror();
        LogLine(eLogGeneral, u"CLibraryHandle::Load", u"Cannot load %s: %s", strPath,
                CWString::FromUtf8(pszError ? pszError : "unknown error"));
    }
    return m_hLibrary != nullptr;
}

void* CLibraryHandle::GetProc(const CWString& strName) const
{
    if (!m_hLibrary || strName.IsEmpty())
        return nullptr;
    return dlsym(m_hLibrary, strName.ToUtf8().c_str());
}

// Pointers from GetProc must not be used after this or after another Load, since the library's
// code may be unmapped.
void CLibraryHandle::Free()
{
    if (m_hLibrary)
        dlclose(m_hLibrary);
    m_hLibrary = nullptr;
}
