#pragma once
// The drive table: the block devices udev marks as CD drives (ID_CDROM), each named by its
// device node, the drive's stable token ("/dev/sr0"), with the maker's and model's names.
// Thread: any.

#include <map>
#include <string>
#include <vector>

struct SCdDrive {
    std::string strDevice; // "/dev/sr0"
    std::string strName;   // "HL-DT-ST DVDRAM GH24NSD1"; empty when udev does not know it
};

// A block device as udev describes it: its node, kernel name and properties. A device udev has
// not processed (a container without udev) has only the kernel's properties.
struct SUdevBlockDevice {
    std::string strDevice;
    std::string strKernelName;
    bool bInitialized = false;
    std::map<std::string, std::string> properties;
};

// The CD drives among the devices, sorted by device: whole disks with ID_CDROM=1, and, of the
// devices udev has not processed, those of the SCSI CD driver (kernel name "sr<n>").
std::vector<SCdDrive> CdDrivesOfDevices(const std::vector<SUdevBlockDevice>& aDevices);

// The machine's CD drives.
std::vector<SCdDrive> ListCdDrives();
// Whether the device node ("/dev/sr0", or a link to it) is one of them.
bool IsCdDriveDevice(const std::string& strDevice);
