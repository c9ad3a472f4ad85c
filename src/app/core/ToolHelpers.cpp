/*
 * Finds the optical drive that a device name or mount point means among the platform's volumes and
 * opens its tray, and keeps a wake time that callers poll.
 */
#include "app/core/ToolHelpers.h"

#include "core/Clock.h"
#include "platform/volumes/VolumeProvider.h"

bool CDManager::OpenDrive(const CWString& strDrive)
{
    // Cleared before any check, so after a failed call no earlier drive stays open and OpenTray
    // returns false.
    m_strDevice.Empty();
    if (strDrive.IsEmpty())
        return false;
    for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
        if (!volume.m_bOptical)
            continue;
        if (volume.m_strDevice == strDrive ||
            (volume.m_strMountPoint.IsNotEmpty() && volume.m_strMountPoint == strDrive)) {
            m_strDevice = volume.m_strDevice;
            return true;
        }
    }
    return false;
}

bool CDManager::OpenTray()
{
    return m_strDevice.IsNotEmpty() && GetVolumeProvider().OpenTray(m_strDevice);
}

void CDManager::ReleaseDrive()
{
    m_strDevice.Empty();
}

bool CWakeTimer::Set(int64_t nDelayMs)
{
    const uint64_t nDelay = nDelayMs <= 0 ? 1 : static_cast<uint64_t>(nDelayMs);
    // An absolute tick: at tick 5000 a delay of 0 gives 5001.
    m_nDueTick = CClock::Get().GetTickCount64() + nDelay;
    return true;
}

bool CWakeTimer::IsSignalled() const
{
    return m_nDueTick && CClock::Get().GetTickCount64() >= *m_nDueTick;
}
