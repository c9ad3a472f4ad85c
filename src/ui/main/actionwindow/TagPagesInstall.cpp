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

namespace {

template <typename TPage>
void RegisterPage(const char16_t* pszName)
{
    SetActionWindowPageMaker(pszName, [](CActionWindowPane& pane, const CWString&) {
        return VXWndPtr<CActionWindowPageBase>(new TPage(pane));
    });
}

} // namespace

void InstallActionWindowTagPages()
{
    RegisterPage<CActionWindowPageTag>(kTagPageName);
    RegisterPage<CActionWindowPageImage>(kImagePageName);
    RegisterPage<CActionWindowPagePlaylists>(kPlaylistsPageName);
    // The view keeps its selection, which the pages read when the view status (that the main
    // window's status feed sets after this) tells them it changed.
    SetFileListSelectionHandler([](CMediaInfoArray& files, HWND, const CWString&) {
        if (CHVViewInfo* pView = GetCurrentViewInfo())
            if (CViewInfoState* pState = pView->GetSavedState(true))
                pState->SetSelection(&files);
    });
}
