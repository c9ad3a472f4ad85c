// Loading the default skin: reading its file, creating its window with the pictures and
// showing it, then unloading. Goal: under 100 ms a load. A layout calculation of a 60-item
// definition rides along.

#include <benchmark/benchmark.h>

#include "system/folders/Folders.h"
#include "ui/skins/engine/TessarkEngine.h"
#include "ui/skins/layout/Layout.h"
#include "ui/skins/layout/LayoutDefinition.h"

namespace {

void BM_SkinLoadDefault(benchmark::State& state)
{
    const CWString strFolder = GetInstallFolder() + u"MiniSkins/Default";
    for (auto _ : state) {
        if (!TessarkLoadSkin(g_TessarkEngine, strFolder)) {
            state.SkipWithError("the default skin did not load");
            return;
        }
        TessarkUnloadSkin(g_TessarkEngine);
    }
}
BENCHMARK(BM_SkinLoadDefault)->Unit(benchmark::kMillisecond);

void BM_LayoutCalculate60Items(benchmark::State& state)
{
    static constexpr const char16_t* c_apszPlacements[] = {u"Left", u"Top", u"Right", u"Bottom", u"Center"};
    CLayoutDefinition definition;
    for (int i = 0; i < 60; ++i) {
        CWString strName;
        strName.Format(u"Item%d", i);
        definition.m_aItems.push_back(
            CLayoutItem{strName, c_apszPlacements[i % 5], u"2%+Button Size/8", u"1", u"", i % 7 ? u"" : u"wide"});
    }
    CLayout layout;
    layout.SetValue(u"Button Size", 32);
    layout.GetVariables().SetValue(u"wide", 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(layout.Calculate(&definition, 0, 0, 1920, 1080));
}
BENCHMARK(BM_LayoutCalculate60Items)->Unit(benchmark::kMicrosecond);

} // namespace
