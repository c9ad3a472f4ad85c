#pragma once
// SAFEARRAY: an array of automation values with bounds per dimension, as automation passes
// arguments and lists. Elements are numbers (VT_I1 to VT_UI8, VT_INT, VT_UINT, VT_R4,
// VT_R8, VT_CY, VT_DATE, VT_BOOL, VT_ERROR), BSTRs, VARIANTs or object references; the
// array owns them and frees them when destroyed.
// Indexes: rgIndices[0] is the first dimension (the first bound given to SafeArrayCreate,
// nDim 1 for SafeArrayGetLBound); rgsabound keeps the bounds in that same order. The first
// dimension varies fastest in memory.
// An array that is locked (SafeArrayLock, SafeArrayAccessData) cannot be destroyed.
// Thread: any; one array is used by one thread at a time.

#include "platform/com/ComTypes.h"
#include "platform/com/Variant.h"

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};
typedef SAFEARRAY* LPSAFEARRAY;

inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_UNKNOWN = 0x0200;
inline constexpr USHORT FADF_DISPATCH = 0x0400;
inline constexpr USHORT FADF_VARIANT = 0x0800;

// Null for an element type not listed above, no dimensions, or a size over 1 GiB.
[[nodiscard]] SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound);
[[nodiscard]] SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
// Frees the elements and the array; null is S_OK; DISP_E_ARRAYISLOCKED while locked.
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
// A deep copy (BSTRs and variants duplicated, objects referenced).
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);
UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
// nDim counts from 1; DISP_E_BADINDEX outside the dimensions.
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
// Copies the element out: a new BSTR, a VariantCopy, an object with a new reference.
// DISP_E_BADINDEX for an index outside the bounds.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv);
// Copies in: pv points at the number, is the BSTR itself, points at the VARIANT, or is
// the object pointer. The element's old value is freed.
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv);
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* rgIndices, void** ppvData);
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
