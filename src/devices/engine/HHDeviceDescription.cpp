/*
 * Keeps a device's settings as named properties and derives paths, type lists and key expressions
 * from them. SetDefaults fills in the values for a device type, and LoadUserSettings then lays the
 * user's stored choices over them, so defaults have to be set before loading. SaveUserSettings
 * writes choices back under the prefixed names that loading reads. SetDefaults ends by bringing
 * the base paths into their common form; loading does not do this itself and takes stored text as
 * it is. Plug-in registrations are read by a separate function that shares no state with the
 * description.
 */
#include "devices/engine/HHDeviceDescription.h"

#include <filesystem>
#include <system_error>

#include "core/Encoding.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"

namespace {

// The control character 1 closes each field of a key. Without a separator, the fields "ab" and "c"
// would give the same key as "a" and "bc".
constexpr char16_t kSep[] = u"\x0001";

// Pairs a property with the value name it was once stored under; LoadUserSetting moves an old
// value to the new name.
struct SUserSetting {
    const char16_t* pszName;
    // Empty when there is no older name, which makes LoadUserSetting skip the move.
    const char16_t* pszOldName;
};

// The order in which the user's choices load, with their older names.
constexpr SUserSetting kUserSettings[] = {
    {u"RootBasePath", u"Forced Setting - Root Base Path"},
    {u"AudioBasePath", u"Forced Setting - Audio Base Path"},
    {u"ImageBasePath", u"Forced Setting - Image Base Path"},
    {u"VideoBasePath", u"Forced Setting - Video Base Path"},
    {u"DataBasePath", u"Forced Setting - Data Base Path"},
    {u"PlaylistBasePath", u"Forced Setting - Playlist Base Path"},
    {u"DatabaseBasePath", u"Forced Setting - Database Base Path"},
    {u"AudibleBasePath", u"Forced Setting - Audible Base Path"},
    {u"PlaylistFormat", u"Forced Setting - Playlist Format"},
    {u"SupportedFileTypes", u"Forced Setting - Supported File Types"},
    {u"SaveCoverArtToFolderJPG", u"Forced Setting - Save Cover Art To Folder_jpg File"},
    {u"CoverArtTagRule", u"Forced Setting - Cover Art Tag Rule"},
    {u"VendorName", u"Forced Setting - Vendor"},
    {u"InstallURL", u"Forced Setting - Install URL"},
    {u"UnsupportedDevice", u"Forced Setting - Ignore Device"},
    {u"MatchKeyExpression", u"Forced Setting - Match Key Expression"},
    {u"ChangeKeyExpression", u"Forced Setting - Change Key Expression"},
    {u"AlwaysPumpCOMMessages", u"Forced Setting - Always Pump COM Messages"},
    {u"SupportsFolders", u"Forced Setting - Support Folders"},
    {u"EjectMode", u""},
    {u"SyncOnConnect", u"Sync On Initialize"},
    {u"DeleteFilesNotInSync", u"Delete During Sync"},
    {u"AlbumArtEnabled", u""},
    {u"TreatAsACamera", u"TreatAsACamera"},
    {u"VolumeAdjustEnabled", u""},
    {u"VolumeAdjustPercent", u""},
    {u"ResyncIfDateModified", u""},
    {u"IgnoreArticlesArtist", u""},
};

// The saved names differ from the loaded table. RootBasePath, SupportsFolders and the two key
// expressions are read but not written back, while UseWMDM is saved here and loaded by a method of
// its own.
constexpr const char16_t* kSavedUserSettings[] = {
    u"AudioBasePath",
    u"ImageBasePath",
    u"VideoBasePath",
    u"DataBasePath",
    u"PlaylistBasePath",
    u"DatabaseBasePath",
    u"AudibleBasePath",
    u"PlaylistFormat",
    u"SupportedFileTypes",
    u"SaveCoverArtToFolderJPG",
    u"CoverArtTagRule",
    u"GetPlayStatsFromDevice",
    u"EjectMode",
    u"SyncOnConnect",
    u"DeleteFilesNotInSync",
    u"AlbumArtEnabled",
    u"UseWMDM",
    u"TreatAsACamera",
    u"VolumeAdjustEnabled",
    u"VolumeAdjustPercent",
    u"ResyncIfDateModified",
    u"IgnoreArticlesArtist",
};

// The audio and playlist paths are absent because NormalizeBasePaths gives them extra steps of
// their own.
constexpr const char16_t* kOtherBasePaths[] = {u"ImageBasePath", u"VideoBasePath", u"DataBasePath", u"DatabaseBasePath",
                                               u"AudibleBasePath"};

// Exactly one trailing "\"; an empty path stays empty.
CWString WithOneBackslash(const CWString& strPath)
{
    CWString strOut = strPath;
    strOut.TrimRightSet(u"\\");
    // The test looks at the untrimmed path: a lone "\" is trimmed to nothing but gets its
    // backslash back, and only a path that came in empty stays empty.
    if (strPath.IsEmpty())
        return strOut;
    return strOut + u"\\";
}

} // namespace

