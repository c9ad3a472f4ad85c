// The front door of a device's transfers: the upload command, the busy and readiness tests,
// the file-support test, the capacity line and the questions around a transfer.

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "core/TextFormat.h"
#include "devices/engine/HHDeviceMap.h"
#include "devices/engine/HHManager.h"
#include "devices/engine/HHUploadHelper.h"
#include "devices/engine/TransferStatusChecker.h"
#include "library/storage/MediaFile.h"
#include "platform/window/WinUser.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/convert/AudioConverter.h"

// Starts a device's transfers and answers whether one is running, may start, or would accept a
// given file. Upload either posts itself as a command or prepares the device, checks that it is
// free and hands the work to the upload helper. That helper is created here on first demand, is
// owned by the manager and is shared by the status, capacity, drop and cancel methods, most of
// which simply cope with its absence. bRecalculate matters only for the call that creates it. A
// transfer counts as active while m_bTransfer is set or the helper has a worker.
CHHUploadHelper* CHHManager::GetUploadHelper(bool bCreate, bool bRecalculate)
{
    if (!m_spUploadHelper && bCreate)
        m_spUploadHelper = std::make_unique<CHHUploadHelper>(this, bRecalculate);
    return m_spUploadHelper.get();
}

bool CHHManager::IsTransferActive() const
{
    // Both signs are needed: Upload sets the flag only for the length of its own call, while a
    // worker counts for as long as the helper has one.
    return m_bTransfer || (m_spUploadHelper && m_spUploadHelper->GetWorker());
}

// With bPost the result 1 means only that the command was posted. Otherwise it is 1 only when the
// helper's UploadFiles succeeded; a refusal, a device with nothing to send and a sync left
// unconfigured all give 0.
int CHHManager::Upload(bool bSync, bool bInteractive, bool bPost, bool bForce)
{
    CLogScope scope(eLogHandheld, u"CHHManager::Upload");
    if (!bForce && m_bTransfer)
        return 0;
    if (bPost) {
        // The mask keeps the device number within the low 16 bits, and the two options are added
        // as flags.
        const intptr_t nParam = (m_nNumber & 0xFFFF) | (bSync ? kHHUploadSync : 0) |
                                (bInteractive ? kHHUploadInteractive : 0);
        (void)PostHVCommandArgs(kHVCHandheldUpload, nParam);
        return 1;
    }
    int nResult = 0;
    const auto Tell = [&](const char16_t* pszCaption, const char16_t* pszText) {
        if (bInteractive)
            ShowMessageBox(CWString::FormatNew(Translate(pszText).GetString(), GetDisplayableName(true)),
                           Translate(pszCaption));
    };
    // Initialize runs first, so a device that fails to initialize gets no helper from this call.
    CHHUploadHelper* pHelper = Initialize(false) ? GetUploadHelper(true, true) : nullptr;
    // A refusal without messages still leaves its reason in the log.
    if (!pHelper) {
        scope.Log(u"The device could not be initialized");
        Tell(u"Initialization Failed", u"The device '%s' could not be initialized.");
    } else if (IsBusy(false, true, false)) {
        scope.Log(u"The device is not ready to transfer: its plug-in is in another call");
        Tell(u"Device Not Ready", u"The device '%s' is not ready to transfer.");
    } else {
        // With bForce the flag may already be set on entry, so its earlier value is kept and put
        // back at the end instead of simply being cleared.
        const bool bWasTransfer = m_bTransfer;
        m_bTransfer = true;
        if (!bSync) {
            nResult = pHelper->UploadFiles() ? 1 : 0;
        } else {
            if (!HasSyncSettings() && bInteractive) {
                // The flag is down while the question and the options page are open, so it does
                // not make the device look busy during that time. It is raised again before the
                // transfer goes on.
                m_bTransfer = false;
                (void)AskToConfigureDevice();
                m_bTransfer = true;
            }
            // The settings are tested again because the user may have just made them. If there are
            // still none, nothing is sent.
            if (HasSyncSettings()) {
                if (pHelper->HasPendingChanges()) {
                    nResult = pHelper->UploadFiles() ? 1 : 0;
                } else {
                    scope.Log(u"%s", pHelper->GetStatusText());
                    Tell(u"Fully Synchronized", u"The device '%s' is fully synchronized.");
                }
            }
        }
        m_bTransfer = bWasTransfer;
    }
    // The notice is posted only when nothing is left running, which includes the refusals above.
    // If a worker is still present at this point, no notice goes out from here.
    if (!m_bTransfer && !(m_spUploadHelper && m_spUploadHelper->GetWorker()))
        (void)PostHVCommandArgs(kHVCNotifyUploadFinished, 0);
    return nResult;
}

