// The device map and the managers' names and settings, on a fresh settings store: stored
// devices come back numbered, an older store is emptied once, ignored devices survive a
// restart, lookups fall back to a connected device, names stay unique, and settings numbers
// keep the C form under a decimal-comma locale.

#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/HVCore.h"
#include "app/core/OptionsDialogRunner.h"
#include "app/core/ToolsCore.h"
#include "core/Encoding.h"
#include "devices/engine/HHDeviceMap.h"
#include "devices/engine/HHDeviceServices.h"
#include "devices/engine/PDTTable.h"
#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastFeed.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

// Runs the device map and its managers over a settings store filled by hand, then checks both the
// objects and the raw stored values. Stored devices and the version mark must be written before
// Init, which reads them and empties a store that lacks the mark. A restart is played by making a
// second map over the same store. Tests that install an options runner or a tool creator, which
// the whole program shares, also take it out again.
class HHDeviceMapTest : public CHalvoraTest {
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
    // A display name is all that is stored, and it is enough for Init to bring the device back
    // under its UID. A failed assertion in here leaves only this helper; the calling test goes on.
    static void StoreDevice(const CWString& strUID, const CWString& strName)
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(CWString(kHHDevicesKey) + u"\\" + strUID, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Displayable Name", strName));
    }
    // Without version 1 Init takes the store for an older one and deletes its devices, so a test
    // that wants its stored devices back calls this before Init.
    static void MarkCurrentForm()
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kHHDevicesKey, kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"Version", 1));
    }
};

TEST_F(HHDeviceMapTest, AnOlderStoreIsEmptiedOnceAndMarkedCurrent)
{
    // A device with no version beside it is the older form. Init removes the device keys and
    // writes version 1, so a later start keeps what has been stored in the meantime.
    StoreDevice(u"OLD", u"Old Player");
    CHHDeviceMap map;
    map.Init();
    EXPECT_EQ(nullptr, map.FindManager(u"OLD"));
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kHHDevicesKey));
    EXPECT_EQ(1, key.ReadInt(u"Version"));
    EXPECT_TRUE(key.GetSubKeyNames().IsEmpty());
}

TEST_F(HHDeviceMapTest, ADamagedStoreLoadsNothingAndErasesNothing)
{
    StoreDevice(u"KEPT", u"Kept Player");
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kHHDevicesKey, kSettingsCreate));
        // A version that is there but is no number must not count as a missing one, or Init would
        // erase the devices as it does for an older store. The garbled text is left in place as
        // well.
        ASSERT_TRUE(key.WriteString(u"Version", u"garbled"));
        // The ignored names lie in the preferences key, apart from the devices, and so they load
        // even when the device store cannot be read.
        ASSERT_TRUE(g_PreferencesKey.WriteString(u"Handheld - Ignored Devices", u"Walkman"));
    }
    CHHDeviceMap map;
    map.Init();
    EXPECT_EQ(nullptr, map.FindManager(u"KEPT"));
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kHHDevicesKey));
    EXPECT_EQ(CWString(u"garbled"), key.ReadString(u"Version"));
    EXPECT_EQ(1, key.GetSubKeyNames().GetCount()) << "the stored device stays";
    EXPECT_EQ(1, map.GetIgnoredDevices().GetCount()) << "the ignored devices stay";
}

TEST_F(HHDeviceMapTest, StoredDevicesComeBackNumberedInOrderAndANewOneTakesTheNextNumber)
{
    MarkCurrentForm();
    for (const char16_t* pszUID : {u"A", u"B", u"C"})
        StoreDevice(pszUID, pszUID);
    CHHDeviceMap map;
    map.Init();
    // The expected order is read from the store and not taken from the order of writing, because
    // Init numbers the devices in the order of their subkeys, from 1 up.
    const CWStringArray astrStored = OpenSettingsKey(kHHDevicesKey)->GetSubKeyNames();
    ASSERT_EQ(3, astrStored.GetCount());
    for (int i = 0; i < astrStored.GetCount(); ++i)
        EXPECT_EQ(i + 1, map.FindManager(astrStored[i])->GetDeviceNumber()) << astrStored[i].ToUtf8();
    // The stored devices hold 1 to 3, so the new one gets 4.
    CHHManager* pNew = map.CreateManager();
    ASSERT_NE(nullptr, pNew);
    EXPECT_EQ(4, pNew->GetDeviceNumber());
    EXPECT_EQ(u'{', pNew->GetDeviceUID()[0]) << "a new folder device is named by a GUID in braces";
}

