/*
 * Gives tests a COM control whose behaviour is set, and whose treatment is logged, through one
 * shared state struct. The class object at the end registers a factory; the controls it makes find
 * the state through a global pointer and read its flags when they are called, so a test can change
 * them between calls or creations. The calls whose order matters append a text to the state's log,
 * and a test compares that log as a vector of strings. The state has to outlive the controls, and
 * the class object has to outlive their windows.
 */
#pragma once
// A control of our own for the control host's tests: it is activated in place in a window of
// its own, keeps its extent, answers typed dispatch calls ("Enabled", "Combine", "Answer",
// "Fail"), fires "Tick" on its event interface and property notices, and records what the
// host does to it.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/ClassFactory.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/TypeInfo.h"
#include "ui/framework/kit/ControlHost.h"

namespace ax_test {

constexpr CLSID kAxTestClsid = {0x6A1E0C11, 0x2B7D, 0x4C55, {0x91, 0x3E, 0x0D, 0x52, 0x7A, 0x44, 0x10, 0x01}};
constexpr IID kAxTestEventsIid = {0x6A1E0C12, 0x2B7D, 0x4C55, {0x91, 0x3E, 0x0D, 0x52, 0x7A, 0x44, 0x10, 0x02}};
constexpr const char16_t* kAxTestWindowClass = u"Halvora Ax Test Control";
// The one event of the control's event interface, "Tick".
constexpr DISPID kAxTestTickEvent = 5;
// The control takes at most this width (HIMETRIC: one inch, 96 pixels).
constexpr LONG kAxTestMaxWidth = 2540;

// What the test control is told to be, and what happened to it.
struct SAxTestControlState {
    DWORD dwMisc = 0;
    // bStreamInit, bStorage and bClassInfo2 decide which interfaces QueryInterface admits to;
    // bFailInit makes either InitNew fail after it has been logged.
    bool bStreamInit = true;
    bool bStorage = false;
    bool bFailInit = false;
    bool bRefuseExtent = false;
    bool bClassInfo2 = true;

