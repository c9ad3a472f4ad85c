/*
 * Lists mounted removable volumes with their device texts and size, and builds display names from
 * those texts. ListAcquireDrives asks an installed lister first and otherwise walks the volume
 * provider's list, checking each volume's disk in sysfs. The installed lister is shared by all
 * threads and is read or replaced only under ListerLock.
 */
#include "tools/acquire/AcquireDrives.h"

#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/volumes/VolumeProvider.h"

namespace {

namespace fs = std::filesystem;

std::mutex& ListerLock()
{
    static std::mutex s_lock;
    return s_lock;
}

// Call with ListerLock held: the reference gives direct access to the shared function.
AcquireDriveLister& InstalledLister()
{
    static AcquireDriveLister s_fnLister;
    return s_fnLister;
}

// A file that cannot be opened yields an empty line, so a missing sysfs attribute reads as empty
// text.
std::string ReadLine(const fs::path& path)
{
    std::ifstream file(path);
    std::string strLine;
    std::getline(file, strLine);
    return strLine;
}

// The sysfs folder of the whole disk that holds a block device ("/dev/sdb1" -> sdb's).
fs::path DiskFolder(const CWString& strDevice)
{
    // Links are resolved first, because sysfs knows the device only by its kernel name.
    std::error_code error;
    const fs::path device = fs::canonical(strDevice.ToUtf8(), error);
    if (error)
        return {};
    fs::path folder = fs::canonical(fs::path("/sys/class/block") / device.filename(), error);
    if (error)
        return {};
    // Only a partition's folder has a "partition" entry; its parent is the disk, which holds
    // "removable" and "device".
    if (fs::exists(folder / "partition", error))
        folder = folder.parent_path();
    return folder;
}

std::vector<SAcquireDrive> ListSystemDrives()
{
    std::vector<SAcquireDrive> aDrives;
    for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
        if (volume.m_strMountPoint.IsEmpty() || volume.m_bOptical)
            continue;
        const fs::path disk = DiskFolder(volume.m_strDevice);
        if (disk.empty() || ReadLine(disk / "removable") != "1")
            continue;
        SAcquireDrive drive;
        drive.strMountPoint = volume.m_strMountPoint;
        drive.strLabel = volume.m_strLabel;
        drive.strVendor = CWString::FromUtf8(ReadLine(disk / "device" / "vendor"));
        drive.strProduct = CWString::FromUtf8(ReadLine(disk / "device" / "model"));
        struct statvfs info {};
        if (statvfs(volume.m_strMountPoint.ToUtf8().c_str(), &info) == 0)
            drive.nTotalBytes = static_cast<uint64_t>(info.f_blocks) * info.f_frsize;
        aDrives.push_back(drive);
    }
    return aDrives;
}

// Blanks trimmed and runs of them made one.
CWString CollapseBlanks(const CWString& strText)
{
    std::u16string strOut;
    for (char16_t ch : strText.View()) {
        if (ch == u' ' && (strOut.empty() || strOut.back() == u' '))
            continue;
        strOut += ch;
    }
    while (!strOut.empty() && strOut.back() == u' ')
        strOut.pop_back();
    return CWString(strOut);
}

} // namespace

std::vector<SAcquireDrive> ListAcquireDrives()
{
    AcquireDriveLister fnLister;
    {
        // The lister is copied under the lock and called after it, so a lister that installs
        // another one does not deadlock.
        const std::lock_guard<std::mutex> guard(ListerLock());
        fnLister = InstalledLister();
    }
    return fnLister ? fnLister() : ListSystemDrives();
}

AcquireDriveLister InstallAcquireDriveLister(AcquireDriveLister fnLister)
{
    const std::lock_guard<std::mutex> guard(ListerLock());
    AcquireDriveLister fnPrevious = std::move(InstalledLister());
    InstalledLister() = std::move(fnLister);
    return fnPrevious;
}

CWString AcquireDriveDisplayName(const CWString& strVendor, const CWString& strProduct)
{
    CWString strVendorText = strVendor;
    CWString strName = strProduct;
    strVendorText.Trim();
    strName.Trim();
    // Vendor "ABC" with product "abc Cam" stays "abc Cam"; with product "Cam  1" it becomes "ABC
    // Cam 1".
    if (strVendorText.IsNotEmpty() && strName.FindNoCase(strVendorText.View()) < 0)
        strName = strName.IsEmpty() ? strVendorText : strVendorText + u" " + strName;
    return CollapseBlanks(strName);
}
