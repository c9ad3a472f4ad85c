#include "platform/window/Backend.h"

#include <algorithm>

CHeadlessBackend::CHeadlessBackend()
{
    // One 1920x1080 monitor with a 40-pixel taskbar at the bottom until a test sets others.
    m_aMonitors.push_back(SMonitorDesc{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true});
}

bool CHeadlessBackend::SetMonitors(std::vector<SMonitorDesc> aMonitors)
{
    if (aMonitors.empty())
        return false;
    // The primary monitor comes first: the desktop rectangle and default positions read front().
    std::stable_partition(aMonitors.begin(), aMonitors.end(), [](const SMonitorDesc& m) { return m.bPrimary; });
    std::lock_guard lock(m_lock);
    m_aMonitors = std::move(aMonitors);
    return true;
}

std::vector<SMonitorDesc> CHeadlessBackend::GetMonitors()
{
    std::lock_guard lock(m_lock);
    return m_aMonitors;
}

void CHeadlessBackend::SetCursorShape(ECursorShape eShape)
{
    std::lock_guard lock(m_lock);
    m_eCursorShape = eShape;
}

ECursorShape CHeadlessBackend::GetCursorShape()
{
    std::lock_guard lock(m_lock);
    return m_eCursorShape;
}
