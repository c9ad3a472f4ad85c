// Text speed: a list of 10,000 rows of about 20 characters each is drawn into a 1920 x 1080
// surface, and measured, per iteration. Goal: a full-screen repaint (some 60 rows) stays
// far under a 16 ms frame.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/gdi/DcObject.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"

namespace {

// Times the drawing and the measuring of 10,000 short texts in one font on an off-screen surface.
// Both benchmarks use the same DC set-up and the same texts. The texts are built inside the timed
// loops, so that string work is part of both figures.
constexpr int kTextWidth = 1920;
constexpr int kTextHeight = 1080;
constexpr int kRuns = 10000;

class CTextBenchDc {
public:
    CTextBenchDc() : m_spSurface(CGdiSurface::Create(kTextWidth, kTextHeight))
    {
        m_hdc = CreateSurfaceDC(EDcType::Window, m_spSurface, POINT{0, 0}, CRegion(RECT{0, 0, kTextWidth, kTextHeight}),
                                nullptr);
        // A negative height asks for 12-pixel characters rather than a 12-pixel line cell.
        m_hFont = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, u"Tahoma");
        m_hOldFont = SelectObject(m_hdc, m_hFont);
        SetBkMode(m_hdc, TRANSPARENT);
    }
    // The old font goes back first, because a font should not be deleted while a DC has it
    // selected.
    ~CTextBenchDc()
    {
        SelectObject(m_hdc, m_hOldFont);
        DeleteObject(m_hFont);
        DeleteSurfaceDC(m_hdc);
    }
    HDC Dc() const { return m_hdc; }

private:
    std::shared_ptr<CGdiSurface> m_spSurface;
    HDC m_hdc = nullptr;
    HFONT m_hFont = nullptr;
    HGDIOBJ m_hOldFont = nullptr;
};

// Row texts of about 20 characters that differ, as a track list's do.
std::u16string RowText(int n)
{
    std::u16string str = u"Track title no. ";
    // Decimal digits are ASCII, so widening each char gives valid UTF-16. Rows 0 to 9999 come out
    // at 17 to 20 characters.
    for (const char ch : std::to_string(n))
        str += static_cast<char16_t>(ch);
    return str;
}

} // namespace

static void BM_DrawTextRuns(benchmark::State& state)
{
    CTextBenchDc dc;
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            const std::u16string str = RowText(i);
            // Cells of 240 x 18 in 8 columns of 60 rows fill the surface exactly: i = 125 is
            // column 2, row 5, so the rectangle runs from (480, 90) to (720, 108). From i = 480 on
            // the cells repeat, and text is drawn over earlier text.
            RECT rc{(i / 60 % 8) * 240, (i % 60) * 18, (i / 60 % 8) * 240 + 240, (i % 60) * 18 + 18};
            DrawTextW(dc.Dc(), str.c_str(), static_cast<int>(str.size()), &rc,
                      DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(BM_DrawTextRuns)->Unit(benchmark::kMillisecond);

static void BM_MeasureTextRuns(benchmark::State& state)
{
    CTextBenchDc dc;
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            const std::u16string str = RowText(i);
            SIZE size{};
            GetTextExtentPoint32W(dc.Dc(), str.c_str(), static_cast<int>(str.size()), &size);
            benchmark::DoNotOptimize(size);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(BM_MeasureTextRuns)->Unit(benchmark::kMillisecond);
