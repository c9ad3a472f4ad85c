// The drive a path lies on, from the mount table: a stick that is not mounted leaves its mount
// point folder on the root file system, and that must not pass for a fixed disk.

#include "tools/library/PathDrives.h"

#include <gtest/gtest.h>

#include "platform/volumes/LinuxVolumeProvider.h"

namespace {

TEST(PathDrivesTest, TheMountThatHoldsAPathDecidesItsDrive)
{
    const std::vector<SMountEntry> aMounts = {
        {"/dev/nvme0n1p2", "/", "ext4"},
        {"/dev/nvme0n1p3", "/home", "ext4"},
        {"server:/export", "/home/u/nas", "nfs4"},
        {"sshfs#u@host:", "/mnt/remote", "fuse.sshfs"},
        {"/dev/sr0", "/media/u/DISC", "iso9660"},
        {"/dev/sdz1", "/media/u/STICK", "vfat"},
        {"tmpfs", "/run", "tmpfs"},
    };
    const std::pair<const char*, EPathDrive> kCases[] = {
        {"/home/u/Music/a.mp3", EPathDrive::Fixed},
        {"/home/u/nas/a.mp3", EPathDrive::Remote},
        {"/home/u/nasty/a.mp3", EPathDrive::Fixed},
        {"/mnt/remote/a.mp3", EPathDrive::Remote},
        {"/media/u/DISC/a.mp3", EPathDrive::Optical},
        {"/media/u/STICK/a.mp3", EPathDrive::Fixed}, // sdz is no device here: not marked removable
        {"/media/u/OTHER/a.mp3", EPathDrive::Absent},
        {"/run/media/u/OTHER/a.mp3", EPathDrive::Absent},
        {"/mnt/backup/a.mp3", EPathDrive::Absent},
        {"/srv/music/a.mp3", EPathDrive::Fixed},
    };
    for (const auto& [pszPath, eDrive] : kCases)
        EXPECT_EQ(eDrive, PathDriveFromMounts(pszPath, aMounts)) << pszPath;
    EXPECT_EQ(EPathDrive::Absent, PathDriveFromMounts("/a.mp3", {}));
}

} // namespace
