// The manager's side of the plug-in connection: finding and starting the plug-in, the device
// information, the commands, the memory report, closing, folder devices and the call-backs.

#include <chrono>
#include <thread>

#include "app/core/HVCore.h"
#include "app/core/OptionsDialogRunner.h"
#include "app/core/ToolsCore.h"
#include "devices/engine/HHDeviceFiles.h"
#include "devices/engine/HHManager.h"
#include "devices/engine/HHUploadWorker.h"
#include "library/root/HVDBCore.h"
#include "platform/base/ThreadId.h"
#include "platform/window/Input.h"
#include "store/framework/StoreManager.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"
#include "system/net/NetworkInfo.h"
#include "system/settings/PluginKeys.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

// How often a transfer's thread looks whether the plug-in is free.
constexpr int kPluginIdlePollMs = 5;

// What the delete command's values point into: alive as long as the call.
struct SDeleteRequest {
    explicit SDeleteRequest(const CMediaInfoArray& files) : files(files.GetDatabase(), files) {}
    // The plug-in works on this list, and DeleteFilesFromDevice reads from it afterwards which
    // files are gone.
    CHHDeviceFiles files;
    std::u16string strError;
    int nError = 0;
};

} // namespace

// Also refreshes the two atomic flags behind AlwaysPumpMessages and MergesPlayStats, so the
// plug-in's thread can ask for them without reading m_description. One caller needs just that and
// drops the text.
CWString CHHManager::BuildDeviceInfoText()
{
    m_bAlwaysPump.store(m_description.GetInt(u"AlwaysPumpCOMMessages", 0) != 0);
    m_bMergePlayStats.store(m_description.GetInt(u"GetPlayStatsFromDevice", 0) != 0);
    CWString strText;
    m_description.SaveToText(strText);
    return strText;
}

// Returns the error text, the same as in strError; an empty text means success. On failure the
// plug-in is gone again and the device's states are reset.
CWString CHHManager::InitializePlugin(CWString& strError)
{
    CLogScope scope(eLogHandheld, u"CHHManager::InitializePlugin");
    scope.Log(u"PluginName: '%s'", m_strPluginName);
    strError.Empty();
    PluginRegistration registration;
    std::unique_ptr<CSettingsKey> spKey = ReadPluginEntry(kHandheldPluginCategory, m_strPluginName, INT32_MIN,
                                                          INT32_MAX);
    if (!spKey) {
        // A missing plug-in is never fetched and installed: native code runs only when the
        // user installed it.
        scope.Log(u"Plugin not found");
    } else {
        (void)LoadPluginRegistration(spKey.get(), registration);
        m_strFieldDelimiter = spKey->ReadString(u"FieldDelimiter", u";");
        scope.Log(u"Creating plugin");
        // The old plug-in thread is destroyed first. The assignment alone would build the new one
        // while the old one still lives.
        m_spPluginThread.reset();
        m_spPluginThread = CHHPluginThreadPtr(new CHHPluginThread(*this, registration, m_timeouts));
    }
    // An invalid plug-in is dropped at once, because the other methods take a non-null
    // m_spPluginThread as one they can call.
    if (!m_spPluginThread || !m_spPluginThread->IsValid()) {
        m_spPluginThread.reset();
        strError = Translate(u"Plugin not installed");
        return strError;
    }
    scope.Log(u"Valid plugin created");
    // There are no automation objects for plug-ins yet: the plug-in gets none.
    (void)m_spPluginThread->ProcessCommand(CWString(), kPortableDriveAutomation, 0, 0, 0);
    // Both entries are set before the text is built, since the plug-in sees the description
    // through that text.
    m_description.SetString(u"ApplicationName", GetProductDisplayName());
    m_description.SetString(u"GetAllFilesExtensionMask", CWString());
    // The text goes both ways: Initialize hands it to the plug-in and leaves the plug-in's answer
    // in it.
    CWString strInfo = BuildDeviceInfoText();
    scope.Log(u"DeviceInfo sent to InitializePlugin:\r\n%s", strInfo);
    scope.Log(u"Initializing plugin...");
    const int32_t nResult = m_spPluginThread ? m_spPluginThread->Initialize(strInfo) : kHHPluginFail;
    // On success the answer replaces the description. If it cannot be read, the description is
    // emptied rather than left half filled; after a failed call it stays as it was.
    if (nResult >= 0 && !m_description.LoadFromTextAll(strInfo))
        m_description.RemoveAll();
    (void)BuildDeviceInfoText();
    scope.Log(u"DeviceInfo returned from InitializePlugin:\r\n%s", strInfo);
    if (nResult < 0) {
        // After a timeout the plug-in is not asked for its error, as it has just failed to answer;
        // the general text below serves instead.
        if (m_spPluginThread && nResult != kHHPluginTimeout)
            (void)m_spPluginThread->GetLastError(strError);
        if (strError.IsEmpty())
            strError = Translate(u"Plugin not installed");
        // Comes after GetLastError, because it destroys the plug-in that knows the error.
        CloseDevice(true);
        return strError;
    }
    // The plug-in may have changed the name in its answer, so the display name is taken again from
    // the description.
    SetDisplayableName(m_description.GetDisplayName(), true);
    (void)UpdateDeviceMemoryInfo();
    // Set once all failure exits are behind; CloseDevice clears it.
    m_bInitialized = true;
    // A folder or drive lists its files at once: the places show them.
    if ((GetPDTName().IsNotEmpty() || GetDeviceType() == kHHDeviceFolder) &&
        m_description.GetImageName().CompareNoCase(u"Storage Card") != 0)
        RefreshFilesFromDevice(false);
    return strError;
}

