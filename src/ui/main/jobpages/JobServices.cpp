/*
 * Holds the single table of installed job services and opens the views behind "Details". The
 * ShowJobDetailsView overloads lead into one another: a kind, with or without a target, is made
 * into a view info, which the last overload hands to the active tab.
 */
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

void ShowJobDetailsView(int nViewKind, const CWString& strTarget)
{
    const auto& fnMake = JobServices().fnMakeTargetView;
    // fnMake may be empty, so it is tested before the call.
    if (std::unique_ptr<CHVViewInfo> spView = fnMake ? fnMake(nViewKind, strTarget) : nullptr)
        ShowJobDetailsView(*spView);
    else
        ShowJobDetailsView(nViewKind);
}

void ShowJobDetailsView(CHVViewInfo& viewInfo)
{
    if (CHVViewTab* pTab = GetActiveViewTab())
        CHVViewTabView::Of(*pTab).ShowViewInfo(viewInfo, 0, false);
}

std::unique_ptr<CHVViewInfo> MakeDeviceViewInfo(const CWString& strDeviceKey)
{
    std::unique_ptr<CHVViewInfo> spView = MakeViewInfoOfKind(eViewKindHandheld);
    if (!spView)
        return nullptr;
    spView->SetString(u"Device UID", strDeviceKey);
    spView->SetInt(u"Is Root", 1);
    IDeviceJobs* pDevices = JobServices().pDevices;
    const CWString strName = pDevices ? pDevices->GetDisplayName(strDeviceKey) : CWString();
    // Without a name no path is set, as it would be a lone backslash; "Player" gives "Player\".
    if (strName.IsNotEmpty())
        spView->SetString(u"Path", strName + u"\\");
    return spView;
}
