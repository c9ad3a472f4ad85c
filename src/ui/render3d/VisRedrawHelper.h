#pragma once
// CVisRedrawHelper: the IVisRedrawHelper a visualisation plug-in gets: a frame timer of its
// own (CDXFrameTimerThread) that repaints the plug-in's window, paced by the helper's refresh
// event and, when the plug-in asks, by its FrameDone calls.
// Thread: Start, Stop and Destroy on the plug-in's thread; FrameDone from any thread.

#include <memory>
#include <mutex>

#include "platform/base/HandleOwner.h"
#include "system/modules/IVisData.h"

class CDXFrameTimerThread;

inline constexpr int kVisDefaultFramesPerSecond = 30;

class CVisRedrawHelper final : public IVisRedrawHelper {
public:
    CVisRedrawHelper();
    ~CVisRedrawHelper();

    void Destroy(int nFlags) override;
    void Start(HWND hWnd, int bWaitForFrameDone, int nFramesPerSecond) override;
    void Stop() override;
    // Before Start or after Stop it does nothing.
    void FrameDone() override;

    // The refresh event: set, it releases the timer's wait for the next frame early.
    HANDLE GetRefreshEvent() const { return m_hRefresh.get(); }
    // The running timer's rate; 0 without one.
    float GetFrameRate() const;

private:
    CHandlePtr m_hRefresh;
    // Guards the timer against a FrameDone of another thread.
    mutable std::mutex m_lock;
    std::unique_ptr<CDXFrameTimerThread> m_spTimer;
};
