/*
 * Checks the helper that addresses settings by number. A table gives each id a value name and
 * defaults, and the values are stored under those names in the preferences key. A read prefers the
 * stored value, then one from the product definition hook, then the table's default. The shell
 * integration id is the exception: its value comes from a hook that asks the shell. Hooks are
 * shared by all helpers, so the fixture removes them after a test.
 */
#include "system/settings/SettingsHelper.h"

#include <gtest/gtest.h>

#include <set>

#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsTestSupport.h"

namespace {

class SettingsHelperTest : public CSettingsTest {
protected:
    void TearDown() override
    {
        // The hooks hold references to locals of a test body that has ended by now, so they must
        // be gone before another helper can call them.
        ResetSettingsHelperHooks();
        CSettingsTest::TearDown();
    }
};

TEST_F(SettingsHelperTest, TheTableGivesNamesAndDefaults)
{
    struct SCase {
        int nId;
        const char16_t* pszName;
        int nDefault;
        const char16_t* pszText;
    };
    // Ids 66 and -1 lie outside the table and give an empty name, 0 and an empty text instead of
    // failing.
    const SCase kCases[] = {
        {0, u"Startup - Check For New Version", 0, u"(1:1)(1:1)"},
        {2, u"General - Make Default Music Player", 1, u""},
        {4, u"Rovuvu - Always On Top", 0, u""},
        {16, u"Startup - Set Volume", 0, u"(1:0)(2:80)"},
        {17, u"Library Server Conversion - Encoder", 3, u""},
        {23, u"General - Jump On Play Mode Video", 3, u""},
        {42, u"View - Auto Size Truncate Long Values", 1, u""},
        {51, u"Ripping - Complete Sound File", 0, u"chord.wav"},
        {52, u"Burning - Complete Sound File", 0, u"chord.wav"},
        {56, u"Burning - Writer Name", 0, u""},
        {65, u"DVDRip - Player Region Code", 1, u""},
        {66, u"", 0, u""},
        {-1, u"", 0, u""},
    };
    CSettingsHelper helper;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nId);
        EXPECT_EQ(c.pszName, CSettingsHelper::GetName(c.nId).View());
        EXPECT_EQ(c.nDefault, helper.GetDefaultInt(c.nId));
        EXPECT_EQ(c.nDefault, helper.GetInt(c.nId)) << "nothing is stored yet";
        EXPECT_EQ(c.pszText, helper.GetString(c.nId).View());
    }
    // This default depends on the user's folders, so it is compared with the folder function and
    // not with a literal in the table above.
    EXPECT_EQ(GetMyMusicFolder(), helper.GetDefaultString(1));
}

TEST_F(SettingsHelperTest, EveryIdInTheTableHasItsOwnName)
{
    std::set<std::u16string> names;
    for (int nId = 0; nId < CSettingsHelper::kCount; ++nId) {
        const CWString strName = CSettingsHelper::GetName(nId);
        EXPECT_FALSE(strName.IsEmpty()) << nId;
        // The insert reports false for a repeated name. Two ids sharing one name would overwrite
        // each other's stored value.
        EXPECT_TRUE(names.insert(std::u16string(strName.View())).second) << nId;
    }
}

TEST_F(SettingsHelperTest, StoredValuesWinAndGoUnderTheirNames)
{
    CSettingsHelper helper;
    EXPECT_TRUE(helper.Set(45, 0));
    EXPECT_TRUE(helper.SetString(56, u"Writer A"));
    EXPECT_FALSE(helper.Set(66, 1)) << "ids outside the table are never stored";
    EXPECT_EQ(0, helper.GetById(45));
    EXPECT_EQ(u"Writer A", helper.GetString(56).View());
    EXPECT_EQ(9, helper.GetById(70, 9)) << "outside the table the caller's default counts";
    // Id 49 has the table default 1, so the caller's 9 is ignored; id 70 has no table entry and
    // gets its 9.
    EXPECT_EQ(1, helper.GetById(49, 9)) << "inside it the table's";

    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(kPreferencesKeyName, key));
    // The default passed here is 1, so reading 0 proves that id 45 was stored under this name.
    EXPECT_EQ(0, key.ReadInt(u"Ripping - Auto Rip Mode", 1));
}

