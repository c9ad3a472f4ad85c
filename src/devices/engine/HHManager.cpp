/*
 * Settles what a device is called, what type it has and whether it is in use, on top of its
 * description and its stored settings. The constructor sets the device's UID and restores a stored
 * proxy path; enumeration then supplies the description and type, and Initialize fixes the name
 * before it starts the plug-in. Once the device is initialised, SetDeviceInfo ignores new
 * descriptions. Changes to the name or proxy path are passed on through UpdatePluginDeviceInfo, so
 * the plug-in side does not keep old values.
 */
#include "devices/engine/HHManager.h"

#include "core/TextFormat.h"
#include "devices/engine/HHDeviceMap.h"
#include "library/root/HVDBCore.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr char16_t kDisplayableName[] = u"Displayable Name";
constexpr char16_t kProxyDevicePath[] = u"Proxy Device Path";
constexpr char16_t kProxyDeviceIsRemote[] = u"Proxy Device Is Remote";

} // namespace

CWString StripDriveSuffix(const CWString& strName)
{
    const int nClose = strName.Find(u":)");
    // Exactly one character must stand between "(" and ":)". In "Stick (E:)" the ":)" is at 8 and
    // "(" at 6, which leaves "Stick " to be trimmed. Only the first ":)" is examined, and a
    // position below 2 would index before the text.
    if (nClose < 2 || strName[nClose - 2] != u'(')
        return strName;
    CWString strOut = strName.Left(nClose - 2) + strName.MidFrom(nClose + 2);
    strOut.Trim();
    return strOut;
}

CHHManager::CHHManager(CHHDeviceMap* pMap, const CWString& strDeviceUID, int nNumber)
    : m_pMap(pMap), m_nNumber(nNumber), m_deviceFiles(GetHVDB())
{
    CLogScope scope(eLogHandheld, u"CHHManager::CHHManager");
    // The UID names the device's settings key, so it must be set before the proxy path is read.
    m_description.SetDeviceUID(strDeviceUID);
    if (LoadProxyDevicePath())
        (void)SetDeviceType(kHHDeviceFolder, CWString());
    UpdatePluginDeviceInfo();
}

CHHManager::~CHHManager()
{
    CLogScope scope(eLogHandheld, u"CHHManager::~CHHManager");
    CloseDevice(false);
}

int CHHManager::Initialize(bool bConnectedAfterStartup)
{
    // Also 1 while initialisation is still running, so a call made from within it does not start
    // the plug-in twice.
    if (m_bInitialized || m_bInitializing)
        return 1;
    if (!IsConnected())
        return 0;
    CLogScope scope(eLogHandheld, u"CHHManager::Initialize");
    m_bConnectedAfterStartup = bConnectedAfterStartup;
    m_bInitializing = true;
    // Writes the current name back: an empty one becomes "New Device", a drive loses its label,
    // and other devices get a unique name.
    SetDisplayableName(GetDisplayableName(true), true);
    CWString strError;
    (void)InitializePlugin(strError);
    m_bInitializing = false;
    return m_bInitialized ? 1 : 0;
}

void CHHManager::SetDeviceInfo(const CHHDeviceDescription& description)
{
    CLogScope scope(eLogHandheld, u"CHHManager::SetDeviceInfo");
    if (m_bInitialized)
        return;
    scope.Log(u"Setting DeviceInfo to that determined by enumeration");
    if (&description != &m_description)
        m_description.CopyFrom(description);
}

int CHHManager::SetDeviceType(int nType, const CWString& strPluginName)
{
    // The first settled type wins; later calls leave type and plug-in name alone.
    if (m_description.GetDeviceType() != kHHDeviceUnknown && m_strPluginName.IsNotEmpty())
        return 1;
    if (nType == kHHDeviceUnknown)
        nType = kHHDeviceWMDM;
    if (nType == kHHDeviceDrive && m_description.GetDrivePath().IsEmpty())
        nType = kHHDeviceWMDM;
    // An unknown type with a drive path and "UseWMDM" 0 becomes WMDM above and a drive here. The
    // two path tests exclude each other, so a type cannot be switched back and forth.
    if (nType == kHHDeviceWMDM && m_description.GetDrivePath().IsNotEmpty() && m_description.GetInt(u"UseWMDM") == 0)
        nType = kHHDeviceDrive;
    m_description.SetDefaults(nType);
    // The given name counts only for the plug-in type; an empty one falls back to "Portable
    // Drives".
    m_strPluginName = nType == kHHDevicePlugin && strPluginName.IsNotEmpty() ? strPluginName
                                                                             : CWString(kHHPortableDrives);
    return 1;
}

bool CHHManager::HasDrivePath() const
{
    // A proxy folder device gives false even though it has a path.
    const int nType = GetDeviceType();
    return (nType == kHHDeviceDrive || nType == kHHDeviceWMDM) && GetDrivePath().IsNotEmpty();
}

bool CHHManager::IsWMDMOrIpodDevice() const
{
    const int nType = GetDeviceType();
    return nType == kHHDeviceWMDM || nType == kHHDeviceIpod;
}

bool CHHManager::IsPlainCamera()
{
    if (GetPDTName().IsNotEmpty() || !m_description.IsCamera())
        return false;
    return !HasRootFolder(GetDrivePath(), u"MEDIA") && !HasRootFolder(GetDrivePath(), u"MUSIC");
}

CWString CHHManager::GetDisplayableName(bool bWithDrive)
{
    CWString strName = GetDeviceSetting(kDisplayableName, m_description.GetDisplayName());
    if (m_description.GetInt(u"IsDrive") == 0 || strName.IsEmpty() || GetDeviceType() == kHHDeviceFolder)
        return strName;
    // A stored label may carry an outdated letter, so it is removed before the current one is
    // added.
    strName = StripDriveSuffix(strName);
    if (bWithDrive)
        strName += CWString(u" (") + m_description.GetDriveLetter() + u")";
    return strName;
}

