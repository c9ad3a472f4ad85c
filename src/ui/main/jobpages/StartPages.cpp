/*
 * Runs the two pages on which files are gathered before a burn or a device transfer. The pages
 * keep little state of their own: the queue and the device are asked through JobServices() on each
 * refresh, layout and action, and the services may be absent. Create adds the items,
 * LayoutChildren places them and stores the drop rectangle, and PaintContent refreshes the items
 * before it draws. Notices come in through OnHVCommand and lead to a new layout, a repaint or the
 * release of a flag. Those flags keep a second click from starting a job that is already being
 * started.
 */
#include "ui/main/jobpages/StartPages.h"

#include "system/log/LogScope.h"

#include <algorithm>

#include "library/filelists/MediaInfoArray.h"
#include "system/commands/HVCommand.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/jobpages/BurnProgressPage.h"
#include "ui/main/jobpages/HandheldProgressPage.h"
#include "ui/main/jobpages/JobPageMenuSections.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

constexpr int kBurnerStartTitleText = 47;
// These two arrive as the command number in OnHVCommand of both pages.
constexpr int kNotifyQueueChanged = 34033;
constexpr int kNotifyQueueDownloaded = 34034;
// Every file's status may have changed (the lists repaint their status cells).
constexpr int kNotifyFileStatusChanged = 34013;
// The device page's fixed row height for its links and, once the sizes are analysed, its status
// line; the burner's page measures its text items instead.
constexpr int kStatusRowHeight = 20;
constexpr int kDeviceRowGap = 4;

COLORREF TextColour()
{
    return ActionWindowColour(kActionColourDropText);
}
COLORREF HighlightColour()
{
    return ActionWindowColour(kActionColourTitleHilight);
}
// A missing item or a negative height counts as zero, so heights can be added up even before
// Create has made the items.
int HeightOf(CSkinTextItem* pItem)
{
    return pItem ? std::max(0, pItem->GetSize().cy) : 0;
}

} // namespace

// ---- CActionWindowPageStartBurner

CActionWindowPageStartBurner::CActionWindowPageStartBurner(CActionWindowPane& pane, const CWString& strDrive)
    : CActionWindowPageBase(pane), m_strDrive(strDrive)
{
}

HWND CActionWindowPageStartBurner::Create(const VXWndRef& refParent)
{
    HWND hWnd = CActionWindowPageBase::Create(refParent);
    if (!hWnd)
        return nullptr;
    // The items have to exist before RefreshState and LayoutChildren can do their work; both
    // return at once while m_pStatus is null.
    AddTextItem(m_pStatus, false, CWString(), false, 0, TextColour(), HighlightColour(), 100, 100, false);
    AddImageItem(m_pButton, Translate(u"Burn"), u"Frame", u"Button");
    AddTextItem(m_pDetails, true, Translate(u"Details"), false, 0, TextColour(), HighlightColour(), 100, 100, false);
    AddTextItem(m_pOptions, true, Translate(u"Options"), false, 2, TextColour(), HighlightColour(), 100, 100, false);
    RefreshState();
    return hWnd;
}

int CActionWindowPageStartBurner::Update(int /*nReason*/)
{
    // The reason is ignored here, while the device page lays out again only when it is shown.
    GetPane().RelayoutIfExpanded();
    return 1;
}

int CActionWindowPageStartBurner::GetPreferredHeight()
{
    // The same sum that LayoutStartPage centres: text heights of 20 and 20 give 20 + 20 + 62 =
    // 102.
    return HeightOf(m_pStatus) + HeightOf(m_pDetails) + kStartPageBlockExtra;
}

void CActionWindowPageStartBurner::GetTitle(CWString& strTitle)
{
    strTitle = GetProductText(kBurnerStartTitleText);
}

int CActionWindowPageStartBurner::GetViewKind()
{
    return eViewKindDisc;
}

// Takes just the yes or no of GetQueueStatus and drops the text. Without a burn service there are
// no queued files.
bool CActionWindowPageStartBurner::HasQueuedFiles() const
{
    IBurnJobs* pBurns = JobServices().pBurns;
    CWString strStatus;
    return pBurns && pBurns->GetQueueStatus(m_strDrive, strStatus);
}

