#pragma once
// AxHost: a kit window for one in-place active embedded control. The host makes the control
// from its class id, starts its persistence, gives it a client site and activates it in place
// inside the parent; its handle is then the control's own window. It keeps the control's
// position and extent, shows and hides it by verbs, hands the control's events, property
// notices and ambient-property requests to a replaceable handler, and calls the control's
// dispatch methods and properties with typed arguments (InvokeHelper).
// The container-side interfaces live in the host and count references without owning
// anything: the host outlives every call the control makes into them, and Reset takes the
// control's references back (client site cleared, control closed and released).
// Thread: the UI thread.

#include <cstdarg>
#include <memory>
#include <stdexcept>

#include "platform/com/OleControl.h"
#include "ui/framework/MessageWnd.h"
#include "ui/framework/WndRef.h"

class AxHost;

// Receives what the control sends its host. E_NOTIMPL answers as S_OK to the control.
class AxHostHandler {
public:
    virtual ~AxHostHandler() = default;
    virtual HRESULT OnEvent(AxHost* pHost, int nControlId, DISPPARAMS* pParams, DISPID dispid, VARIANT* pResult) = 0;
    // pParams and pResult are null for the property-notify sink's calls.
    virtual HRESULT OnPropertyChange(AxHost* pHost, int nControlId, DISPPARAMS* pParams, DISPID dispid,
                                     VARIANT* pResult) = 0;
    virtual HRESULT GetAmbientProperty(AxHost* pHost, int nControlId, DISPPARAMS* pParams, DISPID dispid,
                                       VARIANT* pResult) = 0;
};

// No events or property notices; the standard ambient properties of a running program.
class AxDefaultHandler : public AxHostHandler {
public:
    HRESULT OnEvent(AxHost* pHost, int nControlId, DISPPARAMS* pParams, DISPID dispid, VARIANT* pResult) override;
    HRESULT OnPropertyChange(AxHost* pHost, int nControlId, DISPPARAMS* pParams, DISPID dispid,
                             VARIANT* pResult) override;
    // DISP_E_MEMBERNOTFOUND for an ambient property it does not know.
    HRESULT GetAmbientProperty(AxHost* pHost, int nControlId, DISPPARAMS* pParams, DISPID dispid,
                               VARIANT* pResult) override;
};

// What InvokeHelper throws: the call's HRESULT, or the error code and text the control raised.
class CAxHostError : public std::runtime_error {
public:
    CAxHostError(HRESULT hr, const CWString& strDescription);
    HRESULT GetResult() const { return m_hr; }
    const CWString& GetDescription() const { return m_strDescription; }

private:
    HRESULT m_hr;
    CWString m_strDescription;
};

class AxHost : public VXMessageWnd {
public:
    // An invisible control is activated this far to the left and up, so it never flashes.
    static constexpr int c_nOffscreenShift = 32000;

    AxHost();
    ~AxHost() override;

    const char* GetTypeName() const override { return "AxHost"; }
    // Lets the control go (Reset).
    bool Destroy() override;
    // SW_HIDE hides by verb, SW_SHOW, SW_SHOWNORMAL and SW_SHOWNOACTIVATE show; the answer
    // is whether the window was visible.
    bool ShowWindow(int nShowCommand) override;
    // The position and size go to the control (SetRect); the window itself only changes its
    // place in the z-order.
    bool SetWindowPos(const VXWndRef& refInsertAfter, int x, int y, int cx, int cy, UINT nFlags) override;
    VXWndRef SetParent(const VXWndRef& refNewParent) override;

    virtual void StringFromBSTR(BSTR bstr, CWString& strOut);
    virtual std::unique_ptr<AxHostHandler> CreateHandler();

    // Makes, starts and activates the control inside the parent at rc (the parent's client
    // coordinates); true when the control's window exists.
    bool Create(REFCLSID clsid, DWORD dwStyle, const VXRect& rc, int nControlId, const VXWndRef& refParent);
    // Moves and sizes the control; the size is what the control accepts.
    void SetRect(int x, int y, int cx, int cy);
    HRESULT DoVerb(LONG nVerb);
    // Calls a dispatch member. pbParamInfo holds one VARTYPE byte per argument (0x40 marks a
    // reference), zero-terminated, and the arguments follow: VT_I2, VT_I4, VT_BOOL, VT_I1,
    // VT_UI1 and VT_ERROR as int, VT_R4, VT_R8 and VT_DATE as double, VT_CY as CY, VT_I8 and
    // VT_UI8 as LONGLONG, VT_BSTR as a wide string, VT_VARIANT as const VARIANT*, objects and
    // references as pointers (a BOOL* for a VT_BOOL reference, turned into a VARIANT_BOOL in
    // place). vtRet VT_EMPTY asks for no result; otherwise pvRet receives the result converted
    // to vtRet (a CWString for VT_BSTR, a BOOL 0 or 1 for VT_BOOL, a VARIANT for VT_VARIANT).
    // Without a control or its IDispatch nothing is called.
    // Throws CAxHostError when the call fails.
    void InvokeHelper(DISPID dispid, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...);
    void InvokeHelperV(DISPID dispid, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, va_list args);

    // Installs the handler used from the next Create on (null: the host's own); not owned.
    void SetHandler(AxHostHandler* pHandler) { m_pHandler = pHandler; }
    AxHostHandler* GetHandler() const { return m_pHandler; }
    IOleObject* GetControl() const { return m_spControl.Get(); }
    int GetControlId() const { return m_nControlId; }
    DWORD GetMiscStatus() const { return m_dwMiscStatus; }
    DWORD GetKeptStyle() const { return m_dwStyle; }
    const VXRect& GetRect() const { return m_rc; }
    const IID& GetEventIid() const { return m_iidEvents; }
    HWND GetParentHwnd() const { return m_refParent.GetHwnd(); }

private:
    class CSites;
    friend class CSites;
    friend class CAxClientSite;
    friend class CAxInPlaceSite;

    bool Reset();
    void FindEventInterface();
    bool InitPersistence();
    void ConnectSinks();
    void DisconnectSinks();
    // The rectangle's size through the control's extent; false when the control refuses.
    bool ApplyExtent();
    void ForgetControl();

    std::unique_ptr<CSites> m_spSites;
    CComPtr<IOleObject> m_spControl;
    CComPtr<IOleInPlaceObject> m_spInPlace;
    std::unique_ptr<AxHostHandler> m_spDefaultHandler;
    AxHostHandler* m_pHandler = nullptr;
    CComPtr<IDispatch> m_spDispatch;
    VXWndRef m_refParent;
    DWORD m_dwMiscStatus = 0;
    VXRect m_rc;
    int m_nControlId = -1;
    DWORD m_dwStyle = 0;
    DWORD m_dwStyleMask = 0;
    DWORD m_dwEventsCookie = 0;
    DWORD m_dwPropertyCookie = 0;
    CLSID m_clsid{};
    IID m_iidEvents{};
};

// HIMETRIC units and device pixels of the DC (LOGPIXELSX horizontally, LOGPIXELSY
// vertically); nothing happens for a null DC or point.
void PixelsToHimetric(HDC hDC, POINT* pPoint);
void HimetricToPixels(HDC hDC, POINT* pPoint);
