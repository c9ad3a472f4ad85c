/*
 * Shows a DVD or CD rip on the shared progress page and turns clicks into commands to the rip jobs
 * from JobServices. Start begins the work, but a freshly created page first waits on a timer. From
 * then on the jobs report through OnHVCommand, whose codes set the texts, the bar and the button,
 * and a cancelled rip closes its page from there. The job pointers are fetched anew in each
 * handler and may be null, so they are checked before use.
 */
#include "ui/main/jobpages/RipProgressPages.h"

#include "core/NumberText.h"
#include "library/organise/Playlist.h"
#include "platform/base/Time.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/Paint.h"
#include "platform/window/WinUser.h"
#include "system/commands/HVCommand.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

// Matches the fixed parts of the base layout: the button row starts 52 below the block's top plus
// both text heights, the button is 30 high and a margin of 8 follows, 90 together.
constexpr int kRipBlockExtra = 90;
// A page younger than this waits for its start timer.
constexpr uint64_t kStartAgeMs = 1000;
constexpr int kRipPageViewKind = 19;
constexpr UINT kRetryMs = 2000;
constexpr int kSpeedWidth = 38;
constexpr int kBarRightInset = 62;
constexpr const char16_t* kShowRecentlyRipped = u"Ripping - Show Recently Ripped Playlist After Ripping";

int SettingIdOf(const char16_t* pszName)
{
    // Settings are read by number, so the name is searched among all of them; -1 reports an
    // unknown name.
    for (int nId = 0; nId < CSettingsHelper::kCount; ++nId)
        if (CSettingsHelper::GetName(nId) == pszName)
            return nId;
    return -1;
}

} // namespace

void ShowRecentlyRippedWhenAsked()
{
    const int nId = SettingIdOf(kShowRecentlyRipped);
    // The order matters: an unknown name must not reach GetInt, and the callback is tested before
    // it is called.
    if (nId >= 0 && GetSettingsHelper().GetInt(nId) != 0 && JobServices().fnShowPlaylistView)
        JobServices().fnShowPlaylistView(kPlaylistRecentlyAcquired);
}

std::optional<bool> QueryShownRipPageAutoRip(const CActionWindows* pActions)
{
    const CActionWindowPane* pPane = pActions ? pActions->FindPane(kRipPageName) : nullptr;
    // No value means that there is no rip pane at all. A pane whose page is absent, has no window
    // or doesn't answer the query gives false, so callers can tell the two apart.
    if (!pPane)
        return std::nullopt;
    CActionWindowPageBase* pPage = pPane->GetPageWindow();
    CWString strAnswer;
    return pPage && pPage->HasWindow() && pPage->QueryValue(0, 0, 0, strAnswer) != 0 &&
           ParseLeadingInt(strAnswer.View()) != 0;
}

// ---- CRipProgressPage

CRipProgressPage::CRipProgressPage(CActionWindowPane& pane)
    : CJobProgressPage(pane, Translate(u"Rip Progress"), kRipBlockExtra)
{
}

HWND CRipProgressPage::Create(const VXWndRef& refParent)
{
    HWND hWnd = CJobProgressPage::Create(refParent);
    // Start measures the page's age from this moment.
    m_nCreatedTicks = GetTickCount64();
    return hWnd;
}

bool CRipProgressPage::Destroy()
{
    // The timers belong to the window, so they are killed while its handle still exists.
    if (HasWindow()) {
        KillTimer(GetHwnd(), kRetryTimer);
        KillTimer(GetHwnd(), kStartTimer);
    }
    return CJobProgressPage::Destroy();
}

int CRipProgressPage::Start()
{
    if (!HasWindow())
        return 0;
    // A page created at tick 5000 and started at 5400 is 400 ms old, so it shows the initializing
    // text and sets the timer. The timer calls Start again, which repeats the age test and starts
    // the job once 1000 ms have passed. Both paths return 1; 0 means that there was no window.
    if (GetTickCount64() - m_nCreatedTicks >= kStartAgeMs) {
        StartNow();
    } else {
        ShowInitializing();
        SetTimer(GetHwnd(), kStartTimer, kStartDelayMs, nullptr);
    }
    return 1;
}

