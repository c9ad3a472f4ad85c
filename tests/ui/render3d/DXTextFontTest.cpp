/*
 * Renders text and captions into a 128 by 64 window, reads the pixels back and checks where they
 * are lit, along with the font's own texture atlas. The fixture turns a frame into a count of lit
 * pixels, a bounding box and a flag for each row, so the tests compare coverage and not stored
 * pictures. Time comes from the test clock, which the fixture advances before it renders, while
 * captions are also aged by direct calls of Animate. The last test draws the same text and caption
 * through GDI and holds the result against the rendered frame.
 */
#include "ui/render3d/DXTextFont.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/render3d/RenderDevice.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/Wnd.h"
#include "ui/render3d/DXCaptionList.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXTextureObject.h"
#include "ui/render3d/DXTransform.h"

namespace {

// The host window and the DC that receives the copy share this size, so the pixel at (x, y) is
// entry y * 128 + x of a frame.
constexpr int kFontFrameWidth = 128;
constexpr int kFontFrameHeight = 64;

class CFontHostWnd final : public VXWnd {};

// The lit rows and columns of a frame.
struct SCoverage {
    int nLit = 0;
    // Starts inside out, so the first lit pixel sets all four edges. Right and bottom are
    // exclusive. A black frame leaves {128, 64, -1, -1}, which means nothing unless nLit is above
    // zero.
    RECT bounds{kFontFrameWidth, kFontFrameHeight, -1, -1};
    std::vector<bool> abRowLit = std::vector<bool>(kFontFrameHeight);
};

class DXTextFontTest : public CHalvoraTest {
protected:
    // The order matters: the window is created on the attached UI thread, and the engine needs the
    // window's handle to initialize.
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(VXWnd::Create(&m_host, 0, u"Halvora 3D Test", u"host", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                                  true, VXRect(0, 0, kFontFrameWidth, kFontFrameHeight), VXWndRef()));
        m_core.SetScene(kDXBackgroundScene);
        ASSERT_EQ(1, m_core.Initialize(m_host.GetHwnd())) << m_core.GetLastErrorText().ToUtf8();
    }
    // Undoes SetUp in reverse, so the engine ends while its window still exists.
    void TearDown() override
    {
        m_core.Terminate();
        m_host.Destroy();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    // Moves the clock by whole milliseconds, renders and returns the frame as 0x00RRGGBB, top row
    // first. A test that has set a caption's age by hand passes 0, so that no time goes by before
    // the picture is taken.
    std::vector<uint32_t> Frame(float fElapsedMs = 33.0F)
    {
        Clock().Advance(int(fElapsedMs));
        EXPECT_EQ(1, m_core.Render());
        VXDrawContext dc;
        EXPECT_TRUE(dc.Prepare(kFontFrameWidth, kFontFrameHeight));
        EXPECT_TRUE(m_core.CopyFrameTo(dc.GetDC(), 0, 0));
        // GDI may batch its calls, so the copy has to be flushed before the bits are read
        // directly.
        GdiFlush();
        std::vector<uint32_t> anFrame;
        for (int i = 0; i < kFontFrameWidth * kFontFrameHeight; ++i)
            anFrame.push_back(dc.GetImage()->GetBits()[i] & 0xFFFFFF);
        return anFrame;
    }
    // Any colour other than black counts as lit, so the faint edge pixels of a glyph widen the
    // bounds too.
    static SCoverage Cover(const std::vector<uint32_t>& anFrame)
    {
        SCoverage coverage;
        for (int y = 0; y < kFontFrameHeight; ++y)
            for (int x = 0; x < kFontFrameWidth; ++x)
                if (anFrame[size_t(y * kFontFrameWidth + x)] != 0) {
                    ++coverage.nLit;
                    coverage.abRowLit[size_t(y)] = true;
                    RECT& rc = coverage.bounds;
                    // Pixels lit at (8, 10) and (12, 20) give {8, 10, 13, 21}. The type is named
                    // because LONG and int would not deduce to one type.
                    rc = {std::min<LONG>(rc.left, x), std::min<LONG>(rc.top, y), std::max<LONG>(rc.right, x + 1),
                          std::max<LONG>(rc.bottom, y + 1)};
                }
        return coverage;
    }
    // Goes through the engine's message lines, not the font directly, so the place and the line
    // breaks are those of the overlay.
    SCoverage Text(const CWString& strText)
    {
        m_core.SetMessageLines({strText});
        return Cover(Frame());
    }

    CFontHostWnd m_host;
    CDXCore m_core;
};

} // namespace

