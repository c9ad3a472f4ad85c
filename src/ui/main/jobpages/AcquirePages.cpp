/*
 * Runs the two pages of the camera pane against the shared IAcquireJobs helper. The first page
 * keeps a drop list in step with the helper's devices by a timer, makes the chosen device current,
 * and then opens the progress page and asks its own pane to close. The progress page starts the
 * job from a timer tick, after which the helper drives it through window messages for status,
 * percent and end. m_bRunning is the state that ties start, end and teardown together: it decides
 * whether an end report counts and whether Destroy() asks for a cancel.
 */
#include "ui/main/jobpages/AcquirePages.h"

#include <algorithm>

#include "app/application/RegisteredMessages.h"
#include "platform/com/Bstr.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/Paint.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinMetrics.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/jobpages/JobServices.h"

namespace {

constexpr int kAcquireBlockExtra = 90;

// Null when no acquisition service is set, so callers test the result before they use it.
IAcquireJobs* Helper()
{
    return JobServices().pAcquisitions;
}

// Keeps a button within the page margins: once the page is narrower than kJobButtonWidth plus two
// margins, the button shrinks along with it.
int NarrowButtonWidth(int nWidth)
{
    return std::min(kJobButtonWidth, nWidth - 2 * kJobPageMargin);
}

} // namespace

// ---- CActionWindowPageAcquire

CActionWindowPageAcquire::CActionWindowPageAcquire(CActionWindowPane& pane, const CWString& strDeviceName)
    : CActionWindowPageBase(pane), m_strDeviceName(strDeviceName)
{
}

// Null while the control does not exist or is not a VXComboBox, as dynamic_cast turns both cases
// into null.
VXComboBox* CActionWindowPageAcquire::GetDeviceList() const
{
    return dynamic_cast<VXComboBox*>(m_deviceList.GetRegisteredWnd());
}

HWND CActionWindowPageAcquire::Create(const VXWndRef& refParent)
{
    HWND hWnd = CActionWindowPageBase::Create(refParent);
    if (!hWnd)
        return nullptr;
    AddImageItem(m_pAcquire, Translate(u"Acquire"), u"Frame", u"Button");
    AddTextItem(m_pOptions, true, Translate(u"Options"), false, 6, ActionWindowColour(kActionColourDropText),
                ActionWindowColour(kActionColourTitleHilight), 100, 100, false);
    m_deviceList = AddComboBox(true);
    IAcquireJobs* pHelper = Helper();
    // Must come before FillDeviceList(), which selects whatever device the helper names as
    // current.
    if (pHelper && m_strDeviceName.IsNotEmpty())
        pHelper->SetCurrentDevice(m_strDeviceName, false);
    const std::vector<CWString> aDevices = pHelper ? pHelper->ListDevices() : std::vector<CWString>();
    FillDeviceList(aDevices);
    // The count the watch timer compares against, so the first tick refills the list only if
    // something changed since now.
    m_nDeviceCount = static_cast<int>(aDevices.size());
    SetTimer(hWnd, kWatchTimer, kWatchMs, nullptr);
    return hWnd;
}

bool CActionWindowPageAcquire::Destroy()
{
    if (HasWindow())
        KillTimer(GetHwnd(), kWatchTimer);
    return CActionWindowPageBase::Destroy();
}

void CActionWindowPageAcquire::FillDeviceList(const std::vector<CWString>& aDevices)
{
    ++m_nFills;
    VXComboBox* pList = GetDeviceList();
    if (!pList)
        return;
    pList->ClearAll();
    if (aDevices.empty()) {
        // The placeholder carries empty data and the same translated text that CheckDevice()
        // compares with, so it can't be taken for a device. Change both together.
        pList->GetData()->AddItem(Translate(u"Camera Not Found"), CWString());
        pList->SelectIndex(0);
        return;
    }
    // The helper's current device is the one shown (the pane's device once it was made current).
    IAcquireJobs* pHelper = Helper();
    const CWString strCurrent = pHelper ? pHelper->GetCurrentDeviceName() : m_strDeviceName;
    // Stays 0 when no name matches, which selects the first device. With devices "A" and "B" and
    // "B" current, the loop leaves 1.
    int nSelect = 0;
    for (size_t i = 0; i < aDevices.size(); ++i) {
        pList->GetData()->AddItem(aDevices[i], aDevices[i]);
        if (aDevices[i] == strCurrent)
            nSelect = static_cast<int>(i);
    }
    pList->SelectIndex(nSelect);
}

