#pragma once
// CMonitorList: the display monitors as they were when the list was made (or refreshed),
// primary first. SnapToMonitors snaps a window's position to the edges of their work areas (the
// main window's while it is dragged).
// Thread: any; one object per user.

#include <vector>

#include "platform/window/Monitors.h"
#include "platform/window/WinUser.h"

class CMonitorList {
public:
    enum class EArea { Monitor, Work };

    CMonitorList();

    void Refresh();
    int GetCount() const { return static_cast<int>(m_aMonitors.size()); }
    // The index of the monitor nearest to the rectangle (most overlap, else the closest), or
    // -1 when there is none.
    int FindNearest(const RECT& rc) const;
    // The monitor's full rectangle or work area; empty for an index out of range.
    RECT GetRect(int nIndex, EArea eArea) const;

private:
    struct SMonitor {
        HMONITOR hMonitor;
        RECT rcMonitor;
        RECT rcWork;
    };
    std::vector<SMonitor> m_aMonitors;
};

// Snaps (x, y) of a window of rcWindow's size to the work areas' edges nearer than nDistance;
// the flags tell which coordinate moved. Later areas may override earlier ones. Returns 1.
int SnapToMonitors(int& x, int& y, int nDistance, int* pbSnappedX, int* pbSnappedY, const RECT& rcWindow,
                   const std::vector<RECT>& aWorkAreas);
// The same over the display's monitors.
int SnapToMonitors(int& x, int& y, int nDistance, int* pbSnappedX, int* pbSnappedY, const RECT& rcWindow);
