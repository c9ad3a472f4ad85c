#pragma once
// CPlayerVideoOutput: playbin's video sink, an appsink that takes each decoded picture as
// 32-bit BGRx and keeps the newest for the program, which draws it (the module has no windows).
// A picture handed out holds its GStreamer sample until its last holder lets it go.
// For .cpp files only: this header pulls in <gst/gst.h>.
// Thread: MakeSink, SetPaced and Clear on the UI thread; pictures arrive on the streaming
// thread; GetFrame from any thread (the newest picture is under a lock).

// Our Windows names first: GLib's TRUE and FALSE macros would spoil their definitions.
#include "system/modules/IPlaybackEngine.h"

#include "platform/media/GstHandles.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class CPlayerVideoOutput {
public:
    // fnPicture runs on the streaming thread after each picture is kept.
    explicit CPlayerVideoOutput(std::function<void()> fnPicture) : m_fnPicture(std::move(fnPicture)) {}
    CPlayerVideoOutput(const CPlayerVideoOutput&) = delete;
    CPlayerVideoOutput& operator=(const CPlayerVideoOutput&) = delete;

    // The sink for playbin's "video-sink", floating; null when an element is missing.
    GstElement* MakeSink();
    // A paced sink shows each picture at its time; an unpaced one takes them as fast as they
    // decode (the outputs that keep no time).
    void SetPaced(bool bPaced);
    std::shared_ptr<const SEngineVideoFrame> GetFrame() const;
    // Forgets the newest picture: the next file starts with none.
    void Clear();
    // Keeps the sample's picture as the newest (streaming thread); takes the reference.
    void Take(GstSample* pSample);

private:
    std::function<void()> m_fnPicture;
    GstElement* m_pAppSink = nullptr; // owned by the sink's bin, which playbin owns
    mutable std::mutex m_lock;
    std::shared_ptr<const SEngineVideoFrame> m_spFrame;
    std::atomic<uint64_t> m_nSerial{0};
};
