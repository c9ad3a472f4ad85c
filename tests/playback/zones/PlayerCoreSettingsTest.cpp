/*
 * Checks how player settings are loaded from the settings store, saved back in groups and kept
 * apart by instance number. A test builds a record for an instance, which loads it, changes
 * fields, calls Save with group flags, and then builds a fresh record to see what was really
 * stored. The fixture puts m_nStyle and m_anOptions behind the product's answers and collects the
 * names given to the change handler. Stored names end in the instance number in brackets, so zones
 * and the burn record can share one key.
 */
#include "playback/zones/PlayerCoreSettings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "system/settings/SettingsKey.h"
#include "ZonesTestSupport.h"

namespace {

class PlayerCoreSettingsTest : public CZonesTest {
protected:
    void SetUp() override
    {
        CZonesTest::SetUp();
        m_anOptions.clear();
        InstallProductValues();
        SetPlayerCoreChangeHandler([this](const CWString& strName) { m_aChanged.push_back(strName); });
    }

    void TearDown() override
    {
        // The handler captures this fixture, so it has to go before the fixture does; a later save
        // would otherwise append to a destroyed vector.
        SetPlayerCoreChangeHandler(nullptr);
        CZonesTest::TearDown();
    }

    void InstallProductValues()
    {
        SPlayerZoneServices services = RecordingServices();
        services.fnCreateEngine = FakeEngineServices().fnCreateEngine;
        // The lambda reads m_nStyle when it is called, so a test can change the style without
        // installing the services again. Any other path gets the caller's default.
        services.fnGetProductDefinitionValue = [this](const CWString& strPath, int nDefault) {
            return strPath == u"/*/SpecialFeatures/OrvelleStyle" ? m_nStyle : nDefault;
        };
        InstallPlayerZoneServices(std::move(services));
    }

    static std::set<std::u16string> StoredNames()
    {
        CSettingsKey key;
        EXPECT_TRUE(OpenSettingsKey(kPlayerCoreSettingsKey, key));
        std::set<std::u16string> names;
        const CWStringArray aNames = key.GetValueNames();
        for (int i = 0; i < aNames.GetCount(); ++i)
            names.insert(std::u16string(aNames[i].View()));
        return names;
    }

