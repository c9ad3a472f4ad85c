#include "platform/render3d/RenderDevice.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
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

// A square over the whole target at depth 0.5 (every matrix the identity), drawn in one go.
void DrawWholeTarget(CRenderDevice& device)
{
    const SDXVertex aSquare[] = {{-1, -1, 0.5F, 0, 0, -1, 0, 1},
                                 {-1, 1, 0.5F, 0, 0, -1, 0, 0},
                                 {1, 1, 0.5F, 0, 0, -1, 1, 0},
                                 {1, -1, 0.5F, 0, 0, -1, 1, 1}};
    device.DrawPrimitive(D3DPT_TRIANGLEFAN, aSquare, 2);
}

unsigned MakeTexture(CRenderDevice& device, uint32_t nPixel)
{
    const unsigned nTexture = device.CreateTexture(2, 2);
    const uint32_t anPixels[] = {nPixel, nPixel, nPixel, nPixel};
    EXPECT_TRUE(device.UploadTexture(nTexture, 2, 2, anPixels));
    return nTexture;
}

// Each channel of the source over the target by the source's alpha (its alpha too), as the
// frame buffer's bytes round it.
uint32_t Over(uint32_t nSource, uint32_t nTarget)
{
    const uint32_t nAlpha = nSource >> 24;
    uint32_t nResult = 0;
    for (int nShift = 0; nShift < 32; nShift += 8) {
        const uint32_t s = (nSource >> nShift) & 0xFF, t = (nTarget >> nShift) & 0xFF;
        nResult |= ((s * nAlpha + t * (255 - nAlpha) + 127) / 255) << nShift;
    }
    return nResult;
}

bool Near(uint32_t nExpected, uint32_t nActual)
{
    for (int nShift = 0; nShift < 32; nShift += 8)
        if (std::abs(int((nExpected >> nShift) & 0xFF) - int((nActual >> nShift) & 0xFF)) > 1)
            return false;
    return true;
}

