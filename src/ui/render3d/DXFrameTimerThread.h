#pragma once
// CDXFrameTimerThread: paces a drawing window's frames. Each period (1000 / frame rate ms, the
// rate taken as 1 below 1) it has the window repainted, waits up to 1000 ms for the external
// pacing event (a handle, or a named event of other processes) and, when asked, for the frame-done event, then sleeps
// out the period, at least 10 ms. A window that stops drawing slows it to one repaint a second without blocking it. On
// demand, a period starts only once a frame was asked for (RequestFrame): a window with nothing moving asks for none
// and the thread sleeps. The repaint goes to the UI thread as a posted task: the window is never touched here. Thread:
// the owner sets it up and starts and stops it on its thread; FrameDone from any thread; the body on its own.

#include <atomic>

#include "platform/base/HandleOwner.h"
#include "platform/base/NamedEvent.h"
#include "system/threads/Thread.h"

inline constexpr float kDXDefaultFrameRate = 30.0F;
inline constexpr DWORD kDXFrameWaitMs = 1000;
inline constexpr DWORD kDXLeastFrameSleepMs = 10;

class CDXFrameTimerThread : public CThread {
public:
    CDXFrameTimerThread();
    ~CDXFrameTimerThread() override;

    void SetFrameRate(float fRate) { m_fRate.store(fRate); }
    float GetFrameRate() const { return m_fRate.load(); }
    void SetWindow(HWND hWnd) { m_hWnd.store(hWnd); }
    // Not owned; reset by the thread after each wait. Null for none.
    void SetExternalEvent(HANDLE hEvent) { m_hExternal.store(hEvent); }
    // The same with an event other processes may set (not owned; null for none); it is used
    // instead of the handle.
    void SetExternalNamedEvent(CNamedEvent* pEvent) { m_pExternalNamed.store(pEvent); }
    // A stop also ends a wait for the named event.
    void SetStopFlag(BOOL bStop = TRUE) override;
    void SetWaitForFrameDone(bool bWait) { m_bWaitForFrameDone.store(bWait); }
    // The owner finished drawing a frame.
    void FrameDone();
    // Periods run only for frames asked for; off, every period repaints.
    void SetOnDemand(bool bOnDemand) { m_bOnDemand.store(bOnDemand); }
    // Asks for the next frame (from any thread); several asks before it give one frame.
    void RequestFrame();
    // The period of a rate: 1000 / max(rate, 1) ms.
    static DWORD GetInterval(float fRate);
    // How long the body sleeps once a period's work took dwElapsedMs.
    static DWORD GetSleep(float fRate, DWORD dwElapsedMs);

protected:
    int Thread() override;

private:
    // Waits for the event or the stop; false when stopped.
    bool WaitFor(HANDLE hEvent, DWORD dwMs = kDXFrameWaitMs);

    std::atomic<float> m_fRate{kDXDefaultFrameRate};
    std::atomic<HWND> m_hWnd{nullptr};
    std::atomic<HANDLE> m_hExternal{nullptr};
    std::atomic<CNamedEvent*> m_pExternalNamed{nullptr};
    std::atomic<bool> m_bWaitForFrameDone{false};
    std::atomic<bool> m_bOnDemand{false};
    CHandlePtr m_hFrameDone;
    CHandlePtr m_hFrameWanted;
};
