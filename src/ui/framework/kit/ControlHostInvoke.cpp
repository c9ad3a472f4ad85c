// AxHost's typed dispatch calls: arguments described by a string of VARTYPE bytes.

#include <cstring>
#include <vector>

#include "ui/framework/kit/ControlHost.h"

namespace {

// Marks a by-reference argument in a type byte, because VT_BYREF itself (0x4000) does not fit in
// one. For example 0x4B is this bit plus VT_BOOL (0x0B), and AxTakeArgument turns it into the
// VARIANT type 0x400B.
constexpr BYTE kAxInvokeByRefBit = 0x40;

// The BSTRs made for the arguments, freed however the call ends.
class CAxInvokeArgs {
public:
    explicit CAxInvokeArgs(size_t nCount) : m_aArgs(nCount)
    {
        for (auto& var : m_aArgs)
            VariantInit(&var);
    }
    // Only the strings made here are freed. The variants are not cleared: they may hold the
    // caller's object pointers or a plain copy of the caller's VARIANT, and clearing them would
    // release what the caller still owns.
    ~CAxInvokeArgs()
    {
        for (BSTR bstr : m_aOwned)
            SysFreeString(bstr);
    }
    // A copy would free the same BSTRs a second time.
    CAxInvokeArgs(const CAxInvokeArgs&) = delete;
    CAxInvokeArgs& operator=(const CAxInvokeArgs&) = delete;

