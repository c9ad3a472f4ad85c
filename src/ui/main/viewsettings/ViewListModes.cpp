#include "ui/main/viewsettings/ViewListModes.h"

#include "core/NumberText.h"
#include "library/search/SortInfo.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/main/viewinfo/ViewGrouping.h"
#include "ui/main/viewsettings/ViewSettings.h"

int CViewListModes::GetDefaultListMode(CZNFileListCtrl& list)
{
    return ::GetDefaultListMode(list.GetShownFiles());
}

bool CViewListModes::ParseGrouping(CZNFileListCtrl& list, const CWString& strText, SFileListGrouping& grouping)
{
    CViewGrouping parsed(list.GetLibrary());
    if (!parsed.LoadFromText(strText) || parsed.m_strGroupingExpression.IsEmpty())
        return false;
    grouping.strExpression = parsed.m_strGroupingExpression;
    grouping.strCaption = parsed.m_strCaptionExpression;
    grouping.strDetail = parsed.m_strDetailExpression;
    grouping.spSort.reset();
    if (parsed.GetSort().GetColumnCount() > 0) {
        grouping.spSort = std::make_unique<CSortInfo>(list.GetLibrary());
        grouping.spSort->CopyFrom(&parsed.GetSort());
    }
    return true;
}

int CViewListModes::GetViewSetting(CZNFileListCtrl& list, const CWString& strName, int nDefault)
{
    IFileListView* pView = list.GetViewInfo();
    if (!pView)
        return nDefault;
    const CWString strStored = GetLibrarySettingStoredName(strName);
    const CWString strValue = strStored.IsEmpty() ? pView->GetProperty(list.GetListOptions().GetListKey(), strName)
                                                  : pView->GetProperty(kLibraryViewGroup, strStored);
    return strValue.IsEmpty() ? nDefault : ParseLeadingInt(strValue.View());
}