// Called by Create and by each paint, so a repaint is enough to bring the status text and the
// button up to date with the queue. It doesn't move anything; a queue that becomes empty or gets
// its first file also needs RecalcLayout.
void CActionWindowPageStartBurner::RefreshState()
{
    if (!m_pStatus)
        return;
    IBurnJobs* pBurns = JobServices().pBurns;
    CWString strStatus;
    const bool bFiles = pBurns && pBurns->GetQueueStatus(m_strDrive, strStatus);
    // Paints come often, so the status is logged only when it differs from the text now shown.
    if (strStatus != m_pStatus->GetString(u"Text"))
        LogLine(eLogGeneral, u"CActionWindowPageStartBurner::RefreshState", u"Status: %s", strStatus);
    m_pStatus->SetString(u"Text", strStatus);
    m_pButton->SetInt(u"Enabled", bFiles ? 1 : 0);
    m_pButton->SetString(u"Text", Translate(pBurns && pBurns->IsTestMode() ? u"Test" : u"Burn"));
}

void CActionWindowPageStartBurner::LayoutChildren(VXLayoutRect& /*area*/)
{
    if (!m_pStatus)
        return;
    const VXRect rc = GetClientRect();
    // The queue is asked afresh here, because the presence of files decides between the button
    // column and a picture that fills the page.
    const SStartPageLayout layout = LayoutStartPage(rc.Width(), rc.Height(), HeightOf(m_pStatus), HeightOf(m_pDetails),
                                                    HasQueuedFiles());
    m_pButton->SetRect(layout.rcButton);
    // Where the button stands on the screen, for the scripted input of the end-to-end tests.
    const VXRect rcScreen = ClientToScreenRect(layout.rcButton);
    LogLine(eLogGeneral, u"CActionWindowPageStartBurner::LayoutChildren", u"Button at %d %d %d %d", rcScreen.left,
            rcScreen.top, rcScreen.right, rcScreen.bottom);
    m_pDetails->SetRect(layout.rcDetails);
    m_pOptions->SetRect(layout.rcOptions);
    m_pStatus->SetRect(layout.rcStatus);
    // Kept for PaintContent, since the picture is drawn by the page and is no skin item with a
    // rectangle of its own.
    m_rcDrop = layout.rcDrop;
}

bool CActionWindowPageStartBurner::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    // Refreshed before the base paints, so that this paint already has the current text and button
    // state; the picture follows and is drawn over what the base left.
    RefreshState();
    CActionWindowPageBase::PaintContent(dc, rcClient, ptCursor);
    m_dropPicture.Paint(dc, m_rcDrop, TextColour());
    return true;
}

// Returns 1 for files the drive's queue can take and 0 for a refusal: no files, an empty list, no
// burn service or a queue that turned them down.
int CActionWindowPageStartBurner::Drop(CTransferData& drop)
{
    CMediaInfoArray* pFiles = drop.GetFiles();
    IBurnJobs* pBurns = JobServices().pBurns;
    if (!pFiles || pFiles->GetCount() == 0 || !pBurns)
        return 0;
    // A query only asks whether a drop would be welcome, so it is answered before the queue is
    // touched.
    if (drop.m_bQuery != 0)
        return 1;
    if (!pBurns->AddToQueue(m_strDrive, *pFiles))
        return 0;
    SendHVCommandArgs(HVC_UPDATE_VIEW, kUpdateRipViewsMask, 4);
    // The first files bring up the button column and shrink the picture, so the layout has to be
    // redone before the repaint.
    RecalcLayout(true);
    InvalidateRect(nullptr, true);
    return 1;
}

int CActionWindowPageStartBurner::ConfirmClose()
{
    // Closing never fails: the answer only decides whether the queue is cleared.
    if (IBurnJobs* pBurns = JobServices().pBurns)
        pBurns->ConfirmClearQueue(m_strDrive);
    return 1;
}

// Checks the queue and either hands over to the progress page or stays open. Returns true only
// when the check passed; otherwise it may show the drive's view and notes whether the drive still
// waits for downloads, which a later kNotifyBurnRetry picks up.
bool CActionWindowPageStartBurner::StartBurn()
{
    // Raised before the check, so that a click or a retry notice coming in meanwhile doesn't start
    // a second burn.
    m_bBurnStarting = true;
    IBurnJobs* pBurns = JobServices().pBurns;
    bool bShowDrive = false;
    bool bStarted = false;
    if (pBurns && pBurns->CheckQueueBeforeBurn(m_strDrive, bShowDrive)) {
        // The progress page is found by the prefix plus the drive. It is opened and started before
        // this page asks to close; if no live page comes back, the close is requested all the
        // same.
        CActionWindowPane* pPane = GetPane().GetOwner().ShowPage(kBurnerPageName, kBurnProgressPrefix + m_strDrive,
                                                                 true, false, nullptr, true);
        if (IActionWindowPage* pPage = pPane ? pPane->GetLivePage() : nullptr)
            pPage->Start();
        RequestClose();
        bStarted = true;
    } else {
        if (bShowDrive)
            ShowJobDetailsView(eViewKindDisc, m_strDrive);
        // False when the check failed for some other reason, so a retry notice then starts
        // nothing.
        m_bWaitingForDownloads = pBurns && pBurns->IsWaitingForDownloads(m_strDrive);
    }
    // After a start the flag stays up while the page closes; after a failed check it is released
    // and the button works again.
    m_bBurnStarting = bStarted;
    return bStarted;
}