    VARIANT& operator[](size_t i) { return m_aArgs[i]; }
    VARIANT* Data() { return m_aArgs.empty() ? nullptr : m_aArgs.data(); }
    void Own(BSTR bstr) { m_aOwned.push_back(bstr); }

private:
    std::vector<VARIANT> m_aArgs;
    std::vector<BSTR> m_aOwned;
};

// Reads one argument of the type byte into var.
void AxTakeArgument(BYTE nTypeByte, VARIANT& var, va_list& args, CAxInvokeArgs& owner)
{
    // The list comes by reference so that each call goes on where the previous one stopped; the
    // type bytes must therefore match the passed arguments exactly in order and size.
    const bool bByRef = (nTypeByte & kAxInvokeByRefBit) != 0;
    const auto vtBase = static_cast<VARTYPE>(nTypeByte & ~kAxInvokeByRefBit);
    var.vt = static_cast<VARTYPE>(vtBase | (bByRef ? VT_BYREF : 0));
    if (bByRef) {
        void* p = va_arg(args, void*);
        if (vtBase == VT_BOOL && p) {
            // A BOOL given by reference becomes a VARIANT_BOOL in place.
            auto* pBool = static_cast<BOOL*>(p);
            // The value is read before the whole BOOL is zeroed, as both share the same memory.
            // VARIANT_TRUE then fills only two of the four bytes, so on a little-endian machine
            // TRUE becomes 0x0000FFFF, and a VARIANT_FALSE written by the control reads back as a
            // BOOL of 0.
            const BOOL bValue = *pBool;
            *pBool = 0;
            *static_cast<VARIANT_BOOL*>(p) = bValue ? VARIANT_TRUE : VARIANT_FALSE;
        }
        var.byref = p;
        return;
    }
    switch (vtBase) {
    case VT_I2:
        // Small integers reach a variadic function promoted to int, and float promoted to double,
        // so the promoted type is read and then narrowed.
        var.iVal = static_cast<SHORT>(va_arg(args, int));
        return;
    case VT_BOOL:
        var.boolVal = va_arg(args, int) ? VARIANT_TRUE : VARIANT_FALSE;
        return;
    case VT_I1:
    case VT_UI1:
        var.bVal = static_cast<BYTE>(va_arg(args, int));
        return;
    case VT_I4:
    case VT_ERROR:
        var.lVal = static_cast<LONG>(va_arg(args, int));
        return;
    case VT_R4:
        var.fltVal = static_cast<FLOAT>(va_arg(args, double));
        return;
    case VT_R8:
        var.dblVal = va_arg(args, double);
        return;
    case VT_DATE:
        var.date = va_arg(args, double);
        return;
    case VT_CY:
        var.cyVal = va_arg(args, CY);
        return;
    case VT_I8:
    case VT_UI8:
        var.llVal = va_arg(args, LONGLONG);
        return;
    case VT_BSTR: {
        const auto* psz = va_arg(args, const OLECHAR*);
        var.bstrVal = SysAllocString(psz);
        // A null string stays a null BSTR and is no error; only a failed allocation for a real
        // string throws.
        if (psz && !var.bstrVal)
            throw CAxHostError(E_OUTOFMEMORY, CWString());
        owner.Own(var.bstrVal);
        return;
    }
    case VT_VARIANT: {
        // The caller's value as it is; the caller keeps what it holds.
        const auto* pVar = va_arg(args, const VARIANT*);
        // The assignment also replaces the VT_VARIANT set above with the value's own type, and a
        // null pointer gives VT_EMPTY. The copy is shallow, which is why the argument holder must
        // not clear it.
        if (pVar)
            var = *pVar;
        else
            VariantInit(&var);
        return;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN:
        var.punkVal = static_cast<IUnknown*>(va_arg(args, void*));
        return;
    default:
        throw CAxHostError(DISP_E_BADVARTYPE, CWString());
    }
}

// Relies on InvokeHelperV having converted the result to vtRet, so the union member read here is
// the valid one. pvRet is written without releasing what it held before.
void AxStoreResult(AxHost& host, VARTYPE vtRet, CVariant& result, void* pvRet)
{
    switch (vtRet) {
    case VT_I1:
    case VT_UI1:
        *static_cast<BYTE*>(pvRet) = result.bVal;
        break;
    case VT_I2:
        *static_cast<SHORT*>(pvRet) = result.iVal;
        break;
    case VT_I4:
    case VT_ERROR:
        *static_cast<LONG*>(pvRet) = result.lVal;
        break;
    case VT_R4:
        *static_cast<FLOAT*>(pvRet) = result.fltVal;
        break;
    case VT_R8:
        *static_cast<DOUBLE*>(pvRet) = result.dblVal;
        break;
    case VT_DATE:
        *static_cast<DATE*>(pvRet) = result.date;
        break;
    case VT_CY:
        *static_cast<CY*>(pvRet) = result.cyVal;
        break;
    case VT_I8:
    case VT_UI8:
        *static_cast<LONGLONG*>(pvRet) = result.llVal;
        break;
    case VT_BSTR:
        host.StringFromBSTR(result.bstrVal, *static_cast<CWString*>(pvRet));
        break;
    // VARIANT_TRUE is -1, so the value is normalized to 1 rather than copied.
    case VT_BOOL:
        *static_cast<BOOL*>(pvRet) = result.boolVal != VARIANT_FALSE ? 1 : 0;
        break;
    case VT_VARIANT:
        *static_cast<VARIANT*>(pvRet) = result.Detach();
        break;
    case VT_DISPATCH:
    // Detach keeps the result's destructor from releasing the object; the reference passes to the
    // caller, who must release it.
    case VT_UNKNOWN: {
        VARIANT var = result.Detach();
        *static_cast<IUnknown**>(pvRet) = var.punkVal;
        break;
    }
    default:
        break;
    }
}

} // namespace

void AxHost::InvokeHelper(DISPID dispid, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...)
{
    // The list has to be ended on both ways out, as InvokeHelperV reports failures by throwing.
    va_list args;
    va_start(args, pbParamInfo);
    try {
        InvokeHelperV(dispid, wFlags, vtRet, pvRet, pbParamInfo, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void AxHost::InvokeHelperV(DISPID dispid, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                           va_list args)
{
    // The dispatch interface is asked for at the first call and kept for later ones.
    if (!m_spDispatch && m_spControl)
        m_spDispatch = ComQuery<IDispatch>(m_spControl.Get());
    if (!m_spDispatch)
        return;
    const size_t nArgs = pbParamInfo ? std::strlen(reinterpret_cast<const char*>(pbParamInfo)) : 0;
    // Holds the argument strings until after Invoke, and frees them also when reading an argument
    // or the call itself throws.
    CAxInvokeArgs aArgs(nArgs);
    va_list argsCopy;
    // Reading from a copy leaves the caller's list where it was and gives AxTakeArgument a real
    // va_list to advance. With three arguments, the first one read lands in slot 2 and the last in
    // slot 0.
    va_copy(argsCopy, args);
    try {
        // Invoke takes the last argument first.
        for (size_t i = 0; i < nArgs; ++i)
            AxTakeArgument(pbParamInfo[i], aArgs[nArgs - 1 - i], argsCopy, aArgs);
    } catch (...) {
        va_end(argsCopy);
        throw;
    }
    va_end(argsCopy);

    DISPID dispidPut = DISPID_PROPERTYPUT;
    DISPPARAMS params{aArgs.Data(), nullptr, static_cast<UINT>(nArgs), 0};
    // Automation wants the new value of a property named DISPID_PROPERTYPUT. The one name applies
    // to slot 0, which is the last argument passed, so any index arguments come before the value.
    if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &dispidPut;
        params.cNamedArgs = 1;
    }
    CVariant result;
    EXCEPINFO info{};
    UINT nArgError = 0;
    const HRESULT hr = m_spDispatch->Invoke(dispid, IID_NULL, 0, wFlags, &params, vtRet != VT_EMPTY ? &result : nullptr,
                                            &info, &nArgError);
    if (hr == DISP_E_EXCEPTION) {
        // A server may put off filling in the error details; they must be fetched before the code
        // and the text are read.
        if (info.pfnDeferredFillIn)
            info.pfnDeferredFillIn(&info);
        const HRESULT hrRaised = info.scode ? info.scode : E_FAIL;
        // The text is taken out before ClearExcepInfo lets go of the strings in the structure.
        const CWString strDescription = StringFromBstr(info.bstrDescription);
        ClearExcepInfo(&info);
        throw CAxHostError(hrRaised, strDescription);
    }
    ClearExcepInfo(&info);
    if (FAILED(hr))
        throw CAxHostError(hr, CWString());
    if (vtRet == VT_EMPTY || !pvRet)
        return;
    if (vtRet != VT_VARIANT) {
        // Converts in place, so a control that answers VT_I2 5 to a VT_I4 request ends up with 5
        // in lVal. A VT_VARIANT request skips this and keeps whatever type the control chose.
        const HRESULT hrChange = VariantChangeType(&result, &result, 0, vtRet);
        if (FAILED(hrChange))
            throw CAxHostError(hrChange, CWString());
    }
    AxStoreResult(*this, vtRet, result, pvRet);
}
