// The device's own settings: the accessors of its key and the typed values with their
// defaults. Numbers are our own "C" text both ways, whatever the user's locale.

#include <cinttypes>
#include <filesystem>
#include <system_error>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "core/NumberText.h"
#include "devices/engine/HHCacheSettings.h"
#include "devices/engine/HHManager.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "media/podcast/Podcast.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"

namespace {

// Reads and writes the values kept under one device's settings key, nearly all of them through
// four small accessors for text and integers. Reads share one key object, opened on first use and
// guarded by m_settingsLock, while each write opens a key of its own and skips a value that is
// already there. Lists are packed into a single string, with escapes for the separator. On top of
// these sit the typed settings for synchronizing and conversion, which supply defaults and drop
// entries that the library or the podcast engine does not know.
constexpr char16_t kSyncPlaylists[] = u"Sync Playlists";
constexpr char16_t kSyncMediaTypes[] = u"Sync Media Types";
constexpr char16_t kSyncPodcastFeedURLs[] = u"Sync Podcast Feed URLs";
constexpr char16_t kLastSyncTimestamp[] = u"Last Sync Timestamp";
constexpr char16_t kLastPlaylistsHash[] = u"Last Playlists Hash";
constexpr char16_t kUseStackFile[] = u"Conversion - Use Stack File";
constexpr char16_t kStackLocation[] = u"Conversion - Conversion Stack Location";
constexpr char16_t kStackRule[] = u"Conversion - Conversion Stack Rule";
constexpr char16_t kEncoder[] = u"Conversion - Encoder (1)";
constexpr char16_t kImageCustomSize[] = u"Conversion - Image Conversion Custom Size";
constexpr char16_t kVideoMode[] = u"Conversion - Video Conversion Mode";

// This rule stands in both when the device has none stored and when UpgradeCacheSettings finds an
// empty rule in the older cache.
constexpr char16_t kDefaultStackRule[] = u"[Album Artist (auto)]\\[Album]";
constexpr char16_t kDefaultEncoder[] = u"MP3 Encoder";
// The product option of file stacks, where conversions are kept.
constexpr int kProductOptionFileStacks = 141;

} // namespace

// Entries are joined with bars, and a bar or percent sign inside an entry is escaped: "A|B" and
// "50%" become "A%7CB|50%25". An empty entry does not survive the round trip, because
// SplitSettingList drops empty parts.
CWString JoinSettingList(const CWStringArray& astrValues)
{
    CWString strText;
    for (int i = 0; i < astrValues.GetCount(); ++i) {
        CWString strEntry = astrValues[i];
        // Percent signs go first. Done after the bars, this step would also escape the percent
        // sign of each new "%7C".
        strEntry.Replace(u"%", u"%25");
        strEntry.Replace(u"|", u"%7C");
        if (i > 0)
            strText += u"|";
        strText += strEntry;
    }
    return strText;
}

CWStringArray SplitSettingList(const CWString& strText)
{
    CWStringArray astrParts;
    astrParts.Split(strText.View(), u"|", false, ESplitEmpty::DropAll);
    for (int i = 0; i < astrParts.GetCount(); ++i) {
        CWString strEntry = astrParts[i];
        strEntry.Replace(u"%7C", u"|");
        strEntry.Replace(u"%7c", u"|");
        // "%25" has to be decoded last. An entry that really contained "%7C" is stored as "%257C";
        // decoding the percent sign first would turn it into "%7C" and then into a bar.
        strEntry.Replace(u"%25", u"%");
        astrParts.SetAt(i, strEntry);
    }
    return astrParts;
}

std::unique_ptr<CSettingsKey> CHHManager::OpenDeviceSettingsKey() const
{
    return OpenSettingsKey(CWString(kHHDevicesKey) + u"\\" + GetDeviceUID());
}

// The caller must hold m_settingsLock while calling this and for as long as it uses the pointer,
// which stays owned by m_spReadKey. If opening fails the member stays null, so the next read tries
// again.
CSettingsKey* CHHManager::ReadKeyLocked() const
{
    if (!m_spReadKey)
        m_spReadKey = OpenDeviceSettingsKey();
    return m_spReadKey.get();
}

CWString CHHManager::GetDeviceSetting(const CWString& strName, const CWString& strDefault) const
{
    // The lock covers the read as well as the opening, because all readers use the same key
    // object.
    std::lock_guard lock(m_settingsLock);
    CSettingsKey* pKey = ReadKeyLocked();
    return pKey ? pKey->ReadString(strName, strDefault) : strDefault;
}

int CHHManager::GetDeviceSettingInt(const CWString& strName, int nDefault) const
{
    std::lock_guard lock(m_settingsLock);
    CSettingsKey* pKey = ReadKeyLocked();
    return pKey ? pKey->ReadInt(strName, nDefault) : nDefault;
}

