/*
 * Registers the functions that make the job pages, along with hooks for showing a playlist,
 * resolving a transfer's device and starting a rip. No page is made here: the page factory gets
 * one maker per pane name, and the maker picks the page class from the parameter or, for a device,
 * also reads the pane's name. The lambdas capture nothing and look services up when they run, so a
 * job service may be installed after this call.
 */
#include "ui/main/jobpages/JobPagesInstall.h"

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "ui/main/actionwindow/ActionWindowPageFactory.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/commands/GeneralCommandServices.h"
#include "ui/main/handlers/HandlerServices.h"
#include "ui/main/jobpages/AcquirePages.h"
#include "ui/main/jobpages/BurnerSetupPage.h"
#include "ui/main/jobpages/BurnProgressPage.h"
#include "ui/main/jobpages/ConverterPage.h"
#include "ui/main/jobpages/DownloadProgressPage.h"
#include "ui/main/jobpages/HandheldProgressPage.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/jobpages/RipProgressPages.h"
#include "ui/main/jobpages/RipStartPage.h"
#include "ui/main/jobpages/StartPages.h"

namespace {

// substr cuts at the end of the text, so a text shorter than the prefix is simply unequal: "DV" is
// compared with "DVD" and fails. The comparison is exact, including upper and lower case.
bool StartsWith(const CWString& strText, std::u16string_view prefix)
{
    return strText.View().substr(0, prefix.size()) == prefix;
}

// The progress page that "Rip CD" asks for by its plain name: a DVD's when no CD tracks are
// queued and the drive holds DVD titles, as the rip page itself decides.
constexpr char16_t kRipProgressParameter[] = u"Progress";

// Without a CD rip service the list stays empty, which counts as no queued tracks. FindTitles
// stands last so that the drives are searched for a DVD only when no CD track is queued.
bool RipsDVD()
{
    CMediaInfoArray queued(GetHVDB());
    if (ICDRipJobs* pRips = JobServices().pCDRips)
        pRips->GetRipList(queued);
    IDVDRipJobs* pDVDs = JobServices().pDVDRips;
    return queued.GetCount() == 0 && pDVDs && pDVDs->FindTitles() > 0;
}

} // namespace

void InstallJobPages()
{
    // A finished job shows what it brought in (the acquired or ripped files' playlist).
    JobServices().fnShowPlaylistView = [](int nPlaylistId) {
        (void)GetProgramGeneralCommandServices().ShowPlaylistView(nPlaylistId);
    };
    SetActionWindowPageMaker(kDownloadPageName, [](CActionWindowPane& pane, const CWString&) {
        return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageDownloadProgress(pane));
    });
    SetActionWindowPageMaker(kBurnerPageName, [](CActionWindowPane& pane, const CWString& strParameter) {
        const std::u16string_view progress = kBurnProgressPrefix;
        const std::u16string_view drive = kBurnerDrivePrefix;
        // What follows the prefix is the drive, so "Progress: E:" makes the progress page of "E:".
        // Both prefixes are tested before the choice without a drive, which would otherwise ignore
        // the drive asked for.
        if (StartsWith(strParameter, progress))
            return VXWndPtr<CActionWindowPageBase>(
                new CActionWindowPageBurnProgress(pane, CWString(strParameter.View().substr(progress.size()))));
        if (StartsWith(strParameter, drive))
            return VXWndPtr<CActionWindowPageBase>(
                new CActionWindowPageStartBurner(pane, CWString(strParameter.View().substr(drive.size()))));
        // Without a drive: the setup while no writer has a disc type, else the first burner
        // that can burn.
        IBurnJobs* pBurns = JobServices().pBurns;
        // Without a burn service this test is passed over, and the empty drive below leads to the
        // same setup page.
        if (pBurns && !pBurns->HasChosenDiscType())
            return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageBurnerSetup(pane));
        // Without a burner that can burn: the setup.
        const CWString strDrive = pBurns ? pBurns->GetFirstUsableDrive() : CWString();
        if (strDrive.IsEmpty())
            return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageBurnerSetup(pane));
        return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageStartBurner(pane, strDrive));
    });
    // Goes from the engine's device number to the device's key and from there to its UID. The
    // result is empty when the number is unknown or no device service is installed.
    SetTransferDeviceResolver([](int nDeviceNumber) {
        IDeviceJobs* pDevices = JobServices().pDevices;
        const CWString strKey = pDevices ? pDevices->FindDeviceKey(nDeviceNumber) : CWString();
        // A key that is not empty can only have come from pDevices, so the pointer needs no second
        // test.
        return strKey.IsEmpty() ? strKey : pDevices->GetDeviceUID(strKey);
    });
    SetActionWindowPageMaker(u"Handheld", [](CActionWindowPane& pane, const CWString& strParameter) {
        // The device comes from the pane's name, "Handheld\<device>"; the parameter only decides
        // between the progress page and the start page.
        const CWString strKey = HandheldDeviceKey(pane.GetName());
        if (strParameter == kHandheldProgressParameter)
            return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageProgressHH(pane, strKey));
        return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageStartHH(pane, strKey));
    });
    SetActionWindowPageMaker(kRipPageName, [](CActionWindowPane& pane, const CWString& strParameter) {
        if (strParameter.IsEmpty())
            return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageStartRip(pane));
        // The order keeps the costly question for last: a parameter with the DVD prefix decides by
        // itself, and RipsDVD, which may search the drives, runs only for exactly "Progress".
        // Other text means the CD rip.
        if (StartsWith(strParameter, kDVDRipPrefix) || (strParameter == kRipProgressParameter && RipsDVD()))
            return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageDVDRipProgress(pane));
        return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageCDRipProgress(pane));
    });
    // A second "Rip CD" while the rip pane is open starts its page: the rip of what it lists.
    SetHandlerToolOpener(EHandlerTool::RipDisc, [](const std::vector<SHandlerFile>&) {
        // Each step may give null: no action windows, no expanded pane, no live page. The answer
        // is true only when the rip pane is the expanded one and its page's Start returns nonzero;
        // the file list passed in is not used.
        CActionWindows* pActions = GetActionWindows();
        CActionWindowPane* pPane = pActions ? pActions->GetExpandedPane() : nullptr;
        IActionWindowPage* pPage = pPane && pPane->GetName() == kRipPageName ? pPane->GetLivePage() : nullptr;
        return pPage && pPage->Start() != 0;
    });
    SetActionWindowPageMaker(kCameraPageName, [](CActionWindowPane& pane, const CWString& strParameter) {
        // Whatever does not begin with the progress prefix, an empty parameter included, goes to
        // the acquisition page, which receives it unchanged.
        if (StartsWith(strParameter, kAcquireProgressPrefix))
            return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageAcquireProgress(pane));
        return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageAcquire(pane, strParameter));
    });
    SetActionWindowPageMaker(kConverterPageName, [](CActionWindowPane& pane, const CWString&) {
        return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageConverter(pane));
    });
}
