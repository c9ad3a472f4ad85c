/*
 * Finds the machine's CD drives through udev and tells whether a given path is one. DescribeDevice
 * first copies what udev knows of a device into a plain SUdevBlockDevice, so the choice of drives
 * works on data alone, without libudev handles. ListCdDrives scans the block devices and
 * IsCdDriveDevice looks up a single one, but both decide with IsCdDrive and so agree.
 */
#include "platform/disc/CdDriveTable.h"

#include <libudev.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace {

// The pointer's type picks the overload, so CUdevPtr drops the reference with the matching unref
// call.
struct CUdevUnref {
    void operator()(udev* p) const { udev_unref(p); }
    void operator()(udev_enumerate* p) const { udev_enumerate_unref(p); }
    void operator()(udev_device* p) const { udev_device_unref(p); }
};
template <typename T>
using CUdevPtr = std::unique_ptr<T, CUdevUnref>;

std::string PropertyOf(const SUdevBlockDevice& device, const char* pszName)
{
    const auto it = device.properties.find(pszName);
    return it == device.properties.end() ? std::string() : it->second;
}

// udev writes the blanks of vendor and model names as "_".
std::string DriveName(const SUdevBlockDevice& device)
{
    std::string strName = PropertyOf(device, "ID_VENDOR");
    const std::string strModel = PropertyOf(device, "ID_MODEL");
    // The blank goes in only between two known parts: "ACME" and "DVD_RW" become "ACME DVD RW".
    if (!strName.empty() && !strModel.empty())
        strName += ' ';
    strName += strModel;
    std::replace(strName.begin(), strName.end(), '_', ' ');
    return strName;
}

bool IsCdDrive(const SUdevBlockDevice& device)
{
    // Until udev has processed a device its ID_CDROM property may be missing, so the kernel name
    // decides: "sr0" passes, "sda" does not.
    if (!device.bInitialized)
        return device.strKernelName.rfind("sr", 0) == 0;
    return PropertyOf(device, "ID_CDROM") == "1" && PropertyOf(device, "DEVTYPE") != "partition";
}

SUdevBlockDevice DescribeDevice(udev_device* pDevice)
{
    SUdevBlockDevice device;
    const char* pszNode = udev_device_get_devnode(pDevice);
    const char* pszName = udev_device_get_sysname(pDevice);
    // libudev may return null here, which a std::string can't be built from.
    device.strDevice = pszNode ? pszNode : "";
    device.strKernelName = pszName ? pszName : "";
    device.bInitialized = udev_device_get_is_initialized(pDevice) > 0;
    for (udev_list_entry* pEntry = udev_device_get_properties_list_entry(pDevice); pEntry;
         pEntry = udev_list_entry_get_next(pEntry)) {
        const char* pszValue = udev_list_entry_get_value(pEntry);
        device.properties[udev_list_entry_get_name(pEntry)] = pszValue ? pszValue : "";
    }
    return device;
}

} // namespace

std::vector<SCdDrive> CdDrivesOfDevices(const std::vector<SUdevBlockDevice>& aDevices)
{
    std::vector<SCdDrive> aDrives;
    for (const SUdevBlockDevice& device : aDevices) {
        if (!device.strDevice.empty() && IsCdDrive(device))
            aDrives.push_back({device.strDevice, DriveName(device)});
    }
    // Paths are compared as text, so "/dev/sr10" comes before "/dev/sr2".
    std::sort(aDrives.begin(), aDrives.end(),
              [](const SCdDrive& a, const SCdDrive& b) { return a.strDevice < b.strDevice; });
    return aDrives;
}

std::vector<SCdDrive> ListCdDrives()
{
    CUdevPtr<udev> spUdev(udev_new());
    if (!spUdev)
        return {};
    CUdevPtr<udev_enumerate> spEnumerate(udev_enumerate_new(spUdev.get()));
    if (!spEnumerate || udev_enumerate_add_match_subsystem(spEnumerate.get(), "block") < 0 ||
        udev_enumerate_scan_devices(spEnumerate.get()) < 0)
        return {};
    std::vector<SUdevBlockDevice> aDevices;
    for (udev_list_entry* pEntry = udev_enumerate_get_list_entry(spEnumerate.get()); pEntry;
         pEntry = udev_list_entry_get_next(pEntry)) {
        // A device can vanish after the scan; the lookup then gives null and it is skipped.
        CUdevPtr<udev_device> spDevice(udev_device_new_from_syspath(spUdev.get(), udev_list_entry_get_name(pEntry)));
        if (spDevice)
            aDevices.push_back(DescribeDevice(spDevice.get()));
    }
    return CdDrivesOfDevices(aDevices);
}

bool IsCdDriveDevice(const std::string& strDevice)
{
    // stat follows links, and the lookup goes by device number, so a link to a drive is recognised
    // as well.
    struct stat st {};
    if (::stat(strDevice.c_str(), &st) != 0 || !S_ISBLK(st.st_mode))
        return false;
    CUdevPtr<udev> spUdev(udev_new());
    CUdevPtr<udev_device> spDevice(spUdev ? udev_device_new_from_devnum(spUdev.get(), 'b', st.st_rdev) : nullptr);
    if (!spDevice)
        return false;
    SUdevBlockDevice device = DescribeDevice(spDevice.get());
    return !device.strDevice.empty() && IsCdDrive(device);
}
