#include <gtest/gtest.h>

#include "platform/com/DispatchTable.h"

namespace {

constexpr IID kComDispatchTestIid = {0x6F1C0B01, 0x4444, 0x4D00, {0xB0, 2, 2, 2, 2, 2, 2, 2}};

// An object with a read-write property, a read-only one and a method, as a table.
class CComDispatchTestObject {
public:
    CComDispatchTestObject()
    {
        auto spTable = std::make_shared<CDispatchTable>();
        spTable->AddProperty(
            u"Volume",
            [this](CDispatchCall& call) {
                call.SetResult(MakeVariantI4(m_nVolume));
                return S_OK;
            },
            [this](CDispatchCall& call) {
                CVariant var;
                const HRESULT hr = VariantChangeType(&var, &call.GetPutValue(), 0, VT_I4);
                if (FAILED(hr))
                    return hr;
                if (var.lVal < 0 || var.lVal > 100)
                    return call.RaiseException(u"Player", u"The volume runs from 0 to 100.");
                m_nVolume = var.lVal;
                return S_OK;
            });
        spTable->AddProperty(u"Name", [](CDispatchCall& call) {
            call.SetResult(MakeVariantBstr(u"Halvora"));
            return S_OK;
        });
        spTable->AddMethod(u"Join", [](CDispatchCall& call) {
            HRESULT hr = call.CheckArgCount(2, 3);
            CWString strFirst;
            CWString strSecond;
            LONG nTimes = 1;
            if (SUCCEEDED(hr))
                hr = call.GetString(0, strFirst);
            if (SUCCEEDED(hr))
                hr = call.GetString(1, strSecond);
            if (SUCCEEDED(hr) && call.GetArgCount() == 3)
                hr = call.GetInt(2, nTimes);
            if (FAILED(hr))
                return hr;
            CWString strResult;
            for (LONG i = 0; i < nTimes; ++i)
                strResult += strFirst + u"-" + strSecond;
            call.SetResult(MakeVariantBstr(strResult));
            return S_OK;
        });
        m_spTable = spTable;
        m_spDispatch = CComPtr<IDispatch>::Adopt(new CTableDispatch(
            spTable, kComDispatchTestIid, MakeDispatchTypeInfo(kComDispatchTestIid, spTable->GetMemberNames())));
    }

    IDispatch* Dispatch() const { return m_spDispatch.Get(); }
    LONG Volume() const { return m_nVolume; }

private:
    LONG m_nVolume = 50;
    std::shared_ptr<const CDispatchTable> m_spTable;
    CComPtr<IDispatch> m_spDispatch;
};

TEST(ComDispatchTest, NamesFindIdsInTableOrderWhateverTheirCase)
{
    CComDispatchTestObject object;
    const struct {
        const char16_t* pszName;
        HRESULT hr;
        DISPID dispid;
    } kCases[] = {
        {u"Volume", S_OK, 1}, {u"NAME", S_OK, 2}, {u"join", S_OK, 3}, {u"Missing", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.pszName).ToUtf8());
        DISPID dispid = 0;
        EXPECT_EQ(c.hr, GetDispatchId(object.Dispatch(), c.pszName, &dispid));
        EXPECT_EQ(c.dispid, dispid);
    }
    EXPECT_TRUE(ComQuery<IDispatch>(object.Dispatch()));
    CComPtr<IUnknown> spOwn;
    EXPECT_EQ(S_OK, object.Dispatch()->QueryInterface(kComDispatchTestIid, ComOut(spOwn)));
}

TEST(ComDispatchTest, PropertyPutTakesItsValueAsTheNamedArgument)
{
    CComDispatchTestObject object;
    VARIANT varValue = MakeVariantI4(80);
    DISPID dispidPut = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&varValue, &dispidPut, 1, 1};
    ASSERT_EQ(S_OK,
              object.Dispatch()->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr));
    EXPECT_EQ(80, object.Volume());

    // Without the named argument the value has nowhere to go.
    DISPPARAMS paramsUnnamed = {&varValue, nullptr, 1, 0};
    EXPECT_EQ(DISP_E_PARAMNOTFOUND, object.Dispatch()->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &paramsUnnamed,
                                                              nullptr, nullptr, nullptr));
    // A read-only property refuses a put.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND,
              object.Dispatch()->Invoke(2, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr));

    // Text converts; a value out of range raises the object's error.
    CVariant varText(MakeVariantBstr(u"120"));
    EXCEPINFO excepInfo = {};
    EXPECT_EQ(DISP_E_EXCEPTION,
              InvokeDispatch(object.Dispatch(), 1, DISPATCH_PROPERTYPUT, &varText, 1, nullptr, &excepInfo));
    EXPECT_EQ(CWString(u"The volume runs from 0 to 100."), StringFromBstr(excepInfo.bstrDescription));
    ClearExcepInfo(&excepInfo);
    EXPECT_EQ(80, object.Volume());

    CVariant varResult;
    ASSERT_EQ(S_OK, InvokeDispatch(object.Dispatch(), 1, DISPATCH_PROPERTYGET, nullptr, 0, &varResult));
    EXPECT_EQ(VT_I4, varResult.vt);
    EXPECT_EQ(80, varResult.lVal);
}