TEST_F(HHDeviceMapTest, IgnoredDevicesSurviveARestartOfTheMap)
{
    MarkCurrentForm();
    {
        // This map is gone before the second one is made, so the second can know the names only
        // from the store. The third call repeats the first in another case: it adds nothing, and
        // the first spelling is kept.
        CHHDeviceMap first;
        first.Init();
        first.IgnoreDevice(u"Walkman");
        first.IgnoreDevice(u"Odd|Name");
        first.IgnoreDevice(u"walkman");
    }
    CHHDeviceMap second;
    second.Init();
    const CWStringArray& astrIgnored = second.GetIgnoredDevices();
    ASSERT_EQ(2, astrIgnored.GetCount()) << "names compare without regard to case";
    EXPECT_EQ(CWString(u"Walkman"), astrIgnored[0]);
    EXPECT_EQ(CWString(u"Odd|Name"), astrIgnored[1]) << "a \"|\" in a name survives the list";
    CWString strName = u"Walkman";
    // True means that the device is turned away, the opposite of what the name suggests. The name
    // passed first decides: WALKMAN matches the ignored Walkman, Zune matches nothing.
    EXPECT_TRUE(second.ConfirmNewDevice(u"WALKMAN", strName, false)) << "an ignored device is refused";
    EXPECT_FALSE(second.ConfirmNewDevice(u"Zune", strName, false)) << "the standard flavor asks nothing";
}

TEST_F(HHDeviceMapTest, LookupsFallBackToAConnectedDevice)
{
    MarkCurrentForm();
    StoreDevice(u"A", u"A");
    StoreDevice(u"B", u"B");
    CHHDeviceMap map;
    map.Init();
    // GetManager takes this key by reference and may rewrite it. A is asked for but not connected,
    // so once B is connected the call returns B and leaves "B" in the key; with no device
    // connected both the answer and the key show that nothing was found.
    CWString strKey = u"A";
    EXPECT_EQ(nullptr, map.GetManager(strKey));
    EXPECT_EQ(CWString(u"A"), strKey) << "no connected device leaves the key";
    map.FindManager(u"B")->SetConnected(true);
    EXPECT_EQ(map.FindManager(u"B"), map.GetManager(strKey));
    EXPECT_EQ(CWString(u"B"), strKey) << "the key becomes the device found";
    // Numbering starts at 1, so 0 is free to mean the connected device. Any fallback ends there:
    // 99 belongs to no device and gives null.
    EXPECT_EQ(map.FindManager(u"B"), map.FindManagerByNumber(0));
    EXPECT_EQ(nullptr, map.FindManagerByNumber(99));
    // With false the lookup does not ask for a connection, so A itself comes back although B is
    // connected.
    EXPECT_EQ(map.FindManager(u"A"), map.GetManager(u"A", false)) << "the tools core's lookup finds it unconnected";

    // A device the user turned to (its view, its menu, a drop on it) is the one fallen back on.
    StoreDevice(u"C", u"C");
    CHHDeviceMap three;
    three.Init();
    for (const char16_t* pszKey : {u"B", u"C"})
        three.FindManager(pszKey)->SetConnected(true);
    // With B and C both connected, the fallback would take B as the first. Making C current
    // through the services puts it ahead.
    CHHDeviceServices services(three);
    services.MakeCurrentDevice(u"C");
    // The earlier lookup left "B" in the key, and B is connected in this map, so it would be found
    // directly without any fallback.
    strKey = u"A";
    EXPECT_EQ(three.FindManager(u"C"), three.GetManager(strKey)) << "the current device comes before the first";
    services.MakeCurrentDevice(u"gone");
    EXPECT_EQ(CWString(u"C"), three.GetCurrentDeviceKey()) << "an unknown device changes nothing";
}

