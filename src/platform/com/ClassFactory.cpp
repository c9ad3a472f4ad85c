/*
 * Keeps a process-wide table of class factories and ProgIDs and creates objects through it.
 * CoCreateInstance asks CoGetClassObject for the factory, which must find the calling thread
 * initialised, and then has that factory make the object. One mutex guards both lists, while the
 * initialisation count is per thread and needs no lock. CClassRegistration ties a table entry to
 * an object's lifetime, and the text functions convert ids to and from strings allocated with
 * CoTaskMemAlloc.
 */
#include "platform/com/ClassFactory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "core/NumberText.h"

namespace {

// One registration. Entries are appended, so their order is their age, and several may carry the
// same clsid; the cookie tells them apart.
struct SComClassEntry {
    DWORD dwCookie;
    CLSID clsid;
    CComPtr<IUnknown> spFactory;
};

struct SComProgIdEntry {
    CWString strProgID;
    CLSID clsid;
};

// The mutex guards every other member. It is not recursive, so code holding it must not call back
// into a function that locks it.
struct SComClassRegistry {
    std::mutex mutex;
    std::vector<SComClassEntry> aClasses;
    std::vector<SComProgIdEntry> aProgIds;
    // Starts at 1 because CClassRegistration reads a zero cookie as not registered.
    DWORD dwNextCookie = 1;
};

SComClassRegistry& ComClassRegistry()
{
    // Built on first use, so static objects in other source files can register during start-up. A
    // static CClassRegistration that registered has seen this object finished before itself, so
    // the registry is destroyed after it and its destructor can still revoke.
    static SComClassRegistry s_registry;
    return s_registry;
}

// dwModel means something only while nInitCount is above zero; the next first call overwrites it.
struct SComThreadState {
    int nInitCount = 0;
    DWORD dwModel = 0;
};
thread_local SComThreadState t_comThread;

class CFunctionClassFactory final : public CComObject<IClassFactory> {
public:
    explicit CFunctionClassFactory(std::function<CComPtr<IUnknown>()> fnCreate) : m_fnCreate(std::move(fnCreate)) {}

    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override
    {
        if (!ppvObject)
            return E_POINTER;
        *ppvObject = nullptr;
        if (pUnkOuter)
            return CLASS_E_NOAGGREGATION;
        CComPtr<IUnknown> spObject = m_fnCreate();
        // An empty result from the creator is reported as lack of memory, whatever its cause.
        if (!spObject)
            return E_OUTOFMEMORY;
        // On success QueryInterface adds the caller's reference and spObject then drops the
        // creator's. If riid is not supported, dropping that reference destroys a new object
        // nobody else holds.
        return spObject->QueryInterface(riid, ppvObject);
    }
    HRESULT LockServer(BOOL fLock) override
    {
        (void)fLock;
        return S_OK;
    }

private:
    std::function<CComPtr<IUnknown>()> m_fnCreate;
};

LPOLESTR ComTaskMemString(const CWString& str)
{
    // The extra unit is the terminator: a text of 3 units takes 4 units, 8 bytes.
    const size_t nBytes = (static_cast<size_t>(str.GetLength()) + 1) * sizeof(OLECHAR);
    auto* psz = static_cast<LPOLESTR>(CoTaskMemAlloc(nBytes));
    if (psz)
        std::memcpy(psz, str.GetString(), nBytes);
    return psz;
}

bool ComParseBracedGuid(LPCOLESTR psz, GUID* pGuid)
{
    const CWString strText(psz ? psz : u"");
    SGuid guid;
    // Only the braced form passes: 32 digits, 4 hyphens and 2 braces make 38 units. A null psz was
    // turned into empty text and fails here, and *pGuid is written only on success.
    if (strText.GetLength() != 38 || strText[0] != u'{' || !GuidFromText(strText, guid))
        return false;
    *pGuid = FromSGuid(guid);
    return true;
}

} // namespace

// ---- Per-thread initialisation

HRESULT CoInitializeEx(void* pvReserved, DWORD dwCoInit)
{
    (void)pvReserved;
    SComThreadState& state = t_comThread;
    // Only the apartment bit counts as the model; other flags are dropped, so 0x6 and 0x2 both
    // give 2 and agree with each other.
    const DWORD dwModel = dwCoInit & COINIT_APARTMENTTHREADED;
    if (state.nInitCount > 0 && state.dwModel != dwModel)
        return RPC_E_CHANGED_MODE;
    state.dwModel = dwModel;
    // Tests the count before raising it: 0 gives S_OK, 1 or more gives S_FALSE. Once the count is
    // back at zero, the thread may pick the other model.
    return state.nInitCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    SComThreadState& state = t_comThread;
    assert(state.nInitCount > 0 && "CoUninitialize without CoInitialize");
    if (state.nInitCount > 0)
        --state.nInitCount;
}

