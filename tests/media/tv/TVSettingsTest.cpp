// The television's settings and the manager's arithmetic: the layout version, the folder's
// separator, values that are never written, device keys, device order and the wake delay.

#include "media/tv/TVSettings.h"
#include "core/NumberText.h"
#include "media/tv/TVCountries.h"
#include "media/tv/TVManager.h"
#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"

namespace {

using TVSettingsTest = CHalvoraTest;

TEST_F(TVSettingsTest, AnOlderLayoutIsClearedAndASaveKeepsWhatIsNeverWritten)
{
    {
        // The inner scope ends this key's life before CTVSettings is constructed and reads the
        // same settings.
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kTVSharedKey, kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"Version", 1));
        ASSERT_TRUE(key.WriteInt(u"Time-Shifting - Duration (Minutes)", 30));
        ASSERT_TRUE(key.Flush());
    }
    CTVSettings settings;
    // The stored 30 minutes went with the old layout, so the constructor falls back to 240.
    EXPECT_EQ(settings.nTimeShiftingMinutes, 240) << "a value of layout 1 must not survive";
    EXPECT_EQ(settings.strRecordingFolder, GetDefaultRecordingFolder());

    // A stored country survives a save without one; the folder gets its separator.
    {
        // Written after settings was constructed, so the object has not loaded this country and
        // Save could only lose it by overwriting it.
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kTVSharedKey));
        ASSERT_TRUE(key.WriteInt(u"Country Code", 44));
        ASSERT_TRUE(key.WriteString(u"Country Name", u"United Kingdom"));
        ASSERT_TRUE(key.Flush());
    }
    settings.strRecordingFolder = u"/srv/recordings";
    // A code of -1 with an empty name means no country is chosen. Save leaves both stored values
    // alone in that case, so 44 and its name are still there afterwards.
    settings.nCountryCode = -1;
    settings.strCountryName.Empty();
    ASSERT_TRUE(settings.Save());
    // A second object loads from storage, so the checks see what was written and not what the
    // first object holds in memory.
    const CTVSettings reread;
    EXPECT_EQ(reread.strRecordingFolder, u"/srv/recordings/");
    EXPECT_EQ(reread.nCountryCode, 44);
    EXPECT_EQ(reread.strCountryName, u"United Kingdom");
}

TEST_F(TVSettingsTest, DeviceKeysOrderAndConfiguredInputTypes)
{
    // Slashes and backslashes both become underscores, so a device path makes one key name below
    // TV Settings instead of a chain of nested keys.
    EXPECT_EQ(GetTVDeviceSettingsKey(u"/dev/dvb/adapter0/frontend0"), u"TV Settings\\_dev_dvb_adapter0_frontend0");
    EXPECT_EQ(GetTVDeviceSettingsKey(u"pci\\ven_1"), u"TV Settings\\pci_ven_1");
    EXPECT_EQ(GetConfiguredTunerInputType(u"/dev/video0", false), u"Cable");
    // With nothing configured, the digital flag picks the fallback: Cable for false, ATSC for
    // true. Asking does not store the fallback, or the first SetDefaultTunerInputType call below
    // would have no effect.
    EXPECT_EQ(GetConfiguredTunerInputType(u"/dev/dvb/adapter0/frontend0", true), u"ATSC");
    SetDefaultTunerInputType(u"/dev/dvb/adapter0/frontend0", true, eInputDVBT);
    SetDefaultTunerInputType(u"/dev/dvb/adapter0/frontend0", true, eInputDVBS);
    EXPECT_EQ(GetConfiguredTunerInputType(u"/dev/dvb/adapter0/frontend0", true), u"DVB-T")
        << "a configured type is not overwritten by what the device reports";

    const CWString strOrder =
        u"<XMLPH version=\"1.0\"><Item Name=\"/dev/video0\">1</Item><Item Name=\"/dev/dvb/adapter0/frontend0\">2</Item>"
        u"</XMLPH>";
    const CTVDeviceOrderComparator order(strOrder);
    EXPECT_EQ(order.GetPosition(u"/dev/video0"), 1);
    EXPECT_EQ(order.GetPosition(u"/dev/dvb/adapter0/frontend0"), 2);
    // A device missing from the order text gets a position far behind the listed ones, here 1 and
    // 2.
    EXPECT_EQ(order.GetPosition(u"/dev/video1"), 1000000);
}