LRESULT CActionWindowPageStartBurner::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    switch (static_cast<int>(wParam)) {
    case kNotifyQueueDownloaded:
        m_bWaitingForDownloads = false;
        [[fallthrough]];
    case kNotifyQueueChanged:
        // The queue may have become empty or got its first file, which changes the places of the
        // items as well as their text.
        RecalcLayout(true);
        InvalidateRect(nullptr, true);
        (void)PostHVCommandArgs(kNotifyFileStatusChanged, -1, -1);
        return 1;
    case kNotifyBurnRetry:
        // Acts only for a burn that was held back by downloads, and not while another start is
        // under way.
        if (!m_bBurnStarting && m_bWaitingForDownloads) {
            IBurnJobs* pBurns = JobServices().pBurns;
            // If the queue is empty or the drive still waits, the flag stays set and the next
            // retry notice tries again.
            if (pBurns && HasQueuedFiles() && !pBurns->IsWaitingForDownloads(m_strDrive)) {
                // Cleared before StartBurn, which may set it anew when its check fails; clearing
                // it afterwards would lose that.
                m_bWaitingForDownloads = false;
                StartBurn();
            }
        }
        return 1;
    default:
        return CActionWindowPageBase::OnHVCommand(wParam, lParam);
    }
}

void CActionWindowPageStartBurner::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    if (pItem && pItem == m_pButton) {
        Burn();
    } else if (pItem && pItem == m_pDetails) {
        ShowJobDetailsView(eViewKindDisc, m_strDrive);
    } else if (pItem && pItem == m_pOptions) {
        const VXRect rcOptions = ClientToScreenRect(m_pOptions->GetRect());
        // FillMenu reads this flag, so it has to be off before ShowMenu and is put back once
        // ShowMenu returns. The menu opens at the lower left corner of the link, in screen
        // coordinates.
        m_bMenuFromOptions = false;
        GetPane().ShowMenu(VXPoint(rcOptions.left, rcOptions.bottom));
        m_bMenuFromOptions = true;
        GetPane().Invalidate();
    } else {
        CActionWindowPageBase::OnItemClicked(nIndex, pItem);
    }
}

// Clicks during a start, or after one that succeeded, do nothing.
void CActionWindowPageStartBurner::Burn()
{
    if (!m_bBurnStarting)
        StartBurn();
}

int CActionWindowPageStartBurner::FillMenu(CHVMenu& menu)
{
    return menu.AddSection(CWString(), std::make_unique<CBurnMenuSection>(*this, m_bMenuFromOptions));
}

// ---- CActionWindowPageStartHH

CActionWindowPageStartHH::CActionWindowPageStartHH(CActionWindowPane& pane, const CWString& strDeviceKey)
    : CActionWindowPageBase(pane), m_strDeviceKey(strDeviceKey)
{
}

// Also false without a device service. The methods below rely on this: they use the service
// pointer only after a true answer, so the test has to stay first in each condition.
bool CActionWindowPageStartHH::DeviceExists() const
{
    IDeviceJobs* pDevices = JobServices().pDevices;
    return pDevices && pDevices->DeviceExists(m_strDeviceKey);
}

