#pragma once
// VARIANT: a typed value as automation passes it, with the Windows layout of names (vt and
// the value members of its union) and the conversions between its types.
//
// Conversion rules (VariantChangeType):
// - Numbers become numbers when the value fits the target; otherwise DISP_E_OVERFLOW.
//   Fractions become integers rounded half to even (2.5 -> 2, 3.5 -> 4).
// - Text is read and written in the "C" conventions whatever the user's locale: blanks
//   around the number are allowed, "." is the decimal point, an exponent may follow.
//   Text that is no number (or is empty) gives DISP_E_TYPEMISMATCH. Reals are written in
//   their shortest exact form ("0.1", "1E+20").
// - VT_BOOL is VARIANT_TRUE (-1) or VARIANT_FALSE (0): any non-zero number is true; true
//   becomes -1 as a number. As text it is "-1" / "0", or "True" / "False" with
//   VARIANT_ALPHABOOL; text reads "True" / "False" (any case) or a number.
// - VT_DATE is an OLE date: days since 1899-12-30 with the time of day as the fraction,
//   valid from 0100-01-01 to 9999-12-31 (outside: DISP_E_OVERFLOW). Its text is
//   "YYYY-MM-DD HH:MM:SS", the date alone at midnight and the time alone on day 0; text
//   reads in those forms (seconds optional).
// - VT_CY is a 64-bit count of ten-thousandths.
// - VT_EMPTY converts to 0, false, "" and a null object; VT_NULL converts only to VT_NULL
//   (else DISP_E_TYPEMISMATCH). VT_ERROR converts to VT_I4 and VT_ERROR only.
// - An object (VT_DISPATCH) converts to a plain value through its default property
//   (DISPID_VALUE), unless VARIANT_NOVALUEPROP is given; VT_UNKNOWN and VT_DISPATCH convert
//   into each other through QueryInterface (E_NOINTERFACE when refused).
// - A VT_BYREF source is read through its pointer; the target type may not be by
//   reference, VT_VARIANT or an unknown type (DISP_E_BADVARTYPE). Arrays convert only to
//   their own type (a copy).
// Thread: any; one VARIANT is used by one thread at a time.

#include <cstdint>

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Forward.h"

typedef USHORT VARTYPE;
typedef SHORT VARIANT_BOOL;
typedef double DATE;
typedef float FLOAT;
typedef double DOUBLE;
typedef char CHAR;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// A currency amount: ten-thousandths in a 64-bit integer.
struct CY {
    LONGLONG int64;
};

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

// VariantChangeType(Ex) flags.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
inline constexpr USHORT VARIANT_ALPHABOOL = 0x02;
inline constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
inline constexpr USHORT VARIANT_LOCALBOOL = 0x10;

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        CY* pcyVal;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        void* byref;
        CHAR* pcVal;
        USHORT* puiVal;
        ULONG* pulVal;
        ULONGLONG* pullVal;
        INT* pintVal;
        UINT* puintVal;
    };
};
typedef VARIANT VARIANTARG;
typedef VARIANT* LPVARIANT;

static_assert(sizeof(VARIANT) == 16, "VARIANT keeps its 16-byte layout");

void VariantInit(VARIANT* pvar);
// Frees what the variant owns (a BSTR, an array, a reference) and leaves it VT_EMPTY.
// DISP_E_BADVARTYPE for a type it does not know (the variant is left as it is).
HRESULT VariantClear(VARIANT* pvar);
// Clears the target, then copies: BSTRs and arrays are duplicated, objects get a reference;
// a by-reference source is copied as the reference.
HRESULT VariantCopy(VARIANT* pvargDest, const VARIANT* pvargSrc);
// The same, but a by-reference source is copied as the value it refers to.
HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANT* pvargSrc);
// Converts (see the rules above). The source and target may be the same variant. On
// failure the target is left as it was.
HRESULT VariantChangeType(VARIANT* pvargDest, const VARIANT* pvarSrc, USHORT wFlags, VARTYPE vt);
// lcid is ignored: conversions always use the "C" conventions.
HRESULT VariantChangeTypeEx(VARIANT* pvargDest, const VARIANT* pvarSrc, LCID lcid, USHORT wFlags, VARTYPE vt);

// ---- Small makers for callers and tests (the variant owns what it holds)
VARIANT MakeVariantI4(LONG n);
VARIANT MakeVariantR8(double d);
VARIANT MakeVariantBool(bool b);
VARIANT MakeVariantBstr(const CWString& str);
// A new reference to p (null gives a VT_DISPATCH of null).
VARIANT MakeVariantDispatch(IDispatch* p);

// CVariant: a VARIANT that clears itself; copies copy the value.
class CVariant : public VARIANT {
public:
    CVariant() { VariantInit(this); }
    // Takes over what the given variant holds.
    explicit CVariant(const VARIANT& var) : VARIANT(var) {}
    CVariant(const CVariant& other)
    {
        VariantInit(this);
        VariantCopy(this, &other);
    }
    CVariant& operator=(const CVariant& other)
    {
        if (this != &other)
            VariantCopy(this, &other);
        return *this;
    }
    ~CVariant() { VariantClear(this); }

    // Gives the value up to the caller (this becomes VT_EMPTY).
    VARIANT Detach()
    {
        VARIANT var = *this;
        VariantInit(this);
        return var;
    }
};
