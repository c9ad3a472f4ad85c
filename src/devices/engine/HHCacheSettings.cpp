#include "devices/engine/HHCacheSettings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr char16_t kPropertiesKey[] = u"Properties";
constexpr char16_t kCacheType[] = u"HH - Cache Type";
constexpr char16_t kCacheUpgraded[] = u"HH - Cache Upgraded";
constexpr char16_t kCacheDirectory[] = u"HH - Cache Directory";
constexpr char16_t kCacheRule[] = u"HH - Cache Rule";
constexpr char16_t kCachePerDevice[] = u"HH - Cache Per Device";
constexpr char16_t kDefaultCacheRule[] = u"[Album Artist (auto)]\\[Album]";
constexpr int kMaxNumberedNames = 10000;

CWString WithTrailingSlash(const CWString& strFolder)
{
    if (strFolder.IsEmpty() || strFolder[strFolder.GetLength() - 1] == u'/')
        return strFolder;
    return strFolder + u"/";
}

} // namespace

CWString ReserveNumberedFile(const CWString& strBase, const CWString& strExtension)
{
    for (int n = 0; n < kMaxNumberedNames; ++n) {
        const CWString strPath = (n == 0 ? strBase : CWString::FormatNew(u"%s (%d)", strBase, n)) + u"." + strExtension;
        const int nFd = ::open(strPath.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (nFd >= 0) {
            ::close(nFd);
            return strPath;
        }
        if (errno != EEXIST)
            break;
    }
    return CWString();
}

CHHCacheSettings::CHHCacheSettings(const CWString& strExtension) : m_strExtension(strExtension)
{
    m_strTempFolder = g_PreferencesKey.ReadString(u"File Location - Temp Location");
    if (m_strTempFolder.IsEmpty())
        m_strTempFolder = ::GetTempFolder();
    m_strTempFolder = WithTrailingSlash(m_strTempFolder);
}

CWString CHHCacheSettings::MakeTempFileName(const CWString& strSourcePath) const
{
    CWString strTitle = GetPathTitle(strSourcePath);
    if (strTitle.IsEmpty())
        strTitle = u"file";
    return ReserveNumberedFile(m_strTempFolder + MakeSafePath(strTitle, eSafeName), m_strExtension);
}

int CHHCacheSettings::IsCachePerDevice() const
{
    if (m_nPerDevice != -1)
        return m_nPerDevice;
    CSettingsKey key;
    return OpenSettingsKey(kPropertiesKey, key) ? key.ReadInt(kCachePerDevice, 0) : 0;
}

CWString CHHCacheSettings::UpgradedValueName() const
{
    return IsCachePerDevice() != 0 ? CWString(kCacheUpgraded) + u" - " + m_strDeviceName : CWString(kCacheUpgraded);
}

int CHHCacheSettings::IsCacheUpgraded() const
{
    CSettingsKey key;
    if (!OpenSettingsKey(kPropertiesKey, key) || key.ReadInt(kCacheType, 0) == 0)
        return 0;
    return key.ReadInt(UpgradedValueName(), 0);
}

void CHHCacheSettings::SetCacheUpgraded() const
{
    CSettingsKey key;
    if (OpenSettingsKey(kPropertiesKey, key, kSettingsCreate) && key.ReadInt(kCacheType, 0) != 0)
        (void)key.WriteInt(UpgradedValueName(), 1);
}

CWString CHHCacheSettings::GetCacheDirectory() const
{
    CSettingsKey key;
    CWString strFolder = OpenSettingsKey(kPropertiesKey, key) ? key.ReadString(kCacheDirectory) : CWString();
    strFolder = WithTrailingSlash(strFolder);
    if (strFolder.IsEmpty())
        return strFolder;
    strFolder += u"VXHHCache/";
    if (IsCachePerDevice() != 0)
        strFolder = WithTrailingSlash(strFolder + m_strDeviceName);
    return strFolder;
}

CWString CHHCacheSettings::GetCacheRule() const
{
    CSettingsKey key;
    const CWString strRule = OpenSettingsKey(kPropertiesKey, key) ? key.ReadString(kCacheRule) : CWString();
    return strRule.IsEmpty() ? CWString(kDefaultCacheRule) : strRule;
}