// The atlas holds the alphabet as white with a 4-bit coverage; a font too large for the
// largest texture is drawn from a shrunk atlas instead of failing.
TEST_F(DXTextFontTest, TheAtlasHoldsTheAlphabetAndShrinksToTheLargestTexture)
{
    CDXTextFont font(12);
    // Without InitDeviceObjects there is no atlas to draw from, and the call answers 0.
    EXPECT_EQ(0, font.DrawText(0, 0, 0xFFFFFFFF, u"no atlas"));
    ASSERT_EQ(1, font.InitDeviceObjects(m_core.GetDevice()));
    EXPECT_EQ(u"Verdana", font.GetFace());
    EXPECT_EQ(1.0F, font.GetScale());
    EXPECT_TRUE(font.GetAtlasWidth() == 128 || font.GetAtlasWidth() == 256) << "a small square, doubled to fit";
    EXPECT_EQ(font.GetAtlasWidth(), font.GetAtlasHeight());
    EXPECT_GE(font.GetSpacing(), 1);
    const std::vector<uint32_t>& anAtlas = font.GetAtlas();
    const auto nCovered = std::count_if(anAtlas.begin(), anAtlas.end(), [](uint32_t n) { return n != 0; });
    EXPECT_GT(nCovered, 500);
    // A 4-bit level n widens to n * 17 in the alpha byte, so 8 becomes 136 and 15 becomes 255. A
    // remainder would mean a level that 4 bits cannot hold.
    EXPECT_TRUE(std::all_of(anAtlas.begin(), anAtlas.end(),
                            [](uint32_t n) { return n == 0 || ((n & 0xFFFFFF) == 0xFFFFFF && (n >> 24) % 17 == 0); }));

    CDXTextFont large(40);
    // The second argument caps the atlas side. A font of 40 does not fit 128 at full size, so the
    // scale has to drop below 1.
    ASSERT_EQ(1, large.InitDeviceObjects(m_core.GetDevice(), 128));
    EXPECT_EQ(128, large.GetAtlasWidth());
    EXPECT_LT(large.GetScale(), 1.0F);
    EXPECT_GT(large.GetScale(), 0.1F);
    CDXTextFont cramped(12);
    EXPECT_EQ(0, cramped.InitDeviceObjects(m_core.GetDevice(), 4)) << "no readable size fits: refused";
}

// The engine's text starts at (8, 8); a line feed starts a line below, a carriage return and
// characters above 127 neither draw nor move on.
TEST_F(DXTextFontTest, TextIsDrawnFromItsCornerLineByLine)
{
    const SCoverage one = Text(u"HI");
    ASSERT_GT(one.nLit, 20);
    EXPECT_GE(one.bounds.left, 8 - 4);
    EXPECT_GE(one.bounds.top, 8);
    EXPECT_LT(one.bounds.right, 8 + 40);
    EXPECT_LT(one.bounds.bottom, 8 + 24);

    const SCoverage two = Text(u"HI\r\nHI");
    // Twice the same letters must light exactly twice the pixels; a mark drawn for the carriage
    // return would break the equality.
    EXPECT_EQ(2 * one.nLit, two.nLit);
    EXPECT_EQ(one.bounds.left, two.bounds.left);
    EXPECT_GT(two.bounds.bottom, one.bounds.bottom + 8) << "a second line below";
    int nBands = 0;
    // A band begins at a lit row with a dark one above it. The loop starts at row 1 because it
    // looks one row back.
    for (size_t y = 1; y < two.abRowLit.size(); ++y)
        nBands += two.abRowLit[y] && !two.abRowLit[y - 1] ? 1 : 0;
    EXPECT_EQ(2, nBands);

    // The comma operator sets the line before Frame renders, and the variable takes Frame's
    // result.
    const std::vector<uint32_t> anPlain = (m_core.SetMessageLines({u"AB"}), Frame());
    // The two characters in the middle are above 127. If either moved the pen, the B would shift
    // and the frames would differ.
    const std::vector<uint32_t> anAccented = (m_core.SetMessageLines({u"A\u00e9\u20acB"}), Frame());
    EXPECT_EQ(anPlain, anAccented);
}

