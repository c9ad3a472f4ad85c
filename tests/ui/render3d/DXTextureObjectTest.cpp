/*
 * Checks how pictures get into a texture object and how its quad appears on screen, from raw
 * pixels, images, a list of files and a video, and also the sky drawn around the eye. The fixture
 * renders into a 64 by 64 window and reads the frame back, so most drawing checks come down to the
 * colour at a point and the number of lit pixels. Tests of size or content alone keep the object
 * out of the scene and look at its rectangle or stored pixels. A small picture source stands in
 * for the application and names a file for the engine to load. Texture size limits are checked
 * without a window or device.
 */
#include "ui/render3d/DXTextureObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "support/MediaTestVideo.h"
#include "system/tools/Image.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/Wnd.h"
#include "ui/render3d/DShowTexturePlayer.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXMeshObject.h"
#include "ui/render3d/DXTransform.h"

namespace {

// Side of both the window and the DC that a frame is copied to. A picture wider than this is cut
// off in the frame.
constexpr int kTextureFrame = 64;
// Stored pixels carry alpha in the top byte, as here. Frames are read back without it, so these
// values are compared with a frame through ExpectColour, which ignores that byte.
constexpr uint32_t kQuadRed = 0xFFFF0000;
constexpr uint32_t kQuadGreen = 0xFF00FF00;
constexpr uint32_t kQuadBlue = 0xFF0000FF;
constexpr uint32_t kQuadWhite = 0xFFFFFFFF;

// A picture of four quadrants: red, green over blue, white.
std::vector<uint32_t> QuadrantPixels(int nSide)
{
    std::vector<uint32_t> anPixels;
    // Row 0 is the top. As no two quadrants share a colour, a picture that is upside down,
    // mirrored or turned fails at the sample points. With a side of 32, pixel (24, 8) is entry 280
    // and green.
    for (int y = 0; y < nSide; ++y)
        for (int x = 0; x < nSide; ++x)
            anPixels.push_back(y < nSide / 2 ? (x < nSide / 2 ? kQuadRed : kQuadGreen)
                                             : (x < nSide / 2 ? kQuadBlue : kQuadWhite));
    return anPixels;
}

// Names a picture for "Image" and tells of a change once per new answer.
class CPictureSource final : public IDXVisSource {
public:
    int IsBeat(int /*nThreshold*/) override { return 0; }
    // Reading the flag also clears it, so one Show is answered with 1 once and with 0 from then
    // on.
    int HasChanged() override { return std::exchange(m_bChanged, false) ? 1 : 0; }
    CWString GetText(const CWString& strName) override { return strName == u"Image" ? m_strPicture : CWString(); }
    const uint8_t* GetData() override { return nullptr; }
    // Raises the flag even when the name stays the same; the new name is in place before a change
    // can be reported.
    void Show(const CWString& strPicture)
    {
        m_strPicture = strPicture;
        m_bChanged = true;
    }

private:
    CWString m_strPicture;
    bool m_bChanged = false;
};

class CTextureHostWnd final : public VXWnd {};

class DXTextureObjectTest : public CHalvoraTest {
protected:
    // The window comes first because the engine initializes on its handle. The camera mode is set
    // last, on the scene that was chosen before.
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(VXWnd::Create(&m_host, 0, u"Halvora 3D Test", u"host", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                                  true, VXRect(0, 0, kTextureFrame, kTextureFrame), VXWndRef()));
        m_core.SetScene(kDXBackgroundScene);
        ASSERT_EQ(1, m_core.Initialize(m_host.GetHwnd())) << m_core.GetLastErrorText().ToUtf8();
        // In this mode a quad's position and far corner are read as frame pixels, which the sample
        // points rely on. The sky test sets it again after choosing its own scene.
        m_core.GetCamera()->SetMode(4);
    }
    void TearDown() override
    {
        // The sources are locals of the tests and gone by now, so the engine has to let go of its
        // pointer before it is shut down.
        m_core.SetVisSource(nullptr);
        m_core.Terminate();
        m_host.Destroy();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    // The frame as 0x00RRGGBB, top row first.
    std::vector<uint32_t> Frame()
    {
        // A fixed step from the test clock keeps frames the same from run to run.
        Clock().Advance(33);
        EXPECT_EQ(1, m_core.Render());
        VXDrawContext dc;
        EXPECT_TRUE(dc.Prepare(kTextureFrame, kTextureFrame));
        EXPECT_TRUE(m_core.CopyFrameTo(dc.GetDC(), 0, 0));
        // GDI may still hold the copy in its batch; the bits are read directly afterwards and need
        // it done.
        GdiFlush();
        std::vector<uint32_t> anFrame;
        for (int i = 0; i < kTextureFrame * kTextureFrame; ++i)
            anFrame.push_back(dc.GetImage()->GetBits()[i] & 0xFFFFFF);
        return anFrame;
    }
    // Both coordinates must lie within 0 to 63; the index is not checked.
    static uint32_t At(const std::vector<uint32_t>& anFrame, int x, int y)
    {
        return anFrame[size_t(y * kTextureFrame + x)];
    }
    static int CountLit(const std::vector<uint32_t>& anFrame)
    {
        return int(std::count_if(anFrame.begin(), anFrame.end(), [](uint32_t n) { return n != 0; }));
    }
    // A solid picture saved as PNG in the home folder.
    CWString SavePicture(const char16_t* pszName, COLORREF crColor, int nWidth = 8, int nHeight = 8)
    {
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        // EXPECT_TRUE does not end the function, so the pointer is tested here and again before
        // saving. The path is returned even if the picture could not be written, and the caller
        // then fails on loading it.
        EXPECT_TRUE(spImage && spImage->CreateBlank(nWidth, nHeight, crColor, 255));
        const CWString strPath = CWString::FormatNew(u"%s/%s.png", HomePath().u16string().c_str(), pszName);
        EXPECT_TRUE(spImage && spImage->SavePng(strPath.View()));
        return strPath;
    }
    // The pointer is for the test's use and is not deleted here, since the quad now hangs in the
    // engine's scene.
    CDXTextureObject* AddQuad()
    {
        auto* pQuad = new CDXTextureObject(&m_core);
        m_core.GetRoot()->AddChild(pQuad);
        return pQuad;
    }

    CTextureHostWnd m_host;
    CDXCore m_core;
};

// Compares red, green and blue separately and leaves the top byte out. A want of 0x7F0000 against
// a have of 0x800000 differs by 1 in red and passes, while a plain difference of the numbers would
// be 65536.
void ExpectColour(uint32_t nExpected, uint32_t nActual, const char* pszWhere, int nTolerance = 2)
{
    for (int nShift : {0, 8, 16}) {
        const int nWant = int((nExpected >> nShift) & 0xFF);
        const int nHave = int((nActual >> nShift) & 0xFF);
        EXPECT_NEAR(nWant, nHave, nTolerance)
            << pszWhere << std::hex << ": want " << (nExpected & 0xFFFFFF) << ", have " << nActual;
    }
}

} // namespace