    int m_nStyle = 0;
    std::vector<CWString> m_aChanged;
};

TEST_F(PlayerCoreSettingsTest, DefaultsFollowTheProductWhenNothingIsStored)
{
    struct SCase {
        std::set<int> anOptions;
        int nStyle;
        int nMode;
        int nMs;
        int nTrim;
        const char* szWhy;
    };
    // The style changes the time, from 4000 to 1000 ms, while options 107 and 108 change the mode,
    // from 2 to 0 or 3. The third row therefore shows both at once: mode 3 and 1000 ms.
    const SCase kCases[] = {
        {{}, 0, 2, 4000, 0, "no product options"},          {{}, 1, 2, 1000, 0, "the special-features style"},
        {{108}, 1, 3, 1000, 0, "the style and option 108"}, {{107}, 0, 0, 4000, 0, "option 107"},
        {{107, 108}, 0, 3, 4000, 0, "108 wins over 107"},   {{140}, 0, 2, 4000, 1, "option 140 trims silence"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_anOptions = c.anOptions;
        m_nStyle = c.nStyle;
        // Options and style must be set before this line, because the defaults are worked out
        // while the record is built.
        const CPlayerCoreSettings settings(0);
        EXPECT_EQ(c.nMode, settings.betweenTracksMode);
        EXPECT_EQ(c.nMs, settings.betweenTracksMs);
        EXPECT_EQ(c.nTrim, settings.trimSilence);
        EXPECT_EQ(3, settings.seekMode);
        EXPECT_EQ(1, settings.stopMode);
        EXPECT_EQ(1, settings.gaplessSequentialAlbumTracks);
        EXPECT_EQ(1, settings.outputSurroundMode);
        EXPECT_EQ(80, settings.outputSubwooferCutoff);
        EXPECT_EQ(1, settings.outputPluginIndex);
        EXPECT_EQ(6000, settings.secondaryBufferMinimumMs);
        EXPECT_EQ(3, settings.stopModeAlt);
        EXPECT_EQ(100, settings.betweenTracksMsAlt);
    }
    EXPECT_TRUE(StoredNames().empty()) << "loading writes nothing";
}

TEST_F(PlayerCoreSettingsTest, SavingTheTransitionsWritesExactlyTheirEightValuesAndTheStamp)
{
    CPlayerCoreSettings settings(2);
    settings.betweenTracksMode = 1;
    settings.seekModeAlt = 2;
    // This field and trimSilence are changed but belong to groups left out of the Save below, so a
    // fresh record must still show 0 for both.
    settings.outputBitdepth = 24;
    settings.trimSilence = 1;
    ASSERT_EQ(1, settings.Save(kPlayerCoreTransitions));

    const std::set<std::u16string> kExpected = {
        u"Between Tracks Mode [2]",
        u"Between Tracks MS [2]",
        u"Seek Mode [2]",
        u"Stop Mode [2]",
        u"Between Tracks Mode (alternate) [2]",
        u"Between Tracks MS (alternate) [2]",
        u"Seek Mode (alternate) [2]",
        u"Stop Mode (alternate) [2]",
        u"Last Change Time [2]",
    };
    EXPECT_EQ(kExpected, StoredNames());
    // One save calls the handler once, and the name it passes is not among the nine names stored
    // above.
    EXPECT_EQ(std::vector<CWString>{u"Suppress Silence [2]"}, m_aChanged);

    const CPlayerCoreSettings again(2);
    EXPECT_EQ(1, again.betweenTracksMode);
    EXPECT_EQ(2, again.seekModeAlt);
    EXPECT_EQ(0, again.outputBitdepth) << "group 1 was not saved";
    EXPECT_EQ(0, again.trimSilence) << "group 8 was not saved";
    EXPECT_EQ(2, CPlayerCoreSettings(0).betweenTracksMode) << "another zone keeps its own values";
}

TEST_F(PlayerCoreSettingsTest, ABurningRecordKeepsToInstanceOneThousand)
{
    CPlayerCoreSettings zoneSettings(0);
    zoneSettings.betweenTracksMode = 1;
    zoneSettings.trimSilence = 1;
    // Zone 0 now holds mode 1 and trim 1, both different from the burn defaults, so a burn record
    // that read zone 0 would be noticed.
    zoneSettings.Save(kPlayerCoreTransitions | kPlayerCoreBuffering);

    CBurnPlaybackSettings burn;
    EXPECT_EQ(kBurnPlaybackInstance, burn.zone);
    EXPECT_EQ(3, burn.betweenTracksMode) << "zone values are not read";
    EXPECT_EQ(0, burn.betweenTracksMs);
    EXPECT_EQ(0, burn.trimSilence);
    EXPECT_TRUE(burn.outputPluginPath.IsEmpty());

    // Zone 0 has already stored names under the same key; the difference from this snapshot leaves
    // just what the burn record adds.
    const std::set<std::u16string> before = StoredNames();
    burn.betweenTracksMode = 0;
    burn.betweenTracksMs = 2500;
    // The flag names the output format group, yet the values written are the burn record's mode,
    // time and trim, with the stamp.
    burn.Save(kPlayerCoreOutputFormat);
    std::set<std::u16string> added;
    for (const auto& strName : StoredNames()) {
        if (!before.count(strName))
            added.insert(strName);
    }
    EXPECT_EQ((std::set<std::u16string>{u"Between Tracks Mode [1000]", u"Between Tracks MS [1000]",
                                        u"Trim Silence [1000]", u"Last Change Time [1000]"}),
              added);
    EXPECT_EQ(1, CPlayerCoreSettings(0).betweenTracksMode);
    const CBurnPlaybackSettings again;
    EXPECT_EQ(0, again.betweenTracksMode);
    EXPECT_EQ(2500, again.betweenTracksMs);
}

TEST_F(PlayerCoreSettingsTest, TheOutputPluginPathComesFromThePluginFolderAndMustFit)
{
    {
        CSettingsKey plugins;
        ASSERT_TRUE(OpenSettingsKey(u"Plugins\\Output", plugins, kSettingsCreate));
        plugins.WriteString(u"Path", u"/opt/halvora/plugins");
    }
    EXPECT_EQ(CWString(u"/opt/halvora/plugins/ZN Output"), CPlayerCoreSettings(0).outputPluginPath);

    CPlayerCoreSettings settings(0);
    // The limit lies between the two lengths tried here: 1024 characters are refused and the
    // earlier path still loads, while 1023 are stored whole.
    settings.outputPluginPath = CWString(std::u16string(1024, u'p').c_str());
    settings.Save(kPlayerCoreOutputPlugin);
    EXPECT_EQ(CWString(u"/opt/halvora/plugins/ZN Output"), CPlayerCoreSettings(0).outputPluginPath)
        << "a path longer than the record holds is refused";
    settings.outputPluginPath = CWString(std::u16string(1023, u'p').c_str());
    settings.Save(kPlayerCoreOutputPlugin);
    EXPECT_EQ(1023, CPlayerCoreSettings(0).outputPluginPath.GetLength());
}

} // namespace
