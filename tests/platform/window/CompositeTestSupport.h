/*
 * Gives paint tests windows whose content is known in advance, so that a pixel read back tells
 * what was composited. Make stores a fill colour in the window's user data, FillingProc takes it
 * from there at WM_PAINT, and the two pixel readers ask the compositor for the outcome, holding
 * the surface's mutex while they read. A test compares that pixel with Opaque, or through Near
 * where blending rounds. The window class exists from SetUp to TearDown, so windows are made
 * between the two.
 */
#pragma once
// For the paint and compositing tests: a class whose windows erase white and paint their
// client area in a colour of their own, and pixel readers for the desktop and surfaces.

#include <cstdlib>

#include "platform/base/Rect.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Compositor.h"
#include "platform/window/WindowDC.h"
#include "WindowTestSupport.h"

class CCompositeTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = FillingProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kFillClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
    }

    void TearDown() override
    {
        // The windows go first: a class cannot be unregistered while a window of it exists, and
        // the expectation below would fail.
        for (HWND hWnd : m_ahMade)
            DestroyWindow(hWnd);
        EXPECT_TRUE(UnregisterClassW(kFillClass, nullptr));
        CWindowTest::TearDown();
    }

    // A window of the filling class; crFill paints its client area (kNoFill: the erase only).
    HWND Make(DWORD dwStyle, RECT rc, HWND hParent = nullptr, COLORREF crFill = kNoFill, DWORD dwExStyle = 0)
    {
        HWND hWnd = CreateWindowExW(dwExStyle, kFillClass, u"window", dwStyle, rc.left, rc.top, rc.right - rc.left,
                                    rc.bottom - rc.top, hParent, nullptr, nullptr, nullptr);
        EXPECT_NE(hWnd, nullptr);
        // The flag bit lets black be told from no fill: kBlack is stored as 0x1000000, while a
        // window without a fill keeps 0. The colour is set after creation, so it shows in paints
        // handled from here on.
        if (crFill != kNoFill)
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, static_cast<LONG_PTR>(crFill) | kHasFill);
        // A child is destroyed with its parent, so listing it too would make TearDown destroy it
        // twice.
        if (!hParent)
            m_ahMade.push_back(hWnd);
        return hWnd;
    }

    // The composited desktop's pixel at a screen point (0xAARRGGBB).
    static uint32_t DesktopPixel(int x, int y)
    {
        // The desktop may begin at negative screen coordinates. With its left edge at -1920,
        // screen x -1900 is column 20 of the composed surface.
        const RECT rcDesktop = DesktopScreenRect();
        auto spDesktop = CCompositor::Get().ComposeDesktop();
        std::lock_guard lock(spDesktop->Mutex());
        return spDesktop->GetPixel(x - rcDesktop.left, y - rcDesktop.top);
    }

    // A top-level window's surface pixel (window coordinates).
    static uint32_t SurfacePixel(HWND hTop, int x, int y)
    {
        auto spSurface = CCompositor::Get().SurfaceFor(hTop);
        std::lock_guard lock(spSurface->Mutex());
        return spSurface->GetPixel(x, y);
    }

    static uint32_t Opaque(COLORREF cr) { return ArgbFromColorRef(cr); }

    // Blending rounds: each channel within nTolerance.
    static ::testing::AssertionResult Near(uint32_t nActual, uint32_t nExpected, int nTolerance = 2)
    {
        for (int nShift = 0; nShift < 32; nShift += 8) {
            const int nA = static_cast<int>((nActual >> nShift) & 0xFF);
            const int nE = static_cast<int>((nExpected >> nShift) & 0xFF);
            // Alpha is compared as well as the colours. With the default tolerance 0x80 is near
            // 0x82 but not 0x83.
            if (std::abs(nA - nE) > nTolerance)
                return ::testing::AssertionFailure() << std::hex << "0x" << nActual << " is not near 0x" << nExpected;
        }
        return ::testing::AssertionSuccess();
    }

    static constexpr COLORREF kNoFill = 0xFFFFFFFF;
    static constexpr COLORREF kRed = RGB(255, 0, 0);
    static constexpr COLORREF kGreen = RGB(0, 255, 0);
    static constexpr COLORREF kBlue = RGB(0, 0, 255);
    static constexpr COLORREF kWhite = RGB(255, 255, 255);
    static constexpr COLORREF kBlack = RGB(0, 0, 0);

private:
    static constexpr LONG_PTR kHasFill = 0x1000000;
    static constexpr const char16_t* kFillClass = u"Halvora Fill Window";

    static LRESULT FillingProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
    {
        if (nMessage != WM_PAINT)
            return DefWindowProcW(hWnd, nMessage, wParam, lParam);
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hWnd, &ps);
        const LONG_PTR nFill = GetWindowLongPtrW(hWnd, GWLP_USERDATA);
        if (nFill & kHasFill) {
            RECT rc;
            GetClientRect(hWnd, &rc);
            HBRUSH hbr = CreateSolidBrush(static_cast<COLORREF>(nFill & 0xFFFFFF));
            FillRect(hdc, &rc, hbr);
            DeleteObject(hbr);
        }
        // Runs without a fill too: the BeginPaint and EndPaint pair validates the window, which
        // would otherwise be sent WM_PAINT again and again.
        EndPaint(hWnd, &ps);
        return 0;
    }

    std::vector<HWND> m_ahMade;
};