void CRipProgressPage::ShowInitializing()
{
    SetTitleText(CWString());
    SetStatusText(Translate(u"Initializing for rip..."));
}

void CRipProgressPage::GetTitle(CWString& strTitle)
{
    strTitle = Translate(u"Rip Progress");
}

int CRipProgressPage::GetViewKind()
{
    return kRipPageViewKind;
}

void CRipProgressPage::OnTimer(UINT_PTR nId)
{
    if (nId == kStartTimer) {
        // Each timer is killed before its handler runs, because the handler can set the same timer
        // again; killing it afterwards would cancel the new wait.
        KillTimer(GetHwnd(), kStartTimer);
        Start();
    } else if (nId == kRetryTimer) {
        KillTimer(GetHwnd(), kRetryTimer);
        OnRetryTimer();
    } else {
        CJobProgressPage::OnTimer(nId);
    }
}

bool CRipProgressPage::AskCancel(const char16_t* pszQuestion)
{
    // Translates the question itself, so callers pass the untranslated text. Any answer other than
    // Yes counts as a refusal.
    return AskMessageBox(Translate(pszQuestion), Translate(u"Confirm Action"), MB_YESNO, IDYES) == IDYES;
}

void CRipProgressPage::PostUpdateRipViews()
{
    PostHVCommandArgs(HVC_UPDATE_VIEW, kUpdateRipViewsMask);
}

// ---- CActionWindowPageDVDRipProgress

CActionWindowPageDVDRipProgress::CActionWindowPageDVDRipProgress(CActionWindowPane& pane) : CRipProgressPage(pane)
{
}

bool CActionWindowPageDVDRipProgress::Destroy()
{
    PostUpdateRipViews();
    return CRipProgressPage::Destroy();
}

HWND CActionWindowPageDVDRipProgress::Create(const VXWndRef& refParent)
{
    HWND hWnd = CRipProgressPage::Create(refParent);
    // The items exist only after a successful creation. With "Translate" set on both lines, the
    // code below hands them plain English texts.
    if (hWnd) {
        GetTitleItem()->SetInt(u"Translate", 1);
        GetStatusItem()->SetInt(u"Translate", 1);
    }
    return hWnd;
}

void CActionWindowPageDVDRipProgress::StartNow()
{
    // The page is put into its running state before the job is asked to start. The disabled status
    // line ignores clicks, so it can't start a second rip meanwhile.
    SetButtonText(u"Cancel");
    GetStatusItem()->SetInt(u"Enabled", 0);
    SetTitleText(CWString());
    SetStatusText(u"Initializing for rip...");
    Repaint();
    IDVDRipJobs* pRips = JobServices().pDVDRips;
    CWString strReason;
    if (!pRips)
        strReason = Translate(u"No DVD ripper is available.");
    else if (pRips->Start(strReason))
        return;
    ShowFailure(strReason);
}

void CActionWindowPageDVDRipProgress::ShowFailure(const CWString& strReason)
{
    // A start that failed is a failure with its reason, never a cancellation.
    SetTitleText(strReason);
    SetStatusText(u"DVD rip failed.");
    SetButtonText(u"Close");
    SetBarPosition(0);
    Repaint();
}

int CActionWindowPageDVDRipProgress::ConfirmClose()
{
    IDVDRipJobs* pRips = JobServices().pDVDRips;
    // The result 1 lets the page close and 0 keeps it open. Without a running rip there is nothing
    // to ask.
    if (!pRips || !pRips->IsRunning())
        return 1;
    if (!AskCancel(u"Are you sure you want to cancel the DVD ripping in progress?"))
        return 0;
    // The rip can end while the question is on screen, so its state is read again before
    // cancelling.
    if (pRips->IsRunning())
        pRips->Cancel();
    SetStatusText(u"Canceling");
    Repaint();
    return 1;
}

