// The full-screen interface's screen object list at 10,000 and 100,000 items, one column of
// 12 rows in 1280x720, each against its floor in the same repetition, measured and floor taken
// in turns:
// - Layout with the scroll range against a plain loop making the same item rectangles (goal:
//   at most 2 times);
// - HitTest at the last row shown against a linear scan of the same rectangles (goal: at most
//   1.5 times);
// - one Down step (the probe passes at once over the pixels it would only step over, then asks
//   HitTest where an item holds the next one) against one HitTest (goal: at most 10 times);
//   like HitTest, timed over many steps (Down then Up), as one step alone is shorter than the
//   clock's own cost.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "ui/fullscreen/DivantaScreenObjectList.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace {

using CObjectListBenchClock = std::chrono::steady_clock;

constexpr int kObjectListRepeats = 200;
constexpr int kObjectListHits = 20000;
constexpr int kObjectListSteps = 1000;
const VXRect kObjectListView(0, 0, 1280, 720);

double ObjectListMsSince(CObjectListBenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(CObjectListBenchClock::now() - start).count();
}

class CBenchScreenObject final : public CDivantaScreenObject {
public:
    int GetKind() const override { return eDivantaObjectImageOnRequest; }
};

// The floor of Layout: the grid's rectangles, and the scroll range from the last one.
int PlainObjectListRects(int nCount, std::vector<VXRect>& arcRects)
{
    constexpr int nRows = 12;
    constexpr int nSpacing = 6;
    const int nCell = (kObjectListView.Height() - (nRows - 1) * nSpacing) / nRows;
    arcRects.resize(size_t(nCount));
    for (int i = 0; i < nCount; ++i)
        arcRects[size_t(i)] = VXRect(0, i * (nCell + nSpacing), kObjectListView.right, i * (nCell + nSpacing) + nCell);
    return std::max(0, arcRects.back().bottom - kObjectListView.bottom);
}

int ScanObjectListRects(const std::vector<VXRect>& arcRects, POINT pt)
{
    for (size_t i = 0; i < arcRects.size(); ++i)
        if (pt.x >= arcRects[i].left && pt.x < arcRects[i].right && pt.y >= arcRects[i].top &&
            pt.y < arcRects[i].bottom)
            return int(i);
    return -1;
}

void BM_DivantaScreenObjectListAtScale(benchmark::State& state)
{
    const int nCount = int(state.range(0));
    CDivantaTheme theme(nullptr);
    CDivantaScreenObjectList list(&theme);
    for (int i = 0; i < nCount; ++i)
        (void)list.AddItem(new CBenchScreenObject);
    (void)list.SetSelection(0, false);
    (void)list.Layout(&kObjectListView);
    std::vector<VXRect> arcPlain;
    (void)PlainObjectListRects(nCount, arcPlain);
    const VXRect rcLast = list.GetItemRect(list.GetLastVisible());
    const POINT ptLast{rcLast.left + 5, rcLast.top + 2};
    double dLayoutMs = 0, dPlainMs = 0, dHitMs = 0, dScanMs = 0, dStepMs = 0;
    int nFound = 0;
    for (auto _ : state) {
        CObjectListBenchClock::time_point start = CObjectListBenchClock::now();
        for (int i = 0; i < kObjectListRepeats / 10; ++i)
            nFound += list.Layout(nullptr);
        dLayoutMs += ObjectListMsSince(start) * 10.0;
        start = CObjectListBenchClock::now();
        for (int i = 0; i < kObjectListRepeats / 10; ++i)
            nFound += PlainObjectListRects(nCount, arcPlain);
        dPlainMs += ObjectListMsSince(start) * 10.0;

        start = CObjectListBenchClock::now();
        for (int i = 0; i < kObjectListHits; ++i)
            nFound += list.HitTest(ptLast.x, ptLast.y, false, false);
        dHitMs += ObjectListMsSince(start);
        start = CObjectListBenchClock::now();
        for (int i = 0; i < kObjectListHits; ++i)
            nFound += ScanObjectListRects(arcPlain, ptLast);
        dScanMs += ObjectListMsSince(start);

        // Down then Up: two steps a turn.
        start = CObjectListBenchClock::now();
        for (int i = 0; i < kObjectListSteps; ++i) {
            nFound += list.HandleAction(eDivantaActionDown, 0);
            nFound += list.HandleAction(eDivantaActionUp, 0);
        }
        dStepMs += ObjectListMsSince(start) / (2.0 * kObjectListSteps);
        benchmark::DoNotOptimize(nFound);
    }
    const double n = double(state.iterations());
    state.counters["layout_ms"] = dLayoutMs / (n * kObjectListRepeats);
    state.counters["layout_vs_plain_loop"] = dPlainMs > 0 ? dLayoutMs / dPlainMs : 0;
    state.counters["hittest_us"] = dHitMs * 1000.0 / (n * kObjectListHits);
    state.counters["hittest_vs_linear_scan"] = dScanMs > 0 ? dHitMs / dScanMs : 0;
    state.counters["down_step_us"] = dStepMs * 1000.0 / n;
    state.counters["down_step_vs_hittest"] = dHitMs > 0 ? dStepMs * kObjectListHits / dHitMs : 0;
}
BENCHMARK(BM_DivantaScreenObjectListAtScale)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
