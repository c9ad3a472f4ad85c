// The print preview: 50 sheets at 150 dpi through the print job (page image, white paper, the
// page at its offset) on a 600 dpi A4 printer, beside the same 50 pages drawn alone into page
// images of that size (the goal: at most 1.5 times their time). The peak resident memory of
// the process is reported with each.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/lists/PrintJob.h"

namespace {

constexpr int kPages = 50;
constexpr int kLines = 60;

// A page of a report: a grey band and rows of text.
class CReportRenderer final : public IPrintRenderer {
public:
    int Paginate(CPrintJob* /*pJob*/, int& nPagesAcross, int& nPagesDown) override
    {
        nPagesAcross = 1;
        nPagesDown = kPages;
        return 1;
    }
    int RenderPage(CPrintJob* /*pJob*/, int /*nColumn*/, int nRow, VXPaintImage& image) override
    {
        DrawReportPage(image, nRow);
        return 1;
    }
    static void DrawReportPage(VXPaintImage& image, int nRow)
    {
        const HDC hDC = image.GetDC();
        const RECT rcBand = {0, 0, image.GetWidth(), 40};
        HBRUSH hBrush = CreateSolidBrush(RGB(220, 220, 220));
        FillRect(hDC, &rcBand, hBrush);
        DeleteObject(hBrush);
        SetBkMode(hDC, TRANSPARENT);
        const int nLineHeight = (image.GetHeight() - 60) / kLines;
        for (int nLine = 0; nLine < kLines; ++nLine) {
            const std::u16string strText = u"Page " + ToText(nRow + 1) + u", row " + ToText(nLine + 1) +
                                           u": Artist - Album - Track title - 4:05 - 128 kbps";
            TextOutW(hDC, 20, 50 + nLine * nLineHeight, strText.c_str(), static_cast<int>(strText.size()));
        }
    }

private:
    static std::u16string ToText(int n)
    {
        const std::string str = std::to_string(n);
        return std::u16string(str.begin(), str.end());
    }
};

void ReportPeakMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_PreviewSheets(benchmark::State& state)
{
    CReportRenderer renderer;
    CPrintJob job(&renderer, u"Report");
    SPrinterSystem system;
    system.fnDefaultPrinter = [] { return CWString(u"Bench"); };
    const SPrinterSystem previous = SetPrinterSystem(system);
    (void)job.Paginate();
    for (auto _ : state) {
        // As the preview pages through them: one sheet image for every page.
        VXPaintImage sheet;
        for (int nPage = 0; nPage < kPages; ++nPage)
            benchmark::DoNotOptimize(job.RenderSheet(sheet, nPage));
    }
    (void)SetPrinterSystem(previous);
    ReportPeakMemory(state);
}

void BM_DrawPagesAlone(benchmark::State& state)
{
    const SPrinterGeometry geometry = MakePaperGeometry(ePaperA4);
    const int nWidth = geometry.nPrintableWidth * CPrintJob::c_nRenderResolution / geometry.nDpiX;
    const int nHeight = geometry.nPrintableHeight * CPrintJob::c_nRenderResolution / geometry.nDpiY;
    for (auto _ : state) {
        for (int nPage = 0; nPage < kPages; ++nPage) {
            VXPaintImage page;
            if (!page.SetSize(nWidth, nHeight))
                state.SkipWithError("no page image");
            CReportRenderer::DrawReportPage(page, nPage);
            GdiFlush();
            benchmark::DoNotOptimize(page.GetBits());
        }
    }
    ReportPeakMemory(state);
}

} // namespace

BENCHMARK(BM_DrawPagesAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewSheets)->Unit(benchmark::kMillisecond);
