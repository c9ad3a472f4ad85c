/*
 * Plays pictures in a CSkinPictureCtrl under a manual clock and checks the pixels it paints. A
 * load splits an animated GIF into frames, Start sets a frame thread going, and that thread waits
 * out each delay and hands its frame over through the thread notification window, which Pump
 * serves. Tests therefore move the clock only after the thread is blocked in its wait, then pump
 * before they look at the control. The last test takes the same animation through a whole skin and
 * reads the result back from a saved picture of the window.
 */
#include "ui/skins/engine/PicturePlaceholder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "../../framework/KitTestSupport.h"
#include "platform/base/Waitable.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Compositor.h"
#include "support/TestGifWriter.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/MessageBox.h"
#include "TessarkTestSupport.h"
#include "ui/skins/engine/SkinImage.h"
#include "ui/skins/engine/TessarkEngine.h"
#include "ui/skins/engine/TessarkWnd.h"

namespace fs = std::filesystem;
using gif_test::SGif;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Red screen, a green square thrown away to the background, a blue one whose area comes
// back, then a dot; delays of 0, 10, 50 and 20 hundredths.
SGif Animation()
{
    SGif gif;
    gif.nWidth = 6;
    gif.nHeight = 5;
    gif.bLoop = true;
    // Order of the values: left, top, width, height, palette index (1 red, 2 green, 3 blue),
    // delay, disposal. The green square covers 1 to 2 both ways and the blue one x 3 to 4 and y 2
    // to 3, so the two don't overlap and each disposal can be checked at a pixel of its own.
    gif.aFrames = {{0, 0, 6, 5, 1, 0, 1}, {1, 1, 2, 2, 2, 10, 2}, {3, 2, 2, 2, 3, 50, 3}, {0, 0, 1, 1, 3, 20, 1}};
    return gif;
}

// Gives the tests a way to step the frame thread in a fixed order, so that no result depends on
// real time.
class PicturePlaceholderTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        // The notification window has to exist before a picture starts, as frames reach the
        // control through it.
        CThreadNotificationWindow::EnsureCreated();
    }

    // Paints the control into a 20x20 memory bitmap and reads one pixel, so no window is needed.
    // Coordinates must stay below 20, because GetPixel returns CLR_INVALID outside the bitmap.
    static COLORREF CanvasPixel(const CSkinPictureCtrl& picture, int x, int y)
    {
        HDC hDC = CreateCompatibleDC(nullptr);
        HBITMAP hBitmap = CreateCompatibleBitmap(hDC, 20, 20);
        HGDIOBJ hOld = SelectObject(hDC, hBitmap);
        picture.Paint(hDC);
        const COLORREF cr = GetPixel(hDC, x, y);
        // A bitmap can't be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(hDC, hOld);
        DeleteObject(hBitmap);
        DeleteDC(hDC);
        return cr;
    }
    // Lets the frame thread reach its wait, then hands its frame to the control.
    static void SettleThread()
    {
        // A blocked waiter means the thread has finished its step and its next delay counts from
        // the present clock time. Moving the clock earlier would make that delay start late and
        // shift the frames after it.
        ASSERT_TRUE(WaitForBlockedWaiters(1, std::chrono::seconds(10)));
        Pump();
    }
    static void Advance(CManualClock& clock, uint64_t nMs)
    {
        clock.Advance(nMs);
        SettleThread();
    }
};

TEST_F(PicturePlaceholderTest, OneImageGifsAndBitmapsShowStillWithoutThread)
{
    SGif gif;
    gif.aFrames = {{0, 0, 4, 4, 3, 20}};
    const std::vector<uint8_t> aData = gif_test::WriteGif(gif);
    CSkinPictureCtrl picture(nullptr, RECT{0, 0, 4, 4});
    ASSERT_TRUE(picture.LoadFromMemory(aData.data(), aData.size()));
    // Start has no effect on a still: the GIF has a delay of 20, but with a single image there is
    // nothing to change to.
    picture.Start();
    EXPECT_FALSE(picture.IsPlaying());
    EXPECT_TRUE(picture.GetFrames().empty());
    EXPECT_EQ(kBlue, CanvasPixel(picture, 2, 2));

    const fs::path bitmap = HomePath() / "still.bmp";
    tessark_test::WriteBmp(bitmap, 7, 3, 0x00FF00);
    // Loading into the same control replaces the GIF. The size now comes from the bitmap, 7x3, and
    // not from the 4x4 rectangle, and pixel (6, 2) is its bottom right corner.
    ASSERT_TRUE(picture.LoadFile(CWString::FromUtf8(bitmap.string())));
    picture.Start();
    EXPECT_EQ(7, picture.GetWidth());
    EXPECT_EQ(3, picture.GetHeight());
    EXPECT_EQ(kGreen, CanvasPixel(picture, 6, 2));
}