void CActionWindowPageAcquire::OnTimer(UINT_PTR nId)
{
    if (nId == kWatchTimer) {
        // Stopped while the devices are listed, so a listing that pumps messages can't re-enter
        // this handler. Setting it again below gives a full kWatchMs between the end of one look
        // and the next.
        KillTimer(GetHwnd(), kWatchTimer);
        if (IAcquireJobs* pHelper = Helper()) {
            const std::vector<CWString> aDevices = pHelper->ListDevices();
            // Refilling clears the list and selects the helper's current device again, so it is
            // done only on a changed count; otherwise each tick would undo a choice the user has
            // not yet confirmed with a button.
            if (static_cast<int>(aDevices.size()) != m_nDeviceCount)
                FillDeviceList(aDevices);
            m_nDeviceCount = static_cast<int>(aDevices.size());
        }
        SetTimer(GetHwnd(), kWatchTimer, kWatchMs, nullptr);
    }
    CActionWindowPageBase::OnTimer(nId);
}

int CActionWindowPageAcquire::Update(int /*nReason*/)
{
    GetPane().RelayoutIfExpanded();
    return 1;
}

// Two rows, the drop list and the buttons, plus 24 for spacing: a frame height of 30 gives 84.
// Keep it in step with LayoutChildren().
int CActionWindowPageAcquire::GetPreferredHeight()
{
    return 2 * GetSkinFrameHeight() + 24;
}

void CActionWindowPageAcquire::GetTitle(CWString& strTitle)
{
    strTitle = Translate(u"Acquire Images");
}

void CActionWindowPageAcquire::LayoutChildren(VXLayoutRect& /*area*/)
{
    // The items are added in Create() after the window exists, so a layout that comes earlier has
    // nothing to place.
    if (!m_pAcquire)
        return;
    const VXRect rc = GetClientRect();
    const int w = rc.Width();
    const int f = GetSkinFrameHeight();
    const int b = NarrowButtonWidth(w);
    m_deviceList.SetRect(VXRect(kJobPageMargin, kJobPageMargin, w - kJobPageMargin, kJobPageMargin + f));
    const int y = kJobPageMargin + f + kJobPageMargin;
    m_pAcquire->MoveTo(kJobPageMargin, y, b, f);
    // Measured from the right edge, so the two buttons keep to opposite sides as the page widens.
    m_pOptions->MoveTo(w - b - kJobPageMargin, y, b, f);
}

bool CActionWindowPageAcquire::CheckDevice()
{
    VXComboBox* pList = GetDeviceList();
    const CWString strDevice = pList ? pList->GetSelectionText() : CWString();
    IAcquireJobs* pHelper = Helper();
    // The text test backs up the count: the list may still show the placeholder, or have no
    // selection at all, and neither may reach SelectDevice().
    if (pHelper && m_nDeviceCount > 0 && strDevice.IsNotEmpty() && strDevice != Translate(u"Camera Not Found")) {
        pHelper->SelectDevice(strDevice);
        return true;
    }
    ShowMessageBox(Translate(u"Camera is not ready.\r\n\r\n") +
                       Translate(u"Please make sure that it is connected to the PC and powered."),
                   Translate(u"Information"));
    return false;
}

void CActionWindowPageAcquire::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    // The null test on pItem matters because m_pAcquire and m_pOptions are null until Create() has
    // added them, and null would equal null.
    if (pItem && pItem == m_pAcquire) {
        if (!CheckDevice())
            return;
        GetPane().GetOwner().ShowPage(kCameraPageName, kAcquireProgressPrefix, true, false, nullptr, true);
        GetPane().RequestClose();
    } else if (pItem && pItem == m_pOptions) {
        // Helper() needs no null test here, since CheckDevice() returns true only when there is a
        // helper.
        if (CheckDevice())
            Helper()->ShowOptions(GetHwnd());
    } else {
        CActionWindowPageBase::OnItemClicked(nIndex, pItem);
    }
}