TEST(DXTextureSizeTest, TheSizeFitsTheDeviceCapabilities)
{
    struct SCase {
        const char* pszWhat;
        SDXTextureCaps caps;
        int nWidth, nHeight;
        int nExpectedWidth, nExpectedHeight;
        bool bChanged;
    };
    // The caps read: largest width, largest height, powers of two needed, other sizes allowed on
    // conditions, square needed. In the first row 300 by 200 rounds up to 512 by 256 and then to a
    // square of 512. In the second, 512 is halved to 256 and the height follows to 128. In the
    // fifth, 260 would round to 512 but is held at 300.
    const SCase aCases[] = {
        {"power-of-two and square-only hardware", {2048, 2048, true, false, true}, 300, 200, 512, 512, true},
        {"narrow maximum, no other limits", {256, 4096, false, false, false}, 512, 256, 256, 128, true},
        {"low maximum height", {4096, 100, false, false, false}, 400, 200, 200, 100, true},
        {"conditional non-power-of-two sizes stay", {4096, 4096, true, true, false}, 300, 200, 300, 200, false},
        {"a power of two above the maximum is held to it", {300, 4096, true, false, false}, 260, 2, 300, 2, true},
        {"within every limit", {16384, 16384, false, false, false}, 640, 480, 640, 480, false},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.pszWhat);
        // Working copies, because the function writes the adjusted size back through the pointers
        // and returns whether it changed anything.
        int nWidth = test.nWidth, nHeight = test.nHeight;
        EXPECT_EQ(test.bChanged, AdjustTextureSize(&nWidth, &nHeight, test.caps));
        EXPECT_EQ(test.nExpectedWidth, nWidth);
        EXPECT_EQ(test.nExpectedHeight, nHeight);
    }
}