// The tests run from refusal to acceptance: ".cda" files are turned down first, even when audio
// conversion is on, then a conversion mode other than 0 accepts its whole media type, and only
// then does the device's own list of types decide. A null file gives false with an empty reason.
bool CHHManager::IsFileSupported(CMediaFile* pFile, CWString& strReason) const
{
    strReason.Empty();
    if (!pFile)
        return false;
    if (pFile->GetString(u"Filename").Right(4).CompareNoCase(u".cda") == 0) {
        strReason = Translate(u"CDA not supported");
        return false;
    }
    const CWString strMediaType = pFile->GetString(u"Media Type");
    if (GetAudioConversion().nMode != 0 && strMediaType == u"Audio")
        return true;
    if (GetDeviceSettingInt(u"Conversion - Image Conversion Mode", 0) != 0 && strMediaType == u"Image")
        return true;
    if (GetVideoConversionMode() != 0 && strMediaType == u"Video")
        return true;
    CWStringArray astrTypes;
    (void)m_description.GetSupportedFileTypeList(astrTypes);
    // An entry "*" in the device's list accepts every file type.
    if (astrTypes.ContainsNoCase(u"*") || astrTypes.ContainsNoCase(pFile->GetString(u"File Type").View()))
        return true;
    strReason = Translate(u"File not supported");
    return false;
}

SHHAudioConversion CHHManager::GetAudioConversion() const
{
    SHHAudioConversion conversion;
    // Mode 2 applies when the key cannot be opened or holds no mode, so IsFileSupported accepts
    // audio files unless the mode was set to 0.
    conversion.nMode = 2;
    CSettingsKey key;
    if (OpenSettingsKey(CWString(u"Handheld\\") + GetDeviceUID(), key))
        conversion.nMode = key.ReadInt(u"Convert Mode (1)", 2);
    const SConversionEncoder* pEncoder = CConversionEncoders::FindEncoder(GetConversionEncoderName());
    conversion.bHasEncoder = pEncoder != nullptr;
    // The encoders' own default rates; a lossless encoder has none to estimate with.
    if (pEncoder && CWString(pEncoder->pszOutputType) == u"mp3")
        conversion.nEstimatedKbps = 128;
    else if (pEncoder && CWString(pEncoder->pszOutputType) == u"ogg")
        conversion.nEstimatedKbps = 112;
    return conversion;
}

void CHHManager::SetAudioConversionMode(int nMode)
{
    const CWString strPath = CWString(u"Handheld\\") + GetDeviceUID();
    CSettingsKey key;
    // Opening a key to create it counts as a change, and every change rewrites the settings
    // file: an unchanged mode opens it only to read.
    if (key.Open(strPath) && key.ValueExists(u"Convert Mode (1)") >= 0 && key.ReadInt(u"Convert Mode (1)") == nMode)
        return;
    // Reached when the key or the value is missing, or when the stored mode differs.
    if (key.Open(strPath, kSettingsCreate))
        (void)key.WriteInt(u"Convert Mode (1)", nMode);
}

bool CHHManager::IsReadyToSync(bool bCheckDownloads)
{
    if (!IsConnected() || !m_bInitialized || !m_spPluginThread)
        return false;
    // A running status check lifts the two busy tests below, so neither an active transfer nor a
    // pending plug-in call holds the sync back while it runs.
    const bool bChecking = m_spUploadHelper && m_spUploadHelper->IsCheckerRunning();
    if (!bChecking && (IsTransferActive() || IsPluginCallPending()))
        return false;
    // Without a helper there is no queue to examine, and the answer is true. With one, an empty
    // queue gives false.
    if (!bCheckDownloads || !m_spUploadHelper)
        return true;
    if (!m_spUploadHelper->HasPendingChanges())
        return false;
    // Only a download of a file that is to go holds the sync back.
    const CMediaInfoArray& list = m_spUploadHelper->GetTransferFiles();
    for (int i = 0; i < list.GetCount(); ++i) {
        if (CTransferStatusChecker::IsDownloading(list.GetFileAt(i)))
            return false;
    }
    return true;
}

