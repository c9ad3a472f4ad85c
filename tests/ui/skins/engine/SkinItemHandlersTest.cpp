/*
 * Drives a small skin window with injected mouse moves, sent button messages and a clock advanced
 * by hand, and checks what its buttons, slider, text display and tooltip do. SetUp writes the
 * pictures and the skin's XML, loads them into the global engine and notes the window's screen
 * rectangle. The tests pass time only through Tick, so the number of timer steps is exact.
 * Painting is not passive: the text test calls it because it also wraps the scroll offset and
 * starts the bounce clock.
 */
#include "ui/skins/engine/SkinItemHandlers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "platform/afx/WinThread.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "system/tools/MessageBox.h"
#include "TessarkTestSupport.h"
#include "ui/framework/ToolTipWnd.h"
#include "ui/skins/engine/TessarkEngine.h"
#include "ui/skins/engine/TessarkWnd.h"

namespace fs = std::filesystem;

namespace {

// The button strip's frames: normal, pressed, mouse over.
constexpr uint32_t kFrameColors[] = {0x204060, 0x806040, 0x60A0E0};
constexpr uint32_t kBackColor = 0x102030;

class SkinItemHandlersTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        // A message box gets a default answer at once, so that no test waits for a user.
        SetMessageBoxResponder([](const SMessageBoxRequest&) { return SMessageBoxAnswer{}; });
        // The global engine now holds this fixture's address, so TearDown has to clear the
        // callback. Calls with a negative kind or without an item are not recorded, which keeps
        // m_astrHost to item events.
        g_TessarkEngine.m_fnHost = [this](int nKind, CTessarkWnd*, int nCode, CTessarkItem* pItem) -> intptr_t {
            if (nKind >= 0 && pItem)
                m_astrHost.push_back(std::to_string(nKind) + "/" + std::to_string(nCode) + " " +
                                     pItem->m_strName.ToUtf8());
            return 0;
        };
        const fs::path skin = HomePath() / "Skin";
        fs::create_directories(skin);
        tessark_test::WriteBmp(skin / "Back.bmp", 120, 60, kBackColor);
        tessark_test::WriteBmpPixels(skin / "Strip.bmp", 60, 20, [](int x, int) { return kFrameColors[x / 20]; });
        // NumberImages is 2 for this picture, so one frame is 50 wide and the slider spans x 10 to
        // 60.
        tessark_test::WriteBmp(skin / "Track.bmp", 100, 8, 0x808080);
        tessark_test::WriteBmp(skin / "Thumb.bmp", 6, 8, 0xFFFFFF);
        tessark_test::WriteText(
            skin / "main.xml",
            "<ZNS Version=\"1.0\"><Window Name=\"Main\" Type=\"Main\" Bitmap=\"Back.bmp\"><Buttons>"
            "<Entry Name=\"Fade\" Tip=\"Fades\" NumberImages=\"3\" Bitmap=\"Strip.bmp\" Position=\"10,10\"/>"
            "<Entry Name=\"Slide\" Tip=\"Slides\" NumberImages=\"3\" Bitmap=\"Strip.bmp\" Position=\"40,10\" "
            "FX=\"HFill\"/></Buttons>"
            "<Sliders><Entry Name=\"Volume\" NumberImages=\"2\" Bitmap=\"Track.bmp\" Position=\"10,40\">"
            "<Thumb Bitmap=\"Thumb.bmp\"/></Entry></Sliders>"
            "<InfoDisplays><Entry Name=\"Title\" Rect=\"70,36,110,56\" Align=\"Rotate\"/></InfoDisplays>"
            "</Window></ZNS>");
        ASSERT_EQ(1, TessarkLoadSkin(g_TessarkEngine, CWString::FromUtf8(skin.string())));
        m_pMain = g_TessarkEngine.m_pMainWnd;
        m_pMain->GetWindowRect(&m_rcMain);
    }
    void TearDown() override
    {
        // The skin goes first, while the callback and the message box responder are still in place
        // in case unloading calls them.
        TessarkUnloadSkin(g_TessarkEngine);
        g_TessarkEngine.m_fnHost = nullptr;
        SetMessageBoxResponder(nullptr);
        kit_test::CKitTest::TearDown();
    }

    // The program's pump: pre-translation first.
    static void PumpMessages()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!AfxPreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
    void Tick(int nMilliseconds)
    {
        // The clock moves before the pump, so that timers that have come due are handled in this
        // same call.
        Clock().Advance(static_cast<uint64_t>(nMilliseconds));
        PumpMessages();
    }
    // Takes window coordinates. The window's place was read once in SetUp, so a test that moves
    // the window would point beside it.
    void PointAt(int x, int y)
    {
        CInputInjector::MoveMouse(m_rcMain.left + x, m_rcMain.top + y);
        PumpMessages();
    }
    // The found item is dereferenced unchecked, so the name must be that of a button in SetUp's
    // XML.
    CTessarkButton& Button(const char16_t* pszName)
    {
        return static_cast<CTessarkButton&>(*m_pMain->GetItems().FindItem(eTessarkButton, pszName));
    }
    // The window's picture as it paints now, read at a point.
    COLORREF PaintedPixel(int x, int y)
    {
        HDC hDC = CreateCompatibleDC(nullptr);
        HBITMAP hBitmap = CreateCompatibleBitmap(hDC, 120, 60);
        HGDIOBJ hOld = SelectObject(hDC, hBitmap);
        m_pMain->PaintSkin(hDC);
        const COLORREF cr = GetPixel(hDC, x, y);
        // GDI does not delete a bitmap that is still selected into a device context, so the old
        // one is put back first.
        SelectObject(hDC, hOld);
        DeleteObject(hBitmap);
        DeleteDC(hDC);
        return cr;
    }

    CTessarkWnd* m_pMain = nullptr;
    RECT m_rcMain{};
    // Entries read "kind/code name", so a click on the Fade button is "0/1 Fade".
    std::vector<std::string> m_astrHost;
};