// Returns 0, with the device left unconnected, when the network or the folder is missing;
// otherwise the result of Initialize.
int CHHManager::InitializeProxyDevice()
{
    CLogScope scope(eLogHandheld, u"CHHManager::InitializeProxyDevice");
    (void)SetDeviceType(kHHDeviceFolder, CWString());
    // Unconnected until the folder is found, so the early return below leaves the right state.
    SetConnected(false);
    // Asked before FolderExists, so that a remote path is not probed without a network.
    if (m_bProxyIsRemote && !IsNetworkAlive())
        return 0;
    SetConnected(FolderExists(GetDrivePath()));
    if (!IsConnected()) {
        scope.Log(u"The device's folder is not there");
        return 0;
    }
    LoadStoredSettings();
    return Initialize(false);
}

void CHHManager::UpdatePluginDeviceInfo()
{
    // UpdateWMDMDevice may call this before a plug-in exists. Nothing is lost then, as
    // InitializePlugin sends the whole description itself.
    if (!m_spPluginThread)
        return;
    CLogScope scope(eLogHandheld, u"CHHManager::UpdatePluginDeviceInfo");
    m_description.SetString(u"GetAllFilesExtensionMask", CWString());
    (void)m_spPluginThread->ProcessCommand(BuildDeviceInfoText(), kPortableDriveDeviceInfo, 0, 0, 0);
}

intptr_t CHHManager::GetDeviceIcon()
{
    intptr_t nIcon = 0;
    if (m_spPluginThread)
        (void)m_spPluginThread->GetDeviceIcon(nIcon);
    return nIcon;
}

int CHHManager::ShowPluginError()
{
    CWString strError;
    if (m_spPluginThread)
        (void)m_spPluginThread->GetLastError(strError);
    // The text is passed as an argument, not as the format, so a percent sign in the plug-in's
    // message does no harm.
    if (strError.IsNotEmpty())
        ShowInformationBox(u"%s", strError);
    return 1;
}

// Returns 0 if there was nothing to do or the plug-in timed out, and 1 otherwise, even if some
// files could not be deleted.
int CHHManager::DeleteFilesFromDevice(const CMediaInfoArray& files, bool bInteractive)
{
    if (files.GetCount() == 0 || !m_spPluginThread)
        return 0;
    CLogScope scope(eLogHandheld, u"CHHManager::DeleteFilesFromDevice");
    std::unique_ptr<CBusyDisplay> spBusy;
    if (bInteractive)
        spBusy = CreateBusyDisplay(nullptr, Translate(u"Deleting..."), 50);
    // Shared, and also handed to the call as its last argument: after a timeout this method
    // returns while the plug-in may still write through the pointers.
    auto spRequest = std::make_shared<SDeleteRequest>(files);
    // The cast to the interface comes before the cast to a number, because the interface's address
    // may differ from the object's.
    const int32_t nResult = m_spPluginThread->ProcessCommand(
        CWString(), kPortableDriveDelete,
        reinterpret_cast<intptr_t>(static_cast<IPortableDriveFiles*>(&spRequest->files)),
        reinterpret_cast<intptr_t>(&spRequest->strError), reinterpret_cast<intptr_t>(&spRequest->nError), spRequest);
    // The request may still be in use by the plug-in, so its list and error are not read and the
    // device's file list stays unchanged.
    if (nResult == kHHPluginTimeout)
        return 0;
    // The files the plug-in deleted stayed in its list.
    const CMediaInfoArray& deleted = spRequest->files.GetFiles();
    {
        // The list and its key map change under one lock, so a thread that takes the lock does not
        // find the shortened list beside the old map.
        std::lock_guard lock(m_lock);
        for (int i = 0; i < deleted.GetCount(); ++i)
            (void)m_deviceFiles.RemoveKey(deleted.GetKeyAt(i));
        m_spKeyMap.reset();
    }
    scope.Log(u"%d of %d files deleted", deleted.GetCount(), files.GetCount());
    if (bInteractive && spRequest->nError != 0)
        (void)ShowPluginError();
    (void)UpdateDeviceMemoryInfo();
    return 1;
}