HWND CActionWindowPageStartHH::Create(const VXWndRef& refParent)
{
    HWND hWnd = CActionWindowPageBase::Create(refParent);
    if (!hWnd)
        return nullptr;
    AddImageItem(m_pButton, Translate(u"Transfer"), u"Frame", u"Button");
    AddTextItem(m_pStatus, false, CWString(), false, 4, TextColour(), HighlightColour(), 100, 100, false);
    AddTextItem(m_pDetails, true, Translate(u"Details"), false, 4, TextColour(), HighlightColour(), 100, 100, false);
    AddTextItem(m_pOptions, true, Translate(u"Options"), false, 6, TextColour(), HighlightColour(), 100, 100, false);
    IDeviceJobs* pDevices = JobServices().pDevices;
    // Three cases: a device that is gone closes the page, a busy one hands over to its progress
    // page, and an idle one is prepared for the transfer. The window is returned in all three, so
    // the close is just a request.
    if (!DeviceExists()) {
        RequestClose();
    } else if (pDevices->IsBusy(m_strDeviceKey)) {
        // A transfer runs: its progress page takes this one's place.
        GetPane().GetOwner().ShowPage(u"Handheld\\" + pDevices->GetDeviceUID(m_strDeviceKey),
                                      kHandheldProgressParameter, true, false, nullptr, true);
        RequestClose();
    } else {
        pDevices->PrepareTransfer(m_strDeviceKey);
    }
    // Also run after a request to close; for a missing device it shows "No device" and disables
    // the button.
    RefreshState();
    InvalidateRect(nullptr, true);
    return hWnd;
}

int CActionWindowPageStartHH::Update(int nReason)
{
    if (nReason == kActionPageUpdateShown)
        GetPane().RelayoutIfExpanded();
    return 1;
}

void CActionWindowPageStartHH::GetTitle(CWString& strTitle)
{
    // The title is empty once the device is gone.
    strTitle = DeviceExists() ? JobServices().pDevices->GetDisplayName(m_strDeviceKey) : CWString();
}

int CActionWindowPageStartHH::GetViewKind()
{
    return eViewKindHandheld;
}

// An empty list isn't refused here as on the burner's page: it goes to HandleDrop, whose answer
// becomes the result.
int CActionWindowPageStartHH::Drop(CTransferData& drop)
{
    CMediaInfoArray* pFiles = drop.GetFiles();
    if (!pFiles || !DeviceExists())
        return 0;
    if (drop.m_bQuery != 0)
        return 1;
    return JobServices().pDevices->HandleDrop(m_strDeviceKey, *pFiles);
}

int CActionWindowPageStartHH::ConfirmClose()
{
    // Closing the page resets the device's queues, but not during shutdown, when they are left as
    // they are.
    if (DeviceExists() && !IsShutdownStarted())
        JobServices().pDevices->ResetQueues(m_strDeviceKey);
    return 1;
}

// A known device that is not connected makes the page invalid too.
int CActionWindowPageStartHH::IsValid()
{
    return DeviceExists() && JobServices().pDevices->IsConnected(m_strDeviceKey) ? 1 : 0;
}

void CActionWindowPageStartHH::RefreshState()
{
    if (!m_pStatus)
        return;
    IDeviceJobs* pDevices = JobServices().pDevices;
    const bool bExists = DeviceExists();
    m_pStatus->SetString(u"Text", bExists ? pDevices->GetSyncStatusText(m_strDeviceKey) : Translate(u"No device"));
    // bExists comes first because pDevices may be null; the same holds for the button's word
    // below.
    m_pButton->SetInt(u"Enabled", bExists && pDevices->CanTransfer(m_strDeviceKey) ? 1 : 0);
    m_pButton->SetString(u"Text",
                         Translate(bExists && pDevices->HasSyncSettings(m_strDeviceKey) ? u"Sync" : u"Transfer"));
}

