#pragma once
// IUnknown, the interface identities and the smart pointer of the object model.
//
// Every interface is a struct of pure virtual methods deriving from its base interface; it
// names its own id as kIid and its base as TBase (IUnknown's base is void), so helpers can
// answer QueryInterface for an interface and all its bases. Objects delete themselves in
// their last Release; nobody deletes through an interface.
// CComPtr is core's intrusive pointer: Adopt takes over a reference (what QueryInterface
// and creation functions hand out), Share adds one. ComOut(sp) lends a CComPtr to an
// out-parameter (IFoo** or void**) and adopts what it receives.
// Thread: any (each object says what it allows).

#include <utility>

#include "core/RefCounted.h"
#include "platform/com/ComTypes.h"

inline constexpr IID IID_NULL = {0x00000000, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown {
    static constexpr const IID& kIid = IID_IUnknown;
    using TBase = void;

    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

template <typename T>
using CComPtr = CRefPtr<T>;

// Lends a CComPtr to a call's out-parameter; the pointer received is adopted when the
// full expression ends.
template <typename T>
class CComOutPtr {
public:
    explicit CComOutPtr(CComPtr<T>& sp) : m_sp(sp) {}
    CComOutPtr(const CComOutPtr&) = delete;
    CComOutPtr& operator=(const CComOutPtr&) = delete;
    ~CComOutPtr() { m_sp = CComPtr<T>::Adopt(m_p); }

    operator T**() { return &m_p; }
    operator void**() { return reinterpret_cast<void**>(&m_p); }

private:
    CComPtr<T>& m_sp;
    T* m_p = nullptr;
};

template <typename T>
CComOutPtr<T> ComOut(CComPtr<T>& sp)
{
    sp.Reset();
    return CComOutPtr<T>(sp);
}

// The object's T interface, empty when it has none (or p is null).
template <typename T>
CComPtr<T> ComQuery(IUnknown* p)
{
    CComPtr<T> sp;
    if (p)
        p->QueryInterface(T::kIid, ComOut(sp));
    return sp;
}

// True when both pointers reach the same object (their IUnknown identities match).
bool IsSameComObject(IUnknown* pA, IUnknown* pB);

// Hands out p (with a new reference) through an out-parameter: S_OK, or E_POINTER for a
// null ppv and E_NOINTERFACE (ppv cleared) for a null p.
template <typename T>
HRESULT ComCopyOut(T* p, T** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = p;
    if (!p)
        return E_NOINTERFACE;
    p->AddRef();
    return S_OK;
}
