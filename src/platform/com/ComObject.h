#pragma once
// CComObject<I1, I2, ...>: the base of objects that implement one or more interfaces.
// It counts references (atomically; a new object starts with one, for its maker to adopt
// with CComPtr::Adopt or MakeRef), deletes the object at the last Release, and answers
// QueryInterface for each listed interface and its bases. IID_IUnknown always gives the
// first interface's pointer, so identity comparisons hold whatever interface they start
// from. More interfaces (tear-offs, dispatch interfaces known only by id) come from
// QueryExtraInterface.
// Thread: AddRef, Release and QueryInterface from any thread.

#include <atomic>
#include <cassert>
#include <type_traits>

#include "platform/com/Unknown.h"

template <typename TFirst, typename... TRest>
class CComObject : public TFirst, public TRest... {
public:
    CComObject() = default;
    CComObject(const CComObject&) = delete;
    CComObject& operator=(const CComObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override
    {
        if (!ppvObject)
            return E_POINTER;
        *ppvObject = nullptr;
        if (riid == IID_IUnknown)
            *ppvObject = static_cast<IUnknown*>(static_cast<TFirst*>(this));
        else if (!(FindInterface<TFirst>(riid, ppvObject) || (FindInterface<TRest>(riid, ppvObject) || ...)))
            *ppvObject = QueryExtraInterface(riid);
        if (!*ppvObject)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return m_nRefs.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override
    {
        const ULONG nLeft = m_nRefs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        assert(nLeft != static_cast<ULONG>(-1) && "COM object released more often than referenced");
        if (nLeft == 0)
            delete this;
        return nLeft;
    }

    // For tests and diagnostics: another thread may change it at once.
    ULONG GetRefCount() const { return m_nRefs.load(std::memory_order_relaxed); }
    IUnknown* GetIdentity() { return static_cast<IUnknown*>(static_cast<TFirst*>(this)); }

protected:
    virtual ~CComObject() = default;
    // An interface pointer (without a reference: QueryInterface adds it) or null.
    virtual void* QueryExtraInterface(REFIID riid)
    {
        (void)riid;
        return nullptr;
    }

private:
    template <typename TInterface>
    bool FindInterface(REFIID riid, void** ppvObject)
    {
        return MatchInterface<TInterface, TInterface>(riid, ppvObject);
    }
    // The listed interface TListed answers for its own id and every base's id.
    template <typename TListed, typename TLevel>
    bool MatchInterface(REFIID riid, void** ppvObject)
    {
        if constexpr (std::is_same_v<TLevel, IUnknown>) {
            return false;
        } else {
            if (riid == TLevel::kIid) {
                *ppvObject = static_cast<TLevel*>(static_cast<TListed*>(this));
                return true;
            }
            return MatchInterface<TListed, typename TLevel::TBase>(riid, ppvObject);
        }
    }

    std::atomic<ULONG> m_nRefs{1};
};
