/*
 * Checks reflections and shadow masks, both as numbers and as pixels. One test samples masks built
 * in memory, another drives the engine's mirror stack by hand and watches the device's states, and
 * the others render a small scene and read the green channel of the frame. Scenes are built from a
 * holder on the engine's root whose transform node carries the mask or the plane, with the drawn
 * object hung below it. Lighting is off, so brightness in the frame comes from alpha and not from
 * shading.
 */
#include "ui/render3d/DXMirrorStack.h"

#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/Wnd.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXMeshObject.h"
#include "ui/render3d/DXTextureObject.h"
#include "ui/render3d/DXTransform.h"

namespace {

constexpr int kMirrorFrame = 64;

class CMirrorHostWnd final : public VXWnd {};

// Draws what hangs from it.
class CMirrorHolder final : public CDXObject {
public:
    explicit CMirrorHolder(CDXCore* pEngine) : CDXObject(pEngine) { m_bDrawsChildren = true; }
};

class DXMirrorStackTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(VXWnd::Create(&m_host, 0, u"Halvora 3D Test", u"host", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                                  true, VXRect(0, 0, kMirrorFrame, kMirrorFrame), VXWndRef()));
        m_core.SetScene(kDXBackgroundScene);
        ASSERT_EQ(1, m_core.Initialize(m_host.GetHwnd())) << m_core.GetLastErrorText().ToUtf8();
        m_core.GetCamera()->SetMode(4);
        CDXLightSet* pLights = CDXObject::GetLightSet(m_core.GetRoot());
        pLights->SetLighting(false);
        pLights->Apply();
    }
    // The engine ends while its window still exists, and the UI thread is detached only after the
    // window is gone.
    void TearDown() override
    {
        m_core.Terminate();
        m_host.Destroy();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    // The frame as 0x00RRGGBB, top row first.
    std::vector<uint32_t> MirrorFrame()
    {
        Clock().Advance(33);
        EXPECT_EQ(1, m_core.Render());
        VXDrawContext dc;
        EXPECT_TRUE(dc.Prepare(kMirrorFrame, kMirrorFrame));
        EXPECT_TRUE(m_core.CopyFrameTo(dc.GetDC(), 0, 0));
        // The pixels are read straight from the bitmap's memory, so GDI's batched copy has to be
        // finished first.
        GdiFlush();
        std::vector<uint32_t> anFrame;
        for (int i = 0; i < kMirrorFrame * kMirrorFrame; ++i)
            anFrame.push_back(dc.GetImage()->GetBits()[i] & 0xFFFFFF);
        return anFrame;
    }
    static int GreenAt(const std::vector<uint32_t>& anFrame, int x, int y)
    {
        // Green is the second byte: 0x00FF00 shifted right by 8 gives 255. The scenes draw in pure
        // green, so this one channel measures how strongly an object shows. The coordinates are
        // not checked and must lie within 0 to 63.
        return int((anFrame[size_t(y * kMirrorFrame + x)] >> 8) & 0xFF);
    }
    // An object with a transform node of its own, on the root.
    CDXObject* AddHolder()
    {
        auto* pHolder = new CMirrorHolder(&m_core);
        m_core.GetRoot()->AddChild(pHolder);
        // Called for its effect, the result being unused: the holder needs its node before a mask
        // or plane can be set on it.
        pHolder->GetTransformNode();
        return pHolder;
    }
    // Returns a plain pointer that nothing holds yet; the caller has to hang it in the tree or
    // give it to a mesh.
    static CDXTextureObject* SolidTexture(CDXCore* pEngine, uint32_t nColour)
    {
        auto* pTexture = new CDXTextureObject(pEngine);
        const std::vector<uint32_t> anPixels(4 * 4, nColour);
        EXPECT_EQ(1, pTexture->CopyPixels(anPixels.data(), 4, 4));
        return pTexture;
    }

    CMirrorHostWnd m_host;
    CDXCore m_core;
};

} // namespace

