/*
 * Keeps the managers of the known portable devices, each under its key, and matches them with what
 * is attached. Stored devices become managers at Init; an enumeration then marks them
 * disconnected, reconnects those the WMDM thread reports, initialises the connected ones and
 * closes those that have gone. New devices pass the ignored list and a question to the user before
 * they stay. Commands, file transfers and lists find their manager by key or by number, falling
 * back on a current device that the lookups themselves update. The map also registers itself with
 * the program's device services, and its destructor withdraws that.
 */
#include "devices/engine/HHDeviceMap.h"

#include "app/core/Factory.h"
#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "system/commands/HVCommand.h"
#include <optional>

#include "core/NumberText.h"
#include "devices/engine/HHDeviceServices.h"
#include "devices/engine/HHManager.h"
#include "devices/engine/HHUploadHelper.h"
#include "devices/engine/PDTTable.h"
#include "devices/engine/WMDMThread.h"
#include "platform/base/Guid.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/SendToServices.h"

namespace {

constexpr char16_t kIgnoredDevices[] = u"Handheld - Ignored Devices";

CWString NewDeviceUID()
{
    GUID guid{};
    (void)CoCreateGuid(&guid);
    return GuidToText(ToSGuid(guid));
}

} // namespace

CHHDeviceMap::CHHDeviceMap() : m_spPDTTable(std::make_unique<CPDTTable>())
{
    CLogScope scope(eLogHandheld, u"CHHManagerMap::CHHManagerMap");
}

// The thread's callback captures this map, so the thread has to end while the managers still
// exist. The program-wide pointers are cleared only where they still point at this map's objects;
// services installed later by someone else stay in place.
CHHDeviceMap::~CHHDeviceMap()
{
    // Its notification comes back to the map: it goes first.
    m_spWMDMThread.reset();
    if (m_spServices) {
        if (GetHandheldDevices() == m_spServices.get())
            SetHandheldDevices(nullptr);
        if (JobServices().pDevices == m_spServices.get())
            JobServices().pDevices = nullptr;
        if (&GetNavigationDevices() == m_spNavigation.get())
            SetNavigationDevices(nullptr);
        // The send-to functions capture this map, so they must not outlive it.
        SetDeviceSendTo({});
    }
    SaveIgnoredDevices();
    // Managers close their devices as they go, the last made first.
    while (!m_aManagers.empty())
        m_aManagers.pop_back();
}

// Kept apart from the constructor: a map that never calls this registers nothing, and its
// destructor then skips the withdrawal. The navigation object is built on the services object,
// which therefore has to exist first.
void CHHDeviceMap::InstallServices()
{
    m_spServices = std::make_unique<CHHDeviceServices>(*this);
    SetHandheldDevices(m_spServices.get());
    JobServices().pDevices = m_spServices.get();
    m_spNavigation = std::make_unique<CHHNavigationDevices>(*m_spServices);
    SetNavigationDevices(m_spNavigation.get());
    SDeviceSendTo sendTo;
    sendTo.fnListDevices = [this](CWStringArray& aKeys, CWStringArray& aNames) { GetConnectedDevices(aKeys, aNames); };
    sendTo.fnSendFiles = [this](const CWString& strKey, const CMediaInfoArray& files, int nPlaylistId) {
        return AddTransferFiles(strKey, files, nPlaylistId);
    };
    SetDeviceSendTo(std::move(sendTo));
}

void CHHDeviceMap::Init()
{
    LoadIgnoredDevices();
    LoadDevices();
}

// Does not look for an existing entry, so callers check with FindManager first or pass a fresh
// key. Returns null when the factory makes nothing; the number is used up even then. The map owns
// the manager, and the returned pointer stays good while the list grows, because only the owning
// pointers move.
CHHManager* CHHDeviceMap::AddManager(const CWString& strKey)
{
    const int nNumber = m_nNextNumber++;
    std::unique_ptr<CHHManager> spManager;
    if (CHVFactory* pFactory = GetFactory())
        spManager.reset(pFactory->CreateHandheldManager(this, strKey, nNumber));
    else
        spManager = std::make_unique<CHHManager>(this, strKey, nNumber);
    if (!spManager)
        return nullptr;
    CHHManager* pManager = spManager.get();
    m_aManagers.emplace_back(strKey, std::move(spManager));
    return pManager;
}

