/*
 * Checks that opening a tray works only for optical drives, and that in the simulated provider it
 * also removes the disc.
 */
#include <gtest/gtest.h>

#include "platform/volumes/LinuxVolumeProvider.h"
#include "platform/volumes/SimulatedVolumeProvider.h"

TEST(VolumeTrayTest, OpeningATrayTakesTheDiscOutOfAnOpticalDriveOnly)
{
    CSimulatedVolumeProvider volumes;
    volumes.SetOpticalDisc(u"/dev/sr0", u"/media/cd", 0x1234, u"DISC");
    SVolumeInfo usb;
    usb.m_strDevice = u"/dev/sdb1";
    usb.m_strMountPoint = u"/media/usb";
    usb.m_bReady = true;
    volumes.SetVolume(usb);

    // One device is present but not optical, the other was never added. Neither refusal may raise
    // the open count, so the 1 expected below comes from /dev/sr0 alone.
    EXPECT_FALSE(volumes.OpenTray(u"/dev/sdb1"));
    EXPECT_FALSE(volumes.OpenTray(u"/dev/sr9"));
    EXPECT_TRUE(volumes.OpenTray(u"/dev/sr0"));
    EXPECT_EQ(volumes.GetTrayOpenCount(), 1);
    EXPECT_FALSE(volumes.IsDriveReady(u"/dev/sr0"));
    SVolumeInfo info;
    EXPECT_FALSE(volumes.ReadVolume(u"/dev/sr0", info));

    // The real provider opens only optical drives.
    CLinuxVolumeProvider provider;
    EXPECT_FALSE(provider.OpenTray(u"/dev/null"));
    EXPECT_FALSE(provider.OpenTray(u"/nonexistent/sr0"));
}