TEST_F(PicturePlaceholderTest, DamagedOrMissingPicturesFailToLoad)
{
    CSkinPictureCtrl picture(nullptr, RECT{0, 0, 4, 4});
    EXPECT_FALSE(picture.LoadFile(CWString::FromUtf8((HomePath() / "missing.gif").string())));
    const std::vector<uint8_t> aFull = gif_test::WriteGif(Animation());
    // Cut inside the first image: no frame is whole.
    EXPECT_FALSE(picture.LoadFromMemory(aFull.data(), 40));
    EXPECT_FALSE(picture.IsReady());
    // Cut anywhere: whatever loads is whole frames only, and nothing reads past the cut.
    for (size_t nSize = 0; nSize < aFull.size(); ++nSize) {
        const std::vector<uint8_t> aCut(aFull.begin(), aFull.begin() + static_cast<long>(nSize));
        // Both outcomes are allowed, since short cuts hold no whole frame. Where the load
        // succeeds, it can't give more than the four frames written.
        if (picture.LoadFromMemory(aCut.data(), aCut.size())) {
            EXPECT_LE(picture.GetFrames().size(), 4u) << nSize;
        }
    }
    // Frames whose image data is not LZW at all decode to nothing: the whole file fails.
    SGif gif = Animation();
    std::vector<uint8_t> aBad = gif_test::WriteGif(gif);
    // The search starts behind the 25 bytes of header and colour table. An image descriptor is 10
    // bytes with its ',', so without a colour table of its own the LZW code size follows at offset
    // 10, and the loop bound keeps that index inside the data.
    for (size_t i = 25; i + 11 < aBad.size(); ++i) {
        if (aBad[i] == ',' && aBad[i + 10] == 2)
            aBad[i + 10] = 0x0F; // code size 15
    }
    EXPECT_FALSE(picture.LoadFromMemory(aBad.data(), aBad.size()));
    EXPECT_FALSE(picture.IsPlaying());
}

TEST_F(PicturePlaceholderTest, FrameThreadFollowsTheDelaysOnTheClock)
{
    const std::vector<uint8_t> aData = gif_test::WriteGif(Animation());
    CSkinPictureCtrl picture(nullptr, RECT{0, 0, 6, 5});
    ASSERT_TRUE(picture.LoadFromMemory(aData.data(), aData.size()));
    ASSERT_EQ(4u, picture.GetFrames().size());
    picture.Start();
    ASSERT_TRUE(picture.IsPlaying());
    // Lets the first frame arrive and the thread enter its first wait before the steps below count
    // time.
    SettleThread();
    // Delay 0 plays at 100 ms, 10 at 100 ms, 50 at 500 ms.
    const std::pair<uint64_t, int> aSteps[] = {{0, 0}, {99, 0}, {1, 1}, {99, 1}, {1, 2}, {499, 2}, {1, 3}, {200, 0}};
    // The times are increments, not totals: the frame changes at 100, 200, 700 and 900 ms.
    // Stopping 1 ms before the first three changes shows that none comes early. The last frame's
    // 20 hundredths last 200 ms, then the animation loops to frame 0.
    for (const auto& [nMs, nFrame] : aSteps) {
        Advance(Clock(), nMs);
        EXPECT_EQ(nFrame, picture.GetCurrentFrame()) << "after " << nMs;
    }
}

TEST_F(PicturePlaceholderTest, FrameThreadDisposesToBackgroundOrToTheSavedArea)
{
    const std::vector<uint8_t> aData = gif_test::WriteGif(Animation());
    CSkinPictureCtrl picture(nullptr, RECT{0, 0, 6, 5});
    ASSERT_TRUE(picture.LoadFromMemory(aData.data(), aData.size()));
    picture.Start();
    SettleThread();
    EXPECT_EQ(kRed, CanvasPixel(picture, 1, 1));
    Advance(Clock(), 100);
    EXPECT_EQ(kGreen, CanvasPixel(picture, 1, 1));
    // A frame is disposed of when the next one is shown, so this step clears the green square and
    // draws the blue one. The cleared area takes the system's button colour.
    Advance(Clock(), 100);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), CanvasPixel(picture, 1, 1)); // disposal 2
    EXPECT_EQ(kBlue, CanvasPixel(picture, 3, 2));
    Advance(Clock(), 500);
    // Only the first frame had painted this pixel before the blue square, so red here means that
    // the saved area was restored.
    EXPECT_EQ(kRed, CanvasPixel(picture, 3, 2));  // disposal 3 put the red back
    EXPECT_EQ(kBlue, CanvasPixel(picture, 0, 0)); // the dot
}

