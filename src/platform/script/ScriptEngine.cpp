#include "platform/script/ScriptEngine.h"

#include <duktape.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/base/Time.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/TypeInfo.h"
#include "platform/com/Variant.h"

namespace {

// A local symbol that no script can make: through it the proxy of a dispatch object gives
// its object to our conversions.
constexpr const char kDispatchSymbol[] = "\x81HvDispatch\xFFhv";
constexpr const char kTargetDispatch[] = DUK_HIDDEN_SYMBOL("dispatch");
constexpr const char kFunctionOwner[] = DUK_HIDDEN_SYMBOL("owner");
constexpr const char kFunctionDispId[] = DUK_HIDDEN_SYMBOL("dispid");
constexpr const char kStashHandler[] = "dispatchHandler";
constexpr const char kStashDefineMember[] = "defineMember";

// Defines a global that reads and writes one member of an object.
constexpr const char kDefineMemberCode[] =
    "(function (g) { return function (obj, name) { Object.defineProperty(g, name, {"
    "get: function () { return obj[name]; }, set: function (v) { obj[name] = v; },"
    "configurable: true, enumerable: false }); }; })(this)";

CWString FromDuk(duk_context* ctx, duk_idx_t idx)
{
    duk_size_t nBytes = 0;
    const char* pBytes = duk_safe_to_lstring(ctx, idx, &nBytes);
    CWString str;
    str.SetFromUtf8(pBytes, static_cast<int>(nBytes));
    return str;
}

void PushString(duk_context* ctx, const CWString& str)
{
    const std::string strBytes = str.ToUtf8Buffer();
    duk_push_lstring(ctx, strBytes.data(), strBytes.size());
}

[[noreturn]] void ThrowComError(duk_context* ctx, HRESULT hr, const CWString& strDescription)
{
    const std::string strText =
        strDescription.IsEmpty()
            ? CWString::FormatNew(u"Object call failed (0x%08X)", static_cast<unsigned>(hr)).ToUtf8()
            : strDescription.ToUtf8();
    duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", strText.c_str());
    duk_push_int(ctx, hr);
    duk_put_prop_string(ctx, -2, "number");
    (void)duk_throw(ctx);
    std::abort(); // duk_throw does not return
}

// A failed object call: an error the object raised keeps its own code and description.
[[noreturn]] void ThrowInvokeError(duk_context* ctx, HRESULT hr, EXCEPINFO& excep)
{
    const CWString strDescription = StringFromBstr(excep.bstrDescription);
    if (hr == DISP_E_EXCEPTION && FAILED(excep.scode))
        hr = excep.scode;
    ClearExcepInfo(&excep);
    ThrowComError(ctx, hr, strDescription);
}

void PushVariant(duk_context* ctx, const VARIANT& var);
CVariant ToVariant(duk_context* ctx, duk_idx_t idx);

// ---- Dispatch objects as script objects

IDispatch* GetProxyDispatch(duk_context* ctx, duk_idx_t idx)
{
    if (!duk_is_object(ctx, idx) || duk_is_function(ctx, idx))
        return nullptr;
    duk_get_prop_string(ctx, idx, kDispatchSymbol);
    IDispatch* pDispatch = duk_is_pointer(ctx, -1) ? static_cast<IDispatch*>(duk_get_pointer(ctx, -1)) : nullptr;
    duk_pop(ctx);
    return pDispatch;
}

IDispatch* GetTargetDispatch(duk_context* ctx, duk_idx_t idx)
{
    duk_get_prop_string(ctx, idx, kTargetDispatch);
    auto* pDispatch = static_cast<IDispatch*>(duk_get_pointer(ctx, -1));
    duk_pop(ctx);
    return pDispatch;
}

duk_ret_t FinalizeTarget(duk_context* ctx)
{
    if (IDispatch* pDispatch = GetTargetDispatch(ctx, 0)) {
        duk_push_pointer(ctx, nullptr);
        duk_put_prop_string(ctx, 0, kTargetDispatch);
        pDispatch->Release();
    }
    return 0;
}

duk_ret_t CallMember(duk_context* ctx)
{
    const duk_idx_t nArgs = duk_get_top(ctx);
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1, kFunctionOwner);
    IDispatch* pDispatch = GetTargetDispatch(ctx, -1);
    duk_get_prop_string(ctx, -2, kFunctionDispId);
    const auto dispid = static_cast<DISPID>(duk_get_int(ctx, -1));
    duk_pop_3(ctx);
    if (!pDispatch)
        ThrowComError(ctx, E_UNEXPECTED, CWString(u"The object is gone"));

