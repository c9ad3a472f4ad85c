#pragma once
// CCmdTarget: the base of every automation object. A class lists its members in a dispatch
// map (CDispatchMap): each member's DISPID is its position in the map, counting from 1,
// unless the entry gives one; a skipped id stays unassigned. Members are member functions
// taking the call (arguments in call order, see CDispatchCall). The object answers
// IID_IDispatch and its own dispatch interface id with the same implementation.
//
// Objects handed out by members are new heap objects whose one reference is the caller's.
// Thread: automation objects live on the UI thread; calls from other processes are brought
// there by the automation server.

#include <atomic>
#include <type_traits>
#include <vector>

#include "core/WString.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

class CCmdTarget;

// The player's notification on the command bus (track, state, equalizer, volume).
inline constexpr int kPlayerNotificationCode = 34004;

using FDispatchMember = HRESULT (*)(CCmdTarget& target, CDispatchCall& call);

struct SDispatchMapEntry {
    const char16_t* pszName;
    DISPID nId;
    bool bProperty;
    FDispatchMember fnGet; // a method, or a property's get
    FDispatchMember fnPut; // a property's put; null when read-only
};

namespace cmdtarget_detail {
template <typename T>
struct SMemberClass;
template <typename T, typename R, typename A>
struct SMemberClass<R (T::*)(A)> {
    using Type = T;
};
} // namespace cmdtarget_detail

// A member function as a map entry's handler.
template <auto pfnMember>
HRESULT DispatchThunk(CCmdTarget& target, CDispatchCall& call)
{
    using TClass = typename cmdtarget_detail::SMemberClass<decltype(pfnMember)>::Type;
    return (static_cast<TClass&>(target).*pfnMember)(call);
}

class CDispatchMap {
public:
    // A method at the next position.
    template <auto pfnMember>
    CDispatchMap& Method(const char16_t* pszName)
    {
        return Add(pszName, false, &DispatchThunk<pfnMember>, nullptr);
    }
    template <auto pfnGet>
    CDispatchMap& Property(const char16_t* pszName)
    {
        return Add(pszName, true, &DispatchThunk<pfnGet>, nullptr);
    }
    template <auto pfnGet, auto pfnPut>
    CDispatchMap& Property(const char16_t* pszName)
    {
        return Add(pszName, true, &DispatchThunk<pfnGet>, &DispatchThunk<pfnPut>);
    }
    // Leaves the next position's id unassigned.
    CDispatchMap& Skip()
    {
        ++m_nNextId;
        return *this;
    }

    DISPID FindName(std::u16string_view svName) const;
    const SDispatchMapEntry* Find(DISPID nId) const;
    const std::vector<SDispatchMapEntry>& GetEntries() const { return m_aEntries; }

    HRESULT Invoke(CCmdTarget& target, DISPID nId, WORD wFlags, DISPPARAMS* pParams, VARIANT* pResult,
                   EXCEPINFO* pExcepInfo, UINT* puArgErr) const;

private:
    CDispatchMap& Add(const char16_t* pszName, bool bProperty, FDispatchMember fnGet, FDispatchMember fnPut);

    std::vector<SDispatchMapEntry> m_aEntries;
    DISPID m_nNextId = 1;
};

class CCmdTarget : public CComObject<IDispatch> {
public:
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    // The object's IDispatch without an extra reference (the maker's reference goes with it).
    IDispatch* GetIDispatch() { return this; }
    // Copies the dispatch interface id when the class has one.
    virtual bool GetDispatchIID(IID* pIID) const;

protected:
    virtual const CDispatchMap& GetDispatchMap() const = 0;
    void* QueryExtraInterface(REFIID riid) override;
};

// ---- Results and arguments of members
HRESULT ReturnI4(CDispatchCall& call, LONG n);
HRESULT ReturnBool(CDispatchCall& call, bool b);
HRESULT ReturnString(CDispatchCall& call, const CWString& str);
// Takes over the object's one reference; null gives an object-less VT_DISPATCH.
HRESULT ReturnObject(CDispatchCall& call, CCmdTarget* pObject);
HRESULT ReturnNull(CDispatchCall& call);
// An integer argument (missing ones read as 0, as an optional argument would).
LONG IntArg(const CDispatchCall& call, UINT i);
CWString StringArg(const CDispatchCall& call, UINT i);
// A put's value as an integer.
LONG PutInt(const CDispatchCall& call);
CWString PutString(const CDispatchCall& call);

// Live objects of one automation class, logged as the class's constructor and destructor.
class CLiveCount {
public:
    explicit CLiveCount(const char16_t* pszClass) : m_pszClass(pszClass) {}
    void Constructed();
    void Destroyed();
    void FinalRelease() const;
    int Get() const { return m_nCount.load(); }

private:
    const char16_t* m_pszClass;
    std::atomic<int> m_nCount{0};
};
