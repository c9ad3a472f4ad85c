/*
 * Follows one portable device's transfer by polling it. Create refuses a device that does not
 * exist, fills the page once and starts a timer, and each tick runs Poll. Poll either shows the
 * transfer's state or, once Update has marked the page as started, takes a missing transfer as its
 * end. From then on m_bFinished changes what a click does: the button closes instead of
 * cancelling, and the details item ejects instead of opening the device's view.
 */
#include "ui/main/jobpages/HandheldProgressPage.h"

#include <algorithm>

#include "platform/window/Paint.h"
#include "system/tools/Translation.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

constexpr int kHeightBesideLine = 82;

} // namespace

CWString HandheldDeviceKey(const CWString& strPaneName)
{
    const std::u16string_view name = strPaneName.View();
    // "Handheld\Player" gives "Player". A name without a backslash is used whole, and one that
    // ends in a backslash gives an empty key.
    const size_t nSlash = name.rfind(u'\\');
    return CWString(nSlash == std::u16string_view::npos ? name : name.substr(nSlash + 1));
}

CActionWindowPageProgressHH::CActionWindowPageProgressHH(CActionWindowPane& pane, const CWString& strDeviceKey)
    : CJobProgressPage(pane, Translate(u"Handheld Progress"), 0), m_strDeviceKey(strDeviceKey)
{
}

bool CActionWindowPageProgressHH::DeviceExists() const
{
    IDeviceJobs* pDevices = JobServices().pDevices;
    return pDevices && pDevices->DeviceExists(m_strDeviceKey);
}

HWND CActionWindowPageProgressHH::Create(const VXWndRef& refParent)
{
    if (!DeviceExists())
        return nullptr;
    HWND hWnd = CJobProgressPage::Create(refParent);
    if (!hWnd)
        return nullptr;
    GetStatusItem()->SetInt(u"Translate", 1);
    // Fills the page at once, since the timer's first tick comes only after kPollMs.
    Poll();
    SetTimer(hWnd, kPollTimer, kPollMs, nullptr);
    return hWnd;
}

bool CActionWindowPageProgressHH::Destroy()
{
    // The timer is stopped while the window handle still exists, so this comes before the base
    // class tears the page down.
    if (HasWindow())
        KillTimer(GetHwnd(), kPollTimer);
    return CJobProgressPage::Destroy();
}

int CActionWindowPageProgressHH::Update(int /*nReason*/)
{
    // Until this is set, Poll reads a missing transfer as one that has not begun, and IsValid does
    // not ask for the device.
    m_bStarted = true;
    return 1;
}

int CActionWindowPageProgressHH::GetPreferredHeight()
{
    return TextHeight(GetDetailsItem()) + kHeightBesideLine;
}

int CActionWindowPageProgressHH::GetViewKind()
{
    return eViewKindHandheld;
}

int CActionWindowPageProgressHH::IsValid()
{
    return !m_bStarted || DeviceExists() ? 1 : 0;
}

void CActionWindowPageProgressHH::OnTimer(UINT_PTR nId)
{
    if (nId == kPollTimer)
        Poll();
    else
        CJobProgressPage::OnTimer(nId);
}

void CActionWindowPageProgressHH::Poll()
{
    IDeviceJobs* pDevices = JobServices().pDevices;
    SDeviceTransfer transfer;
    if (pDevices && pDevices->DeviceExists(m_strDeviceKey) && pDevices->GetTransfer(m_strDeviceKey, transfer)) {
        // The cast cuts the fraction off: 0.999 shows as 99%, so a running transfer reaches 100
        // only when everything is done.
        const int nPercent = static_cast<int>(transfer.dFraction * 100.0);
        SetBarPosition(nPercent);
        m_strCaption.Format(u"%d%% - %s", nPercent, pDevices->GetDisplayName(m_strDeviceKey));
        SetStatusText(TransferTimeText(transfer.nRemainingMs, transfer.dBytesPerSecond));
    } else if (m_bStarted) {
        // Set before the close request below, because ConfirmClose answers 1 only for a finished
        // page.
        m_bFinished = true;
        // DeviceExists is also false without a device service, so pDevices is not null after this
        // return.
        if (!DeviceExists()) {
            RequestClose();
            return;
        }
        SetBarPosition(100);
        m_strCaption = pDevices->GetDisplayName(m_strDeviceKey);
        SetStatusText(Translate(u"Finished"));
        GetDetailsItem()->SetString(u"Text", Translate(u"Eject"));
        GetDetailsItem()->SetInt(u"Visible", pDevices->CanEject(m_strDeviceKey) ? 1 : 0);
        SetButtonText(u"Close");
    }
    Repaint();
}

void CActionWindowPageProgressHH::LayoutChildren(VXLayoutRect& /*area*/)
{
    if (!GetStatusItem())
        return;
    VXRect rc = GetClientRect();
    rc.left += kJobPageMargin;
    rc.top += kJobPageMargin;
    rc.right -= kJobPageMargin;
    rc.bottom -= kJobPageMargin;
    GetBar().SetRect(VXRect(rc.left, rc.top, rc.right, rc.top + kJobBarHeight));
    rc.top += kJobBarHeight + kJobPageMargin;
    int nStatus = TextHeight(GetStatusItem());
    // A negative height means no measured text height to use; the status line then takes all the
    // room left.
    if (nStatus < 0)
        nStatus = rc.Height();
    GetStatusItem()->MoveTo(rc.left, rc.top, rc.Width(), nStatus);
    GetTitleItem()->MoveTo(0, 0, 0, 0);
    const int nRowTop = rc.bottom - kJobButtonHeight;
    // In a page narrower than the button, the button shrinks to the page's width and the details
    // item beside it gets a width of 0.
    const int nButton = std::min(kJobButtonWidth, rc.Width());
    GetButton()->MoveTo(rc.right - nButton, nRowTop, nButton, kJobButtonHeight);
    GetDetailsItem()->MoveTo(rc.left, nRowTop, rc.Width() - nButton, kJobButtonHeight);
}

void CActionWindowPageProgressHH::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    IDeviceJobs* pDevices = JobServices().pDevices;
    // Testing pItem first keeps a click without an item from matching a button that is null.
    if (pItem && pItem == GetButton()) {
        if (m_bFinished)
            RequestClose();
        else if (DeviceExists())
            pDevices->ConfirmCancel(m_strDeviceKey);
    } else if (pItem && pItem == GetDetailsItem()) {
        if (!DeviceExists())
            return;
        if (m_bFinished) {
            RequestClose();
            pDevices->Eject(m_strDeviceKey);
        } else if (std::unique_ptr<CHVViewInfo> spDevice = MakeDeviceViewInfo(m_strDeviceKey)) {
            ShowJobDetailsView(*spDevice);
        }
    } else {
        CJobProgressPage::OnItemClicked(nIndex, pItem);
    }
}
