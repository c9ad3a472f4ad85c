/*
 * Keeps a scripted list of volumes under one mutex and serves it through the provider interface.
 * The setters replace whole records by device, the readers hand out copies, and reads and tray
 * openings are counted so that a test can check them. Lookups go through FindLocked while the lock
 * is held, and no pointer into the list leaves the class.
 */
#include "platform/volumes/SimulatedVolumeProvider.h"

void CSimulatedVolumeProvider::SetVolume(const SVolumeInfo& info)
{
    std::lock_guard lock(m_mutex);
    if (SVolumeInfo* pVolume = FindLocked(info.m_strDevice))
        *pVolume = info;
    else
        m_aVolumes.push_back(info);
}

void CSimulatedVolumeProvider::SetOpticalDisc(const CWString& strDevice, const CWString& strMountPoint,
                                              uint32_t nSerial, const CWString& strLabel)
{
    SVolumeInfo info;
    info.m_strDevice = strDevice;
    info.m_strMountPoint = strMountPoint;
    info.m_strFileSystem = u"iso9660";
    info.m_strLabel = strLabel;
    info.m_nSerial = nSerial;
    info.m_bOptical = true;
    info.m_bReady = true;
    // SetVolume takes m_mutex, which is not recursive, so this method must not hold it here.
    SetVolume(info);
}

void CSimulatedVolumeProvider::EjectDisc(const CWString& strDevice)
{
    // The fresh record also clears mount point, label and serial; an unknown device is added as an
    // empty drive.
    SVolumeInfo info;
    info.m_strDevice = strDevice;
    info.m_bOptical = true;
    SetVolume(info);
}

void CSimulatedVolumeProvider::RemoveVolume(const CWString& strDevice)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_aVolumes, [&](const SVolumeInfo& v) { return v.m_strDevice == strDevice; });
}

int CSimulatedVolumeProvider::GetReadCount() const
{
    std::lock_guard lock(m_mutex);
    return m_nReads;
}

std::vector<SVolumeInfo> CSimulatedVolumeProvider::GetVolumes()
{
    std::lock_guard lock(m_mutex);
    return m_aVolumes;
}

bool CSimulatedVolumeProvider::ReadVolume(const CWString& strDevice, SVolumeInfo& out)
{
    std::lock_guard lock(m_mutex);
    // Counted before the lookup, so failed reads count too.
    ++m_nReads;
    const SVolumeInfo* pVolume = FindLocked(strDevice);
    if (!pVolume || !pVolume->m_bReady)
        return false;
    out = *pVolume;
    return true;
}

bool CSimulatedVolumeProvider::IsDriveReady(const CWString& strDevice)
{
    std::lock_guard lock(m_mutex);
    const SVolumeInfo* pVolume = FindLocked(strDevice);
    return pVolume && pVolume->m_bReady;
}

bool CSimulatedVolumeProvider::OpenTray(const CWString& strDevice)
{
    std::lock_guard lock(m_mutex);
    SVolumeInfo* pVolume = FindLocked(strDevice);
    if (!pVolume || !pVolume->m_bOptical)
        return false;
    ++m_nTrayOpens;
    // Built here rather than through EjectDisc, which would lock m_mutex a second time.
    SVolumeInfo empty;
    empty.m_strDevice = strDevice;
    empty.m_bOptical = true;
    *pVolume = empty;
    return true;
}

int CSimulatedVolumeProvider::GetTrayOpenCount() const
{
    std::lock_guard lock(m_mutex);
    return m_nTrayOpens;
}

// The caller holds m_mutex; the pointer is good only until the lock is released or m_aVolumes
// changes size.
SVolumeInfo* CSimulatedVolumeProvider::FindLocked(const CWString& strDevice)
{
    for (SVolumeInfo& volume : m_aVolumes) {
        if (volume.m_strDevice == strDevice)
            return &volume;
    }
    return nullptr;
}
