/*
 * Loads libraries by bare file name from one folder and caches each result by full path, failures
 * included. GetEntryPoint goes through GetModule, which checks the name, builds the path and calls
 * dlopen only when the path is not in the map. All calls share one state object, whose mutex
 * covers the map and the test folder.
 */
#include "system/modules/ModuleLoader.h"

#include <dlfcn.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "system/folders/Folders.h"
#include "system/log/LogScope.h"

namespace {

struct SLoaderState {
    std::mutex lock;
    // Full path -> handle; a failed load is remembered as null so it is tried once.
    std::map<std::string, void*> modules;
    CWString strTestFolder;
    // Atomic, so that GetLookupGeneration can read it without waiting for a dlopen under the lock.
    std::atomic<uint64_t> nGeneration{0};
};

SLoaderState& State()
{
    static SLoaderState* s_pState = new SLoaderState; // never destroyed: modules outlive statics
    return *s_pState;
}

// The caller must hold state.lock. A result that is not empty ends in a slash, so a file name can
// be appended: "/opt/app" becomes "/opt/app/".
CWString FolderLocked(const SLoaderState& state)
{
    CWString strFolder = state.strTestFolder.IsEmpty() ? ::GetModuleFolder() : state.strTestFolder;
    if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] != u'/')
        strFolder += u"/";
    return strFolder;
}

bool IsBareFileName(const char* pszFileName)
{
    if (!pszFileName || !*pszFileName)
        return false;
    const std::string strName(pszFileName);
    return strName.find('/') == std::string::npos && strName != "." && strName != "..";
}

} // namespace

void* CModuleLoader::GetModule(const char* pszFileName)
{
    // Only a bare name: a path here would let a caller load code from anywhere.
    if (!IsBareFileName(pszFileName))
        return nullptr;
    SLoaderState& state = State();
    // Held through dlopen, so two threads asking for one module cannot both load it. The mutex is
    // not recursive: a library's start-up code must not call back into this loader.
    std::lock_guard<std::mutex> guard(state.lock);
    const std::string strPath = FolderLocked(state).ToUtf8() + pszFileName;
    auto it = state.modules.find(strPath);
    if (it != state.modules.end())
        return it->second;
    void* hModule = dlopen(strPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!hModule) {
        const char* pszError = dlerror();
        LogLine(eLogGeneral, u"CModuleLoader::GetModule", u"Cannot load %s: %s", CWString::FromUtf8(strPath),
                CWString::FromUtf8(pszError ? pszError : "unknown error"));
    }
    state.modules.emplace(strPath, hModule);
    return hModule;
}

void* CModuleLoader::GetEntryPoint(const char* pszFileName, const char* pszEntryName)
{
    void* hModule = GetModule(pszFileName);
    if (!hModule || !pszEntryName)
        return nullptr;
    // No lock is needed here, because the loader never closes a handle it has given out.
    return dlsym(hModule, pszEntryName);
}

CWString CModuleLoader::GetModuleFolder()
{
    SLoaderState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return FolderLocked(state);
}

uint64_t CModuleLoader::GetLookupGeneration()
{
    return State().nGeneration.load();
}

void CModuleLoader::SetModuleFolderForTests(const CWString& strFolder)
{
    SLoaderState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.strTestFolder = strFolder;
    ++state.nGeneration;
    // Forget failed lookups so a fixed-up folder is tried again; loaded modules stay.
    for (auto it = state.modules.begin(); it != state.modules.end();) {
        it = it->second ? std::next(it) : state.modules.erase(it);
    }
}
