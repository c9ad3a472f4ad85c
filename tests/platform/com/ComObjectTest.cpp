#include <gtest/gtest.h>

#include <vector>

#include "platform/com/ClassFactory.h"
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/RunningObjects.h"

namespace {

constexpr IID kComTestIidFirst = {0x6F1C0A01, 0x1111, 0x4A00, {0x80, 1, 2, 3, 4, 5, 6, 7}};
constexpr IID kComTestIidSecond = {0x6F1C0A02, 0x1111, 0x4A00, {0x80, 1, 2, 3, 4, 5, 6, 7}};
constexpr IID kComTestIidDerived = {0x6F1C0A03, 0x1111, 0x4A00, {0x80, 1, 2, 3, 4, 5, 6, 7}};
constexpr CLSID kComTestClsid = {0x6F1C0A10, 0x2222, 0x4B00, {0x90, 9, 8, 7, 6, 5, 4, 3}};
constexpr IID kComTestEvents = {0x6F1C0A20, 0x3333, 0x4C00, {0xA0, 1, 1, 1, 1, 1, 1, 1}};

struct IComTestFirst : IUnknown {
    static constexpr const IID& kIid = kComTestIidFirst;
    using TBase = IUnknown;
    virtual int First() = 0;
};
struct IComTestSecond : IUnknown {
    static constexpr const IID& kIid = kComTestIidSecond;
    using TBase = IUnknown;
    virtual int Second() = 0;
};
struct IComTestDerived : IComTestSecond {
    static constexpr const IID& kIid = kComTestIidDerived;
    using TBase = IComTestSecond;
    virtual int Derived() = 0;
};

// Counts its destructions, so a test sees the object freed at exactly the last Release.
class CComTestObject final : public CComObject<IComTestFirst, IComTestDerived> {
public:
    explicit CComTestObject(int& nDestroyed) : m_nDestroyed(nDestroyed) {}
    int First() override { return 1; }
    int Second() override { return 2; }
    int Derived() override { return 3; }

private:
    ~CComTestObject() override { ++m_nDestroyed; }
    int& m_nDestroyed;
};

TEST(ComObjectTest, QueryInterfaceKeepsIdentityAndCountsReferences)
{
    int nDestroyed = 0;
    auto* pObject = new CComTestObject(nDestroyed);
    IComTestFirst* pFirst = pObject;

    IComTestDerived* pDerived = nullptr;
    ASSERT_EQ(S_OK, pFirst->QueryInterface(kComTestIidDerived, reinterpret_cast<void**>(&pDerived)));
    IComTestSecond* pSecond = nullptr;
    ASSERT_EQ(S_OK, pDerived->QueryInterface(kComTestIidSecond, reinterpret_cast<void**>(&pSecond)));
    EXPECT_EQ(2, pSecond->Second());
    EXPECT_EQ(3, pDerived->Derived());
    EXPECT_EQ(3u, pObject->GetRefCount());

    // IUnknown is the same pointer whichever interface asks.
    IUnknown* pUnkA = nullptr;
    IUnknown* pUnkB = nullptr;
    ASSERT_EQ(S_OK, pFirst->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&pUnkA)));
    ASSERT_EQ(S_OK, pSecond->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&pUnkB)));
    EXPECT_EQ(pUnkA, pUnkB);
    EXPECT_TRUE(IsSameComObject(pSecond, pFirst));

    void* pNone = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, pFirst->QueryInterface(IID_IDispatch, &pNone));
    EXPECT_EQ(nullptr, pNone);
    EXPECT_EQ(E_POINTER, pFirst->QueryInterface(IID_IUnknown, nullptr));

    for (IUnknown* p : std::vector<IUnknown*>{pUnkA, pUnkB, pSecond, pDerived})
        p->Release();
    EXPECT_EQ(0, nDestroyed);
    EXPECT_EQ(0u, pFirst->Release());
    EXPECT_EQ(1, nDestroyed);
}

TEST(ComObjectTest, SmartPointersAdoptOutParametersAndReleaseOnce)
{
    int nDestroyed = 0;
    {
        auto spObject = CComPtr<IComTestFirst>::Adopt(new CComTestObject(nDestroyed));
        CComPtr<IComTestDerived> spDerived;
        ASSERT_EQ(S_OK, spObject->QueryInterface(kComTestIidDerived, ComOut(spDerived)));
        EXPECT_EQ(3, spDerived->Derived());
        EXPECT_TRUE(ComQuery<IComTestSecond>(spObject.Get()));
        EXPECT_FALSE(ComQuery<IDispatch>(spObject.Get()));
    }
    EXPECT_EQ(1, nDestroyed);
}

