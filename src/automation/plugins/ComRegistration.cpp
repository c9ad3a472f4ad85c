/*
 * Registers plug-in classes in the settings and makes objects of them from libraries loaded into
 * this process. CreateRegisteredInstance shows the whole path: EnsureComClassRegistered takes the
 * class's lock and fills the class table if needed, ActivateRegisteredClass loads the library
 * named there and registers its factory, and CoCreateInstance then finds that factory. The class
 * table in the settings links the two halves, so registration is judged by reading it again.
 * Loaded modules sit in one static list until FreeUnusedPluginLibraries drops those that agree to
 * go.
 */
#include "automation/plugins/ComRegistration.h"

#include <map>
#include <memory>
#include <vector>

#include "automation/plugins/PluginControlShell.h"
#include "platform/com/ComObject.h"
#include "platform/com/Variant.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"
#include "system/modules/ComPluginAbi.h"
#include "system/modules/LibraryHandle.h"
#include "system/process/RunProgram.h"
#include "system/settings/PluginKeys.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr char16_t kClassTableKey[] = u"Classes\\CLSID\\";
constexpr char16_t kLockNamePattern[] = u"Vantrel Shared COM Control Lock %s";

// Gives Classes\CLSID\, the class id and then InprocServer32 for a library or LocalServer32 for a
// program, so one class can have both entries.
CWString ServerKeyPath(bool bLocalServer, REFCLSID clsid)
{
    return CWString(kClassTableKey) + GetClassIdText(clsid) + (bLocalServer ? u"\\LocalServer32" : u"\\InprocServer32");
}

// A lone "/" names no file, hence the length test.
bool IsAbsolutePath(const CWString& strPath)
{
    return strPath.GetLength() > 1 && strPath[0] == u'/';
}

// A category or plug-in name of a self-registering plug-in: one key level, never a path.
bool IsPlainKeyName(const CWString& strName)
{
    return strName.IsNotEmpty() && strName.Find(u'\\') < 0 && strName != u"." && strName != u"..";
}

// ---- The registrar a module's DllRegisterServer writes through

struct SRegistrarContext {
    // Stored as the server path for the classes the module registers; the module itself passes
    // only class ids.
    CWString strModulePath;
    int nClasses = 0;
};

// Null names become empty text, which IsPlainKeyName refuses, so the callbacks below need no null
// test for them. Returns null when a name is refused.
std::unique_ptr<CSettingsKey> OpenEntryForPlugin(const char* pszCategory, const char* pszName)
{
    const CWString strCategory = CWString::FromUtf8(pszCategory ? pszCategory : "");
    const CWString strName = CWString::FromUtf8(pszName ? pszName : "");
    if (!IsPlainKeyName(strCategory) || !IsPlainKeyName(strName))
        return nullptr;
    return OpenSettingsKey(CWString(kPluginsKeyName) + u"\\" + strCategory + u"\\" + strName, kSettingsCreate);
}

// Called by the module during its DllRegisterServer. 1 means the class is in the table, 0 that it
// is not; nClasses counts the successes for the log line in RegisterComDll.
int RegistrarRegisterClass(void* pContext, const CLSID* pClsid)
{
    auto* pRegistrar = static_cast<SRegistrarContext*>(pContext);
    if (!pClsid || !SetRegisteredServerPath(false, *pClsid, pRegistrar->strModulePath))
        return 0;
    ++pRegistrar->nClasses;
    return 1;
}

// The context is not needed, as the entry is found by category and name alone. A null value name
// or text gives 0.
int RegistrarSetEntryText(void*, const char* pszCategory, const char* pszName, const char* pszValue,
                          const char* pszText)
{
    std::unique_ptr<CSettingsKey> spKey = OpenEntryForPlugin(pszCategory, pszName);
    return spKey && pszValue && pszText &&
           spKey->WriteString(CWString::FromUtf8(pszValue), CWString::FromUtf8(pszText));
}

