// The view header as a drop target: a drag over the tab row switches tabs.
#include "app/core/HVCommand.h"
#include "platform/com/ComObject.h"
#include "platform/shell/DragDrop.h"
#include "platform/window/Monitors.h"
#include "ui/framework/kit/BorderRow.h"
#include "ui/main/headers/ViewHeaderWnd.h"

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
        m_pHeader->DragOver(VXPoint(ptClient.x, ptClient.y));
        if (pnEffect)
            *pnEffect = DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT DragLeave() override { return m_pHeader ? S_OK : E_UNEXPECTED; }
    HRESULT Drop(IDataObject*, DWORD, POINTL, DWORD* pnEffect) override
    {
        if (pnEffect)
            *pnEffect = DROPEFFECT_NONE;
        return m_pHeader ? S_OK : E_UNEXPECTED;
    }

private:
    CViewHeaderWnd* m_pHeader;
};

void CViewHeaderWnd::EnableDrop()
{
    m_spDropTarget = CComPtr<CDropTarget>::Adopt(new CDropTarget(this));
    RegisterDragDrop(GetHwnd(), m_spDropTarget.Get());
}

void CViewHeaderWnd::DisableDrop()
{
    if (!m_spDropTarget)
        return;
    RevokeDragDrop(GetHwnd());
    m_spDropTarget->Detach();
    m_spDropTarget = nullptr;
}

void CViewHeaderWnd::DragOver(VXPoint pt)
{
    if (!IsInTabRow(pt))
        return;
    const int nId = SplitTabIdAt(m_pTabRow->HitTestButton(pt));
    // Only real tabs: dragging over the "new tab" cell does nothing.
    if (nId < 0 || nId == m_nDragTabId)
        return;
    m_nDragTabId = nId;
    PostHVCommandArgs(HVC_SHOW_SPLIT_TAB, nId);
}
