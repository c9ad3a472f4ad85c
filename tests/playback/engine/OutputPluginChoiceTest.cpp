// Where a zone's sound goes, as the program reads it for the engine: the output plug-in of the
// zone's record, the shipped module's automatic sink left to the sound-server check, and the
// engine key's fixed output in place of the plug-in.

#include "playback/engine/OutputPluginChoice.h"

#include <gtest/gtest.h>

#include "playback/engine/PlaybackEngineFactory.h"
#include "support/HalvoraTest.h"
#include "system/folders/Folders.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr int kChoiceZone = 1;

class OutputPluginChoiceTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CSettingsKey plugins;
        ASSERT_TRUE(OpenSettingsKey(kOutputPluginsKey, plugins, kSettingsCreate));
        ASSERT_TRUE(plugins.WriteString(u"Path", GetModuleFolder()));
    }
    static void ChooseForZone(const CWString& strPath, int nIndex)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Player Core", key, kSettingsCreate));
        key.WriteString(u"Output Plugin Path", strPath, 0, kChoiceZone);
        key.WriteInt(u"Output Plugin Index", nIndex, 0, kChoiceZone);
    }
};

TEST_F(OutputPluginChoiceTest, TheZonesOutputPluginGivesTheEnginesElements)
{
    const CWString strShipped = GetDefaultOutputPluginPath();
    ASSERT_TRUE(strShipped.View().ends_with(u"/ZN Output")) << strShipped.ToUtf8();
    // Nothing chosen yet: the shipped module's plug-in 1, the automatic sink.
    EXPECT_EQ(u"autoaudiosink", ReadZoneOutputElements(kChoiceZone));
    EXPECT_NE(eEngineOutputElements, ReadPlaybackEngineSettings(kChoiceZone).eOutput);

    ChooseForZone(strShipped, 0);
    EXPECT_EQ(u"fakesink sync=true", ReadZoneOutputElements(kChoiceZone));
    const SPlaybackEngineSettings chosen = ReadPlaybackEngineSettings(kChoiceZone);
    EXPECT_EQ(eEngineOutputElements, chosen.eOutput);
    EXPECT_EQ(u"fakesink sync=true", chosen.strOutputElements);
    EXPECT_EQ(eEngineOutputElements, GetEngineOutputInUse(kChoiceZone));
    // Another zone keeps the default.
    EXPECT_EQ(u"autoaudiosink", ReadZoneOutputElements(kChoiceZone + 1));

    // A fixed output of the engine key takes the plug-in's place.
    {
        CSettingsKey engine;
        ASSERT_TRUE(OpenSettingsKey(kPlaybackEngineKeyName, engine, kSettingsCreate));
        engine.WriteString(u"Audio Output", u"fakesink-fast");
    }
    EXPECT_EQ(eEngineOutputNoneFast, ReadPlaybackEngineSettings(kChoiceZone).eOutput);
}

TEST_F(OutputPluginChoiceTest, ARecordThatNamesNoPlayablePluginLeavesItToTheAutomaticOutput)
{
    const struct {
        const char16_t* pszPath;
        int nIndex;
        const char* pszWhy;
    } kCases[] = {
        {u"", 0, "no module (no output plug-ins installed)"},
        {u"/nonexistent/ZN Output", 1, "a module that is not there"},
        {nullptr, 99, "an index past the module's plug-ins"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        ChooseForZone(c.pszPath ? CWString(c.pszPath) : GetDefaultOutputPluginPath(), c.nIndex);
        EXPECT_EQ(u"", ReadZoneOutputElements(kChoiceZone));
        const SPlaybackEngineSettings settings = ReadPlaybackEngineSettings(kChoiceZone);
        EXPECT_TRUE(settings.eOutput == eEngineOutputDesktop || settings.eOutput == eEngineOutputNone);
        EXPECT_EQ(u"", settings.strOutputElements);
    }
}

} // namespace