int RegistrarSetEntryInt(void*, const char* pszCategory, const char* pszName, const char* pszValue, int32_t nValue)
{
    std::unique_ptr<CSettingsKey> spKey = OpenEntryForPlugin(pszCategory, pszName);
    return spKey && pszValue && spKey->WriteInt(CWString::FromUtf8(pszValue), nValue);
}

// Lets a plug-in have a VARIANT cleared by the host's own VariantClear.
void HostReleaseVariant(VARIANT* pVariant)
{
    if (pVariant)
        VariantClear(pVariant);
}

// Modules get the address of this table when they are loaded, so it has to live as long as the
// program.
const SComPluginHost kPluginHost{sizeof(SComPluginHost), &HostReleaseVariant};

// ---- Modules loaded for their classes

struct SLoadedModule {
    // The order of these members matters: they are destroyed from last to first, so the
    // registrations go while the library with their factories' code is still loaded.
    CWString strPath;
    CLibraryHandle library;
    std::vector<std::unique_ptr<CClassRegistration>> aRegistrations;
};

// Holds pointers, not the modules themselves, so an SLoadedModule* stays valid when the list
// grows.
std::vector<std::unique_ptr<SLoadedModule>>& LoadedModules()
{
    static std::vector<std::unique_ptr<SLoadedModule>> s_aModules;
    return s_aModules;
}

// Null when the library does not load, and the list is then unchanged. The list owns the returned
// module.
SLoadedModule* FindOrLoadModule(const CWString& strPath)
{
    for (const auto& spModule : LoadedModules()) {
        if (IsSameFile(spModule->strPath, strPath))
            return spModule.get();
    }
    auto spModule = std::make_unique<SLoadedModule>();
    spModule->strPath = strPath;
    if (!spModule->library.Load(strPath))
        return nullptr;
    // The attach export is optional. It is called once per load, before the module is asked for a
    // factory, so the plug-in has the host table before it makes objects.
    if (const auto pfnAttach = reinterpret_cast<PFN_HalvoraPluginAttach>(
            spModule->library.GetProc(CWString::FromUtf8(kPluginAttachExport))))
        pfnAttach(&kPluginHost);
    LoadedModules().push_back(std::move(spModule));
    return LoadedModules().back().get();
}

// Makes the plug-in's objects through its own factory; an object asked for as a control that
// is none is wrapped for the control host.
class CPluginFactory final : public CComObject<IClassFactory> {
public:
    CPluginFactory(CComPtr<IClassFactory> spInner, REFCLSID clsid) : m_spInner(std::move(spInner)), m_clsid(clsid) {}

    // Asks the plug-in for a plain IUnknown first and looks at riid afterwards, because the object
    // has to exist before it can be wrapped or handed out.
    HRESULT CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (pOuter)
            return CLASS_E_NOAGGREGATION;
        CComPtr<IUnknown> spObject;
        const HRESULT hr = m_spInner->CreateInstance(nullptr, IID_IUnknown, ComOut(spObject));
        // A factory may report success and still give no object; that becomes E_FAIL, as the lines
        // below use the pointer.
        if (FAILED(hr) || !spObject)
            return FAILED(hr) ? hr : E_FAIL;
        // Only the control host asks for a control; other callers get the object itself.
        if (riid != IID_IOleObject)
            return spObject->QueryInterface(riid, ppv);
        CComPtr<IUnknown> spWrapped = WrapPluginObject(spObject.Get(), m_clsid);
        return spWrapped->QueryInterface(riid, ppv);
    }
    // Passed on, so that the lock is kept by the plug-in's factory and not by this wrapper.
    HRESULT LockServer(BOOL fLock) override { return m_spInner->LockServer(fLock); }

private:
    CComPtr<IClassFactory> m_spInner;
    CLSID m_clsid;
};

// The returned pointer decides, so the HRESULT is not looked at.
bool IsClassActive(REFCLSID clsid)
{
    CComPtr<IClassFactory> spFactory;
    CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, ComOut(spFactory));
    return static_cast<bool>(spFactory);
}