    std::vector<CVariant> aArgs;
    aArgs.reserve(static_cast<size_t>(nArgs));
    for (duk_idx_t i = 0; i < nArgs; ++i)
        aArgs.push_back(ToVariant(ctx, i));
    CVariant result;
    EXCEPINFO excep{};
    const HRESULT hr = InvokeDispatch(pDispatch, dispid, DISPATCH_METHOD, aArgs.data(), static_cast<UINT>(aArgs.size()),
                                      &result, &excep);
    if (FAILED(hr))
        ThrowInvokeError(ctx, hr, excep);
    PushVariant(ctx, result);
    return 1;
}

bool LookUpMember(duk_context* ctx, IDispatch* pDispatch, duk_idx_t idxKey, DISPID& dispid)
{
    if (!pDispatch || !duk_is_string(ctx, idxKey) || duk_is_symbol(ctx, idxKey))
        return false;
    return SUCCEEDED(GetDispatchId(pDispatch, FromDuk(ctx, idxKey), &dispid));
}

// get(target, key, receiver)
duk_ret_t ProxyGet(duk_context* ctx)
{
    IDispatch* pDispatch = GetTargetDispatch(ctx, 0);
    if (duk_is_symbol(ctx, 1)) {
        const char* pszKey = duk_get_string(ctx, 1);
        if (pszKey && std::strcmp(pszKey, kDispatchSymbol) == 0) {
            duk_push_pointer(ctx, pDispatch);
            return 1;
        }
        return 0;
    }
    DISPID dispid = DISPID_UNKNOWN;
    if (!LookUpMember(ctx, pDispatch, 1, dispid))
        return 0;
    CVariant value;
    EXCEPINFO excep{};
    const HRESULT hr = InvokeDispatch(pDispatch, dispid, DISPATCH_PROPERTYGET, nullptr, 0, &value, &excep);
    if (SUCCEEDED(hr)) {
        PushVariant(ctx, value);
        return 1;
    }
    if (hr != DISP_E_MEMBERNOTFOUND && hr != DISP_E_BADPARAMCOUNT && hr != DISP_E_PARAMNOTFOUND)
        ThrowInvokeError(ctx, hr, excep);
    // Not a property: a method, called through a function that keeps the object alive.
    duk_push_c_function(ctx, CallMember, DUK_VARARGS);
    duk_dup(ctx, 0);
    duk_put_prop_string(ctx, -2, kFunctionOwner);
    duk_push_int(ctx, dispid);
    duk_put_prop_string(ctx, -2, kFunctionDispId);
    return 1;
}

// set(target, key, value, receiver)
duk_ret_t ProxySet(duk_context* ctx)
{
    IDispatch* pDispatch = GetTargetDispatch(ctx, 0);
    DISPID dispid = DISPID_UNKNOWN;
    if (!LookUpMember(ctx, pDispatch, 1, dispid))
        ThrowComError(ctx, DISP_E_UNKNOWNNAME, CWString(u"The object has no member ") + FromDuk(ctx, 1));
    const CVariant value = ToVariant(ctx, 2);
    EXCEPINFO excep{};
    const HRESULT hr = InvokeDispatch(pDispatch, dispid, DISPATCH_PROPERTYPUT, &value, 1, nullptr, &excep);
    if (FAILED(hr))
        ThrowInvokeError(ctx, hr, excep);
    duk_push_true(ctx);
    return 1;
}

