// The names conversions for a device write to, and the older global conversion cache: read from
// its settings and moved once into a device's own kept-conversion settings.

#include <filesystem>

#include "devices/engine/HHCacheSettings.h"
#include "devices/engine/HHDeviceMap.h"
#include "support/HalvoraTest.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// Checks how converted files are named and how the global cache settings pass to a single device.
// The preferences key is opened after the base fixture is up and closed before it goes down, so
// its lifetime lies inside the base's. One helper writes the cache type and directory as raw
// values and the other reads the mark back raw, so a test can set the input, run the engine and
// compare what was stored.
class HHCacheSettingsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
    }
    void TearDown() override
    {
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    static void WriteCacheSettings(int nType, const CWString& strDirectory)
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"HH - Cache Type", nType));
        ASSERT_TRUE(key.WriteString(u"HH - Cache Directory", strDirectory));
    }
    // Answers -1 when the key or the value is missing, so a cache never marked can be told from
    // one marked 0.
    static int UpgradedValue()
    {
        CSettingsKey key;
        return key.Open(u"Properties") && key.ValueExists(u"HH - Cache Upgraded") >= 0
                   ? key.ReadInt(u"HH - Cache Upgraded", 0)
                   : -1;
    }
};

TEST_F(HHCacheSettingsTest, TwoConversionsOfOneSourceReserveTwoNamesInTheTemporaryFolder)
{
    const CHHCacheSettings names(u"mp3");
    CWString strTemp = GetTempFolder();
    if (strTemp.Right(1) != u"/")
        strTemp += u"/";
    EXPECT_EQ(strTemp, names.GetTempFolder()) << "no temporary location set: the program's";
    // The extension given to the constructor replaces the source's: Song.flac becomes Song.mp3. No
    // conversion runs here, so the files found below come from the naming calls themselves.
    const CWString strFirst = names.MakeTempFileName(u"/music/Song.flac");
    const CWString strSecond = names.MakeTempFileName(u"/music/Song.flac");
    EXPECT_EQ(strTemp + u"Song.mp3", strFirst);
    EXPECT_NE(strFirst, strSecond);
    EXPECT_TRUE(fs::exists(strFirst.ToUtf8()) && fs::exists(strSecond.ToUtf8())) << "both taken on the disk";
}

TEST_F(HHCacheSettingsTest, TheOlderCacheMovesIntoADeviceOnceAndAnUnusedOneIsNeverMarked)
{
    const fs::path older = HomePath() / "Older";
    fs::create_directories(older / "VXHHCache");
    CHHDeviceMap map;
    map.Init();
    CHHManager* pFirst = map.CreateManager();

    // A cache never in use is never marked upgraded.
    WriteCacheSettings(0, CWString());
    {
        // With type 0 the mark is not believed: 1 is planted here and IsCacheUpgraded still
        // answers 0.
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties"));
        ASSERT_TRUE(key.WriteInt(u"HH - Cache Upgraded", 1));
    }
    EXPECT_EQ(0, CHHCacheSettings(CWString()).IsCacheUpgraded());
    {
        // The planted mark has to go first, or UpgradedValue would read 1 whatever
        // SetCacheUpgraded did.
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties"));
        ASSERT_TRUE(key.DeleteValue(u"HH - Cache Upgraded"));
    }
    CHHCacheSettings(CWString()).SetCacheUpgraded();
    EXPECT_EQ(-1, UpgradedValue());

    WriteCacheSettings(1, CWString::FromUtf8(older.string()));
    EXPECT_EQ(CWString::FromUtf8(older.string() + "/VXHHCache/"), CHHCacheSettings(CWString()).GetCacheDirectory());
    // The first device takes over the folder and sets the shared mark, which keeps the second
    // device's stack file off.
    pFirst->UpgradeCacheSettings();
    EXPECT_EQ(1, pFirst->GetUseStackFile());
    EXPECT_EQ(CWString::FromUtf8(older.string() + "/VXHHCache/"), pFirst->GetConversionStackLocation());
    EXPECT_EQ(CWString(u"[Album Artist (auto)]\\[Album]"), pFirst->GetConversionStackRule());
    EXPECT_EQ(1, UpgradedValue());
    CHHManager* pSecond = map.CreateManager();
    pSecond->UpgradeCacheSettings();
    EXPECT_EQ(0, pSecond->GetUseStackFile()) << "once for all devices";
}

} // namespace
