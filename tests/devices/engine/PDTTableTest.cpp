// The device table on a fixture "PDT.xml": names by exact, partial and "?" match, by vendor and
// product ids, the whole resolving chain, the ignored names, a damaged file, and an entry applied
// to a device.

#include <filesystem>
#include <fstream>
#include <memory>

#include "devices/engine/HHDeviceMap.h"
#include "devices/engine/PDTTable.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"

namespace fs = std::filesystem;

namespace {

// Checks CPDTTable and LoadPDTInfo against a small device table that is written to the test's home
// folder and loaded before each test. Lookups turn a device's name, ids or hardware key into a
// name as the table spells it, and LoadPDTInfo then uses such a name to fill in a device manager.
// The entries are built for single cases: two names in one element, a repeated element, an empty
// one, a "?" pattern, and an entry that refers to the display name. Changing an entry can
// therefore break several tests.
constexpr char kFixture[] = R"(<?xml version="1.0"?>
<PDT version="3">
  <Device><Name>Player A;Player B</Name><DeviceID>VID_1234&amp;PID_0001</DeviceID><Type>0</Type>
    <IgnoreDevice>1</IgnoreDevice></Device>
  <Device><Name>Zen Vision</Name><VendorID>1921</VendorID><ProductID>7</ProductID><Type>1</Type>
    <PluginName>Portable Drives</PluginName><DisplayName>Zen</DisplayName><TreatAsACamera>yes</TreatAsACamera>
    <InstallURL></InstallURL><AudioBasePath>Music\</AudioBasePath><AudioBasePath>Ignored\</AudioBasePath>
    <VideoConversionMode>2</VideoConversionMode></Device>
  <Device><Name>Sansa e2?0</Name><IgnoreDevice>0</IgnoreDevice></Device>
  <Device><Name>USE DISPLAY NAME</Name><VendorID>4</VendorID><ProductID>5</ProductID></Device>
  <Device><Name>Pocket Deluxe</Name></Device>
  <Other><Name>Not a device</Name></Other>
</PDT>)";

class PDTTableTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The unnamed stream closes at the end of the statement, so the whole file is on disk
        // before the table is given its path.
        std::ofstream(Path()) << kFixture;
        m_spTable = std::make_unique<CPDTTable>(CWString::FromUtf8(Path().string()));
    }
    fs::path Path() const { return HomePath() / "PDT.xml"; }
    CWString Find(const char16_t* pszName, bool bExact) const
    {
        CWString strName = pszName;
        // FindName replaces its argument with the table's spelling, so "player a" comes back as
        // "Player A"; that is why it works on a copy. A miss becomes a marker text that can be
        // compared like a name.
        return m_spTable->FindName(strName, bExact) ? strName : CWString(u"<none>");
    }

    std::unique_ptr<CPDTTable> m_spTable;
};