void CHHManager::SetDisplayableName(const CWString& strName, bool bMakeUnique)
{
    CWString strStored = strName.IsEmpty() ? CWString(u"New Device") : strName;
    const bool bDrive = m_description.GetInt(u"IsDrive") != 0;
    if (bDrive)
        strStored = StripDriveSuffix(strStored);
    SetDeviceSetting(kDisplayableName, strStored);
    m_description.SetString(u"DisplayName", strStored);
    UpdatePluginDeviceInfo();
    // Drives may share a name. The renaming calls back with false, which ends the recursion.
    if (bMakeUnique && !bDrive)
        MakeDisplayableNameUnique();
}

void CHHManager::MakeDisplayableNameUnique()
{
    CWString strName = GetDisplayableName(true);
    const CWString strFirst = strName;
    std::vector<CHHManager*> aDevices;
    if (m_pMap)
        (void)m_pMap->GetDeviceList(aDevices, false, false);
    const CWString strUID = GetDeviceUID();
    // A UID such as "X$2" is taken for a storage card only when the map also knows "X$1".
    if (strName.FindNoCase(u"Storage Card") < 0 && strUID.View().ends_with(u"$2") && m_pMap &&
        m_pMap->FindManager(strUID.Left(strUID.GetLength() - 1) + u"1"))
        strName += u" Storage Card";
    for (size_t i = 0; i < aDevices.size(); ++i) {
        if (aDevices[i] == this || aDevices[i]->GetDisplayableName(true).CompareNoCase(strName.View()) != 0)
            continue;
        strName = MakeNextNumberedName(strName);
        // The increment wraps this to 0: the new name must be checked against every device again,
        // including those already passed.
        i = static_cast<size_t>(-1);
    }
    if (strName != strFirst)
        SetDisplayableName(strName, false);
}

CWString CHHManager::GetPDTName()
{
    return GetDeviceSetting(u"PDT Name", CWString());
}

void CHHManager::SetPDTName(const CWString& strName)
{
    SetDeviceSetting(u"PDT Name", strName);
}

bool CHHManager::LoadProxyDevicePath()
{
    CWString strPath = GetDeviceSetting(kProxyDevicePath, CWString());
    if (strPath.IsEmpty())
        strPath = GetDeviceSetting(u"Proxy Device Paths", CWString());
    if (strPath.IsEmpty())
        return false;
    // "/mnt/player;" becomes "/mnt/player"; separators inside the text stay.
    strPath.TrimRightSet(u";");
    m_description.SetDrivePath(strPath);
    UpdatePluginDeviceInfo();
    m_bProxyIsRemote = GetDeviceSettingInt(kProxyDeviceIsRemote, 0) != 0;
    return true;
}

void CHHManager::SaveProxyDevicePath(bool bUpdateRemote)
{
    // The path comes from the description, so the caller must set it there first.
    const CWString strPath = GetDrivePath();
    SetDeviceSetting(kProxyDevicePath, strPath);
    if (bUpdateRemote)
        SetDeviceSettingInt(kProxyDeviceIsRemote, IsRemotePath(strPath) ? 1 : 0);
    CloseDevice(false);
    (void)InitializeProxyDevice();
}

int CHHManager::LoadStoredSettings()
{
    auto spKey = OpenDeviceSettingsKey();
    if (!spKey)
        return 0;
    // The type must be settled before this call, or the statistics setting is neither moved nor
    // loaded.
    const int nType = GetDeviceType();
    if (nType == kHHDeviceWMDM || nType == kHHDeviceIpod) {
        // Older versions kept the play-statistics choice of these players as "Sync To PC".
        if (spKey->ValueExists(u"Sync To PC") >= 0) {
            (void)spKey->WriteString(u"User Setting - GetPlayStatsFromDevice", spKey->ReadString(u"Sync To PC", u"0"));
            (void)spKey->DeleteValue(u"Sync To PC");
        }
        m_description.LoadUserSetting(*spKey, u"GetPlayStatsFromDevice",
                                      u"Forced Setting - Get Play Stats From Device");
    }
    m_description.LoadUserSettings(*spKey);
    m_description.LoadUseWMDMSetting(*spKey);
    m_description.NormalizeBasePaths(false);
    return 1;
}

void CHHManager::RemoveStoredSettings()
{
    {
        // The kept read key is dropped first, so later reads do not go on through a key that has
        // been deleted. The lock ends with the block, before the store is opened.
        std::lock_guard lock(m_settingsLock);
        m_spReadKey.reset();
    }
    if (auto spDevices = OpenSettingsKey(kHHDevicesKey))
        (void)spDevices->DeleteSubKey(GetDeviceUID());
}

bool CHHManager::IsBusy(bool bTransferCounts, bool bRetrievalCounts, bool bCheckCounts) const
{
    const bool bCallPending = m_spPluginThread && m_spPluginThread->GetPendingFunction() >= 0;
    const bool bTransfer = IsTransferActive();
    const bool bChecking = m_spUploadHelper && m_spUploadHelper->IsCheckerRunning();
    // An activity the caller excludes makes the answer false even when a plug-in call is pending,
    // because that call may belong to it. With the defaults, a running transfer therefore reports
    // not busy.
    if ((m_bRetrieving && !bRetrievalCounts) || (bTransfer && !bTransferCounts) || (bChecking && !bCheckCounts))
        return false;
    // A retrieval has no term of its own here; it counts through its pending plug-in call.
    return bCallPending || bTransfer || bChecking;
}
