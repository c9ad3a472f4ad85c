#pragma once
// The volumes of this machine: mounts from /proc/self/mountinfo, labels and UUIDs from
// libblkid (or the udev links in /dev/disk/ when the device cannot be opened), optical drives
// from the kernel's "sr" block devices and their disc status from the CD-ROM driver.
// Thread: any; every call reads the system afresh.

#include "platform/volumes/VolumeProvider.h"

class CLinuxVolumeProvider final : public IVolumeProvider {
public:
    std::vector<SVolumeInfo> GetVolumes() override;
    bool ReadVolume(const CWString& strDevice, SVolumeInfo& out) override;
    bool IsDriveReady(const CWString& strDevice) override;
    bool OpenTray(const CWString& strDevice) override;
};

// One mount of /proc/self/mountinfo: source, mount point (escapes undone), file system.
struct SMountEntry {
    std::string m_strSource;
    std::string m_strMountPoint;
    std::string m_strFileSystem;
};
// Parses the text of a mountinfo file; lines that do not parse are skipped.
std::vector<SMountEntry> ParseMountInfo(const std::string& strText);