// has(target, key)
duk_ret_t ProxyHas(duk_context* ctx)
{
    DISPID dispid = DISPID_UNKNOWN;
    duk_push_boolean(ctx, LookUpMember(ctx, GetTargetDispatch(ctx, 0), 1, dispid));
    return 1;
}

void PushDispatchHandler(duk_context* ctx)
{
    duk_push_object(ctx);
    duk_push_c_function(ctx, ProxyGet, 3);
    duk_put_prop_string(ctx, -2, "get");
    duk_push_c_function(ctx, ProxySet, 4);
    duk_put_prop_string(ctx, -2, "set");
    duk_push_c_function(ctx, ProxyHas, 2);
    duk_put_prop_string(ctx, -2, "has");
}

void PushDispatch(duk_context* ctx, IDispatch* pDispatch)
{
    if (!pDispatch) {
        duk_push_null(ctx);
        return;
    }
    duk_push_object(ctx);
    pDispatch->AddRef();
    duk_push_pointer(ctx, pDispatch);
    duk_put_prop_string(ctx, -2, kTargetDispatch);
    duk_push_c_function(ctx, FinalizeTarget, 2);
    duk_set_finalizer(ctx, -2);
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, kStashHandler);
    duk_remove(ctx, -2);
    duk_push_proxy(ctx, 0);
}

// ---- Values

void PushSafeArray(duk_context* ctx, SAFEARRAY* psa)
{
    VARTYPE vt = VT_EMPTY;
    LONG nLow = 0;
    LONG nHigh = -1;
    duk_push_array(ctx);
    if (!psa || SafeArrayGetDim(psa) != 1 || FAILED(SafeArrayGetVartype(psa, &vt)) ||
        FAILED(SafeArrayGetLBound(psa, 1, &nLow)) || FAILED(SafeArrayGetUBound(psa, 1, &nHigh)))
        return;
    for (LONG i = nLow; i <= nHigh; ++i) {
        CVariant element;
        if (vt == VT_VARIANT) {
            (void)SafeArrayGetElement(psa, &i, &element);
        } else {
            void* pData = nullptr;
            if (FAILED(SafeArrayPtrOfIndex(psa, &i, &pData)))
                break;
            VARIANT ref{};
            ref.vt = static_cast<VARTYPE>(vt | VT_BYREF);
            ref.byref = pData;
            (void)VariantCopyInd(&element, &ref);
        }
        PushVariant(ctx, element);
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i - nLow));
    }
}

void PushVariant(duk_context* ctx, const VARIANT& var)
{
    if (var.vt & VT_BYREF) {
        CVariant direct;
        if (FAILED(VariantCopyInd(&direct, &var)))
            duk_push_undefined(ctx);
        else
            PushVariant(ctx, direct);
        return;
    }
    if (var.vt & VT_ARRAY) {
        PushSafeArray(ctx, var.parray);
        return;
    }
    switch (var.vt) {
    case VT_NULL:
        duk_push_null(ctx);
        return;
    case VT_BOOL:
        duk_push_boolean(ctx, var.boolVal != VARIANT_FALSE);
        return;
    case VT_BSTR:
        PushString(ctx, StringFromBstr(var.bstrVal));
        return;
    case VT_DISPATCH:
        PushDispatch(ctx, var.pdispVal);
        return;
    case VT_UNKNOWN: {
        PushDispatch(ctx, ComQuery<IDispatch>(var.punkVal).Get());
        return;
    }
    case VT_EMPTY:
    case VT_ERROR:
        duk_push_undefined(ctx);
        return;
    default:
        break;
    }
    CVariant number;
    if (SUCCEEDED(VariantChangeType(&number, &var, 0, VT_R8)))
        duk_push_number(ctx, number.dblVal);
    else
        duk_push_undefined(ctx);
}

