// The view header as a drop target: a drag over the tab row switches tabs.
#include "ui/main/headers/ViewHeaderWnd.h"

#include "system/commands/HVCommand.h"
#include "ui/framework/lists/BorderRow.h"
#include "ui/main/headers/ViewHeaderDropTarget.h"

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