LRESULT CActionWindowPageDVDRipProgress::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    IDVDRipJobs* pRips = JobServices().pDVDRips;
    CWString strFirst, strSecond;
    switch (static_cast<int>(wParam)) {
    case kNotifyDVDRipStarted:
        // A start notice that arrives when no rip is running leaves the page as it is.
        if (pRips && pRips->IsRunning()) {
            pRips->GetProgressText(strFirst, strSecond);
            SetButtonText(u"Cancel");
            GetStatusItem()->SetInt(u"Enabled", 0);
            SetTitleText(strFirst);
            SetStatusText(u"Starting...");
            Repaint();
        }
        return 1;
    case kNotifyDVDRipComplete:
        SetStatusText(u"Complete.");
        // Makes the status line clickable; a click then runs StartNow for another rip.
        GetStatusItem()->SetInt(u"Enabled", 1);
        SetButtonText(u"Close");
        SetBarPosition(100);
        Repaint();
        ShowRecentlyRippedWhenAsked();
        return 1;
    case kNotifyDVDRipEnded:
        // The value 1 marks a cancellation, which closes the page. Any other value is a failure,
        // and the page stays open to show it.
        if (lParam == 1) {
            SetStatusText(u"DVD rip canceled.");
            RequestClose();
        } else {
            // The job's reason, when it has one, stands in the title line.
            if (pRips) {
                pRips->GetProgressText(strFirst, strSecond);
                if (strFirst.IsNotEmpty())
                    SetTitleText(strFirst);
            }
            SetStatusText(u"DVD rip failed.");
            SetButtonText(u"Close");
            SetBarPosition(0);
            Repaint();
        }
        return 1;
    case kNotifyDVDRipProgress:
        // Here lParam carries the percentage.
        SetBarPosition(static_cast<int>(lParam));
        if (pRips) {
            pRips->GetProgressText(strFirst, strSecond);
            SetTitleText(strFirst);
            // An empty second text keeps the previous status, whereas the title is replaced even
            // by an empty one.
            if (strSecond.IsNotEmpty())
                SetStatusText(strSecond);
        }
        Repaint();
        return 1;
    default:
        return CRipProgressPage::OnHVCommand(wParam, lParam);
    }
}

void CActionWindowPageDVDRipProgress::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    IDVDRipJobs* pRips = JobServices().pDVDRips;
    // The null test comes first because GetButton is null before creation, and a null item would
    // otherwise match it.
    if (pItem && pItem == GetButton()) {
        // A running rip closes the page only through its own end (34031).
        if (pRips && pRips->IsRunning())
            (void)ConfirmClose();
        else
            RequestClose();
    } else if (pItem && pItem == GetStatusItem()) {
        // An item without the "Enabled" property counts as enabled.
        if (pItem->GetInt(u"Enabled", 1) != 0)
            StartNow();
    } else if (pItem && pItem == GetDetailsItem()) {
        ShowJobDetailsView(eViewKindDisc);
    } else {
        CRipProgressPage::OnItemClicked(nIndex, pItem);
    }
}

// ---- CActionWindowPageCDRipProgress

CActionWindowPageCDRipProgress::CActionWindowPageCDRipProgress(CActionWindowPane& pane) : CRipProgressPage(pane)
{
}

CActionWindowPageCDRipProgress::~CActionWindowPageCDRipProgress()
{
    // The rip list is emptied before the views are told to update, so that they don't show the
    // finished page's entries.
    if (ICDRipJobs* pRips = JobServices().pCDRips)
        pRips->ClearRipList();
    PostUpdateRipViews();
}

HWND CActionWindowPageCDRipProgress::Create(const VXWndRef& refParent)
{
    HWND hWnd = CRipProgressPage::Create(refParent);
    if (!hWnd)
        return nullptr;
    // The speed text is this page's own addition to the shared items; LayoutChildren makes room
    // for it beside the bar.
    AddTextItem(m_pSpeed, false, CWString(), false, 0, ActionWindowColour(kActionColourDropText),
                ActionWindowColour(kActionColourTitleHilight), 100, 100, false);
    GetRipStatusItem()->SetInt(u"Translate", 1);
    GetSecondLineItem()->SetInt(u"Translate", 1);
    GetSecondLineItem()->SetInt(u"Enabled", 0);
    return hWnd;
}