CWString DefaultMatchKeyExpression(int nType, bool bWithoutFileSize)
{
    // The size sits in the image branch of both expressions, so it tells pictures apart and plays
    // no part for other media. GetMatchKeyExpression recognises a default by comparing the whole
    // text, so after a change to these strings a stored copy of the former default counts as the
    // user's own.
    const CWString strSize = bWithoutFileSize ? CWString() : CWString(u"[File Size, 0]") + kSep;
    if (nType == kHHDeviceIpod)
        return CWString(u"If(IsEqual([Media Type], Image), Clean([Name], 3)") + kSep + strSize + u", [Name]" + kSep +
               u"Clean([Artist], 2)" + kSep + u"[Album]" + kSep + u"[Genre]" + kSep + u"TrackNumber()" + kSep +
               u"[Media Type]" + kSep + u")";
    return CWString(u"If(IsEqual([Media Type], Image), [Name]") + kSep + strSize + u", [Name]" + kSep +
           u"Clean([Artist], 1)" + kSep + u"[Album]" + kSep + u"[Genre]" + kSep + u"FormatNumber([Track #, 0])" + kSep +
           u"[Media Type]" + kSep + u")";
}

CWString DefaultChangeKeyExpression(int nType)
{
    // On an iPod a picture yields an empty key and other media yield rating and composer; on other
    // devices the rating alone counts, for pictures too.
    if (nType == kHHDeviceIpod)
        return CWString(u"If(IsEqual([Media Type], Image), , [Rating]") + kSep + u"[Composer]" + kSep + u")";
    return CWString(u"[Rating]") + kSep;
}

bool HasRootFolder(const CWString& strDrivePath, const CWString& strName)
{
    if (strDrivePath.IsEmpty())
        return false;
    std::error_code error;
    // If the folder cannot be opened, the error_code form gives an empty iteration and the answer
    // is false.
    for (const auto& entry : std::filesystem::directory_iterator(strDrivePath.ToUtf8(), error)) {
        // Each entry has its own error, so one whose type cannot be read simply counts as no
        // folder. Names are compared without case, so "dcim" matches "DCIM".
        std::error_code typeError;
        if (entry.is_directory(typeError) &&
            CWString::FromUtf8(entry.path().filename().string()).CompareNoCase(strName.View()) == 0)
            return true;
    }
    return false;
}

CHHDeviceDescription::CHHDeviceDescription()
{
    SetDefaults(kHHDeviceUnknown);
}

CWString CHHDeviceDescription::GetDrivePath() const
{
    return HasProperty(u"DrivePath") ? GetString(u"DrivePath") : GetDriveLetter();
}

void CHHDeviceDescription::SetDrivePath(const CWString& strPath)
{
    CWString strOut = strPath;
    // One trailing separator is dropped: "/media/player/" becomes "/media/player". The length test
    // keeps the root "/" from becoming empty.
    if (strOut.GetLength() > 1 && (strOut.View().back() == u'\\' || strOut.View().back() == u'/'))
        strOut = strOut.Left(strOut.GetLength() - 1);
    SetString(u"DrivePath", strOut);
}

int CHHDeviceDescription::GetSupportedFileTypeList(CWStringArray& astrTypes) const
{
    astrTypes.RemoveAll();
    // Empty pieces are dropped, so "mp3;;wma;" counts as two types.
    astrTypes.Split(GetSupportedFileTypes().View(), u";", false, ESplitEmpty::DropAll);
    return astrTypes.GetCount();
}

bool CHHDeviceDescription::SupportsAudibleFiles() const
{
    CWStringArray astrTypes;
    GetSupportedFileTypeList(astrTypes);
    for (int i = 0; i < astrTypes.GetCount(); ++i) {
        // Entries are compared whole, so "aax" does not count as "aa", while "*" accepts all
        // types.
        if (astrTypes[i] == u"*" || astrTypes[i].CompareNoCase(u"aa") == 0)
            return true;
    }
    return false;
}