// Turns 0xRRGGBB into a COLORREF, which keeps red in the low byte: 0x204060 becomes 0x604020.
COLORREF AsColorRef(uint32_t nRgb)
{
    return RGB((nRgb >> 16) & 0xFF, (nRgb >> 8) & 0xFF, nRgb & 0xFF);
}

TEST_F(SkinItemHandlersTest, TransitionsStepOnTheTwentyMillisecondTimerAndTurnBackFromWhereTheyStand)
{
    CTessarkButton& fade = Button(u"Fade");
    CTessarkButton& slide = Button(u"Slide");
    // A step of 100 completes a change in one tick, while HFill's step of 8 has to be added up to
    // 100.
    EXPECT_EQ(100, fade.m_nTransitionStep);
    EXPECT_EQ(8, slide.m_nTransitionStep);

    // Without an effect the picture changes within one step.
    PointAt(15, 15);
    Tick(20);
    // State 1 is normal, 2 pressed and 4 mouse over. The settled state follows the displayed one
    // once the change is complete, and the progress is then back at 0.
    EXPECT_EQ(4, fade.m_nDisplayState);
    EXPECT_EQ(4, fade.m_nSettledState);
    EXPECT_EQ(0, fade.m_nTransitionProgress);

    // HFill at step 8 needs 13 steps; the first leaves the other button settling back.
    PointAt(45, 15);
    int nSteps = 0;
    // Progress returns to 0 when the change is complete, which ends the loop; the limit of 50 ends
    // it if that never happens.
    do {
        Tick(20);
        ++nSteps;
    } while (slide.m_nTransitionProgress > 0 && nSteps < 50);
    EXPECT_EQ(13, nSteps);
    EXPECT_EQ(4, slide.m_nSettledState);
    EXPECT_EQ(1, fade.m_nSettledState);

    // Leaving halfway turns the effect back from where it stands.
    PointAt(5, 5);
    for (int i = 0; i < 6; ++i)
        Tick(20);
    EXPECT_EQ(1, slide.m_nDisplayState);
    // Six steps of 8 make 48, and 49 fits a count that begins at 1. The 13 steps above agree: 1 +
    // 12 * 8 = 97 is not yet the end, 1 + 13 * 8 = 105 is.
    EXPECT_EQ(49, slide.m_nTransitionProgress);
    PointAt(45, 15);
    Tick(20);
    EXPECT_EQ(4, slide.m_nDisplayState);
    EXPECT_EQ(1, slide.m_nPreviousState);
    // Turning back swaps the displayed and the previous state and keeps the part still to go, 100
    // - 49 = 51, before this tick adds its 8. Starting again from the beginning would make the
    // picture jump.
    EXPECT_EQ(51 + 8, slide.m_nTransitionProgress);

    // The clock decides: no time, no step.
    PumpMessages();
    EXPECT_EQ(59, slide.m_nTransitionProgress);
}

