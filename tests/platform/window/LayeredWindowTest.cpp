// Layered windows: constant alpha, colour key and per-pixel alpha on the composited desktop.

#include "CompositeTestSupport.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/window/Layered.h"

namespace {

// The layered windows cover the same square as the blue one and are made after it, so they lie on
// top. Blue in a desktop pixel therefore shows how much the layered window lets through.
class CLayeredWindowTest : public CCompositeTest {
protected:
    // A blue window below (200, 200)-(300, 300).
    void SetUp() override
    {
        CCompositeTest::SetUp();
        m_hBelow = Make(WS_POPUP | WS_VISIBLE, RECT{200, 200, 300, 300}, nullptr, kBlue);
        UpdateWindow(m_hBelow);
    }

    HWND MakeLayered(COLORREF crFill, DWORD dwStyle = WS_POPUP | WS_VISIBLE)
    {
        return Make(dwStyle, RECT{200, 200, 300, 300}, nullptr, crFill, WS_EX_LAYERED);
    }

    HWND m_hBelow = nullptr;
};

TEST_F(CLayeredWindowTest, HalfAlphaBlendsWithTheWindowBelow)
{
    HWND hWnd = MakeLayered(kRed);
    ASSERT_TRUE(SetLayeredWindowAttributes(hWnd, 0, 128, LWA_ALPHA));
    UpdateWindow(hWnd);
    // Alpha 128 of 255 keeps 128 (0x80) of the red and lets through 127 (0x7F) of the blue.
    EXPECT_TRUE(Near(DesktopPixel(250, 250), 0xFF80007F));

    // Starts at a value other than the expected 0, so the check below proves that the call wrote
    // it.
    COLORREF crKey = 1;
    BYTE nAlpha = 0;
    DWORD dwFlags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(hWnd, &crKey, &nAlpha, &dwFlags));
    EXPECT_EQ(nAlpha, 128);
    EXPECT_EQ(dwFlags, LWA_ALPHA);
    EXPECT_EQ(crKey, 0u);
}

TEST_F(CLayeredWindowTest, ColorKeyLeavesOutTheKeyPixels)
{
    HWND hWnd = MakeLayered(kRed);
    // The pending paint is done first; later it would cover the hole drawn next.
    UpdateWindow(hWnd);
    HDC hdc = GetDC(hWnd);
    const RECT rcHole{40, 40, 60, 60};
    HBRUSH hbrKey = CreateSolidBrush(kGreen);
    FillRect(hdc, &rcHole, hbrKey);
    DeleteObject(hbrKey);
    ReleaseDC(hWnd, hdc);
    ASSERT_TRUE(SetLayeredWindowAttributes(hWnd, kGreen, 0, LWA_COLORKEY));
    // The hole spans 40 to 60 in the window at (200, 200), so it covers 240 to 260 on the desktop
    // and holds this point. The alpha of 0 passed above has no effect without LWA_ALPHA, so the
    // red outside the hole stays opaque.
    EXPECT_EQ(DesktopPixel(250, 250), Opaque(kBlue));
    EXPECT_EQ(DesktopPixel(210, 210), Opaque(kRed));
}

// A memory DC with a top-down 32-bit DIB section filled with one premultiplied pixel value.
class CPixelSource {
public:
    CPixelSource(int nWidth, int nHeight, uint32_t nPremultiplied)
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = nWidth;
        // A negative height makes the first row in memory the top one.
        bmi.bmiHeader.biHeight = -nHeight;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        void* pBits = nullptr;
        m_hdc = CreateCompatibleDC(nullptr);
        m_hBitmap = CreateDIBSection(m_hdc, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
        // The pointer stays null if the section could not be made, and then there is nothing to
        // fill.
        if (pBits)
            std::fill_n(static_cast<uint32_t*>(pBits), static_cast<size_t>(nWidth) * nHeight, nPremultiplied);
        m_hOld = SelectObject(m_hdc, m_hBitmap);
    }
    ~CPixelSource()
    {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(m_hdc, m_hOld);
        DeleteObject(m_hBitmap);
        DeleteDC(m_hdc);
    }
    HDC Dc() const { return m_hdc; }

private:
    HDC m_hdc = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
};