CWString CHHManager::GetCapacityText()
{
    const CWString strTotal = FormatByteSize(GetTotalBytes());
    if (m_spUploadHelper && m_spUploadHelper->HasPendingChanges()) {
        const int64_t nAvailable = m_spUploadHelper->GetAvailableAfterUpload();
        // The free space left after the transfer can come out as zero or less when the queue fills
        // the device; the text then says it is full and gives no number.
        if (nAvailable > 0)
            return CWString::FormatNew(Translate(u"%s device (%s free after %s transfer)").GetString(), strTotal,
                                       FormatByteSize(nAvailable),
                                       FormatByteSize(m_spUploadHelper->GetTotalTransferBytes()));
        return CWString::FormatNew(Translate(u"%s device (full after transfer)").GetString(), strTotal);
    }
    return CWString::FormatNew(Translate(u"%s device (%s free)").GetString(), strTotal, FormatByteSize(GetFreeBytes()));
}

CWString CHHManager::GetSyncStatusText()
{
    return m_spUploadHelper ? m_spUploadHelper->GetStatusText() : CWString();
}

// No helper is created just to be emptied; 0 tells the caller that there were no queues.
int CHHManager::ResetUploadQueues()
{
    if (!m_spUploadHelper)
        return 0;
    m_spUploadHelper->ResetQueues(true, true);
    return 1;
}

int CHHManager::AskToConfigureDevice()
{
    const CWString strText = CWString::FormatNew(
                                 Translate(u"The device '%s' is not configured to synchronize.\r\n\r\n").GetString(),
                                 GetDisplayableName(false)) +
                             Translate(u"Would you like to configure this device now?");
    if (AskMessageBox(strText, Translate(u"Confirm Configure Device"), MB_YESNO, IDYES) == IDYES)
        ShowOptions(0);
    // The result is the same for either answer, which is why Upload looks at the settings again
    // afterwards.
    return 1;
}

// Returns 1 when the caller may go on, either because nothing is running or because the user
// agreed to cancel, and 0 when the transfer is to continue.
int CHHManager::ConfirmCancel()
{
    if (!IsTransferActive())
        return 1;
    if (AskMessageBox(Translate(u"Are you sure you want to cancel the operation in progress?"),
                      Translate(u"Confirm Cancellation"), MB_YESNO, IDYES) != IDYES)
        return 0;
    // The worker is looked up only after the answer, since it may have finished while the question
    // was open.
    if (IHHUploadWorker* pWorker = m_spUploadHelper ? m_spUploadHelper->GetWorker() : nullptr)
        pWorker->Cancel(true);
    return 1;
}

int CHHManager::RecheckSync()
{
    CLogScope scope(eLogHandheld, u"CHHManager::RecheckSync");
    // The busy display lasts until the method returns, so it covers both the refresh and the
    // showing of the page.
    std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(nullptr, Translate(u"Rechecking sync..."), 2000);
    RefreshFilesFromDevice(true);
    ShowDevicePage();
    return 1;
}

void CHHManager::ShowDevicePage()
{
    if (IHVFlavorUI* pUI = GetFlavorUI()) {
        // The returned tool belongs to this method and is deleted as soon as the page has been
        // requested.
        const std::unique_ptr<CHVTool> spPage(pUI->ShowActionPage(u"Handheld\\" + GetDeviceUID()));
    }
}

int CHHManager::HandleDrop(const CMediaInfoArray* pFiles, int nSourcePlaylistId)
{
    CLogScope scope(eLogHandheld, u"CHHManager::HandleDrop");
    if (!m_bInitialized || !pFiles)
        return 0;
    // The device that receives the drop becomes the map's current one before its page can be
    // shown.
    if (m_pMap)
        m_pMap->SetCurrentDeviceKey(GetDeviceUID());
    CHHUploadHelper* pHelper = GetUploadHelper(true, false);
    if (!pHelper)
        return pFiles->GetCount() > 0 ? 1 : 0;
    // What arrives while a transfer runs waits for the next one: the page has nothing new.
    if (pHelper->AddFromTransferData(*pFiles, nSourcePlaylistId))
        ShowDevicePage();
    return 1;
}

void CHHManager::OnUploadComplete()
{
    if (m_spUploadHelper)
        (void)m_spUploadHelper->OnUploadComplete();
}