bool IsComInitializedOnThread()
{
    return t_comThread.nInitCount > 0;
}

// ---- Factories

HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD dwFlags, DWORD* pdwRegister)
{
    (void)dwClsContext;
    (void)dwFlags;
    if (!pUnk || !pdwRegister)
        return E_INVALIDARG;
    SComClassRegistry& registry = ComClassRegistry();
    std::lock_guard lock(registry.mutex);
    const DWORD dwCookie = registry.dwNextCookie++;
    // A class id already present is not replaced; the new entry joins it and takes precedence in
    // CoGetClassObject.
    registry.aClasses.push_back(SComClassEntry{dwCookie, rclsid, CComPtr<IUnknown>::Share(pUnk)});
    *pdwRegister = dwCookie;
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister)
{
    CComPtr<IUnknown> spFactory;
    {
        SComClassRegistry& registry = ComClassRegistry();
        std::lock_guard lock(registry.mutex);
        auto& aClasses = registry.aClasses;
        for (auto it = aClasses.begin(); it != aClasses.end(); ++it) {
            if (it->dwCookie == dwRegister) {
                // Moving the pointer out first means erase destroys an entry without a factory, so
                // no Release runs under the lock.
                spFactory = std::move(it->spFactory);
                aClasses.erase(it);
                break;
            }
        }
    }
    // Released outside the lock: the factory's destructor may register or revoke.
    return spFactory ? S_OK : CO_E_OBJNOTREG;
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pvReserved, REFIID riid, void** ppv)
{
    (void)dwClsContext;
    (void)pvReserved;
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsComInitializedOnThread())
        return CO_E_NOTINITIALIZED;
    CComPtr<IUnknown> spFactory;
    {
        SComClassRegistry& registry = ComClassRegistry();
        std::lock_guard lock(registry.mutex);
        // Searched from the back to find the newest registration; once that is revoked, an older
        // one for the same class answers again.
        for (auto it = registry.aClasses.rbegin(); it != registry.aClasses.rend(); ++it) {
            if (it->clsid == rclsid) {
                // This reference keeps the factory alive if another thread revokes it before
                // QueryInterface runs outside the lock.
                spFactory = it->spFactory;
                break;
            }
        }
    }
    if (!spFactory)
        return REGDB_E_CLASSNOTREG;
    return spFactory->QueryInterface(riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    CComPtr<IClassFactory> spFactory;
    // The thread check and class lookup happen in this call, so their error codes reach the caller
    // unchanged.
    const HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, ComOut(spFactory));
    if (FAILED(hr))
        return hr;
    return spFactory->CreateInstance(pUnkOuter, riid, ppv);
}

void CoFreeUnusedLibraries()
{
}

// ---- ProgIDs

HRESULT RegisterProgID(LPCOLESTR pszProgID, REFCLSID rclsid)
{
    if (!pszProgID || !*pszProgID)
        return E_INVALIDARG;
    SComClassRegistry& registry = ComClassRegistry();
    std::lock_guard lock(registry.mutex);
    for (auto& entry : registry.aProgIds) {
        // A known name is pointed at the new class instead of added twice; "App.Doc" and "app.doc"
        // are one entry.
        if (entry.strProgID.CompareNoCase(pszProgID) == 0) {
            entry.clsid = rclsid;
            return S_OK;
        }
    }
    registry.aProgIds.push_back(SComProgIdEntry{CWString(pszProgID), rclsid});
    return S_OK;
}

HRESULT UnregisterProgID(LPCOLESTR pszProgID)
{
    if (!pszProgID)
        return E_INVALIDARG;
    SComClassRegistry& registry = ComClassRegistry();
    std::lock_guard lock(registry.mutex);
    auto& aProgIds = registry.aProgIds;
    for (auto it = aProgIds.begin(); it != aProgIds.end(); ++it) {
        if (it->strProgID.CompareNoCase(pszProgID) == 0) {
            aProgIds.erase(it);
            return S_OK;
        }
    }
    return REGDB_E_CLASSNOTREG;
}

