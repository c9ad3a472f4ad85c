/*
 * Holds three video mixing options and reads and writes them under a settings key picked by zone
 * and kind of playback. BuildPath, called directly or through Load, must have set a path before
 * Save can write. Load and Save share the value names, so what one writes the other reads back.
 */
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

void CDXPlaybackSettings::BuildPath(int nZone, const CWString& strKind)
{
    // Begins with a backslash and is appended as it is: zone 0 of "TV" gives "TV Settings\Zone 1".
    const CWString strZone = CWString::FormatNew(u"\\Zone %d", nZone + 1);
    if (strKind == u"DVD")
        m_strKeyPath = u"Playback Engine\\DVD Playback" + strZone + u"\\VMRMixingPrefs";
    else if (strKind == u"TV")
        m_strKeyPath = u"TV Settings" + strZone;
    else if (strKind.IsNotEmpty())
        // The zone's filter key of that file type (the zone-independent one for no zone).
        m_strKeyPath = CDShowZoneFilters::GetKeyName(nZone, strKind) + u"\\VMRMixingPrefs";
}

int CDXPlaybackSettings::Load(int nZone, const CWString& strKind)
{
    BuildPath(nZone, strKind);
    if (m_strKeyPath.IsEmpty())
        return 0;
    CSettingsKey key;
    if (OpenSettingsKey(m_strKeyPath, key)) {
        // The current value is the default, so an option missing from the key keeps what the
        // constructor, a setter or an earlier Load gave it.
        m_bUseYUVMixingMode = key.ReadInt(kYUVMixingName, m_bUseYUVMixingMode);
        m_bDynamicDecimation = key.ReadInt(kDecimationName, m_bDynamicDecimation);
        m_bDynamicSwitchToBOB = key.ReadInt(kSwitchToBOBName, m_bDynamicSwitchToBOB);
    }
    // A key that does not open still gives 1, with the options unchanged.
    return 1;
}

int CDXPlaybackSettings::Save() const
{
    CSettingsKey key;
    if (m_strKeyPath.IsEmpty() || !OpenSettingsKey(m_strKeyPath, key, kSettingsCreate))
        return 0;
    key.WriteInt(kYUVMixingName, m_bUseYUVMixingMode);
    key.WriteInt(kDecimationName, m_bDynamicDecimation);
    key.WriteInt(kSwitchToBOBName, m_bDynamicSwitchToBOB);
    return 1;
}
