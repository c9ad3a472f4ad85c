/*
 * Checks length-counted strings, conversions between variant types, and safe arrays. Two small
 * helpers build the inputs of the conversion table, and its results are compared as text so that
 * one column serves the different target types. Ownership runs through the tests: copies must have
 * storage of their own, and some plain VARIANT locals only lend a pointer that another call
 * releases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

namespace {

TEST(VariantBstrTest, AnEmbeddedZeroSurvivesCopiesAndVariantCopies)
{
    const char16_t aUnits[] = {u'a', u'\0', u'b', u'c'};
    BSTR bstr = SysAllocStringLen(aUnits, 4);
    ASSERT_NE(nullptr, bstr);
    EXPECT_EQ(4u, SysStringLen(bstr));
    EXPECT_EQ(8u, SysStringByteLen(bstr));
    EXPECT_EQ(u'\0', bstr[4]);

    const CWString str = StringFromBstr(bstr);
    EXPECT_EQ(4, str.GetLength());
    BSTR bstrBack = AllocSysString(str);
    EXPECT_EQ(4u, SysStringLen(bstrBack));
    EXPECT_NE(bstr, bstrBack);

    VARIANT var = {};
    var.vt = VT_BSTR;
    // var takes over bstr here, so the string is released by VariantClear(&var) at the end and
    // must not get a SysFreeString of its own.
    var.bstrVal = bstr;
    VARIANT varCopy = {};
    ASSERT_EQ(S_OK, VariantCopy(&varCopy, &var));
    ASSERT_EQ(VT_BSTR, varCopy.vt);
    EXPECT_NE(bstr, varCopy.bstrVal);
    EXPECT_EQ(std::u16string_view(aUnits, 4), std::u16string_view(varCopy.bstrVal, SysStringLen(varCopy.bstrVal)));

    // Writing into a copy's units never reaches the original.
    varCopy.bstrVal[0] = u'z';
    EXPECT_EQ(u'a', bstr[0]);

    EXPECT_EQ(S_OK, VariantClear(&varCopy));
    EXPECT_EQ(VT_EMPTY, varCopy.vt);
    EXPECT_EQ(S_OK, VariantClear(&var));
    SysFreeString(bstrBack);
}

TEST(VariantBstrTest, NullAndEmptyTextsAndReallocation)
{
    EXPECT_EQ(nullptr, SysAllocString(nullptr));
    EXPECT_EQ(0u, SysStringLen(nullptr));
    SysFreeString(nullptr);

    BSTR bstrEmpty = SysAllocString(u"");
    ASSERT_NE(nullptr, bstrEmpty);
    EXPECT_EQ(0u, SysStringLen(bstrEmpty));
    // Reallocation may move the string, so it takes the address of the variable and stores the new
    // pointer there; an older copy of the pointer would be stale afterwards.
    EXPECT_EQ(TRUE, SysReAllocString(&bstrEmpty, u"longer text"));
    EXPECT_EQ(11u, SysStringLen(bstrEmpty));
    EXPECT_EQ(TRUE, SysReAllocStringLen(&bstrEmpty, nullptr, 3));
    EXPECT_EQ(3u, SysStringLen(bstrEmpty));
    EXPECT_EQ(u'\0', bstrEmpty[0]);
    SysFreeString(bstrEmpty);
}

// One row of the conversion table. Rows that expect a failure carry a null pszExpected, which the
// loop does not read because it moves on after checking the target.
struct SVariantCase {
    VARIANT varIn;
    VARTYPE vtTarget;
    HRESULT hrExpected;
    const char16_t* pszExpected; // the result as text (VT_BSTR conversion with ALPHABOOL off)
    const char* szWhy;
};

// Makes a variant of type vt from a double, so the table can state numbers of different types in
// one form. The value must fit the type, since the casts do not check it. A type without a case,
// such as VT_EMPTY, keeps its zero payload whatever d is.
VARIANT VariantOf(VARTYPE vt, double d)
{
    VARIANT var = {};
    var.vt = vt;
    switch (vt) {
    case VT_I1:
        var.cVal = static_cast<CHAR>(d);
        break;
    case VT_UI1:
        var.bVal = static_cast<BYTE>(d);
        break;
    case VT_I2:
        var.iVal = static_cast<SHORT>(d);
        break;
    case VT_UI2:
        var.uiVal = static_cast<USHORT>(d);
        break;
    case VT_I4:
        var.lVal = static_cast<LONG>(d);
        break;
    case VT_UI4:
        var.ulVal = static_cast<ULONG>(d);
        break;
    case VT_I8:
        var.llVal = static_cast<LONGLONG>(d);
        break;
    case VT_R4:
        var.fltVal = static_cast<float>(d);
        break;
    case VT_R8:
        var.dblVal = d;
        break;
    case VT_DATE:
        var.date = d;
        break;
    case VT_CY:
        // Currency is an integer count of ten-thousandths: 12.5 is stored as 125000.
        var.cyVal.int64 = static_cast<LONGLONG>(d * 10000);
        break;
    case VT_BOOL:
        var.boolVal = d ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    default:
        break;
    }
    return var;
}

VARIANT VariantText(const char16_t* psz)
{
    VARIANT var = {};
    var.vt = VT_BSTR;
    var.bstrVal = SysAllocString(psz);
    return var;
}

TEST(VariantConvertTest, ChangeTypeFollowsTheTable)
{
    VARIANT varNull = {};
    varNull.vt = VT_NULL;
    // VariantOf cannot fill an scode, so this one is built by hand. DISP_E_PARAMNOTFOUND is
    // 0x80020004, which read as a signed 32-bit number is -2147352572.
    VARIANT varError = {};
    varError.vt = VT_ERROR;
    varError.scode = DISP_E_PARAMNOTFOUND;
    // Dates count days from 1899-12-30, and the fraction is the time of day even for negative
    // values: -1.25 is day -1, 1899-12-29, at a quarter of the day, 06:00, not a quarter day
    // further back. Currency rounds at the fourth decimal: 1.23456 is 12345.6 ten-thousandths,
    // which becomes 12346 and prints as 1.2346.
    const SVariantCase kCases[] = {
        {VariantOf(VT_I4, 42), VT_BSTR, S_OK, u"42", "integer to text"},
        {VariantOf(VT_I4, -7), VT_I2, S_OK, u"-7", "narrowing that fits"},
        {VariantOf(VT_I4, 40000), VT_I2, DISP_E_OVERFLOW, nullptr, "narrowing that does not fit"},
        {VariantOf(VT_I4, -1), VT_UI4, DISP_E_OVERFLOW, nullptr, "negative to unsigned"},
        {VariantOf(VT_I4, 300), VT_UI1, DISP_E_OVERFLOW, nullptr, "past a byte"},
        {VariantOf(VT_I1, -128), VT_I4, S_OK, u"-128", "signed byte widens"},
        {VariantOf(VT_R8, 2.5), VT_I4, S_OK, u"2", "halves round to even (down)"},
        {VariantOf(VT_R8, 3.5), VT_I4, S_OK, u"4", "halves round to even (up)"},
        {VariantOf(VT_R8, -2.5), VT_I4, S_OK, u"-2", "negative halves round to even"},
        {VariantOf(VT_R8, 3e10), VT_I4, DISP_E_OVERFLOW, nullptr, "a real past the integers"},
        {VariantOf(VT_R8, 3e10), VT_I8, S_OK, u"30000000000", "a real that fits 64 bits"},
        {VariantOf(VT_R8, 1e300), VT_R4, DISP_E_OVERFLOW, nullptr, "past a float"},
        {VariantOf(VT_R8, 0.1), VT_BSTR, S_OK, u"0.1", "shortest real text"},
        {VariantOf(VT_R4, 0.1), VT_BSTR, S_OK, u"0.1", "shortest float text"},
        {VariantOf(VT_R8, 1e20), VT_BSTR, S_OK, u"1E+20", "large reals use an exponent"},
        {VariantOf(VT_CY, 12.5), VT_BSTR, S_OK, u"12.5", "currency text"},
        {VariantOf(VT_R8, 1.23456), VT_CY, S_OK, u"1.2346", "currency keeps four decimals"},
        {VariantOf(VT_BOOL, 1), VT_I4, S_OK, u"-1", "true is -1"},
        {VariantOf(VT_BOOL, 1), VT_BSTR, S_OK, u"-1", "true as text"},
        {VariantOf(VT_BOOL, 0), VT_BSTR, S_OK, u"0", "false as text"},
        {VariantOf(VT_I4, 5), VT_BOOL, S_OK, u"-1", "any non-zero number is true"},
        {VariantOf(VT_R8, 0), VT_BOOL, S_OK, u"0", "zero is false"},
        {VariantText(u"  12 "), VT_I4, S_OK, u"12", "text with blanks"},
        {VariantText(u"-3.75"), VT_R8, S_OK, u"-3.75", "decimal point text"},
        {VariantText(u"1.5e3"), VT_I4, S_OK, u"1500", "text with an exponent"},
        {VariantText(u"2.5"), VT_I2, S_OK, u"2", "text rounds half to even"},
        {VariantText(u"3,5"), VT_R8, DISP_E_TYPEMISMATCH, nullptr, "a comma is no decimal point"},
        {VariantText(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH, nullptr, "text that is no number"},
        {VariantText(u""), VT_I4, DISP_E_TYPEMISMATCH, nullptr, "empty text"},
        {VariantText(u"inf"), VT_R8, DISP_E_TYPEMISMATCH, nullptr, "no special real names"},
        {VariantText(u"99999999999"), VT_I4, DISP_E_OVERFLOW, nullptr, "text past the integers"},
        {VariantText(u"18446744073709551615"), VT_UI8, S_OK, u"18446744073709551615", "the largest 64-bit text"},
        {VariantText(u"1e400"), VT_R8, DISP_E_OVERFLOW, nullptr, "text past the reals"},
        {VariantText(u"TRUE"), VT_BOOL, S_OK, u"-1", "boolean names in any case"},
        {VariantText(u"False"), VT_BOOL, S_OK, u"0", "false by name"},
        {VariantText(u"2"), VT_BOOL, S_OK, u"-1", "a number as boolean text"},
        {VariantText(u"2024-02-29 13:05:09"), VT_DATE, S_OK, u"2024-02-29 13:05:09", "date and time text"},
        {VariantText(u"1899-12-30"), VT_DATE, S_OK, u"00:00:00", "day zero shows its time"},
        {VariantText(u"2023-02-29"), VT_DATE, DISP_E_TYPEMISMATCH, nullptr, "no such day"},
        {VariantOf(VT_DATE, 2.25), VT_BSTR, S_OK, u"1900-01-01 06:00:00", "days since 1899-12-30"},
        {VariantOf(VT_DATE, -1.25), VT_BSTR, S_OK, u"1899-12-29 06:00:00", "before day zero"},
        {VariantOf(VT_DATE, 45000), VT_BSTR, S_OK, u"2023-03-15", "midnight shows the date alone"},
        {VariantOf(VT_R8, 1e7), VT_DATE, DISP_E_OVERFLOW, nullptr, "past the last date"},
        {VariantOf(VT_EMPTY, 0), VT_I4, S_OK, u"0", "empty is zero"},
        {VariantOf(VT_EMPTY, 0), VT_BSTR, S_OK, u"", "empty is empty text"},
        {varNull, VT_I4, DISP_E_TYPEMISMATCH, nullptr, "null converts to nothing else"},
        {varError, VT_I4, S_OK, u"-2147352572", "an error code as a number"},
        {varError, VT_BSTR, DISP_E_TYPEMISMATCH, nullptr, "an error has no text"},
        {VariantOf(VT_I4, 1), VT_BYREF | VT_I4, DISP_E_BADVARTYPE, nullptr, "no by-reference target"},
        {VariantOf(VT_I4, 1), VT_VARIANT, DISP_E_BADVARTYPE, nullptr, "no variant target"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Both variants are made anew for each row, so varOut starts as VT_EMPTY and the check
        // after a failed conversion can tell whether it was touched.
        CVariant varIn(c.varIn);
        CVariant varOut;
        ASSERT_EQ(c.hrExpected, VariantChangeType(&varOut, &varIn, 0, c.vtTarget));
        if (FAILED(c.hrExpected)) {
            EXPECT_EQ(VT_EMPTY, varOut.vt) << "a failed conversion leaves the target alone";
            continue;
        }
        EXPECT_EQ(c.vtTarget, varOut.vt);
        CVariant varText;
        // Converting the result once more, to text, lets numbers, dates and booleans share one
        // expected column. The real 2.5, for example, becomes the integer 2 in the first step and
        // the text 2 in this one.
        ASSERT_EQ(S_OK, VariantChangeType(&varText, &varOut, 0, VT_BSTR));
        EXPECT_EQ(CWString(c.pszExpected), StringFromBstr(varText.bstrVal));
    }
}

TEST(VariantConvertTest, FlagsReferencesAndConversionInPlace)
{
    CVariant varTrue(VariantOf(VT_BOOL, 1));
    CVariant varText;
    ASSERT_EQ(S_OK, VariantChangeType(&varText, &varTrue, VARIANT_ALPHABOOL, VT_BSTR));
    EXPECT_EQ(CWString(u"True"), StringFromBstr(varText.bstrVal));

    // A by-reference source is read through its pointer; the referenced value stays.
    LONG nValue = 1234;
    VARIANT varRef = {};
    varRef.vt = VT_I4 | VT_BYREF;
    varRef.plVal = &nValue;
    CVariant varOut;
    ASSERT_EQ(S_OK, VariantChangeType(&varOut, &varRef, 0, VT_R8));
    EXPECT_EQ(1234.0, varOut.dblVal);

    // The same variant as source and target.
    CVariant varSame(VariantText(u"77"));
    // The input text must be read before the target is overwritten, since both are the same
    // variant; the old BSTR gives way to the number 77.
    ASSERT_EQ(S_OK, VariantChangeType(&varSame, &varSame, 0, VT_UI2));
    EXPECT_EQ(VT_UI2, varSame.vt);
    EXPECT_EQ(77, varSame.uiVal);
}

TEST(VariantSafeArrayTest, BoundsAndElementsOfVectorsAndMatrices)
{
    // The last two arguments are the lower bound and the element count, so 1 and 3 give the
    // indices 1 to 3, as 1 + 3 - 1 = 3.
    SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 1, 3);
    ASSERT_NE(nullptr, psa);
    EXPECT_EQ(1u, SafeArrayGetDim(psa));
    LONG nLower = 0;
    LONG nUpper = 0;
    EXPECT_EQ(S_OK, SafeArrayGetLBound(psa, 1, &nLower));
    EXPECT_EQ(S_OK, SafeArrayGetUBound(psa, 1, &nUpper));
    EXPECT_EQ(1, nLower);
    EXPECT_EQ(3, nUpper);
    EXPECT_EQ(DISP_E_BADINDEX, SafeArrayGetLBound(psa, 2, &nLower));

    for (LONG i = 1; i <= 3; ++i) {
        CVariant var(VariantText(i == 2 ? u"two" : u"x"));
        // var goes out of scope after each round, yet the element is read back below, so the array
        // must keep a copy of its own.
        ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &i, &var));
    }
    LONG nOutside = 4;
    CVariant varOne(VariantOf(VT_I4, 1));
    EXPECT_EQ(DISP_E_BADINDEX, SafeArrayPutElement(psa, &nOutside, &varOne));
    LONG nTwo = 2;
    CVariant varGot;
    ASSERT_EQ(S_OK, SafeArrayGetElement(psa, &nTwo, &varGot));
    EXPECT_EQ(CWString(u"two"), StringFromBstr(varGot.bstrVal));

    // A copy inside a variant is deep; the locked original cannot be destroyed.
    VARIANT varArray = {};
    varArray.vt = VT_ARRAY | VT_VARIANT;
    // varArray only lends psa to VariantCopy: the array is destroyed directly below, so clearing
    // varArray as well would free it twice.
    varArray.parray = psa;
    CVariant varCopy;
    ASSERT_EQ(S_OK, VariantCopy(&varCopy, &varArray));
    EXPECT_NE(psa, varCopy.parray);
    void* pData = nullptr;
    ASSERT_EQ(S_OK, SafeArrayAccessData(psa, &pData));
    // The raw data is counted from 0 whatever the lower bound, so index 2 of an array starting at
    // 1 sits at offset 1.
    EXPECT_EQ(CWString(u"two"), StringFromBstr(static_cast<VARIANT*>(pData)[1].bstrVal));
    EXPECT_EQ(DISP_E_ARRAYISLOCKED, SafeArrayDestroy(psa));
    // The lock taken by SafeArrayAccessData has to be given back first; the refused destroy must
    // leave the array intact, so that the second one succeeds.
    EXPECT_EQ(S_OK, SafeArrayUnaccessData(psa));
    EXPECT_EQ(S_OK, SafeArrayDestroy(psa));

    // Each bound is an element count followed by a lower bound: the first dimension runs from 0 to
    // 1, the second from 10 to 12, as 10 + 3 - 1 = 12.
    const SAFEARRAYBOUND aBounds[] = {{2, 0}, {3, 10}};
    SAFEARRAY* psaMatrix = SafeArrayCreate(VT_I4, 2, aBounds);
    ASSERT_NE(nullptr, psaMatrix);
    EXPECT_EQ(S_OK, SafeArrayGetUBound(psaMatrix, 2, &nUpper));
    EXPECT_EQ(12, nUpper);
    const LONG anAt[] = {1, 12};
    LONG nPut = 99;
    ASSERT_EQ(S_OK, SafeArrayPutElement(psaMatrix, anAt, &nPut));
    LONG nGot = 0;
    ASSERT_EQ(S_OK, SafeArrayGetElement(psaMatrix, anAt, &nGot));
    EXPECT_EQ(99, nGot);
    const LONG anOutside[] = {2, 10};
    EXPECT_EQ(DISP_E_BADINDEX, SafeArrayGetElement(psaMatrix, anOutside, &nGot));
    EXPECT_EQ(S_OK, SafeArrayDestroy(psaMatrix));

    EXPECT_EQ(nullptr, SafeArrayCreateVector(VT_NULL, 0, 1));
    SAFEARRAY* psaEmpty = SafeArrayCreateVector(VT_VARIANT, 0, 0);
    ASSERT_NE(nullptr, psaEmpty);
    // An empty vector is a real array whose upper bound lies one below its lower bound: 0 + 0 - 1
    // = -1.
    EXPECT_EQ(S_OK, SafeArrayGetUBound(psaEmpty, 1, &nUpper));
    EXPECT_EQ(-1, nUpper);
    EXPECT_EQ(S_OK, SafeArrayDestroy(psaEmpty));
}

TEST(VariantSafeArrayTest, BstrElementsAreCopiedInAndOut)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 2);
    ASSERT_NE(nullptr, psa);
    BSTR bstr = SysAllocString(u"name");
    LONG nIndex = 1;
    // A BSTR element is passed as the string pointer itself, not by address as with the LONG of
    // the matrix; reading it back does take the address of a BSTR.
    ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &nIndex, bstr));
    // Releasing the source before the read shows that the array holds a copy.
    SysFreeString(bstr);
    BSTR bstrOut = nullptr;
    ASSERT_EQ(S_OK, SafeArrayGetElement(psa, &nIndex, &bstrOut));
    EXPECT_EQ(CWString(u"name"), StringFromBstr(bstrOut));
    SysFreeString(bstrOut);
    EXPECT_EQ(S_OK, SafeArrayDestroy(psa));
}

} // namespace