// The mask is opaque inside its rectangle and falls off over the border: outside it when the
// rectangle grows, inside it when not; top and bottom only when asked.
TEST(DXShadowMaskTest, TheMaskFadesOverItsBorder)
{
    struct SCase {
        const char* pszWhat;
        bool bGrow, bFade;
        int x, y;
        int nAlpha;
    };
    const SCase aCases[] = {
        {"the middle", true, true, 256, 256, 255},
        {"in the grown edge", true, true, 30, 256, 126},
        {"beyond the grown edge", true, true, 5, 256, 0},
        {"the grown top edge", true, true, 256, 30, 126},
        {"the top without fading it", true, false, 256, 30, 255},
        {"outside the rectangle that did not grow", false, true, 30, 256, 0},
        {"inside its own edge", false, true, 60, 256, 59},
    };
    const std::vector<uint32_t> anGrown = MakeShadowMask(0.1F, 0.1F, 0.9F, 0.9F, 0.1F, true, true);
    const std::vector<uint32_t> anGrownSides = MakeShadowMask(0.1F, 0.1F, 0.9F, 0.9F, 0.1F, true, false);
    const std::vector<uint32_t> anKept = MakeShadowMask(0.1F, 0.1F, 0.9F, 0.9F, 0.1F, false, true);
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.pszWhat);
        // Three masks serve four flag pairs: without growth bFade is not looked at, so a case with
        // both flags false would be checked against the mask that does fade top and bottom.
        const std::vector<uint32_t>& anMask = !test.bGrow ? anKept : test.bFade ? anGrown : anGrownSides;
        const uint32_t nPixel = anMask[size_t(test.y * kDXShadowMaskSize + test.x)];
        // Alpha is the top byte of the pixel; a difference of 1 is allowed for rounding.
        EXPECT_NEAR(test.nAlpha, int(nPixel >> 24), 1);
        EXPECT_EQ(0U, nPixel & 0xFFFFFF) << "black";
    }
}

// A quad below a node with a mask shows through it: whole in the middle, fading to nothing at
// its edges.
TEST_F(DXMirrorStackTest, AQuadBelowAMaskFadesAtItsEdges)
{
    CDXObject* pHolder = AddHolder();
    // The mask covers the whole unit square and the quad the whole 64-pixel frame, so a border of
    // 0.25 is 16 pixels wide. Without growth the fade lies inside the edge: about 0 at column 0,
    // about half of 255 at column 8, and full at 32.
    pHolder->GetTransformNode()->CreateShadowTexture(0.0F, 0.0F, 1.0F, 1.0F, 0.25F, false, true);
    CDXTextureObject* pQuad = SolidTexture(&m_core, 0xFF00FF00);
    pQuad->GetFarCorner().m_position = {float(kMirrorFrame), float(kMirrorFrame), 0.0F};
    pHolder->AddChild(pQuad);
    const std::vector<uint32_t> anFrame = MirrorFrame();
    EXPECT_NEAR(255, GreenAt(anFrame, 32, 32), 3);
    EXPECT_LT(GreenAt(anFrame, 0, 32), 40) << "the left edge";
    EXPECT_NEAR(128, GreenAt(anFrame, 8, 32), 40) << "half way over the border";
    EXPECT_LT(GreenAt(anFrame, 32, kMirrorFrame - 1), 40) << "the bottom edge";
}

