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
    std::unique_ptr<CHVViewInfo> spView = MakeViewInfoOfKind(nViewKind);
    CHVViewTab* pTab = GetActiveViewTab();
    if (spView && pTab)
        CHVViewTabView::Of(*pTab).ShowViewInfo(*spView, 0, false);
}