TEST_F(DXTextureObjectTest, TheQuadSpansThePositionToTheFarCornerOrTheTextureSize)
{
    struct SCase {
        const char* pszWhat;
        int nWidth, nHeight;
        bool bFarCorner;
        D3DXVECTOR3 far;
        bool bKeepAspect;
        float fScale;
        SDXQuadRect expected;
    };
    // With 200 by 100 kept in a box of 100 by 100, the quad becomes 100 by 50 and moves down by
    // 25, from 45 to 95. At scale 0.5 the quad of 32 by 16 keeps its centre at (26, 28) and spans
    // 18 to 34 and 24 to 32.
    const SCase aCases[] = {
        {"the texture's size from the position", 32, 16, false, {}, false, 1.0F, {10, 20, 42, 36}},
        {"to the far corner", 32, 16, true, {110, 60, 0}, false, 1.0F, {10, 20, 110, 60}},
        {"keeping the aspect, centred", 200, 100, true, {10 + 100, 20 + 100, 0}, true, 1.0F, {10, 45, 110, 95}},
        {"scaled about the centre", 32, 16, false, {}, false, 0.5F, {18, 24, 34, 32}},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.pszWhat);
        // Held by a reference, as the quad is not in the scene. A new one for each row keeps a far
        // corner from carrying over to the next.
        CDXObjectRef ref(new CDXTextureObject(&m_core));
        auto* pQuad = static_cast<CDXTextureObject*>(ref.Get());
        ASSERT_EQ(1, pQuad->CreateTexture(test.nWidth, test.nHeight));
        pQuad->GetMotion().m_position = {10, 20, 0};
        pQuad->GetMotion().m_fScale = test.fScale;
        if (test.bFarCorner)
            pQuad->GetFarCorner().m_position = test.far;
        pQuad->SetKeepAspect(test.bKeepAspect);
        // Worked out from the object's present state; no frame has to be rendered first.
        const SDXQuadRect rect = pQuad->GetQuadRect();
        EXPECT_FLOAT_EQ(test.expected.fLeft, rect.fLeft);
        EXPECT_FLOAT_EQ(test.expected.fTop, rect.fTop);
        EXPECT_FLOAT_EQ(test.expected.fRight, rect.fRight);
        EXPECT_FLOAT_EQ(test.expected.fBottom, rect.fBottom);
    }
}

// The quad shows its texture the right way up over exactly its pixels; coordinates choose a
// part, the motion's alpha fades it.
TEST_F(DXTextureObjectTest, ATexturedQuadShowsItsPictureOverItsPixels)
{
    CDXTextureObject* pQuad = AddQuad();
    // The vector ends with this statement, yet later frames show the picture, so the quad must
    // hold a copy of its own.
    ASSERT_EQ(1, pQuad->CopyPixels(QuadrantPixels(32).data(), 32, 32));
    // Without a far corner the quad takes the texture's size and covers pixels 16 to 47 both ways.
    pQuad->GetMotion().m_position = {16, 16, 0};
    std::vector<uint32_t> anFrame = Frame();
    ExpectColour(kQuadRed, At(anFrame, 24, 24), "top left");
    ExpectColour(kQuadGreen, At(anFrame, 40, 24), "top right");
    ExpectColour(kQuadBlue, At(anFrame, 24, 40), "bottom left");
    ExpectColour(kQuadWhite, At(anFrame, 40, 40), "bottom right");
    // An exact count: a quad half a pixel off, or smeared at its border, would light more or fewer
    // than 1024. The two points after it lie just outside opposite corners.
    EXPECT_EQ(32 * 32, CountLit(anFrame));
    EXPECT_EQ(0U, At(anFrame, 15, 15));
    EXPECT_EQ(0U, At(anFrame, 48, 48));

    // Left, top, right and bottom as fractions of the texture. This picks the green quadrant and
    // stretches it over the unchanged quad, so points near both corners turn green.
    pQuad->SetTextureCoords(0.5F, 0.0F, 1.0F, 0.5F);
    anFrame = Frame();
    ExpectColour(kQuadGreen, At(anFrame, 17, 17), "the top right quarter over the quad");
    ExpectColour(kQuadGreen, At(anFrame, 46, 46), "the top right quarter over the quad");

    pQuad->SetTextureCoords(0.0F, 0.0F, 1.0F, 1.0F);
    pQuad->GetMotion().m_bAlphaInUse = true;
    // Half of 255 is 127.5, so red may come out as 127 or 128; the tolerance of 3 covers the
    // rounding.
    pQuad->GetMotion().m_fAlpha = 0.5F;
    anFrame = Frame();
    ExpectColour(0x7F0000, At(anFrame, 24, 24), "half faded over black", 3);
}

