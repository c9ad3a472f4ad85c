// List painting speed: scrolling a report of 8 text columns by one page, repaint included,
// on a 1920 x 1080 window, at 1,000 and at 1,000,000 rows, with one paint thread and with
// four (each worker on its own surfaces). Goal: under 8 ms a frame, the same at both sizes.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/framework/lists/ReportCtrl.h"

namespace {

constexpr int kListPaintBenchColumns = 8;
constexpr int kListPaintBenchWidth = 1920;
constexpr int kListPaintBenchHeight = 1080;

// A row that draws eight cells of text.
class CListPaintBenchRow : public VXTreeItem, public VXDrawnItem {
public:
    using VXTreeItem::VXTreeItem;
    int Draw(VXListWnd& list, int nPass, VXListPaintContext& paint) override
    {
        if (nPass != 1)
            return 0;
        const VXItemRect rc = list.GetItemRect(this, 1, 1, 0);
        const int nCell = kListPaintBenchWidth / kListPaintBenchColumns;
        SetBkMode(paint.hDC, TRANSPARENT);
        const HGDIOBJ hOld = SelectObject(paint.hDC, list.GetItemFont(false));
        for (int i = 0; i < kListPaintBenchColumns; ++i) {
            RECT rcCell{i * nCell + 4, static_cast<LONG>(rc.top), (i + 1) * nCell - 4, static_cast<LONG>(rc.bottom)};
            DrawTextW(paint.hDC, m_strText.GetString(), m_strText.GetLength(), &rcCell,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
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
BENCHMARK(BM_ListScrollOnePage)
    ->Args({1000, 1})
    ->Args({1000000, 1})
    ->Args({1000, 4})
    ->Args({1000000, 4})
    ->Unit(benchmark::kMillisecond);

} // namespace