// ---- CActionWindowPageAcquireProgress

CActionWindowPageAcquireProgress::CActionWindowPageAcquireProgress(CActionWindowPane& pane)
    : CJobProgressPage(pane, Translate(u"Acquiring"), kAcquireBlockExtra)
{
}

HWND CActionWindowPageAcquireProgress::Create(const VXWndRef& refParent)
{
    HWND hWnd = CJobProgressPage::Create(refParent);
    if (!hWnd)
        return nullptr;
    // The base class supplies these two items but this page has no room for them: they are hidden
    // here and given an empty rectangle in LayoutChildren().
    GetDetailsItem()->SetInt(u"Visible", 0);
    GetTitleItem()->SetInt(u"Visible", 0);
    // The start waits for a timer tick so that Create() has returned first. A start that fails
    // shows a message box and closes the page, which must not happen halfway through creation.
    SetTimer(hWnd, kStartTimer, kTimerMs, nullptr);
    SetTimer(hWnd, kCaptionTimer, kTimerMs, nullptr);
    return hWnd;
}

bool CActionWindowPageAcquireProgress::Destroy()
{
    if (HasWindow()) {
        KillTimer(GetHwnd(), kStartTimer);
        KillTimer(GetHwnd(), kCaptionTimer);
    }
    // A page that goes while the helper still works lets it stop; its reports to the gone
    // window are dropped.
    if (m_bRunning)
        if (IAcquireJobs* pHelper = Helper())
            pHelper->RequestCancel();
    return CJobProgressPage::Destroy();
}

int CActionWindowPageAcquireProgress::Update(int /*nReason*/)
{
    GetPane().RelayoutIfExpanded();
    return 1;
}

// The same sum LayoutChildren() centres, so a client area of exactly this height puts the block at
// the top with y0 = 0.
int CActionWindowPageAcquireProgress::GetPreferredHeight()
{
    return TextHeight(GetStatusItem()) + kAcquireBlockExtra;
}

void CActionWindowPageAcquireProgress::GetTitle(CWString& strTitle)
{
    TitleByExpansion(u"Acquiring", strTitle);
}

void CActionWindowPageAcquireProgress::LayoutChildren(VXLayoutRect& /*area*/)
{
    if (!GetStatusItem())
        return;
    const VXRect rc = GetClientRect();
    const int w = rc.Width();
    const int h0 = TextHeight(GetStatusItem());
    const int b = NarrowButtonWidth(w);
    // Centres the block vertically. With a height of 200 and a status text of 20, y0 is (200 - 20
    // - 90) / 2 = 45, the text starts at 89 and the button at 117.
    const int y0 = (rc.Height() - h0 - kAcquireBlockExtra) / 2;
    GetBar().SetRect(
        VXRect(kJobPageMargin, y0 + kJobPageMargin, w - kJobPageMargin, y0 + kJobPageMargin + kJobBarHeight));
    GetStatusItem()->MoveTo(kJobPageMargin, y0 + 44, w - 2 * kJobPageMargin, h0);
    GetButton()->MoveTo(w - b - kJobPageMargin, y0 + h0 + 52, b, kJobButtonHeight);
    GetTitleItem()->MoveTo(0, 0, 0, 0);
    GetDetailsItem()->MoveTo(0, 0, 0, 0);
}

// Drops texts once m_bCancelled is set, so late reports from the helper don't replace
// "Cancelling...".
void CActionWindowPageAcquireProgress::ShowStatus(const CWString& strText)
{
    if (m_bCancelled)
        return;
    SetStatusText(strText);
    Repaint();
}

