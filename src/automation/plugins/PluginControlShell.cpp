/*
 * Gives a plug-in object that answers only IDispatch the face of an in-place control, so a control
 * host can site, show and size it. WrapPluginObject decides whether a shell is needed. The shell
 * then makes a plain child window when the host activates it and destroys that window on
 * deactivation or close. Dispatch calls go straight to the wrapped object, so the host reaches the
 * plug-in's own members through the shell.
 */
#include "automation/plugins/PluginControlShell.h"

#include "platform/com/ComObject.h"
#include "platform/window/Window.h"

namespace {

constexpr char16_t kShellWindowClass[] = u"Halvora Plug-in Window";

void RegisterShellWindowClass()
{
    // The lookup lets the class be registered once, however many shells are activated.
    WNDCLASSEXW windowClass{};
    if (GetClassInfoExW(nullptr, kShellWindowClass, &windowClass))
        return;
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = kShellWindowClass;
    RegisterClassExW(&windowClass);
}

// Holds the wrapped object for its whole life, while the window and the in-place site exist only
// between activation and InPlaceDeactivate. The class id is the plug-in's own, so GetUserClassID
// names the plug-in and not the shell.
class CPluginControlShell final : public CComObject<IOleObject, IOleInPlaceObject, IDispatch> {
public:
    CPluginControlShell(CComPtr<IDispatch> spInner, REFCLSID clsid) : m_spInner(std::move(spInner)), m_clsid(clsid) {}

    // ---- IOleObject
    HRESULT SetClientSite(IOleClientSite* pSite) override
    {
        m_spSite = CComPtr<IOleClientSite>::Share(pSite);
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** pp) override { return ComCopyOut(m_spSite.Get(), pp); }
    HRESULT Close(DWORD) override
    {
        (void)InPlaceDeactivate();
        return S_OK;
    }
    HRESULT DoVerb(LONG nVerb, LPMSG, IOleClientSite* pSite, LONG, HWND hParent, LPCRECT prc) override
    {
        // The window is made once: a further activation falls through and answers S_OK. Without a
        // rectangle it starts with no size, and SetObjectRects can size it later.
        if (nVerb == OLEIVERB_INPLACEACTIVATE && !m_hWnd) {
            RegisterShellWindowClass();
            const RECT rc = prc ? *prc : RECT{};
            m_hWnd = CreateWindowExW(0, kShellWindowClass, u"", WS_CHILD | WS_VISIBLE, rc.left, rc.top,
                                     rc.right - rc.left, rc.bottom - rc.top, hParent, nullptr, nullptr, nullptr);
            m_spInPlaceSite = ComQuery<IOleInPlaceSite>(pSite);
            if (m_spInPlaceSite)
                m_spInPlaceSite->OnInPlaceActivate();
            return m_hWnd ? S_OK : E_FAIL;
        }
        // Show and hide need an existing window. Other verbs are accepted and do nothing.
        if (m_hWnd && (nVerb == OLEIVERB_HIDE || nVerb == OLEIVERB_SHOW))
            ::ShowWindow(m_hWnd, nVerb == OLEIVERB_HIDE ? SW_HIDE : SW_SHOW);
        return S_OK;
    }
    HRESULT GetUserClassID(CLSID* p) override
    {
        *p = m_clsid;
        return S_OK;
    }
    HRESULT SetExtent(DWORD, SIZEL* pSize) override
    {
        // The extent is only remembered for GetExtent; the window follows SetObjectRects instead.
        m_size = *pSize;
        return S_OK;
    }
    HRESULT GetExtent(DWORD, SIZEL* pSize) override
    {
        *pSize = m_size;
        return S_OK;
    }
    HRESULT GetMiscStatus(DWORD, DWORD* pdw) override
    {
        *pdw = OLEMISC_ACTIVATEWHENVISIBLE;
        return S_OK;
    }

    // ---- IOleInPlaceObject
    HRESULT GetWindow(HWND* phwnd) override
    {
        *phwnd = m_hWnd;
        return m_hWnd ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT InPlaceDeactivate() override
    {
        // The handle and the site are cleared, so a second call, such as Close after a
        // deactivation, neither destroys nor notifies again.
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
        // Turns edges into a width and height: left 10, top 20, right 110, bottom 70 gives a
        // window of 100 by 50. The clip rectangle is not used.
        if (m_hWnd && prcPos)
            MoveWindow(m_hWnd, prcPos->left, prcPos->top, prcPos->right - prcPos->left, prcPos->bottom - prcPos->top,
                       TRUE);
        return S_OK;
    }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }

    // ---- IDispatch: the plug-in object's own
    HRESULT GetTypeInfoCount(UINT* p) override { return m_spInner->GetTypeInfoCount(p); }
    HRESULT GetTypeInfo(UINT n, LCID lcid, ITypeInfo** pp) override { return m_spInner->GetTypeInfo(n, lcid, pp); }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override
    {
        return m_spInner->GetIDsOfNames(riid, rgszNames, cNames, lcid, rgDispId);
    }
    HRESULT Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pParams, VARIANT* pResult,
                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override
    {
        return m_spInner->Invoke(dispid, riid, lcid, wFlags, pParams, pResult, pExcepInfo, puArgErr);
    }

protected:
    ~CPluginControlShell() override
    {
        // Covers a shell released while still active; here the window goes without a notice to the
        // site.
        if (m_hWnd)
            DestroyWindow(m_hWnd);
    }

private:
    CComPtr<IDispatch> m_spInner;
    CLSID m_clsid;
    CComPtr<IOleClientSite> m_spSite;
    CComPtr<IOleInPlaceSite> m_spInPlaceSite;
    HWND m_hWnd = nullptr;
    SIZEL m_size{0, 0};
};

} // namespace

CComPtr<IUnknown> WrapPluginObject(IUnknown* pObject, REFCLSID clsid)
{
    if (!pObject)
        return {};
    // The control test comes first because a real control may answer IDispatch too and must not be
    // wrapped. An object with neither interface is handed back unchanged.
    if (CComPtr<IOleObject> spControl = ComQuery<IOleObject>(pObject))
        return CComPtr<IUnknown>::Share(pObject);
    CComPtr<IDispatch> spDispatch = ComQuery<IDispatch>(pObject);
    if (!spDispatch)
        return CComPtr<IUnknown>::Share(pObject);
    // The cast picks one base, since the shell inherits IUnknown through several interfaces and a
    // direct conversion would be ambiguous.
    return CComPtr<IUnknown>::Adopt(static_cast<IOleObject*>(new CPluginControlShell(std::move(spDispatch), clsid)));
}