HRESULT CLSIDFromProgID(LPCOLESTR pszProgID, CLSID* pclsid)
{
    if (!pszProgID || !pclsid)
        return E_INVALIDARG;
    SComClassRegistry& registry = ComClassRegistry();
    std::lock_guard lock(registry.mutex);
    for (const auto& entry : registry.aProgIds) {
        if (entry.strProgID.CompareNoCase(pszProgID) == 0) {
            *pclsid = entry.clsid;
            return S_OK;
        }
    }
    return CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* ppszProgID)
{
    if (!ppszProgID)
        return E_INVALIDARG;
    *ppszProgID = nullptr;
    // The name is copied out so the allocation below happens without the lock. Empty can stand for
    // not found because RegisterProgID refuses empty names.
    CWString strProgID;
    {
        SComClassRegistry& registry = ComClassRegistry();
        std::lock_guard lock(registry.mutex);
        for (const auto& entry : registry.aProgIds) {
            // With several names for one class, the one registered earliest wins.
            if (entry.clsid == clsid) {
                strProgID = entry.strProgID;
                break;
            }
        }
    }
    if (strProgID.IsEmpty())
        return REGDB_E_CLASSNOTREG;
    *ppszProgID = ComTaskMemString(strProgID);
    return *ppszProgID ? S_OK : E_OUTOFMEMORY;
}

// ---- Text forms

HRESULT CLSIDFromString(LPCOLESTR psz, CLSID* pclsid)
{
    if (!pclsid)
        return E_INVALIDARG;
    *pclsid = CLSID{};
    if (!psz)
        return S_OK; // a null text is the null class id
    // The braced form is tried first; any other text is looked up whole as a ProgID. If that fails
    // too, *pclsid stays zeroed.
    if (ComParseBracedGuid(psz, pclsid))
        return S_OK;
    return CLSIDFromProgID(psz, pclsid);
}

HRESULT IIDFromString(LPCOLESTR psz, IID* piid)
{
    if (!piid)
        return E_INVALIDARG;
    *piid = IID{};
    // A null text is an error here, while CLSIDFromString accepts it.
    return ComParseBracedGuid(psz, piid) ? S_OK : E_INVALIDARG;
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* ppsz)
{
    if (!ppsz)
        return E_INVALIDARG;
    *ppsz = ComTaskMemString(GuidToText(ToSGuid(rclsid)));
    return *ppsz ? S_OK : E_OUTOFMEMORY;
}

HRESULT StringFromIID(REFIID rclsid, LPOLESTR* ppsz)
{
    return StringFromCLSID(rclsid, ppsz);
}

void* CoTaskMemAlloc(size_t cb)
{
    // A request for 0 bytes takes 1, so a null result means only that memory ran out.
    return std::malloc(cb ? cb : 1);
}

void* CoTaskMemRealloc(void* pv, size_t cb)
{
    // A size of 0 becomes 1, since realloc with 0 may free the block. On failure the old block
    // remains valid and still the caller's.
    return std::realloc(pv, cb ? cb : 1);
}

void CoTaskMemFree(void* pv)
{
    std::free(pv);
}

// ---- Helpers

CComPtr<IClassFactory> MakeClassFactory(std::function<CComPtr<IUnknown>()> fnCreate)
{
    // Adopt takes over the reference a new CComObject starts with; sharing it would leave one too
    // many and leak the factory.
    return CComPtr<IClassFactory>::Adopt(new CFunctionClassFactory(std::move(fnCreate)));
}

CClassRegistration::CClassRegistration(REFCLSID rclsid, CComPtr<IClassFactory> spFactory, LPCOLESTR pszProgID)
{
    // On failure the cookie stays 0, so IsRegistered is false and the destructor has nothing to
    // undo.
    if (!spFactory ||
        FAILED(CoRegisterClassObject(rclsid, spFactory.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_dwCookie)))
        return;
    // The name is remembered only if it was registered. A refused one, such as an empty text,
    // leaves the class itself registered.
    if (pszProgID && SUCCEEDED(RegisterProgID(pszProgID, rclsid)))
        m_strProgID = pszProgID;
}

CClassRegistration::~CClassRegistration()
{
    // The name goes before the factory, so this registration's ProgID does not outlast its class
    // entry.
    if (m_strProgID.IsNotEmpty())
        UnregisterProgID(m_strProgID.GetString());
    if (m_dwCookie)
        CoRevokeClassObject(m_dwCookie);
}
