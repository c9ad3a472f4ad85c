#include "ui/main/mainparts/ViewStatusFeed.h"

#include "app/core/HVCore.h"
#include "library/root/HVDBCore.h"
#include "ui/main/uicore/ViewTabs.h"

void CViewStatusFeed::OnSelectionChanged(CMediaInfoArray& files, HWND hList, const CWString& strStatus)
{
    m_base.OnSelectionChanged(files, hList, strStatus);
    m_spCurrent = std::make_unique<CMediaInfoArray>(files);
    if (CHVUICore* pUICore = GetUICore())
        (void)CHVViewTabs(*pUICore).SetViewStatus(&files, hList, strStatus);
}

CMediaInfoArray* CViewStatusFeed::GetLibraryFileList()
{
    if (m_spCurrent && m_spCurrent->GetDatabase() == GetHVDB())
        return m_spCurrent.get();
    m_spCurrent.reset();
    return m_base.GetLibraryFileList();
}
