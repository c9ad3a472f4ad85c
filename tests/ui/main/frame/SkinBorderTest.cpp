// The border painter (colour lines, fill, skin item, widths) and the frame's borders as they
// look: a PNG of the frame with the default bevel and with skin items.

#include <filesystem>

#include "FrameTestSupport.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Compositor.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "ui/main/frame/FrameBorders.h"
#include "ui/main/frame/SkinBorder.h"

using namespace frame_test;

namespace {

// Differs from the colours the tests draw, so a pixel that still has it was not painted.
constexpr COLORREF kBorderTestBack = RGB(1, 2, 3);

// A 20 x 20 picture to draw borders into, cleared to kBorderTestBack.
class CBorderCanvas {
public:
    CBorderCanvas() : m_hDC(CreateCompatibleDC(nullptr)), m_hBitmap(CreateCompatibleBitmap(m_hDC, 20, 20))
    {
        m_hOld = SelectObject(m_hDC, m_hBitmap);
        const RECT rc{0, 0, 20, 20};
        HBRUSH hBrush = CreateSolidBrush(kBorderTestBack);
        FillRect(m_hDC, &rc, hBrush);
        DeleteObject(hBrush);
    }
    ~CBorderCanvas()
    {
        // The bitmap has to leave the DC before it is deleted, because GDI does not delete a
        // bitmap that is still selected.
        SelectObject(m_hDC, m_hOld);
        DeleteObject(m_hBitmap);
        DeleteDC(m_hDC);
    }
    // A copy would hold the same handles and delete them a second time.
    CBorderCanvas(const CBorderCanvas&) = delete;
    CBorderCanvas& operator=(const CBorderCanvas&) = delete;
    HDC Dc() const { return m_hDC; }
    COLORREF At(int x, int y) const { return GetPixel(m_hDC, x, y); }

private:
    // Declared before m_hBitmap, which the constructor makes from this DC: members are initialised
    // in the order of their declaration.
    HDC m_hDC;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOld = nullptr;
};

// The main UI window leaves the borders showing, as the main window's layout does.
class CBorderServices final : public IMainFrameServices {
public:
    void LayoutMainUIWindow(HWND hFrame, HWND hMainUI) override
    {
        RECT rc{};
        GetClientRect(hFrame, &rc);
        const RECT rcInsets = GetFrameBorderInsets();
        // MoveWindow takes a size, not a right and bottom edge, so both opposite insets come off
        // the client size. With insets of 6 left and right, a client 400 wide leaves 388.
        MoveWindow(hMainUI, rcInsets.left, rcInsets.top, rc.right - rcInsets.left - rcInsets.right,
                   rc.bottom - rcInsets.top - rcInsets.bottom, TRUE);
    }
};

class SkinBorderTest : public CSkinnedFrameTest {
protected:
    void TearDown() override
    {
        CSkinnedFrameTest::TearDown();
        SetMainFrameServices(nullptr);
    }

