/*
 * Keeps one frame timer for a plug-in's window: each Start replaces it, Stop drops it, and a
 * single mutex covers every use of the pointer.
 */
#include "ui/render3d/VisRedrawHelper.h"

#include "system/ipc/VisualizationBlock.h"
#include "ui/render3d/DXFrameTimerThread.h"

CVisRedrawHelper::CVisRedrawHelper()
{
    // Without it the timer keeps its own pace.
    (void)m_refresh.Open(kVisualizationRefreshEventName);
}

CVisRedrawHelper::~CVisRedrawHelper()
{
    Stop();
}

void CVisRedrawHelper::Destroy(int /*nFlags*/)
{
    // The object frees itself, so it must have come from new and must not be touched after this
    // call.
    delete this;
}

void CVisRedrawHelper::Start(HWND hWnd, int bWaitForFrameDone, int nFramesPerSecond)
{
    auto spTimer = std::make_unique<CDXFrameTimerThread>();
    std::lock_guard lock(m_lock);
    // The old timer is destroyed before the new one starts, so the helper never holds two started
    // timers.
    m_spTimer.reset();
    spTimer->SetFrameRate(float(nFramesPerSecond > 0 ? nFramesPerSecond : kVisDefaultFramesPerSecond));
    spTimer->SetWindow(hWnd);
    spTimer->SetExternalNamedEvent(m_refresh.IsOpen() ? &m_refresh : nullptr);
    spTimer->SetWaitForFrameDone(bWaitForFrameDone != 0);
    spTimer->Start(THREAD_PRIORITY_NORMAL);
    m_spTimer = std::move(spTimer);
}

void CVisRedrawHelper::Stop()
{
    std::lock_guard lock(m_lock);
    m_spTimer.reset();
}

void CVisRedrawHelper::FrameDone()
{
    std::lock_guard lock(m_lock);
    if (m_spTimer)
        m_spTimer->FrameDone();
}

float CVisRedrawHelper::GetFrameRate() const
{
    std::lock_guard lock(m_lock);
    return m_spTimer ? m_spTimer->GetFrameRate() : 0.0F;
}