    std::vector<std::string> astrCalls;
    std::vector<RECT> arcVerbs;
    std::vector<RECT> arcObjectRects;
    // Starts as true, the opposite of what the host test expects, so a false can only have been
    // recorded by an activation.
    bool bParentEnabledWhenActivated = true;
    // Raised by the constructor and lowered by the destructor, so 0 after a teardown proves that
    // no reference to a control was left.
    int nLive = 0;
    // Starts at a count the tests do not expect, so a 0 shows that Close ran and found no sinks.
    size_t nConnectionsAtClose = 99;
    bool bEnabled = false;
    CComPtr<IOleClientSite> spSite;
    // Points into the live control and is cleared by its destructor; a count wanted after the
    // release has to come from nConnectionsAtClose.
    CConnectionPointList* pPoints = nullptr;
};

// Set while a CAxTestControlClass lives. The factory's lambda captures nothing and reads the state
// from here.
inline SAxTestControlState* g_pAxTestState = nullptr;

// Widens byte by byte, which holds for ASCII such as the digits and points used here, not for
// multi-byte text.
inline CWString AxTestWide(const std::string& str)
{
    return CWString(std::u16string(str.begin(), str.end()).c_str());
}

class CAxTestControl final : public CComObject<IOleObject, IOleInPlaceObject, IDispatch, IConnectionPointContainer,
                                               IProvideClassInfo2, IPersistStreamInit, IPersistStorage> {
public:
    explicit CAxTestControl(SAxTestControlState& state) : m_state(state)
    {
        ++m_state.nLive;
        m_points.Add(kAxTestEventsIid, this);
        m_points.Add(IID_IPropertyNotifySink, this);
        m_state.pPoints = &m_points;
        // Member ids follow the order of adding: Enabled 1, Combine 2, Answer 3, Fail 4. The host
        // tests call by these numbers, so a member added in between would shift them.
        auto spTable = std::make_shared<CDispatchTable>();
        spTable->AddProperty(
            u"Enabled",
            [this](CDispatchCall& call) {
                call.SetResult(MakeVariantBool(m_state.bEnabled));
                return S_OK;
            },
            [this](CDispatchCall& call) {
                // Only a VT_BOOL holding exactly VARIANT_TRUE (-1) counts as true. A host that
                // passed a plain 1 or 5 through unchanged would leave this false.
                m_state.bEnabled = call.GetPutValue().vt == VT_BOOL && call.GetPutValue().boolVal == VARIANT_TRUE;
                return S_OK;
            });
        // Checks order and types at once: an integer, a string and a VT_R4, which must arrive as a
        // float and not as a double. The float is cut to three characters, so 7, "text", 2.5 gives
        // "2.500000", then "2.5", and the result "7|text|2.5".
        spTable->AddMethod(u"Combine", [](CDispatchCall& call) {
            LONG n = 0;
            CWString str;
            CVariant varReal;
            if (FAILED(call.CheckArgCount(3, 3)) || FAILED(call.GetInt(0, n)) || FAILED(call.GetString(1, str)) ||
                call.GetArg(2).vt != VT_R4)
                return DISP_E_TYPEMISMATCH;
            const std::string strReal = std::to_string(call.GetArg(2).fltVal).substr(0, 3);
            call.SetResult(MakeVariantBstr(AxTestWide(std::to_string(n)) + u"|" + str + u"|" + AxTestWide(strReal)));
            return S_OK;
        });
        // Answers with text on purpose of the type: a caller that asks for a number gets 42 only
        // if the result is converted.
        spTable->AddMethod(u"Answer", [](CDispatchCall& call) {
            call.SetResult(MakeVariantBstr(CWString(u"42")));
            return S_OK;
        });
        spTable->AddMethod(u"Fail", [](CDispatchCall& call) {
            return call.RaiseException(CWString(u"Test control"), CWString(u"Broken"), E_ACCESSDENIED);
        });
        m_spTable = std::move(spTable);
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        // The class implements all of these interfaces, so a control lacking one is played by
        // refusing the query. IProvideClassInfo is not refused along with IProvideClassInfo2,
        // which leaves GetClassInfo as the way to the event interface.
        if ((riid == IID_IPersistStreamInit && !m_state.bStreamInit) ||
            (riid == IID_IPersistStorage && !m_state.bStorage) ||
            (riid == IID_IProvideClassInfo2 && !m_state.bClassInfo2)) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return CComObject::QueryInterface(riid, ppv);
    }

    // ---- IOleObject
    HRESULT SetClientSite(IOleClientSite* pSite) override
    {
        m_state.astrCalls.push_back(pSite ? "SetClientSite" : "SetClientSite null");
        m_state.spSite = CComPtr<IOleClientSite>::Share(pSite);
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** pp) override { return ComCopyOut(m_state.spSite.Get(), pp); }
    HRESULT Close(DWORD dwSave) override
    {
        m_state.astrCalls.push_back("Close " + std::to_string(dwSave));
        // Adds up the sinks of both connection points at this moment; 0 means the host unadvised
        // them before closing.
        m_state.nConnectionsAtClose = m_points.Find(kAxTestEventsIid)->GetConnectionCount() +
                                      m_points.Find(IID_IPropertyNotifySink)->GetConnectionCount();
        return S_OK;
    }
    HRESULT DoVerb(LONG nVerb, LPMSG, IOleClientSite* pSite, LONG, HWND hParent, LPCRECT prc) override
    {
        m_state.astrCalls.push_back("DoVerb " + std::to_string(nVerb));
        m_state.arcVerbs.push_back(prc ? *prc : RECT{});
        // Only the first activation makes a window; a repeated one falls through and succeeds
        // without a change. The parent handed in must be the window the site itself reports, or
        // activation fails.
        if (nVerb == OLEIVERB_INPLACEACTIVATE && !m_hWnd) {
            CComPtr<IOleInPlaceSite> spInPlace = ComQuery<IOleInPlaceSite>(pSite);
            HWND hSiteWindow = nullptr;
            if (!spInPlace || FAILED(spInPlace->GetWindow(&hSiteWindow)) || hSiteWindow != hParent)
                return E_UNEXPECTED;
            // Has to be sampled during the verb, because the host enables the parent again once
            // activation is over.
            m_state.bParentEnabledWhenActivated = IsWindowEnabled(hParent) != FALSE;
            m_hWnd = CreateWindowExW(0, kAxTestWindowClass, u"", WS_CHILD | WS_VISIBLE, prc->left, prc->top,
                                     prc->right - prc->left, prc->bottom - prc->top, hParent, nullptr, nullptr,
                                     nullptr);
            // Kept so that InPlaceDeactivate can report back to the same site.
            m_spInPlaceSite = spInPlace;
            return m_hWnd ? S_OK : E_FAIL;
        }
        if (nVerb == OLEIVERB_HIDE || nVerb == OLEIVERB_SHOW)
            ::ShowWindow(m_hWnd, nVerb == OLEIVERB_HIDE ? SW_HIDE : SW_SHOW);
        return S_OK;
    }
    HRESULT GetUserClassID(CLSID* p) override
    {
        *p = kAxTestClsid;
        return S_OK;
    }
    HRESULT SetExtent(DWORD, SIZEL* pSize) override
    {
        m_state.astrCalls.push_back("SetExtent");
        if (m_state.bRefuseExtent)
            return E_FAIL;
        // Only the width is capped. At 96 pixels per inch a request of 200 pixels is about 5292
        // HIMETRIC and becomes 2540, which GetExtent then reports and the host turns into 96
        // pixels. A refused request leaves the earlier size.
        m_size = SIZEL{std::min(pSize->cx, kAxTestMaxWidth), pSize->cy};
        return S_OK;
    }
    HRESULT GetExtent(DWORD, SIZEL* pSize) override
    {
        *pSize = m_size;
        return S_OK;
    }
    HRESULT GetMiscStatus(DWORD, DWORD* pdw) override
    {
        *pdw = m_state.dwMisc;
        return S_OK;
    }

    // ---- IOleInPlaceObject
    HRESULT GetWindow(HWND* phwnd) override
    {
        *phwnd = m_hWnd;
        return m_hWnd ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // The window goes first, then the site is told, then the reference to the site is dropped. A
    // second call finds neither window nor site and is merely logged.
    HRESULT InPlaceDeactivate() override
    {
        m_state.astrCalls.push_back("InPlaceDeactivate");
        if (m_hWnd)
            DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
        if (m_spInPlaceSite)
            m_spInPlaceSite->OnInPlaceDeactivate();
        m_spInPlaceSite = nullptr;
        return S_OK;
    }
    HRESULT UIDeactivate() override { return S_OK; }
    HRESULT SetObjectRects(LPCRECT prcPos, LPCRECT) override
    {
        m_state.astrCalls.push_back("SetObjectRects");
        // Only the position rectangle is recorded and applied; the clipping rectangle is ignored.
        m_state.arcObjectRects.push_back(*prcPos);
        MoveWindow(m_hWnd, prcPos->left, prcPos->top, prcPos->right - prcPos->left, prcPos->bottom - prcPos->top, TRUE);
        return S_OK;
    }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }

    // ---- IDispatch
    HRESULT GetTypeInfoCount(UINT* p) override
    {
        *p = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override
    {
        return m_spTable->GetIDsOfNames(rgszNames, cNames, rgDispId);
    }
    HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD wFlags, DISPPARAMS* pParams, VARIANT* pResult,
                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override
    {
        return m_spTable->Invoke(dispid, wFlags, pParams, pResult, pExcepInfo, puArgErr);
    }

    // ---- IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** pp) override { return m_points.EnumConnectionPoints(pp); }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override
    {
        return m_points.FindConnectionPoint(riid, pp);
    }

    // ---- IProvideClassInfo2
    HRESULT GetClassInfo(ITypeInfo** pp) override
    {
        // Describes two default interfaces: the incoming IDispatch, and the event interface, which
        // the FSOURCE flag marks as the one the control calls out on. A host without GetGUID finds
        // the event interface by that pair of flags.
        CComPtr<ITypeInfo> spClass = MakeClassTypeInfo(
            kAxTestClsid,
            {{MakeDispatchTypeInfo(IID_IDispatch, {}), IMPLTYPEFLAG_FDEFAULT},
             {MakeDispatchTypeInfo(kAxTestEventsIid, {SDispatchMemberName{kAxTestTickEvent, CWString(u"Tick")}}),
              IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}});
        *pp = spClass.Detach();
        return S_OK;
    }
    HRESULT GetGUID(DWORD dwKind, GUID* pGuid) override
    {
        // The short way to the event interface; other kinds of GUID are refused.
        if (dwKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
            return E_INVALIDARG;
        *pGuid = kAxTestEventsIid;
        return S_OK;
    }

    // ---- Persistence
    HRESULT GetClassID(CLSID* p) override
    {
        *p = kAxTestClsid;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream*) override { return E_NOTIMPL; }
    HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
    HRESULT InitNew() override
    {
        m_state.astrCalls.push_back("InitNew");
        return m_state.bFailInit ? E_FAIL : S_OK;
    }
    HRESULT InitNew(IStorage* pStorage) override
    {
        m_state.astrCalls.push_back(pStorage ? "InitNew storage" : "InitNew no storage");
        CComPtr<IStream> spStream;
        // Creating a stream shows that the storage handed in can really be written to. A null
        // storage fails here even when bFailInit is off, after the log has noted it.
        if (!pStorage ||
            FAILED(pStorage->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE, 0, 0, ComOut(spStream))))
            return E_FAIL;
        return m_state.bFailInit ? E_FAIL : S_OK;
    }
    HRESULT Load(IStorage*) override { return E_NOTIMPL; }
    HRESULT Save(IStorage*, BOOL) override { return E_NOTIMPL; }
    HRESULT SaveCompleted(IStorage*) override { return S_OK; }
    HRESULT HandsOffStorage() override { return S_OK; }

    void FireEvent(DISPID dispid, LONG nValue)
    {
        // The event carries exactly one VT_I4 argument.
        const VARIANT var = MakeVariantI4(nValue);
        m_points.Find(kAxTestEventsIid)->FireDispatch(dispid, &var, 1);
    }
    void NotifyChanged(DISPID dispid)
    {
        for (const auto& spSink : m_points.Find(IID_IPropertyNotifySink)->GetSinks()) {
            // Sinks are asked for the notification interface one by one, and one that does not
            // offer it is passed over.
            if (CComPtr<IPropertyNotifySink> spNotify = ComQuery<IPropertyNotifySink>(spSink.Get()))
                spNotify->OnChanged(dispid);
        }
    }

protected:
    // Protected, so a control ends by its last Release and not by an outside delete.
    ~CAxTestControl() override
    {
        --m_state.nLive;
        m_state.pPoints = nullptr;
    }

private:
    SAxTestControlState& m_state;
    CConnectionPointList m_points;
    // The property handlers in the table hold this control's raw pointer, so the table must not be
    // used after the control is gone.
    std::shared_ptr<const CDispatchTable> m_spTable;
    HWND m_hWnd = nullptr;
    SIZEL m_size{0, 0};
    CComPtr<IOleInPlaceSite> m_spInPlaceSite;
};

// While it lives, the control's class makes test controls that work on the state.
class CAxTestControlClass {
public:
    // The window class and the state pointer are in place before the factory is registered, since
    // a control may be created from then on and needs both. The pointer and the class name are
    // shared, so only one such object may live at a time.
    explicit CAxTestControlClass(SAxTestControlState& state)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = kAxTestWindowClass;
        RegisterClassW(&wc);
        g_pAxTestState = &state;
        m_spRegistration = std::make_unique<CClassRegistration>(
            kAxTestClsid, MakeClassFactory([] {
                return CComPtr<IUnknown>::Adopt((new CAxTestControl(*g_pAxTestState))->GetIdentity());
            }));
    }
    // Runs the constructor's steps backwards: no new control can be made once the state pointer is
    // null. Windows of the class must be gone by now, as Windows does not unregister a class that
    // still has some.
    ~CAxTestControlClass()
    {
        m_spRegistration.reset();
        g_pAxTestState = nullptr;
        UnregisterClassW(kAxTestWindowClass, nullptr);
    }
    CAxTestControlClass(const CAxTestControlClass&) = delete;
    CAxTestControlClass& operator=(const CAxTestControlClass&) = delete;

private:
    std::unique_ptr<CClassRegistration> m_spRegistration;
};

} // namespace ax_test