// Has three forms. With a size analysis all items show and the picture takes the right 40 %. With
// sync settings alone, the status line stands under a picture of full width. With neither, the
// picture fills the area inside the margins. Button and links are hidden in the last two and keep
// their old rectangles.
void CActionWindowPageStartHH::LayoutChildren(VXLayoutRect& /*area*/)
{
    if (!m_pStatus)
        return;
    IDeviceJobs* pDevices = JobServices().pDevices;
    const bool bExists = DeviceExists();
    const bool s = bExists && pDevices->HasSizeAnalysis(m_strDeviceKey);
    const bool y = bExists && pDevices->HasSyncSettings(m_strDeviceKey);
    VXRect rc = GetClientRect();
    const int w = rc.Width() - 2 * kJobPageMargin;
    rc = VXRect(rc.left + kJobPageMargin, rc.top + kJobPageMargin, rc.right - kJobPageMargin,
                rc.bottom - kJobPageMargin);
    m_pStatus->SetInt(u"Text Draw Flags", s ? 4100 : 4101);
    m_pStatus->SetInt(u"Visible", s || y ? 1 : 0);
    for (VXSkinItem* pItem : {static_cast<VXSkinItem*>(m_pButton), static_cast<VXSkinItem*>(m_pDetails),
                              static_cast<VXSkinItem*>(m_pOptions)})
        pItem->SetInt(u"Visible", s ? 1 : 0);
    if (s) {
        m_pStatus->SetRect(VXRect(rc.left, rc.bottom - kStatusRowHeight, rc.right, rc.bottom));
        // From here rc is the space still free and each step cuts off what it has placed: status
        // row, picture, button. The order matters, as the status line spans the full width while
        // the button gets only the column. With w = 300 the picture takes 120 and the column keeps
        // 300 - 120 - 4 = 176, so each link gets 88.
        rc.bottom -= kStatusRowHeight + kDeviceRowGap;
        const int nDrop = w * 40 / 100;
        m_rcDrop = VXRect(rc.right - nDrop, rc.top, rc.right, rc.bottom);
        rc.right -= nDrop + kDeviceRowGap;
        m_pButton->SetRect(VXRect(rc.left, rc.top, rc.right, rc.top + kJobButtonHeight));
        rc.top += kJobButtonHeight + kDeviceRowGap;
        // Half of the column beside the drop picture each, as on the burner's page: half of the
        // whole width would leave "Options" a few pixels.
        const int nDetails = rc.Width() / 2;
        m_pDetails->SetRect(VXRect(rc.left, rc.top, rc.left + nDetails, rc.top + kStatusRowHeight));
        m_pOptions->SetRect(VXRect(rc.left + nDetails, rc.top, rc.right, rc.top + kStatusRowHeight));
        return;
    }
    if (y) {
        // Here the height follows the text, not the fixed row height.
        const int nStatus = HeightOf(m_pStatus);
        m_pStatus->SetRect(VXRect(rc.left, rc.bottom - nStatus, rc.right, rc.bottom));
        rc.bottom -= nStatus + kDeviceRowGap;
    }
    m_rcDrop = rc;
}

bool CActionWindowPageStartHH::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    // Asks the device on each paint, which is why the queue notices below need no more than a
    // repaint.
    RefreshState();
    CActionWindowPageBase::PaintContent(dc, rcClient, ptCursor);
    m_dropPicture.Paint(dc, m_rcDrop, TextColour());
    return true;
}

LRESULT CActionWindowPageStartHH::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    switch (static_cast<int>(wParam)) {
    case kNotifyQueueChanged:
    case kNotifyQueueDownloaded:
        // No new layout: the places depend on the analysis and the sync settings, not on the
        // queue.
        InvalidateRect(nullptr, true);
        (void)PostHVCommandArgs(kNotifyFileStatusChanged, -1, -1);
        return 1;
    case kNotifyDeviceListChanged:
    case kNotifyDeviceAnalysed:
        // The device may have gone, or its analysis may have arrived, so LayoutChildren has to
        // choose its form again.
        RecalcLayout(true);
        InvalidateRect(nullptr, true);
        return 1;
    case kNotifyDeviceUploadTaken:
        // The device has taken the request, so Transfer may ask again.
        m_bUploadStarting = false;
        return 1;
    default:
        return CActionWindowPageBase::OnHVCommand(wParam, lParam);
    }
}

void CActionWindowPageStartHH::Transfer()
{
    // Blocked until the device took the request; a request that failed blocks nothing.
    if (!m_bUploadStarting) {
        // Raised before the call, so that a click coming in while Upload runs is turned away. The
        // result then replaces it: true holds the block until kNotifyDeviceUploadTaken, false
        // lifts it at once.
        m_bUploadStarting = true;
        IDeviceJobs* pDevices = JobServices().pDevices;
        // A missing or busy device ends the condition before Upload is called.
        m_bUploadStarting = DeviceExists() && !pDevices->IsBusy(m_strDeviceKey) && pDevices->Upload(m_strDeviceKey);
    }
}

int CActionWindowPageStartHH::FillMenu(CHVMenu& menu)
{
    return menu.AddSection(CWString(), std::make_unique<CHandheldPageMenuSection>(*this));
}

void CActionWindowPageStartHH::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    IDeviceJobs* pDevices = JobServices().pDevices;
    if (pItem && pItem == m_pButton) {
        Transfer();
    } else if (pItem && pItem == m_pDetails) {
        ShowJobDetailsView(eViewKindHandheld, m_strDeviceKey);
    } else if (pItem && pItem == m_pOptions) {
        // The link opens the device's own options, unlike the burner's, which shows the page menu.
        if (DeviceExists())
            pDevices->ShowOptions(m_strDeviceKey);
    } else {
        CActionWindowPageBase::OnItemClicked(nIndex, pItem);
    }
}
