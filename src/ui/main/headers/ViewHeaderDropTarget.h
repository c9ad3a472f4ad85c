#pragma once
// The view header's registration as a drop target: drags over the header go to
// CViewHeaderWnd::DragOver while the header is attached; drops go to the place kinds that
// take them at the point (TakesDropAt, DropPaths).
// Thread: the UI thread.

#include "platform/com/ComObject.h"
#include "platform/shell/DragDrop.h"
#include "platform/window/Monitors.h"
#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/transfer/DropMachinery.h"

class CViewHeaderWnd::CDropTarget final : public CComObject<IDropTarget> {
public:
    explicit CDropTarget(CViewHeaderWnd* pHeader) : m_pHeader(pHeader) {}
    void Detach() { m_pHeader = nullptr; }

    HRESULT DragEnter(IDataObject*, DWORD nKeys, POINTL pt, DWORD* pnEffect) override
    {
        return DragOver(nKeys, pt, pnEffect);
    }
    HRESULT DragOver(DWORD, POINTL pt, DWORD* pnEffect) override
    {
        if (!m_pHeader)
            return E_UNEXPECTED;
        POINT ptClient{pt.x, pt.y};
        ScreenToClient(m_pHeader->GetHwnd(), &ptClient);
        const VXPoint ptHeader(ptClient.x, ptClient.y);
        m_pHeader->DragOver(ptHeader);
        if (pnEffect)
            *pnEffect = m_pHeader->TakesDropAt(ptHeader) ? DROPEFFECT_LINK : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT DragLeave() override { return m_pHeader ? S_OK : E_UNEXPECTED; }
    HRESULT Drop(IDataObject* pData, DWORD, POINTL pt, DWORD* pnEffect) override
    {
        if (pnEffect)
            *pnEffect = DROPEFFECT_NONE;
        if (!m_pHeader)
            return E_UNEXPECTED;
        POINT ptClient{pt.x, pt.y};
        ScreenToClient(m_pHeader->GetHwnd(), &ptClient);
        const VXPoint ptHeader(ptClient.x, ptClient.y);
        if (m_pHeader->TakesDropAt(ptHeader) && m_pHeader->DropPaths(ptHeader, ReadDroppedPaths(pData)) && pnEffect)
            *pnEffect = DROPEFFECT_LINK;
        return S_OK;
    }

private:
    CViewHeaderWnd* m_pHeader;
};
