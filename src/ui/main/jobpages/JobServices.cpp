#include "ui/main/jobpages/JobServices.h"

#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/views/ViewTab.h"

SJobServices& JobServices()
{
    static SJobServices s_services;
    return s_services;
}

void ShowJobDetailsView(int nViewKind)
{
    if (std::unique_ptr<CHVViewInfo> spView = MakeViewInfoOfKind(nViewKind))
        ShowJobDetailsView(*spView);
}

void ShowJobDetailsView(CHVViewInfo& viewInfo)
{
    if (CHVViewTab* pTab = GetActiveViewTab())
        CHVViewTabView::Of(*pTab).ShowViewInfo(viewInfo, 0, false);
}