TEST_F(HHDeviceMapTest, NamesAreMadeUniqueAndStorageCardsNamed)
{
    MarkCurrentForm();
    CHHDeviceMap map;
    map.Init();
    CHHManager* pEmpty = map.CreateManager();
    // An empty name is replaced by "New Device", so a device can still be told from the others in
    // a list.
    pEmpty->SetDisplayableName(CWString(), true);
    EXPECT_EQ(CWString(u"New Device"), pEmpty->GetDisplayableName(false));
    CHHManager* pFirst = map.CreateManager();
    pFirst->SetDisplayableName(u"Player", true);
    CHHManager* pSecond = map.CreateManager();
    pSecond->SetDisplayableName(u"Player", true);
    // Names are compared without regard to case but keep their own spelling. The count starts at 2
    // and goes on until the name is free: Player, Player (2), player (3).
    CHHManager* pThird = map.CreateManager();
    pThird->SetDisplayableName(u"player", true);
    EXPECT_EQ(CWString(u"Player"), pFirst->GetDisplayableName(true));
    EXPECT_EQ(CWString(u"Player (2)"), pSecond->GetDisplayableName(true));
    EXPECT_EQ(CWString(u"player (3)"), pThird->GetDisplayableName(true));

    // A UID ending in $2 is a storage card, and the same stem with $1 is the main storage of that
    // player. ABC$2 finds ABC$1 and gets the card ending; XYZ$2 has no XYZ$1 and stays Runner.
    StoreDevice(u"ABC$1", u"Walker");
    StoreDevice(u"ABC$2", u"Walker");
    StoreDevice(u"XYZ$2", u"Runner");
    // The cards were stored after the first map's Init, so it takes a new map to load them.
    CHHDeviceMap cards;
    cards.Init();
    cards.FindManager(u"ABC$2")->MakeDisplayableNameUnique();
    EXPECT_EQ(CWString(u"Walker Storage Card"), cards.FindManager(u"ABC$2")->GetDisplayableName(true));
    cards.FindManager(u"XYZ$2")->MakeDisplayableNameUnique();
    EXPECT_EQ(CWString(u"Runner"), cards.FindManager(u"XYZ$2")->GetDisplayableName(true)) << "no main storage";
}

TEST_F(HHDeviceMapTest, ADriveNameCarriesItsCurrentDrive)
{
    MarkCurrentForm();
    StoreDevice(u"D", u"Player (E:)");
    CHHDeviceMap map;
    map.Init();
    CHHManager* pDrive = map.FindManager(u"D");
    // The stored name still says E: while the drive is now F:. Once the record is marked as a
    // drive, the label is replaced as the name is read.
    pDrive->GetDescription().SetInt(u"IsDrive", 1);
    pDrive->GetDescription().SetString(u"DriveLetter", u"F:");
    EXPECT_EQ(CWString(u"Player (F:)"), pDrive->GetDisplayableName(true));
    // On the way in the label is cut off again. The store holds the bare "Player", so no old drive
    // letter can stay behind in it.
    pDrive->SetDisplayableName(u"Player (F:)", true);
    EXPECT_EQ(CWString(u"Player"), pDrive->GetDeviceSetting(u"Displayable Name", CWString()));
}

TEST(HHDriveSuffixTest, OnlyTheFirstDriveLabelGoesAndOnlyTheEndsAreTrimmed)
{
    struct SCase {
        const char16_t* pszName;
        const char16_t* pszExpected;
    };
    // A label is one letter and a colon inside brackets, so (EF:) and a bare E:) stay. "Music (E:)
    // x" keeps both spaces around the gap, as only the ends are trimmed, and a name that is
    // nothing but a label becomes empty.
    const SCase kCases[] = {
        {u"Music (E:)", u"Music"},    {u"Music (E:) x", u"Music  x"},   {u" Player (F:) ", u"Player"},
        {u"Music E:)", u"Music E:)"}, {u"Music (EF:)", u"Music (EF:)"}, {u"(E:)", u""},
        {u"Player", u"Player"},
    };
    for (const SCase& c : kCases)
        EXPECT_EQ(CWString(c.pszExpected), StripDriveSuffix(c.pszName)) << CWString(c.pszName).ToUtf8();
}