TEST_F(DXTextFontTest, TheEngineShowsItsStatisticsByModeAndMessagesForTenSeconds)
{
    struct SCase {
        int nMode;
        CWString strExpected;
    };
    // The level shown is the one a texture of the engine is filtered with, read back from OpenGL.
    const unsigned nTexture = m_core.GetDevice()->CreateTexture(4, 4);
    ASSERT_NE(0U, nTexture);
    // Stays 0 if OpenGL refuses the query, which then counts as no anisotropic filtering.
    GLfloat fAnisotropy = 0.0F;
    // The query reads whichever texture is bound to the target, so the new one is bound for it and
    // unbound before it is deleted.
    glBindTexture(GL_TEXTURE_2D, nTexture);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, &fAnisotropy);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_core.GetDevice()->DeleteTexture(nTexture);
    // Levels below 2 are reported as 0: an OpenGL value of 1 means no anisotropy, while 16 stays
    // 16.
    const int nFiltered = fAnisotropy >= 2.0F ? int(fAnisotropy) : 0;
    EXPECT_LE(nFiltered, 16);
    CWString strLevels;
    strLevels.Format(u"Anti-aliasing: %dX\r\nAnisotropic filtering: %dX", m_core.GetAntiAliasing(), nFiltered);
    for (const SCase& test :
         {SCase{1, u"Frames per second: "}, SCase{2, u"Texture: "}, SCase{3, strLevels}, SCase{0, u""}}) {
        EXPECT_EQ(test.nMode, m_core.CycleStatistics());
        const CWString strText = m_core.GetOverlayText();
        // Compares the beginning alone, since measured figures follow in some modes. For mode 0
        // the expected text is empty and this would match anything, which is why the next check
        // compares emptiness as well.
        EXPECT_EQ(test.strExpected, strText.Left(test.strExpected.GetLength())) << strText.ToUtf8();
        EXPECT_EQ(test.strExpected.IsEmpty(), strText.IsEmpty());
    }
    EXPECT_EQ(0, Cover(Frame()).nLit);
    m_core.SetScene(kDXBackgroundScene);
    m_core.SetMessageLines({u"Click to play"});
    EXPECT_GT(Cover(Frame()).nLit, 0);
    // Frame has already moved the clock by 33 ms since the message was set, so its age is now
    // 10033 ms, past the ten seconds.
    Clock().Advance(10000);
    EXPECT_EQ(u"", m_core.GetOverlayText());
    EXPECT_EQ(0, Cover(Frame()).nLit);
}

