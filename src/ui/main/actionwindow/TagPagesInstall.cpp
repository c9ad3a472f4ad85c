#include "ui/main/actionwindow/TagPagesInstall.h"

#include "library/filelists/MediaInfoArray.h"
#include "ui/framework/filelist/FileListProgramServices.h"
#include "ui/main/actionwindow/ActionWindowPageFactory.h"
#include "ui/main/actionwindow/ActionWindowPageImage.h"
#include "ui/main/actionwindow/ActionWindowPagePlaylists.h"
#include "ui/main/actionwindow/ActionWindowPageTag.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewinfo/ViewInfoState.h"
#include "ui/main/views/ViewTab.h"

void InstallActionWindowTagPages()
{
    RegisterActionWindowPage<CActionWindowPageTag>(kTagPageName);
    RegisterActionWindowPage<CActionWindowPageImage>(kImagePageName);
    RegisterActionWindowPage<CActionWindowPagePlaylists>(kPlaylistsPageName);
    // The view keeps its selection, which the pages read when the view status (that the main
    // window's status feed sets after this) tells them it changed.
    SetFileListSelectionHandler([](CMediaInfoArray& files, HWND, const CWString&) {
        if (CHVViewInfo* pView = GetCurrentViewInfo())
            if (CViewInfoState* pState = pView->GetSavedState(true))
                pState->SetSelection(&files);
    });
}
