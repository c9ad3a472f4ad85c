#pragma once
// Drives and volumes of the machine. A drive is a block device; a mounted volume is reached
// through its mount point. Volumes are told apart by a 32-bit serial: the file system's own
// serial where it has one (FAT and exFAT: the volume id; NTFS: the low 32 bits of its
// serial), else a stable hash of its UUID; 0 when the volume has neither.
// Thread: the installed provider may be called from any thread; installing one is for
// start-up and test set-up only.

#include <cstdint>
#include <vector>

#include "core/WString.h"

struct SVolumeInfo {
    CWString m_strMountPoint; // without a trailing '/'; empty when not mounted
    CWString m_strDevice;     // "/dev/sr0"
    CWString m_strFileSystem; // "iso9660", "vfat"; empty when unknown
    CWString m_strLabel;
    uint32_t m_nSerial = 0;
    bool m_bOptical = false; // a CD/DVD drive
    bool m_bReady = false;   // holds a readable medium
};

class IVolumeProvider {
public:
    virtual ~IVolumeProvider() = default;
    // Every mounted volume of a block device, in mount order, then every optical drive
    // without a mounted disc (no mount point).
    virtual std::vector<SVolumeInfo> GetVolumes() = 0;
    // The volume now on the device; false when none can be read (no medium, no file system).
    virtual bool ReadVolume(const CWString& strDevice, SVolumeInfo& out) = 0;
    // Whether the drive holds a medium that can be read; devices other than optical drives
    // are always ready.
    virtual bool IsDriveReady(const CWString& strDevice) = 0;
    // Opens the tray of an optical drive (ejecting its disc); false when the device is not
    // an optical drive or would not open.
    virtual bool OpenTray(const CWString& strDevice) = 0;
};

// The provider in use: the Linux provider unless another was installed.
IVolumeProvider& GetVolumeProvider();
// Replaces the provider (nullptr restores the Linux provider); returns the previous one.
IVolumeProvider* InstallVolumeProvider(IVolumeProvider* pProvider);

// The serial of a volume from its blkid UUID text: "XXXX-XXXX" (FAT, exFAT) read as hex,
// 16 hex digits (NTFS) give their low 32 bits, any other UUID a stable non-zero hash; an
// empty UUID gives 0.
uint32_t VolumeSerialFromUuid(const CWString& strUuid);
