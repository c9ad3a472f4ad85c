/*
 * Builds, loads, saves and checks the choices of a library sync. Loading computes a default
 * location for each media type first and then reads the stored preferences over it; saving writes
 * the same keys back. The included types can then be turned into a search text, and unusable
 * choices are refused with a message. The conversion fields are neither loaded nor saved here: the
 * dialog fills them from its encoder manager.
 */
#include "tools/sync/LibrarySyncOptions.h"

#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "ui/main/options/FileLocationPage.h"

namespace {

constexpr char16_t kServerAddressSetting[] = u"Library Sync - Server Address";
constexpr char16_t kMergeFilesSetting[] = u"Library Sync - Merge Files";
constexpr char16_t kMergePlaylistsSetting[] = u"Library Sync - Merge Playlists";
// The entries follow the order of ESyncMediaType, because the loops below use one index for the
// key, the flag and the location.
constexpr const char16_t* kIncludedSettings[eSyncMediaTypeCount] = {
    u"Library Sync - Audio Included", u"Library Sync - Images Included", u"Library Sync - Video Included",
    u"Library Sync - Data Included"};
constexpr const char16_t* kPathSettings[eSyncMediaTypeCount] = {
    u"Library Sync - Audio Path", u"Library Sync - Images Path", u"Library Sync - Video Path",
    u"Library Sync - Data Path"};
constexpr const char16_t* kMediaTypeNames[eSyncMediaTypeCount] = {u"Audio", u"Image", u"Video", u"Data"};

// Trailing slashes go before one is added, so "D:/Music" and "D:/Music//" both give "D:/Music/".
// An empty text gives "/".
CWString WithOneSlash(CWString strFolder)
{
    strFolder.TrimRightSet(u"/");
    return strFolder + u"/";
}

// An empty folder is replaced by a subfolder of the application data folder; WithOneSlash would
// otherwise turn it into a bare "/".
CWString UserFolderOr(const CWString& strFolder, const char16_t* pszStandIn)
{
    return strFolder.IsEmpty() ? GetApplicationDataFolder() + pszStandIn : strFolder;
}

} // namespace

const char16_t* GetSyncMediaTypeName(int nType)
{
    // A number outside 0 to 3 is answered with "Data", so the table is not read out of bounds.
    return nType >= 0 && nType < eSyncMediaTypeCount ? kMediaTypeNames[nType] : kMediaTypeNames[eSyncData];
}

int GetSyncMediaTypeOf(const CWString& strMediaType)
{
    // The loop stops before eSyncData, since "Data" itself and an unknown text share the return
    // below.
    for (int nType = eSyncAudio; nType < eSyncData; ++nType)
        if (strMediaType == kMediaTypeNames[nType])
            return nType;
    return eSyncData;
}

void SLibrarySyncOptions::SetDefaultLocations()
{
    CPropertiesFileLocationDlg locations;
    // Folder and rule are joined by one slash and end in one: "D:/Music" and "[Artist]/[Album]"
    // give "D:/Music/[Artist]/[Album]/".
    astrLocations[eSyncAudio] = WithOneSlash(WithOneSlash(locations.GetRecordedLocation(0)) +
                                             locations.GetAudioDirectoryRule());
    astrLocations[eSyncImages] = WithOneSlash(UserFolderOr(GetMyPicturesFolder(), u"Pictures/")) + u"[Date (year)]/";
    astrLocations[eSyncVideo] = WithOneSlash(WithOneSlash(locations.GetVideoLocation(0)) +
                                             locations.GetVideoDirectoryRule());
    astrLocations[eSyncData] = WithOneSlash(UserFolderOr(GetMyDocumentsFolder(), u"Documents/"));
}

void SLibrarySyncOptions::LoadSettings()
{
    // This must come first: the path reads below pass the current location as the value to fall
    // back on.
    SetDefaultLocations();
    CSettingsKey key;
    (void)key.Open(kPreferencesKeyName);
    strServerAddress = key.ReadString(kServerAddressSetting);
    bMergeFiles = key.ReadInt(kMergeFilesSetting, 1) != 0;
    bMergePlaylists = key.ReadInt(kMergePlaylistsSetting, 0) != 0;
    for (int nType = 0; nType < eSyncMediaTypeCount; ++nType) {
        abIncluded[nType] = key.ReadInt(kIncludedSettings[nType], 1) != 0;
        astrLocations[nType] = key.ReadString(kPathSettings[nType], astrLocations[nType]);
    }
}

void SLibrarySyncOptions::SaveSettings() const
{
    CSettingsKey key;
    if (!key.Open(kPreferencesKeyName, kSettingsCreate))
        return;
    (void)key.WriteString(kServerAddressSetting, strServerAddress);
    (void)key.WriteInt(kMergeFilesSetting, bMergeFiles ? 1 : 0);
    (void)key.WriteInt(kMergePlaylistsSetting, bMergePlaylists ? 1 : 0);
    // The location of an excluded type is saved too, so it is still there when the type is
    // switched on later.
    for (int nType = 0; nType < eSyncMediaTypeCount; ++nType) {
        (void)key.WriteInt(kIncludedSettings[nType], abIncluded[nType] ? 1 : 0);
        (void)key.WriteString(kPathSettings[nType], astrLocations[nType]);
    }
}

CWString SLibrarySyncOptions::BuildMediaTypeSearch() const
{
    CWString strTypes;
    for (int nType = 0; nType < eSyncMediaTypeCount; ++nType) {
        if (!abIncluded[nType])
            continue;
        // The comma goes in only from the second included type on: with images and data off, the
        // text grows from "[Audio]" to "[Audio],[Video]".
        if (strTypes.IsNotEmpty())
            strTypes += u",";
        strTypes += CWString(u"[") + kMediaTypeNames[nType] + u"]";
    }
    return u"[Media Type]=" + (strTypes.IsEmpty() ? CWString(u"[]") : strTypes);
}

// The address is tested before the media types, so only its message appears when both are wrong.
// The texts are returned untranslated; the dialog translates them on display.
const char16_t* SLibrarySyncOptions::Check() const
{
    // The scheme is compared exactly: "D01O://" is refused.
    if (strServerAddress.IsEmpty() || strServerAddress.Left(7) != u"d01o://")
        return u"Please enter a valid server address. (valid addresses must start with 'd01o://')";
    for (const bool bIncluded : abIncluded)
        if (bIncluded)
            return nullptr;
    return u"Please select at least one media type in the file location area.";
}
