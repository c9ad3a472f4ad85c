#include "ui/main/mainparts/ViewStatusFeed.h"

#include "app/core/HVCore.h"
#include "library/root/HVDBCore.h"
#include "ui/main/uicore/ViewTabs.h"

void CViewStatusFeed::OnSelectionChanged(CMediaInfoArray& files, HWND hList, const CWString& strStatus)
{
    m_base.OnSelectionChanged(files, hList, strStatus);
    // What a view filled in for an earlier selection no longer holds.
    if (m_spLibraryList)
        m_spLibraryList->Clear();
    if (CHVUICore* pUICore = GetUICore())
        (void)CHVViewTabs(*pUICore).SetViewStatus(&files, hList, strStatus);
}

bool CViewStatusFeed::IsStatusShown(HWND hList)
{
    CHVUICore* pUICore = GetUICore();
    return pUICore && hList && pUICore->GetViewStatus().hWnd == hList;
}

void CViewStatusFeed::OnStatusChanged(CMediaInfoArray& files, HWND hList, const CWString& strStatus)
{
    // The selection is the same: the library file list that a command had filled stays.
    if (CHVUICore* pUICore = GetUICore())
        (void)CHVViewTabs(*pUICore).SetViewStatus(&files, hList, strStatus);
}

CMediaInfoArray* CViewStatusFeed::GetLibraryFileList()
{
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return nullptr;
    if (!m_spLibraryList || m_spLibraryList->GetDatabase() != pDatabase)
        m_spLibraryList = std::make_unique<CMediaInfoArray>(pDatabase);
    return m_spLibraryList.get();
}
