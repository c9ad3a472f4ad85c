/*
 * Covers how CDShowZoneFilters loads and saves the filter choices of one file type in one zone.
 * LoadFrom reads a single key and reports whether it counts as configured, while Load turns to the
 * zone-independent key when the zone has nothing of its own. Tests plant raw values with
 * ZoneFiltersWrite, or save through the class, and then compare the object with the stored values.
 * Media has to be initialised first, because filters are stored as display names that are parsed
 * into monikers.
 */
#include "playback/directshow/DShowZoneFilters.h"

#include <gtest/gtest.h>

#include "platform/media/MediaDevices.h"
#include "playback/directshow/FilterOperations.h"
#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"

namespace {

// Creates the key if needed and stores texts as strings and numbers as integers, bypassing the
// class under test. A failing ASSERT returns from this helper only.
void ZoneFiltersWrite(const CWString& strKey, const std::vector<std::pair<CWString, CWString>>& aTexts,
                      const std::vector<std::pair<CWString, int>>& aNumbers = {})
{
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(strKey, key, kSettingsCreate));
    for (const auto& [strName, strValue] : aTexts)
        key.WriteString(strName, strValue);
    for (const auto& [strName, nValue] : aNumbers)
        key.WriteInt(strName, nValue);
}

} // namespace

class DShowZoneFiltersTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(EnsureMediaInitialized());
    }
    void TearDown() override
    {
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }
};

TEST_F(DShowZoneFiltersTest, KeyNamesCountZonesFromOne)
{
    // The index counts from zero but the key name from one: index 0 becomes "Zone 1 Filters". The
    // zone-independent key has no number at all.
    EXPECT_EQ(CWString(u"Playback Engine\\DirectX Playback\\Zone 1 Filters\\mp4"),
              CDShowZoneFilters::GetKeyName(0, u"mp4"));
    EXPECT_EQ(CWString(u"Playback Engine\\DirectX Playback\\Filters\\mp4"),
              CDShowZoneFilters::GetKeyName(CDShowZoneFilters::kZoneIndependent, u"mp4"));
}

TEST_F(DShowZoneFiltersTest, AZoneWithNothingOfItsOwnUsesTheZoneIndependentSettings)
{
    // "Flip;;Gone" splits into Flip, an empty name and Gone. The empty one is dropped and Gone has
    // a factory that does not exist, which leaves one filter and one name.
    ZoneFiltersWrite(CDShowZoneFilters::GetKeyName(-1, u"mkv"),
                     {{u"SourceFilter", u"@gst:matroskademux"},
                      {u"TransformFilters", u"Flip;;Gone"},
                      {u"Flip", u"@gst:videoflip"},
                      {u"Gone", u"@gst:no-such-factory"}},
                     {{u"VideoRendererFilter", 2}});
    // Only a bit-rate monitor choice: that counts as nothing configured.
    ZoneFiltersWrite(CDShowZoneFilters::GetKeyName(1, u"mkv"), {}, {{u"BitrateMonitorFilter", 0}});

    CDShowZoneFilters filters(u"mkv", 1);
    // The key exists and holds a value, yet LoadFrom answers false. Clear then removes whatever
    // that attempt read, so that Load starts from an empty object.
    EXPECT_FALSE(filters.LoadFrom(1));
    filters.Clear();
    filters.Load();
    ASSERT_NE(nullptr, filters.m_spSourceFilter);
    EXPECT_EQ(CWString(u"matroskademux"), filters.m_spSourceFilter->GetFactory());
    ASSERT_EQ(1u, filters.m_aTransformFilters.size()) << "a filter that no longer parses is skipped";
    EXPECT_EQ(CWString(u"videoflip"), filters.m_aTransformFilters[0]->GetFactory());
    ASSERT_EQ(1, filters.m_aTransformNames.GetCount()) << "empty names are dropped, and the skipped filter's";
    EXPECT_EQ(CWString(u"Flip"), filters.m_aTransformNames.GetAt(0));
    EXPECT_EQ(2, filters.GetVideoRenderer());
    // The zone's own key says 0 and the common key says nothing. Getting 1 shows that the zone's
    // value is not carried into the fallback.
    EXPECT_EQ(1, filters.GetBitrateMonitor()) << "the zone-independent key's default";

    // A zone with its own source keeps to its own key.
    ZoneFiltersWrite(CDShowZoneFilters::GetKeyName(0, u"mkv"), {{u"SourceFilter", u"@gst:oggdemux"}});
    CDShowZoneFilters own(u"mkv", 0);
    own.Load();
    ASSERT_NE(nullptr, own.m_spSourceFilter);
    EXPECT_EQ(CWString(u"oggdemux"), own.m_spSourceFilter->GetFactory());
    // The common key still holds renderer 2. Automatic here shows that the two keys are not
    // merged: a zone with settings of its own takes none from the common one.
    EXPECT_EQ(kVideoRendererAutomatic, own.GetVideoRenderer());
}