// The device leaves blending off where every fragment is opaque and the frame is what blending
// would have given; wherever the alpha can fall below 1 (the texture's, the texture factor,
// the lit material's, the mask stage) it blends, and additive blending always adds. A texture
// asked for, unset and set again, made, dropped or bound by the text draws between, is the one
// the next draw shows.
TEST(RenderDeviceTest, ADrawBlendsWhereItsAlphaCanFallBelowOneAndShowsTheTextureLastAskedFor)
{
    constexpr uint32_t kGround = 0xFF2040A0U;
    constexpr uint32_t kGrey = 0xFF808080U;
    CRenderDevice device;
    ASSERT_TRUE(StartDevice(device, 8, 8, 0));
    const unsigned nGrey = MakeTexture(device, kGrey);
    const unsigned nHalf = MakeTexture(device, 0x80C0C0C0U);
    unsigned nMade = 0;
    struct SCase {
        const char* pszName;
        std::function<void()> fnPrepare;
        uint32_t nExpected;
    };
    const SCase aCases[] = {
        {"untextured white", [] {}, 0xFFFFFFFFU},
        {"lit by a material of alpha 0.5 and no light",
         [&] {
             D3DMATERIAL9 material;
             material.Diffuse = {1, 1, 1, 0.5F};
             device.SetMaterial(material);
             device.SetAmbient(0);
             device.SetLighting(true);
         },
         Over(0x80000000U, kGround)},
        {"an opaque texture", [&] { device.SetTexture(nGrey); }, kGrey},
        {"a translucent texture", [&] { device.SetTexture(nHalf); }, Over(0x80C0C0C0U, kGround)},
        {"an opaque texture at factor 0.5",
         [&] {
             device.SetTexture(nGrey);
             device.SetAlphaFactor(128.0F / 255.0F);
         },
         Over(0x80808080U, kGround)},
        {"an opaque texture at factor 1",
         [&] {
             device.SetTexture(nGrey);
             device.SetAlphaFactor(1.0F);
         },
         kGrey},
        {"an opaque texture under a translucent mask",
         [&] {
             device.SetTexture(nGrey);
             device.SetProjectedTexture(nHalf);
         },
         Over(0x80808080U, kGround)},
        {"an opaque texture added",
         [&] {
             device.SetTexture(nGrey);
             device.SetBlending(true);
         },
         0xFFA0C0FFU},
        {"a texture asked for and unset",
         [&] {
             device.SetTexture(nGrey);
             device.SetTexture(0);
         },
         0xFFFFFFFFU},
        {"a texture asked for before another is made",
         [&] {
             device.SetTexture(nHalf);
             DrawWholeTarget(device);
             device.SetTexture(nGrey);
             DrawWholeTarget(device);
             nMade = MakeTexture(device, 0xFF00FF00U);
             device.BeginFrame(kGround, 1.0F);
         },
         kGrey},
        {"a texture dropped",
         [&] {
             device.SetTexture(nMade);
             DrawWholeTarget(device);
             device.DeleteTexture(nMade);
             device.BeginFrame(kGround, 1.0F);
         },
         0xFFFFFFFFU},
        {"a texture asked for after the text draws bound theirs",
         [&] {
             device.SetTexture(nGrey);
             DrawWholeTarget(device);
             const SDXScreenVertex aCorner[] = {
                 {0, 0, 0, 1, 0xFF00FF00U, 0, 0}, {1, 0, 0, 1, 0xFF00FF00U, 1, 0}, {0, 1, 0, 1, 0xFF00FF00U, 0, 1}};
             device.DrawScreenTriangles(aCorner, 1, nHalf, false);
             device.BeginFrame(kGround, 1.0F);
         },
         kGrey},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.pszName);
        device.BeginFrame(kGround, 1.0F);
        device.SetRenderStates(SRenderStates{});
        device.SetCullMode(D3DCULL_NONE);
        test.fnPrepare();
        DrawWholeTarget(device);
        std::vector<uint32_t> anPixels(8 * 8);
        ASSERT_TRUE(device.ReadBack(anPixels.data()));
        EXPECT_PRED2(Near, test.nExpected, anPixels[4 * 8 + 4]);
        device.SetProjectedTexture(0);
        device.SetBlending(false);
        device.SetLighting(false);
        device.SetAlphaFactor(-1.0F);
    }
    // The flag follows the pixels: the opaque texture filled with translucent ones blends.
    const uint32_t anHalf[] = {0x80C0C0C0U, 0x80C0C0C0U, 0x80C0C0C0U, 0x80C0C0C0U};
    ASSERT_TRUE(device.UploadTexture(nGrey, 2, 2, anHalf));
    device.BeginFrame(kGround, 1.0F);
    device.SetRenderStates(SRenderStates{});
    device.SetCullMode(D3DCULL_NONE);
    device.SetTexture(nGrey);
    DrawWholeTarget(device);
    std::vector<uint32_t> anPixels(8 * 8);
    ASSERT_TRUE(device.ReadBack(anPixels.data()));
    EXPECT_PRED2(Near, Over(0x80C0C0C0U, kGround), anPixels[4 * 8 + 4]);
}

// Two windows' engines on one thread: each device draws with its own textures into its own frame,
// whichever was made or used last, and one that goes leaves the other drawing.
TEST(RenderDeviceTest, TwoDevicesOnOneThreadEachDrawWithTheirOwnTexturesAndFrames)
{
    auto spFirst = std::make_unique<CRenderDevice>();
    ASSERT_TRUE(StartDevice(*spFirst, 8, 8, 0));
    const unsigned nRed = MakeTexture(*spFirst, 0xFFFF0000U);
    CRenderDevice second;
    ASSERT_TRUE(StartDevice(second, 4, 4, 0));
    const unsigned nBlue = MakeTexture(second, 0xFF0000FFU);
    const auto drawn = [](CRenderDevice& device, unsigned nTexture, int nSide) {
        device.BeginFrame(0xFF000000U, 1.0F);
        device.SetTexture(nTexture);
        DrawWholeTarget(device);
        std::vector<uint32_t> anPixels(size_t(nSide * nSide));
        EXPECT_TRUE(device.ReadBack(anPixels.data()));
        return anPixels[size_t(nSide * nSide / 2 + nSide / 2)];
    };
    EXPECT_EQ(0xFFFF0000U, drawn(*spFirst, nRed, 8));
    EXPECT_EQ(0xFF0000FFU, drawn(second, nBlue, 4));
    EXPECT_EQ(0xFFFF0000U, drawn(*spFirst, nRed, 8));
    spFirst->DeleteTexture(nRed);
    spFirst.reset();
    EXPECT_EQ(0xFF0000FFU, drawn(second, nBlue, 4));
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