void CActionWindowPageCDRipProgress::LayoutChildren(VXLayoutRect& area)
{
    // The base must run first, since the bar's top and bottom are read back from the place it gave
    // them.
    CRipProgressPage::LayoutChildren(area);
    if (!m_pSpeed)
        return;
    const int w = GetClientRect().Width();
    const VXRect rcBar = GetBar().GetRectInParent();
    // Shortens the bar for the speed text. At a width of 300 the bar runs from 8 to 246 and the
    // speed from 254 to 292, which keeps the right margin of 8. Below a width of 62 the bar
    // shrinks to nothing instead of getting a negative width.
    GetBar().SetRect(VXRect(rcBar.left, rcBar.top, kJobPageMargin + std::max(0, w - kBarRightInset), rcBar.bottom));
    m_pSpeed->MoveTo(w - 46, rcBar.top + 3, kSpeedWidth, TextHeight(m_pSpeed));
}

int CActionWindowPageCDRipProgress::QueryValue(int nFirst, int /*nSecond*/, int /*nThird*/, CWString& strText)
{
    // Question 0 is the only one answered here. QueryShownRipPageAutoRip asks it and parses the
    // "1" or "0" back into a flag.
    if (nFirst != 0)
        return 0;
    ICDRipJobs* pRips = JobServices().pCDRips;
    strText = pRips && pRips->IsAutoRip() ? u"1" : u"0";
    return 1;
}

void CActionWindowPageCDRipProgress::SetRipStatus(const CWString& strText)
{
    ICDRipJobs* pRips = JobServices().pCDRips;
    // Once the rip is cancelled the line is frozen, so a late message can't replace the cancelling
    // text.
    if (pRips && pRips->IsCancelled())
        return;
    GetRipStatusItem()->SetString(u"Text", strText);
    Repaint();
}

void CActionWindowPageCDRipProgress::StartRip(bool bRestart)
{
    ICDRipJobs* pRips = JobServices().pCDRips;
    if (!pRips) {
        SetRipStatus(Translate(u"No CD ripper is available."));
        GetSecondLineItem()->SetString(u"Text", u"Rip failed.");
        SetButtonText(u"Close");
        return;
    }
    pRips->StartRip(bRestart);
    // The ripper can ask for another attempt instead of starting. The timer waits 2000 ms and then
    // leads to OnRetryTimer; it needs a window to belong to.
    if (pRips->GetRetryRequest() != 0 && HasWindow())
        SetTimer(GetHwnd(), kRetryTimer, kRetryMs, nullptr);
}

void CActionWindowPageCDRipProgress::OnRetryTimer()
{
    ICDRipJobs* pRips = JobServices().pCDRips;
    // The request may have been withdrawn during the wait, so it is checked again. Going through
    // Start also repeats the window and age tests.
    if (pRips && pRips->GetRetryRequest() != 0)
        Start();
}

void CActionWindowPageCDRipProgress::CancelOrClose()
{
    ICDRipJobs* pRips = JobServices().pCDRips;
    // A busy queue is only told to stop. The page stays open until the ended notification arrives
    // with IsCancelled set, and that handler closes it.
    if (pRips && pRips->HasQueue() && !pRips->IsQueueIdle()) {
        // Written before CancelRip, because SetRipStatus ignores texts once the rip counts as
        // cancelled.
        SetRipStatus(Translate(u"Cancelling..."));
        pRips->CancelRip();
        return;
    }
    SetRipStatus(Translate(u"Completed"));
    if (pRips) {
        // Nothing is being ripped any more: a leftover queue is released and the ripper set idle
        // before the page asks to close.
        if (pRips->HasQueue())
            pRips->ReleaseQueue();
        pRips->SetIdle();
    }
    RequestClose();
}