void CHHDeviceMap::LoadDevices()
{
    CLogScope scope(eLogHandheld, u"CHHManagerMap::LoadDevices");
    auto spKey = OpenSettingsKey(kHHDevicesKey, kSettingsCreate);
    if (!spKey || !spKey->IsOpen()) {
        // Nothing is erased for a key that cannot be read: the devices come back with it.
        scope.Log(u"The stored devices cannot be read");
        return;
    }
    // A missing mark counts as version 0, while a mark that cannot be parsed gives no value at
    // all. So an absent mark leads to erasing the old devices, "1" loads them, and "2" or "abc"
    // leaves the store untouched.
    const int nVersionType = spKey->ValueExists(u"Version");
    const std::optional<int64_t> nVersion = nVersionType < 0 ? std::optional<int64_t>(0)
                                                             : ParseSettingNumber(spKey->ReadString(u"Version"));
    if (!nVersion || *nVersion < 0 || *nVersion > 1) {
        // A damaged or unknown mark: the devices stay stored for a program that reads them.
        scope.Log(u"The stored devices are of an unknown form: none are loaded");
        return;
    }
    if (*nVersion == 0) {
        // This also removes the key's values, so the version is written after it; the next start
        // then finds 1 and loads normally.
        ForgetAllDevices();
    } else {
        const CWStringArray astrNames = spKey->GetSubKeyNames();
        scope.Log(u"Number of stored devices: %d", astrNames.GetCount());
        for (int i = 0; i < astrNames.GetCount(); ++i) {
            scope.Log(u"Creating manager for: %s", astrNames[i]);
            if (!FindManager(astrNames[i]))
                (void)AddManager(astrNames[i]);
        }
    }
    (void)spKey->WriteInt(u"Version", 1);
}

void CHHDeviceMap::LoadIgnoredDevices()
{
    m_astrIgnored = SplitSettingList(g_PreferencesKey.ReadString(kIgnoredDevices));
    m_astrIgnored.RemoveDuplicates();
}

void CHHDeviceMap::SaveIgnoredDevices() const
{
    (void)g_PreferencesKey.WriteString(kIgnoredDevices, JoinSettingList(m_astrIgnored));
}

// The name is compared without regard to case and an empty one is refused, so repeated calls for
// one device leave a single entry. The list is saved at once rather than left to the destructor.
void CHHDeviceMap::IgnoreDevice(const CWString& strWMDMName)
{
    if (strWMDMName.IsEmpty() || m_astrIgnored.ContainsNoCase(strWMDMName.View()))
        return;
    m_astrIgnored.Add(strWMDMName);
    SaveIgnoredDevices();
}

CHHManager* CHHDeviceMap::FindManager(const CWString& strKey) const
{
    for (const auto& [strManagerKey, spManager] : m_aManagers) {
        if (strManagerKey == strKey)
            return spManager.get();
    }
    return nullptr;
}

// Tries the device asked for, then the current one, then the first connected in list order; a
// device that is not connected is passed over at each step. On success both strKey and the current
// key are set to the device found, so a lookup can change the current device. When nothing is
// connected the current key is emptied and strKey is left as it was.
CHHManager* CHHDeviceMap::GetManager(CWString& strKey)
{
    CHHManager* pFound = FindManager(strKey);
    if (!pFound || !pFound->IsConnected()) {
        pFound = FindManager(m_strCurrentKey);
        if (!pFound || !pFound->IsConnected()) {
            pFound = nullptr;
            for (const auto& entry : m_aManagers) {
                if (entry.second->IsConnected()) {
                    pFound = entry.second.get();
                    break;
                }
            }
        }
    }
    if (!pFound) {
        m_strCurrentKey.Empty();
        return nullptr;
    }
    strKey = pFound->GetDeviceUID();
    m_strCurrentKey = strKey;
    return pFound;
}

// An exact key match is returned even when that device is not connected. The fallback applies only
// to an unknown key, and there the result is a connected device or null.
CHVTool* CHHDeviceMap::GetManager(const CWString& strDeviceKey, bool bFallback)
{
    if (CHHManager* pManager = FindManager(strDeviceKey))
        return pManager;
    if (!bFallback)
        return nullptr;
    CWString strKey = strDeviceKey;
    return GetManager(strKey);
}

