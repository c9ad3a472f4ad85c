#include "ui/main/jobpages/JobPagesInstall.h"

#include "ui/main/actionwindow/ActionWindowPageFactory.h"
#include "ui/main/jobpages/BurnProgressPage.h"
#include "ui/main/jobpages/DownloadProgressPage.h"

namespace {

bool StartsWith(const CWString& strText, std::u16string_view prefix)
{
    return strText.View().substr(0, prefix.size()) == prefix;
}

} // namespace

void InstallJobPages()
{
    SetActionWindowPageMaker(kDownloadPageName, [](CActionWindowPane& pane, const CWString&) {
        return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageDownloadProgress(pane));
    });
    SetActionWindowPageMaker(kBurnerPageName, [](CActionWindowPane& pane, const CWString& strParameter) {
        const std::u16string_view prefix = kBurnProgressPrefix;
        if (!StartsWith(strParameter, prefix))
            return VXWndPtr<CActionWindowPageBase>();
        return VXWndPtr<CActionWindowPageBase>(
            new CActionWindowPageBurnProgress(pane, CWString(strParameter.View().substr(prefix.size()))));
    });
}