TEST_F(TVSettingsTest, TheWakeDelayIsThirtySecondsEarlyWithinItsBounds)
{
    struct SCase {
        double dMilliseconds;
        int64_t nExpected;
        const char* szWhy;
    };
    // The wake time is the delay less 30000 ms, held between 20000 ms and 365 days. For 10000 the
    // difference is -20000, which is raised to 20000; for 3600000 it is 3570000. The -1 passes
    // through unchanged instead of being raised to the minimum. Writing 400.0 makes the product a
    // double, as 34560000000 would overflow a 32-bit int.
    const SCase kCases[] = {
        {10000, 20000, "10 s ahead wakes after the shortest delay"},
        {400.0 * 86400000, 31536000000LL, "400 days ahead is limited to 365 days"},
        {3600000, 3570000, "an hour ahead wakes 30 s early"},
        {-1, -1, "no recording ahead"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(ClampWakeDelay(c.dMilliseconds), c.nExpected);
    }
}

TEST_F(TVSettingsTest, ChoiceListsFavouritesAndCountries)
{
    CTVSettings settings;
    CWStringArray astrChoices;
    // The call does two jobs: it fills the array with the choices and returns the text of the
    // current one.
    EXPECT_EQ(settings.GetAspectRatioChoices(astrChoices), u"Source Aspect Ratio");
    ASSERT_EQ(astrChoices.GetCount(), 7);
    EXPECT_EQ(astrChoices[2], u"Crop");
    EXPECT_EQ(astrChoices[6], u"11:9");
    settings.SetAspectRatioFromText(u"Stretch");
    EXPECT_EQ(settings.nAspectRatioMode, 1);
    // Stretch has a mode of its own, whereas a ratio is held as mode 3 plus its text, which is why
    // the text comes back unchanged.
    settings.SetAspectRatioFromText(u"2.35:1");
    EXPECT_EQ(settings.nAspectRatioMode, 3) << "any other text is a fixed ratio, kept as it stands";
    EXPECT_EQ(settings.GetAspectRatioChoices(astrChoices), u"2.35:1");

    EXPECT_EQ(GetSaveTimeShiftingChoiceName(4), u"Ask when worth saving");
    // A number without a name gives empty text.
    EXPECT_EQ(GetSaveTimeShiftingChoiceName(7), u"");

    EXPECT_FALSE(IsFavoriteTVChannel(12));
    ASSERT_TRUE(SetFavoriteTVChannel(12, true));
    EXPECT_TRUE(IsFavoriteTVChannel(12));
    // Channel 13 stays unmarked while 12 is set, so the mark belongs to a single channel number.
    EXPECT_FALSE(IsFavoriteTVChannel(13));
    ASSERT_TRUE(SetFavoriteTVChannel(12, false));
    EXPECT_FALSE(IsFavoriteTVChannel(12));

    ASSERT_EQ(GetTVCountries().size(), 216u);
    CWStringArray astrNames;
    CWStringArray astrIndexes;
    // The two arrays run in parallel: entry i of the second is the table row, as text, of the name
    // at i in the first. The list begins with Afghanistan but the table with a country of code 1,
    // so a list position must not be used as a table row.
    GetTVCountryList(astrNames, astrIndexes);
    ASSERT_EQ(astrNames.GetCount(), 216);
    ASSERT_EQ(astrIndexes.GetCount(), 216);
    EXPECT_EQ(astrNames[0], u"Afghanistan");
    int nAustria = -1;
    for (int i = 0; i < astrNames.GetCount(); ++i) {
        const STVCountry& row = GetTVCountries()[static_cast<size_t>(ParseLeadingInt(astrIndexes[i].GetString()))];
        EXPECT_EQ(astrNames[i], row.pszName) << "each index names its own row";
        if (astrNames[i] == u"Austria")
            nAustria = ParseLeadingInt(astrIndexes[i].GetString());
    }
    // Must stop the test if Austria was not found, because -1 cast to size_t would index far
    // outside the table.
    ASSERT_GE(nAustria, 0);
    EXPECT_EQ(GetTVCountries()[static_cast<size_t>(nAustria)].nCode, 43);
    EXPECT_EQ(GetTVCountries()[static_cast<size_t>(nAustria)].nVideoStandard, 0x10u);
    EXPECT_EQ(GetTVCountries()[0].nCode, 1) << "the table starts with the NTSC_M countries";
}

} // namespace