void CActionWindowPageAcquireProgress::OnTimer(UINT_PTR nId)
{
    if (nId == kStartTimer) {
        // Makes the timer fire once; left running, it would start another acquisition every
        // kTimerMs.
        KillTimer(GetHwnd(), kStartTimer);
        IAcquireJobs* pHelper = Helper();
        m_bRunning = pHelper && pHelper->StartAcquire(GetHwnd());
        if (!m_bRunning)
            OnFinished(false);
    } else if (nId == kCaptionTimer) {
        // Polls the bar rather than following the progress message, so a position of 42 shows up
        // as "Acquiring 42%" at the next tick.
        m_strCaption.Format(u"%s %d%%", Translate(u"Acquiring"), GetBarPosition());
    } else {
        CJobProgressPage::OnTimer(nId);
    }
}

// Reached from the helper's finished message and also directly from OnTimer() when the start
// fails.
void CActionWindowPageAcquireProgress::OnFinished(bool bSucceeded)
{
    // Cleared before anything else: the message box below pumps messages, and a second finished
    // message must find the flag down. It also keeps Destroy() from cancelling a job that has
    // ended.
    m_bRunning = false;
    IAcquireJobs* pHelper = Helper();
    if (bSucceeded && pHelper) {
        pHelper->ShowAcquiredFiles();
    } else {
        CWString strError = pHelper ? pHelper->GetLastError() : CWString();
        if (strError.IsEmpty())
            strError = Translate(u"Failed to acquire images.");
        ShowMessageBox(strError, Translate(u"Error"));
    }
    const int nKind = pHelper ? pHelper->GetCurrentDeviceKind() : -1;
    if (nKind == kAcquireKindScanner || nKind == kAcquireKindClipboard)
        GetPane().GetOwner().ShowPage(kCameraPageName, CWString(), true, false, nullptr, true);
    // Past the pane's Close rule, which refuses while the page lives.
    RequestClose();
}

LRESULT CActionWindowPageAcquireProgress::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Registered message numbers are set at run time, and 0 means there is none. Without the test
    // against 0, WM_NULL would match and its lParam would be read as a string.
    const UINT nStatus = RegisteredMessage(ERegisteredMessage::AcquireImagesStatusText);
    const UINT nProgress = RegisteredMessage(ERegisteredMessage::AcquireImagesProgress);
    if (nStatus != 0 && nMessage == nStatus) {
        BSTR pText = reinterpret_cast<BSTR>(lParam);
        const CWString strText = pText ? CWString(pText) : CWString();
        // This handler has to free the string, and does so before ShowStatus(), which may drop the
        // text after a cancel. A null lParam counts as an empty status.
        if (pText)
            SysFreeString(pText);
        ShowStatus(strText);
        return 0;
    }
    if (nProgress != 0 && nMessage == nProgress) {
        SetBarPosition(static_cast<int>(wParam));
        return 0;
    }
    if (nMessage == kAcquireFinishedMessage) {
        // Ignores an end report when no job is running, so OnFinished() acts once for each
        // successful start.
        if (m_bRunning)
            OnFinished(wParam != 0);
        return 0;
    }
    return CJobProgressPage::WindowProc(nMessage, wParam, lParam);
}

void CActionWindowPageAcquireProgress::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    if (pItem && pItem == GetButton()) {
        // Testing m_bCancelled first means a second click neither asks again nor repeats the
        // request.
        if (m_bCancelled || AskMessageBox(Translate(u"Are you sure you want to cancel the operation in progress?"),
                                          Translate(u"Confirm Cancellation"), MB_YESNO, IDYES) != IDYES)
            return;
        m_strCaption.Format(u"%s %s", Translate(u"Acquiring"), Translate(u" (Cancelled)"));
        // Has to precede m_bCancelled = true, because ShowStatus() discards texts once that flag
        // is set.
        ShowStatus(Translate(u"Cancelling..."));
        m_bCancelled = true;
        // The helper stops at its next step and then reports its end, which closes the page.
        if (IAcquireJobs* pHelper = Helper())
            pHelper->RequestCancel();
    } else {
        CJobProgressPage::OnItemClicked(nIndex, pItem);
    }
}
