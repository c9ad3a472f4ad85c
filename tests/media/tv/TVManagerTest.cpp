// The TV manager over a simulated tuner with a scripted control: the tuners found, the wake
// delay of the next recording, and the recording manager's pass that starts a due recording
// and stops it when its action ends.

#include "media/tv/TVManager.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/ProgramActions.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVTestSupport.h"

namespace {

class CNoTuners final : public ITunerEnumerator {
public:
    std::vector<STunerDevice> EnumerateDigital() override
    {
        ++m_nAsked;
        return {};
    }
    std::vector<STunerDevice> EnumerateAnalog() override { return {}; }
    int m_nAsked = 0;
};

class TVManagerTest : public CTVLibraryTest {
protected:
    void SetUp() override
    {
        CTVLibraryTest::SetUp();
        SetTVControlFactory(MakeScriptedControl);
        SetLocalNow(2026, 12, 17, 19, 58, 0);
        ASSERT_TRUE(AddTVChannel(u"DTV 7 (7-1)", u"Seven", u"DVB-T"));
        m_pChannel = FindTVChannelRecord(u"DTV 7 (7-1)", u"DVB-T");
    }
    void TearDown() override
    {
        SetTVControlFactory(nullptr);
        CTVLibraryTest::TearDown();
    }

    CMediaFile* m_pChannel = nullptr;
};

TEST_F(TVManagerTest, WithoutTunersNothingServesAndEveryCallLooksAgain)
{
    auto spEnumerator = std::make_unique<CNoTuners>();
    CNoTuners* pEnumerator = spEnumerator.get();
    CTVDeviceManager manager(std::move(spEnumerator));
    EXPECT_EQ(manager.FindTVPlayer(-1, -1, CWString(), CWString(), -1), nullptr);
    EXPECT_EQ(manager.GetTVPlayer(0), nullptr);
    EXPECT_EQ(pEnumerator->m_nAsked, 2);
    EXPECT_EQ(manager.GetMillisecondsToNextWake(), -1);
    EXPECT_FALSE(manager.PlayTVChannel(m_pChannel));
}

TEST_F(TVManagerTest, TheDueRecordingStartsOnTheTunerAndStopsAtItsEnd)
{
    CTVDeviceManager manager(std::make_unique<CSimulatedTunerEnumerator>(u"/nowhere.ts"));
    ASSERT_TRUE(AddTVProgram(m_pChannel->GetKey(), 1800, u"News", u"", nullptr, Local(2026, 12, 17, 20, 0)));
    CMediaFile* pNews = GetHVDB()->GetFileMap()->FindFileByFilename(
        GetTVProgramFileName(m_pChannel->GetKey(), Local(2026, 12, 17, 20, 0)), 0xFFFFFFFF);
    ASSERT_EQ(RecordTVProgram(manager.GetRecordingDatabase(), pNews, nullptr), 1);
    // 20:00 less the 30 s before it, less 30 s to wake early, two minutes ahead.
    EXPECT_EQ(manager.GetMillisecondsToNextWake(), 60000);

    manager.GetRecordingManager().Process();
    ASSERT_EQ(manager.GetPlayers().size(), 1u);
    CTVPlayer& player = *manager.GetPlayers()[0];
    EXPECT_EQ(player.GetStatus().nState, eTVIdle) << "not due yet";
    SetLocalNow(2026, 12, 17, 19, 59, 40);
    manager.GetRecordingDatabase().MarkActionsStale();
    manager.GetRecordingManager().Process();
    EXPECT_EQ(player.GetStatus().nState, eTVRecording);
    EXPECT_TRUE(manager.IsRecording());
    EXPECT_EQ(g_pLastControl->m_strChannel, u"DTV 7 (7-1)|Seven");
    SetLocalNow(2026, 12, 17, 20, 30, 31);
    manager.GetRecordingManager().Process();
    EXPECT_EQ(player.GetStatus().nState, eTVIdle) << "the action ended 30 s after the programme";
    EXPECT_FALSE(manager.IsRecording());
}

} // namespace
