/*
 * Checks how static controls paint, pass on clicks and keep images. Each test gets a parent window
 * from the fixture, puts controls at one fixed spot in it, and reads colours back from the
 * parent's composed surface. Messages that reach the parent are checked through the log of the
 * input fixture, and canned answers stand in for a parent's own handling. Because the controls
 * share one spot, a test destroys one before it makes the next.
 */
#include "platform/controls/Static.h"

#include "platform/controls/CommonControls.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Compositor.h"
#include "platform/window/InputTestSupport.h"
#include "platform/window/Paint.h"

using namespace input_test;

namespace {

class StaticTestFixture : public CInputTest {
protected:
    void SetUp() override
    {
        CInputTest::SetUp();
        RegisterStandardControls();
        m_hParent = MakeTop(RECT{100, 100, 400, 300});
    }

    // A control at (10, 10) of the parent, 120 x 40.
    HWND MakeStatic(DWORD dwStyle, const char16_t* pszText = u"Label")
    {
        HWND hStatic = CreateWindowExW(0, WC_STATIC, pszText, WS_CHILD | WS_VISIBLE | dwStyle, 10, 10, 120, 40,
                                       m_hParent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(9)), nullptr, nullptr);
        EXPECT_NE(hStatic, nullptr);
        // Paints before returning, so that a caller can read pixels straight away.
        UpdateWindow(m_hParent);
        return hStatic;
    }

    // The colour at a point of the control (its client coordinates).
    COLORREF PixelAt(int x, int y) const
    {
        // The surface is the top-level parent's, so the control's offset of 10 is added to both
        // coordinates: point (60, 20) is read at (70, 30). The lock is held while the pixel is
        // read.
        auto spSurface = CCompositor::Get().SurfaceFor(m_hParent);
        std::lock_guard lock(spSurface->Mutex());
        const uint32_t n = spSurface->GetPixel(10 + x, 10 + y);
        // The surface keeps red in bits 16 to 23, while a COLORREF keeps it in the low byte:
        // 0xFFC80000 becomes RGB(200, 0, 0), which is 0x000000C8.
        return RGB((n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF);
    }

    HWND m_hParent = nullptr;
};

TEST_F(StaticTestFixture, RectanglesFramesAndEtchedLinesPaintInTheSystemColours)
{
    struct SCase {
        DWORD dwStyle;
        POINT pt;
        int nColor;
        const char* szWhy;
    };
    // An etched line is two pixels thick, dark then light, so the horizontal one is sampled in row
    // 0 and in row 1.
    const SCase kCases[] = {
        {SS_BLACKRECT, {60, 20}, COLOR_3DDKSHADOW, "black rectangle"},
        {SS_GRAYRECT, {60, 20}, COLOR_BTNSHADOW, "grey rectangle"},
        {SS_WHITERECT, {60, 20}, COLOR_3DHIGHLIGHT, "white rectangle"},
        {SS_GRAYFRAME, {0, 20}, COLOR_BTNSHADOW, "grey frame: its left edge"},
        {SS_ETCHEDHORZ, {60, 0}, COLOR_BTNSHADOW, "etched line: the dark row"},
        {SS_ETCHEDHORZ, {60, 1}, COLOR_BTNHIGHLIGHT, "etched line: the light row below"},
        {SS_ETCHEDVERT, {1, 20}, COLOR_BTNHIGHLIGHT, "etched vertical line: the light column"},
        {SS_LEFT | SS_SUNKEN, {0, 20}, COLOR_BTNSHADOW, "a sunken label's left edge"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The text is empty so that no letter can cover the sampled pixel.
        HWND hStatic = MakeStatic(c.dwStyle, u"");
        EXPECT_EQ(PixelAt(c.pt.x, c.pt.y), GetSysColor(c.nColor));
        DestroyWindow(hStatic);
    }
}

TEST_F(StaticTestFixture, TheParentChoosesTheBackgroundThroughCtlColorStatic)
{
    HBRUSH hRed = CreateSolidBrush(RGB(200, 0, 0));
    // The answer has to be in place before the control is made, since MakeStatic paints it at once
    // and the painting asks for the brush.
    Answers()[{m_hParent, WM_CTLCOLORSTATIC}] = reinterpret_cast<LRESULT>(hRed);
    LogOnly({WM_CTLCOLORSTATIC});
    HWND hStatic = MakeStatic(SS_LEFT, u"");
    ASSERT_FALSE(Logged(WM_CTLCOLORSTATIC).empty());
    EXPECT_EQ(Logged(WM_CTLCOLORSTATIC)[0].lParam, reinterpret_cast<LPARAM>(hStatic));
    EXPECT_EQ(PixelAt(60, 20), RGB(200, 0, 0));
    // The answer goes before the brush is deleted, so that no later paint is handed a dead handle.
    Answers().clear();
    DestroyWindow(hStatic);
    DeleteObject(hRed);
}

TEST_F(StaticTestFixture, OnlyANotifyingLabelTakesClicks)
{
    LogOnly({WM_COMMAND, WM_LBUTTONDOWN});
    HWND hPlain = MakeStatic(SS_LEFT);
    // Screen coordinates: the parent is at (100, 100) and the control at (10, 10) in it, so this
    // is point (40, 20) of the 120 x 40 control.
    CInputInjector::Click(150, 130);
    Pump();
    ASSERT_EQ(Logged(WM_LBUTTONDOWN).size(), 1u) << "the click goes through to the parent";
    EXPECT_EQ(Logged(WM_LBUTTONDOWN)[0].hWnd, m_hParent);
    EXPECT_TRUE(Logged(WM_COMMAND).empty());
    DestroyWindow(hPlain);

    Log().clear();
    MakeStatic(SS_LEFT | SS_NOTIFY);
    CInputInjector::Click(150, 130);
    Pump();
    ASSERT_EQ(Logged(WM_COMMAND).size(), 1u);
    // The low word is the control's id, 9 from MakeStatic, and the high word is the notification
    // code.
    EXPECT_EQ(Logged(WM_COMMAND)[0].wParam, MAKEWPARAM(9, STN_CLICKED));
    EXPECT_TRUE(Logged(WM_LBUTTONDOWN).empty());
}

TEST_F(StaticTestFixture, ImagesAreSetAndReadBackByType)
{
    HWND hStatic = MakeStatic(SS_BITMAP | SS_CENTERIMAGE, u"");
    HBITMAP hFirst = CreateBitmap(8, 8, 1, 32, nullptr);
    HBITMAP hSecond = CreateBitmap(8, 8, 1, 32, nullptr);
    // STM_SETIMAGE returns the image it replaces, so the first call gives 0 and the second gives
    // hFirst.
    EXPECT_EQ(SendMessageW(hStatic, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hFirst)), 0);
    EXPECT_EQ(SendMessageW(hStatic, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hSecond)),
              reinterpret_cast<LRESULT>(hFirst));
    EXPECT_EQ(SendMessageW(hStatic, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(hSecond));
    EXPECT_EQ(SendMessageW(hStatic, STM_GETIMAGE, IMAGE_ICON, 0), 0) << "asked for the other type";
    EXPECT_EQ(SendMessageW(hStatic, STM_SETIMAGE, 77, 0), 0) << "an unknown type changes nothing";
    EXPECT_EQ(SendMessageW(hStatic, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(hSecond));
    UpdateWindow(m_hParent);
    // The control goes first because it still refers to hSecond; the test then deletes both
    // bitmaps itself.
    DestroyWindow(hStatic);
    DeleteObject(hFirst);
    DeleteObject(hSecond);
}

} // namespace