// Number 0 stands for the current device, or the first connected one, and may change which is
// current. Other numbers match whether or not the device is connected.
CHHManager* CHHDeviceMap::FindManagerByNumber(int nNumber)
{
    if (nNumber == 0) {
        CWString strKey;
        return GetManager(strKey);
    }
    for (const auto& entry : m_aManagers) {
        if (entry.second->GetDeviceNumber() == nNumber)
            return entry.second.get();
    }
    return nullptr;
}

int CHHDeviceMap::GetDeviceList(std::vector<CHHManager*>& aDevices, bool bConnectedOnly, bool bSortByName)
{
    aDevices.clear();
    CWStringArray astrSorted;
    for (const auto& entry : m_aManagers) {
        CHHManager* pManager = entry.second.get();
        if (bConnectedOnly && !pManager->IsConnected())
            continue;
        // For sorting, each device becomes the text "name;number", which leads back to its manager
        // afterwards. Two devices of the same name remain distinct through their numbers.
        if (bSortByName)
            astrSorted.Add(
                CWString::FormatNew(u"%s;%d", pManager->GetDisplayableName(true), pManager->GetDeviceNumber()));
        else
            aDevices.push_back(pManager);
    }
    if (!bSortByName)
        return static_cast<int>(aDevices.size());
    SortStringArray(astrSorted);
    for (int i = 0; i < astrSorted.GetCount(); ++i) {
        // Searching from the end keeps names that contain a semicolon intact: "Player; blue;12"
        // gives 12.
        const int nSemicolon = astrSorted[i].ReverseFind(u';');
        if (CHHManager* pManager = FindManagerByNumber(ParseLeadingInt(astrSorted[i].MidFrom(nSemicolon + 1).View())))
            aDevices.push_back(pManager);
    }
    return static_cast<int>(aDevices.size());
}

int CHHDeviceMap::GetDeviceList(CWStringArray& astrDevices, int nConnectedOnly, int nSortByName)
{
    std::vector<CHHManager*> aDevices;
    (void)GetDeviceList(aDevices, nConnectedOnly != 0, nSortByName != 0);
    astrDevices.RemoveAll();
    for (CHHManager* pManager : aDevices)
        astrDevices.Add(pManager->GetDisplayableName(true));
    return astrDevices.GetCount();
}

// Accepts either form of the displayable name, without regard to case. The first match in list
// order wins, and an unknown name gives 0.
int64_t CHHDeviceMap::GetDeviceCapacity(const CWString& strName)
{
    for (const auto& entry : m_aManagers) {
        CHHManager* pManager = entry.second.get();
        if (pManager->GetDisplayableName(true).CompareNoCase(strName) == 0 ||
            pManager->GetDisplayableName(false).CompareNoCase(strName) == 0)
            return pManager->GetTotalBytes();
    }
    return 0;
}

int CHHDeviceMap::GetConnectedDeviceKeys(CWStringArray& astrKeys) const
{
    astrKeys.RemoveAll();
    for (const auto& [strKey, spManager] : m_aManagers) {
        if (spManager->IsConnected())
            astrKeys.Add(strKey);
    }
    return astrKeys.GetCount();
}

bool CHHDeviceMap::IsAnyDeviceBusy() const
{
    for (const auto& entry : m_aManagers) {
        if (entry.second->IsBusy(true, true, false))
            return true;
    }
    return false;
}

CHHManager* CHHDeviceMap::CreateManager()
{
    return AddManager(NewDeviceUID());
}

// With bForget the stored settings are deleted and the name joins the ignored list, so the device
// is not taken up again at the next enumeration. Folder devices are left off that list. The
// manager is destroyed here, so callers must not use a pointer to it afterwards. An unknown key
// does nothing.
void CHHDeviceMap::RemoveDevice(const CWString& strKey, bool bForget, bool bNotify, CWString strName)
{
    auto it = std::find_if(m_aManagers.begin(), m_aManagers.end(),
                           [&](const auto& entry) { return entry.first == strKey; });
    if (it == m_aManagers.end())
        return;
    CHHManager* pManager = it->second.get();
    if (bForget) {
        // Without a name from the caller, the WMDM name is preferred, since ConfirmNewDevice
        // checks the ignored list against that name.
        if (strName.IsEmpty())
            strName = pManager->GetDescription().GetWMDMName();
        if (strName.IsEmpty())
            strName = pManager->GetDisplayableName(true);
        pManager->RemoveStoredSettings();
        if (pManager->GetDeviceType() != kHHDeviceFolder)
            IgnoreDevice(strName);
    }
    // Read before the erase, which destroys the manager.
    const bool bWasConnected = pManager->IsConnected();
    m_aManagers.erase(it);
    if (bNotify && bWasConnected)
        NotifyDevicesChanged();
}

