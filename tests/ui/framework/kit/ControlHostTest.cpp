// The control host with a control of our own: creation and persistence order, in-place
// activation (off screen for an invisible control), extent and position, verbs, typed
// dispatch calls, events, property notices, ambient properties and the reset.

#include "ui/framework/kit/ControlHost.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Button.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/window/Monitors.h"
#include "platform/window/WindowDC.h"
#include "ui/framework/kit/AxTestControl.h"
#include "ui/framework/KitTestSupport.h"

using namespace ax_test;

namespace {

// Records what the host hands on.
class CAxTestHandler : public AxDefaultHandler {
public:
    struct SCall {
        std::string strKind;
        int nControlId;
        DISPID dispid;
        LONG nFirstArg;
    };
    std::vector<SCall> m_aCalls;

    // Arguments in DISPPARAMS are stored last to first, so the first one sits at cArgs - 1. With
    // the single argument of "Tick" that is index 0; an event without arguments is recorded as -1.
    HRESULT OnEvent(AxHost*, int nId, DISPPARAMS* pParams, DISPID dispid, VARIANT*) override
    {
        const LONG nArg = pParams && pParams->cArgs ? pParams->rgvarg[pParams->cArgs - 1].lVal : -1;
        m_aCalls.push_back({"event", nId, dispid, nArg});
        return E_NOTIMPL;
    }
    HRESULT OnPropertyChange(AxHost*, int nId, DISPPARAMS*, DISPID dispid, VARIANT*) override
    {
        m_aCalls.push_back({"property", nId, dispid, -1});
        return S_OK;
    }
};

// Joins one host, one foreign parent window and one registered test control class. The tests set
// flags in m_state, create the control through the host, and read back from m_state what reached
// the control.
class ControlHostTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        // Must come after CoInitialize and before a Create, which finds the control by its
        // registered class id.
        m_spClass = std::make_unique<CAxTestControlClass>(m_state);
        m_hParent = MakeForeign(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 500, 400});
        m_spHost = MakeVXWnd<AxHost>();
    }
    // The host goes first, while the control's class, its state and COM are still there for the
    // release. The class registration is taken back before COM is shut down.
    void TearDown() override
    {
        m_spHost.reset();
        Pump();
        m_spClass.reset();
        CoUninitialize();
        CKitTest::TearDown();
    }

    // The defaults give a visible control of 50 by 30 pixels at (10, 20); the control id 7 is what
    // the events are later expected to carry.
    bool Create(DWORD dwStyle = WS_CHILD | WS_VISIBLE, const VXRect& rc = VXRect(10, 20, 60, 50))
    {
        return m_spHost->Create(kAxTestClsid, dwStyle, rc, 7, VXWndRef::FromHwnd(m_hParent));
    }

    // Valid only after a successful Create. The cast holds because kAxTestClsid is served by the
    // factory that makes CAxTestControl.
    CAxTestControl& Control() { return *static_cast<CAxTestControl*>(m_spHost->GetControl()); }

    // The window rectangle comes in screen coordinates. Only its corner is converted to the
    // parent's client area, and the size is added back.
    RECT WindowRectInParent() const
    {
        RECT rc{};
        ::GetWindowRect(m_spHost->GetHwnd(), &rc);
        POINT pt{rc.left, rc.top};
        ::ScreenToClient(m_hParent, &pt);
        return RECT{pt.x, pt.y, pt.x + rc.right - rc.left, pt.y + rc.bottom - rc.top};
    }

    // Gives the calls logged from an index on; a test notes the log's size before a step and
    // passes it here to see that step alone. The index must not exceed the log's size.
    std::vector<std::string> CallsFrom(size_t nFirst) const
    {
        return std::vector<std::string>(m_state.astrCalls.begin() + static_cast<std::ptrdiff_t>(nFirst),
                                        m_state.astrCalls.end());
    }

    SAxTestControlState m_state;
    std::unique_ptr<CAxTestControlClass> m_spClass;
    HWND m_hParent = nullptr;
    VXWndPtr<AxHost> m_spHost;
};

