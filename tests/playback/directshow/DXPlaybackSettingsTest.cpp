#include "playback/directshow/DXPlaybackSettings.h"

#include <gtest/gtest.h>

TEST(DXPlaybackSettingsTest, StartsWithTheDefaultsOfCurrentSystems)
{
    const CDXPlaybackSettings settings;
    EXPECT_EQ(0, settings.GetUseYUVMixingMode()) << "YUV mixing is for systems before Vista";
    EXPECT_EQ(0, settings.GetDynamicDecimation());
    EXPECT_EQ(1, settings.GetDynamicSwitchToBOB());
    EXPECT_TRUE(settings.GetKeyPath().IsEmpty());
}