// Captions sit in a band at the top (centred or from a margin) or the bottom, fade in and
// out over a third of their time each and go when it is up.
TEST_F(DXTextFontTest, CaptionsShowInTheirBandFadeAndGo)
{
    auto* pList = new CDXCaptionList(&m_core);
    m_core.GetRoot()->AddChild(pList);
    ASSERT_EQ(1, pList->Add(false, false, DXTextSpec(u"Hello", 2000.0F, 0xFFFFFF, 0, kDXCaptionCentred)));
    const SCoverage centred = Cover(Frame());
    ASSERT_GT(centred.nLit, 20);
    // Left plus right equals the frame width for a centred box: 40 and 88 give 128. The tolerance
    // of 4 allows the centre to be 2 pixels off.
    EXPECT_NEAR(kFontFrameWidth, centred.bounds.left + centred.bounds.right, 4) << "centred across";
    EXPECT_LT(centred.bounds.bottom, kFontFrameHeight / 2) << "in the top band";
    // Borrowed from the caption, so it is read for the last time before the Animate that removes
    // the caption.
    const CDXTextureObject* pTexture = pList->GetCaption(0).m_pTexture;
    EXPECT_NEAR(kFontFrameHeight * 0.12, pTexture->GetHeight(), 3) << "a font of 12 % of the frame";

    struct SAge {
        float fElapsedMs;
        float fAlpha;
    };
    // The first frame did not age it; a frame ages it by at most a third of its time.
    for (const SAge& age : {SAge{5000, 1.0F}, SAge{666, 1.0F}, SAge{167, 0.75F}, SAge{500, 0.0F}}) {
        // A time of 2000 ms caps one step at 666.7. The ages reached are 666.7, 1332.7, 1499.7 and
        // 1999.7; the third leaves 500.3 of the last 666.7, an alpha of 0.75.
        pList->Animate(age.fElapsedMs);
        ASSERT_EQ(1, pList->GetCaptionCount());
        pList->Animate(0.0F);
        EXPECT_NEAR(age.fAlpha, pTexture->GetMotion().m_fAlpha, 0.01F) << pList->GetCaption(0).m_fAge;
    }
    // One more millisecond takes the age from 1999.7 past 2000, and the caption leaves the list.
    pList->Animate(1.0F);
    EXPECT_EQ(0, pList->GetCaptionCount());
    EXPECT_EQ(1, pList->GetChildCount()) << "only the transform node that holds the mask";
    ASSERT_NE(nullptr, pList->FindTransformNode());
    EXPECT_NE(nullptr, pList->FindTransformNode()->GetShadowTexture()) << "the captions' edges fade";

    pList->Add(false, false, DXTextSpec(u"Turning", 900.0F, 0xFFFFFF, 1, kDXCaptionBottom));
    pList->Animate(0.0F);
    // A reference into the live caption, so the checks below see what later Animate calls write to
    // it.
    const CDXMotion& turning = pList->GetCaption(0).m_pTexture->GetMotion();
    EXPECT_EQ(0.0F, turning.m_fAlpha);
    EXPECT_NEAR(-1.5707964F, turning.m_rotation.x, 1e-6F);
    // A third of 900 ms, at which the turn from minus a quarter circle to flat and the fade in are
    // both complete.
    pList->Animate(300.0F);
    pList->Animate(0.0F);
    EXPECT_NEAR(1.0F, turning.m_fAlpha, 1e-5F);
    EXPECT_NEAR(0.0F, turning.m_rotation.x, 1e-5F);
    const SCoverage bottom = Cover(Frame(0.0F));
    ASSERT_GT(bottom.nLit, 20);
    EXPECT_GT(bottom.bounds.top, kFontFrameHeight / 2) << "in the bottom band";
    // The margin is 15 % of 128, or 19.2, cut to 19 and eased by one pixel.
    EXPECT_GE(bottom.bounds.left, int(0.15 * kFontFrameWidth) - 1) << "from the left margin";

    // With the second argument true the caption goes in front of those in the list, so it is found
    // at index 0.
    pList->Add(false, true, DXTextSpec(u"First", 900.0F, 0xFFFFFF, 0, 0));
    EXPECT_EQ(u"First", pList->GetCaption(0).m_strText);
    // With the first argument true the captions already there are dropped.
    pList->Add(true, false, DXTextSpec(u"Alone", 900.0F, 0xFFFFFF, 0, 0));
    EXPECT_EQ(1, pList->GetCaptionCount());
    EXPECT_EQ(2, pList->GetChildCount()) << "the caption and the node";
}

