// Compositing speed: a desktop of 20 windows, and a full-screen repaint of a maximised
// window with 30 children (invalidate, paint with fills, compose).
// Goal: the full-screen repaint takes under 16 ms.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Compositor.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace {

constexpr const char16_t* kBenchClass = u"Halvora Composite Bench";

// Fills the client area with a colour made of the window's handle bits.
LRESULT FillProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage != WM_PAINT)
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hWnd, &ps);
    RECT rc;
    GetClientRect(hWnd, &rc);
    const auto nSeed = reinterpret_cast<uintptr_t>(hWnd);
    HBRUSH hbr = CreateSolidBrush(RGB(nSeed * 37, nSeed * 91, nSeed * 53));
    FillRect(hdc, &rc, hbr);
    DeleteObject(hbr);
    EndPaint(hWnd, &ps);
    return 0;
}

void RegisterCompositeBenchClass()
{
    static const bool s_bRegistered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = FillProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kBenchClass;
        return RegisterClassW(&wc) != 0;
    }();
    (void)s_bRegistered;
}

HWND MakeWindow(DWORD dwStyle, int x, int y, int cx, int cy, HWND hParent)
{
    return CreateWindowExW(0, kBenchClass, u"", dwStyle, x, y, cx, cy, hParent, nullptr, nullptr, nullptr);
}

void DestroyAll(const std::vector<HWND>& ahWnd)
{
    for (HWND hWnd : ahWnd)
        DestroyWindow(hWnd);
}

// 20 painted top-level windows spread over 1920 x 1080, composed once per iteration.
void BM_ComposeDesktopOf20Windows(benchmark::State& state)
{
    RegisterCompositeBenchClass();
    std::vector<HWND> ahWnd;
    for (int i = 0; i < 20; ++i) {
        HWND hWnd = MakeWindow(WS_POPUP | WS_VISIBLE, (i % 5) * 350, (i / 5) * 250, 600, 400, nullptr);
        UpdateWindow(hWnd);
        ahWnd.push_back(hWnd);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CCompositor::Get().ComposeDesktop());
    DestroyAll(ahWnd);
}
BENCHMARK(BM_ComposeDesktopOf20Windows)->Unit(benchmark::kMillisecond);

// A 1920 x 1080 window with 30 children, invalidated whole, painted and composed.
void BM_FullScreenRepaint(benchmark::State& state)
{
    RegisterCompositeBenchClass();
    HWND hTop = MakeWindow(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1920, 1080, nullptr);
    for (int i = 0; i < 30; ++i)
        MakeWindow(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, (i % 6) * 310, (i / 6) * 210, 300, 200, hTop);
    UpdateWindow(hTop);
    for (auto _ : state) {
        RedrawWindow(hTop, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        UpdateWindow(hTop);
        benchmark::DoNotOptimize(CCompositor::Get().ComposeDesktop());
    }
    DestroyWindow(hTop);
}
BENCHMARK(BM_FullScreenRepaint)->Unit(benchmark::kMillisecond);

} // namespace
