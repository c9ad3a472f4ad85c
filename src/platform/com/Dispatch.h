#pragma once
// IDispatch: calls by member id (DISPID) with VARIANT arguments, and the records of a call.
// Invoke's result variant comes in empty (the callee writes it without clearing it).
// DISPPARAMS holds the arguments last-first: rgvarg[0] is the last argument, rgvarg[cArgs
// - 1] the first. A property put passes its value as the one named argument
// DISPID_PROPERTYPUT (rgvarg[0]).
// Thread: types only; each object says where it may be called.

#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

typedef LONG DISPID;
typedef DISPID MEMBERID;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_NEWENUM = -4;
inline constexpr DISPID DISPID_EVALUATE = -5;
inline constexpr DISPID DISPID_CONSTRUCTOR = -6;
inline constexpr DISPID DISPID_DESTRUCTOR = -7;
inline constexpr DISPID DISPID_COLLECT = -8;

inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

// An error raised by a call (Invoke answers DISP_E_EXCEPTION). The BSTRs belong to the
// caller, who frees them (ClearExcepInfo). A deferred fill-in, when set, completes the
// record on request.
struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IDispatch : IUnknown {
    static constexpr const IID& kIid = IID_IDispatch;
    using TBase = IUnknown;

    virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
};
typedef IDispatch* LPDISPATCH;

// Frees the record's BSTRs and zeroes it.
void ClearExcepInfo(EXCEPINFO* pExcepInfo);

// ---- Calling a dispatch object by name (callers that have no table of ids)
// The member's id, case-insensitively as the object answers; DISP_E_UNKNOWNNAME when none.
HRESULT GetDispatchId(IDispatch* pDispatch, const CWString& strName, DISPID* pDispId);
// Invokes with the arguments in call order (first argument first); they are passed
// last-first as Invoke expects. A property put passes the value as its only argument.
// pResult may be null; pExcepInfo receives a raised error when given.
HRESULT InvokeDispatch(IDispatch* pDispatch, DISPID dispId, WORD wFlags, const VARIANT* pArgs, UINT nArgs,
                       VARIANT* pResult, EXCEPINFO* pExcepInfo = nullptr);