TEST_F(SkinItemHandlersTest, ButtonsPaintTheirStateFrameOrTheComposedTransition)
{
    CTessarkButton& fade = Button(u"Fade");
    CTessarkButton& slide = Button(u"Slide");
    const struct {
        int nState;
        uint32_t nExpected;
    } aStates[] = {
        {kTessarkStateNormal, kFrameColors[0]},
        {kTessarkStatePressed, kFrameColors[1]},
        {kTessarkStateDisabled, kFrameColors[0]}, // no fourth frame: the normal one stands in
        {kTessarkStateHidden, kBackColor},
    };
    // The frame is chosen while painting, so a state set here shows without a tick.
    for (const auto& state : aStates) {
        fade.m_nState = state.nState;
        EXPECT_EQ(AsColorRef(state.nExpected), PaintedPixel(15, 15)) << state.nState;
    }
    fade.m_nState = kTessarkStateNormal;

    // Halfway from normal to mouse over: a cross-fade of the two frames, and HFill's left half.
    fade.m_nDisplayState = slide.m_nDisplayState = 4;
    fade.m_nPreviousState = slide.m_nPreviousState = 1;
    fade.m_nTransitionProgress = slide.m_nTransitionProgress = 50;
    // Progress 50 becomes a weight of 64 out of 128. For red, 0x20 to 0x60 gives 0x20 + (64 * 64
    // >> 7) = 0x40.
    const auto Half = [](int a, int b) { return a + ((64 * (b - a)) >> 7); };
    EXPECT_EQ(RGB(Half(0x20, 0x60), Half(0x40, 0xA0), Half(0x60, 0xE0)), PaintedPixel(15, 15));
    // A frame is 20 wide, so half of it is 10 columns: column 9 already comes from the mouse-over
    // frame, column 10 still from the normal one.
    EXPECT_EQ(AsColorRef(kFrameColors[2]), PaintedPixel(40 + 9, 15));
    EXPECT_EQ(AsColorRef(kFrameColors[0]), PaintedPixel(40 + 10, 15));
}

