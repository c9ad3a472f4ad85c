/*
 * Keeps a snapshot of the monitors' rectangles and snaps a window position to work area edges. The
 * snapshot changes only through Refresh, which the constructor also calls. One SnapToMonitors
 * takes a fresh snapshot and passes its work areas to the other, which does the arithmetic on
 * plain rectangles.
 */
#include "system/window/MonitorList.h"

#include <cstdlib>

namespace {

BOOL CollectMonitor(HMONITOR hMonitor, HDC hdc, LPRECT prc, LPARAM lData)
{
    (void)hdc;
    (void)prc;
    // lData is the address of a local vector in Refresh, valid because EnumDisplayMonitors makes
    // its callbacks before it returns.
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
        // GetMonitorInfoW requires the size to be set beforehand. A monitor it fails for is left
        // out, so indices count only the monitors that were read.
        info.cbSize = sizeof(info);
        if (GetMonitorInfoW(hMonitor, &info))
            m_aMonitors.push_back(SMonitor{hMonitor, info.rcMonitor, info.rcWork});
    }
}

int CMonitorList::FindNearest(const RECT& rc) const
{
    // This asks the system as it is now, so a monitor attached since the last Refresh is not in
    // the list and gives -1.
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

int SnapToMonitors(int& x, int& y, int nDistance, int* pbSnappedX, int* pbSnappedY, const RECT& rcWindow,
                   const std::vector<RECT>& aWorkAreas)
{
    int bSnappedX = 0;
    int bSnappedY = 0;
    // Only the size comes from rcWindow; the position being tested is x and y.
    const int nWidth = rcWindow.right - rcWindow.left;
    const int nHeight = rcWindow.bottom - rcWindow.top;
    for (const RECT& rcWork : aWorkAreas) {
        // The comparison is strict: with distance 10 and an edge at 0, x = 9 snaps and x = 10
        // stays. A distance of 0 never snaps.
        if (std::abs(x - rcWork.left) < nDistance) {
            x = rcWork.left;
            bSnappedX = 1;
        }
        // Tested on the x that may just have moved, so the right edge wins when both are near.
        // With width 800 and a right edge at 1920, x = 1115 ends at 1915 and becomes 1120.
        if (std::abs(x + nWidth - rcWork.right) < nDistance) {
            x = rcWork.right - nWidth;
            bSnappedX = 1;
        }
        if (std::abs(y - rcWork.top) < nDistance) {
            y = rcWork.top;
            bSnappedY = 1;
        }
        if (std::abs(y + nHeight - rcWork.bottom) < nDistance) {
            y = rcWork.bottom - nHeight;
            bSnappedY = 1;
        }
    }
    // Either flag pointer may be null. The return value is 1 in every case, so only the flags tell
    // whether something snapped.
    if (pbSnappedX)
        *pbSnappedX = bSnappedX;
    if (pbSnappedY)
        *pbSnappedY = bSnappedY;
    return 1;
}

int SnapToMonitors(int& x, int& y, int nDistance, int* pbSnappedX, int* pbSnappedY, const RECT& rcWindow)
{
    const CMonitorList monitors;
    std::vector<RECT> aWorkAreas;
    for (int i = 0; i < monitors.GetCount(); ++i)
        aWorkAreas.push_back(monitors.GetRect(i, CMonitorList::EArea::Work));
    return SnapToMonitors(x, y, nDistance, pbSnappedX, pbSnappedY, rcWindow, aWorkAreas);
}
