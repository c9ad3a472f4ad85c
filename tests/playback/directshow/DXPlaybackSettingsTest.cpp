/*
 * Checks the playback settings object: its default values, the settings key it builds from a zone
 * and a kind of playback, and the round trip through Save and Load. BuildPath has to give the
 * object a path before Save can write, whereas Load receives the zone and kind itself.
 */
#include "playback/directshow/DXPlaybackSettings.h"

#include <gtest/gtest.h>

#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"

TEST(DXPlaybackSettingsTest, StartsWithTheDefaultsOfCurrentSystems)
{
    const CDXPlaybackSettings settings;
    EXPECT_EQ(0, settings.GetUseYUVMixingMode()) << "YUV mixing is for systems before Vista";
    EXPECT_EQ(0, settings.GetDynamicDecimation());
    EXPECT_EQ(1, settings.GetDynamicSwitchToBOB());
    EXPECT_TRUE(settings.GetKeyPath().IsEmpty());
}

class DXPlaybackSettingsKindsTest : public CHalvoraTest {};

TEST_F(DXPlaybackSettingsKindsTest, EachKindOfPlaybackKeepsItsValuesUnderItsOwnKey)
{
    struct SCase {
        int nZone;
        const char16_t* pszKind;
        const char16_t* pszPath;
    };
    const SCase aCases[] = {
        {0, u"DVD", u"Playback Engine\\DVD Playback\\Zone 1\\VMRMixingPrefs"},
        {1, u"Video", u"Playback Engine\\DirectX Playback\\Zone 2 Filters\\Video\\VMRMixingPrefs"},
        {0, u"TV", u"TV Settings\\Zone 1"},
        {2, u"avi", u"Playback Engine\\DirectX Playback\\Zone 3 Filters\\avi\\VMRMixingPrefs"},
    };
    // Every case is saved before the first is loaded, so keys that wrongly coincided could show up
    // as overwritten values. The number stored is the zone index plus one: Video in zone 1 stores
    // 2 and avi in zone 2 stores 3.
    for (const SCase& c : aCases) {
        CDXPlaybackSettings settings;
        settings.SetDynamicDecimation(c.nZone + 1);
        settings.BuildPath(c.nZone, c.pszKind);
        EXPECT_EQ(CWString(c.pszPath), settings.GetKeyPath());
        EXPECT_EQ(1, settings.Save());
    }
    for (const SCase& c : aCases) {
        CDXPlaybackSettings settings;
        ASSERT_EQ(1, settings.Load(c.nZone, c.pszKind));
        EXPECT_EQ(c.nZone + 1, settings.GetDynamicDecimation()) << CWString(c.pszPath).ToUtf8();
        EXPECT_EQ(1, settings.GetDynamicSwitchToBOB()) << "a stored default stays";
        CSettingsKey key;
        // Reads the raw key as well, so a wrong path used by both Save and Load would not go
        // unnoticed.
        ASSERT_TRUE(OpenSettingsKey(c.pszPath, key));
        EXPECT_EQ(c.nZone + 1, key.ReadInt(u"DynamicDecimation", -1));
    }
    // An empty kind keeps the path; without one nothing is written or read.
    CDXPlaybackSettings settings;
    EXPECT_EQ(0, settings.Save());
    EXPECT_EQ(0, settings.Load(0, CWString()));
    settings.BuildPath(0, u"TV");
    // Zone index 3 is ignored along with the empty kind, so the path still says Zone 1 and not
    // Zone 4.
    settings.BuildPath(3, CWString());
    EXPECT_EQ(CWString(u"TV Settings\\Zone 1"), settings.GetKeyPath());
}
