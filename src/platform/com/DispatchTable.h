#pragma once
// Dispatch objects described by a table of members: each member has a name, a DISPID (its
// place in the table, counting from 1, in the order members were added) and handlers.
// Names are matched case-insensitively. A handler gets the call (CDispatchCall) with its
// arguments in call order, already turned around from the last-first order in which
// Invoke delivers them.
//
// Invoke rules: a method answers DISPATCH_METHOD; a property answers DISPATCH_PROPERTYGET
// (or DISPATCH_METHOD without arguments) and, when it has a put handler,
// DISPATCH_PROPERTYPUT / DISPATCH_PROPERTYPUTREF with its value as the one named argument
// DISPID_PROPERTYPUT. Anything else: DISP_E_MEMBERNOTFOUND; other named arguments:
// DISP_E_NONAMEDARGS (DISP_E_PARAMNOTFOUND when a put lacks its named value).
// Thread: a table is built once, then read from the thread that calls the object.

#include <functional>
#include <memory>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/TypeInfo.h"

class CDispatchCall {
public:
    CDispatchCall(WORD wFlags, const DISPPARAMS& params, UINT nValueArgs, VARIANT* pResult, EXCEPINFO* pExcepInfo,
                  UINT* puArgErr);

    WORD GetFlags() const { return m_wFlags; }
    // The arguments in call order (0 is the first), a property put's value not counted.
    UINT GetArgCount() const { return m_nArgs; }
    const VARIANT& GetArg(UINT i) const;
    // DISP_E_BADPARAMCOUNT unless the call has nMin to nMax arguments.
    HRESULT CheckArgCount(UINT nMin, UINT nMax) const;
    // The argument converted to vt (read through a reference); on failure the caller learns
    // which argument failed.
    HRESULT GetArgAs(UINT i, VARTYPE vt, CVariant& var) const;
    HRESULT GetInt(UINT i, LONG& n) const;
    HRESULT GetString(UINT i, CWString& str) const;
    HRESULT GetBool(UINT i, bool& b) const;

    // A property put's value.
    const VARIANT& GetPutValue() const;

    // Whether the caller asked for a result; SetResult takes the value over (and frees it
    // when nobody asked).
    bool WantsResult() const { return m_pResult != nullptr; }
    void SetResult(VARIANT var);
    // Fills the caller's error record and returns DISP_E_EXCEPTION for the handler to return.
    HRESULT RaiseException(const CWString& strSource, const CWString& strDescription, SCODE scode = E_FAIL);

private:
    UINT ArgSlot(UINT i) const { return m_params.cArgs - 1 - i; }

    const WORD m_wFlags;
    const DISPPARAMS& m_params;
    const UINT m_nArgs;
    VARIANT* m_pResult;
    EXCEPINFO* m_pExcepInfo;
    UINT* m_puArgErr;
};

using FDispatchHandler = std::function<HRESULT(CDispatchCall&)>;

// The checks every member table makes of a call before a member runs: the parameters, and
// for a property put (bPut) its value as the one named argument; bCanPut: the member takes
// puts. S_OK when the member may run.
HRESULT CheckDispatchInvoke(WORD wFlags, const DISPPARAMS& params, bool bCanPut, bool& bPut);

struct SDispatchEntry {
    CWString strName;
    bool bProperty = false;
    FDispatchHandler fnInvoke; // the method, or the property's get
    FDispatchHandler fnPut;    // a property's put; empty for read-only properties
};

class CDispatchTable {
public:
    // The member's DISPID.
    DISPID AddMethod(CWString strName, FDispatchHandler fnCall);
    DISPID AddProperty(CWString strName, FDispatchHandler fnGet, FDispatchHandler fnPut = {});

    // DISPID_UNKNOWN when there is no such member.
    DISPID FindName(std::u16string_view svName) const;
    const SDispatchEntry* Find(DISPID dispid) const;
    std::vector<SDispatchMemberName> GetMemberNames() const;

    // The IDispatch methods of an object answering from this table.
    HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) const;
    HRESULT Invoke(DISPID dispid, WORD wFlags, DISPPARAMS* pParams, VARIANT* pResult, EXCEPINFO* pExcepInfo,
                   UINT* puArgErr) const;

private:
    std::vector<SDispatchEntry> m_aEntries;
};

// A plain dispatch object over a table. It also answers its dispatch interface's own id
// when one is given, and offers the type information when given.
// Thread: the thread that calls it (the table's handlers decide).
class CTableDispatch : public CComObject<IDispatch> {
public:
    explicit CTableDispatch(std::shared_ptr<const CDispatchTable> spTable, const IID& iidDispatch = IID_NULL,
                            CComPtr<ITypeInfo> spTypeInfo = nullptr);

    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

protected:
    void* QueryExtraInterface(REFIID riid) override;

private:
    const std::shared_ptr<const CDispatchTable> m_spTable;
    const IID m_iidDispatch;
    const CComPtr<ITypeInfo> m_spTypeInfo;
};