// The result is 1 in every case, so it says nothing about success. If the plug-in reports an
// error, the last known sizes stay.
int CHHManager::UpdateDeviceMemoryInfo()
{
    if (!m_spPluginThread)
        return 1;
    CLogScope scope(eLogHandheld, u"CHHManager::UpdateDeviceMemoryInfo");
    int64_t nTotal = 0;
    int64_t nAvailable = 0;
    int32_t nError = 0;
    if (m_spPluginThread->GetMemoryInfo(GetDeviceUID(), nTotal, nAvailable, nError) == 0) {
        m_nTotalBytes.store(nTotal);
        m_nFreeBytes.store(nAvailable);
        scope.Log(u"PDMemCheck: nTotalSize=%lld, nAvailableSize=%lld, nError=%d", static_cast<long long>(nTotal),
                  static_cast<long long>(nAvailable), nError);
    } else {
        scope.Log(u"PDMemCheck: error from GetMemoryInfo, nError=%d", nError);
    }
    return 1;
}

void CHHManager::CloseDevice(bool bClearUsable)
{
    CLogScope scope(eLogHandheld, u"CHHManager::CloseDevice");
    scope.Log(u"Deleting upload helper");
    // Goes before the plug-in, since transfers reach it through ProcessPluginCommand, which uses
    // m_spPluginThread.
    m_spUploadHelper.reset();
    scope.Log(u"Deleting plugin");
    m_spPluginThread.reset();
    scope.Log(u"Resetting states");
    m_bInitialized = false;
    m_bInitializing = false;
    m_bRetrieved = false;
    m_bRetrieving = false;
    m_bTransfer = false;
    m_bStaleList = false;
    // With false the device still counts as connected and can be opened again.
    if (bClearUsable)
        SetConnected(false);
}

// Returns 1 once the command was sent; the plug-in's own result is dropped. A missing
// SupportsEject counts as no.
int CHHManager::Eject()
{
    if (!m_spPluginThread || m_description.GetInt(u"SupportsEject", 0) == 0)
        return 0;
    (void)m_spPluginThread->ProcessCommand(CWString(), kPortableDriveEject, 0, 0, 0);
    return 1;
}

int CHHManager::ProgressPercent(int64_t nCurrent, int64_t nTotal)
{
    // Below 100 the division by 100 would give zero as the divisor. Zero and negative totals end
    // here too.
    if (nTotal < 100)
        return 0;
    // Dividing the total first avoids nCurrent * 100, which could overflow. 5000 of 20000 gives
    // 5000 / 200 = 25. Rounding can push the value past 100, as 199 of 199 gives 199 / 1, hence
    // the clamp.
    const int64_t nPercent = nCurrent / (nTotal / 100);
    return static_cast<int>(std::clamp<int64_t>(nPercent, 0, 100));
}

// ---- The plug-in's call-backs (on its thread)

void CHHManager::RequestRefresh()
{
    (void)PostHVCommandArgs(kHVCRefresh, 0);
}

void CHHManager::MarkContentChanged()
{
    // Only a note: the work waits for OnPluginCallFinished, when the menu call has ended and the
    // plug-in is free for the memory check.
    m_bContentChanged.store(true);
}

void CHHManager::ReportProgress(int64_t nCurrent, int64_t nTotal, int* pStop)
{
    const int nPercent = ProgressPercent(nCurrent, nTotal);
    m_nLastPercent.store(nPercent);
    // Held during the worker's call as well, so the worker cannot be replaced in the middle of a
    // report.
    std::lock_guard lock(m_workerLock);
    // Without a transfer an upload that asks is told to stop.
    const bool bGoOn = m_pActiveWorker && m_pActiveWorker->ReportUploadProgress(nPercent);
    if (pStop)
        *pStop = bGoOn ? 0 : 1;
}

void CHHManager::SetActiveWorker(IHHUploadWorker* pWorker)
{
    // Waits for a running ReportProgress. Once this method returns, the former worker gets no more
    // reports and its owner may destroy it.
    std::lock_guard lock(m_workerLock);
    m_pActiveWorker = pWorker;
}

