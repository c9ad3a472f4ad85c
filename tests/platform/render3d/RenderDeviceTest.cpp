#include "platform/render3d/RenderDevice.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

bool StartDevice(CRenderDevice& device, int nWidth, int nHeight, int nSamples)
{
    return device.OpenDisplay() && device.CreateContext() && device.ChooseDepthFormat() &&
           device.CreateTarget(nWidth, nHeight, nSamples);
}

// A frame cleared to one colour with a band cleared at its top reads back with the band in the
// top rows: OpenGL's bottom-up rows come back top first. The same holds multisampled.
TEST(RenderDeviceTest, AFrameReadsBackTopRowFirst)
{
    for (int nSamples : {0, 4}) {
        SCOPED_TRACE(nSamples);
        CRenderDevice device;
        ASSERT_TRUE(StartDevice(device, 64, 48, nSamples)) << "error 0x" << std::hex << device.GetErrorCode();
        EXPECT_NE(std::string::npos, device.Describe().find("OpenGL 4.5")) << device.Describe();
        EXPECT_GE(device.GetDepthBits(), 16);
        EXPECT_EQ(nSamples, device.GetSamples());
        device.BeginFrame(0xFF204060, 1.0F);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 48 - 8, 64, 8);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        std::vector<uint32_t> anPixels(64 * 48);
        ASSERT_TRUE(device.ReadBack(anPixels.data()));
        EXPECT_EQ(0xFFFF0000U, anPixels[0]);
        EXPECT_EQ(0xFFFF0000U, anPixels[7 * 64 + 63]);
        EXPECT_EQ(0xFF204060U, anPixels[8 * 64]);
        EXPECT_EQ(0xFF204060U, anPixels[47 * 64 + 63]);
    }
}

TEST(RenderDeviceTest, ATargetNeedsAContextAndASize)
{
    CRenderDevice device;
    EXPECT_FALSE(device.CreateTarget(16, 16, 0)) << "no context yet";
    ASSERT_TRUE(device.OpenDisplay() && device.CreateContext() && device.ChooseDepthFormat());
    EXPECT_FALSE(device.CreateTarget(0, 16, 0));
    EXPECT_TRUE(device.CreateTarget(16, 16, 64)) << "more samples than the device has fall to its most";
    EXPECT_EQ(device.GetMaxSamples(), device.GetSamples());
    EXPECT_GE(device.GetMaxTextureSize(), 2048);
    device.Release();
    EXPECT_EQ(0, device.GetWidth());
    EXPECT_EQ(0, device.GetMaxSamples());
}

} // namespace