TEST(ComObjectTest, ClassesAreFoundByClsidAndProgIdWhileRegistered)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    int nDestroyed = 0;
    {
        CClassRegistration registration(kComTestClsid, MakeClassFactory([&nDestroyed] {
                                            return CComPtr<IUnknown>::Adopt(
                                                static_cast<IComTestFirst*>(new CComTestObject(nDestroyed)));
                                        }),
                                        u"Halvora.ComTest");
        ASSERT_TRUE(registration.IsRegistered());

        CLSID clsid = {};
        ASSERT_EQ(S_OK, CLSIDFromProgID(u"halvora.comtest", &clsid));
        EXPECT_EQ(kComTestClsid, clsid);
        LPOLESTR pszProgID = nullptr;
        ASSERT_EQ(S_OK, ProgIDFromCLSID(kComTestClsid, &pszProgID));
        EXPECT_EQ(CWString(u"Halvora.ComTest"), CWString(pszProgID));
        CoTaskMemFree(pszProgID);

        LPOLESTR pszClsid = nullptr;
        ASSERT_EQ(S_OK, StringFromCLSID(kComTestClsid, &pszClsid));
        CLSID clsidBack = {};
        EXPECT_EQ(S_OK, CLSIDFromString(pszClsid, &clsidBack));
        EXPECT_EQ(kComTestClsid, clsidBack);
        CoTaskMemFree(pszClsid);
        EXPECT_EQ(S_OK, CLSIDFromString(u"Halvora.ComTest", &clsidBack));
        EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromString(u"{not a class}", &clsidBack));

        CComPtr<IComTestSecond> spSecond;
        ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, kComTestIidSecond, ComOut(spSecond)));
        EXPECT_EQ(2, spSecond->Second());
        CComPtr<IUnknown> spAggregate;
        EXPECT_EQ(CLASS_E_NOAGGREGATION,
                  CoCreateInstance(clsid, spSecond.Get(), CLSCTX_INPROC_SERVER, IID_IUnknown, ComOut(spAggregate)));
    }
    EXPECT_EQ(1, nDestroyed);
    CComPtr<IUnknown> spGone;
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(kComTestClsid, nullptr, CLSCTX_ALL, IID_IUnknown, ComOut(spGone)));
    CLSID clsid = {};
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"Halvora.ComTest", &clsid));
    CoUninitialize();
}