TEST_F(CLayeredWindowTest, PerPixelAlphaFromUpdateLayeredWindow)
{
    // Created hidden, so its pixels are supplied before it is first shown.
    HWND hWnd = MakeLayered(kWhite, WS_POPUP);
    CPixelSource source(40, 30, 0x80800000); // half-transparent red
    const POINT ptDst{220, 230};
    const SIZE size{40, 30};
    const POINT ptSrc{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(hWnd, nullptr, &ptDst, &size, source.Dc(), &ptSrc, 0, &blend, ULW_ALPHA));
    RECT rcWindow;
    GetWindowRect(hWnd, &rcWindow);
    // The call also moves and sizes the window: 220 + 40 and 230 + 30 both give 260.
    EXPECT_TRUE(RectsEqual(rcWindow, RECT{220, 230, 260, 260}));
    // A window fed through UpdateLayeredWindow has no constant alpha or colour key to report.
    EXPECT_FALSE(GetLayeredWindowAttributes(hWnd, nullptr, nullptr, nullptr));

    // Showing it does not have it paint over the pixels it was given.
    ShowWindow(hWnd, SW_SHOWNA);
    UpdateWindow(hWnd);
    // The source red is already multiplied by its alpha, so 0x80 is added as it is to 127 (0x7F)
    // of the blue.
    EXPECT_TRUE(Near(DesktopPixel(240, 245), 0xFF80007F));
    EXPECT_EQ(DesktopPixel(215, 245), Opaque(kBlue));

    // The blend's constant alpha scales the pixels' own.
    blend.SourceConstantAlpha = 128;
    // Null position and size leave the window where it is. The alpha becomes 128 * 128 / 255,
    // about 64 (0x40), and the red shrinks with it, which lets through 191 (0xBF) of the blue.
    ASSERT_TRUE(UpdateLayeredWindow(hWnd, nullptr, nullptr, nullptr, source.Dc(), &ptSrc, 0, &blend, ULW_ALPHA));
    EXPECT_TRUE(Near(DesktopPixel(240, 245), 0xFF4000BF));
}

TEST_F(CLayeredWindowTest, RefusesWhatItCannotDo)
{
    HWND hPlain = Make(WS_POPUP | WS_VISIBLE, RECT{10, 10, 50, 50});
    EXPECT_FALSE(SetLayeredWindowAttributes(hPlain, 0, 128, LWA_ALPHA));
    EXPECT_FALSE(GetLayeredWindowAttributes(hPlain, nullptr, nullptr, nullptr));

    HWND hWnd = MakeLayered(kRed);
    CPixelSource source(40, 30, 0xFF00FF00);
    const SIZE size{40, 30};
    const POINT ptInside{0, 0};
    // Starting at column 10, a width of 40 would end at column 50 of a bitmap only 40 wide.
    const POINT ptOutside{10, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // Each call has one thing wrong: a window that is not layered, a source area outside the
    // bitmap, no blend function, and a handle that is not a DC.
    EXPECT_FALSE(UpdateLayeredWindow(hPlain, nullptr, nullptr, &size, source.Dc(), &ptInside, 0, &blend, ULW_ALPHA));
    EXPECT_FALSE(UpdateLayeredWindow(hWnd, nullptr, nullptr, &size, source.Dc(), &ptOutside, 0, &blend, ULW_ALPHA));
    EXPECT_FALSE(UpdateLayeredWindow(hWnd, nullptr, nullptr, &size, source.Dc(), &ptInside, 0, nullptr, ULW_ALPHA));
    EXPECT_FALSE(UpdateLayeredWindow(hWnd, nullptr, nullptr, &size, reinterpret_cast<HDC>(hWnd), &ptInside, 0, &blend,
                                     ULW_ALPHA));
    // Nothing changed: the window still shows its own opaque red.
    UpdateWindow(hWnd);
    EXPECT_EQ(DesktopPixel(250, 250), Opaque(kRed));
}

} // namespace