// A value that is already stored is not written again: each write rewrites the settings file.
void CHHManager::SetDeviceSetting(const CWString& strName, const CWString& strValue)
{
    auto spKey = OpenDeviceSettingsKey();
    // ValueExists is below zero for a missing value. Without that test, a missing value whose
    // fallback equals strValue would look already stored and never be written.
    if (spKey && (spKey->ValueExists(strName) < 0 || spKey->ReadString(strName) != strValue))
        (void)spKey->WriteString(strName, strValue);
}

void CHHManager::SetDeviceSettingInt(const CWString& strName, int nValue)
{
    auto spKey = OpenDeviceSettingsKey();
    if (spKey && (spKey->ValueExists(strName) < 0 || spKey->ReadInt(strName) != nValue))
        (void)spKey->WriteInt(strName, nValue);
}

CWStringArray CHHManager::ReadList(const CWString& strName, const CWString& strDefault) const
{
    return SplitSettingList(GetDeviceSetting(strName, strDefault));
}

void CHHManager::WriteList(const CWString& strName, const CWStringArray& astrValues)
{
    SetDeviceSetting(strName, JoinSettingList(astrValues));
}

CWString CHHManager::GetConversionStackLocation() const
{
    return GetDeviceSetting(kStackLocation, CWString());
}

void CHHManager::SetConversionStackLocation(const CWString& strLocation)
{
    SetDeviceSetting(kStackLocation, strLocation);
}

CWString CHHManager::GetConversionStackRule() const
{
    return GetDeviceSetting(kStackRule, kDefaultStackRule);
}

void CHHManager::SetConversionStackRule(const CWString& strRule)
{
    SetDeviceSetting(kStackRule, strRule);
}

int CHHManager::GetUseStackFile() const
{
    return GetDeviceSettingInt(kUseStackFile, 0);
}

void CHHManager::SetUseStackFile(int nUse)
{
    SetDeviceSettingInt(kUseStackFile, nUse);
}

// Takes the folder and rule of the older cache over into this device's stack settings. It does
// nothing without the product option, once the cache is marked as upgraded, or when the device
// already uses a stack file.
void CHHManager::UpgradeCacheSettings()
{
    if (!GetProductOption(kProductOptionFileStacks))
        return;
    const CHHCacheSettings cache{CWString()};
    if (cache.IsCacheUpgraded() != 0 || GetUseStackFile() != 0)
        return;
    // The older cache's folder, where it still is, becomes the device's place for kept conversions.
    const CWString strFolder = cache.GetCacheDirectory();
    std::error_code error;
    // The overload with an error code reports a folder that cannot be examined as false instead of
    // throwing.
    if (strFolder.IsNotEmpty() && std::filesystem::is_directory(std::filesystem::path(strFolder.ToUtf8()), error)) {
        CWString strRule = cache.GetCacheRule();
        if (strRule.IsEmpty())
            strRule = GetConversionStackRule();
        SetUseStackFile(1);
        SetConversionStackLocation(strFolder);
        SetConversionStackRule(strRule);
    }
    // The mark is set even if no folder was found, so later calls stop at the test above and do
    // not look for it again.
    cache.SetCacheUpgraded();
}

// The ids are appended to anPlaylists, which is not cleared first, and the result counts only
// those added here.
int CHHManager::GetSyncPlaylists(std::vector<int>& anPlaylists) const
{
    // The flavor may choose the playlists of a device that has no choice stored (this one: none).
    CWStringArray astrDefault;
    if (CHVFlavor* pFlavor = GetFlavor())
        (void)pFlavor->ReleaseSyncPlaylists(astrDefault);
    // The flavor's choice is packed into the same text form as a stored list, so ReadList decodes
    // either one the same way.
    CWStringArray astrIds = ReadList(kSyncPlaylists, JoinSettingList(astrDefault));
    astrIds.RemoveDuplicates();
    HVDB* pLibrary = GetHVDB();
    CPlaylistsExDB* pPlaylists = pLibrary ? pLibrary->GetPLDB() : nullptr;
    int nCount = 0;
    for (int i = 0; i < astrIds.GetCount(); ++i) {
        const int nId = ParseLeadingInt(astrIds[i].View());
        // Ids whose playlist is not in the library are left out of the result but stay in the
        // setting. Without a library, no id passes.
        if (!pPlaylists || !pPlaylists->GetPlaylistByID(nId))
            continue;
        anPlaylists.push_back(nId);
        ++nCount;
    }
    return nCount;
}

void CHHManager::SetSyncPlaylists(const std::vector<int>& anPlaylists)
{
    CWStringArray astrIds;
    // The ids 3 and 17 are stored as "3|17".
    for (int nId : anPlaylists)
        astrIds.Add(CWString::FormatNew(u"%d", nId));
    WriteList(kSyncPlaylists, astrIds);
}

int CHHManager::GetSyncMediaTypes(CWStringArray& astrTypes) const
{
    astrTypes = ReadList(kSyncMediaTypes);
    return astrTypes.GetCount();
}

