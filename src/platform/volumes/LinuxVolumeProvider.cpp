/*
 * Lists mounted device volumes and optical drives, and describes one device on request. Mounts
 * come from the kernel's mountinfo table. Label and serial come from a blkid probe, or from udev's
 * links when no probe can be made for the device. CanonicalDevice turns links into device nodes,
 * so that mounts, drives and requests can be matched by path. IsDriveReady asks an optical drive
 * whether it holds a disc, and other devices count as ready.
 */
#include "platform/volumes/LinuxVolumeProvider.h"

#include <blkid/blkid.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

#include "core/FileDescriptor.h"
#include "platform/disc/CdDriveTable.h"

namespace {

namespace fs = std::filesystem;

struct CBlkidProbeFree {
    void operator()(blkid_probe p) const { blkid_free_probe(p); }
};
using CBlkidProbePtr = std::unique_ptr<std::remove_pointer_t<blkid_probe>, CBlkidProbeFree>;

// Replaces each escape (prefix + nDigits digits of the base) by the byte it codes; a
// prefix without its digits stays as it is.
std::string UnescapeBytes(const std::string& strText, const std::string& strPrefix, int nDigits, int nBase)
{
    std::string strOut;
    const size_t nEscape = strPrefix.size() + static_cast<size_t>(nDigits);
    for (size_t i = 0; i < strText.size(); ++i) {
        if (strText.compare(i, strPrefix.size(), strPrefix) == 0 && i + nEscape <= strText.size()) {
            const std::string strDigits = strText.substr(i + strPrefix.size(), static_cast<size_t>(nDigits));
            char* pEnd = nullptr;
            const long nByte = std::strtol(strDigits.c_str(), &pEnd, nBase);
            // The digits must be used up and give a byte: "\040" gives 32, a blank, while "\400"
            // would be 256 and stays as text.
            if (pEnd == strDigits.c_str() + strDigits.size() && nByte >= 0 && nByte <= 0xFF) {
                strOut += static_cast<char>(nByte);
                // The loop's own ++i covers the last character: for "\040" nEscape is 4, so i
                // moves on by 3 here.
                i += nEscape - 1;
                continue;
            }
        }
        strOut += strText[i];
    }
    return strOut;
}

// mountinfo writes blank, tab, newline and backslash as "\" + three octal digits.
std::string UnescapeMountText(const std::string& strText)
{
    return UnescapeBytes(strText, "\\", 3, 8);
}

// The canonical device path ("/dev/disk/by-label/X" -> "/dev/sr0"); the text itself when it
// names nothing.
std::string CanonicalDevice(const std::string& strDevice)
{
    std::error_code error;
    const fs::path path = fs::canonical(strDevice, error);
    return error ? strDevice : path.string();
}

std::vector<SMountEntry> ReadMounts()
{
    std::ifstream file("/proc/self/mountinfo");
    std::stringstream text;
    // If the file cannot be opened nothing is copied, and the empty text parses to an empty list.
    text << file.rdbuf();
    return ParseMountInfo(text.str());
}

std::vector<std::string> ListOpticalDrives()
{
    std::vector<std::string> aDevices;
    for (const SCdDrive& drive : ListCdDrives())
        aDevices.push_back(drive.strDevice);
    return aDevices;
}

// The name of the udev link in /dev/disk/<folder>/ that points at the device; empty when none.
// udev writes unusual characters of labels as "\x" + two hex digits.
std::string FindUdevLink(const std::string& strFolder, const std::string& strDevice)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/dev/disk/" + strFolder, error)) {
        // The first link that resolves to the device wins: with "My\x20Disc" pointing at /dev/sr0,
        // asking for /dev/sr0 gives "My Disc". A missing folder has no entries and gives an empty
        // name.
        if (CanonicalDevice(entry.path().string()) != strDevice)
            continue;
        return UnescapeBytes(entry.path().filename().string(), "\\x", 2, 16);
    }
    return std::string();
}

// Type, label and UUID of the file system on the device (or in an image file).
bool ProbeFileSystem(const std::string& strDevice, SVolumeInfo& out)
{
    CBlkidProbePtr spProbe(blkid_new_probe_from_filename(strDevice.c_str()));
    if (!spProbe) {
        // Block devices are often readable by root only; udev's links name them for everyone.
        const std::string strUuid = FindUdevLink("by-uuid", strDevice);
        // The links tell no type, so m_strFileSystem keeps what the caller set; either a UUID or a
        // label counts as success.
        out.m_strLabel = CWString::FromUtf8(FindUdevLink("by-label", strDevice));
        out.m_nSerial = VolumeSerialFromUuid(CWString::FromUtf8(strUuid));
        return !strUuid.empty() || !out.m_strLabel.IsEmpty();
    }
    blkid_probe_enable_superblocks(spProbe.get(), 1);
    blkid_probe_set_superblocks_flags(spProbe.get(), BLKID_SUBLKS_TYPE | BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID);
    // Anything but 0 means nothing was found, the result was ambiguous or the probe failed; out
    // then stays as the caller filled it.
    if (blkid_do_safeprobe(spProbe.get()) != 0)
        return false;
    const auto Value = [&](const char* pszName) {
        const char* pszValue = nullptr;
        size_t nLength = 0;
        if (blkid_probe_lookup_value(spProbe.get(), pszName, &pszValue, &nLength) != 0 || !pszValue)
            return CWString();
        return CWString::FromUtf8(pszValue);
    };
    out.m_strFileSystem = Value("TYPE");
    out.m_strLabel = Value("LABEL");
    out.m_nSerial = VolumeSerialFromUuid(Value("UUID"));
    return true;
}