TEST_F(PicturePlaceholderTest, LoadingAgainStopsTheFrameThreadFirst)
{
    const std::vector<uint8_t> aData = gif_test::WriteGif(Animation());
    CSkinPictureCtrl picture(nullptr, RECT{0, 0, 6, 5});
    ASSERT_TRUE(picture.LoadFromMemory(aData.data(), aData.size()));
    picture.Start();
    SettleThread();
    ASSERT_TRUE(picture.IsPlaying());
    // The second load must end the running thread before it replaces the frames. It doesn't start
    // playing by itself, so the current frame is back at -1.
    ASSERT_TRUE(picture.LoadFromMemory(aData.data(), aData.size()));
    EXPECT_FALSE(picture.IsPlaying());
    EXPECT_EQ(-1, picture.GetCurrentFrame());
    EXPECT_EQ(0, CThreadNotificationWindow::GetPendingCount());
    // Delivers whatever might still be queued. A frame left over from the old thread would show
    // here as an index other than -1.
    Pump();
    EXPECT_EQ(-1, picture.GetCurrentFrame());
}

TEST_F(PicturePlaceholderTest, SkinPlaceholderPlaysItsGifInTheWindowThread)
{
    // No message box is expected. One that does appear fails the test with its text and is
    // answered at once, so nothing waits for a user.
    SetMessageBoxResponder([](const SMessageBoxRequest& request) {
        ADD_FAILURE() << CWString(request.m_strText).ToUtf8();
        return SMessageBoxAnswer{};
    });
    const fs::path skin = HomePath() / "Skin";
    fs::create_directories(skin);
    tessark_test::WriteBmp(skin / "Back.bmp", 40, 30, 0x203040);
    const std::vector<uint8_t> aGif = gif_test::WriteGif(Animation());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // skin is loaded.
    std::ofstream(skin / "Anim.gif", std::ios::binary)
        .write(reinterpret_cast<const char*>(aGif.data()), static_cast<std::streamsize>(aGif.size()));
    // The rectangle from (10, 10) to (16, 15) is 6x5, the size of the animation, so a picture
    // pixel (x, y) appears in the window at (x + 10, y + 10).
    tessark_test::WriteText(skin / "main.xml",
                            "<ZNS Version=\"1.0\"><Window Name=\"Main\" Type=\"Main\" Bitmap=\"Back.bmp\">"
                            "<Placeholders><Entry Name=\"Pic\" Type=\"Picture\" Rect=\"10,10,16,15\">"
                            "<Params Picture=\"Anim.gif\"/></Entry></Placeholders></Window></ZNS>");
    ASSERT_EQ(1, TessarkLoadSkin(g_TessarkEngine, CWString::FromUtf8(skin.string())));
    CTessarkWnd* pMain = g_TessarkEngine.m_pMainWnd;
    ASSERT_NE(nullptr, pMain);
    // The test calls no Start: loading the skin has already set the picture playing.
    SettleThread();
    Advance(Clock(), 100);
    // Paints the second frame into the window before the picture of it is saved.
    pMain->UpdateWindow();
    Pump();
    const fs::path shot = HomePath() / "picture-placeholder.png";
    ASSERT_TRUE(CCompositor::Get().SaveWindowPng(pMain->GetSafeHwnd(), shot.string()));
    // With this environment variable set to a folder, the screenshot is copied there, replacing an
    // earlier one.
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SCREENSHOTS"))
        fs::copy_file(shot, fs::path(pszKeep) / shot.filename(), fs::copy_options::overwrite_existing);
    CTessarkImage image;
    ASSERT_TRUE(image.Load(CWString::FromUtf8(shot.string())));
    HDC hDC = CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = SelectObject(hDC, image.GetBitmap());
    // The second frame: a green square on the red screen, inside the skin's background.
    EXPECT_EQ(kGreen, GetPixel(hDC, 11, 11));
    EXPECT_EQ(kRed, GetPixel(hDC, 10, 10));
    EXPECT_EQ(RGB(0x20, 0x30, 0x40), GetPixel(hDC, 30, 25));
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    // Unloading comes before the responder is removed, so a message box during the unload would
    // still fail the test.
    TessarkUnloadSkin(g_TessarkEngine);
    SetMessageBoxResponder(nullptr);
}

} // namespace