// A threaded update fills the picture away from the drawing thread; the next frame uploads it.
TEST_F(DXTextureObjectTest, APictureFilledOnAnotherThreadShowsAtTheNextFrame)
{
    CDXTextureObject* pQuad = AddQuad();
    ASSERT_EQ(1, pQuad->CopyPixels(QuadrantPixels(32).data(), 32, 32));
    pQuad->GetMotion().m_position = {16, 16, 0};
    ExpectColour(kQuadRed, At(Frame(), 20, 20), "the first picture");
    // Hands over a picture of another size from a thread that does no rendering; drawing it is
    // left to the Frame call below.
    std::thread filler([pQuad] {
        const std::vector<uint32_t> anBlue(16 * 16, kQuadBlue);
        pQuad->CopyPixels(anBlue.data(), 16, 16);
    });
    // The filler must have finished before the frame is rendered, or the old picture could still
    // be the one shown.
    filler.join();
    const std::vector<uint32_t> anFrame = Frame();
    ExpectColour(kQuadBlue, At(anFrame, 20, 20), "the new picture");
    // With no far corner the quad follows the new texture and shrinks from 32 to 16 pixels a side.
    EXPECT_EQ(16 * 16, CountLit(anFrame)) << "at its own size";
}

TEST_F(DXTextureObjectTest, PicturesOfNoSizeOrBeyondTheLimitAreRefusedAndNothingIsDrawn)
{
    CDXTextureObject* pQuad = AddQuad();
    // Four pixels are enough because the sizes below must be refused before the data is read; a
    // row of nMax + 1 would run far past the end.
    const std::vector<uint32_t> anPixels(4, kQuadWhite);
    const int nMax = m_core.GetMaxTextureSize();
    ASSERT_GT(nMax, 0);
    EXPECT_EQ(0, pQuad->CopyPixels(anPixels.data(), 0, 4));
    EXPECT_EQ(0, pQuad->CopyPixels(anPixels.data(), nMax + 1, 1));
    EXPECT_EQ(0, pQuad->CreateTexture(0, 16));
    EXPECT_EQ(0, pQuad->CopyImage(nullptr));
    // An image object that exists but holds no picture, a different case from the null pointer
    // above.
    std::unique_ptr<CVXImage> spEmpty = CreateVXImage();
    if (spEmpty)
        EXPECT_EQ(0, pQuad->CopyImage(spEmpty.get()));
    EXPECT_FALSE(pQuad->HasTexture());
    // With no texture a direct Draw answers 0, and rendering a whole frame still succeeds but
    // stays black.
    EXPECT_EQ(0, pQuad->Draw(2));
    EXPECT_EQ(0, CountLit(Frame()));
}

