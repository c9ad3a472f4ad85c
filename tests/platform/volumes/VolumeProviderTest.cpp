/*
 * Checks how volumes are identified and found: serial numbers derived from UUID text, mount table
 * parsing, the Linux provider on the running machine, and the replacement of the global provider
 * by a simulated one. The first two feed fixed text to free functions and compare exact results.
 * The Linux test can only check the form of what it gets, since the machine's volumes vary.
 */
#include <gtest/gtest.h>

#include "platform/volumes/LinuxVolumeProvider.h"
#include "platform/volumes/SimulatedVolumeProvider.h"

TEST(VolumeSerialTest, SerialsComeFromTheFileSystemsOwnIdOrAStableHash)
{
    struct SCase {
        const char16_t* szUuid;
        uint32_t nSerial;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"1234-ABCD", 0x1234ABCD, "FAT volume id"},
        {u"1234-abcd", 0x1234ABCD, "FAT volume id in lower case"},
        {u"0123456789ABCDEF", 0x89ABCDEF, "NTFS serial: its low 32 bits"},
        {u"", 0, "no UUID"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nSerial, VolumeSerialFromUuid(c.szUuid));
    }
    // The ISO date form matches neither the FAT nor the NTFS shape, so it is hashed. The result
    // must be nonzero, because 0 means no UUID, and the same on every call.
    const uint32_t nIso = VolumeSerialFromUuid(u"2023-01-15-12-34-56-00");
    EXPECT_NE(0u, nIso);
    EXPECT_EQ(nIso, VolumeSerialFromUuid(u"2023-01-15-12-34-56-00"));
    const uint32_t nExt4 = VolumeSerialFromUuid(u"6f1c2a8e-3b7d-4c1e-9a55-0d2e4f6a8b10");
    // The two spellings differ only in case, so case must not affect the hash.
    EXPECT_EQ(nExt4, VolumeSerialFromUuid(u"6F1C2A8E-3B7D-4C1E-9A55-0D2E4F6A8B10"));
    EXPECT_NE(nIso, nExt4);
    // Hex-looking texts of other shapes are hashed, not read.
    EXPECT_NE(0x1234ABCDu, VolumeSerialFromUuid(u"12-34ABCD"));
}

TEST(MountInfoTest, ParsesEntriesAndUndoesEscapes)
{
    const std::string strText =
        "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
        "40 22 11:0 / /media/user/My\\040Disc ro,nosuid shared:7 master:2 - iso9660 /dev/sr0 ro\n"
        "41 22 0:5 / /proc rw - proc proc rw\n"
        "garbage line\n"
        "42 22 0:6 / /x rw -\n";
    // Five lines give three entries: the garbage line has no usable fields, and the last has
    // nothing after its "-". The number of optional fields before the "-" varies from none to two
    // here, so the file system and source must be located from that separator. "\040" is an octal
    // escape for a space.
    const std::vector<SMountEntry> aEntries = ParseMountInfo(strText);
    ASSERT_EQ(3u, aEntries.size());
    EXPECT_EQ("/dev/sda2", aEntries[0].m_strSource);
    EXPECT_EQ("/", aEntries[0].m_strMountPoint);
    EXPECT_EQ("ext4", aEntries[0].m_strFileSystem);
    EXPECT_EQ("/dev/sr0", aEntries[1].m_strSource);
    EXPECT_EQ("/media/user/My Disc", aEntries[1].m_strMountPoint);
    EXPECT_EQ("iso9660", aEntries[1].m_strFileSystem);
    EXPECT_EQ("proc", aEntries[2].m_strSource);
}

TEST(LinuxVolumeProviderTest, ListsThisMachinesVolumes)
{
    // Nothing is assumed about what is mounted here: the calls must only work.
    CLinuxVolumeProvider provider;
    for (const SVolumeInfo& volume : provider.GetVolumes()) {
        SCOPED_TRACE(volume.m_strDevice.ToUtf8());
        EXPECT_TRUE(volume.m_strDevice.StartsWith(u"/dev/", ECase::Sensitive));
        // The emptiness test keeps the index from becoming -1. Under this check a root mount can't
        // be reported as "/".
        if (volume.m_strMountPoint.IsNotEmpty()) {
            EXPECT_NE(u'/', volume.m_strMountPoint[volume.m_strMountPoint.GetLength() - 1]);
        }
        SVolumeInfo read;
        (void)provider.ReadVolume(volume.m_strDevice, read);
        (void)provider.IsDriveReady(volume.m_strDevice);
    }
    SVolumeInfo none;
    EXPECT_FALSE(provider.ReadVolume(u"/dev/no-such-device", none));
}

TEST(SimulatedVolumeProviderTest, InstalledProviderIsUsedUntilRestored)
{
    CSimulatedVolumeProvider simulated;
    simulated.SetOpticalDisc(u"/dev/sr0", u"/media/x", 0x1234ABCD, u"DISC");
    {
        CScopedVolumeProvider scoped(&simulated);
        ASSERT_EQ(&simulated, &GetVolumeProvider());
        SVolumeInfo info;
        ASSERT_TRUE(GetVolumeProvider().ReadVolume(u"/dev/sr0", info));
        EXPECT_EQ(0x1234ABCDu, info.m_nSerial);
        // The scope installed this very object, so a change made to it directly shows at once
        // through GetVolumeProvider().
        simulated.EjectDisc(u"/dev/sr0");
        EXPECT_FALSE(GetVolumeProvider().IsDriveReady(u"/dev/sr0"));
        EXPECT_FALSE(GetVolumeProvider().ReadVolume(u"/dev/sr0", info));
    }
    // The cast makes both sides IVolumeProvider pointers, so the addresses are compared as the
    // same base type.
    EXPECT_NE(static_cast<IVolumeProvider*>(&simulated), &GetVolumeProvider());
}