void CHHDeviceMap::ForgetAllDevices()
{
    // The managers go before their stored keys, so none is left working on settings that have been
    // deleted.
    m_aManagers.clear();
    if (auto spKey = OpenSettingsKey(kHHDevicesKey)) {
        for (const CWString& strName : spKey->GetSubKeyNames())
            (void)spKey->DeleteSubKey(strName);
        (void)spKey->RemoveAllValues();
    }
    m_astrIgnored.RemoveAll();
    SaveIgnoredDevices();
}

void CHHDeviceMap::NotifyDevicesChanged()
{
    (void)PostHVCommandArgs(kHVCNotifyDevicesChanged, 0, -1);
}

// One full pass over the devices. A call made while a pass is running returns 0 and does nothing,
// which keeps the manager list from being changed by a nested pass, for instance while the
// new-device question is open.
int CHHDeviceMap::EnumDevices()
{
    if (m_bEnumerating)
        return 0;
    CLogScope scope(eLogHandheld, u"CHHManagerMap::EnumDevices");
    m_bEnumerating = true;
    // Only a change of what is connected is told: the tree rebuilds its places on the notice.
    const std::vector<std::pair<CWString, bool>> aBefore = ConnectedStates();
    // Everything starts as disconnected, so a device the thread no longer reports simply stays
    // that way. The state before this was copied above for the comparison at the end.
    for (const auto& entry : m_aManagers)
        entry.second->SetConnected(false);
    ConnectEnumeratedDevices();
    const bool bAfterStartup = !m_bFirstEnumerationPending;
    // Walked by index with the size read on each turn, so the loop stays valid if a call adds to
    // the list.
    for (size_t i = 0; i < m_aManagers.size(); ++i) {
        if (m_aManagers[i].second->IsConnected())
            (void)m_aManagers[i].second->Initialize(bAfterStartup);
    }
    for (size_t i = 0; i < m_aManagers.size(); ++i) {
        CHHManager* pManager = m_aManagers[i].second.get();
        if (pManager->GetDeviceType() == kHHDeviceFolder)
            (void)pManager->InitializeProxyDevice();
    }
    // Initialised but no longer connected means the device has gone since an earlier pass. This
    // comes after the folder devices had their turn, so that one which has just connected is not
    // closed.
    for (const auto& entry : m_aManagers) {
        if (entry.second->IsInitialized() && !entry.second->IsConnected())
            entry.second->CloseDevice(false);
    }
    // The lists are compared by key and state in order, so a manager added or removed counts as a
    // change too. If a known device was connected before and is again now, the temporary
    // disconnection above goes unnoticed.
    if (ConnectedStates() != aBefore)
        NotifyDevicesChanged();
    m_bEnumerating = false;
    m_bFirstEnumerationPending = false;
    return 1;
}

std::vector<std::pair<CWString, bool>> CHHDeviceMap::ConnectedStates() const
{
    std::vector<std::pair<CWString, bool>> aStates;
    for (const auto& entry : m_aManagers)
        aStates.emplace_back(entry.first, entry.second->IsConnected());
    return aStates;
}

// With bCreate false this only looks, and may return null. The thread's notification runs
// EnumDevices, which is how its results reach the managers.
CWMDMThread* CHHDeviceMap::GetWMDMThread(bool bCreate)
{
    if (!m_spWMDMThread && bCreate)
        m_spWMDMThread = std::make_unique<CWMDMThread>([this] { (void)EnumDevices(); });
    return m_spWMDMThread.get();
}

