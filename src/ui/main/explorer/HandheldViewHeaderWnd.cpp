/*
 * Builds and serves the header of a portable device's view in two steps: a free function turns
 * what the device services report into a plain state record, and the window then renders that
 * record as title, text, description and buttons. An update throws away the old buttons and makes
 * new ones from the fresh record, so a button pointer is null when its action is not on offer. A
 * click is matched against those pointers and asks the device services again instead of relying on
 * the stored record. Work on the device then starts through a posted command or a direct call to
 * the service.
 */
#include "ui/main/explorer/HandheldViewHeaderWnd.h"

#include "core/DateTime.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/EditCtrlEx.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/explorer/HandheldDevices.h"
#include "ui/main/explorer/HandheldViewInfo.h"
#include "ui/main/headers/HVBarWnd.h"

namespace {

// The button's label and the upload parameter both come from this test, so what the user reads and
// what is posted follow the same rule. Sync settings rule out a plain transfer even when size
// analysis is available.
bool IsTransferOffered(IDeviceJobs& device, const CWString& strKey)
{
    return !device.HasSyncSettings(strKey) && device.HasSizeAnalysis(strKey);
}

} // namespace

// Works by early returns, so the order of the checks sets their priority: missing device,
// disconnected, busy, ready. Only the last case reaches the action flags; the earlier ones leave
// strAction empty and the flags false, which leaves the header without buttons.
SHandheldHeaderState MakeHandheldHeaderState(IDeviceJobs* pDevice, IHandheldDevices* pFiles, const CWString& strKey)
{
    SHandheldHeaderState state;
    if (!pDevice || !pFiles || !pDevice->DeviceExists(strKey)) {
        state.strTitle = Translate(u"Device not found");
        state.bDescriptionReadOnly = true;
        return state;
    }
    state.strTitle = pDevice->GetDisplayName(strKey);
    state.strText = pFiles->GetCapacityText(strKey);
    if (!pDevice->IsConnected(strKey)) {
        // Replaces the capacity text fetched above, while the title keeps the device's name.
        state.strText = Translate(u"Device Not Found");
        return state;
    }
    const bool bTransfer = pFiles->IsTransferActive(strKey);
    // A running transfer keeps its Cancel button; anything else keeps the device busy.
    if (!bTransfer && pFiles->IsWorking(strKey)) {
        state.strDescription = Translate(u"Working...");
        return state;
    }
    CWString strSynced = Translate(u"never synced");
    // A timestamp of 0.0 stands for no sync so far and leaves the "never synced" text in place.
    if (const double dLast = pFiles->GetLastSyncTimestamp(strKey); dLast != 0.0)
        (void)CDateTime(dLast).FormatLocale(strSynced, u"MMMM dd, yyyy");
    state.strDescription = CWString::FormatNew(Translate(u"Last Synced: %s").GetString(), strSynced);
    state.bDescriptionReadOnly = true;
    const bool bSyncSettings = pDevice->HasSyncSettings(strKey);
    if (bTransfer)
        state.strAction = Translate(u"Cancel Sync");
    else
        state.strAction = IsTransferOffered(*pDevice, strKey) ? Translate(u"Transfer") : Translate(u"Sync Now");
    // Recheck and Eject are withheld while a transfer runs, which leaves Cancel Sync and Options
    // as the buttons.
    state.bRecheck = !bTransfer && bSyncSettings;
    state.bOptions = true;
    state.bEject = !bTransfer && pDevice->CanEject(strKey);
    return state;
}

// The mode sits above the low 16 bits and the device number within them, so the mask keeps a large
// number from spilling into the mode. Number 5 gives 0x20005 for a transfer and 0x30005 for a
// sync.
intptr_t HandheldUploadParam(IDeviceJobs& device, const CWString& strKey, int nIdentifier)
{
    const int nMode = IsTransferOffered(device, strKey) ? kHandheldUploadTransfer : kHandheldUploadSync;
    return nMode + (nIdentifier & 0xFFFF);
}

CHandheldViewHeaderWnd::CHandheldViewHeaderWnd()
{
    m_nExpanded = 1;
    m_nShowDescription = 1;
}

CWString CHandheldViewHeaderWnd::GetDeviceKey() const
{
    return GetViewInfo() ? GetViewInfo()->GetDeviceUID() : CWString();
}