TEST(ComObjectTest, InitialisationCountsPerThreadAndCreationNeedsIt)
{
    CComPtr<IUnknown> spObject;
    EXPECT_EQ(CO_E_NOTINITIALIZED,
              CoCreateInstance(kComTestClsid, nullptr, CLSCTX_ALL, IID_IUnknown, ComOut(spObject)));
    EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    EXPECT_EQ(S_FALSE, CoInitialize(nullptr));
    EXPECT_EQ(RPC_E_CHANGED_MODE, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    CoUninitialize();
    EXPECT_TRUE(IsComInitializedOnThread());
    CoUninitialize();
    EXPECT_FALSE(IsComInitializedOnThread());
}

TEST(ComObjectTest, TheRunningObjectTableHoldsObjectsUntilRevoked)
{
    int nDestroyed = 0;
    auto spObject = CComPtr<IUnknown>::Adopt(static_cast<IComTestFirst*>(new CComTestObject(nDestroyed)));
    DWORD dwActive = 0;
    ASSERT_EQ(S_OK, RegisterActiveObject(spObject.Get(), kComTestClsid, ACTIVEOBJECT_STRONG, &dwActive));
    DWORD dwNamed = 0;
    ASSERT_EQ(S_OK, RegisterRunningObject(u"Halvora Test Object", spObject.Get(), &dwNamed));
    spObject.Reset();
    EXPECT_EQ(0, nDestroyed);

    CComPtr<IUnknown> spFound;
    ASSERT_EQ(S_OK, GetActiveObject(kComTestClsid, nullptr, ComOut(spFound)));
    EXPECT_TRUE(ComQuery<IComTestFirst>(spFound.Get()));
    CComPtr<IUnknown> spByName;
    ASSERT_EQ(S_OK, GetRunningObject(u"halvora test object", ComOut(spByName)));
    EXPECT_EQ(spFound, spByName);
    spFound.Reset();
    spByName.Reset();

    EXPECT_EQ(S_OK, RevokeActiveObject(dwActive, nullptr));
    EXPECT_EQ(E_INVALIDARG, RevokeActiveObject(dwActive, nullptr));
    EXPECT_EQ(MK_E_UNAVAILABLE, GetActiveObject(kComTestClsid, nullptr, ComOut(spFound)));
    EXPECT_EQ(0, nDestroyed);
    EXPECT_EQ(S_OK, RevokeRunningObject(dwNamed));
    EXPECT_EQ(1, nDestroyed);
}

// An event source: a dispatch object with one connection point.
class CComTestEventSource final : public CComObject<IConnectionPointContainer> {
public:
    CComTestEventSource() { m_pPoint = m_points.Add(kComTestEvents, this); }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override
    {
        return m_points.EnumConnectionPoints(ppEnum);
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        return m_points.FindConnectionPoint(riid, ppCP);
    }
    CConnectionPoint* Point() { return m_pPoint; }

private:
    CConnectionPointList m_points;
    CConnectionPoint* m_pPoint = nullptr;
};

// A sink that records the events it gets (the name and its arguments in call order).
CComPtr<IDispatch> MakeComTestSink(std::vector<CWString>& aLog)
{
    auto spTable = std::make_shared<CDispatchTable>();
    spTable->AddMethod(u"Changed", [&aLog](CDispatchCall& call) {
        CWString strEntry = u"Changed";
        for (UINT i = 0; i < call.GetArgCount(); ++i) {
            CWString strArg;
            EXPECT_EQ(S_OK, call.GetString(i, strArg));
            strEntry += u" " + strArg;
        }
        aLog.push_back(strEntry);
        return S_OK;
    });
    return CComPtr<IDispatch>::Adopt(new CTableDispatch(spTable, kComTestEvents));
}

TEST(ComObjectTest, ConnectionPointsFireToEverySinkUntilUnadvised)
{
    auto spSource = MakeRef<CComTestEventSource>();
    CComPtr<IConnectionPoint> spPoint;
    ASSERT_EQ(S_OK, spSource->FindConnectionPoint(kComTestEvents, ComOut(spPoint)));
    CComPtr<IConnectionPoint> spNone;
    EXPECT_EQ(CONNECT_E_NOCONNECTION, spSource->FindConnectionPoint(kComTestIidFirst, ComOut(spNone)));
    CComPtr<IConnectionPointContainer> spBack;
    ASSERT_EQ(S_OK, spPoint->GetConnectionPointContainer(ComOut(spBack)));
    EXPECT_TRUE(IsSameComObject(spBack.Get(), spSource.Get()));

    std::vector<CWString> aFirst;
    std::vector<CWString> aSecond;
    DWORD dwFirst = 0;
    DWORD dwSecond = 0;
    ASSERT_EQ(S_OK, spPoint->Advise(MakeComTestSink(aFirst).Get(), &dwFirst));
    ASSERT_EQ(S_OK, spPoint->Advise(MakeComTestSink(aSecond).Get(), &dwSecond));
    EXPECT_NE(dwFirst, dwSecond);

    CComPtr<IEnumConnections> spEnum;
    ASSERT_EQ(S_OK, spPoint->EnumConnections(ComOut(spEnum)));
    CONNECTDATA aData[3] = {};
    ULONG nFetched = 0;
    EXPECT_EQ(S_FALSE, spEnum->Next(3, aData, &nFetched));
    ASSERT_EQ(2u, nFetched);
    EXPECT_EQ(dwFirst, aData[0].dwCookie);
    for (ULONG i = 0; i < nFetched; ++i)
        aData[i].pUnk->Release();

    const VARIANT aArgs[] = {MakeVariantI4(7), MakeVariantI4(8)};
    const DISPID dispidChanged = 1;
    EXPECT_EQ(2, spSource->Point()->FireDispatch(dispidChanged, aArgs, 2));
    ASSERT_EQ(S_OK, spPoint->Unadvise(dwFirst));
    EXPECT_EQ(CONNECT_E_NOCONNECTION, spPoint->Unadvise(dwFirst));
    EXPECT_EQ(1, spSource->Point()->FireDispatch(dispidChanged, aArgs, 2));

    EXPECT_EQ(std::vector<CWString>{u"Changed 7 8"}, aFirst);
    EXPECT_EQ((std::vector<CWString>{u"Changed 7 8", u"Changed 7 8"}), aSecond);

    // A sink that does not answer the event interface cannot connect.
    int nDestroyed = 0;
    auto spOther = CComPtr<IUnknown>::Adopt(static_cast<IComTestFirst*>(new CComTestObject(nDestroyed)));
    DWORD dwOther = 0;
    EXPECT_EQ(CONNECT_E_CANNOTCONNECT, spPoint->Advise(spOther.Get(), &dwOther));
}

} // namespace
