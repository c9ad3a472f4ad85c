#pragma once
// CVisRedrawHelper: the IVisRedrawHelper a visualisation plug-in gets: a frame timer of its
// own (CDXFrameTimerThread) that repaints the plug-in's window, paced by the refresh event
// ("Zantio Visualization Refresh Event", which the engine sets after each write of the
// visualization block and other processes may set by name; each helper is released by every
// set) and, when the plug-in asks, by its FrameDone calls.
// Thread: Start, Stop and Destroy on the plug-in's thread; FrameDone from any thread.

#include <memory>
#include <mutex>

#include "platform/base/NamedEvent.h"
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

    // The helper's own opening of the refresh event: set, it releases the timer's wait for the
    // next frame early. Null when the event could not be opened.
    CNamedEvent* GetRefreshEvent() { return m_refresh.IsOpen() ? &m_refresh : nullptr; }
    // The running timer's rate; 0 without one.
    float GetFrameRate() const;

private:
    CNamedEvent m_refresh;
    // Guards the timer against a FrameDone of another thread.
    mutable std::mutex m_lock;
    std::unique_ptr<CDXFrameTimerThread> m_spTimer;
};
