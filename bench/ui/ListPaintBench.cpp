// List painting speed: scrolling a report of 8 text columns by one page, repaint included,
// on a 1920 x 1080 window, at 1,000 and at 1,000,000 rows, with one paint thread and with
// four (each worker on its own surfaces); beside it, the floor: the same cells of a page drawn
// by the text renderer alone into a memory surface of the window's size, with the list's font.
// Goals: a page within 1.2x of the floor, four threads never slower than one, the same at both
// sizes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/framework/lists/ReportCtrl.h"

namespace {

constexpr int kListPaintBenchColumns = 8;
constexpr int kListPaintBenchWidth = 1920;
constexpr int kListPaintBenchHeight = 1080;

// The cells of one row as the bench row draws them, at the row's top and bottom.
void DrawListPaintBenchCells(HDC hDC, const CWString& strText, LONG nTop, LONG nBottom)
{
    const int nCell = kListPaintBenchWidth / kListPaintBenchColumns;
    for (int i = 0; i < kListPaintBenchColumns; ++i) {
        RECT rcCell{i * nCell + 4, nTop, (i + 1) * nCell - 4, nBottom};
        DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rcCell,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
}

// A row that draws eight cells of text.
class CListPaintBenchRow : public VXTreeItem, public VXDrawnItem {
public:
    using VXTreeItem::VXTreeItem;
    int Draw(VXListWnd& list, int nPass, VXListPaintContext& paint) override
    {
        if (nPass != 1)
            return 0;
        const VXItemRect rc = list.GetItemRect(this, 1, 1, 0);
        SetBkMode(paint.hDC, TRANSPARENT);
        const HGDIOBJ hOld = SelectObject(paint.hDC, list.GetItemFont(false));
        DrawListPaintBenchCells(paint.hDC, m_strText, static_cast<LONG>(rc.top), static_cast<LONG>(rc.bottom));
        SelectObject(paint.hDC, hOld);
        return 1;
    }
};

class CListPaintBenchList : public VXReportCtrl {
public:
    int GetDrawThreadCount() override { return m_nThreads; }
    int m_nThreads = 1;
};

class CListPaintBenchHost : public VXSkinWnd {};

void BM_ListScrollOnePage(benchmark::State& state)
{
    const int nRows = static_cast<int>(state.range(0));
    CListPaintBenchHost host;
    if (!VXWnd::Create(&host, 0, u"Halvora List Bench", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, nullptr, true,
                       true, VXRect(0, 0, kListPaintBenchWidth, kListPaintBenchHeight), VXWndRef())) {
        state.SkipWithError("no window");
        return;
    }
    auto spList = MakeVXWnd<CListPaintBenchList>();
    spList->m_nThreads = static_cast<int>(state.range(1));
    spList->Create(VXWndRef::FromWnd(&host), VXRect(0, 0, kListPaintBenchWidth, kListPaintBenchHeight), 1);
    {
        VXItemViewUpdate update(*spList);
        for (int i = 0; i < nRows; ++i) {
            auto* pRow = new CListPaintBenchRow(spList.get());
            pRow->m_strText = CWString::FromUtf8("Track title number " + std::to_string(i));
            spList->InsertItem(nullptr, pRow);
        }
    }
    spList->RecalcLayout(1);
    UpdateWindow(spList->GetHwnd());
    const int64_t nPage = spList->GetItemsArea().Height();
    const int64_t nMax = spList->GetMaxScrollY();
    int64_t y = 0;
    for (auto _ : state) {
        y = y + nPage > nMax ? 0 : y + nPage;
        spList->SetScrollPosition(-1, y);
        UpdateWindow(spList->GetHwnd());
    }
    state.counters["rows drawn"] = spList->GetLastPaintItemCount();
    spList.reset();
    host.Destroy();
}
// The floor: each page's rows drawn as the list draws them, by the text renderer alone.
void BM_TextRendererOnePage(benchmark::State& state)
{
    const int nRows = static_cast<int>(state.range(0));
    CListPaintBenchHost host;
    if (!VXWnd::Create(&host, 0, u"Halvora List Bench", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, nullptr, true,
                       true, VXRect(0, 0, kListPaintBenchWidth, kListPaintBenchHeight), VXWndRef())) {
        state.SkipWithError("no window");
        return;
    }
    // The list only lends its font and its row height.
    auto spList = MakeVXWnd<CListPaintBenchList>();
    spList->Create(VXWndRef::FromWnd(&host), VXRect(0, 0, kListPaintBenchWidth, kListPaintBenchHeight), 1);
    auto* pRow = new CListPaintBenchRow(spList.get());
    spList->InsertItem(nullptr, pRow);
    spList->RecalcLayout(1);
    const VXItemRect rcRow = spList->GetItemRect(pRow, 1, 1, 0);
    const int nRowHeight = std::max(1, static_cast<int>(rcRow.bottom - rcRow.top));
    const int nPageRows = static_cast<int>(spList->GetItemsArea().Height()) / nRowHeight + 1;
    std::vector<CWString> astrTexts;
    for (int i = 0; i < nRows; ++i)
        astrTexts.push_back(CWString::FromUtf8("Track title number " + std::to_string(i)));
    const HDC hDC = CreateCompatibleDC(nullptr);
    const HBITMAP hBitmap = CreateCompatibleBitmap(hDC, kListPaintBenchWidth, kListPaintBenchHeight);
    const HGDIOBJ hOldBitmap = SelectObject(hDC, hBitmap);
    SetBkMode(hDC, TRANSPARENT);
    const HGDIOBJ hOldFont = SelectObject(hDC, spList->GetItemFont(false));
    int nFirst = 0;
    for (auto _ : state) {
        nFirst = nFirst + 2 * nPageRows > nRows ? 0 : nFirst + nPageRows;
        for (int i = 0; i < nPageRows && nFirst + i < nRows; ++i)
            DrawListPaintBenchCells(hDC, astrTexts[size_t(nFirst + i)], i * nRowHeight, (i + 1) * nRowHeight);
    }
    state.counters["rows drawn"] = nPageRows;
    SelectObject(hDC, hOldFont);
    SelectObject(hDC, hOldBitmap);
    DeleteObject(hBitmap);
    DeleteDC(hDC);
    spList.reset();
    host.Destroy();
}
BENCHMARK(BM_TextRendererOnePage)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ListScrollOnePage)
    ->Args({1000, 1})
    ->Args({1000000, 1})
    ->Args({1000, 4})
    ->Args({1000000, 4})
    ->Unit(benchmark::kMillisecond);

} // namespace
