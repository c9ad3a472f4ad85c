#include "tools/library/PathDrives.h"

#include <array>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/volumes/LinuxVolumeProvider.h"

namespace {

std::mutex g_providerMutex;
PathDriveProvider g_fnProvider;

// Whether the path is the folder or lies below it, compared by whole components.
bool IsUnder(std::string_view strPath, std::string_view strFolder)
{
    if (strFolder == "/")
        return true;
    return strPath.starts_with(strFolder) && (strPath.size() == strFolder.size() || strPath[strFolder.size()] == '/');
}

bool IsRemoteFileSystem(std::string_view strType)
{
    constexpr std::array<std::string_view, 9> kRemote = {"nfs", "nfs4", "cifs", "smb3", "smbfs",
                                                         "9p",  "afs",  "ceph", "davfs"};
    for (std::string_view strRemote : kRemote)
        if (strType == strRemote)
            return true;
    return strType.starts_with("fuse.");
}

std::string ReadFirstLine(const std::string& strPath)
{
    std::ifstream in(strPath);
    std::string strLine;
    std::getline(in, strLine);
    return strLine;
}

// The kernel's removable mark of the device's disk ("sdb1" is a partition of "sdb").
bool IsRemovableDevice(const std::string& strSource)
{
    if (!strSource.starts_with("/dev/"))
        return false;
    const std::string strName = strSource.substr(strSource.rfind('/') + 1);
    const std::string strClass = "/sys/class/block/" + strName;
    if (ReadFirstLine(strClass + "/removable") == "1")
        return true;
    return ReadFirstLine(strClass + "/../removable") == "1";
}

EPathDrive SystemPathDriveKind(const CWString& strPath)
{
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    return PathDriveFromMounts(strPath.ToUtf8(), ParseMountInfo(text.str()));
}

} // namespace

EPathDrive PathDriveFromMounts(const std::string& strPath, const std::vector<SMountEntry>& aMounts)
{
    const SMountEntry* pBest = nullptr;
    for (const SMountEntry& mount : aMounts) {
        if (IsUnder(strPath, mount.m_strMountPoint) &&
            (!pBest || mount.m_strMountPoint.size() >= pBest->m_strMountPoint.size()))
            pBest = &mount;
    }
    if (!pBest)
        return EPathDrive::Absent;
    const std::string_view strType = pBest->m_strFileSystem;
    if (IsRemoteFileSystem(strType))
        return EPathDrive::Remote;
    if (strType == "iso9660" || strType == "udf" || pBest->m_strSource.starts_with("/dev/sr"))
        return EPathDrive::Optical;
    for (std::string_view strMountFolder : {"/media", "/run/media", "/mnt"}) {
        if (IsUnder(strPath, strMountFolder) && !IsUnder(pBest->m_strMountPoint, strMountFolder))
            return EPathDrive::Absent;
    }
    return IsRemovableDevice(pBest->m_strSource) ? EPathDrive::Removable : EPathDrive::Fixed;
}

EPathDrive GetPathDriveKind(const CWString& strPath)
{
    PathDriveProvider fnProvider;
    {
        std::lock_guard lock(g_providerMutex);
        fnProvider = g_fnProvider;
    }
    return fnProvider ? fnProvider(strPath) : SystemPathDriveKind(strPath);
}

PathDriveProvider InstallPathDriveProvider(PathDriveProvider fnProvider)
{
    std::lock_guard lock(g_providerMutex);
    PathDriveProvider fnPrevious = std::move(g_fnProvider);
    g_fnProvider = std::move(fnProvider);
    return fnPrevious;
}