// Nodes entered in the mirror pass turn culling round and switch the depth test and the fog
// off until they are left; the alpha is 0.15 under a mirror, times every node's own.
TEST_F(DXMirrorStackTest, TheMirrorPassChangesStatesAndAlphaUntilItsNodeIsLeft)
{
    CDXMirrorStack* pStack = m_core.GetMirrorStack();
    ASSERT_NE(nullptr, pStack);
    CRenderDevice& device = *m_core.GetDevice();
    // Fog, culling and depth test are first set to the opposite of what the mirror pass wants.
    // Otherwise neither the change nor the return to the old states would show.
    m_core.GetFog()->Set(true, 50.0F);
    CDXTransformNode* pOuter = AddHolder()->GetTransformNode();
    CDXTransformNode* pInner = AddHolder()->GetTransformNode();
    pInner->GetMotion().m_bAlphaInUse = true;
    pInner->GetMotion().m_fAlpha = 0.5F;
    device.SetCullMode(D3DCULL_CCW);
    device.SetZEnable(true);

    pStack->Push(pOuter, 2);
    pStack->Push(pInner, 2);
    // The outer node does not use its alpha and counts as 1, so only the inner node's 0.5 remains.
    // This pass is not the mirror pass and adds no 0.15.
    EXPECT_FLOAT_EQ(0.5F, pStack->GetAlpha());
    EXPECT_EQ(D3DCULL_CCW, device.GetCullMode()) << "other passes keep the frame's states";
    EXPECT_EQ(pOuter, pStack->FindReflector(false));
    EXPECT_EQ(pInner, pStack->FindReflector(true, pOuter));
    // Each Push needs its own Pop; a node left over here would still be on the stack when the
    // mirror pass is entered below.
    pStack->Pop();
    pStack->Pop();

    pStack->Push(pOuter, kDXMirrorKind);
    // A reflection reverses the winding of triangles, so the side to cull has to be reversed too,
    // or the mirrored object would show its inside.
    EXPECT_EQ(D3DCULL_CW, device.GetCullMode());
    EXPECT_FALSE(device.IsZEnabled());
    EXPECT_FALSE(device.IsFogEnabled());
    pStack->Push(pInner, kDXMirrorKind);
    // The mirror's 0.15 is applied once although two nodes are entered in that pass: 0.15 * 1 *
    // 0.5 = 0.075.
    EXPECT_FLOAT_EQ(0.15F * 0.5F, pStack->GetAlpha());
    pStack->Pop();
    pStack->Pop();
    EXPECT_EQ(0, pStack->GetDepth());
    EXPECT_EQ(D3DCULL_CCW, device.GetCullMode());
    EXPECT_TRUE(device.IsZEnabled());
    EXPECT_TRUE(device.IsFogEnabled());
    EXPECT_FLOAT_EQ(1.0F, pStack->GetAlpha());
}

// A box above a floor's plane shows faintly mirrored below it in the mirror pass, cut at the
// plane; without the plane there is no reflection.
TEST_F(DXMirrorStackTest, AnObjectAboveAPlaneIsMirroredBelowIt)
{
    CDXObject* pHolder = AddHolder();
    pHolder->SetPassFlags(kDXPassInherited);
    // A normal of length 2 still describes the plane y = 0. The reflection has to allow for that
    // length: used as it stands, it would send y = 2.5 to -17.5 instead of -2.5.
    pHolder->GetTransformNode()->SetPlane(D3DXPLANE{0.0F, 2.0F, 0.0F, 0.0F});
    auto* pBox = new CDXMeshObject(&m_core);
    ASSERT_TRUE(pBox->CreateCenteredBox(2, 2, 2));
    CDXTextureObject* pTexture = SolidTexture(&m_core, 0xFF00FF00);
    pBox->SetSubsetCount(1, pTexture);
    // The box spans y 1.5 to 3.5 and its reflection -1.5 to -3.5. The gap between them leaves the
    // middle row of the frame empty.
    pBox->GetMotion().m_position = {0.0F, 2.5F, 0.0F};
    pHolder->AddChild(pBox);
    std::vector<uint32_t> anFrame = MirrorFrame();
    const int nBoxRow = kMirrorFrame / 2 - 16;
    const int nMirrorRow = kMirrorFrame / 2 + 16;
    EXPECT_GT(GreenAt(anFrame, 32, nBoxRow), 200) << "the box";
    // 0.15 of full green is 0.15 * 255, about 38.
    EXPECT_NEAR(38, GreenAt(anFrame, 32, nMirrorRow), 12) << "its reflection at 0.15";
    EXPECT_EQ(0, GreenAt(anFrame, 32, kMirrorFrame / 2)) << "nothing at the plane";

    // The same scene without its plane: the green below the middle has to vanish, which shows that
    // it came from the reflection and not from the box itself.
    pHolder->GetTransformNode()->ClearPlane();
    anFrame = MirrorFrame();
    EXPECT_EQ(0, GreenAt(anFrame, 32, nMirrorRow));
}