CVariant ToVariant(duk_context* ctx, duk_idx_t idx)
{
    CVariant var;
    switch (duk_get_type(ctx, idx)) {
    case DUK_TYPE_NULL:
        var.vt = VT_NULL;
        break;
    case DUK_TYPE_BOOLEAN:
        var.vt = VT_BOOL;
        var.boolVal = duk_get_boolean(ctx, idx) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case DUK_TYPE_NUMBER: {
        const double d = duk_get_number(ctx, idx);
        const bool bWhole = std::trunc(d) == d && d >= std::numeric_limits<LONG>::min() &&
                            d <= std::numeric_limits<LONG>::max() && !(d == 0 && std::signbit(d));
        if (bWhole) {
            var.vt = VT_I4;
            var.lVal = static_cast<LONG>(d);
        } else {
            var.vt = VT_R8;
            var.dblVal = d;
        }
        break;
    }
    case DUK_TYPE_STRING:
        var.vt = VT_BSTR;
        var.bstrVal = SysAllocString(FromDuk(ctx, idx).GetString());
        break;
    case DUK_TYPE_OBJECT:
        if (IDispatch* pDispatch = GetProxyDispatch(ctx, idx)) {
            pDispatch->AddRef();
            var.vt = VT_DISPATCH;
            var.pdispVal = pDispatch;
        }
        break;
    default:
        break;
    }
    return var;
}

// What bounds one entry into the script: the heap's size, a deadline and a step budget. It
// is the heap's user data, so the allocator and the interpreter's check point reach it.
class CRunBudget {
public:
    explicit CRunBudget(const SScriptLimits& limits) : m_limits(limits) {}

    const SScriptLimits& GetLimits() const { return m_limits; }
    void StartRun()
    {
        m_nDeadline = GetTickCount64() + m_limits.dwMaxRunMilliseconds;
        m_nCheckPoints = 0;
        m_bStopped = false;
        m_bOutOfMemory = false;
    }
    bool IsStopped() const { return m_bStopped; }
    bool IsOutOfMemory() const { return m_bOutOfMemory; }
    void SetRunning(bool bRunning) { m_bRunning = bRunning; }

    // Once stopped, every check answers yes until the run has unwound, so no catch block of
    // the script can carry on.
    bool IsOverTime()
    {
        if (!m_bStopped && m_bRunning)
            m_bStopped = ++m_nCheckPoints > m_limits.nMaxCheckPoints || GetTickCount64() >= m_nDeadline;
        return m_bStopped;
    }

    static void* Alloc(void* pUser, duk_size_t nSize) { return Realloc(pUser, nullptr, nSize); }
    static void* Realloc(void* pUser, void* p, duk_size_t nSize);
    static void Free(void* pUser, void* p);

private:
    struct SAllocHeader {
        alignas(std::max_align_t) size_t nSize;
    };

    const SScriptLimits m_limits;
    size_t m_nHeapBytes = 0;
    ULONGLONG m_nDeadline = 0;
    int m_nCheckPoints = 0;
    bool m_bRunning = false;
    bool m_bStopped = false;
    bool m_bOutOfMemory = false;
};

void* CRunBudget::Realloc(void* pUser, void* p, duk_size_t nSize)
{
    auto* pThis = static_cast<CRunBudget*>(pUser);
    SAllocHeader* pOld = p ? static_cast<SAllocHeader*>(p) - 1 : nullptr;
    const size_t nOldSize = pOld ? pOld->nSize : 0;
    if (nSize == 0) {
        Free(pUser, p);
        return nullptr;
    }
    const size_t nMax = pThis->m_limits.nMaxHeapBytes;
    if (nSize > nMax || pThis->m_nHeapBytes - nOldSize + nSize > nMax) {
        pThis->m_bOutOfMemory = true;
        return nullptr;
    }
    auto* pNew = static_cast<SAllocHeader*>(std::realloc(pOld, sizeof(SAllocHeader) + nSize));
    if (!pNew) {
        pThis->m_bOutOfMemory = true;
        return nullptr;
    }
    pNew->nSize = nSize;
    pThis->m_nHeapBytes = pThis->m_nHeapBytes - nOldSize + nSize;
    return pNew + 1;
}

