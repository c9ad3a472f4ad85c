// Item-view engine speed at list sizes up to a million rows: a batched insert, the first
// layout, a hit test and a scroll to a row (which must not grow with the row count), and
// selecting every row.
// Goals: insert 1,000,000 under 300 ms; hit test and scroll to a row under 10 microseconds
// at any size; select all of 1,000,000 under 50 ms.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "ui/framework/ItemViewLayout.h"

namespace {

constexpr const char16_t* kItemViewBenchClass = u"Halvora Item View Bench";

// A list view over a plain window of 400 x 600 client pixels.
class CItemViewBenchView : public VXListItemView {
public:
    CItemViewBenchView()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = kItemViewBenchClass;
        RegisterClassW(&wc);
        m_hWnd = CreateWindowExW(0, kItemViewBenchClass, u"", WS_POPUP, 0, 0, 400, 600, nullptr, nullptr, nullptr,
                                 nullptr);
    }
    ~CItemViewBenchView() override
    {
        DeleteAllItems();
        DestroyWindow(m_hWnd);
    }
    HWND GetHwnd() override { return m_hWnd; }

private:
    HWND m_hWnd = nullptr;
};

const std::vector<CWString>& ItemViewBenchTexts(int nCount)
{
    static std::vector<CWString> s_a;
    while (static_cast<int>(s_a.size()) < nCount)
        s_a.push_back(CWString::FromUtf8("Track " + std::to_string(s_a.size())));
    return s_a;
}

void ItemViewBenchFill(VXItemView& view, int nCount)
{
    const auto& aTexts = ItemViewBenchTexts(nCount);
    VXItemViewUpdate update(view);
    for (int i = 0; i < nCount; ++i)
        view.InsertItemWithText(nullptr, aTexts[static_cast<size_t>(i)], -1, i);
}

void BM_ItemViewInsertBatch(benchmark::State& state)
{
    const int nCount = static_cast<int>(state.range(0));
    ItemViewBenchTexts(nCount);
    for (auto _ : state) {
        auto spView = std::make_unique<CItemViewBenchView>();
        ItemViewBenchFill(*spView, nCount);
        state.PauseTiming();
        spView.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ItemViewInsertBatch)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with the heap kept warm, as in a running program that refills its lists: freed
// blocks stay in the process, so the figure is the engine's work without first-touch page
// faults (which dominate the cold figure on a loaded virtual machine).
void BM_ItemViewInsertBatchWarmHeap(benchmark::State& state)
{
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    {
        auto spWarm = std::make_unique<CItemViewBenchView>();
        ItemViewBenchFill(*spWarm, static_cast<int>(state.range(0)));
    }
    BM_ItemViewInsertBatch(state);
}
BENCHMARK(BM_ItemViewInsertBatchWarmHeap)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ItemViewFirstLayout(benchmark::State& state)
{
    const int nCount = static_cast<int>(state.range(0));
    CItemViewBenchView view;
    ItemViewBenchFill(view, nCount);
    for (auto _ : state) {
        view.RecalcLayout(1);
        benchmark::DoNotOptimize(view.GetContentHeight());
    }
}
BENCHMARK(BM_ItemViewFirstLayout)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ItemViewHitTest(benchmark::State& state)
{
    const int nCount = static_cast<int>(state.range(0));
    CItemViewBenchView view;
    ItemViewBenchFill(view, nCount);
    view.SetScrollPosition(-1, view.GetMaxScrollY() / 2);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> y(0, 599);
    for (auto _ : state)
        benchmark::DoNotOptimize(view.HitTest(10, y(random), nullptr, 0));
}
BENCHMARK(BM_ItemViewHitTest)->Arg(10000)->Arg(1000000);

void BM_ItemViewScrollToRow(benchmark::State& state)
{
    const int nCount = static_cast<int>(state.range(0));
    CItemViewBenchView view;
    ItemViewBenchFill(view, nCount);
    view.GetItemsArea();
    std::mt19937 random(11);
    std::uniform_int_distribution<int> row(0, nCount - 1);
    for (auto _ : state)
        view.EnsureItemVisible(view.GetItemByIndex(row(random)), 0, 0);
    benchmark::DoNotOptimize(view.GetScrollY());
}
BENCHMARK(BM_ItemViewScrollToRow)->Arg(10000)->Arg(1000000);

void BM_ItemViewSelectAll(benchmark::State& state)
{
    const int nCount = static_cast<int>(state.range(0));
    CItemViewBenchView view;
    ItemViewBenchFill(view, nCount);
    view.GetItemsArea();
    for (auto _ : state) {
        view.SelectAll(1);
        state.PauseTiming();
        view.SelectAll(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ItemViewSelectAll)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
