/*
 * Paces a window's frames from a thread of its own. Each pass of the loop posts an invalidation to
 * the UI thread, waits for an external event if one is set and for FrameDone if asked to, then
 * sleeps out the rest of the interval. On demand, a pass first waits for RequestFrame, and
 * requests made before it starts merge into one.
 */
#include "ui/render3d/DXFrameTimerThread.h"

#include <algorithm>

#include "core/Stopwatch.h"
#include "platform/base/Event.h"
#include "platform/base/Wait.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"

CDXFrameTimerThread::CDXFrameTimerThread()
    : m_hFrameDone(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_hFrameWanted(CreateEventW(nullptr, TRUE, TRUE, nullptr))
{
    m_bNotify = false;
}

CDXFrameTimerThread::~CDXFrameTimerThread()
{
    // Must end the thread here: the events it waits on are destroyed before the base class's
    // destructor runs.
    Stop();
}

void CDXFrameTimerThread::SetStopFlag(BOOL bStop)
{
    CThread::SetStopFlag(bStop);
    // The named event's wait does not include the wake event, so a stop has to interrupt it.
    if (CNamedEvent* pNamed = m_pExternalNamed.load(); pNamed && bStop)
        pNamed->Interrupt();
}

void CDXFrameTimerThread::FrameDone()
{
    SetEvent(m_hFrameDone.get());
}

void CDXFrameTimerThread::RequestFrame()
{
    SetEvent(m_hFrameWanted.get());
}

DWORD CDXFrameTimerThread::GetInterval(float fRate)
{
    return DWORD(1000.0F / std::max(fRate, 1.0F));
}

DWORD CDXFrameTimerThread::GetSleep(float fRate, DWORD dwElapsedMs)
{
    // Signed, so a late frame goes negative instead of wrapping: at rate 60 the interval is 16,
    // and 40 ms elapsed leaves -24, raised to the least sleep.
    const int nRemaining = int(GetInterval(fRate)) - int(dwElapsedMs);
    return nRemaining < int(kDXLeastFrameSleepMs) ? kDXLeastFrameSleepMs : DWORD(nRemaining);
}

bool CDXFrameTimerThread::WaitFor(HANDLE hEvent, DWORD dwMs)
{
    const HANDLE ahWait[] = {GetWakeEvent(), hEvent};
    WaitForMultipleObjects(2, ahWait, FALSE, dwMs);
    if (IsStopRequested())
        return false;
    // Reached on a timeout too, which counts as success.
    ResetEvent(hEvent);
    return true;
}

int CDXFrameTimerThread::Thread()
{
    while (!IsStopRequested()) {
        if (m_bOnDemand.load() && !WaitFor(m_hFrameWanted.get(), INFINITE))
            return 1;
        CStopwatch period;
        const HWND hWnd = m_hWnd.load();
        PostToUiThread([hWnd] { InvalidateRect(hWnd, nullptr, FALSE); });
        if (CNamedEvent* pNamed = m_pExternalNamed.load()) {
            pNamed->Wait(kDXFrameWaitMs);
            if (IsStopRequested())
                return 1;
        } else if (HANDLE hExternal = m_hExternal.load(); hExternal && !WaitFor(hExternal)) {
            return 1;
        }
        if (m_bWaitForFrameDone.load() && !WaitFor(m_hFrameDone.get()))
            return 1;
        // A frame that took longer than its interval leaves the UI thread as long again, so that
        // its input and timers run between frames instead of the next frame at once.
        const DWORD dwFrameMs = DWORD(period.ElapsedMs());
        const DWORD dwSleep = GetSleep(m_fRate.load(), dwFrameMs);
        const DWORD dwGap = m_bWaitForFrameDone.load() && dwFrameMs > GetInterval(m_fRate.load()) ? dwFrameMs : 0;
        if (WaitForWakeOrExit(std::max(dwSleep, dwGap)) && IsStopRequested())
            return 1;
    }
    return 1;
}