TEST_F(PDTTableTest, NamesAreFoundExactlyByPartsAndByPatterns)
{
    struct SCase {
        const char16_t* szName;
        bool bExact;
        const char16_t* szExpected;
        const char* szWhy;
    };
    // Partial matching works in both directions, as the two Zen rows show. The "?" takes exactly
    // one character: "Sansa e2?0" and "SANSA E280" both have 10 characters, while "Sansa e25" has
    // 9 and fails.
    const SCase kCases[] = {
        {u"player a", true, u"Player A", "case is ignored"},
        {u"Player B", true, u"Player B", "every name of an entry"},
        {u"Player A2", true, u"<none>", "exact means exact"},
        {u"Zen", false, u"Zen Vision", "the name occurs in the table name"},
        {u"Creative Zen Vision", false, u"Zen Vision", "the table name occurs in the name"},
        {u"SANSA E280", false, u"Sansa e2?0", "a pattern"},
        {u"Sansa e25", false, u"<none>", "a pattern wants the same length"},
        {u"Not a device", false, u"<none>", "only Device elements"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(CWString(c.szExpected), Find(c.szName, c.bExact));
    }
    // The entry with IgnoreDevice 1 holds two names and both count. The entry with IgnoreDevice 0
    // adds none, although it has the element.
    EXPECT_EQ(2, m_spTable->GetIgnoredNames().GetCount());
    EXPECT_EQ(CWString(u"Player B"), m_spTable->GetIgnoredNames()[1]);
}

TEST_F(PDTTableTest, TheChainTriesIdsNamesDriveLabelsAndTheDisplayName)
{
    CWString strName;
    EXPECT_TRUE(m_spTable->ResolveName(u"Whatever", 1921, 7, u"", strName));
    EXPECT_EQ(CWString(u"Zen Vision"), strName) << "the ids decide";
    // The vendor is in the table, but a product id of 0 does not act as a wildcard for it.
    EXPECT_FALSE(m_spTable->FindNameByVendorProduct(1921, 0, strName)) << "an id of 0 never matches";
    // With both ids 0 the name has to decide, and " (E:)" is dropped from the answer.
    EXPECT_TRUE(m_spTable->ResolveName(u"Pocket Deluxe (E:)", 0, 0, u"", strName));
    EXPECT_EQ(CWString(u"Pocket Deluxe"), strName) << "without its drive label";
    // Ids 4 and 5 lead to the "USE DISPLAY NAME" entry, which sends the search on to the display
    // name; "Player B" is in the table and becomes the answer.
    EXPECT_TRUE(m_spTable->ResolveName(u"Unknown", 4, 5, u"Player B", strName));
    EXPECT_EQ(CWString(u"Player B"), strName) << "the ids ask for the display name";
    // The display name is unknown too, so the result is the marker entry itself and the call still
    // succeeds. A caller can therefore receive kPDTUseDisplayName as a resolved name.
    EXPECT_TRUE(m_spTable->ResolveName(u"Unknown", 4, 5, u"Mystery", strName));
    EXPECT_EQ(CWString(kPDTUseDisplayName), strName) << "at last the table's own entry";
    EXPECT_FALSE(m_spTable->ResolveName(u"Unknown", 0, 0, u"Mystery", strName));
    // The variable still held the marker from the call before, so a failed call has to clear it.
    EXPECT_TRUE(strName.IsEmpty());
    // The ids are written as four hexadecimal digits, giving VID_1234&PID_0001, which is that
    // entry's DeviceID. The entry has no VendorID or ProductID elements, so the numeric comparison
    // cannot find it. Of its two names the first is returned.
    EXPECT_TRUE(m_spTable->ResolveName(u"Unknown", 0x1234, 1, u"Mystery", strName));
    EXPECT_EQ(CWString(u"Player A"), strName) << "the device's USB id as the entry's \"DeviceID\"";
}

TEST_F(PDTTableTest, AHardwareKeyMatchesTheIdAfterItsPrefix)
{
    struct SCase {
        const char16_t* szKey;
        const char16_t* szPrefix;
        const char16_t* szExpected;
    };
    // After the prefix, the id runs to the next backslash or to the end of the key, and it is
    // compared as a whole without regard to case. So "pid_00012" does not match "PID_0001" though
    // it begins with it. The last row leaves an empty id, which must not match the entries that
    // have no DeviceID.
    const SCase kCases[] = {
        {u"USB\\Vid_1234&Pid_0001\\5&1A2B", u"usb\\", u"Player A"},
        {u"usb\\vid_1234&pid_0001", u"usb\\", u"Player A"},
        {u"1394\\vid_1234&pid_0001\\x", u"1394\\", u"Player A"},
        {u"usb\\vid_1234&pid_0001\\x", u"1394\\", u"<none>"},
        {u"usb\\vid_1234&pid_00012\\x", u"usb\\", u"<none>"},
        {u"usb\\\\x", u"usb\\", u"<none>"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.szKey).ToUtf8());
        CWString strName;
        EXPECT_EQ(CWString(c.szExpected),
                  m_spTable->MatchHardwareKey(c.szKey, c.szPrefix, strName) ? strName : CWString(u"<none>"));
    }
}