// A picture is stretched over the texture, which takes its size, or the width the aspect gives.
TEST_F(DXTextureObjectTest, AnImageIsCopiedAtItsSizeOrTheAspectsWidth)
{
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    if (!spImage)
        GTEST_SKIP() << "no image module";
    ASSERT_TRUE(spImage->CreateBlank(300, 200, RGB(255, 0, 0), 255));
    // The right edge is exclusive, so the blue half covers columns 150 to 299.
    const RECT rcRight{150, 0, 300, 200};
    ASSERT_TRUE(spImage->FillRect(&rcRight, RGB(0, 0, 255)));
    CDXObjectRef ref(new CDXTextureObject(&m_core));
    auto* pTexture = static_cast<CDXTextureObject*>(ref.Get());
    ASSERT_EQ(1, pTexture->CopyImage(spImage.get()));
    EXPECT_EQ(300, pTexture->GetWidth());
    EXPECT_EQ(200, pTexture->GetHeight());
    std::vector<uint32_t> anPixels = pTexture->GetPixels();
    // Row 100, near the left and the right edge, well away from the change of colour at column
    // 150.
    EXPECT_EQ(kQuadRed, anPixels[100 * 300 + 10]);
    EXPECT_EQ(kQuadBlue, anPixels[100 * 300 + 290]);
    // With a size of 0 by 0 the width comes from the aspect: 0.5 times the height of 200 is 100.
    // The picture is squeezed and not cropped, so blue is still found near the right edge.
    ASSERT_EQ(1, pTexture->CopyImage(spImage.get(), SIZE{0, 0}, 0.5F));
    EXPECT_EQ(100, pTexture->GetWidth());
    EXPECT_EQ(200, pTexture->GetHeight());
    anPixels = pTexture->GetPixels();
    EXPECT_EQ(kQuadRed, anPixels[100 * 100 + 10]);
    EXPECT_EQ(kQuadBlue, anPixels[100 * 100 + 90]);
}

// The engine's list is shown in turn, an empty name shows the source's picture; a file that
// cannot be read leaves no texture.
TEST_F(DXTextureObjectTest, TheNextImageCyclesTheEnginesList)
{
    if (!CreateVXImage())
        GTEST_SKIP() << "no image module";
    CPictureSource source;
    m_core.SetVisSource(&source);
    source.Show(SavePicture(u"yellow", RGB(255, 255, 0)));
    // The third name is empty, so the source's yellow picture is expected in that turn.
    m_core.GetImageList() = {SavePicture(u"red", RGB(255, 0, 0)), SavePicture(u"green", RGB(0, 255, 0)), CWString(),
                             SavePicture(u"blue", RGB(0, 0, 255))};
    CDXObjectRef ref(new CDXTextureObject(&m_core));
    auto* pTexture = static_cast<CDXTextureObject*>(ref.Get());
    // Five calls for four entries: the last one has to wrap round to red.
    for (uint32_t nExpected : {kQuadRed, kQuadGreen, 0xFFFFFF00, kQuadBlue, kQuadRed}) {
        ASSERT_EQ(1, pTexture->ShowNextImage(1.0F));
        EXPECT_EQ(8, pTexture->GetWidth());
        EXPECT_EQ(nExpected, pTexture->GetPixels().front());
    }
    m_core.GetImageList() = {CWString::FormatNew(u"%s/missing.png", HomePath().u16string().c_str())};
    // A failed load also drops the picture shown before, so the blue one does not stay.
    EXPECT_EQ(0, pTexture->ShowNextImage(1.0F));
    EXPECT_FALSE(pTexture->HasTexture());
}

TEST_F(DXTextureObjectTest, ASkyOfTheDefaultSizeIsABoxOrASphereAboutTheEye)
{
    // A negative size asks for the default, and the last argument chooses between box and sphere.
    CDXObjectRef box(new CDXSkySphere(&m_core, -1.0F, false, false));
    D3DXVECTOR3 low, high;
    ASSERT_TRUE(static_cast<CDXSkySphere*>(box.Get())->GetMesh()->GetBoundingBox(&low, &high));
    // The box's edge of 352.14 is twice the sphere's radius of 176.07, so the sphere would just
    // touch its sides. Opposite y values that add up to 0 show that the eye's height is at the
    // middle.
    EXPECT_NEAR(352.14F, high.x - low.x, 0.01F);
    EXPECT_NEAR(0.0F, high.y + low.y, 1e-3F);
    CDXObjectRef sphere(new CDXSkySphere(&m_core, -1.0F, false, true));
    float fRadius = 0.0F;
    // Finds the vertex farthest from the origin, whose distance is the radius of a sphere about
    // the eye.
    for (const SDXVertex& vertex : static_cast<CDXSkySphere*>(sphere.Get())->GetMesh()->GetVertices())
        fRadius = std::max(fRadius, std::sqrt(vertex.x * vertex.x + vertex.y * vertex.y + vertex.z * vertex.z));
    EXPECT_NEAR(176.07F, fRadius, 0.01F);
    // Equality, not a bit test: the sky belongs to the first pass and to no other.
    EXPECT_EQ(kDXPassFirst, sphere->GetPassFlags());
}