TEST_F(HHDeviceMapTest, ARefreshMakesADeviceUsableUnlessItIsMarkedUnsupported)
{
    CHHDeviceMap map;
    map.Init();
    const std::filesystem::path pdt = HomePath() / "PDT.xml";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the table reads it.
    std::ofstream(pdt) << "<PDT><Device><Name>iPod</Name><Type>3</Type></Device>"
                          "<Device><Name>Refused Thing</Name><UnsupportedDevice>1</UnsupportedDevice></Device></PDT>";
    const CPDTTable table(CWString::FromUtf8(pdt.string()));
    CHHManager* pPlayer = map.CreateManager();
    pPlayer->GetDescription().SetString(u"WMDMName", u"Pocket Player");
    // Set to 1 beforehand so that the 0 found below must come from the refresh. The -1 given as
    // default there tells a stored 0 from a missing value.
    pPlayer->GetDescription().SetInt(u"DeleteFilesNotInSync", 1);
    pPlayer->UpdateWMDMDevice(table);
    EXPECT_TRUE(pPlayer->IsConnected());
    EXPECT_EQ(CWString(u"Pocket Player"), pPlayer->GetDisplayableName(false)) << "named from the device manager";
    EXPECT_EQ(0, pPlayer->GetDescription().GetInt(u"DeleteFilesNotInSync", -1)) << "this product never asks it";

    // The name is in the table, as GetPDTName shows, and the entry's UnsupportedDevice mark keeps
    // the device unconnected. Being absent from the table is no hindrance: Pocket Player has no
    // entry and still connects.
    CHHManager* pRefused = map.CreateManager();
    pRefused->GetDescription().SetString(u"WMDMName", u"Refused Thing");
    pRefused->UpdateWMDMDevice(table);
    EXPECT_EQ(CWString(u"Refused Thing"), pRefused->GetPDTName());
    EXPECT_FALSE(pRefused->IsConnected()) << "the table marks it unsupported";

    // No device name is given here, so the type alone leads to the PDT name. It comes back as
    // "ipod", not in the table's spelling.
    CHHManager* pIpod = map.CreateManager();
    pIpod->GetDescription().SetInt(u"DeviceType", kHHDeviceIpod);
    pIpod->UpdateWMDMDevice(table);
    EXPECT_EQ(CWString(u"ipod"), pIpod->GetPDTName());
    EXPECT_EQ(CWString(), pPlayer->GetPDTName()) << "a table that does not know the device leaves no name";
}

