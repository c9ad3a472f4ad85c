// Remote-control mappings and the translation of button codes: codes holding the separators
// survive a save and a load, stored defaults are not doubled, and the anti-repeat, hold, volume,
// modal-box and learning rules decide what is posted.

#include "automation/plugins/RemoteMappings.h"

#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

// Checks that mappings keep their codes through the settings, and that a translator posts, drops
// or learns a button code by its rules. The storage tests save a list and compare what is loaded,
// parsed or built as defaults. The translator tests hand TakeCommand a code and the milliseconds
// since the last one, so no real clock is involved. A translator remembers earlier calls, so the
// order of calls within a test matters.
class RemoteMappingsTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }
    static CRemoteCommandTranslator MakeTranslator(int nAntiRepeat, bool* pbModal = nullptr)
    {
        CRemoteCommandTranslator::SServices services;
        services.fnMatchCode = [](const CWString& strMapped, const CWString& strCode) { return strMapped == strCode; };
        // A null pointer means no modal box. The flag is read anew at each call, so it must
        // outlive the translator.
        services.fnIsModalPopupShowing = [pbModal] { return pbModal && *pbModal; };
        services.fnReadAntiRepeat = [nAntiRepeat] { return nAntiRepeat; };
        CRemoteCommandTranslator translator(services);
        translator.SetMappings({{10000, 0, u"PLAY"}, {kRemoteVolumeUp, 1, u"VOL+"}, {kRemotePressKey, 0x31, u"1"}});
        return translator;
    }
    static bool Posts(CRemoteCommandTranslator& translator, const char16_t* pszCode, int nElapsed)
    {
        return translator.TakeCommand(pszCode, nElapsed).eAction == SRemoteDecision::EAction::Post;
    }
};

TEST_F(RemoteMappingsTest, CodesWithSeparatorsSurviveSavingAndLoading)
{
    const std::vector<RemoteMapping> aMappings = {
        {10000, 0, u"a,b"}, {10002, 0, u"x|y"}, {10017, 0, u"back\\slash"}, {10003, 0, u"-1"}, {22001, 8, u"0x1F"},
    };
    ASSERT_TRUE(SaveMappings(aMappings, CWString(kCurrentMappingSetting)));
    std::vector<RemoteMapping> aLoaded = LoadMappings();
    // Loading adds defaults behind the stored mappings, so the list may be longer; only its first
    // five entries are compared.
    ASSERT_GE(aLoaded.size(), aMappings.size());
    aLoaded.resize(aMappings.size());
    EXPECT_EQ(aMappings, aLoaded);
    // A middle field that is not a number reads as 0, while -1 in the last field stays the text of
    // a code.
    const std::vector<RemoteMapping> aPlain = ParseMappings(u"10000,0,ABC|10002,x,-1");
    EXPECT_EQ((std::vector<RemoteMapping>{{10000, 0, u"ABC"}, {10002, 0, u"-1"}}), aPlain);
}

TEST_F(RemoteMappingsTest, AStoredMappingIsNotDoubledByTheDefaults)
{
    ASSERT_TRUE(SaveMappings({{10000, 0, u"PLAY"}}, CWString(kCurrentMappingSetting)));
    const std::vector<RemoteMapping> aLoaded = LoadMappings();
    std::vector<RemoteMapping> aBase;
    BuildDefaultMappings(aBase, false);
    // The stored PLAY takes the place of the default for command 10000; if both stayed, the loaded
    // list would be one longer.
    EXPECT_EQ(aBase.size(), aLoaded.size());
    EXPECT_EQ((RemoteMapping{10000, 0, u"PLAY"}), aLoaded[0]);
    std::vector<RemoteMapping> aFull;
    BuildDefaultMappings(aFull, true);
    EXPECT_EQ(aBase.size() + 5, aFull.size());
}

TEST_F(RemoteMappingsTest, RepeatsPassOnlyWhenHeldWithTheBuiltInTime)
{
    CRemoteCommandTranslator builtIn = MakeTranslator(-1);
    EXPECT_TRUE(Posts(builtIn, u"PLAY", 1000));
    // Repeats 100 ms apart: the hold passes 250 ms after the third.
    const bool kExpected[] = {false, false, false, true, true};
    for (bool bExpected : kExpected)
        EXPECT_EQ(bExpected, Posts(builtIn, u"PLAY", 100));
    EXPECT_TRUE(Posts(builtIn, u"1", 50)) << "another button is never a repeat";
    EXPECT_FALSE(Posts(builtIn, u"1", 50)) << "digits repeat only when held";

    CRemoteCommandTranslator stored = MakeTranslator(300);
    EXPECT_TRUE(Posts(stored, u"PLAY", 1000));
    // Ten gaps of 100 ms add up to 1000 ms, yet none posts: a stored time of 300 is held against
    // each gap alone, so only the 400 ms gap below gets through.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(Posts(stored, u"PLAY", 100)) << i;
    EXPECT_TRUE(Posts(stored, u"PLAY", 400));
}

TEST_F(RemoteMappingsTest, HeldVolumeStepsGrowAndAModalBoxLetsOnlyKeysThrough)
{
    CRemoteCommandTranslator translator = MakeTranslator(-1);
    std::vector<int> anParameters;
    (void)translator.TakeCommand(u"VOL+", 1000);
    for (int nRepeat = 1; nRepeat <= 45; ++nRepeat)
        anParameters.push_back(translator.TakeCommand(u"VOL+", 10).nParameter);
    // Index 9 is the tenth repeat, since the first press was not kept. The step is 1 there, 2 at
    // the 15th, 6 at the 25th and 11 at the 45th.
    EXPECT_EQ(1, anParameters[9]);
    EXPECT_EQ(2, anParameters[14]);
    EXPECT_EQ(6, anParameters[24]);
    EXPECT_EQ(11, anParameters[44]);

    bool bModal = true;
    CRemoteCommandTranslator modal = MakeTranslator(-1, &bModal);
    EXPECT_FALSE(Posts(modal, u"PLAY", 1000));
    EXPECT_TRUE(Posts(modal, u"1", 1000));
}

TEST_F(RemoteMappingsTest, LearningPostsNothingAndNoCodeMatchesWithoutARunningPlugin)
{
    CRemoteCommandTranslator translator = MakeTranslator(-1);
    translator.SetLearning(true);
    EXPECT_EQ(SRemoteDecision::EAction::Learned, translator.TakeCommand(u"PLAY", 1000).eAction);
    EXPECT_EQ(SRemoteDecision::EAction::None, translator.TakeCommand(u"PLAY", 100).eAction);

    // With no match function set, even a code equal to the mapped text finds nothing; the 1000 ms
    // gap rules out the anti-repeat as the cause.
    CRemoteCommandTranslator::SServices none;
    none.fnReadAntiRepeat = [] { return -1; };
    CRemoteCommandTranslator idle(none);
    idle.SetMappings({{10000, 0, u"PLAY"}});
    EXPECT_EQ(SRemoteDecision::EAction::None, idle.TakeCommand(u"PLAY", 1000).eAction);
}

} // namespace