TEST_F(SkinItemHandlersTest, CompositionsTakeEachColumnFromItsFrame)
{
    // A strip of three 4 x 2 frames; pixel value = frame * 16 + column, + 8 on the second row.
    std::vector<uint32_t> anStrip(12 * 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 12; ++x)
            anStrip[static_cast<size_t>(y * 12 + x)] = static_cast<uint32_t>((x / 4) * 16 + x % 4 + y * 8);
    }
    constexpr uint32_t A = 0x00; // frame 0
    constexpr uint32_t B = 0x20; // frame 2
    // A plus a number is a pixel of the old frame, B plus a number one of the new, halfway through
    // the change. Scroll pushes the old frame two columns to the right, Rotate only one, and
    // OpenScroll moves its halves one column apart. VFill is the case that splits by rows: the
    // upper row is new, the lower one old.
    const struct {
        int nEffect;
        uint32_t anRow0[4];
        uint32_t anRow1[4];
    } aCases[] = {
        {2, {B + 0, B + 1, A + 2, A + 3}, {B + 8, B + 9, A + 10, A + 11}}, // HFill
        {3, {B + 0, B + 1, A + 0, A + 1}, {B + 8, B + 9, A + 8, A + 9}},   // Scroll
        {6, {B + 3, A + 0, A + 1, A + 2}, {B + 11, A + 8, A + 9, A + 10}}, // Rotate
        {4, {B + 1, A + 1, A + 2, B + 2}, {B + 9, A + 9, A + 10, B + 10}}, // OpenFill
        {5, {A + 1, B + 1, B + 2, A + 2}, {A + 9, B + 9, B + 10, A + 10}}, // OpenScroll
        {1, {B + 0, B + 1, B + 2, B + 3}, {A + 8, A + 9, A + 10, A + 11}}, // VFill
    };
    for (const auto& testCase : aCases) {
        uint32_t anOut[8] = {};
        // The two frames start at columns 0 and 8 of the 12 x 2 strip and measure 4 x 2. The
        // result is packed row by row, so the second row begins at anOut[4].
        ASSERT_TRUE(ComposeTransition(anStrip.data(), 12, 2, 0, 8, 4, 2, testCase.nEffect, 50, anOut));
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(testCase.anRow0[x], anOut[x]) << "effect " << testCase.nEffect << " column " << x;
            EXPECT_EQ(testCase.anRow1[x], anOut[4 + x]) << "effect " << testCase.nEffect << " column " << x;
        }
    }
    // The cross-fade works on every byte, down as well as up.
    const uint32_t anTwo[2] = {0xFF2040E0, 0xFF60A020};
    uint32_t nOut = 0;
    ASSERT_TRUE(ComposeTransition(anTwo, 2, 1, 0, 1, 1, 1, 0, 50, &nOut));
    // Green rises from 40 to A0 and stands at 70 halfway; blue falls from E0 to 20 and stands at
    // 80. Alpha is FF in both pixels and stays so.
    EXPECT_EQ(0xFF407080u, nOut);
    // A strip too narrow or too low for the frames is refused.
    EXPECT_FALSE(ComposeTransition(anStrip.data(), 12, 2, 0, 9, 4, 2, 0, 50, nullptr));
    EXPECT_FALSE(ComposeTransition(anStrip.data(), 12, 2, 0, 8, 4, 3, 0, 50, nullptr));
}

TEST_F(SkinItemHandlersTest, PressesClickOnReleaseOverAButtonAndDraggedSlidersReportEveryMove)
{
    // Released outside: nothing, and the press is over for a later release too.
    m_pMain->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
    EXPECT_EQ(2, Button(u"Fade").m_nDisplayState);
    // The point (100, 30) lies clear of all the items in the skin.
    m_pMain->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 30));
    m_pMain->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
    EXPECT_TRUE(m_astrHost.empty());
    m_pMain->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
    m_pMain->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
    EXPECT_EQ(std::vector<std::string>{"0/1 Fade"}, m_astrHost);
    EXPECT_EQ(4, Button(u"Fade").m_nDisplayState);

    // The slider (10..60) is dragged past its end: it stays at the end, each move reports.
    m_astrHost.clear();
    auto& volume = static_cast<CTessarkSlider&>(*m_pMain->GetItems().FindItem(eTessarkSlider, u"Volume"));
    m_pMain->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 44));
    EXPECT_EQ(2, volume.m_nDisplayState);
    m_pMain->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 44));
    // The position is the pointer's share of the 50-pixel track: (40 - 10) / 50 = 0.6.
    EXPECT_DOUBLE_EQ(0.6, volume.GetPosition());
    m_pMain->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 44));
    m_pMain->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 44));
    EXPECT_DOUBLE_EQ(1.0, volume.GetPosition());
    EXPECT_EQ(1, volume.m_nDisplayState);
    // The press, two moves and the release are four messages but give three reports, so a report
    // must not be added for each of them.
    EXPECT_EQ(std::vector<std::string>(3, "2/2 Volume"), m_astrHost);
}