void CRunBudget::Free(void* pUser, void* p)
{
    if (!p)
        return;
    SAllocHeader* pHeader = static_cast<SAllocHeader*>(p) - 1;
    static_cast<CRunBudget*>(pUser)->m_nHeapBytes -= pHeader->nSize;
    std::free(pHeader);
}

void FatalScriptError(void* pUser, const char* pszMessage)
{
    (void)pUser;
    // Only reached for an error outside every protected call, which our entries never leave.
    std::fprintf(stderr, "Script engine fatal error: %s\n", pszMessage ? pszMessage : "");
    std::abort();
}

} // namespace

duk_bool_t HvScriptTimeoutCheck(void* pUserData)
{
    return static_cast<CRunBudget*>(pUserData)->IsOverTime() ? 1 : 0;
}

class CScriptEngine::CImpl {
public:
    explicit CImpl(const SScriptLimits& limits) : m_budget(limits) {}
    ~CImpl() { DestroyHeap(); }

    HRESULT AddObject(const CWString& strName, IDispatch* pObject, bool bAddMembers);
    HRESULT AddCode(const CWString& strCode);
    HRESULT Run(const CWString& strName, const VARIANT* pArgs, UINT nArgs, VARIANT* pResult);
    void DestroyHeap();
    // Forgets everything now, or when the script that is running has returned.
    void Reset();

    const SScriptError& GetLastError() const { return m_lastError; }
    bool IsRunning() const { return m_nDepth > 0; }

private:
    using FBody = duk_ret_t (*)(duk_context*, void*);

    bool EnsureHeap();
    // Runs the body in a protected call under the limits; fills the last error on failure.
    HRESULT Enter(FBody fnBody, void* pData, HRESULT hrNotFound = S_OK);
    void ReadError(HRESULT hrDefault);

    CRunBudget m_budget;
    duk_context* m_ctx = nullptr;
    int m_nDepth = 0;
    bool m_bResetPending = false;
    SScriptError m_lastError;
};

bool CScriptEngine::CImpl::EnsureHeap()
{
    if (m_ctx)
        return true;
    m_ctx = duk_create_heap(CRunBudget::Alloc, CRunBudget::Realloc, CRunBudget::Free, &m_budget, FatalScriptError);
    if (!m_ctx)
        return false;
    const HRESULT hr = Enter(
        [](duk_context* ctx, void*) -> duk_ret_t {
            duk_push_heap_stash(ctx);
            PushDispatchHandler(ctx);
            duk_put_prop_string(ctx, -2, kStashHandler);
            duk_eval_string(ctx, kDefineMemberCode);
            duk_put_prop_string(ctx, -2, kStashDefineMember);
            duk_pop(ctx);
            return 0;
        },
        nullptr);
    if (FAILED(hr))
        DestroyHeap();
    return m_ctx != nullptr;
}

void CScriptEngine::CImpl::DestroyHeap()
{
    if (m_ctx) {
        duk_destroy_heap(m_ctx); // runs the finalizers, which release the objects
        m_ctx = nullptr;
    }
}

