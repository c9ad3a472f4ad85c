// The CD writer control over libburn: a stdio: pseudo-drive on a file is found as a writer, and
// its blank "disc" answers with room to write; profiles and speeds map as the burner reads them.

#include <filesystem>
#include <fstream>

#include "platform/disc/CdWriter.h"
#include "support/HalvoraTest.h"

namespace {

class CdWriterTest : public CHalvoraTest {};

TEST_F(CdWriterTest, AStdioPseudoDriveIsAWriterWithABlankWritableDisc)
{
    const std::filesystem::path file = HomePath() / "disc.iso";
    std::unique_ptr<ICdWriter> spWriter = CreateLibburnCdWriter({file.string()});
    ASSERT_TRUE(spWriter->InitializeWriter(0));
    ASSERT_EQ(spWriter->GetDeviceCount(), 1);
    SCdWriterDeviceInfo info;
    ASSERT_TRUE(spWriter->GetDeviceInfo(0, info));
    EXPECT_EQ(info.strDrive, file.string());
    EXPECT_FALSE(spWriter->GetDeviceInfo(1, info));
    ASSERT_TRUE(spWriter->SelectDevice(info.nAdapter, info.nTarget, info.nLun));
    SCdWriterDisc disc;
    ASSERT_TRUE(spWriter->QueryDisc(disc));
    EXPECT_TRUE(disc.bPresent);
    EXPECT_TRUE(disc.bBlank);
    EXPECT_TRUE(disc.bWritable);
    EXPECT_GT(disc.nFreeBlocks, 0);
    EXPECT_FALSE(spWriter->SelectDevice(7, 7, 7));
}

TEST(CdWriterTables, ProfilesAndSpeedsMapAsTheBurnerReadsThem)
{
    const struct {
        int nProfile;
        int nType;
    } kProfiles[] = {{0x09, 2}, {0x0a, 3}, {0x11, 5}, {0x13, 6}, {0x14, 6}, {0x1b, 7},
                     {0x1a, 8}, {0x12, 8}, {0x2b, 9}, {0x00, 0}, {0x41, 0}, {0xffff, 0}};
    for (const auto& entry : kProfiles)
        EXPECT_EQ(DiscTypeOfProfile(entry.nProfile), entry.nType) << entry.nProfile;
    EXPECT_EQ(SpeedXOfKBps(0), 0);
    EXPECT_EQ(SpeedXOfKBps(176), 1);
    EXPECT_EQ(SpeedXOfKBps(2822), 16);
    EXPECT_EQ(SpeedXOfKBps(7056), 40);
}

} // namespace