bool AxTestSameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(ControlHostTest, CreationStartsPersistenceAroundTheClientSiteAsTheControlAsks)
{
    struct SCase {
        DWORD dwMisc;
        bool bStreamInit;
        bool bStorage;
        std::vector<std::string> astrStart;
        const char* szWhy;
    };
    // Each case switches interfaces on or off and lists the start of the log it must lead to. With
    // both persistence interfaces refused, creation still succeeds and no InitNew appears.
    const SCase kCases[] = {
        {0, true, false, {"InitNew", "SetClientSite"}, "stream persistence, then the site"},
        {OLEMISC_SETCLIENTSITEFIRST, true, false, {"SetClientSite", "InitNew"}, "the site first when asked"},
        {0, false, true, {"InitNew storage", "SetClientSite"}, "a new storage in memory"},
        {0, false, false, {"SetClientSite"}, "no persistence is accepted"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_state.astrCalls.clear();
        m_state.dwMisc = c.dwMisc;
        m_state.bStreamInit = c.bStreamInit;
        m_state.bStorage = c.bStorage;
        ASSERT_TRUE(Create());
        std::vector<std::string> astrExpected = c.astrStart;
        // Every case ends alike, with the size and then verb -5, OLEIVERB_INPLACEACTIVATE. The
        // first case thus expects InitNew, SetClientSite, SetExtent, DoVerb -5.
        astrExpected.insert(astrExpected.end(), {"SetExtent", "DoVerb -5"});
        EXPECT_EQ(m_state.astrCalls, astrExpected);
        // The host holds one control at a time, so it is freed for the next case.
        EXPECT_TRUE(m_spHost->Destroy());
    }
}

TEST_F(ControlHostTest, AVisibleControlIsActivatedInPlaceAndResetGivesEverythingBack)
{
    ASSERT_TRUE(Create());
    const HWND hControl = m_spHost->GetHwnd();
    ASSERT_TRUE(::IsWindow(hControl));
    EXPECT_EQ(::GetParent(hControl), m_hParent);
    EXPECT_TRUE(AxTestSameRect(WindowRectInParent(), RECT{10, 20, 60, 50}));
    EXPECT_TRUE(::IsWindowVisible(hControl));
    // Disabled only for the duration of the verb, as the next check on the same window shows.
    EXPECT_FALSE(m_state.bParentEnabledWhenActivated) << "the parent is disabled while the control activates";
    EXPECT_TRUE(::IsWindowEnabled(m_hParent));
    EXPECT_EQ(m_spHost->GetEventIid(), kAxTestEventsIid);
    EXPECT_EQ(m_state.pPoints->Find(kAxTestEventsIid)->GetConnectionCount(), 1U);
    EXPECT_EQ(m_state.pPoints->Find(IID_IPropertyNotifySink)->GetConnectionCount(), 1U);

    const size_t nBefore = m_state.astrCalls.size();
    EXPECT_TRUE(m_spHost->Destroy());
    // The order matters: hide (-3), deactivate in place, take the site away, then close with 1,
    // which is OLECLOSE_NOSAVE.
    EXPECT_EQ(CallsFrom(nBefore),
              (std::vector<std::string>{"DoVerb -3", "InPlaceDeactivate", "SetClientSite null", "Close 1"}));
    // The count was taken inside Close; the connection points themselves went with the control.
    EXPECT_EQ(m_state.nConnectionsAtClose, 0U) << "both sinks were unadvised";
    EXPECT_EQ(m_state.nLive, 0) << "the control was released";
    EXPECT_FALSE(::IsWindow(hControl));
    EXPECT_EQ(m_spHost->GetHwnd(), nullptr);
    EXPECT_EQ(m_spHost->GetControlId(), -1);
}

TEST_F(ControlHostTest, AnInvisibleControlIsActivatedFarAwayAndHiddenBeforeItComesBack)
{
    for (const auto& [dwStyle, dwMisc] : {std::pair<DWORD, DWORD>{WS_CHILD, 0},
                                          std::pair<DWORD, DWORD>{WS_CHILD | WS_VISIBLE, OLEMISC_INVISIBLEATRUNTIME}}) {
        SCOPED_TRACE(dwMisc ? "invisible at run time" : "created without WS_VISIBLE");
        // A fresh state empties the log and rectangles of the pass before. This is possible only
        // because no control is alive here; its count in nLive would be lost.
        m_state = SAxTestControlState();
        m_state.dwMisc = dwMisc;
        ASSERT_TRUE(Create(dwStyle));
        ASSERT_EQ(m_state.arcVerbs.size(), 2U);
        // The activation rectangle is the wanted one moved by 32000 on both axes, so (10, 20)
        // becomes (-31990, -31980) and nothing flashes up on the screen.
        EXPECT_TRUE(AxTestSameRect(m_state.arcVerbs[0], RECT{10 - 32000, 20 - 32000, 60 - 32000, 50 - 32000}));
        // The last three calls only: activate, hide, and then move to the wanted place, by which
        // time the window can no longer be seen.
        EXPECT_EQ(CallsFrom(m_state.astrCalls.size() - 3),
                  (std::vector<std::string>{"DoVerb -5", "DoVerb -3", "SetObjectRects"}));
        EXPECT_TRUE(AxTestSameRect(m_state.arcObjectRects.back(), RECT{10, 20, 60, 50}));
        EXPECT_FALSE(::IsWindowVisible(m_spHost->GetHwnd()));
        // The host's kept style must agree with the hidden window, also in the second case, which
        // asked for WS_VISIBLE.
        EXPECT_EQ(m_spHost->GetKeptStyle() & WS_VISIBLE, 0U);
        m_spHost->Destroy();
    }
}

TEST_F(ControlHostTest, FailedCreationsReleaseTheControlAndLeaveNoWindow)
{
    const CLSID clsidUnknown = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // No class is registered under this id, so creation fails before there is a control at all.
    EXPECT_FALSE(
        m_spHost->Create(clsidUnknown, WS_CHILD | WS_VISIBLE, VXRect(0, 0, 10, 10), 1, VXWndRef::FromHwnd(m_hParent)));
    EXPECT_EQ(m_spHost->GetHwnd(), nullptr);

    m_state.bFailInit = true;
    EXPECT_FALSE(Create());
    // InitNew fails before the site was ever set, yet the cleanup still clears the site and closes
    // the control. No verb appears, since activation was not reached.
    EXPECT_EQ(m_state.astrCalls, (std::vector<std::string>{"InitNew", "SetClientSite null", "Close 1"}));
    EXPECT_EQ(m_state.nLive, 0);
    EXPECT_EQ(m_spHost->GetHwnd(), nullptr);
    EXPECT_EQ(m_spHost->GetControl(), nullptr);
}

TEST_F(ControlHostTest, TheRectangleTakesTheSizeTheControlAcceptsOrStaysWhenRefused)
{
    ASSERT_TRUE(Create());
    m_spHost->SetRect(5, 6, 200, 50);
    // The arguments are left, top, width and height. Of the 200 pixels asked for, the control
    // accepts 96, so the right edge is 5 + 96 = 101; the height of 50 passes unchanged and gives
    // 56.
    EXPECT_EQ(m_spHost->GetRect(), VXRect(5, 6, 5 + 96, 6 + 50)) << "the control takes at most an inch";
    EXPECT_TRUE(AxTestSameRect(WindowRectInParent(), RECT{5, 6, 101, 56}));

    m_state.bRefuseExtent = true;
    m_spHost->SetRect(0, 0, 40, 40);
    // A refused size drops the whole request: the position stays at (5, 6) too, although only the
    // extent was refused.
    EXPECT_EQ(m_spHost->GetRect(), VXRect(5, 6, 101, 56));
    EXPECT_TRUE(AxTestSameRect(WindowRectInParent(), RECT{5, 6, 101, 56}));
}

TEST_F(ControlHostTest, WindowPositionsGoToTheControlAndVerbsShowAndHide)
{
    ASSERT_TRUE(Create());
    size_t nBefore = m_state.astrCalls.size();
    EXPECT_TRUE(m_spHost->SetWindowPos(VXWndRef::FromHwnd(HWND_TOP), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(CallsFrom(nBefore).empty()) << "only the z-order changes";

    m_spHost->SetWindowPos(VXWndRef(), 30, 40, 0, 0, SWP_NOSIZE);
    // The control was 50 by 30, so moving it to (30, 40) puts the far corner at (80, 70).
    EXPECT_EQ(m_spHost->GetRect(), VXRect(30, 40, 80, 70)) << "the size is kept";

    nBefore = m_state.astrCalls.size();
    m_spHost->SetWindowPos(VXWndRef(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
    // Hiding goes through the verb alone; with NOMOVE and NOSIZE set, no extent or rectangle is
    // sent.
    EXPECT_EQ(CallsFrom(nBefore), std::vector<std::string>{"DoVerb -3"});
    EXPECT_FALSE(::IsWindowVisible(m_spHost->GetHwnd()));
    // ShowWindow reports whether the window was visible before the call, as the Win32 function
    // does, so showing returns false here and hiding below returns true.
    EXPECT_FALSE(m_spHost->ShowWindow(SW_SHOW)) << "it was hidden";
    EXPECT_TRUE(::IsWindowVisible(m_spHost->GetHwnd()));
    EXPECT_TRUE(m_spHost->ShowWindow(SW_HIDE));
    EXPECT_EQ(m_state.astrCalls.back(), "DoVerb -3");
}

TEST_F(ControlHostTest, TypedCallsPassArgumentsInOrderAndConvertResults)
{
    ASSERT_TRUE(Create());
    constexpr DISPID kEnabled = 1, kCombine = 2, kAnswer = 3, kFail = 4;
    // A list of argument types, one VARTYPE a byte, ended by 0; the arguments after it must match
    // it in number and kind.
    const BYTE abBool[] = {VT_BOOL, 0};
    // The 5 has to reach the control as VARIANT_TRUE, because its setter accepts no other value as
    // true.
    m_spHost->InvokeHelper(kEnabled, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, abBool, 5);
    EXPECT_TRUE(m_state.bEnabled) << "the put passes its value as the named argument";
    // Starts at neither 0 nor 1, so the check shows that the call wrote it. The result is a BOOL
    // of 1, not the -1 of VARIANT_TRUE.
    BOOL bEnabled = 7;
    m_spHost->InvokeHelper(kEnabled, DISPATCH_PROPERTYGET, VT_BOOL, &bEnabled, nullptr);
    EXPECT_EQ(bEnabled, 1);
    m_spHost->InvokeHelper(kEnabled, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, abBool, 0);
    m_spHost->InvokeHelper(kEnabled, DISPATCH_PROPERTYGET, VT_BOOL, &bEnabled, nullptr);
    EXPECT_EQ(bEnabled, 0);

    const BYTE abCombine[] = {VT_I4, VT_BSTR, VT_R4, 0};
    CWString strCombined;
    // C++ passes 2.5 as a double through the variable arguments, while the control insists on
    // VT_R4, so the helper has to read a double and hand on a float.
    m_spHost->InvokeHelper(kCombine, DISPATCH_METHOD, VT_BSTR, &strCombined, abCombine, 7, u"text", 2.5);
    EXPECT_EQ(strCombined, CWString(u"7|text|2.5"));

    LONG nAnswer = 0;
    m_spHost->InvokeHelper(kAnswer, DISPATCH_METHOD, VT_I4, &nAnswer, nullptr);
    EXPECT_EQ(nAnswer, 42) << "the text result is converted";

    try {
        m_spHost->InvokeHelper(kFail, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
        // Reached only if nothing was thrown; without it a call that returned quietly would pass
        // the test.
        ADD_FAILURE() << "the raised error reaches the caller";
    } catch (const CAxHostError& error) {
        EXPECT_EQ(error.GetResult(), E_ACCESSDENIED);
        EXPECT_EQ(error.GetDescription(), CWString(u"Broken"));
    }
    try {
        // The control's table ends at id 4, so 99 belongs to no member.
        m_spHost->InvokeHelper(99, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
        ADD_FAILURE() << "an unknown member is an error";
    } catch (const CAxHostError& error) {
        EXPECT_EQ(error.GetResult(), DISP_E_MEMBERNOTFOUND);
    }
}

TEST_F(ControlHostTest, EventsAndPropertyNoticesReachTheInstalledHandler)
{
    CAxTestHandler handler;
    m_spHost->SetHandler(&handler);
    // Both ways of finding the event interface must lead to the same id and the same delivery. The
    // flag is set before Create because the host looks for the interface while creating.
    for (bool bClassInfo2 : {true, false}) {
        SCOPED_TRACE(bClassInfo2 ? "event interface from the class info's guid" : "from the type information");
        handler.m_aCalls.clear();
        m_state.bClassInfo2 = bClassInfo2;
        ASSERT_TRUE(Create());
        EXPECT_EQ(m_spHost->GetEventIid(), kAxTestEventsIid);
        Control().FireEvent(kAxTestTickEvent, 123);
        Control().NotifyChanged(9);
        // One event and one notice, in the order they were fired; asserted because both entries
        // are indexed below.
        ASSERT_EQ(handler.m_aCalls.size(), 2U);
        EXPECT_EQ(handler.m_aCalls[0].strKind, "event");
        EXPECT_EQ(handler.m_aCalls[0].nControlId, 7);
        EXPECT_EQ(handler.m_aCalls[0].dispid, kAxTestTickEvent);
        EXPECT_EQ(handler.m_aCalls[0].nFirstArg, 123);
        EXPECT_EQ(handler.m_aCalls[1].strKind, "property");
        EXPECT_EQ(handler.m_aCalls[1].dispid, 9);
        m_spHost->Destroy();
    }
}

TEST_F(ControlHostTest, TheSiteAnswersAmbientPropertiesByIdAndNoNames)
{
    m_state.dwMisc = OLEMISC_ACTSLIKEBUTTON;
    // The default push button style, on a control that says it acts like a button, is the setup
    // for which DISPLAYASDEFAULT is expected to be true.
    ASSERT_TRUE(Create(WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON));
    // Ambient properties are read from the client site the host gave the control, so the test asks
    // just as a control would.
    CComPtr<IDispatch> spAmbient = ComQuery<IDispatch>(m_state.spSite.Get());
    ASSERT_TRUE(spAmbient);
    struct SCase {
        DISPID dispid;
        HRESULT hr;
        VARTYPE vt;
        LONG nValue;
    };
    // The last case is a property the site does not supply; the variant must then stay VT_EMPTY
    // beside the error.
    const SCase kCases[] = {
        {DISPID_AMBIENT_APPEARANCE, S_OK, VT_I2, 1},
        {DISPID_AMBIENT_USERMODE, S_OK, VT_BOOL, VARIANT_TRUE},
        {DISPID_AMBIENT_MESSAGEREFLECT, S_OK, VT_BOOL, VARIANT_TRUE},
        {DISPID_AMBIENT_DISPLAYASDEFAULT, S_OK, VT_BOOL, VARIANT_TRUE},
        {DISPID_AMBIENT_UIDEAD, S_OK, VT_BOOL, VARIANT_FALSE},
        {DISPID_AMBIENT_LOCALEID, S_OK, VT_I4, static_cast<LONG>(GetThreadLocale())},
        {DISPID_AMBIENT_DISPLAYNAME, S_OK, VT_BSTR, 0},
        {DISPID_AMBIENT_FONT, DISP_E_MEMBERNOTFOUND, VT_EMPTY, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.dispid);
        CVariant var;
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        EXPECT_EQ(spAmbient->Invoke(c.dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &var, nullptr, nullptr), c.hr);
        EXPECT_EQ(var.vt, c.vt);
        if (c.vt == VT_I2 || c.vt == VT_BOOL) {
            // iVal and boolVal share the same 16 bits of the variant, so one comparison serves
            // both types; VARIANT_TRUE reads as -1.
            EXPECT_EQ(var.iVal, c.nValue);
        } else if (c.vt == VT_I4) {
            EXPECT_EQ(var.lVal, c.nValue);
        } else if (c.vt == VT_BSTR) {
            EXPECT_EQ(SysStringLen(var.bstrVal), 0U);
        }
    }

    LPOLESTR apszNames[] = {const_cast<LPOLESTR>(u"UserMode"), const_cast<LPOLESTR>(u"BackColor")};
    // Filled with a value that is no answer, so an id the site left alone would show.
    DISPID aIds[] = {1234, 1234};
    EXPECT_EQ(spAmbient->GetIDsOfNames(IID_NULL, apszNames, 2, 0, aIds), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(aIds[0], DISPID_UNKNOWN) << "every id is filled, none left as it was";
    EXPECT_EQ(aIds[1], DISPID_UNKNOWN);
}

TEST_F(ControlHostTest, HimetricConversionFollowsTheDevicePixelsPerInch)
{
    const HDC hScreen = ::GetDC(nullptr);
    POINT pt{96, 48};
    // One inch is 2540 HIMETRIC, so at 96 pixels per inch 96 becomes 2540 and 48 becomes 1270. The
    // expected numbers hold only for a screen with that density.
    PixelsToHimetric(hScreen, &pt);
    EXPECT_EQ(pt.x, 2540);
    EXPECT_EQ(pt.y, 1270);
    // 1323 * 96 / 2540 is just over 50 and gives 50; 1 * 96 / 2540 is about 0.04 and gives 0.
    pt = POINT{1323, 1};
    HimetricToPixels(hScreen, &pt);
    EXPECT_EQ(pt.x, 50) << "rounded to the nearest pixel";
    EXPECT_EQ(pt.y, 0);
    ::ReleaseDC(nullptr, hScreen);
    // The point still holds 50 from the conversion above, which is what must be left.
    PixelsToHimetric(nullptr, &pt);
    EXPECT_EQ(pt.x, 50) << "a null DC changes nothing";
}

} // namespace