HRESULT CScriptEngine::CImpl::Enter(FBody fnBody, void* pData, HRESULT hrNotFound)
{
    if (m_nDepth == 0)
        m_budget.StartRun();
    ++m_nDepth;
    m_budget.SetRunning(true);
    const duk_idx_t nTop = duk_get_top(m_ctx);
    const duk_int_t rc = duk_safe_call(m_ctx, fnBody, pData, 0, 1);
    HRESULT hr = S_OK;
    if (rc != DUK_EXEC_SUCCESS) {
        ReadError(DISP_E_EXCEPTION);
        hr = m_lastError.hr;
    } else if (hrNotFound != S_OK && duk_is_boolean(m_ctx, -1) && !duk_get_boolean(m_ctx, -1)) {
        hr = hrNotFound;
        m_lastError = SScriptError{hr, CWString(), CWString()};
    }
    duk_set_top(m_ctx, nTop);
    --m_nDepth;
    m_budget.SetRunning(m_nDepth > 0);
    if (m_nDepth == 0 && m_bResetPending)
        Reset();
    return hr;
}

void CScriptEngine::CImpl::ReadError(HRESULT hrDefault)
{
    SScriptError error{hrDefault, CWString(u"ECMAScript runtime error"), CWString()};
    const SScriptLimits& limits = m_budget.GetLimits();
    if (m_budget.IsStopped()) {
        error.hr = kScriptTimedOut;
        error.strDescription = CWString::FormatNew(u"The script ran longer than %u ms and was stopped",
                                                   static_cast<unsigned>(limits.dwMaxRunMilliseconds));
    } else if (m_budget.IsOutOfMemory()) {
        error.hr = E_OUTOFMEMORY;
        error.strDescription = CWString::FormatNew(u"The script needed more than %u MB of memory and was stopped",
                                                   static_cast<unsigned>(limits.nMaxHeapBytes >> 20));
    } else if (duk_is_error(m_ctx, -1)) {
        if (duk_get_error_code(m_ctx, -1) == DUK_ERR_SYNTAX_ERROR)
            error.strSource = u"ECMAScript compilation error";
        duk_get_prop_string(m_ctx, -1, "number");
        if (duk_is_number(m_ctx, -1))
            error.hr = static_cast<HRESULT>(static_cast<LONG>(duk_get_number(m_ctx, -1)));
        duk_pop(m_ctx);
        duk_get_prop_string(m_ctx, -1, "message");
        error.strDescription = FromDuk(m_ctx, -1);
        duk_pop(m_ctx);
        duk_get_prop_string(m_ctx, -1, "lineNumber");
        if (duk_is_number(m_ctx, -1) && duk_get_int(m_ctx, -1) > 0)
            error.strDescription += CWString::FormatNew(u" (line %d)", duk_get_int(m_ctx, -1));
        duk_pop(m_ctx);
    } else {
        error.strDescription = FromDuk(m_ctx, -1);
    }
    m_lastError = std::move(error);
}

void CScriptEngine::CImpl::Reset()
{
    // The heap cannot go while its script is on the stack (a nested message loop may unload
    // the skin from inside a call): it goes when that script returns.
    m_bResetPending = m_nDepth > 0;
    if (!m_bResetPending)
        DestroyHeap();
}

HRESULT CScriptEngine::CImpl::AddObject(const CWString& strName, IDispatch* pObject, bool bAddMembers)
{
    if (!pObject)
        return E_POINTER;
    if (!EnsureHeap())
        return E_OUTOFMEMORY;
    struct SData {
        const CWString* pName;
        IDispatch* pObject;
        std::vector<CWString> aMembers;
    } data{&strName, pObject, {}};
    if (bAddMembers) {
        // The members the object's type information names (our objects number them 1, 2, ...).
        CComPtr<ITypeInfo> spTypeInfo;
        TYPEATTR* pAttr = nullptr;
        (void)pObject->GetTypeInfo(0, 0, ComOut(spTypeInfo));
        if (spTypeInfo && SUCCEEDED(spTypeInfo->GetTypeAttr(&pAttr))) {
            const int nCount = pAttr->cFuncs + pAttr->cVars;
            spTypeInfo->ReleaseTypeAttr(pAttr);
            for (MEMBERID id = 1; id <= nCount; ++id) {
                BSTR bstrName = nullptr;
                UINT nNames = 0;
                if (SUCCEEDED(spTypeInfo->GetNames(id, &bstrName, 1, &nNames)) && nNames == 1)
                    data.aMembers.push_back(AdoptBstr(bstrName));
            }
        }
    }
    return Enter(
        [](duk_context* ctx, void* pUser) -> duk_ret_t {
            auto& data = *static_cast<SData*>(pUser);
            duk_push_global_object(ctx);
            PushDispatch(ctx, data.pObject);
            PushString(ctx, *data.pName);
            duk_dup(ctx, -2);
            duk_put_prop(ctx, -4);
            duk_push_heap_stash(ctx);
            for (const CWString& strMember : data.aMembers) {
                duk_get_prop_string(ctx, -1, kStashDefineMember);
                duk_dup(ctx, -3);
                PushString(ctx, strMember);
                duk_call(ctx, 2);
                duk_pop(ctx);
            }
            return 0;
        },
        &data);
}

