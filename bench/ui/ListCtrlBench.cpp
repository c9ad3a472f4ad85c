// The standard list control with callback rows: a repaint of a 1,000,000-row list at the
// top, the middle and the end (goal: the same cost at each place, texts asked only for the
// painted cells), and the sampled automatic sizing of its columns.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/framework/lists/ListCtrl.h"

namespace {

constexpr int kListCtrlBenchRows = 1000000;
constexpr int kListCtrlBenchColumns = 6;
constexpr int kListCtrlBenchWidth = 1280;
constexpr int kListCtrlBenchHeight = 800;

class CListCtrlBenchList : public VXListCtrl {
public:
    int GetCallbackText(int nRow, int nColumn, CWString& strText) override
    {
        strText = CWString::FromUtf8("Row " + std::to_string(nRow) + " column " + std::to_string(nColumn));
        return 1;
    }
};

class CListCtrlBenchHost : public VXSkinWnd {};

struct SListCtrlBench {
    CListCtrlBenchHost host;
    VXWndPtr<CListCtrlBenchList> spList;

    bool Create(int nRows)
    {
        if (!VXWnd::Create(&host, 0, u"Halvora List Control Bench", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                           nullptr, true, true, VXRect(0, 0, kListCtrlBenchWidth, kListCtrlBenchHeight), VXWndRef()))
            return false;
        spList = MakeVXWnd<CListCtrlBenchList>();
        if (!spList->CreateWithStyle(VXWndRef::FromWnd(&host), LVS_REPORT,
                                     VXRect(0, 0, kListCtrlBenchWidth, kListCtrlBenchHeight), 1))
            return false;
        for (int i = 0; i < kListCtrlBenchColumns; ++i)
            spList->InsertColumn(u"Column", i, HDF_LEFT, 200);
        spList->SetItemCount(nRows);
        spList->RecalcLayout(1);
        UpdateWindow(spList->GetHwnd());
        return true;
    }
    ~SListCtrlBench()
    {
        spList.reset();
        host.Destroy();
    }
};

// range(0): 0 top, 1 middle, 2 end.
void BM_ListCtrlCallbackPaint(benchmark::State& state)
{
    SListCtrlBench bench;
    if (!bench.Create(kListCtrlBenchRows)) {
        state.SkipWithError("no window");
        return;
    }
    CListCtrlBenchList& list = *bench.spList;
    const int nTarget = state.range(0) == 0 ? 0 : state.range(0) == 1 ? kListCtrlBenchRows / 2 : kListCtrlBenchRows - 1;
    list.EnsureIndexVisible(nTarget);
    list.RecalcLayout(0);
    UpdateWindow(list.GetHwnd());
    for (auto _ : state) {
        list.ResetTextRequestCount();
        ::InvalidateRect(list.GetHwnd(), nullptr, FALSE);
        UpdateWindow(list.GetHwnd());
    }
    state.counters["rows painted"] = list.GetLastPaintItemCount();
    state.counters["texts asked"] = list.GetTextRequestCount();
}
BENCHMARK(BM_ListCtrlCallbackPaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Sizing every column from a sample of the rows (every row count / 50-th row).
void BM_ListCtrlAutoSize(benchmark::State& state)
{
    SListCtrlBench bench;
    if (!bench.Create(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state)
        bench.spList->AutoSizeColumns(0, -1, 0, -1);
}
BENCHMARK(BM_ListCtrlAutoSize)->Arg(1000)->Arg(kListCtrlBenchRows)->Unit(benchmark::kMillisecond);

} // namespace
