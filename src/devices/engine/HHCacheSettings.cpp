/*
 * Builds names and settings for device conversions. Both temporary-name methods pass folder,
 * cleaned title and extension to ReserveNumberedFile, where creating the file is what claims the
 * name; from then on the caller owns that file and must remove it. GetHHConversionSource turns a
 * library record into the path, title and time range a conversion starts from. The cache getters
 * open the "Properties" key anew on each call, so a changed setting shows at the next call.
 */
#include "devices/engine/HHCacheSettings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "library/storage/MediaFile.h"
#include "playback/zones/PlaybackUsage.h"
#include "system/files/FileName.h"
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
    // An empty folder stays empty instead of becoming "/", so callers can still tell that none was
    // set.
    if (strFolder.IsEmpty() || strFolder[strFolder.GetLength() - 1] == u'/')
        return strFolder;
    return strFolder + u"/";
}

} // namespace

CWString ReserveNumberedFile(const CWString& strBase, const CWString& strExtension)
{
    // The first try is the plain name, then " (1)" up to " (9999)": with "Song.mp3" taken, the
    // result is "Song (1).mp3".
    for (int n = 0; n < kMaxNumberedNames; ++n) {
        const CWString strPath = (n == 0 ? strBase : CWString::FormatNew(u"%s (%d)", strBase, n)) + u"." + strExtension;
        const int nFd = ::open(strPath.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (nFd >= 0) {
            ::close(nFd);
            return strPath;
        }
        // Only a taken name is worth another number. A missing folder or a full disk would fail
        // the same way each time, so the loop ends and the caller gets an empty string.
        if (errno != EEXIST)
            break;
    }
    return CWString();
}

SHHConversionSource GetHHConversionSource(CMediaFile* pRecord)
{
    SHHConversionSource source;
    if (!pRecord)
        return source;
    const CFileName name(pRecord->GetString(u"Filename"));
    source.strPath = name.GetLocalPath();
    source.strTitle = GetPathTitle(name.GetPath());
    // Without a range the record is a whole file: start and end stay 0 and the title gets no
    // suffix.
    if (pRecord->GetString(u"Playback Range").IsEmpty())
        return source;
    const SPlaybackRange range = GetPlaybackRange(pRecord, 0, 0);
    source.nStartMs = range.nStartMs;
    source.nEndMs = range.nEndMs;
    // With title "Live", data "3" and name "Intro" the title becomes "Live (3 - Intro)".
    if (const CWString strData = name.GetPostExtensionData(); strData.IsNotEmpty())
        source.strTitle.AppendFormat(u" (%s - %s)", strData.GetString(), pRecord->GetString(u"Name").GetString());
    return source;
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
    return ReserveTempFile(GetPathTitle(strSourcePath));
}

CWString CHHCacheSettings::ReserveTempFile(const CWString& strTitle) const
{
    const CWString strName = strTitle.IsEmpty() ? CWString(u"file") : strTitle;
    return ReserveNumberedFile(m_strTempFolder + MakeSafePath(strName, eSafeName), m_strExtension);
}

int CHHCacheSettings::IsCachePerDevice() const
{
    // A value of -1 leaves the choice to the stored setting; another value wins over it.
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
    // With cache type 0 the answer is 0 whatever mark is stored; SetCacheUpgraded applies the same
    // test before it writes.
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
    // This test has to come before the subfolder is added, or an unset folder would turn into the
    // relative path "VXHHCache/". A set folder "/data" gives "/data/VXHHCache/".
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