// Runs a local server with "/Register" and waits for it.
void RunLocalServerRegistration(const CWString& strPath)
{
    // A failure is only logged here; EnsureComClassRegistered learns the outcome from the class
    // table.
    SRunOptions options;
    options.m_bWait = true;
    options.m_nTimeoutMs = kComClassLockWaitMs;
    if (!RunProgramWithOptions(strPath, u"/Register", options))
        LogLine(eLogGeneral, u"EnsureComClassRegistered", u"Could not run %s /Register: %s", strPath,
                options.m_strError);
}

// False when the class has no entry. Files are compared rather than texts, since one file can be
// written as different paths.
bool IsRegisteredTo(bool bLocalServer, REFCLSID clsid, const CWString& strPath)
{
    const CWString strRegistered = GetRegisteredServerPath(bLocalServer, clsid);
    return strRegistered.IsNotEmpty() && IsSameFile(strRegistered, strPath) == 1;
}

} // namespace

// Upper case gives a class one spelling, which the table keys and the lock names both rely on.
// Empty on failure.
CWString GetClassIdText(REFCLSID clsid)
{
    LPOLESTR psz = nullptr;
    if (FAILED(StringFromCLSID(clsid, &psz)) || !psz)
        return {};
    CWString strText(psz);
    // StringFromCLSID allocates the text and leaves it to the caller to free; strText has its own
    // copy by now.
    CoTaskMemFree(psz);
    strText.MakeUpper();
    return strText;
}

// One lock per class, so work on different classes does not wait for each other.
CWString GetComClassLockName(REFCLSID clsid)
{
    return CWString::FormatNew(kLockNamePattern, GetClassIdText(clsid));
}

// Empty when there is no entry; reading does not create the key. Surrounding quotes are removed,
// so a quoted path can be compared and loaded like a plain one.
CWString GetRegisteredServerPath(bool bLocalServer, REFCLSID clsid)
{
    CSettingsKey key;
    if (!OpenSettingsKey(ServerKeyPath(bLocalServer, clsid), key))
        return {};
    CWString strPath = ReadRegistryString(key);
    strPath.TrimChar(u'"');
    return strPath;
}

bool SetRegisteredServerPath(bool bLocalServer, REFCLSID clsid, const CWString& strPath)
{
    CSettingsKey key;
    return OpenSettingsKey(ServerKeyPath(bLocalServer, clsid), key, kSettingsCreate) &&
           key.WriteString(CWString(), strPath);
}

// Returns 1 only for S_OK; another success code such as S_FALSE gives 0. The path must be absolute
// because it goes into the class table, and ActivateRegisteredClass turns down a relative one.
int RegisterComDll(const CWString& strPath)
{
    CLogScope scope(eLogGeneral, u"RegisterComDll");
    if (!IsAbsolutePath(strPath) || !FileExists(strPath)) {
        scope.Log(u"Not an existing absolute path: %s", strPath);
        return 0;
    }
    CLibraryHandle library;
    if (!library.Load(strPath))
        return 0;
    auto pfnRegister = reinterpret_cast<PFN_DllRegisterServer>(
        library.GetProc(CWString::FromUtf8(kDllRegisterServerExport)));
    if (!pfnRegister) {
        scope.Log(u"%s has no DllRegisterServer", strPath);
        return 0;
    }
    SRegistrarContext context;
    context.strModulePath = strPath;
    // The registrar below holds a bare pointer into this string, so it must outlive the call to
    // the module.
    const std::string strUtf8Path = strPath.ToUtf8();
    const SComPluginRegistrar registrar{sizeof(SComPluginRegistrar), &context,
                                        strUtf8Path.c_str(),         &RegistrarRegisterClass,
                                        &RegistrarSetEntryText,      &RegistrarSetEntryInt};
    const HRESULT hr = pfnRegister(&registrar);
    scope.Log(u"%s: 0x%x, %d classes", strPath, static_cast<unsigned>(hr), context.nClasses);
    return hr == S_OK ? 1 : 0;
}

