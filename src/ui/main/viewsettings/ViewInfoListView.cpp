/*
 * Adapts a place to the interface through which a file list reads and writes its state. Calls go
 * straight to the referenced place and nothing is cached, so a value set here is stored there at
 * once. Keyed values belong to one list of the place, the key telling the lists apart.
 */
#include "ui/main/viewsettings/ViewInfoListView.h"

#include "library/filelists/MediaInfoArray.h"
#include "library/search/SortInfo.h"
#include "ui/main/viewinfo/HVViewInfo.h"

int CViewInfoListView::GetViewKind() const
{
    return m_viewInfo.GetKind();
}

CWString CViewInfoListView::GetName() const
{
    return m_viewInfo.GetDisplayName();
}

// The search flag is left as the caller set it; the files are asked for without a search of this
// object's own.
void CViewInfoListView::GetFiles(CMediaInfoArray& files, bool& /*bUseSearch*/)
{
    m_viewInfo.GetFiles(files, nullptr, -1);
}

CWString CViewInfoListView::GetSearch() const
{
    return m_viewInfo.GetSearch();
}

bool CViewInfoListView::GetColumns(CFileColumnArray& columns, const CWString& strKey)
{
    return columns.LoadFromString(m_viewInfo.GetViewState(strKey, u"Columns"));
}

CWString CViewInfoListView::GetProperty(const CWString& strKey, const CWString& strName)
{
    return m_viewInfo.GetViewState(strKey, strName);
}

void CViewInfoListView::SetProperty(const CWString& strKey, const CWString& strName, const CWString& strValue)
{
    (void)m_viewInfo.SetViewState(strKey, strName, strValue);
}

// Reads from the place itself, without a list key, unlike GetProperty.
CWString CViewInfoListView::GetPlainProperty(const CWString& strName)
{
    return m_viewInfo.GetString(strName);
}

CWString CViewInfoListView::GetViewStateDefault(const CWString& strKey, const CWString& strName)
{
    return m_viewInfo.GetViewStateOrDefault(strKey, strName);
}

void CViewInfoListView::SetViewStateDefault(const CWString& strKey, const CWString& strName, const CWString& strValue)
{
    m_viewInfo.SetViewStateDefault(strKey, strName, strValue);
}