void CHHDeviceMap::ReenumerateDevices()
{
    CWMDMThread* pThread = GetWMDMThread(true);
    // Works on a copy, so that the names from the device table are passed to the thread without
    // ending up in the user's saved list.
    CWStringArray astrIgnored = m_astrIgnored;
    astrIgnored.Append(m_spPDTTable->GetIgnoredNames());
    (void)pThread->RequestEnumeration(astrIgnored);
    // Folder devices need no pass: they connect at once.
    (void)EnumDevices();
}

void CHHDeviceMap::OnDeviceNodesChanged()
{
    // Only once enumeration has begun: the start-up request makes the thread.
    if (m_spWMDMThread)
        ReenumerateDevices();
}

// Takes the thread's device list and brings the managers into line with it. Descriptions without a
// UID are skipped, as they would have no key to be stored under.
void CHHDeviceMap::ConnectEnumeratedDevices()
{
    if (!m_spWMDMThread)
        return;
    CLogScope scope(eLogHandheld, u"CHHManagerMap::EnumWMDMDevices");
    scope.Log(u"Getting device list from WMDM thread");
    std::vector<CHHDeviceDescription> aDevices;
    (void)m_spWMDMThread->GetDevices(aDevices);
    for (const CHHDeviceDescription& description : aDevices) {
        const CWString strKey = description.GetDeviceUID();
        if (strKey.IsEmpty())
            continue;
        scope.Log(u"Getting handheld manager for %s", strKey);
        CHHManager* pManager = FindManager(strKey);
        // A device is new when it had no manager before this pass, so stored devices loaded at
        // start are not asked about again.
        const bool bNew = !pManager;
        if (bNew) {
            scope.Log(u"Creating new handheld manager");
            pManager = AddManager(strKey);
            if (!pManager)
                continue;
        }
        scope.Log(u"Updating device");
        pManager->SetDeviceInfo(description);
        // The type is set before UpdateWMDMDevice, which then works on a manager that already
        // counts as an iPod.
        if (pManager->GetDescription().GetInt(u"IsIpod", 0) != 0)
            (void)pManager->SetDeviceType(kHHDeviceIpod, u"Portable Drives");
        pManager->UpdateWMDMDevice(*m_spPDTTable);
        // A refused device is forgotten and ignored. No notice is sent from here, because
        // EnumDevices compares the states once the pass is over.
        if (!AcceptEnumeratedDevice(*pManager, bNew))
            RemoveDevice(strKey, true, false, pManager->GetDescription().GetWMDMName());
    }
}

// False tells the caller to remove the device. Unsupported devices and plain cameras are refused
// even when already known; the user is asked only about new ones.
bool CHHDeviceMap::AcceptEnumeratedDevice(CHHManager& manager, bool bNew)
{
    const CHHDeviceDescription& description = manager.GetDescription();
    if (description.GetInt(u"UnsupportedDevice", 0) != 0 || manager.IsPlainCamera())
        return false;
    if (!bNew)
        return true;
    CWString strName = manager.GetDisplayableName(true);
    // ConfirmNewDevice answers true when the device is to be left out, so true means refusal here.
    // On acceptance strName may hold the name the user typed, which is stored next.
    if (ConfirmNewDevice(description.GetWMDMName(), strName, description.GetInt(u"IsIpod", 0) != 0))
        return false;
    manager.SetDisplayableName(strName, true);
    CHVFlavor* pFlavor = GetFlavor();
    if (pFlavor && pFlavor->OfferNewDeviceOptions() != 0)
        manager.GetOptionsForNewDevice();
    return true;
}

// Returns true to leave the device out and false to take it. An ignored name is refused without a
// question, and without a flavor, or with one that does not ask, the device is accepted under its
// present name.
bool CHHDeviceMap::ConfirmNewDevice(const CWString& strWMDMName, CWString& strName, bool bIpod)
{
    if (m_astrIgnored.ContainsNoCase(strWMDMName.View()))
        return true;
    CHVFlavor* pFlavor = GetFlavor();
    if (!pFlavor || pFlavor->AskAboutNewDevices() == 0)
        return false;
    // The device's name and the note are taken as they are: never a format.
    CWString strQuestion = CWString::FormatNew(
        Translate(u"%s has detected a new device attached to your machine:\r\n").GetString(), GetProductDisplayName());
    strQuestion += strName;
    if (bIpod)
        strQuestion += pFlavor->GetNewDeviceQuestionText();
    strQuestion += CWString::FormatNew(
        Translate(u"\r\n\r\nDo you want %s to recognize this device as a portable media player?").GetString(),
        GetProductDisplayName());
    strQuestion += Translate(u"\r\n\r\nDisplay name: ");
    CWString strEdited = strName;
    // An answer other than 1 counts as no and is remembered under the WMDM name, not the edited
    // display name, so the same device is recognised next time.
    if (AskForText(strEdited, strQuestion, Translate(u"New Device Recognition"), strName) != 1) {
        IgnoreDevice(strWMDMName);
        return true;
    }
    strName = strEdited;
    return false;
}

