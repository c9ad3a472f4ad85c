#pragma once
// Classes by id: class factories registered in this process under a CLSID and optionally
// a ProgID, object creation through them, CLSID text forms, and the per-thread
// initialisation count. Nothing is registered with the desktop; a class exists while its
// registration does. The class-context and REGCLS flags are accepted as callers pass them:
// there is one process, so every registration serves in-process creation (a single-use
// registration is not used up).
// Thread: any. Registrations are guarded by a lock that is never held while a factory is
// called.

#include <functional>

#include "core/WString.h"
#include "platform/com/ComObject.h"

inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IClassFactory : IUnknown {
    static constexpr const IID& kIid = IID_IClassFactory;
    using TBase = IUnknown;

    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;
};

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER;

inline constexpr DWORD REGCLS_SINGLEUSE = 0;
inline constexpr DWORD REGCLS_MULTIPLEUSE = 1;
inline constexpr DWORD REGCLS_MULTI_SEPARATE = 2;

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

// ---- Per-thread initialisation
// The first call on a thread gives S_OK, later ones S_FALSE (each needs its CoUninitialize);
// a later call asking for another threading model gives RPC_E_CHANGED_MODE and counts
// nothing.
HRESULT CoInitializeEx(void* pvReserved, DWORD dwCoInit);
inline HRESULT CoInitialize(void* pvReserved)
{
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}
void CoUninitialize();
// Whether the calling thread is initialised (for the calls that need it).
bool IsComInitializedOnThread();

// ---- Factories
// The factory is kept (with a reference) until revoked; the cookie names the registration.
HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD dwFlags, DWORD* pdwRegister);
// CO_E_OBJNOTREG for an unknown cookie.
HRESULT CoRevokeClassObject(DWORD dwRegister);
// The newest registration's factory, asked for riid. REGDB_E_CLASSNOTREG for an unknown
// class; CO_E_NOTINITIALIZED when the thread is not initialised.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pvReserved, REFIID riid, void** ppv);
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);
// Class objects here are registered in-process and stay until revoked: nothing to unload.
void CoFreeUnusedLibraries();

// ---- ProgIDs (what the desktop's class registry would hold, kept in this process)
// Links a ProgID (case-insensitive, unique) with a class; E_INVALIDARG for an empty name.
HRESULT RegisterProgID(LPCOLESTR pszProgID, REFCLSID rclsid);
HRESULT UnregisterProgID(LPCOLESTR pszProgID);
// CO_E_CLASSSTRING for an unknown ProgID.
HRESULT CLSIDFromProgID(LPCOLESTR pszProgID, CLSID* pclsid);
// A CoTaskMemAlloc text; REGDB_E_CLASSNOTREG when the class has no ProgID.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* ppszProgID);

// ---- Text forms
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", or a registered ProgID; CO_E_CLASSSTRING
// otherwise.
HRESULT CLSIDFromString(LPCOLESTR psz, CLSID* pclsid);
// The braced form only; E_INVALIDARG otherwise.
HRESULT IIDFromString(LPCOLESTR psz, IID* piid);
// CoTaskMemAlloc texts the caller frees with CoTaskMemFree.
HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* ppsz);
HRESULT StringFromIID(REFIID rclsid, LPOLESTR* ppsz);

void* CoTaskMemAlloc(size_t cb);
void* CoTaskMemRealloc(void* pv, size_t cb);
void CoTaskMemFree(void* pv);

// ---- Helpers for classes of our own
// A factory whose CreateInstance calls fnCreate (which returns a new object with its one
// reference) and asks it for the interface. Aggregation is refused (CLASS_E_NOAGGREGATION).
CComPtr<IClassFactory> MakeClassFactory(std::function<CComPtr<IUnknown>()> fnCreate);

// A class registered for the object's lifetime: its factory and, when given, its ProgID.
class CClassRegistration {
public:
    CClassRegistration(REFCLSID rclsid, CComPtr<IClassFactory> spFactory, LPCOLESTR pszProgID = nullptr);
    CClassRegistration(const CClassRegistration&) = delete;
    CClassRegistration& operator=(const CClassRegistration&) = delete;
    ~CClassRegistration();

    bool IsRegistered() const { return m_dwCookie != 0; }

private:
    DWORD m_dwCookie = 0;
    CWString m_strProgID;
};

// The factory of a plug-in library's class TObject, made with one reference: kept as a static
// object of the library, so holding it keeps nothing alive. Header-only, so that a plug-in
// needs no symbol of the program.
template <class TObject>
class CStaticClassFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid != IID_IUnknown && riid != IID_IClassFactory) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override
    {
        if (pOuter)
            return CLASS_E_NOAGGREGATION;
        auto* pObject = new TObject;
        const HRESULT hr = pObject->QueryInterface(riid, ppv);
        pObject->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};