SVolumeInfo MakeVolume(const std::string& strDevice, const std::string& strMountPoint)
{
    SVolumeInfo info;
    info.m_strDevice = CWString::FromUtf8(strDevice);
    info.m_strMountPoint = CWString::FromUtf8(strMountPoint == "/" ? std::string() : strMountPoint);
    info.m_bOptical = IsCdDriveDevice(strDevice);
    return info;
}

} // namespace

std::vector<SMountEntry> ParseMountInfo(const std::string& strText)
{
    // "id parent major:minor root mount-point options [optional fields] - type source options"
    std::vector<SMountEntry> aEntries;
    std::istringstream lines(strText);
    std::string strLine;
    while (std::getline(lines, strLine)) {
        std::istringstream words(strLine);
        std::vector<std::string> aWords;
        for (std::string strWord; words >> strWord;)
            aWords.push_back(strWord);
        // The number of optional fields varies, so type and source are found from the dash. In "36
        // 25 11:0 / /media/a ro shared:1 - iso9660 /dev/sr0 ro" the dash is word 7, the mount
        // point word 4, the type word 8 and the source word 9. Lines too short for these are
        // skipped.
        const auto itDash = std::find(aWords.begin(), aWords.end(), "-");
        if (aWords.size() < 5 || itDash == aWords.end() || aWords.end() - itDash < 3 || itDash - aWords.begin() < 6)
            continue;
        // Unescaped only after the split, or a blank inside a mount point would have cut it into
        // two words.
        aEntries.push_back({UnescapeMountText(itDash[2]), UnescapeMountText(aWords[4]), itDash[1]});
    }
    return aEntries;
}

std::vector<SVolumeInfo> CLinuxVolumeProvider::GetVolumes()
{
    std::vector<SVolumeInfo> aVolumes;
    for (const SMountEntry& mount : ReadMounts()) {
        // Leaves out mounts with no device node behind them, such as proc or tmpfs.
        if (mount.m_strSource.rfind("/dev/", 0) != 0)
            continue;
        SVolumeInfo info = MakeVolume(CanonicalDevice(mount.m_strSource), mount.m_strMountPoint);
        ProbeFileSystem(mount.m_strSource, info);
        // Set after the probe, which writes its own type, so the kernel's name for the mounted
        // file system wins in this list.
        info.m_strFileSystem = CWString::FromUtf8(mount.m_strFileSystem);
        info.m_bReady = true;
        aVolumes.push_back(info);
    }
    for (const std::string& strDrive : ListOpticalDrives()) {
        // Mounted drives are in the list already; this adds only the others, with or without a
        // disc.
        const bool bMounted = std::any_of(aVolumes.begin(), aVolumes.end(),
                                          [&](const SVolumeInfo& v) { return v.m_strDevice.ToUtf8() == strDrive; });
        if (bMounted)
            continue;
        SVolumeInfo info = MakeVolume(strDrive, std::string());
        info.m_bReady = IsDriveReady(info.m_strDevice);
        aVolumes.push_back(info);
    }
    return aVolumes;
}

// Fills out even when it returns false, which means neither a probe nor a mount told anything
// about the device. The first matching mount is used. The probe runs last here, so a type it finds
// replaces the one from the mount table.
bool CLinuxVolumeProvider::ReadVolume(const CWString& strDevice, SVolumeInfo& out)
{
    const std::string strCanonical = CanonicalDevice(strDevice.ToUtf8());
    out = MakeVolume(strCanonical, std::string());
    out.m_bReady = IsDriveReady(strDevice);
    bool bMounted = false;
    for (const SMountEntry& mount : ReadMounts()) {
        if (mount.m_strSource.rfind("/dev/", 0) != 0 || CanonicalDevice(mount.m_strSource) != strCanonical)
            continue;
        out.m_strMountPoint = CWString::FromUtf8(mount.m_strMountPoint == "/" ? std::string() : mount.m_strMountPoint);
        out.m_strFileSystem = CWString::FromUtf8(mount.m_strFileSystem);
        bMounted = true;
        break;
    }
    const bool bProbed = ProbeFileSystem(strCanonical, out);
    return bProbed || bMounted;
}

bool CLinuxVolumeProvider::IsDriveReady(const CWString& strDevice)
{
    const std::string strPath = strDevice.ToUtf8();
    if (!IsCdDriveDevice(CanonicalDevice(strPath)))
        return true;
    // O_NONBLOCK: opening an empty drive must not wait for a disc or close the tray.
    CFileDescriptor fd(open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsValid())
        return false;
    // Only CDS_DISC_OK counts: an open tray, an empty drive, a drive still loading and a failed
    // ioctl all give false.
    return ioctl(fd.Get(), CDROM_DRIVE_STATUS, CDSL_CURRENT) == CDS_DISC_OK;
}

bool CLinuxVolumeProvider::OpenTray(const CWString& strDevice)
{
    const std::string strPath = strDevice.ToUtf8();
    if (!IsCdDriveDevice(CanonicalDevice(strPath)))
        return false;
    CFileDescriptor fd(open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsValid())
        return false;
    // Nothing is unmounted first; an eject the kernel refuses comes back as false.
    return ioctl(fd.Get(), CDROMEJECT, 0) == 0;
}
