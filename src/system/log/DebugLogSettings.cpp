#include "system/log/DebugLogSettings.h"

#include "system/settings/SettingsKey.h"

namespace {
const char16_t* const kKey = u"Debug";
} // namespace

SDebugLogSettings ReadDebugLogSettings()
{
    SDebugLogSettings settings;
    CSettingsKey key;
    if (!OpenSettingsKey(kKey, key))
        return settings;
    settings.m_nMask = static_cast<DWORD>(key.ReadInt(u"Type", static_cast<int>(settings.m_nMask)));
    settings.m_bDebugStrings = key.ReadInt(u"Debug Strings", settings.m_bDebugStrings ? 1 : 0) != 0;
    settings.m_bFile = key.ReadInt(u"File", settings.m_bFile ? 1 : 0) != 0;
    return settings;
}

void WriteDebugLogSettings(const SDebugLogSettings& settings)
{
    CSettingsKey key;
    if (!OpenSettingsKey(kKey, key, kSettingsCreate))
        return;
    key.WriteInt(u"Type", static_cast<int>(settings.m_nMask));
    key.WriteInt(u"Debug Strings", settings.m_bDebugStrings ? 1 : 0);
    key.WriteInt(u"File", settings.m_bFile ? 1 : 0);
    key.Close();
}