CWString CHHDeviceMap::GetInfoReport()
{
    CWString strReport = u"Portable Device Info\r\n";
    strReport += CWString::FormatNew(u"  Removed devices: %s\r\n", m_astrIgnored.Join(u","));
    std::vector<CHHManager*> aDevices;
    (void)GetDeviceList(aDevices, true, true);
    for (CHHManager* pManager : aDevices)
        strReport += CWString(u"\r\n") + pManager->GetDeviceInfoDump();
    return strReport;
}

// Fills two parallel arrays, so a key and a name at the same index belong to one device. The
// sorted list holds only managers, hence the inner search for the key each is stored under.
void CHHDeviceMap::GetConnectedDevices(CWStringArray& astrKeys, CWStringArray& astrNames)
{
    astrKeys.RemoveAll();
    astrNames.RemoveAll();
    std::vector<CHHManager*> aDevices;
    (void)GetDeviceList(aDevices, true, true);
    for (CHHManager* pManager : aDevices)
        for (const auto& [strKey, spManager] : m_aManagers)
            if (spManager.get() == pManager) {
                astrKeys.Add(strKey);
                astrNames.Add(pManager->GetDisplayableName(true));
            }
}

int CHHDeviceMap::AddTransferFiles(const CWString& strDeviceKey, const CMediaInfoArray& files, int nSourcePlaylistId)
{
    CWString strKey = strDeviceKey;
    // A key that is unknown or not connected moves on to the current or first connected device.
    // The result is 0 when there is none or it cannot be initialised.
    CHHManager* pManager = GetManager(strKey);
    return pManager && pManager->Initialize(false) ? pManager->HandleDrop(&files, nSourcePlaylistId) : 0;
}

bool CHHDeviceMap::OffersDeviceCommand(int nCode, intptr_t nParam)
{
    // The low 16 bits of the parameter carry the device number, so 0x10003 means device 3; higher
    // bits are left for flags. An upload is offered only when the device is ready to sync, other
    // commands as soon as a manager is found.
    CHHManager* pManager = FindManagerByNumber(static_cast<int>(nParam & 0xFFFF));
    return pManager && (nCode != kHVCHandheldUpload || pManager->IsReadyToSync(false));
}

// Returns 1 when the command was carried out for a device and 0 when no device matches or the code
// is unknown. The 1 does not tell whether an upload or eject succeeded, as their results are
// dropped.
int CHHDeviceMap::RunDeviceCommand(int nCode, intptr_t nParam)
{
    CHHManager* pManager = FindManagerByNumber(static_cast<int>(nParam & 0xFFFF));
    if (!pManager)
        return 0;
    if (nCode == kHVCHandheldUpload) {
        (void)pManager->Upload((nParam & kHHUploadSync) != 0, (nParam & kHHUploadInteractive) != 0, false, false);
        return 1;
    }
    switch (nCode) {
    case kHVCHandheldUploadDone:
        pManager->OnUploadComplete();
        return 1;
    case kHVCHandheldEject:
        // Closing comes before the refresh, so the display is rebuilt from the closed state.
        pManager->CloseDevice(true);
        (void)SendHVCommandArgs(kHVCRefresh, 0);
        return 1;
    case kHVCHandheldOptions:
        pManager->ShowOptions(0);
        return 1;
    case kHVCHandheldInfoDump: {
        const CWString strDump = pManager->GetDeviceInfoDump();
        if ((nParam & kHHInfoDumpShow) != 0)
            ShowMessageBox(strDump, Translate(u"Device Info Dump"));
        return 1;
    }
    case kHVCHandheldEjectDevice:
        (void)pManager->Eject();
        return 1;
    default:
        return 0;
    }
}