TEST_F(SettingsHelperTest, TheProductDefinitionReplacesDefaults)
{
    std::vector<CWString> aAsked;
    SSettingsHelperHooks hooks;
    // The hook is asked with a path that ends in the setting's name. Its result tells whether a
    // value exists, and numbers arrive as text, so "2" has to be converted for GetInt.
    hooks.fnProductValue = [&](const CWString& strPath, CWString& strValue) {
        aAsked.push_back(strPath);
        if (strPath == u"/*/DefaultSettings/Burning - ISO Version") {
            strValue = u"2";
            return true;
        }
        if (strPath == u"/*/DefaultSettings/Ripping - Complete Sound File") {
            strValue = u"done.wav";
            return true;
        }
        return false;
    };
    InstallSettingsHelperHooks(hooks);

    CSettingsHelper helper;
    EXPECT_EQ(2, helper.GetInt(54));
    EXPECT_EQ(u"done.wav", helper.GetString(51).View());
    EXPECT_EQ(1, helper.GetInt(57)) << "without a product value the table's default stays";
    ASSERT_TRUE(helper.Set(54, 0));
    EXPECT_EQ(0, helper.GetInt(54)) << "a stored value still wins";
}

TEST_F(SettingsHelperTest, ShellIntegrationFollowsTheShellHooks)
{
    bool bInstalled = false;
    std::vector<bool> aCalls;
    SSettingsHelperHooks hooks;
    // The lambda refers to bInstalled, so the change below shows at the next read only if the
    // helper asks the hook each time and keeps no copy.
    hooks.fnIsShellHandlerInstalled = [&] { return bInstalled; };
    hooks.fnSetShellIntegration = [&](bool bEnable) { aCalls.push_back(bEnable); };
    InstallSettingsHelperHooks(hooks);

    CSettingsHelper helper;
    EXPECT_EQ(0, helper.GetInt(CSettingsHelper::kShellIntegrationId));
    bInstalled = true;
    EXPECT_EQ(1, helper.GetInt(CSettingsHelper::kShellIntegrationId));

    // Writing 0 and then 1 gives the calls false and true; a call caused by id 8 would appear as a
    // third element.
    ASSERT_TRUE(helper.Set(CSettingsHelper::kShellIntegrationId, 0));
    ASSERT_TRUE(helper.Set(CSettingsHelper::kShellIntegrationId, 1));
    ASSERT_TRUE(helper.Set(8, 0));
    EXPECT_EQ((std::vector<bool>{false, true}), aCalls) << "only id 7 calls the shell";
}

TEST_F(SettingsHelperTest, TheGlobalHelperUsesThePreferencesKey)
{
    // Unlike the local helpers in the tests above, which work straight away, the global helper
    // depends on OpenPreferencesKey for its storage.
    EXPECT_EQ(1, GetSettingsHelper().GetById(13)) << "defaults before the key is open";
    EXPECT_FALSE(GetSettingsHelper().Set(13, 0)) << "writes are ignored before the key is open";

    ASSERT_TRUE(OpenPreferencesKey());
    EXPECT_TRUE(GetSettingsHelper().Set(13, 0));
    // Reading through the global key itself, with a default of 1, shows that the helper wrote to
    // that very key.
    EXPECT_EQ(0, g_PreferencesKey.ReadInt(u"Startup - Show Splash Screen", 1));
    ClosePreferencesKey();

    CSettingsHelper reopened;
    EXPECT_EQ(0, reopened.GetInt(13)) << "closing the preferences key saved the value";
}

} // namespace