TEST_F(HHDeviceMapTest, TheDumpShowsTheSerialsBytesAndAnOldSyncToPCBecomesAPlayersUserSetting)
{
    MarkCurrentForm();
    // Both devices start with the same old value, so the difference found below comes from their
    // type alone.
    for (const char16_t* pszUID : {u"W", u"D"}) {
        StoreDevice(pszUID, u"Walker");
        CSettingsKey key;
        ASSERT_TRUE(key.Open(CWString(kHHDevicesKey) + u"\\" + pszUID, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Sync To PC", u"1"));
    }
    CHHDeviceMap map;
    map.Init();
    CHHManager* pPlayer = map.FindManager(u"W");
    // The type has to be set before the load because it decides what becomes of "Sync To PC". For
    // this player the value moves to GetPlayStatsFromDevice and the old one is deleted; for the
    // drive it stays where it was.
    pPlayer->GetDescription().SetInt(u"DeviceType", kHHDeviceWMDM);
    pPlayer->LoadStoredSettings();
    EXPECT_EQ(1, pPlayer->GetDescription().GetInt(u"GetPlayStatsFromDevice"));
    EXPECT_EQ(-1, pPlayer->OpenDeviceSettingsKey()->ValueExists(u"Sync To PC")) << "taken over once";
    CHHManager* pDrive = map.FindManager(u"D");
    pDrive->GetDescription().SetInt(u"DeviceType", kHHDeviceDrive);
    pDrive->LoadStoredSettings();
    EXPECT_EQ(1, pDrive->GetDeviceSettingInt(u"Sync To PC", 0)) << "a drive's is left alone";

    const std::u16string strDump(pPlayer->GetDeviceInfoDump().View());
    // Position 0 means that the dump begins with this text, not merely that it contains it. Lines
    // end in CR LF and an unset field prints as nothing, except the serial, which prints NULL.
    EXPECT_EQ(0u, strDump.find(u"Device info dump for 'Walker':\r\n\r\nWMDMName: \r\nDeviceUID: W\r\n"))
        << CWString(strDump).ToUtf8();
    EXPECT_NE(std::u16string::npos, strDump.find(u"\r\nWMDMSerialNumber: NULL\r\n"));
    EXPECT_NE(std::u16string::npos, strDump.find(u"\r\nDeviceType: 2; DeviceID: ; DeviceName: ; UnsupportedDevice: "));
    EXPECT_NE(std::u16string::npos, strDump.find(u"\r\nIsIpod: ;iTunesDBVersion: \r\n"));
    EXPECT_TRUE(strDump.ends_with(u"\r\nResyncIfDateModified: \r\n"));
    // A serial of three bytes, as the record keeps it: after the size and vendor words.
    SWMDMID serial{};
    // The serial's bytes begin at offset 8 and their count is kept at offset 136. The 3 there
    // makes the dump print AB, 01 and EF alone, in small hex digits with the leading zero kept:
    // ab01ef.
    serial[8] = 0xAB;
    serial[9] = 0x01;
    serial[10] = 0xEF;
    serial[136] = 3;
    pPlayer->GetDescription().SetString(u"WMDMSerialNumber", EncodeBase64(serial.data(), serial.size()));
    EXPECT_NE(std::u16string::npos,
              std::u16string(pPlayer->GetDeviceInfoDump().View()).find(u"\r\nWMDMSerialNumber: ab01ef\r\n"));
}

TEST_F(HHDeviceMapTest, SettingsKeepTheirDefaultsAndTheCFormUnderADecimalCommaLocale)
{
    MarkCurrentForm();
    CHHDeviceMap map;
    map.Init();
    CHHManager* pDevice = map.CreateManager();
    EXPECT_EQ(CWString(u"MP3 Encoder"), pDevice->GetConversionEncoderName());
    EXPECT_EQ(CWString(u"[Album Artist (auto)]\\[Album]"), pDevice->GetConversionStackRule());
    EXPECT_EQ(std::make_pair(640, 480), pDevice->GetImageConversionCustomSize());
    EXPECT_EQ(0, pDevice->GetVideoConversionMode());
    EXPECT_EQ(0, pDevice->GetLastPlaylistsHash());
    // Reading the defaults above stored no sync setting. The same question answers true once the
    // setters below have run.
    EXPECT_FALSE(pDevice->HasSyncSettings());

    // Copied into a string because setlocale may overwrite the text it returned at the next call.
    const std::string strOldLocale = std::setlocale(LC_ALL, nullptr);
    // This locale writes a decimal comma, so plain C formatting would store 39876,5. The setters
    // and the timestamp read run under it, and the old locale is put back before the checks. Where
    // the locale is not installed the test fails, as it would otherwise pass without having tried
    // anything.
    const bool bGerman = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    pDevice->SetLastSyncTimestamp(39876.5);
    // In size this is 2 to the power 53 plus 1, which a double cannot hold. A detour through
    // floating point would bring it back ending in 992 and not in 993.
    pDevice->SetLastPlaylistsHash(-9007199254740993LL);
    pDevice->SetImageConversionCustomSize(800, 600);
    CWStringArray astrTypes;
    astrTypes.Add(u"Audio");
    // The list is stored as one text with "|" between its entries, so a "|" inside a name must
    // come back as part of that name and not split it in two.
    astrTypes.Add(u"Odd|Type");
    pDevice->SetSyncMediaTypes(astrTypes);
    const double dRead = pDevice->GetLastSyncTimestamp();
    std::setlocale(LC_ALL, strOldLocale.c_str());
    EXPECT_TRUE(bGerman) << "the German locale is not installed (scripts/install-deps makes it)";
    EXPECT_EQ(39876.5, dRead);
    EXPECT_EQ(CWString(u"39876.5"), pDevice->GetDeviceSetting(u"Last Sync Timestamp", CWString()));
    EXPECT_EQ(-9007199254740993LL, pDevice->GetLastPlaylistsHash());
    EXPECT_EQ(std::make_pair(800, 600), pDevice->GetImageConversionCustomSize());
    CWStringArray astrRead;
    EXPECT_EQ(2, pDevice->GetSyncMediaTypes(astrRead));
    EXPECT_EQ(CWString(u"Odd|Type"), astrRead[1]);
    EXPECT_TRUE(pDevice->HasSyncSettings());
    // Four separators but only two names: the empty entries at both ends and in the middle are
    // dropped.
    pDevice->SetDeviceSetting(u"Sync Media Types", u"|Audio||Video|");
    EXPECT_EQ(2, pDevice->GetSyncMediaTypes(astrRead));
    // The mode was 0 above and no mode is stored in between; naming a profile in the record is
    // enough to make it 3.
    pDevice->GetDescription().SetString(u"VideoConversionProfile", u"Phone");
    EXPECT_EQ(3, pDevice->GetVideoConversionMode());
}

TEST_F(HHDeviceMapTest, TheImageConversionModeChoosesTheConversion)
{
    MarkCurrentForm();
    CHHDeviceMap map;
    map.Init();
    CHHManager* pDevice = map.CreateManager();
    // Stored for the whole loop although only setting 4 uses it, which shows that the other
    // settings do not pick it up.
    pDevice->SetImageConversionCustomSize(800, 600);
    struct SCase {
        int nSetting;
        int nMode;
        int nWidth;
        int nHeight;
    };
    // The stored setting is not the mode. Settings 2, 3 and 4 all give mode 2 and differ in size:
    // 640 by 480, 320 by 240 and the custom 800 by 600. The unknown 7 is treated like 0, with no
    // conversion and no size.
    for (const SCase& c : {SCase{0, 0, 0, 0}, SCase{1, 1, 0, 0}, SCase{2, 2, 640, 480}, SCase{3, 2, 320, 240},
                           SCase{4, 2, 800, 600}, SCase{7, 0, 0, 0}}) {
        pDevice->SetDeviceSettingInt(u"Conversion - Image Conversion Mode", c.nSetting);
        const CHHImageConversionSettings conversion = pDevice->CreateImageConversion();
        EXPECT_EQ(c.nMode, conversion.GetMode()) << c.nSetting;
        EXPECT_EQ(c.nWidth, conversion.GetWidth()) << c.nSetting;
        EXPECT_EQ(c.nHeight, conversion.GetHeight()) << c.nSetting;
    }
}

TEST_F(HHDeviceMapTest, SyncFeedsThePodcastEngineNoLongerHasAreLeftOutButKept)
{
    MarkCurrentForm();
    g_pCore.Reset(new CHVPlayerAppCore);
    ASSERT_TRUE(g_pCore->Create());
    // The creator is called when the podcast engine is first asked for, not here. The engine it
    // makes knows the Jazz feed alone, so that is the one feed a device can still sync.
    CHVToolsCore::SetToolCreator(EHVTool::Podcasting, [](CHVToolsCore&, intptr_t) -> CHVTool* {
        auto* pPodcast = new CPodcast();
        pPodcast->AddFeed(std::make_shared<CPodcastFeed>(pPodcast, u"Jazz", u"http://feeds.example/jazz"));
        return pPodcast;
    });
    {
        // Built without a map, and inside a block of its own so that the manager is gone before
        // the core is destroyed.
        auto spDevice = std::make_unique<CHHManager>(nullptr, u"{FEEDS}", 1);
        CHHManager* pDevice = spDevice.get();
        pDevice->SetDeviceSetting(u"Sync Podcast Feed URLs", u"http://feeds.example/news|HTTP://FEEDS.EXAMPLE/JAZZ");
        CWStringArray astrFeeds;
        // With no engine there is nothing to compare against, so both stored addresses are
        // returned.
        EXPECT_EQ(2, pDevice->GetSyncPodcastFeedURLs(astrFeeds)) << "before the podcast engine is made";
        // From here on the list is filtered as it is read. The match ignores case but returns the
        // stored spelling, and the stored text itself is not rewritten, so the news address is not
        // lost.
        ASSERT_NE(nullptr, GetToolsCore()->GetPodcasting(true));
        ASSERT_EQ(1, pDevice->GetSyncPodcastFeedURLs(astrFeeds));
        EXPECT_EQ(CWString(u"HTTP://FEEDS.EXAMPLE/JAZZ"), astrFeeds[0]);
        EXPECT_EQ(CWString(u"http://feeds.example/news|HTTP://FEEDS.EXAMPLE/JAZZ"),
                  pDevice->GetDeviceSetting(u"Sync Podcast Feed URLs", CWString()));
    }
    CHVToolsCore::SetToolCreator(EHVTool::Podcasting, {});
    DestroyHVCore();
}

TEST_F(HHDeviceMapTest, UploadProgressIsAPercentClampedTo100)
{
    struct SCase {
        int64_t nCurrent;
        int64_t nTotal;
        int nPercent;
    };
    // 150 of 200 gives 75. 300 of 200 would be 150 and is held at 100, and a total of 0 gives 0
    // and no division by zero. 40 of 50 gives 0, not 80, so a caller cannot count on seeing
    // progress for so small a total.
    const SCase kCases[] = {{150, 200, 75}, {40, 50, 0}, {300, 200, 100}, {0, 0, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.nCurrent) + "/" + std::to_string(c.nTotal));
        EXPECT_EQ(c.nPercent, CHHManager::ProgressPercent(c.nCurrent, c.nTotal));
    }
}

TEST_F(HHDeviceMapTest, ANewDevicesOptionsOpenOnTheHandheldPageWithTheDeviceChosen)
{
    std::vector<SOptionsRequest> aRequests;
    // The runner takes the place of the dialog: it notes each request and returns true, so the
    // test can look at what would have been opened.
    SetOptionsDialogRunner(
        [&aRequests](const SOptionsRequest& request) {
            aRequests.push_back(request);
            return true;
        },
        [](int) { return true; });
    CHHDeviceMap map;
    map.Init();
    CHHManager* pDevice = map.CreateManager();
    pDevice->GetOptionsForNewDevice();
    // The runner refers to aRequests, which ends with this function. It is taken out before the
    // assertion below, as a failed one returns at once.
    SetOptionsDialogRunner(nullptr, nullptr);
    ASSERT_EQ(1u, aRequests.size());
    EXPECT_EQ(kOptionsPageHandheld, aRequests[0].nPageMask) << "the Handheld page alone";
    EXPECT_EQ(kOptionsPageHandheld, aRequests[0].nStartPage);
    EXPECT_EQ(pDevice->GetDeviceUID(), aRequests[0].strHandheldText);
}

// The device commands find their device by the number in the parameter's low word: the second
// of two devices is the one that opens its options, answers the upload query and closes.
TEST_F(HHDeviceMapTest, EachDeviceCommandReachesTheDeviceItsParameterNumbers)
{
    MarkCurrentForm();
    StoreDevice(u"A", u"A");
    StoreDevice(u"B", u"B");
    std::vector<SOptionsRequest> aRequests;
    SetOptionsDialogRunner(
        [&aRequests](const SOptionsRequest& request) {
            aRequests.push_back(request);
            return true;
        },
        [](int) { return true; });
    CHHDeviceMap map;
    map.Init();
    CHHManager* pFirst = map.FindManager(u"A");
    CHHManager* pSecond = map.FindManager(u"B");
    ASSERT_TRUE(pFirst && pSecond);
    // Both are connected, so a command that fell back on any connected device could reach A. Only
    // the number leads to B.
    pFirst->SetConnected(true);
    pSecond->SetConnected(true);
    // Read from the manager and not assumed, because the order of the store decides the numbers.
    // If the two were equal, the checks below could not tell which device had answered.
    const int nSecond = pSecond->GetDeviceNumber();
    ASSERT_NE(nSecond, pFirst->GetDeviceNumber());

    EXPECT_EQ(1, map.RunDeviceCommand(kHVCHandheldOptions, nSecond));
    ASSERT_EQ(1u, aRequests.size());
    EXPECT_EQ(CWString(u"B"), aRequests[0].strHandheldText) << "the options of the numbered device";
    for (const int nCode : {kHVCHandheldUploadDone, kHVCHandheldInfoDump, kHVCHandheldEjectDevice})
        EXPECT_EQ(1, map.RunDeviceCommand(nCode, nSecond)) << nCode;
    EXPECT_TRUE(map.OffersDeviceCommand(kHVCHandheldOptions, nSecond));
    EXPECT_FALSE(map.OffersDeviceCommand(kHVCHandheldOptions, 99)) << "an unknown number offers nothing";
    // An unknown number returns 0 and is not passed to another device, although two are connected.
    // A command that found its device returns 1.
    EXPECT_EQ(0, map.RunDeviceCommand(kHVCHandheldOptions, 99));
    // Closing is left to the end, as it changes the connection that the commands before it started
    // from.
    EXPECT_EQ(1, map.RunDeviceCommand(kHVCHandheldEject, nSecond));
    EXPECT_FALSE(pSecond->IsConnected()) << "the numbered device closed";
    EXPECT_TRUE(pFirst->IsConnected()) << "the other device stays";
    SetOptionsDialogRunner(nullptr, nullptr);
}

} // namespace