CWString CHHDeviceDescription::GetMatchKeyExpression(bool bWithoutFileSize) const
{
    const CWString strExpression = GetString(u"MatchKeyExpression");
    if (!bWithoutFileSize)
        return strExpression;
    // Every type but the iPod shares one default text, so the drive type can stand for them all in
    // the comparison.
    const int nType = GetDeviceType() == kHHDeviceIpod ? kHHDeviceIpod : kHHDeviceDrive;
    // Only an unchanged default is exchanged for the form without size. An expression of the
    // user's own is returned as it is, even if it contains the file size.
    if (strExpression == DefaultMatchKeyExpression(nType, false))
        return DefaultMatchKeyExpression(nType, true);
    return strExpression;
}

bool CHHDeviceDescription::GetWMDMSerialNumber(SWMDMID& serial) const
{
    // Cleared first, so a false return leaves zeros rather than an earlier serial.
    serial.fill(0);
    const CWString strText = GetString(u"WMDMSerialNumber");
    if (strText.IsEmpty())
        return false;
    auto decoded = DecodeBase64(strText);
    // A longer value would run past the array in the copy below and is refused; a shorter one is
    // accepted and the remaining bytes stay zero. The log gets only the text's length, not the
    // serial.
    if (!decoded || decoded.Value().size() > serial.size()) {
        LogLine(eLogHandheld, u"CHHDeviceDescription::GetWMDMSerialNumber", u"Refused serial of %d characters",
                strText.GetLength());
        return false;
    }
    std::copy(decoded.Value().begin(), decoded.Value().end(), serial.begin());
    return true;
}

bool CHHDeviceDescription::IsCamera() const
{
    // The stored flags are tested first, so the drive is read only for a drive that is not an
    // iPod. DCIM is the standard picture folder at the root of a camera's storage.
    return GetInt(u"IsDrive") != 0 && GetInt(u"IsIpod") == 0 && HasRootFolder(GetDrivePath(), u"DCIM");
}

void CHHDeviceDescription::SetDefaults(int nType)
{
    // Unknown as an argument means keep the type already held, so defaults can be restored without
    // naming it again.
    if (nType == kHHDeviceUnknown)
        nType = GetDeviceType();
    SetInt(u"DeviceType", nType);
    for (const auto& [pszName, pszValue] :
         {std::pair{u"VendorName", u""}, std::pair{u"InstallURL", u""}, std::pair{u"SupportedFileTypes", u"*"},
          std::pair{u"RootBasePath", u""}, std::pair{u"AudioBasePath", u"Music\\"},
          std::pair{u"ImageBasePath", u"Images\\"}, std::pair{u"VideoBasePath", u"Video\\"},
          std::pair{u"DataBasePath", u"Data\\"}, std::pair{u"DatabaseBasePath", u""},
          std::pair{u"AudibleBasePath", u"Audible\\"}, std::pair{u"PlaylistBasePath", u"Playlists\\"}})
        SetString(pszName, pszValue);
    SetInt(u"PlaylistFormat", 0);
    SetInt(u"UnsupportedDevice", 0);
    SetString(u"MatchKeyExpression", DefaultMatchKeyExpression(nType == kHHDeviceIpod ? nType : 0, false));
    SetString(u"ChangeKeyExpression", DefaultChangeKeyExpression(nType == kHHDeviceIpod ? nType : 0));
    if (nType == kHHDeviceIpod)
        SetInt(u"ResyncIfDateModified", 1);
    SetInt(u"AlwaysPumpCOMMessages", 0);
    // -1 is not 0, so NormalizeBasePaths adds the folder rule, and it is not 1, so the rule is
    // kept in full.
    SetInt(u"SupportsFolders", -1);
    SetInt(u"AlbumArtEnabled", 1);
    SetInt(u"GetPlayStatsFromDevice", 0);
    // The override has to follow the general defaults, which set "Music\", and precede the
    // normalizing, which appends the folder rule to whatever audio path it finds.
    if (nType == kHHDeviceFolder) {
        SetInt(u"IsDrive", 1);
        SetString(u"AudioBasePath", CWString());
    }
    // With the type still unknown only the backslashes are put right; the folder rule waits until
    // a type is set.
    NormalizeBasePaths(nType != kHHDeviceUnknown);
}

