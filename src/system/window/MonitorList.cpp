#include "system/window/MonitorList.h"

namespace {

BOOL CollectMonitor(HMONITOR hMonitor, HDC hdc, LPRECT prc, LPARAM lData)
{
    (void)hdc;
    (void)prc;
    reinterpret_cast<std::vector<HMONITOR>*>(lData)->push_back(hMonitor);
    return TRUE;
}

} // namespace

CMonitorList::CMonitorList()
{
    Refresh();
}

void CMonitorList::Refresh()
{
    m_aMonitors.clear();
    std::vector<HMONITOR> ahMonitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&ahMonitors));
    for (HMONITOR hMonitor : ahMonitors) {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (GetMonitorInfoW(hMonitor, &info))
            m_aMonitors.push_back(SMonitor{hMonitor, info.rcMonitor, info.rcWork});
    }
}

int CMonitorList::FindNearest(const RECT& rc) const
{
    HMONITOR hMonitor = MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST);
    for (size_t i = 0; i < m_aMonitors.size(); ++i) {
        if (m_aMonitors[i].hMonitor == hMonitor)
            return static_cast<int>(i);
    }
    return -1;
}

RECT CMonitorList::GetRect(int nIndex, EArea eArea) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return RECT{0, 0, 0, 0};
    const SMonitor& monitor = m_aMonitors[static_cast<size_t>(nIndex)];
    return eArea == EArea::Work ? monitor.rcWork : monitor.rcMonitor;
}