TEST(ComDispatchTest, MethodsGetTheirArgumentsInCallOrder)
{
    CComDispatchTestObject object;
    // Invoke delivers the arguments last-first: rgvarg[0] is the last one.
    CVariant aReversed[] = {CVariant(MakeVariantI4(2)), CVariant(MakeVariantBstr(u"b")),
                            CVariant(MakeVariantBstr(u"a"))};
    DISPPARAMS params = {aReversed, nullptr, 3, 0};
    CVariant varResult;
    ASSERT_EQ(S_OK, object.Dispatch()->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &params, &varResult, nullptr, nullptr));
    EXPECT_EQ(CWString(u"a-ba-b"), StringFromBstr(varResult.bstrVal));

    const struct {
        WORD wFlags;
        UINT nArgs;
        DISPID dispid;
        HRESULT hr;
        const char* szWhy;
    } kCases[] = {
        {DISPATCH_METHOD, 1, 3, DISP_E_BADPARAMCOUNT, "too few arguments"},
        {DISPATCH_PROPERTYGET, 3, 3, DISP_E_MEMBERNOTFOUND, "a method is no property"},
        {DISPATCH_METHOD, 0, 2, S_OK, "a property read as a method without arguments"},
        {DISPATCH_METHOD, 0, 9, DISP_E_MEMBERNOTFOUND, "an unknown id"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        DISPPARAMS paramsCase = {aReversed + (3 - c.nArgs), nullptr, c.nArgs, 0};
        CVariant varOut;
        EXPECT_EQ(c.hr,
                  object.Dispatch()->Invoke(c.dispid, IID_NULL, 0, c.wFlags, &paramsCase, &varOut, nullptr, nullptr));
    }

    // A conversion failure names the argument, counted as Invoke counts them.
    CVariant aBad[] = {CVariant(MakeVariantBstr(u"many")), CVariant(MakeVariantBstr(u"b")),
                       CVariant(MakeVariantBstr(u"a"))};
    DISPPARAMS paramsBad = {aBad, nullptr, 3, 0};
    UINT nArgErr = 99;
    CVariant varNone;
    EXPECT_EQ(DISP_E_TYPEMISMATCH,
              object.Dispatch()->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &paramsBad, &varNone, nullptr, &nArgErr));
    EXPECT_EQ(0u, nArgErr);
}

TEST(ComDispatchTest, TypeInformationNamesMembersAndFindsTheDefaultEventInterface)
{
    CComDispatchTestObject object;
    CComPtr<ITypeInfo> spInfo;
    ASSERT_EQ(S_OK, object.Dispatch()->GetTypeInfo(0, 0, ComOut(spInfo)));
    BSTR bstrName = nullptr;
    UINT nNames = 0;
    ASSERT_EQ(S_OK, spInfo->GetNames(3, &bstrName, 1, &nNames));
    EXPECT_EQ(1u, nNames);
    EXPECT_EQ(CWString(u"Join"), AdoptBstr(bstrName));
    EXPECT_EQ(TYPE_E_ELEMENTNOTFOUND, spInfo->GetNames(42, &bstrName, 1, &nNames));

    // A class whose second interface is its default source: found the way hosts look.
    CComPtr<ITypeInfo> spClass = MakeClassTypeInfo(
        kComDispatchTestIid, {{spInfo, IMPLTYPEFLAG_FDEFAULT}, {spInfo, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}});
    TYPEATTR* pAttr = nullptr;
    ASSERT_EQ(S_OK, spClass->GetTypeAttr(&pAttr));
    EXPECT_EQ(TKIND_COCLASS, pAttr->typekind);
    const UINT nImplemented = pAttr->cImplTypes;
    spClass->ReleaseTypeAttr(pAttr);
    UINT nFound = nImplemented;
    for (UINT i = 0; i < nImplemented; ++i) {
        INT nFlags = 0;
        ASSERT_EQ(S_OK, spClass->GetImplTypeFlags(i, &nFlags));
        if ((nFlags & 7) == (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) {
            nFound = i;
            break;
        }
    }
    ASSERT_EQ(1u, nFound);
    HREFTYPE hRef = 0;
    ASSERT_EQ(S_OK, spClass->GetRefTypeOfImplType(nFound, &hRef));
    CComPtr<ITypeInfo> spEvents;
    ASSERT_EQ(S_OK, spClass->GetRefTypeInfo(hRef, ComOut(spEvents)));
    ASSERT_EQ(S_OK, spEvents->GetTypeAttr(&pAttr));
    EXPECT_EQ(kComDispatchTestIid, pAttr->guid);
    spEvents->ReleaseTypeAttr(pAttr);
}

} // namespace
