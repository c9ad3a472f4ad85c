// The player bar's analysers: when their thread runs, and its drawing in the bar's paint.
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"
#include "playback/zones/PlayerZone.h"
#include "system/settings/Preferences.h"
#include "ui/main/playerbar/DisplayVisualizationThread.h"
#include "ui/main/playerbar/PlayerBarWnd.h"

int CPlayerBarWnd::GetShowVisualizations() const
{
    return g_PreferencesKey.ReadInt(kShowVisualizationsSetting, 1) != 0 ? 1 : 0;
}

void CPlayerBarWnd::SetShowVisualizations(bool bOn)
{
    g_PreferencesKey.WriteInt(kShowVisualizationsSetting, bOn ? 1 : 0);
    RecalcLayout(false);
}

bool CPlayerBarWnd::ZoneMayShowVisualization() const
{
    CPlayerZone* pZone = GetZone();
    if (!pZone || GetZoneState() == eEngineStopped)
        return false;
    // The player module's engines (audio 0, video 1 and 2) publish the samples; the others
    // (DirectShow, television, ...) have none.
    VXPlaybackEngine* pEngine = pZone->GetPlaybackEngine(false);
    const int nKind = pEngine ? ZoneTextToInt(pEngine->GetInfo(eEngineInfoKind)) : -1;
    return nKind >= 0 && nKind <= 2;
}

bool CPlayerBarWnd::AreAnalysersSeen() const
{
    // Nobody sees a headless desktop, a hidden bar or a minimised main window.
    return m_hWnd && CWindowManager::Get().IsDesktopSeen() && IsWindowVisible(m_hWnd) &&
           !IsIconic(GetAncestor(m_hWnd, GA_ROOT));
}

void CPlayerBarWnd::UpdateVisualizationThread(VXDrawContext* pDC, int nMode)
{
    bool bKeep = false;
    if (nMode == -1 && AreAnalysersSeen()) {
        bKeep = m_spVisualization && m_spVisualization->GetIdleTime() < kPlayerBarVisualizationIdleMs;
        if (!bKeep)
            bKeep = (!m_rcLeftAnalyser.IsRectEmpty() || !m_rcRightAnalyser.IsRectEmpty()) && ZoneMayShowVisualization();
    }
    if (!bKeep) {
        m_spVisualization.reset();
        if (m_hWnd)
            ::KillTimer(m_hWnd, kPlayerBarVisualizationTimer);
        return;
    }
    CPlayerZone* pZone = GetZone();
    const int nZone = pZone ? pZone->GetZoneIndex() : 0;
    if (!m_spVisualization) {
        // The analysers stand on the painted background: wait for the first paint.
        if (!m_paintBuffer.TestImageFlag())
            return;
        m_spVisualization = std::make_unique<CDisplayVisualizationThread>(m_hWnd, nZone, m_paintBuffer,
                                                                          m_rcLeftAnalyser, m_rcRightAnalyser);
        ::SetTimer(m_hWnd, kPlayerBarVisualizationTimer, kPlayerBarVisualizationTimerMs, nullptr);
    }
    m_spVisualization->SetZone(nZone);
    m_spVisualization->SetVisible(IsWindowVisible(m_hWnd) != FALSE);
    if (pDC)
        m_spVisualization->Paint(*pDC);
}