TEST_F(SkinItemHandlersTest, TextsTooWideMarqueeOnTheHundredMillisecondTimerAndBounce)
{
    auto& title = static_cast<CTessarkInfoDisplay&>(*m_pMain->GetItems().FindItem(eTessarkInfoDisplay, u"Title"));
    title.m_strText = u"A title far wider than its place";
    Tick(100);
    Tick(100);
    // Each tick moves the text 3 pixels, so two ticks make 6.
    EXPECT_EQ(6, title.m_nScroll);
    title.m_nState = kTessarkStateDisabled;
    Tick(100);
    EXPECT_EQ(6, title.m_nScroll) << "only normal displays move";

    // The offset wraps once it passes the text and its gap.
    HDC hDC = CreateCompatibleDC(nullptr);
    const CWString strRound = title.m_strText + u" *** ";
    SIZE round{};
    GetTextExtentPoint32W(hDC, strRound.GetString(), strRound.GetLength(), &round);
    DeleteDC(hDC);
    title.m_nState = kTessarkStateNormal;
    // The wrap happens while painting, and PaintedPixel is called for that alone. An offset equal
    // to the round's width stays; one pixel more starts again at 0.
    title.m_nScroll = round.cx;
    PaintedPixel(0, 0);
    EXPECT_EQ(round.cx, title.m_nScroll);
    title.m_nScroll = round.cx + 1;
    PaintedPixel(0, 0);
    EXPECT_EQ(0, title.m_nScroll);

    // A bouncing text starts its clock when first drawn too wide.
    title.m_nFlags = kTessarkAlignScroll;
    PaintedPixel(0, 0);
    EXPECT_EQ(Clock().GetTickCount64(), title.m_nBounceStart);
    // One round takes 4000 ms: rest at 0 for a second, move a pixel per millisecond up to 1000,
    // rest there for a second, and come back. So 3500 ms gives 1000 - 500 = 500, and 5500 ms is
    // 1500 ms into the second round, again 500.
    const struct {
        uint64_t nElapsed;
        int nShift;
    } aPhases[] = {{0, 0},       {999, 0},    {1000, 0}, {1500, 500}, {2000, 1000},
                   {2999, 1000}, {3500, 500}, {4000, 0}, {5500, 500}};
    for (const auto& phase : aPhases)
        EXPECT_EQ(phase.nShift, BounceShift(phase.nElapsed)) << phase.nElapsed;
}

TEST_F(SkinItemHandlersTest, AnItemsTipShowsAfterTheTooltipsDelay)
{
    VXToolTipWnd* pTip = g_TessarkEngine.m_spToolTip.get();
    ASSERT_NE(nullptr, pTip);
    PointAt(15, 15);
    // Stopping one millisecond short and then adding it pins the delay exactly.
    Tick(pTip->showDelay - 1);
    EXPECT_FALSE(pTip->IsShown());
    Tick(1);
    EXPECT_TRUE(pTip->IsShown());

    // A hidden item has no tip; with tips turned off nothing shows.
    Button(u"Slide").m_nState = kTessarkStateHidden;
    PointAt(45, 15);
    EXPECT_FALSE(pTip->IsShown());
    Button(u"Slide").m_nState = kTessarkStateNormal;
    g_TessarkEngine.m_nFlags &= ~kTessarkTooltips;
    // One pixel on from the last point, so that the pointer really moves and the button is looked
    // at again with tips turned off.
    PointAt(46, 15);
    Tick(pTip->showDelay);
    EXPECT_FALSE(pTip->IsShown());
}

} // namespace
