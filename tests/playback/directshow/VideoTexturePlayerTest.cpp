/*
 * Plays small generated videos through a video texture player and checks what reaches the holder,
 * which stands in for the 3D engine. Frames are counted on the streaming thread under the holder's
 * lock, while the test thread dispatches window messages and polls the counters. The holder owns
 * the player, so the error path can delete the player from inside the holder's own ReleaseVideo.
 */
#include "playback/directshow/VideoTexturePlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/window/Message.h"
#include "support/HalvoraTest.h"
#include "support/MediaTestVideo.h"
#include "system/settings/SettingsKey.h"

namespace {

// The 3D engine's side: a texture of the video's size that frames are copied into. Texture
// calls come from the streaming thread, so everything is under the lock.
class CTexturePlayerHolder : public IVideoTextureHolder {
public:
    bool CreateVideoTexture(int nWidth, int nHeight) override
    {
        std::lock_guard lock(m_mutex);
        m_aCreated.emplace_back(nWidth, nHeight);
        m_bTexture = true;
        return true;
    }
    bool HasVideoTexture() const override
    {
        std::lock_guard lock(m_mutex);
        return m_bTexture;
    }
    void ReleaseVideoTexture() override
    {
        std::lock_guard lock(m_mutex);
        m_bTexture = false;
    }
    bool CopyVideoFrame(const SMediaVideoFrame& frame) override
    {
        std::lock_guard lock(m_mutex);
        ++m_nFrames;
        // Once false, this stays false: one frame of another size, or one that comes before a
        // texture was created, is enough. The empty check has to stand before back().
        m_bFramesFit = m_bFramesFit && !m_aCreated.empty() && frame.nWidth == m_aCreated.back().first &&
                       frame.nHeight == m_aCreated.back().second;
        return true;
    }
    void ReleaseVideo() override
    {
        // The lock is not held here, because ReleaseVideoTexture takes the same mutex, which is
        // not recursive.
        ++m_nReleased;
        m_spPlayer.reset();
        ReleaseVideoTexture();
    }

    int Frames() const
    {
        std::lock_guard lock(m_mutex);
        return m_nFrames;
    }

    mutable std::mutex m_mutex;
    std::vector<std::pair<int, int>> m_aCreated;
    bool m_bTexture = false;
    int m_nFrames = 0;
    bool m_bFramesFit = true;
    int m_nReleased = 0; // UI thread
    // Declared last, so it is destroyed before the mutex and the counters that its streaming
    // thread uses.
    std::unique_ptr<CVideoTexturePlayer> m_spPlayer;
};

// Dispatches the UI thread's messages until the condition holds or the wait runs out.
bool TexturePlayerPumpUntil(const std::function<bool()>& fnDone)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fnDone()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The queue is emptied before the condition is tested again, so a state that lasts for one
        // message can be missed.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

class VideoTexturePlayerTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        // The player goes first; the messages it left queued are then dispatched while the holder
        // still exists.
        m_holder.m_spPlayer.reset();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }

    CWString MakeVideo(int nWidth, int nHeight, int nFrames)
    {
        const auto path = HomePath() / "texture.ogg";
        EXPECT_TRUE(WriteMediaTestVideo(path, nWidth, nHeight, nFrames));
        return CWString::FromUtf8(path.string());
    }

    CTexturePlayerHolder m_holder;
};

TEST_F(VideoTexturePlayerTest, ThreadGeneratedVideoDeliversFramesOfItsSizeAndLoops)
{
    // At six frames a pass, the thirteenth frame that the wait asks for belongs to the third pass.
    constexpr int kFrames = 6;
    m_holder.m_spPlayer = std::make_unique<CVideoTexturePlayer>(&m_holder, MakeVideo(80, 44, kFrames));
    ASSERT_TRUE(m_holder.m_spPlayer->IsPlaying());
    EXPECT_EQ(CWString(u"Video Mixing Renderer 9"), m_holder.m_spPlayer->GetGraph().GetVideoRenderer());

    // More frames than the file holds: it started again at its end.
    ASSERT_TRUE(TexturePlayerPumpUntil([&] { return m_holder.Frames() > 2 * kFrames; }));
    // Held to the end of the test, so the fields are read directly: Frames() would lock the same
    // mutex again.
    std::lock_guard lock(m_holder.m_mutex);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{80, 44}}), m_holder.m_aCreated) << "one texture, the video's size";
    EXPECT_TRUE(m_holder.m_bFramesFit);
    EXPECT_EQ(0, m_holder.m_nReleased);
}

TEST_F(VideoTexturePlayerTest, ThreadAGraphEndingInErrorDropsTheVideoFromItsOwnHandler)
{
    m_holder.m_spPlayer = std::make_unique<CVideoTexturePlayer>(&m_holder, MakeVideo(32, 32, 300));
    ASSERT_TRUE(m_holder.m_spPlayer->IsPlaying());
    ASSERT_TRUE(TexturePlayerPumpUntil([&] { return m_holder.Frames() > 0; }));
    // A completion that carries a failure code, posted while most of the 300 frames are still to
    // come.
    m_holder.m_spPlayer->GetGraph().GetGraph()->PostEvent({EC_COMPLETE, E_FAIL, 0});

    ASSERT_TRUE(TexturePlayerPumpUntil([&] { return m_holder.m_nReleased > 0; }));
    EXPECT_EQ(nullptr, m_holder.m_spPlayer);
    EXPECT_FALSE(m_holder.HasVideoTexture());
    // No frame reaches the deleted player afterwards.
    const int nFrames = m_holder.Frames();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // The condition is the time limit itself, so the result is of no interest; messages are still
    // dispatched meanwhile.
    TexturePlayerPumpUntil([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_EQ(nFrames, m_holder.Frames());
}

TEST_F(VideoTexturePlayerTest, AFileThatDoesNotRenderShowsNothing)
{
    const auto path = HomePath() / "broken.ogg";
    std::ofstream(path) << "no video here";
    // This player is a local one, not the holder's, and is gone before TearDown runs.
    CVideoTexturePlayer player(&m_holder, CWString::FromUtf8(path.string()));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(player.GetGraph().IsReady());
    EXPECT_EQ(0, m_holder.Frames());
    EXPECT_TRUE(m_holder.m_aCreated.empty());
}