int32_t CHHManager::ProcessPluginCommand(const CWString& strText, int nCommand, intptr_t nValue1, intptr_t nValue2,
                                         intptr_t nValue3, std::shared_ptr<void> spKeep)
{
    if (!m_spPluginThread)
        return kHHPluginFail;
    // The plug-in takes one call at a time: a transfer's thread waits for a call of the UI
    // thread (a retrieval, the memory check) to end rather than fail at once. The UI thread
    // never waits here: the call it would wait for may need its messages.
    if (GetCurrentThreadId() == CThreadNotificationWindow::GetUiThreadId())
        return m_spPluginThread->ProcessCommand(strText, nCommand, nValue1, nValue2, nValue3, std::move(spKeep));
    // One deadline for all rounds together, so being refused again and again does not extend the
    // wait. At least one call is made even if the time runs out first.
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeouts.nCallMs);
    for (;;) {
        // A negative value means that no call is pending.
        while (m_spPluginThread->GetPendingFunction() >= 0 && std::chrono::steady_clock::now() < tEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(kPluginIdlePollMs));
        // spKeep is copied here, not moved as above, because a refused call is repeated and needs
        // it again.
        const int32_t nResult = m_spPluginThread->ProcessCommand(strText, nCommand, nValue1, nValue2, nValue3, spKeep);
        // Refused because another call took the plug-in first: wait for that one too.
        if (nResult != kHHPluginFail || m_spPluginThread->GetPendingFunction() < 0 ||
            std::chrono::steady_clock::now() >= tEnd)
            return nResult;
    }
}

void CHHManager::RequestEject()
{
    (void)PostHVCommandArgs(kHVCHandheldEject, m_nNumber);
}

void CHHManager::RequestReenumeration()
{
    (void)PostHVCommandArgs(kHVCReenumPortableDevices, 0);
}

void CHHManager::ShowOptions(int)
{
    // Opens the options with the handheld page alone and passes the device's UID, so that the page
    // can tell which device is meant.
    SOptionsRequest request;
    request.hParent = ::GetActiveWindow();
    request.nPageMask = kOptionsPageHandheld;
    request.nStartPage = kOptionsPageHandheld;
    request.strHandheldText = GetDeviceUID();
    (void)RunOptionsDialog(request);
}

void CHHManager::GetOptionsForNewDevice()
{
    // The stores are told after the dialog call has returned, with -1 as the type if the
    // description has none.
    ShowOptions(0);
    if (VXStoreManager* pStores = GetStoreManagerOfTools(false))
        (void)pStores->NotifyStores(kStoreEventNewHandheld, m_description.GetInt(u"DeviceType", -1),
                                    m_description.GetVendorName(), GetDeviceUID());
}

// ---- What the plug-in thread asks

bool CHHManager::AlwaysPumpMessages()
{
    return m_bAlwaysPump.load();
}

void CHHManager::DeliverRetrievedFiles(const CMediaInfoArray& files)
{
    SetFilesFromDeviceThreadSafe(files);
}

bool CHHManager::MergesPlayStats()
{
    return m_bMergePlayStats.load();
}

void CHHManager::OnPluginCallFinished(EHHPluginFunction eFunction)
{
    // Ends the wait for a retrieval's file information. Of the other calls, just the menu's needs
    // work afterwards.
    if (eFunction == EHHPluginFunction::StoreFileInfoForRetrieval) {
        NotifyStoreFileInfoFinished();
        return;
    }
    if (eFunction != EHHPluginFunction::Menu)
        return;
    // Reads and clears the flag in one step, so a change marked in the meantime is kept for the
    // next menu call instead of being lost.
    if (m_bContentChanged.exchange(false)) {
        (void)UpdateDeviceMemoryInfo();
        (void)ResetUploadQueues();
        m_bStaleList = true;
    }
    // The flag is not cleared here but outlives this call, so a list marked stale earlier is also
    // fetched again after a menu call that changed nothing.
    if (m_bStaleList)
        RefreshFilesFromDevice(false);
    (void)PostHVCommandArgs(kHVCRefresh, 0);
}

void CHHManager::OnPluginTimeout()
{
    LogLine(eLogHandheld, u"CHHManager::OnPluginTimeout", u"The plug-in of device %d does not answer: it is unusable",
            m_nNumber);
    // Only the connected state changes; the plug-in thread object stays until CloseDevice or a new
    // InitializePlugin destroys it.
    SetConnected(false);
}