int CActionWindowPageCDRipProgress::ConfirmClose()
{
    ICDRipJobs* pRips = JobServices().pCDRips;
    if (!pRips || pRips->IsIdle())
        return 1;
    // This path asks first; a click on the page's own button goes straight to CancelOrClose
    // without a question.
    if (!AskCancel(u"Are you sure you want to cancel the CD ripping in progress?"))
        return 0;
    CancelOrClose();
    return 1;
}

void CActionWindowPageCDRipProgress::Restart()
{
    ICDRipJobs* pRips = JobServices().pCDRips;
    if (!pRips)
        return;
    // The views are updated between clearing and refilling, so the old entries are gone from them
    // before the list is built anew.
    pRips->ClearRipList();
    SendHVCommandArgs(HVC_UPDATE_VIEW, kUpdateRipViewsMask);
    pRips->FillRipList();
    StartRip(true);
}

LRESULT CActionWindowPageCDRipProgress::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    ICDRipJobs* pRips = JobServices().pCDRips;
    const int nCode = static_cast<int>(wParam);
    // The switch sees only codes from kNotifyRipStarted to kNotifyRipProgress, so a new case must
    // lie within that range. Other codes go to the base class.
    if (nCode < kNotifyRipStarted || nCode > kNotifyRipProgress)
        return CRipProgressPage::OnHVCommand(wParam, lParam);
    // Without a ripper the notification counts as handled, and the cases below can use the pointer
    // unchecked.
    if (!pRips)
        return 1;
    switch (nCode) {
    case kNotifyRipStarted:
        if (!pRips->IsIdle()) {
            SetButtonText(u"Cancel");
            GetSecondLineItem()->SetString(u"Text", CWString());
            GetSecondLineItem()->SetInt(u"Enabled", 0);
        }
        break;
    case kNotifyRipComplete:
        SetRipStatus(u"Complete.\r\nInsert another CD or click Close.");
        GetSecondLineItem()->SetString(u"Text", u"Click here to restart ripping");
        // The second line now acts as a link: OnItemClicked calls Restart only while it is
        // enabled.
        GetSecondLineItem()->SetInt(u"Enabled", 1);
        SetButtonText(u"Close");
        SetBarPosition(100);
        Repaint();
        ShowRecentlyRippedWhenAsked();
        break;
    case kNotifyRipEnded:
        if (pRips->IsCancelled()) {
            GetSecondLineItem()->SetString(u"Text", u"Rip cancelled.");
            RequestClose();
        } else {
            SetRipStatus(pRips->GetLastError());
            GetSecondLineItem()->SetString(u"Text", u"Rip failed.");
            SetButtonText(u"Close");
            // A failed rip has no current speed, so the text is cleared together with the bar.
            m_pSpeed->SetString(u"Text", CWString());
            SetBarPosition(0);
            Repaint();
        }
        break;
    case kNotifyRipProgress: {
        // The percentage comes from the ripper, not from lParam as on the DVD page.
        SetBarPosition(pRips->GetProgress());
        if (pRips->HasQueue()) {
            const double dSpeed = pRips->GetSpeed();
            // A speed of 0 keeps the last text rather than showing "0.0x"; 12.34 is shown as
            // "12.3x".
            if (dSpeed > 0)
                m_pSpeed->SetString(u"Text", CWString::FormatNew(u"%.1fx", dSpeed));
            CWString strFirst, strSecond;
            pRips->GetStatusText(strFirst, strSecond);
            GetRipStatusItem()->SetString(u"Text", strFirst);
            GetSecondLineItem()->SetString(u"Text", strSecond);
        }
        Repaint();
        break;
    }
    default:
        break;
    }
    return 1;
}

void CActionWindowPageCDRipProgress::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    if (pItem && pItem == GetButton())
        CancelOrClose();
    else if (pItem && pItem == GetSecondLineItem()) {
        // Outside the completed state the second line is plain status text, and clicks on it do
        // nothing.
        if (pItem->GetInt(u"Enabled", 1) != 0)
            Restart();
    } else if (pItem && pItem == GetDetailsItem())
        ShowJobDetailsView(eViewKindDisc);
    else
        CRipProgressPage::OnItemClicked(nIndex, pItem);
}