HRESULT CScriptEngine::CImpl::AddCode(const CWString& strCode)
{
    if (!EnsureHeap())
        return E_OUTOFMEMORY;
    const std::string strBytes = strCode.ToUtf8Buffer();
    return Enter(
        [](duk_context* ctx, void* pUser) -> duk_ret_t {
            const auto& strBytes = *static_cast<const std::string*>(pUser);
            duk_push_string(ctx, "skin script");
            duk_compile_lstring_filename(ctx, 0, strBytes.data(), strBytes.size());
            duk_call(ctx, 0);
            return 0;
        },
        const_cast<std::string*>(&strBytes));
}

HRESULT CScriptEngine::CImpl::Run(const CWString& strName, const VARIANT* pArgs, UINT nArgs, VARIANT* pResult)
{
    if (pResult)
        VariantInit(pResult);
    if (!m_ctx) {
        m_lastError = SScriptError{E_UNEXPECTED, CWString(), CWString(u"No script code was added")};
        return E_UNEXPECTED;
    }
    struct SData {
        const CWString* pName;
        const VARIANT* pArgs;
        UINT nArgs;
        VARIANT* pResult;
    } data{&strName, pArgs, nArgs, pResult};
    return Enter(
        [](duk_context* ctx, void* pUser) -> duk_ret_t {
            auto& data = *static_cast<SData*>(pUser);
            duk_push_global_object(ctx);
            PushString(ctx, *data.pName);
            duk_get_prop(ctx, -2);
            if (!duk_is_function(ctx, -1)) {
                duk_push_false(ctx);
                return 1;
            }
            for (UINT i = 0; i < data.nArgs; ++i)
                PushVariant(ctx, data.pArgs[i]);
            duk_call(ctx, static_cast<duk_idx_t>(data.nArgs));
            if (data.pResult)
                *data.pResult = ToVariant(ctx, -1).Detach();
            duk_push_true(ctx);
            return 1;
        },
        &data, DISP_E_UNKNOWNNAME);
}

// ---- CScriptEngine

CScriptEngine::CScriptEngine(const SScriptLimits& limits) : m_spImpl(std::make_unique<CImpl>(limits))
{
}

CScriptEngine::~CScriptEngine() = default;

HRESULT CScriptEngine::AddObject(const CWString& strName, IDispatch* pObject, bool bAddMembers)
{
    return m_spImpl->AddObject(strName, pObject, bAddMembers);
}

HRESULT CScriptEngine::AddCode(const CWString& strCode)
{
    return m_spImpl->AddCode(strCode);
}

HRESULT CScriptEngine::Run(const CWString& strName, const VARIANT* pArgs, UINT nArgs, VARIANT* pResult)
{
    return m_spImpl->Run(strName, pArgs, nArgs, pResult);
}

void CScriptEngine::Reset()
{
    m_spImpl->Reset();
}

bool CScriptEngine::IsRunning() const
{
    return m_spImpl->IsRunning();
}

const SScriptError& CScriptEngine::GetLastError() const
{
    return m_spImpl->GetLastError();
}
