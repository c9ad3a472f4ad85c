// The drive table takes the devices udev marks as CD drives, named by maker and model, and
// falls back on the CD driver's names where udev has not processed the devices.

#include "platform/disc/CdDriveTable.h"

#include <gtest/gtest.h>

namespace {

SUdevBlockDevice Device(const std::string& strKernelName, bool bInitialized,
                        std::map<std::string, std::string> properties = {})
{
    properties.emplace("DEVTYPE", "disk");
    return {"/dev/" + strKernelName, strKernelName, bInitialized, std::move(properties)};
}

TEST(CdDriveTableTest, DrivesAreTheDevicesMarkedAsCdDrives)
{
    const std::vector<SUdevBlockDevice> aDevices = {
        Device("sr1", true, {{"ID_CDROM", "1"}, {"ID_VENDOR", "HL-DT-ST"}, {"ID_MODEL", "DVDRAM_GH24NSD1"}}),
        Device("sda", true, {{"ID_TYPE", "disk"}}),
        Device("sr0", true, {{"ID_CDROM", "1"}}),
        // A USB drive with a name of its own kind is still a CD drive; a partition is none.
        Device("sdb", true, {{"ID_CDROM", "1"}, {"ID_MODEL", "External"}}),
        {"/dev/sdb1", "sdb1", true, {{"ID_CDROM", "1"}, {"DEVTYPE", "partition"}}},
        // Named like a CD drive, but udev says it is none.
        Device("sr9", true),
    };
    const std::vector<SCdDrive> aDrives = CdDrivesOfDevices(aDevices);
    ASSERT_EQ(3u, aDrives.size());
    EXPECT_EQ("/dev/sdb", aDrives[0].strDevice);
    EXPECT_EQ("External", aDrives[0].strName);
    EXPECT_EQ("/dev/sr0", aDrives[1].strDevice);
    EXPECT_EQ("", aDrives[1].strName);
    EXPECT_EQ("/dev/sr1", aDrives[2].strDevice);
    EXPECT_EQ("HL-DT-ST DVDRAM GH24NSD1", aDrives[2].strName);
}

TEST(CdDriveTableTest, WithoutUdevTheCdDriversDevicesAreTaken)
{
    const std::vector<SCdDrive> aDrives = CdDrivesOfDevices(
        {Device("sda", false), Device("sr0", false), Device("loop0", false)});
    ASSERT_EQ(1u, aDrives.size());
    EXPECT_EQ("/dev/sr0", aDrives[0].strDevice);
}

} // namespace
