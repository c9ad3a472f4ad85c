/*
 * Follows an event from a COM control into a skin script. CEventTestControl describes its event
 * interface through class type information, and CTessarkPlaceholderEvents uses that to connect a
 * sink and name the event. When the control fires, the sink calls the fake window, whose handler
 * runs the script function with the arguments, and the script leaves its result in a state value
 * for the test to read. The host needs its skin and script before an event is fired. A placeholder
 * that has no object to connect is covered too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeSkinModel.h"
#include "platform/com/Bstr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/TypeInfo.h"
#include "support/HalvoraTest.h"
#include "system/tools/MessageBox.h"
#include "ui/skins/engine/ScriptEventSink.h"
#include "ui/skins/engine/ScriptHost.h"

using namespace skin_test;

namespace {

constexpr IID kTestEventsIid = {0x3A1C9E51, 0x7B0D, 0x4C2E, {0x9F, 0x11, 0x5D, 0x62, 0x80, 0x1B, 0x44, 0xA7}};
constexpr CLSID kTestControlClsid = {0x3A1C9E52, 0x7B0D, 0x4C2E, {0x9F, 0x11, 0x5D, 0x62, 0x80, 0x1B, 0x44, 0xA7}};
// Ties the two halves of the event together: FireSeeked sends this number and GetClassInfo gives
// it the name "Seeked". If they differed, the sink couldn't find the name.
constexpr DISPID kSeekedEvent = 7;

// A control with a "Caption" property and a default event interface holding "Seeked".
class CEventTestControl final : public CComObject<IDispatch, IConnectionPointContainer, IProvideClassInfo> {
public:
    CEventTestControl()
    {
        // Registers the event interface as a connection point. FireSeeked and GetConnectionCount
        // use the result of Find without a check and rely on this entry.
        m_points.Add(kTestEventsIid, this);
        auto spTable = std::make_shared<CDispatchTable>();
        spTable->AddProperty(
            u"Caption", [](CDispatchCall& call) { return call.SetResult(MakeVariantBstr(CWString(u"Clip"))), S_OK; });
        m_spTable = spTable;
    }

    // Takes over the variants: they are cleared after the call, which frees the string among them.
    // Arguments are given in call order, although DISPPARAMS holds them last first, so the order
    // the script sees is part of what is tested.
    void FireSeeked(std::vector<VARIANT> aArgs)
    {
        m_points.Find(kTestEventsIid)->FireDispatch(kSeekedEvent, aArgs.data(), static_cast<UINT>(aArgs.size()));
        for (VARIANT& var : aArgs)
            VariantClear(&var);
    }
    size_t GetConnectionCount() const { return m_points.Find(kTestEventsIid)->GetConnectionCount(); }

    // Reports no type information for the IDispatch itself, so properties are reached by name
    // through GetIDsOfNames and Invoke. The events are described by GetClassInfo instead.
    HRESULT GetTypeInfoCount(UINT* pctinfo) override { return *pctinfo = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override
    {
        return m_spTable->GetIDsOfNames(rgszNames, cNames, rgDispId);
    }
    HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD wFlags, DISPPARAMS* pParams, VARIANT* pResult, EXCEPINFO* pExcep,
                   UINT* puArgErr) override
    {
        return m_spTable->Invoke(dispid, wFlags, pParams, pResult, pExcep, puArgErr);
    }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override
    {
        return m_points.EnumConnectionPoints(ppEnum);
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        return m_points.FindConnectionPoint(riid, ppCP);
    }
    // Builds a class whose one interface is marked as source, meaning the control calls it rather
    // than implements it, and as default, which singles it out for a client that looks for the
    // events.
    HRESULT GetClassInfo(ITypeInfo** ppTI) override
    {
        auto spEvents = MakeDispatchTypeInfo(kTestEventsIid, {SDispatchMemberName{kSeekedEvent, CWString(u"Seeked")}});
        auto spClass = MakeClassTypeInfo(kTestControlClsid,
                                         {SImplementedType{spEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}});
        // The caller must receive a reference of its own, because the local pointer releases its
        // one on return.
        return ComCopyOut(spClass.Get(), ppTI);
    }

private:
    CConnectionPointList m_points;
    std::shared_ptr<const CDispatchTable> m_spTable;
};

class ScriptEventSinkTest : public CHalvoraTest {};

TEST_F(ScriptEventSinkTest, AControlEventWithThreeArgumentsReachesTheScriptInCallOrder)
{
    std::filesystem::create_directories(HomePath() / "skin");
    // The result needs both directions to work: Player.Caption calls back into the control while
    // its event is still being handled, and the joined arguments show their order.
    std::ofstream(HomePath() / "skin" / "main.js")
        << "function OnSeeked(a, b, c) { SetStateValue('seen', Player.Caption + ':' + [a, b, c].join(',')); }";
    CFakeEngine engine(CWString::FromUtf8((HomePath() / "skin").string() + "/"));
    CFakeWindow& window = engine.AddWindow(u"Main", RECT{0, 0, 100, 100});
    CTessarkScriptHost host;
    host.SetSkin(&engine);
    // Loads main.js from the skin's folder, which is why SetSkin comes first.
    host.ProcessSkinExtras({{CWString(u"Script"), CWString(u"main.js"), CWString()}});
    std::vector<CWString> astrEvents;
    // Plays the part of the skin's action list by running the function directly. It captures the
    // host and the list by reference, so both have to outlive the connection.
    window.m_fnOnEvent = [&](const CWString& strEvent, SAFEARRAY* pArgs) {
        astrEvents.push_back(strEvent);
        host.RunScriptFunction(CWString(u"OnSeeked"), pArgs); // the event's "Script::OnSeeked" action
    };

    // Adopt takes over the reference that the new object starts with, without adding another.
    auto spControl = CComPtr<CEventTestControl>::Adopt(new CEventTestControl);
    CTessarkPlaceholderEvents events(window);
    // "Player" serves twice: as the name under which the script finds the control and as the
    // prefix of the event name "Player::Seeked".
    events.ConnectPlaceholderEvents(host, CWString(u"Player"), spControl->GetIdentity());
    ASSERT_EQ(1u, events.GetSinkCount());
    spControl->FireSeeked({MakeVariantI4(1), MakeVariantBstr(CWString(u"two")), MakeVariantR8(3.5)});

    EXPECT_EQ(std::vector<CWString>{CWString(u"Player::Seeked")}, astrEvents);
    CVariant seen = host.GetEngineObject().GetStateValue(CWString(u"seen"));
    ASSERT_EQ(VT_BSTR, seen.vt);
    EXPECT_EQ(u"Clip:1,two,3.5", StringFromBstr(seen.bstrVal));

    // Checked from the control's side: its connection point must no longer hold the sink.
    events.DisconnectPlaceholderEvents();
    EXPECT_EQ(0u, spControl->GetConnectionCount());
}

TEST_F(ScriptEventSinkTest, APlaceholderWithoutObjectsIsReported)
{
    std::vector<CWString> astrBoxes;
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        astrBoxes.push_back(CWString(request.m_strText));
        return SMessageBoxAnswer{};
    });
    CFakeEngine engine(CWString(u"/nowhere/"));
    CFakeWindow& window = engine.AddWindow(u"Main", RECT{0, 0, 100, 100});
    CTessarkScriptHost host;
    CTessarkPlaceholderEvents events(window);
    events.ConnectPlaceholderEvents(host, CWString(u"Empty"), nullptr);
    // The responder refers to a local list, so it is removed before that list goes out of scope.
    SetMessageBoxResponder(nullptr);
    EXPECT_EQ(std::vector<CWString>{CWString(u"Placeholder 'Empty' does not export IUnknown")}, astrBoxes);
    EXPECT_EQ(0u, events.GetSinkCount());
}

} // namespace
