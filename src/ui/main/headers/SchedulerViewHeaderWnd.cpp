/*
 * Gives the scheduler's place its row of task buttons and turns clicks into calls on the scheduler
 * or on its view. InternalUpdateUI makes new buttons on each refresh, GetButtons hands them over
 * in order, and OnItemClicked finds the one clicked by comparing pointers. Pausing goes straight
 * to the scheduler tool, while the three task commands go through RunOnTasks to the view in the
 * active tab.
 */
#include "ui/main/headers/SchedulerViewHeaderWnd.h"

#include <string_view>

#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "system/log/LogScope.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/framework/WndRef.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

// Null while there are no tools or when the scheduler is of another class, so callers test the
// result.
CScheduler* GetSchedulerTool()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? dynamic_cast<CScheduler*>(pTools->GetScheduler()) : nullptr;
}

} // namespace

CSchedulerViewHeaderWnd::CSchedulerViewHeaderWnd()
{
    m_nShowDescription = 0;
}

int CSchedulerViewHeaderWnd::InternalUpdateUI(int)
{
    // The old buttons go first, so a refresh replaces the row and does not add a second one.
    // Nulling each pointer keeps GetButtons and the click tests from using a removed item.
    for (CSkinButtonItem** ppButton : {&m_pPause, &m_pAdd, &m_pDelete, &m_pEdit}) {
        if (*ppButton)
            RemoveItemChild(*ppButton);
        *ppButton = nullptr;
    }
    const CScheduler* pScheduler = GetSchedulerTool();
    const CWString strPause = pScheduler && pScheduler->IsPaused() ? u"Unpause" : u"Pause";
    CLogScope(eLogGeneral, u"CSchedulerViewHeaderWnd::InternalUpdateUI")
        .Log(u"Scheduler header: %s", strPause.GetString());
    AddImageItem(m_pPause, strPause, u"Frame", u"Button");
    AddImageItem(m_pAdd, u"Add Task", u"Frame", u"Button");
    AddImageItem(m_pDelete, u"Delete Task", u"Frame", u"Button");
    AddImageItem(m_pEdit, u"Edit Task", u"Frame", u"Button");
    if (CSkinTextItem* pText = GetTextItem())
        pText->SetString(u"Text", GetViewInfo() ? GetViewInfo()->GetTooltip() : CWString());
    return 1;
}

int CSchedulerViewHeaderWnd::GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>&)
{
    apLeft.clear();
    for (CSkinButtonItem* pButton : {m_pPause, m_pAdd, m_pDelete, m_pEdit})
        if (pButton)
            apLeft.push_back(pButton);
    return 1;
}

void CSchedulerViewHeaderWnd::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    // A null item would equal a button pointer that is still null, so it goes to the base class
    // before the comparisons.
    if (!pItem) {
        CViewHeaderWnd::OnItemClicked(nIndex, pItem);
    } else if (pItem == m_pPause) {
        if (CScheduler* pScheduler = GetSchedulerTool()) {
            pScheduler->SetPaused(!pScheduler->IsPaused());
            // The rebuild may replace the clicked button itself, so pItem must not be used after
            // this.
            UpdateUI();
        }
    } else if (pItem == m_pAdd) {
        RunOnTasks(&IHVSchedulerTasks::AddTask);
    } else if (pItem == m_pDelete) {
        RunOnTasks(&IHVSchedulerTasks::DeleteSelectedTask);
    } else if (pItem == m_pEdit) {
        RunOnTasks(&IHVSchedulerTasks::EditSelectedTask);
    } else {
        CViewHeaderWnd::OnItemClicked(nIndex, pItem);
    }
}

// Only the scheduler's own view in the active tab takes task commands.
void CSchedulerViewHeaderWnd::RunOnTasks(void (IHVSchedulerTasks::*pfnAction)())
{
    CHVUICore* pUICore = GetUICore();
    const CHVViewTab* pTab = pUICore ? pUICore->GetActiveViewTab() : nullptr;
    VXBasicWnd* pView = pTab ? VXWndRef::FromHwnd(pTab->GetCurrentViewWindow()).GetRegisteredWnd() : nullptr;
    // The string_view makes this compare characters; two plain char pointers would compare
    // addresses.
    if (!pView || std::string_view(pView->GetTypeName()) != "CSchedulerView")
        return;
    // IHVSchedulerTasks is not a window class, so it takes a run-time cast to reach it from the
    // view.
    if (auto* pTasks = dynamic_cast<IHVSchedulerTasks*>(pView))
        (pTasks->*pfnAction)();
}

void InstallSchedulerViewHeader()
{
    SetPlaceViewHeaderMaker(eViewKindScheduler,
                            [](CHVViewInfo& viewInfo, const VXWndRef& refParent,
                               CZNFileListCtrl* pList) -> std::unique_ptr<CViewHeaderWnd> {
                                auto spHeader = std::make_unique<CSchedulerViewHeaderWnd>();
                                if (!spHeader->CreateHeader(refParent, &viewInfo, pList))
                                    return nullptr;
                                return spHeader;
                            });
}
