// The television's pseudo-files: the items an action carries, the player id that replaces an
// object address (a forged id reaches no tuner), and the last played channel taken from the
// tuner that is watching.

#include "media/tv/TVPseudoFiles.h"

#include "library/storage/MediaFile.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "media/tv/TVTestSupport.h"

namespace {

// Offers two DVB-T devices and no analog one, so a manager built on it has two players and a
// lookup that always took the first would be noticed.
class CTwoWatchableTuners final : public ITunerEnumerator {
public:
    std::vector<STunerDevice> EnumerateDigital() override
    {
        return {{u"First Tuner", u"simulated/dvb/adapter0/frontend0", true, u"/nowhere.ts", eInputDVBT},
                {u"Second Tuner", u"simulated/dvb/adapter1/frontend0", true, u"/nowhere.ts", eInputDVBT}};
    }
    std::vector<STunerDevice> EnumerateAnalog() override { return {}; }
};

class TVPseudoFilesTest : public CTVLibraryTest {
protected:
    void SetUp() override
    {
        CTVLibraryTest::SetUp();
        // Set after the base fixture is ready and before a test builds its manager, so that the
        // players get scripted controls.
        SetTVControlFactory(MakeScriptedControl);
    }
    void TearDown() override
    {
        // Undone in reverse order, so the factory does not carry over into a later test.
        SetTVControlFactory(nullptr);
        CTVLibraryTest::TearDown();
    }
};

TEST_F(TVPseudoFilesTest, ActionsNameTheirPlayerByAnIdThatTheManagerChecks)
{
    CTVDeviceManager manager(std::make_unique<CTwoWatchableTuners>());
    manager.CreateTVControlForAllDevices(false);
    ASSERT_EQ(manager.GetPlayers().size(), 2u);
    CTVPlayer* pSecond = manager.GetPlayers()[1].get();

    CFileName file;
    // Packing and parsing again shows that the action and the player survive as plain text, which
    // an object pointer could not safely do.
    file.ParsePackedName(MakeTVActionFile(kTVActionFile, u"options", pSecond).GetPackedName());
    EXPECT_EQ(file.GetItem(kTVActionItem), u"options");
    EXPECT_EQ(GetTVPseudoFilePlayer(manager, file), pSecond);
    EXPECT_EQ(file.GetPath(), u"ignore.tvlb");

    // Only two players exist, so moving the second one's id up by 1000 should match neither.
    file.SetItemInt(kTVPlayerItem, pSecond->GetId() + 1000);
    EXPECT_EQ(GetTVPseudoFilePlayer(manager, file), nullptr) << "an id of no player reaches none";
    file.SetItem(kTVPlayerItem, u"0x7ffd1234");
    EXPECT_EQ(GetTVPseudoFilePlayer(manager, file), nullptr) << "nor does an address";
    EXPECT_EQ(GetTVPseudoFilePlayer(manager, MakeTVActionFile(kTVScanFile, u"scan", nullptr)), nullptr);

    ASSERT_TRUE(AddTVChannel(u"DTV 8 (8-1)", u"Eight", u"DVB-T"));
    CMediaFile* pEight = FindTVChannelRecord(u"DTV 8 (8-1)", u"DVB-T");
    // The path joins channel name and input type, while the channel item joins name and title with
    // a bar.
    const CFileName channel = MakeTVChannelFile(pEight, pSecond);
    EXPECT_EQ(channel.GetPath(), u"TV Channel DTV 8 (8-1) (DVB-T).tvlb");
    EXPECT_EQ(channel.GetItem(kTVChannelItem), u"DTV 8 (8-1)|Eight");
    EXPECT_EQ(channel.GetItem(kTVInputTypeItem), u"DVB-T");
}

TEST_F(TVPseudoFilesTest, TheLastPlayedChannelComesFromTheWatchingTuner)
{
    CTVDeviceManager manager(std::make_unique<CTwoWatchableTuners>());
    EXPECT_EQ(GetLastPlayedChannel(manager), u"") << "an idle tuner has played nothing";
    ASSERT_TRUE(AddTVChannel(u"DTV 8 (8-1)", u"Eight", u"DVB-T"));
    // The second tuner is the one watching, so the answer cannot come from simply asking the
    // first. CreateTVControlForAllDevices is not called here, so Watch has to succeed without it.
    ASSERT_TRUE(manager.GetPlayers()[1]->Watch(FindTVChannelRecord(u"DTV 8 (8-1)", u"DVB-T")->GetKey()));
    EXPECT_EQ(GetLastPlayedChannel(manager), u"DTV 8 (8-1)|Eight");
    EXPECT_EQ(manager.GetPlayers()[1]->GetStatus().nState, eTVWatching) << "asking kept its control";
}

} // namespace
