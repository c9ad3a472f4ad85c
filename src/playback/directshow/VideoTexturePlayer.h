#pragma once
// CVideoTexturePlayer: plays a video file silently into a texture of a 3D scene object, and
// loops it. It builds a media graph with a frame renderer (the renderless video renderer),
// creates the holder's texture at the video's size when the first frame (or a new size)
// arrives, and copies every frame into it. At the end of the file it rewinds; when the file
// cannot rewind, or the graph ended with an error, the holder drops the video.
//
// IVideoTextureHolder is the seam to the 3D engine, which owns the player through it and
// draws the texture.
// Thread: construction, destruction and the graph's events on the UI thread; the frames
// arrive on GStreamer's streaming thread, so the holder's texture calls come from there.

#include <memory>

#include "core/WString.h"
#include "platform/media/MediaGraph.h"
#include "playback/directshow/DShowFilterGraph.h"

class IVideoTextureHolder {
public:
    virtual ~IVideoTextureHolder() = default;
    // Makes the texture frames go to: a render target of the size, one level, A8R8G8B8.
    // False when it cannot. Streaming thread.
    virtual bool CreateVideoTexture(int nWidth, int nHeight) = 0;
    virtual bool HasVideoTexture() const = 0;
    virtual void ReleaseVideoTexture() = 0;
    // Copies a frame (the whole video size) into the texture; false when the copy fails.
    // Streaming thread.
    virtual bool CopyVideoFrame(const SMediaVideoFrame& frame) = 0;
    // Drops the video: deletes the player and its texture. UI thread.
    virtual void ReleaseVideo() = 0;
};

class CVideoTexturePlayer : public IMediaFrameSink, public CDShowGraphEventSink {
public:
    // Builds and starts the graph; a file that does not render leaves a player that shows
    // nothing.
    CVideoTexturePlayer(IVideoTextureHolder* pTexture, const CWString& strFile);
    ~CVideoTexturePlayer() override;
    CVideoTexturePlayer(const CVideoTexturePlayer&) = delete;
    CVideoTexturePlayer& operator=(const CVideoTexturePlayer&) = delete;

    bool IsPlaying() const { return m_bStarted; }
    CDShowFilterGraph& GetGraph() { return m_graph; }

    void OnVideoFrame(const SMediaVideoFrame& frame) override;
    void OnGraphEnded(HRESULT hrResult) override;

private:
    // The texture for a new video size; false (and no texture) when it cannot be made.
    bool InitializeDevice(int nWidth, int nHeight);
    HRESULT PresentImage(const SMediaVideoFrame& frame);

    IVideoTextureHolder* m_pTexture;
    CDShowFilterGraph m_graph;
    bool m_bStarted = false;
    // The video size of the last allocation; streaming thread only.
    int m_nVideoWidth = 0;
    int m_nVideoHeight = 0;
};