void CHHManager::SetSyncMediaTypes(const CWStringArray& astrTypes)
{
    WriteList(kSyncMediaTypes, astrTypes);
}

int CHHManager::GetSyncPodcastFeedURLs(CWStringArray& astrURLs) const
{
    astrURLs = ReadList(kSyncPodcastFeedURLs);
    // Feeds the podcast engine no longer has are left out; the setting keeps them.
    if (CPodcast* pPodcast = GetPodcastEngine()) {
        // Going backwards keeps the indexes still to be visited valid when an entry is removed.
        for (int i = astrURLs.GetCount() - 1; i >= 0; --i) {
            if (pPodcast->FindFeedByURL(astrURLs[i]) < 0)
                astrURLs.RemoveAt(i);
        }
    }
    return astrURLs.GetCount();
}

void CHHManager::SetSyncPodcastFeedURLs(const CWStringArray& astrURLs)
{
    WriteList(kSyncPodcastFeedURLs, astrURLs);
}

bool CHHManager::HasSyncSettings() const
{
    // This looks at the stored lists only, without the flavor's default and without checking that
    // the entries still exist. A device whose one stored playlist was deleted therefore still
    // counts as configured, although GetSyncPlaylists returns 0 for it.
    return !ReadList(kSyncPlaylists).IsEmpty() || !ReadList(kSyncMediaTypes).IsEmpty() ||
           !ReadList(kSyncPodcastFeedURLs).IsEmpty();
}

double CHHManager::GetLastSyncTimestamp() const
{
    return TextToDouble(GetDeviceSetting(kLastSyncTimestamp, CWString()));
}

void CHHManager::SetLastSyncTimestamp(double dDate)
{
    SetDeviceSetting(kLastSyncTimestamp, DoubleToText(dDate));
}

int64_t CHHManager::GetLastPlaylistsHash() const
{
    // The hash is kept as text because the integer accessors carry only an int. Text that is not a
    // number reads as 0, the same as a hash that was never stored.
    return ParseSettingNumber(GetDeviceSetting(kLastPlaylistsHash, u"0")).value_or(0);
}

void CHHManager::SetLastPlaylistsHash(int64_t nHash)
{
    SetDeviceSetting(kLastPlaylistsHash, CWString::FromUtf8(std::to_string(nHash)));
}

CWString CHHManager::GetConversionEncoderName() const
{
    return GetDeviceSetting(kEncoder, kDefaultEncoder);
}

void CHHManager::SetConversionEncoderName(const CWString& strName)
{
    SetDeviceSetting(kEncoder, strName);
}

// "800X600" gives 800 and 600, as the letter may be in either case. A missing number, or a side
// outside 1 to 65535, discards the whole text, so "0x480" gives 640 by 480 and not a mix of both.
std::pair<int, int> CHHManager::GetImageConversionCustomSize() const
{
    const CWString strSize = GetDeviceSetting(kImageCustomSize, CWString());
    const int nX = strSize.FindNoCase(u"x");
    // The position must be above 0, since an "x" at the very start leaves no width to read.
    if (nX > 0) {
        int nEndWidth = 0;
        int nEndHeight = 0;
        const CWString strWidth = strSize.Left(nX);
        const CWString strHeight = strSize.MidFrom(nX + 1);
        const double dWidth = TextToDouble(strWidth, &nEndWidth);
        const double dHeight = TextToDouble(strHeight, &nEndHeight);
        if (nEndWidth > 0 && nEndHeight > 0 && dWidth >= 1 && dHeight >= 1 && dWidth <= 65535 && dHeight <= 65535)
            return {static_cast<int>(dWidth), static_cast<int>(dHeight)};
    }
    return {640, 480};
}

void CHHManager::SetImageConversionCustomSize(int nWidth, int nHeight)
{
    // The numbers are stored without a range check; GetImageConversionCustomSize applies the
    // limits when it reads them.
    SetDeviceSetting(kImageCustomSize, CWString::FormatNew(u"%d%s%d", nWidth, CWString(u"x"), nHeight));
}

int CHHManager::GetVideoConversionMode() const
{
    // A conversion profile in the device's description takes precedence: the mode is then 3,
    // whatever the setting or the flavor's default says.
    if (m_description.GetVideoConversionProfile().IsNotEmpty())
        return 3;
    CHVFlavor* pFlavor = GetFlavor();
    const int nDefault = pFlavor ? pFlavor->GetVideoConversionDefault(1, 0) : 0;
    return GetDeviceSettingInt(kVideoMode, nDefault);
}

CHHImageConversionSettings CHHManager::CreateImageConversion() const
{
    const int nSetting = GetDeviceSettingInt(u"Conversion - Image Conversion Mode", 0);
    // Only setting 4 uses the custom size; for the others the stored size is not read and 0 by 0
    // is passed on.
    const auto [nWidth, nHeight] = nSetting == 4 ? GetImageConversionCustomSize() : std::pair{0, 0};
    return CHHImageConversionSettings::FromSetting(nSetting, nWidth, nHeight);
}