// A window that draws layers of its own over the frame draws the engine's text and captions
// itself, over them: the frame leaves them out, and the window's copy has the frame's pixels.
TEST_F(DXTextFontTest, AWindowDrawsTheTextAndCaptionsAsTheFrameWould)
{
    // Starts from opaque black, the ground of the rendered frame, so that both pictures can be
    // compared pixel by pixel.
    const auto drawnByWindow = [](const std::function<void(HDC)>& fnDraw) {
        VXPaintImage image;
        EXPECT_TRUE(image.SetSize(kFontFrameWidth, kFontFrameHeight));
        std::fill_n(image.GetBits(), kFontFrameWidth * kFontFrameHeight, 0xFF000000U);
        fnDraw(image.GetDC());
        GdiFlush();
        std::vector<uint32_t> anPixels;
        for (int i = 0; i < kFontFrameWidth * kFontFrameHeight; ++i)
            anPixels.push_back(image.GetBits()[i] & 0xFFFFFF);
        return anPixels;
    };
    // Takes the channels one at a time, so 0x102030 against 0x122030 gives 2. Both pictures must
    // have the same size, as the first one's length bounds the index.
    const auto largestDifference = [](const std::vector<uint32_t>& anOne, const std::vector<uint32_t>& anOther) {
        int nLargest = 0;
        for (size_t i = 0; i < anOne.size(); ++i)
            for (int nShift = 0; nShift < 24; nShift += 8)
                nLargest = std::max(nLargest,
                                    std::abs(int(anOne[i] >> nShift & 0xFF) - int(anOther[i] >> nShift & 0xFF)));
        return nLargest;
    };

    m_core.SetMessageLines({u"Fps: 59.9\r\nHI"});
    const std::vector<uint32_t> anFrameText = Frame();
    ASSERT_GT(Cover(anFrameText).nLit, 40);
    m_core.SetOverlayTextByWindow(true);
    EXPECT_EQ(0, Cover(Frame()).nLit) << "the frame left the text to the window";
    const std::vector<uint32_t> anWindowText = drawnByWindow([this](HDC hdc) { m_core.DrawOverlayTextTo(hdc); });
    EXPECT_EQ(Cover(anFrameText).nLit, Cover(anWindowText).nLit);
    EXPECT_LE(largestDifference(anFrameText, anWindowText), 2);
    // Clears the text, so the frames below can be lit by the caption alone.
    m_core.SetMessageLines({});

    // The caption the frame shows, and the same caption left to the window.
    auto* pList = new CDXCaptionList(&m_core);
    m_core.GetRoot()->AddChild(pList);
    ASSERT_EQ(1, pList->Add(false, false, DXTextSpec(u"Hello", 3000.0F, 0xFFFFFF, 1, kDXCaptionCentred)));
    // The step of 0 takes the place of the first frame, which does not age a caption. The 1000 ms
    // after it are a third of 3000, so the caption is fully in.
    pList->Animate(0.0F);
    pList->Animate(1000.0F);
    const std::vector<uint32_t> anFrameCaption = Frame(0.0F);
    const SCoverage frameCaption = Cover(anFrameCaption);
    ASSERT_GT(frameCaption.nLit, 20);
    // Hiding the list takes it out of the frame, yet DrawTo still draws it for the window.
    pList->SetVisible(false);
    EXPECT_EQ(0, Cover(Frame(0.0F)).nLit);
    const std::vector<uint32_t> anWindowCaption = drawnByWindow([pList](HDC hdc) { pList->DrawTo(hdc); });
    const SCoverage windowCaption = Cover(anWindowCaption);
    for (const auto& [nFrame, nWindow] : {std::pair{frameCaption.bounds.left, windowCaption.bounds.left},
                                          std::pair{frameCaption.bounds.right, windowCaption.bounds.right},
                                          std::pair{frameCaption.bounds.top, windowCaption.bounds.top},
                                          std::pair{frameCaption.bounds.bottom, windowCaption.bounds.bottom}})
        EXPECT_NEAR(nFrame, nWindow, 2);
    // Sums one channel, enough for white text. Unlike a count of lit pixels, the sum changes when
    // the edges fade differently.
    const auto brightness = [](const std::vector<uint32_t>& anPixels) {
        double dSum = 0.0;
        for (const uint32_t nPixel : anPixels)
            dSum += double(nPixel & 0xFF);
        return dSum;
    };
    EXPECT_NEAR(brightness(anFrameCaption), brightness(anWindowCaption), brightness(anFrameCaption) * 0.05)
        << "the caption's edges fade alike";

    // Turning in: at a sixth of its time half turned and half seen, narrower; at its start not seen.
    ASSERT_EQ(1, pList->Add(true, false, DXTextSpec(u"Hello", 3000.0F, 0xFFFFFF, 1, kDXCaptionCentred)));
    pList->Animate(0.0F);
    EXPECT_EQ(0, Cover(drawnByWindow([pList](HDC hdc) { pList->DrawTo(hdc); })).nLit);
    pList->Animate(500.0F);
    pList->Animate(0.0F);
    const SCoverage turning = Cover(drawnByWindow([pList](HDC hdc) { pList->DrawTo(hdc); }));
    const int nFlatWidth = windowCaption.bounds.right - windowCaption.bounds.left;
    // Half of a quarter turn is 45 degrees, whose cosine is 0.707: a flat width of 40 would shrink
    // to about 28.
    EXPECT_NEAR(nFlatWidth * 0.707, turning.bounds.right - turning.bounds.left, 3);
    EXPECT_NEAR(kFontFrameWidth, turning.bounds.left + turning.bounds.right, 3) << "turning about its centre";
}
