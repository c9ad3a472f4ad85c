// The player module's pictures as the program takes them: a generated video's frames come in
// their order and colours while information item 42 says the file shows video; a sound file,
// or a stopped engine, has none.

#include "playback/engine/PlaybackEngineFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/window/UiThread.h"
#include "playback/engine/EngineWavTestSupport.h"
#include "support/HalvoraTest.h"
#include "support/MediaTestVideo.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr uint32_t kVideoTestGreen = 0x20D040;
constexpr uint32_t kVideoTestMagenta = 0xD020C0;

class CVideoTestSink final : public VXPlaybackEngineSink {
public:
    int nLastState = eEngineStopped;
    bool bPlayed = false;
    int nCompletes = 0;
    void OnEngineStateChange(VXPlaybackEngine*, int nState) override
    {
        nLastState = nState;
        bPlayed = bPlayed || nState == eEnginePlaying;
    }
    void OnEnginePlaybackComplete(VXPlaybackEngine*, int* pnOut) override
    {
        ++nCompletes;
        if (pnOut)
            *pnOut = 0;
    }
    void VXPlaybackEngine_PlaybackError(VXPlaybackEngine*, int, const CWString&) override {}
    void OnNewStream(VXPlaybackEngine*) override {}
    void OnEngineBuffering(VXPlaybackEngine*, int) override {}
    void OnEngineTVChannelChange(VXPlaybackEngine*, const CWString&) override {}
    void OnEngineInfoChange(VXPlaybackEngine*) override {}
};

// The picture's middle pixel as 0xRRGGBB.
uint32_t VideoTestMiddle(const SEngineVideoFrame& frame)
{
    const uint8_t* p = frame.pPixels + size_t(frame.nHeight / 2) * size_t(frame.nStride) + size_t(frame.nWidth / 2) * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

bool VideoTestNear(uint32_t nPixel, uint32_t nColour)
{
    for (int nShift : {0, 8, 16})
        if (std::abs(int(nPixel >> nShift & 0xFF) - int(nColour >> nShift & 0xFF)) > 24)
            return false;
    return true;
}

class CPlaybackEngineVideoTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPlaybackEngineKeyName, kSettingsCreate));
        // In real time, so the pictures come at their times.
        key.WriteString(u"Audio Output", u"fakesink");
        m_spEngine = CreateVXPlaybackEngine(nullptr, &m_sink);
        ASSERT_NE(m_spEngine, nullptr);
    }
    void TearDown() override
    {
        m_spEngine.reset();
        PumpEngineReports();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    CWString Text(const std::filesystem::path& path) const { return CWString::FromUtf8(path.string()); }
    bool ShowsVideo() const { return m_spEngine->GetInfo(eEngineInfoShowsVideo) == u"1"; }

    CVideoTestSink m_sink;
    std::unique_ptr<VXPlaybackEngine> m_spEngine;
};

TEST_F(CPlaybackEngineVideoTest, AVideosPicturesComeInTheirOrderAndColoursAndGoWhenItStops)
{
    const std::filesystem::path video = HomePath() / "colours.ogv";
    // Four seconds of each: the first picture the test sees is green even on a loaded machine.
    ASSERT_TRUE(WriteMediaTestColourVideo(video, {kVideoTestGreen, kVideoTestMagenta}, 40, 10, 64, 48));
    EXPECT_FALSE(ShowsVideo());
    EXPECT_EQ(m_spEngine->GetVideoFrame(), nullptr);

    ASSERT_EQ(1, m_spEngine->Play(Text(video), CWString()));
    std::shared_ptr<const SEngineVideoFrame> spFirst;
    ASSERT_TRUE(PumpEngineReportsUntil([&] { return (spFirst = m_spEngine->GetVideoFrame()) != nullptr; }))
        << "no picture came";
    EXPECT_TRUE(ShowsVideo());
    EXPECT_EQ(64, spFirst->nWidth);
    EXPECT_EQ(48, spFirst->nHeight);
    EXPECT_GE(spFirst->nStride, 64 * 4);
    EXPECT_TRUE(VideoTestNear(VideoTestMiddle(*spFirst), kVideoTestGreen)) << std::hex << VideoTestMiddle(*spFirst);
    // A file of pictures alone plays: its first picture counts as its start.
    EXPECT_TRUE(PumpEngineReportsUntil([&] { return m_sink.bPlayed; }));

    std::shared_ptr<const SEngineVideoFrame> spLater;
    ASSERT_TRUE(PumpEngineReportsUntil([&] {
        spLater = m_spEngine->GetVideoFrame();
        return spLater && VideoTestNear(VideoTestMiddle(*spLater), kVideoTestMagenta);
    })) << "the second colour never came";
    EXPECT_GT(spLater->nSerial, spFirst->nSerial);

    m_spEngine->Stop(0);
    EXPECT_FALSE(ShowsVideo());
    EXPECT_EQ(m_spEngine->GetVideoFrame(), nullptr);
    // A picture held stays readable after the stop, and after the engine has gone.
    m_spEngine.reset();
    PumpEngineReports();
    EXPECT_TRUE(VideoTestNear(VideoTestMiddle(*spFirst), kVideoTestGreen));
}

TEST_F(CPlaybackEngineVideoTest, ASoundFileShowsNoPictures)
{
    const std::filesystem::path sound = HomePath() / "tone.wav";
    WriteEngineWav(sound, EngineTone(22050, 440));
    ASSERT_EQ(1, m_spEngine->Play(Text(sound), CWString()));
    ASSERT_TRUE(PumpEngineReportsUntil([&] {
        EXPECT_FALSE(ShowsVideo());
        EXPECT_EQ(m_spEngine->GetVideoFrame(), nullptr);
        return m_sink.nCompletes > 0;
    }));
    // State changes are posted, the completion is told at once: a short file can complete
    // before its Playing report is pumped.
    EXPECT_TRUE(PumpEngineReportsUntil([&] { return m_sink.bPlayed; }));
}

} // namespace