void CHHDeviceDescription::NormalizeBasePaths(bool bTypeKnown)
{
    CWString strAudio = GetAudioBasePath();
    if (bTypeKnown) {
        const int nDepth = GetInt(u"SupportsFolders", 0);
        const bool bWantRule = nDepth != 0;
        const bool bHasRule = strAudio.Find(kHHFolderRule) >= 0;
        // The rule is touched only when its presence disagrees with the setting: a nonzero depth
        // adds a missing rule, depth 0 removes one that is there.
        if (bWantRule != bHasRule) {
            // The backslash comes first so that the rule starts a folder of its own: "Music"
            // becomes "Music\" before the rule is added, not a name run together with it.
            strAudio = WithOneBackslash(strAudio);
            if (bWantRule)
                strAudio += kHHFolderRule;
            else
                strAudio.Replace(kHHFolderRule, u"");
        }
        // Depth 1 allows a single folder level, so the full rule is cut down to the artist folder,
        // giving "Music\[Artist]\" from "Music\" and the rule.
        if (nDepth == 1 && strAudio.Find(kHHFolderRule) >= 0)
            strAudio.Replace(kHHFolderRule, u"[Artist]\\");
    }
    SetString(u"AudioBasePath", WithOneBackslash(strAudio));
    for (const char16_t* pszName : kOtherBasePaths)
        SetString(pszName, WithOneBackslash(GetString(pszName)));
    CWString strPlaylists = WithOneBackslash(GetPlaylistBasePath());
    // The marker for no playlists is not a path, but the step above has just given it a backslash.
    // The comparison therefore includes one, and the plain constant is put back.
    if (strPlaylists.CompareNoCase(u"NO_PLAYLISTS\\") == 0)
        strPlaylists = kHHNoPlaylists;
    SetString(u"PlaylistBasePath", strPlaylists);
}

void CHHDeviceDescription::LoadUserSetting(CSettingsKey& key, const CWString& strName, const CWString& strOldName)
{
    // The present value is the fallback for the read below, so a default survives when the user
    // has stored nothing.
    const CWString strCurrent = GetString(strName);
    const CWString strUserName = CWString(kHHUserSettingPrefix) + strName;
    // A value under the old name replaces one under the new name. It is written before the old one
    // is deleted, and the deletion makes the move happen only once.
    if (strOldName.IsNotEmpty() && key.ValueExists(strOldName) >= 0) {
        (void)key.WriteString(strUserName, key.ReadString(strOldName));
        (void)key.DeleteValue(strOldName);
    }
    SetString(strName, key.ReadString(strUserName, strCurrent));
}

// Loading can also write, since old names are moved on the way, so the key has to be open for
// writing for the move to last.
void CHHDeviceDescription::LoadUserSettings(CSettingsKey& key)
{
    for (const SUserSetting& setting : kUserSettings)
        LoadUserSetting(key, setting.pszName, setting.pszOldName);
}

void CHHDeviceDescription::LoadUseWMDMSetting(CSettingsKey& key)
{
    LoadUserSetting(key, u"UseWMDM", u"Use WMDM");
}

void CHHDeviceDescription::SaveUserSetting(CSettingsKey& key, const CWString& strName)
{
    // An empty value is not written and leaves what is stored untouched.
    const CWString strValue = GetString(strName);
    const CWString strStoredName = CWString(kHHUserSettingPrefix) + strName;
    // Unchanged values are not written again: each write rewrites the settings file.
    if (strValue.IsNotEmpty() && (key.ValueExists(strStoredName) < 0 || key.ReadString(strStoredName) != strValue))
        (void)key.WriteString(strStoredName, strValue);
}

void CHHDeviceDescription::SaveUserSettings(CSettingsKey& key)
{
    for (const char16_t* pszName : kSavedUserSettings)
        SaveUserSetting(key, pszName);
}

int LoadPluginRegistration(const CSettingsKey* pKey, PluginRegistration& registration)
{
    // Reset first, so a closed or null key gives an empty registration and not the caller's
    // earlier contents.
    registration = PluginRegistration();
    if (!pKey || !pKey->IsOpen())
        return 1;
    (void)pKey->ReadGuid(u"CLSID", registration.CLSID);
    (void)pKey->ReadGuid(u"IID", registration.IID);
    (void)pKey->ReadGuid(u"EIID", registration.EIID);
    const CWString strPath = pKey->ReadString(u"Path");
    // The return value is 1 on each path, so a refused path shows only as an empty strPath; the
    // identifiers read above remain set.
    if (strPath.GetLength() > kPluginPathMax) {
        LogLine(eLogHandheld, u"LoadPluginRegistration", u"Refused a plug-in path of %d characters",
                strPath.GetLength());
        return 1;
    }
    registration.strPath = strPath;
    return 1;
}
