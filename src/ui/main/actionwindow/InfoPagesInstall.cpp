#include "ui/main/actionwindow/InfoPagesInstall.h"

#include "ui/main/actionwindow/ActionWindowPageFactory.h"
#include "ui/main/actionwindow/ActionWindowPageStats.h"

void InstallActionWindowInfoPages()
{
    SetActionWindowPageMaker(kStatsPageName, [](CActionWindowPane& pane, const CWString&) {
        return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageStats(pane));
    });
}
