#include "ui/main/jobpages/JobPagesInstall.h"

#include "ui/main/actionwindow/ActionWindowPageFactory.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/jobpages/AcquirePages.h"
#include "ui/main/jobpages/BurnProgressPage.h"
#include "ui/main/jobpages/ConverterPage.h"
#include "ui/main/jobpages/DownloadProgressPage.h"
#include "ui/main/jobpages/HandheldProgressPage.h"
#include "ui/main/jobpages/RipProgressPages.h"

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
    SetActionWindowPageMaker(u"Handheld", [](CActionWindowPane& pane, const CWString& strParameter) {
        if (strParameter != kHandheldProgressParameter)
            return VXWndPtr<CActionWindowPageBase>();
        return VXWndPtr<CActionWindowPageBase>(
            new CActionWindowPageProgressHH(pane, HandheldDeviceKey(pane.GetName())));
    });
    SetActionWindowPageMaker(kRipPageName, [](CActionWindowPane& pane, const CWString& strParameter) {
        if (strParameter.IsEmpty())
            return VXWndPtr<CActionWindowPageBase>();
        if (StartsWith(strParameter, kDVDRipPrefix))
            return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageDVDRipProgress(pane));
        return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageCDRipProgress(pane));
    });
    SetActionWindowPageMaker(kCameraPageName, [](CActionWindowPane& pane, const CWString& strParameter) {
        if (StartsWith(strParameter, kAcquireProgressPrefix))
            return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageAcquireProgress(pane));
        return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageAcquire(pane, strParameter));
    });
    SetActionWindowPageMaker(kConverterPageName, [](CActionWindowPane& pane, const CWString&) {
        return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageConverter(pane));
    });
}
