// The DVD rip manager's space check: the disc's VIDEO_TS bytes and the margin must be less than
// the free space; exactly that much is too little.

#include <filesystem>

#include "disc/dvd/DVDRipManager.h"
#include "disc/DVDFixtures.h"
#include "support/HalvoraTest.h"

namespace {

class DVDRipManagerTest : public CHalvoraTest {};

TEST_F(DVDRipManagerTest, TheSpaceCheckWantsMoreThanTheDiscAndItsMargin)
{
    const std::filesystem::path disc = HomePath() / "disc";
    ASSERT_TRUE(dvdtest::WriteDVDFolder(disc, {{3, 2}}, 1));
    int64_t nBytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(disc / "VIDEO_TS"))
        nBytes += static_cast<int64_t>(entry.file_size());
    const int64_t nNeeded = CDVDRipManager::GetNeededBytes(CWString::FromUtf8(disc.string() + "/"));
    EXPECT_EQ(nNeeded, nBytes);
    const int64_t nWithMargin = nNeeded + kDVDRipSpaceMargin;
    EXPECT_FALSE(CDVDRipManager::HasRoomForDVDRip(nWithMargin, nWithMargin));
    EXPECT_FALSE(CDVDRipManager::HasRoomForDVDRip(nWithMargin, nNeeded));
    EXPECT_TRUE(CDVDRipManager::HasRoomForDVDRip(nWithMargin, nWithMargin + 1));
    // The VIDEO_TS folder itself may be named.
    EXPECT_EQ(CDVDRipManager::GetNeededBytes(CWString::FromUtf8((disc / "VIDEO_TS").string() + "/")), nBytes);
}

} // namespace