CWString CHandheldViewHeaderWnd::GetDefaultImage()
{
    CLogScope scope(eLogGeneral, u"CHandheldViewHeaderWnd::GetDefaultImage");
    IDeviceJobs* pDevices = JobServices().pDevices;
    const CWString strKey = GetViewInfo() ? GetDeviceKey() : CWString();
    CWString strPicture;
    // Once an icon has been fetched the lookup is skipped, and later calls return the general
    // header image while m_hIcon stays set.
    if (pDevices && strKey.IsNotEmpty() && !m_hIcon) {
        strPicture = pDevices->GetDeviceImageFilename(strKey);
        // Without a picture the device's own icon stands in the picture box.
        if (strPicture.IsEmpty())
            m_hIcon = pDevices->GetDeviceIcon(strKey);
    }
    return strPicture.IsNotEmpty() ? strPicture : CWString(u"image:ViewHeaderHandheld");
}

// Resetting the pointers matters as much as removing the items: OnItemClicked compares against
// them and GetButtons hands them out, so a stale one would refer to a removed item.
void CHandheldViewHeaderWnd::RemoveButtons()
{
    for (CSkinButtonItem** ppButton : {&m_pAction, &m_pRecheck, &m_pOptions, &m_pEject}) {
        if (*ppButton)
            RemoveItemChild(*ppButton);
        *ppButton = nullptr;
    }
}

int CHandheldViewHeaderWnd::InternalUpdateUI(int)
{
    CLogScope scope(eLogGeneral, u"CHandheldViewHeaderWnd::InternalUpdateUI");
    RemoveButtons();
    // With no view info the null services lead to the "Device not found" state, so the code below
    // needs no separate case.
    m_state = GetViewInfo() ? MakeHandheldHeaderState(JobServices().pDevices, GetHandheldDevices(), GetDeviceKey())
                            : MakeHandheldHeaderState(nullptr, nullptr, CWString());
    if (CHVBarWnd* pTitle = GetTitleBar()) {
        pTitle->ClearItems();
        pTitle->AddItem(u"Title", m_state.strTitle, 0, GetViewInfo() && GetViewInfo()->HasMenu(1) != 0);
        pTitle->MarkForLayout();
    }
    if (CSkinTextItem* pText = GetTextItem())
        pText->SetString(u"Text", m_state.strText);
    if (CEditCtrlEx* pDescription = GetDescriptionBox())
        pDescription->SetText(m_state.strDescription, CWString(), m_state.bDescriptionReadOnly ? FALSE : -1);
    if (m_state.strAction.IsNotEmpty())
        AddImageItem(m_pAction, m_state.strAction, u"Frame", u"Button");
    if (m_state.bRecheck)
        AddImageItem(m_pRecheck, Translate(u"Recheck Sync"), u"Frame", u"Button");
    if (m_state.bOptions)
        AddImageItem(m_pOptions, Translate(u"Options"), u"Frame", u"Button");
    if (m_state.bEject)
        AddImageItem(m_pEject, Translate(u"Eject"), u"Frame", u"Button");
    return 1;
}

// Entries are null for actions the last update did not offer.
int CHandheldViewHeaderWnd::GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>& apRight)
{
    apLeft = {m_pAction, m_pRecheck, m_pOptions};
    apRight = {m_pEject};
    return 1;
}

void CHandheldViewHeaderWnd::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    // The null test on pItem comes first because absent buttons are null too, and a null item
    // would otherwise count as one of them.
    const bool bOwn = pItem && (pItem == m_pAction || pItem == m_pRecheck || pItem == m_pOptions || pItem == m_pEject);
    if (!bOwn) {
        CViewHeaderWnd::OnItemClicked(nIndex, pItem);
        return;
    }
    IDeviceJobs* pDevice = JobServices().pDevices;
    IHandheldDevices* pFiles = GetHandheldDevices();
    const CWString strKey = GetDeviceKey();
    if (!pDevice || !pFiles || !pDevice->DeviceExists(strKey))
        return;
    const int nIdentifier = pDevice->GetDeviceNumber(strKey) & 0xFFFF;
    if (pItem == m_pAction) {
        // Asked again at click time, since a transfer may have started or ended after the label
        // was made. The click then follows the present state.
        if (pFiles->IsTransferActive(strKey)) {
            pDevice->ConfirmCancel(strKey);
            return;
        }
        CLogScope upload(eLogGeneral, u"CHHManager::Upload");
        PostHVCommandArgs(kHandheldCmdUpload, HandheldUploadParam(*pDevice, strKey, nIdentifier));
    } else if (pItem == m_pOptions) {
        PostHVCommandArgs(kHandheldHeaderOptions, nIdentifier);
    } else if (pItem == m_pRecheck) {
        pDevice->RecheckSync(strKey);
    } else {
        PostHVCommandArgs(kHandheldCmdEject, nIdentifier);
    }
}