TEST_F(DShowZoneFiltersTest, WhatCountsAsConfigured)
{
    // bConfigured is the expected answer of LoadFrom when the key holds nothing but aNumbers.
    struct SCase {
        const char16_t* pszType;
        std::vector<std::pair<CWString, int>> aNumbers;
        bool bConfigured;
        const char* szWhy;
    };
    // Which number matters depends on the type. Renderer 0 is a real choice for avi but is ignored
    // for wav, and VantrelAudioRenderer works the other way round. The value 6 stands for
    // automatic and does not count, nor does the bit-rate monitor.
    const SCase kCases[] = {
        {u"avi", {{u"VideoRendererFilter", 0}}, true, "a chosen video renderer"},
        {u"avi", {{u"VideoRendererFilter", 6}, {u"BitrateMonitorFilter", 0}}, false, "automatic renderer"},
        {u"wav", {{u"VideoRendererFilter", 0}}, false, "audio types look at the audio renderer only"},
        {u"wav", {{u"VantrelAudioRenderer", 0}}, true, "an own audio renderer chosen"},
        {u"avi", {{u"VantrelAudioRenderer", 0}}, false, "not read for other types"},
    };
    // Each case gets a zone of its own. Types repeat, so with a shared zone the values of an
    // earlier avi case would still be in the key.
    int nZone = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        ZoneFiltersWrite(CDShowZoneFilters::GetKeyName(nZone, c.pszType), {}, c.aNumbers);
        CDShowZoneFilters filters(c.pszType, nZone);
        EXPECT_EQ(c.bConfigured, filters.LoadFrom(nZone));
        ++nZone;
    }
}

TEST_F(DShowZoneFiltersTest, SaveWritesTheZoneKeyAndLoadsBack)
{
    {
        CDShowZoneFilters filters(u"ogg", 2);
        filters.m_spSourceFilter = ParseMediaMonikerDisplayName(u"@gst:oggdemux");
        // A semicolon separates the names in TransformFilters, so one inside a name would split it
        // on loading. "A;B" is therefore stored as "A_B", both in the list and as the name of the
        // filter's own value.
        ASSERT_TRUE(filters.AddTransformFilter(ParseMediaMonikerDisplayName(u"@gst:videoflip"), u"A;B"));
        EXPECT_FALSE(filters.AddTransformFilter(nullptr, u"None"));
        filters.m_nBitrateMonitor = 0;
        filters.Save();
    }
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(CDShowZoneFilters::GetKeyName(2, u"ogg"), key));
    EXPECT_EQ(CWString(u"@gst:oggdemux"), key.ReadString(u"SourceFilter"));
    EXPECT_EQ(CWString(u"A_B"), key.ReadString(u"TransformFilters"));
    EXPECT_EQ(CWString(u"@gst:videoflip"), key.ReadString(u"A_B"));
    // ValueExists answers -1 for a value that is not there.
    EXPECT_EQ(-1, key.ValueExists(u"VideoRendererFilter")) << "automatic is not written";
    // The default of 9 differs from the expected numbers, so a missing value cannot pass as a
    // stored one.
    EXPECT_EQ(0, key.ReadInt(u"BitrateMonitorFilter", 9));
    EXPECT_EQ(1, key.ReadInt(u"VantrelAudioRenderer", 9));
    key.Close();
    CSettingsKey common;
    // Passes when the common key is missing and also when it exists without values.
    EXPECT_FALSE(OpenSettingsKey(CDShowZoneFilters::GetKeyName(-1, u"ogg"), common) &&
                 common.GetValueNames().GetCount() > 0)
        << "never the zone-independent key";

    // A new object is loaded, so what it holds can only come from the settings.
    CDShowZoneFilters loaded(u"ogg", 2);
    loaded.Load();
    ASSERT_NE(nullptr, loaded.m_spSourceFilter);
    EXPECT_EQ(CWString(u"oggdemux"), loaded.m_spSourceFilter->GetFactory());
    ASSERT_EQ(1u, loaded.m_aTransformFilters.size());
    EXPECT_EQ(0, loaded.GetBitrateMonitor());
}

TEST_F(DShowZoneFiltersTest, AnUninstalledTransformFilterDropsOutWithItsName)
{
    // The first of two chosen filters is no longer installed.
    ZoneFiltersWrite(
        CDShowZoneFilters::GetKeyName(0, u"ogg"),
        {{u"TransformFilters", u"Gone;Flip"}, {u"Gone", u"@gst:no-such-element"}, {u"Flip", u"@gst:videoflip"}});
    {
        CDShowZoneFilters filters(u"ogg", 0);
        filters.Load();
        // Filters and names are parallel lists matched by index, so a skipped filter has to take
        // its name along. If Gone stayed at index 0, saving would pair it with the videoflip
        // moniker.
        ASSERT_EQ(1u, filters.m_aTransformFilters.size());
        ASSERT_EQ(1, filters.m_aTransformNames.GetCount());
        EXPECT_EQ(CWString(u"Flip"), filters.m_aTransformNames.GetAt(0));
        filters.Save();
    }
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(CDShowZoneFilters::GetKeyName(0, u"ogg"), key));
    EXPECT_EQ(CWString(u"Flip"), key.ReadString(u"TransformFilters"));
    EXPECT_EQ(CWString(u"@gst:videoflip"), key.ReadString(u"Flip")) << "the kept filter stays under its own name";
    // The old value was planted before loading. Its absence shows that Save also removes entries
    // that are no longer in the lists.
    EXPECT_EQ(-1, key.ValueExists(u"Gone"));
}

TEST_F(DShowZoneFiltersTest, WindowsMediaTypesKeepNoSourceFilter)
{
    ZoneFiltersWrite(CDShowZoneFilters::GetKeyName(0, u"WMV"), {{u"SourceFilter", u"@gst:oggdemux"}});
    CDShowZoneFilters filters(u"WMV", 0);
    filters.Load();
    EXPECT_EQ(nullptr, filters.m_spSourceFilter) << "compared without case";

    // Set by hand after loading, so the check below is about Save itself. It must leave the source
    // out and also get rid of the value planted at the start.
    filters.m_spSourceFilter = ParseMediaMonikerDisplayName(u"@gst:oggdemux");
    filters.Save();
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(CDShowZoneFilters::GetKeyName(0, u"WMV"), key));
    EXPECT_EQ(-1, key.ValueExists(u"SourceFilter"));
}
