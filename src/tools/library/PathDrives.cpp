/*
 * Classifies an absolute path by finding the mount that holds it and judging that mount's file
 * system type, source device and place. A query goes to the installed provider if there is one,
 * otherwise to a process-wide mount table that refreshes itself from the kernel before it is
 * searched. The provider and the table each have their own mutex.
 */
#include "tools/library/PathDrives.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "core/FileDescriptor.h"
#include "platform/volumes/LinuxVolumeProvider.h"

namespace {

std::mutex g_providerMutex;
PathDriveProvider g_fnProvider;

// Whether the path is the folder or lies below it, compared by whole components.
bool IsUnder(std::string_view strPath, std::string_view strFolder)
{
    // The root already ends in the separator, so the component test below would look for a second
    // one and fail.
    if (strFolder == "/")
        return true;
    // With the folder /mnt/a, the path /mnt/a/x matches but /mnt/ab does not: the character after
    // the prefix is b, not a slash.
    return strPath.starts_with(strFolder) && (strPath.size() == strFolder.size() || strPath[strFolder.size()] == '/');
}

bool IsRemoteFileSystem(std::string_view strType)
{
    constexpr std::array<std::string_view, 9> kRemote = {"nfs", "nfs4", "cifs", "smb3", "smbfs",
                                                         "9p",  "afs",  "ceph", "davfs"};
    for (std::string_view strRemote : kRemote)
        if (strType == strRemote)
            return true;
    // FUSE mounts can carry a subtype after a dot, as in fuse.sshfs. A fuseblk mount has no dot
    // there, so it is judged by its device instead.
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
    // The class entry is a symbolic link into the device tree, where a partition's folder lies
    // inside its disk's folder, so the parent holds the disk's mark. A file that cannot be read
    // gives an empty line and counts as not removable.
    return ReadFirstLine(strClass + "/../removable") == "1";
}

// The mount table, read again only when the kernel tells that it changed: the library check
// asks for every folder of the library, and the table is long on a desktop.
class CMountTable {
public:
    static CMountTable& Get()
    {
        // Never deleted, so it stays valid while static objects are destroyed at exit.
        static auto* s_pTable = new CMountTable;
        return *s_pTable;
    }

    EPathDrive DriveKind(const std::string& strPath)
    {
        // Held during the device lookups too, because they fill m_mapRemovable.
        std::lock_guard lock(m_mutex);
        RefreshLocked();
        return PathDriveFromMounts(strPath, m_aMounts, &m_mapRemovable);
    }

private:
    void RefreshLocked()
    {
        if (!m_file.IsValid())
            m_file.Reset(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
        if (!m_file.IsValid())
            return;
        // Polling the table reports a priority event once after each mount or unmount.
        pollfd changed{m_file.Get(), POLLPRI, 0};
        // The poll comes before the read, so a mount made during the read is still reported to the
        // next call.
        const bool bChanged = poll(&changed, 1, 0) > 0 && (changed.revents & (POLLPRI | POLLERR)) != 0;
        if (m_bRead && !bChanged)
            return;
        std::string strText;
        char szBuffer[16384];
        ssize_t nRead = 0;
        if (lseek(m_file.Get(), 0, SEEK_SET) == 0) {
            while ((nRead = read(m_file.Get(), szBuffer, sizeof(szBuffer))) > 0)
                strText.append(szBuffer, size_t(nRead));
        }
        // Only a read that reached the end and gave text counts. Otherwise the former entries stay
        // in use and the cleared flag makes the next call read again.
        m_bRead = nRead == 0 && !strText.empty();
        if (!m_bRead)
            return;
        m_aMounts = ParseMountInfo(strText);
        // A device mounted anew may be another disk under the same name.
        m_mapRemovable.clear();
    }

    std::mutex m_mutex;
    CFileDescriptor m_file;
    bool m_bRead = false;
    std::vector<SMountEntry> m_aMounts;
    std::map<std::string, bool> m_mapRemovable;
};

EPathDrive SystemPathDriveKind(const CWString& strPath)
{
    return CMountTable::Get().DriveKind(strPath.ToUtf8());
}

} // namespace

EPathDrive PathDriveFromMounts(const std::string& strPath, const std::vector<SMountEntry>& aMounts,
                               std::map<std::string, bool>* pmapRemovable)
{
    const SMountEntry* pBest = nullptr;
    for (const SMountEntry& mount : aMounts) {
        // The longest mount point wins; among equal ones the later entry does, as it was mounted
        // over the earlier.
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
        // With only / mounted, /media/usb/a.mp3 is held by /, which is not under /media, so it is
        // absent. Once /media/usb is mounted, that mount is the best match and the check lets it
        // pass.
        if (IsUnder(strPath, strMountFolder) && !IsUnder(pBest->m_strMountPoint, strMountFolder))
            return EPathDrive::Absent;
    }
    bool bRemovable = false;
    if (!pmapRemovable) {
        bRemovable = IsRemovableDevice(pBest->m_strSource);
    } else {
        // A new device is entered first and then looked up, so later paths on it need no further
        // reading of its mark.
        const auto [it, bNew] = pmapRemovable->try_emplace(pBest->m_strSource, false);
        if (bNew)
            it->second = IsRemovableDevice(pBest->m_strSource);
        bRemovable = it->second;
    }
    return bRemovable ? EPathDrive::Removable : EPathDrive::Fixed;
}

EPathDrive GetPathDriveKind(const CWString& strPath)
{
    PathDriveProvider fnProvider;
    {
        // The provider is copied and called outside the lock, so it may itself install another
        // provider without a deadlock.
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
