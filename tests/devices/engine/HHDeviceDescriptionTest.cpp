// The device record: defaults by type, the base-path rules, the user-setting layer with its
// migration, and the bounds of the serial and the plug-in path.

#include "devices/engine/HHDeviceDescription.h"
#include "core/Encoding.h"
#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"

namespace {

// Exercises the device record by itself, with no map or manager around it: fields are set by name,
// one rule is run and the getters are compared. Path results turn on the SupportsFolders depth,
// where -1 asks for the full artist and album rule, 0 for no rule folders and 1 for the first
// alone. The user-setting and plug-in checks also go through a settings key, where a value can be
// missing, old or too long.
class HHDeviceDescriptionTest : public CHalvoraTest {};

TEST_F(HHDeviceDescriptionTest, DefaultsDependOnTheType)
{
    const CHHDeviceDescription fresh;
    EXPECT_EQ(kHHDeviceUnknown, fresh.GetDeviceType());
    EXPECT_EQ(CWString(u"*"), fresh.GetSupportedFileTypes());
    EXPECT_EQ(CWString(u"Music\\"), fresh.GetAudioBasePath()) << "an unknown type keeps the plain path";
    EXPECT_EQ(CWString(u"Playlists\\"), fresh.GetPlaylistBasePath());
    EXPECT_EQ(DefaultMatchKeyExpression(0, false), fresh.GetString(u"MatchKeyExpression"));
    // The escape takes all four hex digits, so the expression ends in the single character U+0001.
    EXPECT_EQ(CWString(u"[Rating]\x0001"), fresh.GetChangeKeyExpression());

    struct SCase {
        int nType;
        const char16_t* pszAudio;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {kHHDeviceDrive, u"Music\\[Artist]\\[Album]\\", "any folder depth asks for the folder rule"},
        {kHHDeviceFolder, u"[Artist]\\[Album]\\", "a folder device starts at its root"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CHHDeviceDescription description;
        description.SetDefaults(c.nType);
        EXPECT_EQ(CWString(c.pszAudio), description.GetAudioBasePath());
    }
    CHHDeviceDescription ipod;
    ipod.SetDefaults(kHHDeviceIpod);
    EXPECT_EQ(DefaultMatchKeyExpression(kHHDeviceIpod, false), ipod.GetString(u"MatchKeyExpression"));
    EXPECT_EQ(1, ipod.GetInt(u"ResyncIfDateModified"));
    // The folder type sets IsDrive as well, so that flag alone does not prove that the type is
    // kHHDeviceDrive.
    CHHDeviceDescription folder;
    folder.SetDefaults(kHHDeviceFolder);
    EXPECT_EQ(1, folder.GetInt(u"IsDrive"));
}

TEST_F(HHDeviceDescriptionTest, NormalisingFollowsTheFolderDepth)
{
    struct SCase {
        int nDepth;
        const char16_t* pszIn;
        const char16_t* pszOut;
    };
    const SCase kCases[] = {
        {-1, u"Music", u"Music\\[Artist]\\[Album]\\"},
        {0, u"Music\\[Artist]\\[Album]\\", u"Music\\"},
        {1, u"Music\\[Artist]\\[Album]\\", u"Music\\[Artist]\\"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nDepth);
        CHHDeviceDescription description;
        description.SetInt(u"SupportsFolders", c.nDepth);
        description.SetString(u"AudioBasePath", c.pszIn);
        description.NormalizeBasePaths(true);
        EXPECT_EQ(CWString(c.pszOut), description.GetAudioBasePath());
    }
    // No depth is set here. A missing closing backslash is added, a doubled one becomes single,
    // and the no_playlists word is put in capitals without gaining a backslash, since it is a
    // marker and not a folder.
    CHHDeviceDescription untyped;
    untyped.SetString(u"AudioBasePath", u"Music\\[Artist]\\[Album]");
    untyped.SetString(u"PlaylistBasePath", u"no_playlists");
    untyped.SetString(u"ImageBasePath", u"Pics\\\\");
    untyped.NormalizeBasePaths(false);
    EXPECT_EQ(CWString(u"Music\\[Artist]\\[Album]\\"), untyped.GetAudioBasePath()) << "only the backslash is fixed";
    EXPECT_EQ(CWString(u"NO_PLAYLISTS"), untyped.GetPlaylistBasePath());
    EXPECT_EQ(CWString(u"Pics\\"), untyped.GetImageBasePath());
}

TEST_F(HHDeviceDescriptionTest, DrivePathAndMatchExpressionVariants)
{
    CHHDeviceDescription description;
    // The drive letter answers only until a path is set; the path then wins and loses its closing
    // slash.
    description.SetString(u"DriveLetter", u"E:");
    EXPECT_EQ(CWString(u"E:"), description.GetDrivePath()) << "the drive stands in for a missing path";
    description.SetDrivePath(u"/media/player/");
    EXPECT_EQ(CWString(u"/media/player"), description.GetDrivePath());
    // The flag picks the other default only while the record still holds its own default
    // expression.
    EXPECT_EQ(DefaultMatchKeyExpression(0, true), description.GetMatchKeyExpression(true));
    description.SetString(u"MatchKeyExpression", u"[Name]");
    EXPECT_EQ(CWString(u"[Name]"), description.GetMatchKeyExpression(true)) << "an edited expression stays";
}

TEST_F(HHDeviceDescriptionTest, UserSettingsMigrateOnceAndEmptyValuesKeepEarlierChoices)
{
    CSettingsKey key;
    ASSERT_TRUE(key.Open(u"Portable Devices\\Detected Devices\\D1", kSettingsCreate));
    // Both the prefix and the field name change in the move: "Forced Setting - Vendor" becomes
    // "User Setting - VendorName".
    ASSERT_TRUE(key.WriteString(u"Forced Setting - Vendor", u"Acme"));
    ASSERT_TRUE(key.WriteString(u"User Setting - CoverArtTagRule", u"2"));
    CHHDeviceDescription description;
    description.LoadUserSettings(key);
    EXPECT_EQ(CWString(u"Acme"), description.GetVendorName());
    EXPECT_EQ(-1, key.ValueExists(u"Forced Setting - Vendor")) << "the old value is removed";
    EXPECT_EQ(CWString(u"Acme"), key.ReadString(u"User Setting - VendorName"));
    CHHDeviceDescription second;
    second.LoadUserSettings(key);
    EXPECT_EQ(CWString(u"Acme"), second.GetVendorName()) << "a second load finds the moved value";

    // Saving skips an empty field, so the stored 2 stays. Emptying a field and saving is therefore
    // no way to clear a stored choice.
    description.SetString(u"CoverArtTagRule", CWString());
    description.SaveUserSettings(key);
    EXPECT_EQ(CWString(u"2"), key.ReadString(u"User Setting - CoverArtTagRule")) << "empty leaves the choice";
}

TEST_F(HHDeviceDescriptionTest, OverlongSerialsAndPluginPathsAreRefused)
{
    SWMDMID serial;
    CHHDeviceDescription description;
    // The longest serial that fits. Each byte is 7, so checking the last one shows that the copy
    // ran to the end.
    const std::vector<uint8_t> aFits(kWMDMIDSize, 7);
    description.SetString(u"WMDMSerialNumber", EncodeBase64(aFits.data(), aFits.size()));
    EXPECT_TRUE(description.GetWMDMSerialNumber(serial));
    EXPECT_EQ(7, serial[kWMDMIDSize - 1]);
    const std::vector<uint8_t> aLong(kWMDMIDSize + 1, 7);
    description.SetString(u"WMDMSerialNumber", EncodeBase64(aLong.data(), aLong.size()));
    // The structure still held 7s from the call before, so the 0 below shows that a refusal clears
    // it too.
    EXPECT_FALSE(description.GetWMDMSerialNumber(serial));
    EXPECT_EQ(0, serial[0]) << "the structure stays cleared";

    PluginRegistration registration;
    // A null key and an overlong path both return 1 with an empty path, so the path, not the
    // return value, tells whether anything was loaded.
    EXPECT_EQ(1, LoadPluginRegistration(nullptr, registration));
    EXPECT_TRUE(registration.strPath.IsEmpty());
    CSettingsKey key;
    ASSERT_TRUE(key.Open(u"Plugins\\Handheld\\Long", kSettingsCreate));
    // One character past the limit, the shortest path that is refused.
    ASSERT_TRUE(key.WriteString(u"Path", CWString(std::u16string(kPluginPathMax + 1, u'a'))));
    EXPECT_EQ(1, LoadPluginRegistration(&key, registration));
    EXPECT_TRUE(registration.strPath.IsEmpty()) << "a path longer than its field is not loaded";
    EXPECT_EQ(GUID{}, registration.IID);
}

} // namespace
