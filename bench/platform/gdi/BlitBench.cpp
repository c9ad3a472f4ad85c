// Blit speed on full-screen images: a 1920 x 1080 copy between memory DCs, a stretch (nearest
// and smooth) and a per-pixel alpha blend. Goal: a full-screen copy well under 16 ms.

#include <benchmark/benchmark.h>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A memory DC on a compatible bitmap cleared to one premultiplied colour.
class CBenchDc {
public:
    CBenchDc(int nWidth, int nHeight, uint32_t nFill)
        : m_hBitmap(CreateCompatibleBitmap(nullptr, nWidth, nHeight)), m_hdc(CreateCompatibleDC(nullptr))
    {
        GetBitmapSurface(m_hBitmap)->Clear(nFill);
        m_hOld = SelectObject(m_hdc, m_hBitmap);
    }
    ~CBenchDc()
    {
        SelectObject(m_hdc, m_hOld);
        DeleteDC(m_hdc);
        DeleteObject(m_hBitmap);
    }
    CBenchDc(const CBenchDc&) = delete;
    CBenchDc& operator=(const CBenchDc&) = delete;
    HDC Dc() const { return m_hdc; }

private:
    HBITMAP m_hBitmap;
    HDC m_hdc;
    HGDIOBJ m_hOld = nullptr;
};

void BM_BitBltFullScreen(benchmark::State& state)
{
    CBenchDc source(kWidth, kHeight, 0xFF336699u);
    CBenchDc dest(kWidth, kHeight, 0xFF000000u);
    for (auto _ : state)
        benchmark::DoNotOptimize(BitBlt(dest.Dc(), 0, 0, kWidth, kHeight, source.Dc(), 0, 0, SRCCOPY));
}
BENCHMARK(BM_BitBltFullScreen)->Unit(benchmark::kMillisecond);

// Full screen down to 1280 x 720; the argument is the stretch mode.
void BM_StretchBltFullScreen(benchmark::State& state)
{
    CBenchDc source(kWidth, kHeight, 0xFF336699u);
    CBenchDc dest(1280, 720, 0xFF000000u);
    SetStretchBltMode(dest.Dc(), static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(StretchBlt(dest.Dc(), 0, 0, 1280, 720, source.Dc(), 0, 0, kWidth, kHeight, SRCCOPY));
}
BENCHMARK(BM_StretchBltFullScreen)->Arg(COLORONCOLOR)->Arg(HALFTONE)->Unit(benchmark::kMillisecond);

void BM_AlphaBlendFullScreen(benchmark::State& state)
{
    CBenchDc source(kWidth, kHeight, 0x80402010u);
    CBenchDc dest(kWidth, kHeight, 0xFFFFFFFFu);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 200, AC_SRC_ALPHA};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            AlphaBlend(dest.Dc(), 0, 0, kWidth, kHeight, source.Dc(), 0, 0, kWidth, kHeight, blend));
}
BENCHMARK(BM_AlphaBlendFullScreen)->Unit(benchmark::kMillisecond);

} // namespace
