#include "playback/directshow/DXPlaybackSettings.h"

#include "playback/directshow/DShowZoneFilters.h"
#include "system/folders/ProcessInfo.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr int kWindowsVista = 9;
constexpr char16_t kYUVMixingName[] = u"UseYUVMixingMode";
constexpr char16_t kDecimationName[] = u"DynamicDecimation";
constexpr char16_t kSwitchToBOBName[] = u"DynamicSwitchToBOB";

} // namespace

CDXPlaybackSettings::CDXPlaybackSettings() : m_bUseYUVMixingMode(GetWindowsVersion() < kWindowsVista ? 1 : 0)
{
}

void CDXPlaybackSettings::SetZoneFileType(int nZone, const CWString& strFileType)
{
    m_strKeyPath = CDShowZoneFilters::GetKeyName(nZone, strFileType) + u"\\VMRMixingPrefs";
}

void CDXPlaybackSettings::Load()
{
    CSettingsKey key;
    if (m_strKeyPath.IsEmpty() || !OpenSettingsKey(m_strKeyPath, key))
        return;
    m_bUseYUVMixingMode = key.ReadInt(kYUVMixingName, m_bUseYUVMixingMode);
    m_bDynamicDecimation = key.ReadInt(kDecimationName, m_bDynamicDecimation);
    m_bDynamicSwitchToBOB = key.ReadInt(kSwitchToBOBName, m_bDynamicSwitchToBOB);
}

bool CDXPlaybackSettings::Save() const
{
    CSettingsKey key;
    if (m_strKeyPath.IsEmpty() || !OpenSettingsKey(m_strKeyPath, key, kSettingsCreate))
        return false;
    key.WriteInt(kYUVMixingName, m_bUseYUVMixingMode);
    key.WriteInt(kDecimationName, m_bDynamicDecimation);
    key.WriteInt(kSwitchToBOBName, m_bDynamicSwitchToBOB);
    return true;
}
