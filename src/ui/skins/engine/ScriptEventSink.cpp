#include "ui/skins/engine/ScriptEventSink.h"

#include "platform/com/Bstr.h"
#include "platform/com/TypeInfo.h"
#include "system/tools/MessageBox.h"
#include "ui/skins/engine/ScriptHost.h"

namespace {

// A sink that answers every interface, so it can stand for any event interface.
class CTessarkEventSink final : public CComObject<IDispatch> {
public:
    CTessarkEventSink(CComPtr<ITypeInfo> spEvents, CWString strPlaceholder, ISkinScriptWindow& window)
        : m_spEvents(std::move(spEvents)), m_strPlaceholder(std::move(strPlaceholder)), m_window(window)
    {
    }

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override
    {
        (void)riid;
        if (!ppvObject)
            return E_POINTER;
        *ppvObject = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT GetTypeInfoCount(UINT* pctinfo) override
    {
        if (pctinfo)
            *pctinfo = 0;
        return E_NOTIMPL;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* pParams, VARIANT*, EXCEPINFO*, UINT*) override;

private:
    const CComPtr<ITypeInfo> m_spEvents;
    const CWString m_strPlaceholder;
    ISkinScriptWindow& m_window;
};

HRESULT CTessarkEventSink::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* pParams, VARIANT*, EXCEPINFO*, UINT*)
{
    BSTR bstrName = nullptr;
    UINT nNames = 0;
    if (FAILED(m_spEvents->GetNames(dispid, &bstrName, 1, &nNames)) || nNames != 1)
        return S_OK;
    const CWString strEvent = m_strPlaceholder + u"::" + AdoptBstr(bstrName);
    const UINT nArgs = pParams ? pParams->cArgs : 0;
    SAFEARRAY* pArgs = SafeArrayCreateVector(VT_VARIANT, 0, nArgs);
    for (UINT i = 0; i < nArgs; ++i) {
        // The control passes the last argument first.
        const LONG nIndex = static_cast<LONG>(i);
        (void)SafeArrayPutElement(pArgs, &nIndex, &pParams->rgvarg[nArgs - 1 - i]);
    }
    m_window.FireEvent(strEvent, pArgs);
    SafeArrayDestroy(pArgs);
    return S_OK;
}

// The control's default event interface: the first implemented interface that is the default
// source and not restricted.
CComPtr<ITypeInfo> FindDefaultEvents(IUnknown* pControl)
{
    CComPtr<ITypeInfo> spClass;
    if (CComPtr<IProvideClassInfo> spInfo = ComQuery<IProvideClassInfo>(pControl))
        (void)spInfo->GetClassInfo(ComOut(spClass));
    TYPEATTR* pAttr = nullptr;
    if (!spClass || FAILED(spClass->GetTypeAttr(&pAttr)))
        return nullptr;
    const UINT nImplemented = pAttr->cImplTypes;
    spClass->ReleaseTypeAttr(pAttr);
    for (UINT i = 0; i < nImplemented; ++i) {
        INT nFlags = 0;
        HREFTYPE hRef = 0;
        if (FAILED(spClass->GetImplTypeFlags(i, &nFlags)) ||
            (nFlags & 7) != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE) ||
            FAILED(spClass->GetRefTypeOfImplType(i, &hRef)))
            continue;
        CComPtr<ITypeInfo> spEvents;
        (void)spClass->GetRefTypeInfo(hRef, ComOut(spEvents));
        return spEvents;
    }
    return nullptr;
}

} // namespace

void CTessarkPlaceholderEvents::ConnectPlaceholderEvents(CTessarkScriptHost& host, const CWString& strName,
                                                         IUnknown* pControl)
{
    if (!pControl) {
        ShowInformationBox(CWString(u"Placeholder '%s' does not export IUnknown"), strName);
        return;
    }
    CComPtr<IDispatch> spDispatch = ComQuery<IDispatch>(pControl);
    if (!spDispatch) {
        ShowInformationBox(CWString(u"Placeholder '%s' does not export IDispatch"), strName);
        return;
    }
    host.AddScriptObject(strName, spDispatch.Get());
    CComPtr<ITypeInfo> spEvents = FindDefaultEvents(pControl);
    TYPEATTR* pAttr = nullptr;
    if (!spEvents || FAILED(spEvents->GetTypeAttr(&pAttr)))
        return;
    const IID iidEvents = pAttr->guid;
    spEvents->ReleaseTypeAttr(pAttr);
    CComPtr<IConnectionPoint> spPoint;
    if (CComPtr<IConnectionPointContainer> spPoints = ComQuery<IConnectionPointContainer>(pControl))
        (void)spPoints->FindConnectionPoint(iidEvents, ComOut(spPoint));
    if (!spPoint)
        return;
    SSink sink{spPoint, 0, CComPtr<IDispatch>::Adopt(new CTessarkEventSink(spEvents, strName, m_window))};
    if (SUCCEEDED(spPoint->Advise(sink.spSink.Get(), &sink.dwCookie)))
        m_aSinks.push_back(std::move(sink));
}

void CTessarkPlaceholderEvents::DisconnectPlaceholderEvents()
{
    for (SSink& sink : m_aSinks)
        (void)sink.spPoint->Unadvise(sink.dwCookie);
    m_aSinks.clear();
}