// Returns 1 when the class is registered to strPath. Once acquired, the lock is still held on
// return, whatever the result, and the caller releases it. An empty path asks for no registration
// and returns 1 without taking the lock.
int EnsureComClassRegistered(bool bLocalServer, CNamedMutex& lock, const CWString& strPath, REFCLSID clsid)
{
    if (strPath.IsEmpty())
        return 1;
    if (lock.Acquire(GetComClassLockName(clsid), kComClassLockWaitMs, nullptr) != 1)
        return 0;
    // Checked after the lock is taken, since another process may have registered the class during
    // the wait.
    if (IsRegisteredTo(bLocalServer, clsid, strPath))
        return 1;
    // The results of both ways are ignored; what counts is whether the table now names this file.
    if (bLocalServer)
        RunLocalServerRegistration(strPath);
    else
        (void)RegisterComDll(strPath);
    if (IsRegisteredTo(bLocalServer, clsid, strPath))
        return 1;
    // A second try: local servers run again; a library has no other registrar here (no
    // package installer exists on this system).
    if (bLocalServer)
        RunLocalServerRegistration(strPath);
    return IsRegisteredTo(bLocalServer, clsid, strPath) ? 1 : 0;
}

// Makes the class known to CoCreateInstance in this process. A class that is already active
// returns at once, so its factory is not registered twice.
bool ActivateRegisteredClass(REFCLSID clsid)
{
    if (IsClassActive(clsid))
        return true;
    const CWString strPath = GetRegisteredServerPath(false, clsid);
    if (!IsAbsolutePath(strPath))
        return false;
    SLoadedModule* pModule = FindOrLoadModule(strPath);
    const auto pfnGet = pModule ? reinterpret_cast<PFN_DllGetClassObject>(
                                      pModule->library.GetProc(CWString::FromUtf8(kDllGetClassObjectExport)))
                                : nullptr;
    if (!pfnGet)
        return false;
    CComPtr<IClassFactory> spFactory;
    const HRESULT hr = pfnGet(&clsid, &IID_IClassFactory, ComOut(spFactory));
    if (FAILED(hr) || !spFactory)
        return false;
    // The wrapper, not the plug-in's own factory, is registered, so requests for a control pass
    // through CPluginFactory. Adopt takes over the reference that new created.
    auto spWrapper = CComPtr<IClassFactory>::Adopt(new CPluginFactory(std::move(spFactory), clsid));
    auto spRegistration = std::make_unique<CClassRegistration>(clsid, std::move(spWrapper));
    if (!spRegistration->IsRegistered())
        return false;
    // The module keeps the registration, so the class stays active until the module is dropped. On
    // the failures above, the library stays in the list and a later call finds it there.
    pModule->aRegistrations.push_back(std::move(spRegistration));
    return true;
}

// Activation may fail without ending the call, because CoCreateInstance then decides the result.
// The lock is held until the object is made and is released on failure too.
int CreateRegisteredInstance(const CWString& strPath, void** ppv, REFCLSID clsid, REFIID riid, CNamedMutex& lock)
{
    int nResult = 0;
    if (EnsureComClassRegistered(false, lock, strPath, clsid) == 1) {
        (void)ActivateRegisteredClass(clsid);
        nResult = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv) == S_OK ? 1 : 0;
    }
    lock.Release();
    return nResult;
}

// A module without DllCanUnloadNow, or one that answers other than S_OK, stays loaded.
void FreeUnusedPluginLibraries()
{
    auto& aModules = LoadedModules();
    std::erase_if(aModules, [](const std::unique_ptr<SLoadedModule>& spModule) {
        auto pfnCanUnload = reinterpret_cast<PFN_DllCanUnloadNow>(
            spModule->library.GetProc(CWString::FromUtf8(kDllCanUnloadNowExport)));
        if (!pfnCanUnload || pfnCanUnload() != S_OK)
            return false;
        // Cleared before the module is erased, as releasing a plug-in's factory runs code in its
        // library.
        spModule->aRegistrations.clear();
        return true;
    });
}

int GetLoadedPluginLibraryCount()
{
    return static_cast<int>(LoadedModules().size());
}
