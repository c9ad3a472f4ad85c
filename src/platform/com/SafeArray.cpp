/*
 * Builds and manages arrays whose elements may be plain numbers or owned strings, objects and
 * variants. Creation allocates a header block and a separate zeroed data block, and records
 * feature flags derived from the element type. Those flags then steer how the two element helpers
 * copy and clear, which get, put, copy and destroy rely on. Get and put find their element through
 * SafeArrayPtrOfIndex, which checks the bounds. The lock count holds off destruction but does not
 * stop reads or writes.
 */
#include "platform/com/SafeArray.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/com/Dispatch.h"

namespace {

// The element type is kept in front of the array, where SafeArrayGetVartype finds it.
struct SSafeArrayBlock {
    VARTYPE vt;
    SAFEARRAY array;
};

constexpr size_t kSafeArrayMaxBytes = size_t(1) << 30;

// Steps back from the SAFEARRAY to the block around it, so it is valid only for arrays made by
// SafeArrayCreate. The offset includes padding: with 8-byte pointers the array starts at byte 8,
// not right after the 2-byte type.
SSafeArrayBlock* SafeArrayBlockOf(SAFEARRAY* psa)
{
    return reinterpret_cast<SSafeArrayBlock*>(reinterpret_cast<char*>(psa) - offsetof(SSafeArrayBlock, array));
}

// The element size and feature flags of an element type; 0 when it cannot be an element.
ULONG SafeArrayElementSize(VARTYPE vt, USHORT& fFeatures)
{
    // Set even when the type is then refused, so the caller must test the returned size before
    // using the flags.
    fFeatures = FADF_HAVEVARTYPE;
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    // From here on, the types own something and get a flag that selects their copy and clear
    // treatment. The numeric types above get none and are handled as raw bytes. A new owning type
    // needs its flag here and a branch in both element helpers.
    case VT_BSTR:
        fFeatures |= FADF_BSTR;
        return sizeof(BSTR);
    case VT_UNKNOWN:
        fFeatures |= FADF_UNKNOWN;
        return sizeof(IUnknown*);
    case VT_DISPATCH:
        fFeatures |= FADF_DISPATCH;
        return sizeof(IDispatch*);
    case VT_VARIANT:
        fFeatures |= FADF_VARIANT;
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

size_t SafeArrayCount(const SAFEARRAY* psa)
{
    // The product of all dimensions: 3 by 4 gives 12, and a single dimension of 0 makes the whole
    // count 0.
    size_t nCount = 1;
    for (USHORT i = 0; i < psa->cDims; ++i)
        nCount *= psa->rgsabound[i].cElements;
    return nCount;
}

// Frees one element's contents and zeroes it.
void SafeArrayClearElement(SAFEARRAY* psa, void* p)
{
    if (psa->fFeatures & FADF_BSTR) {
        BSTR* pbstr = static_cast<BSTR*>(p);
        SysFreeString(*pbstr);
        *pbstr = nullptr;
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        // Serves IDispatch elements too, since IDispatch derives from IUnknown and Release is
        // reached the same way.
        IUnknown** ppunk = static_cast<IUnknown**>(p);
        if (*ppunk)
            (*ppunk)->Release();
        *ppunk = nullptr;
    } else if (psa->fFeatures & FADF_VARIANT) {
        VariantClear(static_cast<VARIANT*>(p));
    } else {
        std::memset(p, 0, psa->cbElements);
    }
}

// Copies one element from pFrom (in the array's own element form) into the zeroed pTo.
HRESULT SafeArrayCopyElement(SAFEARRAY* psa, void* pTo, const void* pFrom)
{
    if (psa->fFeatures & FADF_BSTR) {
        BSTR bstr = *static_cast<const BSTR*>(pFrom);
        // Copying by stored length keeps null characters inside the string. A null BSTR stays null
        // and is not an error, which is why the failure test also looks at the source.
        BSTR bstrCopy = bstr ? SysAllocStringLen(bstr, SysStringLen(bstr)) : nullptr;
        if (bstr && !bstrCopy)
            return E_OUTOFMEMORY;
        *static_cast<BSTR*>(pTo) = bstrCopy;
        return S_OK;
    }
    if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown* punk = *static_cast<IUnknown* const*>(pFrom);
        if (punk)
            punk->AddRef();
        *static_cast<IUnknown**>(pTo) = punk;
        return S_OK;
    }
    if (psa->fFeatures & FADF_VARIANT) {
        VARIANT* pvarTo = static_cast<VARIANT*>(pTo);
        // VariantCopy clears its destination first, so the destination must already be a valid
        // empty variant.
        VariantInit(pvarTo);
        return VariantCopy(pvarTo, static_cast<const VARIANT*>(pFrom));
    }
    std::memcpy(pTo, pFrom, psa->cbElements);
    return S_OK;
}

} // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound)
{
    USHORT fFeatures = 0;
    const ULONG cbElement = SafeArrayElementSize(vt, fFeatures);
    if (cbElement == 0 || cDims == 0 || cDims > 64 || !rgsabound)
        return nullptr;
    // The limit is tested after each dimension, before the next multiplication can enlarge the
    // product. For 4-byte elements it is 2^30 / 4 = 268435456 elements.
    size_t nCount = 1;
    for (UINT i = 0; i < cDims; ++i) {
        nCount *= rgsabound[i].cElements;
        if (nCount > kSafeArrayMaxBytes / cbElement)
            return nullptr;
    }
    // SAFEARRAY already contains one bound, so only the others are added: three dimensions need
    // room for two more.
    const size_t nHeader = sizeof(SSafeArrayBlock) + (cDims - 1) * sizeof(SAFEARRAYBOUND);
    auto* pBlock = static_cast<SSafeArrayBlock*>(std::calloc(1, nHeader));
    if (!pBlock)
        return nullptr;
    // Zeroed memory is a valid initial state for each element type: number 0, null BSTR, null
    // pointer or empty variant. An array without elements gets no data block, and its pvData stays
    // null.
    void* pvData = nCount ? std::calloc(nCount, cbElement) : nullptr;
    if (nCount && !pvData) {
        std::free(pBlock);
        return nullptr;
    }
    pBlock->vt = vt;
    SAFEARRAY* psa = &pBlock->array;
    psa->cDims = static_cast<USHORT>(cDims);
    psa->fFeatures = fFeatures;
    psa->cbElements = cbElement;
    psa->pvData = pvData;
    for (UINT i = 0; i < cDims; ++i)
        psa->rgsabound[i] = rgsabound[i];
    return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    const SAFEARRAYBOUND bound = {cElements, lLbound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (!psa)
        return S_OK;
    // Tested before anything is freed, so a refused call leaves the array intact.
    if (psa->cLocks)
        return DISP_E_ARRAYISLOCKED;
    const size_t nCount = SafeArrayCount(psa);
    // Numeric elements own nothing, so the walk over the elements is skipped for them.
    if (psa->pvData && (psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT)))
        for (size_t i = 0; i < nCount; ++i)
            SafeArrayClearElement(psa, static_cast<char*>(psa->pvData) + i * psa->cbElements);
    std::free(psa->pvData);
    // The allocation begins at the block, not at psa, so the block's address is what must be
    // freed.
    std::free(SafeArrayBlockOf(psa));
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut)
{
    if (!ppsaOut)
        return E_POINTER;
    *ppsaOut = nullptr;
    if (!psa)
        return S_OK;
    // The copy takes over type and bounds but starts with a lock count of 0, even when the source
    // is locked.
    SAFEARRAY* psaNew = SafeArrayCreate(SafeArrayBlockOf(psa)->vt, psa->cDims, psa->rgsabound);
    if (!psaNew)
        return E_OUTOFMEMORY;
    const size_t nCount = SafeArrayCount(psa);
    for (size_t i = 0; i < nCount; ++i) {
        const size_t nOffset = i * psa->cbElements;
        const HRESULT hr = SafeArrayCopyElement(psaNew, static_cast<char*>(psaNew->pvData) + nOffset,
                                                static_cast<const char*>(psa->pvData) + nOffset);
        if (FAILED(hr)) {
            // Elements not reached yet are still zero, so destroying a half-filled copy frees just
            // what was copied.
            SafeArrayDestroy(psaNew);
            return hr;
        }
    }
    *ppsaOut = psaNew;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa)
{
    return psa ? psa->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* psa)
{
    return psa ? psa->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
{
    if (!psa || !pvt)
        return E_INVALIDARG;
    *pvt = SafeArrayBlockOf(psa)->vt;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound)
{
    if (!psa || !plLbound)
        return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims)
        return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[nDim - 1].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound)
{
    if (!psa || !plUbound)
        return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims)
        return DISP_E_BADINDEX;
    // The sum is done in 64 bits because the count is unsigned. Five elements from 1 give an upper
    // bound of 5; no elements from 0 give -1, one below the lower bound.
    const SAFEARRAYBOUND& bound = psa->rgsabound[nDim - 1];
    *plUbound = static_cast<LONG>(static_cast<int64_t>(bound.lLbound) + bound.cElements - 1);
    return S_OK;
}

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* rgIndices, void** ppvData)
{
    if (!psa || !rgIndices || !ppvData)
        return E_INVALIDARG;
    // Each offset is weighted by the product of the earlier dimensions. With 3 elements from 0 and
    // 4 from 1, indices {2, 3} give 2 * 1 + 2 * 3 = 8, which is byte 32 for 4-byte elements.
    size_t nIndex = 0;
    size_t nStride = 1;
    for (USHORT i = 0; i < psa->cDims; ++i) {
        const SAFEARRAYBOUND& bound = psa->rgsabound[i];
        const int64_t nOffset = static_cast<int64_t>(rgIndices[i]) - bound.lLbound;
        // A dimension without elements rejects every index, so a null pvData is not used below.
        if (nOffset < 0 || nOffset >= static_cast<int64_t>(bound.cElements))
            return DISP_E_BADINDEX;
        nIndex += static_cast<size_t>(nOffset) * nStride;
        nStride *= bound.cElements;
    }
    *ppvData = static_cast<char*>(psa->pvData) + nIndex * psa->cbElements;
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv)
{
    void* pElement = nullptr;
    const HRESULT hr = SafeArrayPtrOfIndex(psa, rgIndices, &pElement);
    if (FAILED(hr))
        return hr;
    if (!pv)
        return E_INVALIDARG;
    // Whatever pv held before is overwritten without being freed, here and for BSTRs and objects,
    // so the caller must pass storage that owns nothing.
    if (psa->fFeatures & FADF_VARIANT)
        VariantInit(static_cast<VARIANT*>(pv));
    return SafeArrayCopyElement(psa, pv, pElement);
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv)
{
    void* pElement = nullptr;
    const HRESULT hr = SafeArrayPtrOfIndex(psa, rgIndices, &pElement);
    if (FAILED(hr))
        return hr;
    // BSTRs and object pointers are passed as themselves, not through a pointer to them.
    const bool bByValue = (psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH)) != 0;
    if (!pv && !bByValue)
        return E_INVALIDARG;
    // Large enough for any element type, VARIANT being the largest. The new value is built here
    // first, so a failed copy leaves the old element in place, and storing an element's own value
    // back works because it is duplicated before the original is freed.
    alignas(VARIANT) unsigned char aNew[sizeof(VARIANT)] = {};
    const HRESULT hrCopy = SafeArrayCopyElement(psa, aNew, bByValue ? static_cast<const void*>(&pv) : pv);
    if (FAILED(hrCopy))
        return hrCopy;
    SafeArrayClearElement(psa, pElement);
    // Moves ownership bit by bit into the element, so aNew must not be cleared afterwards.
    std::memcpy(pElement, aNew, psa->cbElements);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    // Locks nest: each one needs its own unlock before the array can be destroyed.
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks == 0)
        return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
{
    if (!psa || !ppvData)
        return E_INVALIDARG;
    // Counts as a lock, to be paired with SafeArrayUnaccessData or SafeArrayUnlock. The pointer
    // handed out is null for an array without elements.
    ++psa->cLocks;
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa)
{
    return SafeArrayUnlock(psa);
}