TEST_F(PDTTableTest, ADamagedOrMissingTableIsEmpty)
{
    // This replaces the good fixture with text that stops inside a name. Not even the half-read
    // name may appear in the table.
    std::ofstream(Path()) << "<PDT><Device><Name>Half";
    CPDTTable damaged(CWString::FromUtf8(Path().string()));
    EXPECT_TRUE(damaged.GetNames().IsEmpty());
    CPDTTable missing(CWString::FromUtf8((HomePath() / "none.xml").string()));
    EXPECT_TRUE(missing.GetNames().IsEmpty());
    // A name the fixture does have, so the miss comes from the absent file and not from the name.
    CWString strName = u"Player A";
    EXPECT_FALSE(missing.FindName(strName, false));
}

TEST_F(PDTTableTest, AnEntrySetsTheDevicesTypeNameAndValues)
{
    ASSERT_TRUE(OpenPreferencesKey());
    {
        // The inner block destroys the map before the preferences key is closed below.
        CHHDeviceMap map;
        map.Init();
        CHHManager* pDevice = map.CreateManager();
        // Both values are planted first to tell two cases apart: the entry has an empty InstallURL
        // element but no element at all for iPodProductIDs. The first must be cleared and the
        // second left alone.
        pDevice->GetDescription().SetString(u"InstallURL", u"https://example.invalid/");
        pDevice->GetDescription().SetString(u"iPodProductIDs", u"42");
        LoadPDTInfo(*m_spTable, u"zen vision", *pDevice, true);
        EXPECT_EQ(kHHDevicePlugin, pDevice->GetDeviceType());
        EXPECT_EQ(CWString(u"Portable Drives"), pDevice->GetPluginName());
        EXPECT_EQ(CWString(u"Zen"), pDevice->GetDisplayableName(false));
        // The default of -1 shows that a 0 was really stored: the fixture's "yes" is turned into
        // off rather than skipped.
        EXPECT_EQ(0, pDevice->GetDescription().GetInt(u"TreatAsACamera", -1)) << "only \"1\" is on";
        // The element's value ends up under a differently named device setting. The default of 0
        // could not pass for the table's 2.
        EXPECT_EQ(2, pDevice->GetDeviceSettingInt(u"Conversion - Video Conversion Mode", 0));
        EXPECT_TRUE(pDevice->GetDescription().GetString(u"InstallURL").IsEmpty()) << "an empty element clears";
        // A result of 0 means that the value begins with "Music". Only the start is compared, so
        // the test leaves open how the trailing separator is stored.
        EXPECT_EQ(0, pDevice->GetDescription().GetString(u"AudioBasePath").Find(u"Music")) << "the first one wins";
        EXPECT_EQ(CWString(u"42"), pDevice->GetDescription().GetString(u"iPodProductIDs"))
            << "a missing element keeps the value";

        CHHManager* pOther = map.CreateManager();
        LoadPDTInfo(*m_spTable, CWString(), *pOther, true);
        EXPECT_EQ(kHHDeviceWMDM, pOther->GetDeviceType()) << "no entry: an unknown type is taken as a media device";

        CHHManager* pMtp = map.CreateManager();
        // This has to be set before LoadPDTInfo: the table name is empty as in the case above, and
        // the plug-in name already present is what changes the resulting type.
        pMtp->GetDescription().SetString(u"PluginName", u"Media Devices (MTP)");
        LoadPDTInfo(*m_spTable, CWString(), *pMtp, true);
        EXPECT_EQ(kHHDevicePlugin, pMtp->GetDeviceType()) << "a player found over MTP goes to its plug-in";
        EXPECT_EQ(CWString(u"Media Devices (MTP)"), pMtp->GetPluginName());
    }
    ClosePreferencesKey();
}

} // namespace
