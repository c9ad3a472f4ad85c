#include "ui/main/actionwindow/TagPagesInstall.h"

#include "app/core/HVCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "ui/framework/filelist/FileListProgramServices.h"
#include "ui/main/actionwindow/ActionWindowPageFactory.h"
#include "ui/main/actionwindow/ActionWindowPageImage.h"
#include "ui/main/actionwindow/ActionWindowPagePlaylists.h"
#include "ui/main/actionwindow/ActionWindowPageTag.h"
#include "ui/main/uicore/ViewTabs.h"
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
    SetFileListSelectionHandler([](CMediaInfoArray& files, HWND hList, const CWString& strStatus) {
        CHVUICore* pUICore = GetUICore();
        if (!pUICore)
            return;
        if (CHVViewInfo* pView = GetCurrentViewInfo())
            if (CViewInfoState* pState = pView->GetSavedState(true))
                pState->SetSelection(&files);
        CHVViewTabs(*pUICore).SetViewStatus(&files, hList, strStatus);
    });
}
