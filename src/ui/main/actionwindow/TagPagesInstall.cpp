#include "ui/main/actionwindow/TagPagesInstall.h"

#include "ui/main/actionwindow/ActionWindowPageFactory.h"
#include "ui/main/actionwindow/ActionWindowPageImage.h"
#include "ui/main/actionwindow/ActionWindowPagePlaylists.h"
#include "ui/main/actionwindow/ActionWindowPageTag.h"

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
}
