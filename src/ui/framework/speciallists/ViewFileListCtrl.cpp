/*
 * Takes the view's files into the list; without a view the search stays on.
 */
#include "ui/framework/speciallists/ViewFileListCtrl.h"

#include "ui/framework/filelist/FileListServices.h"

bool CZNViewFileListCtrl::FillFromView()
{
    bool bUseSearch = true;
    if (m_pViewInfo)
        m_pViewInfo->GetFiles(m_aFiles, bUseSearch);
    return bUseSearch;
}
