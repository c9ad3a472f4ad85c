#pragma once
// CDXRenderThread: reads an engine's finished frames back on a thread of its own (what
// Direct3D's Present does there), so that the drawing thread never waits for one. The drawing
// thread hands a frame over (Present); the thread waits for the frame's fence in a context of
// its own, reads the pixels and puts them into the frame store under its lock (the present
// lock), counting the frame presented and waking whoever waits for it. A stop drops a frame
// not yet read.
// Thread: made, handed frames and deleted on the drawing thread; the store from any thread
// under its lock.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/render3d/RenderDevice.h"
#include "system/threads/Thread.h"

// The last frame read back, 0xAARRGGBB top row first, and how many frames were handed over
// and read back.
struct SDXFrameStore {
    std::mutex lock;
    std::condition_variable presented;
    std::vector<uint32_t> anPixels;
    int nWidth = 0;
    int nHeight = 0;
    uint64_t nSubmitted = 0;
    uint64_t nPresented = 0;
    // How long the newest frame drawn took from its start to the device's last pixel, and how
    // many frames were timed so.
    double dDrawMs = 0.0;
    uint64_t nTimed = 0;
};

class CDXRenderThread : public CThread {
public:
    // Starts at once.
    CDXRenderThread(std::unique_ptr<CRenderReadBackContext> spContext, SDXFrameStore* pStore);
    ~CDXRenderThread() override;

    // The frame before must have been read back (the store's count says so).
    void Present(const SRenderFrame& frame);
    void SetStopFlag(BOOL bStop = TRUE) override;

protected:
    int Thread() override;

private:
    // Takes the next frame; false on a stop.
    bool TakeFrame(SRenderFrame* pFrame);
    void Publish(bool bRead, const SRenderFrame& frame);
    // Waits until the device has drawn the frame and notes how long it took.
    bool TimeFrame(SRenderFrame& frame);

    std::unique_ptr<CRenderReadBackContext> m_spContext;
    SDXFrameStore* m_pStore;
    SRenderFrame m_pending;
    bool m_bPending = false;
    std::vector<uint32_t> m_anReading;
};
