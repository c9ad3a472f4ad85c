// A full-screen repaint must fit in a 60 Hz frame (16 ms): the fills and lines of a busy
// window over a 1920 x 1080 surface.

#include <benchmark/benchmark.h>

#include "platform/gdi/DcObject.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/SysColors.h"

namespace {

// Times solid fills, outlined boxes and lines drawn through a window-type DC on an off-screen
// surface; no window is created. Each benchmark makes its own surface and DC before the timed
// loop, so only the drawing calls inside the loop are measured.
constexpr int kFillWidth = 1920;
constexpr int kFillHeight = 1080;

class CScreenDc {
public:
    CScreenDc() : m_spSurface(CGdiSurface::Create(kFillWidth, kFillHeight))
    {
        m_hdc = CreateSurfaceDC(EDcType::Window, m_spSurface, POINT{0, 0}, CRegion(RECT{0, 0, kFillWidth, kFillHeight}),
                                nullptr);
    }
    // The body runs before the members are destroyed, so the DC is deleted while this object still
    // holds its surface.
    ~CScreenDc() { DeleteSurfaceDC(m_hdc); }
    HDC Dc() const { return m_hdc; }

private:
    std::shared_ptr<CGdiSurface> m_spSurface;
    HDC m_hdc = nullptr;
};

} // namespace

static void BM_FillRectFullScreen(benchmark::State& state)
{
    CScreenDc screen;
    const RECT rc{0, 0, kFillWidth, kFillHeight};
    HBRUSH hBrush = GetSysColorBrush(COLOR_WINDOW);
    for (auto _ : state)
        FillRect(screen.Dc(), &rc, hBrush);
    // Items are pixels: 1920 * 1080 = 2,073,600 per iteration.
    state.SetItemsProcessed(state.iterations() * kFillWidth * kFillHeight);
}
BENCHMARK(BM_FillRectFullScreen)->Unit(benchmark::kMillisecond);

static void BM_FullScreenShapes(benchmark::State& state)
{
    CScreenDc screen;
    HDC hdc = screen.Dc();
    const RECT rcAll{0, 0, kFillWidth, kFillHeight};
    HPEN hPen = CreatePen(PS_SOLID, 1, RGB(30, 30, 30));
    HBRUSH hBrush = CreateSolidBrush(RGB(200, 220, 240));
    SelectObject(hdc, hPen);
    SelectObject(hdc, hBrush);
    for (auto _ : state) {
        FillRect(hdc, &rcAll, GetSysColorBrush(COLOR_BTNFACE));
        for (int i = 0; i < 200; ++i) {
            // The remainders scatter the 200 x 100 boxes but keep them inside the surface: i = 18
            // gives x = 1746 % 1720 = 26 and y = 954 % 980 = 954, so the box ends at 1054.
            const int x = (i * 97) % (kFillWidth - 200);
            const int y = (i * 53) % (kFillHeight - 100);
            Rectangle(hdc, x, y, x + 200, y + 100);
        }
        for (int y = 0; y < kFillHeight; y += 20) {
            MoveToEx(hdc, 0, y, nullptr);
            LineTo(hdc, kFillWidth, y);
        }
    }
    DeleteObject(hPen);
    DeleteObject(hBrush);
}
BENCHMARK(BM_FullScreenShapes)->Unit(benchmark::kMillisecond);