// The sky scene shows the source's picture all around the eye, and a new one when the source
// tells of a change.
TEST_F(DXTextureObjectTest, TheSkySceneShowsTheSourcesPictureAllAround)
{
    if (!CreateVXImage())
        GTEST_SKIP() << "no image module";
    CPictureSource source;
    m_core.SetVisSource(&source);
    source.Show(SavePicture(u"sky", RGB(0x30, 0x80, 0xC0)));
    // The source and its picture are in place before the scene is made, so the first frame can
    // already show them.
    ASSERT_EQ(1, m_core.SetScene(kDXSkyScene));
    m_core.GetCamera()->SetMode(4);
    std::vector<uint32_t> anFrame = Frame();
    // The centre and the four corners; together with the full count below they show that the sky
    // leaves no gap.
    for (const auto& [x, y] : {std::pair{0, 0}, {32, 32}, {63, 0}, {0, 63}, {63, 63}})
        ExpectColour(0x3080C0, At(anFrame, x, y), "the sky");
    EXPECT_EQ(kTextureFrame * kTextureFrame, CountLit(anFrame));
    // Nothing else is told to the engine: the next frame has to learn of the change from the
    // source.
    source.Show(SavePicture(u"dusk", RGB(0xC0, 0x40, 0x10)));
    anFrame = Frame();
    ExpectColour(0xC04010, At(anFrame, 32, 32), "the new sky");
}

// A video plays into the texture frame by frame (the test pattern's bars: white, then yellow)
// and the quad shows it; releasing the texture ends the video. A file that is no video leaves
// the texture empty.
TEST_F(DXTextureObjectTest, AVideoPlaysIntoTheTextureUntilItIsReleased)
{
    const std::filesystem::path video = HomePath() / "bars.ogv";
    // At 70 pixels the video is wider than the 64 of the frame, so its last columns fall outside.
    // The points checked below are well to the left.
    ASSERT_TRUE(WriteMediaTestVideo(video, 70, 48, 30));
    CDXTextureObject* pQuad = AddQuad();
    ASSERT_EQ(1, pQuad->SetVideo(CWString::FromUtf8(video.string())));
    ASSERT_NE(nullptr, pQuad->GetVideo());
    EXPECT_TRUE(pQuad->GetVideo()->IsPlaying());
    // Playing alone does not mean that a picture has arrived, so the size and pixels are read
    // after two frames have come in.
    ASSERT_TRUE(pQuad->GetVideo()->WaitForFrames(2, 20000));
    EXPECT_EQ(70, pQuad->GetWidth());
    EXPECT_EQ(48, pQuad->GetHeight());
    const std::vector<uint32_t> anPixels = pQuad->GetPixels();
    ASSERT_EQ(size_t(70 * 48), anPixels.size());
    // Row 8, column 5 is entry 565. The wide tolerance is for the losses of video coding and
    // colour conversion.
    ExpectColour(0xFFFFFF, anPixels[size_t(8 * 70 + 5)] & 0xFFFFFF, "white bar", 24);
    ExpectColour(0xFFFF00, anPixels[size_t(8 * 70 + 15)] & 0xFFFFFF, "yellow bar", 24);
    const std::vector<uint32_t> anFrame = Frame();
    ExpectColour(0xFFFFFF, At(anFrame, 5, 8), "the quad shows the white bar", 24);
    ExpectColour(0xFFFF00, At(anFrame, 15, 8), "and the yellow one", 24);

    // Drops the player along with the picture, so no later frame of the video can fill the texture
    // again.
    pQuad->ReleaseTexture();
    EXPECT_EQ(nullptr, pQuad->GetVideo());
    EXPECT_FALSE(pQuad->HasTexture());

    const CWString strNoVideo = SavePicture(u"still", RGB(10, 20, 30));
    // No file has this name. The call still answers 1 and leaves a player, and the failure shows
    // in that it is not playing and the texture stays empty.
    ASSERT_EQ(1, pQuad->SetVideo(strNoVideo + u".missing"));
    EXPECT_FALSE(pQuad->GetVideo()->IsPlaying());
    EXPECT_FALSE(pQuad->HasTexture());
}