    // Outlives the frame, which asks it until it is gone.
    CBorderServices m_borderServices;
};

TEST_F(SkinBorderTest, ThreeLeftColoursDrawThreeLinesFromTheLeftEdgeAndNothingElse)
{
    CSkinBorder border;
    border.SetRect(RECT{2, 2, 18, 18});
    border.SetColors({RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}, {}, {}, {});
    // Starting at -1 shows a width that GetWidths left unset: three untouched values would add up
    // to -3, not 0.
    int nLeft = -1, nTop = -1, nRight = -1, nBottom = -1;
    border.GetWidths(nLeft, nTop, nRight, nBottom);
    EXPECT_EQ(nLeft, 3);
    EXPECT_EQ(nTop + nRight + nBottom, 0);
    CBorderCanvas canvas;
    EXPECT_EQ(border.Draw(canvas.Dc()), 1);
    // The first, a middle and the last row of the rectangle, whose bottom edge 18 is exclusive.
    // The colours take one column each from x = 2, so column 5 is background again.
    for (int y : {2, 10, 17}) {
        EXPECT_EQ(canvas.At(2, y), RGB(255, 0, 0));
        EXPECT_EQ(canvas.At(3, y), RGB(0, 255, 0));
        EXPECT_EQ(canvas.At(4, y), RGB(0, 0, 255));
        EXPECT_EQ(canvas.At(5, y), kBorderTestBack);
    }
    EXPECT_EQ(canvas.At(2, 1), kBorderTestBack) << "the lines stay inside the rectangle";
    EXPECT_EQ(canvas.At(2, 18), kBorderTestBack);
}

TEST_F(SkinBorderTest, ASkinItemWinsOverTheFillWhichWinsOverTheLines)
{
    CSkinBorder border(u"MainFrame", u"LeftBorder");
    border.SetRect(RECT{0, 0, 10, 10});
    border.SetFill(static_cast<int>(RGB(0, 200, 0)));
    border.SetColors({RGB(255, 0, 0)}, {RGB(255, 0, 0)}, {}, {});
    {
        CBorderCanvas canvas;
        border.Draw(canvas.Dc());
        EXPECT_EQ(canvas.At(0, 0), RGB(0, 200, 0)) << "no skin item: the fill";
        EXPECT_EQ(canvas.At(5, 5), RGB(0, 200, 0));
    }
    // The test item fills whatever rectangle it is asked to draw and ignores its own size, so the
    // 10 and -1 do not limit the pixels checked below.
    m_skinning.SetItem(u"LeftBorder", SIZE{10, -1}, RGB(90, 80, 70));
    // The 6 cannot be mistaken for the colour list, which has one left colour and would give 1.
    // The list has a top colour too, but the skin sets no Top, so the expected top width is 0.
    m_skinning.SetInt(u"MainFrame::LeftBorder", u"Left", 6);
    int nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;
    border.GetWidths(nLeft, nTop, nRight, nBottom);
    EXPECT_EQ(nLeft, 6) << "the skin's widths, not the colour lists";
    EXPECT_EQ(nTop, 0);
    CBorderCanvas canvas;
    border.Draw(canvas.Dc());
    EXPECT_EQ(canvas.At(0, 0), RGB(90, 80, 70));
    EXPECT_EQ(canvas.At(9, 9), RGB(90, 80, 70));
    EXPECT_EQ(canvas.At(10, 10), kBorderTestBack);

    // Left and right are both 5, so the width is 0 although the height is 5.
    border.SetRect(RECT{5, 5, 5, 10});
    EXPECT_EQ(border.Draw(canvas.Dc()), 0) << "an empty rectangle draws nothing";
    border.Reset();
    border.GetWidths(nLeft, nTop, nRight, nBottom);
    EXPECT_EQ(nLeft + nTop + nRight + nBottom, 0);
}

TEST_F(SkinBorderTest, TheFramePaintsItsBordersWithAndWithoutASkin)
{
    SetMainFrameServices(&m_borderServices);
    struct SCase {
        bool bSkin;
        COLORREF crTopLeft;
        const char* pszFile;
    };
    // The case without a skin has to come first: items set in m_skinning stay there for the rest
    // of the test.
    const SCase kCases[] = {
        {false, RGB(64, 64, 64), "frame-default.png"},
        {true, RGB(40, 60, 120), "frame-skinned.png"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszFile);
        // Set before MakeFrame, so the frame is created with these items already in the skin.
        if (c.bSkin) {
            m_skinning.SetItem(u"TopBorder", SIZE{-1, 28}, RGB(40, 60, 120));
            m_skinning.SetItem(u"LeftBorder", SIZE{6, -1}, RGB(70, 90, 150));
            m_skinning.SetItem(u"RightBorder", SIZE{6, -1}, RGB(70, 90, 150));
            m_skinning.SetItem(u"BottomBorder", SIZE{-1, 8}, RGB(30, 45, 90));
        }
        MakeFrame();
        PlaceFrame(RECT{100, 100, 500, 400});
        // Paints the frame and its children at once. The PNG and the pixels are read without
        // another pump, so a paint left pending would be missing from them.
        RedrawWindow(m_hFrame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        const std::filesystem::path path = HomePath() / c.pszFile;
        ASSERT_TRUE(CCompositor::Get().SaveWindowPng(m_hFrame, path.string()));
        EXPECT_GT(std::filesystem::file_size(path), 0u);
        HDC hDC = GetWindowDC(m_hFrame);
        // A window DC counts from the window's own corner, so (0, 0) is the frame's outermost
        // pixel wherever it stands on the screen.
        EXPECT_EQ(GetPixel(hDC, 0, 0), c.crTopLeft);
        // Halfway along the top edge of the 400 wide frame, one row in. The default bevel has its
        // second colour there, while the skin's top item still shows the colour it has at the
        // corner.
        EXPECT_EQ(GetPixel(hDC, 200, 1), c.bSkin ? RGB(40, 60, 120) : RGB(160, 160, 160));
        ReleaseDC(m_hFrame, hDC);
        // The fixture holds one frame at a time, so each case ends its own before the next
        // MakeFrame.
        DestroyFrame();
    }
}

} // namespace
