#pragma once
// CDShowTexturePlayer: plays a video file into a texture object, silently and in a loop,
// through the video texture player of the playback layer: each new frame is copied into the
// texture's picture, which the drawing thread uploads at its next draw. A file that cannot go
// round again, or that ends in an error, drops the video (the texture is released). Deleting
// the player stops the graph; no frame arrives afterwards.
// Thread: made and deleted on the drawing thread; frames arrive on GStreamer's streaming
// thread.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "core/WString.h"
#include "playback/directshow/VideoTexturePlayer.h"

class CDXCore;
class CDXTextureObject;

class CDShowTexturePlayer final : public IVideoTextureHolder {
public:
    // Renders and runs the file at once.
    CDShowTexturePlayer(CDXCore* pEngine, CDXTextureObject* pTexture, const CWString& strFile);
    ~CDShowTexturePlayer() override;
    CDShowTexturePlayer(const CDShowTexturePlayer&) = delete;
    CDShowTexturePlayer& operator=(const CDShowTexturePlayer&) = delete;

    // False when the file did not render; the log says so.
    bool IsPlaying() const { return m_spPlayer->IsPlaying(); }
    // Waits up to the time-out until that many frames reached the texture; false when fewer
    // did.
    bool WaitForFrames(int nFrames, DWORD dwTimeoutMs);

    bool CreateVideoTexture(int nWidth, int nHeight) override;
    bool HasVideoTexture() const override { return m_bHasTexture; }
    void ReleaseVideoTexture() override { m_bHasTexture = false; }
    bool CopyVideoFrame(const SMediaVideoFrame& frame) override;
    void ReleaseVideo() override;

private:
    CDXTextureObject* m_pTexture;
    // Streaming thread only, once playing.
    bool m_bHasTexture = false;
    // The frame's rows without their padding.
    std::vector<uint32_t> m_anFrame;
    std::mutex m_countLock;
    std::condition_variable m_frameCopied;
    int m_nFrames = 0;
    // Last: it stops before the rest goes.
    std::unique_ptr<CVideoTexturePlayer> m_spPlayer;
};

// The scene objects know the player that owns their video texture by this name.
using CVideoTextureHolder = CDShowTexturePlayer;
