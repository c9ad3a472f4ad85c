#pragma once
// The removable drives that may be cameras: every mounted volume whose block device the kernel
// marks removable, with the drive's vendor and model (the udev ID_VENDOR / ID_MODEL that sysfs
// shows), the volume's label and its total size. A mount that is a camera's storage shows a
// "DCIM" folder at its root; the acquisition decides that itself.
// Thread: any; an installed lister is for start-up and tests only.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/WString.h"

struct SAcquireDrive {
    CWString strMountPoint; // without a trailing '/'
    CWString strLabel;      // the volume's label; may be empty
    CWString strVendor;     // the device's vendor text; may be empty
    CWString strProduct;    // the device's model text; may be empty
    uint64_t nTotalBytes = 0;
};

using AcquireDriveLister = std::function<std::vector<SAcquireDrive>()>;

// The removable drives now, through the installed lister when there is one.
std::vector<SAcquireDrive> ListAcquireDrives();
// Replaces the lister (an empty function restores the system's); returns the previous one.
AcquireDriveLister InstallAcquireDriveLister(AcquireDriveLister fnLister);

// The drive's display name from its device's vendor and product texts: the product, preceded
// by the vendor and a blank unless the product already holds the vendor (any case); runs of
// blanks become one and the end is trimmed. Empty when both are empty.
CWString AcquireDriveDisplayName(const CWString& strVendor, const CWString& strProduct);
