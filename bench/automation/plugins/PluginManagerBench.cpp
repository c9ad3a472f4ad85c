// The Plug-in Manager opened (its tree filled) with 200 registered plug-ins beside reading the
// same registration keys alone (goal: at most 2 times as long), and a remote-control code
// turned into its posted command beside posting that command directly (goal: under 1 ms more).
// Both pairs run in one benchmark each and report their ratio or difference as counters; the
// manager's ratio is of the median wall times and of the processor times (cpu_ratio).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include "automation/plugins/PluginManagerDlg.h"
#include "automation/plugins/RemoteMappings.h"
#include "platform/window/Window.h"
#include "support/BenchSupport.h"
#include "system/commands/HVCommand.h"
#include "system/settings/PluginKeys.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr int kPlugins = 200;
// The categories the plug-ins register in, each as the manager reads it: its interface version,
// and whether the machine-wide list is merged in.
struct SBenchCategory {
    const char16_t* pszName;
    int nVersion;
    bool bMerge;
};
const SBenchCategory kCategories[] = {
    {u"DSP", 1, true}, {u"Display", 2, true}, {u"Encoders", 4, true}, {u"Output", 1, false}};

using BenchClock = std::chrono::steady_clock;

double Seconds(BenchClock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void RegisterPlugins(int nPlugins)
{
    for (int i = 0; i < nPlugins; ++i) {
        const SBenchCategory& category = kCategories[i % 4];
        auto spKey = OpenSettingsKey(
            CWString(u"Plugins\\") + category.pszName + CWString::FormatNew(u"\\Plug-in %d", i), kSettingsCreate);
        spKey->WriteInt(u"IVersion", category.nVersion);
        spKey->WriteString(u"Company", u"Bench");
    }
}

int ReadPluginKeys()
{
    int nOpened = 0;
    for (const SBenchCategory& category : kCategories) {
        CWStringArray aNames;
        LoadPluginList(category.pszName, aNames, category.bMerge);
        for (int i = 0; i < aNames.GetCount(); ++i)
            nOpened += OpenPluginKey(category.pszName, aNames[i], category.nVersion) ? 1 : 0;
    }
    return nOpened;
}

// Each phase's per-run times: the wall clock's median stands against the load of a shared
// machine, this thread's processor time adds up.
struct SPhaseTimes {
    std::vector<double> adWall;
    double dCpu = 0;

    double Median()
    {
        if (adWall.empty())
            return 0;
        std::nth_element(adWall.begin(), adWall.begin() + static_cast<std::ptrdiff_t>(adWall.size() / 2), adWall.end());
        return adWall[adWall.size() / 2];
    }
};

void BM_PluginManagerBesideKeyReading(benchmark::State& state)
{
    CBenchFolder home("halvora-bench-plugins", true);
    RegisterPlugins(static_cast<int>(state.range(0)));
    SPhaseTimes keys;
    SPhaseTimes manager;
    for (auto _ : state) {
        const auto start = BenchClock::now();
        const double dCpuStart = BenchThreadCpuSeconds();
        benchmark::DoNotOptimize(ReadPluginKeys());
        const auto read = BenchClock::now();
        const double dCpuRead = BenchThreadCpuSeconds();
        CPluginManagerDlg dialog;
        benchmark::DoNotOptimize(dialog.CreateModeless(nullptr));
        const auto opened = BenchClock::now();
        const double dCpuOpened = BenchThreadCpuSeconds();
        dialog.DestroyWindow();
        keys.adWall.push_back(Seconds(read - start));
        manager.adWall.push_back(Seconds(opened - read));
        keys.dCpu += dCpuRead - dCpuStart;
        manager.dCpu += dCpuOpened - dCpuRead;
    }
    const double dKeys = keys.Median();
    const double dManager = manager.Median();
    state.counters["keys_ms"] = dKeys * 1000;
    state.counters["manager_ms"] = dManager * 1000;
    state.counters["ratio"] = dKeys > 0 ? dManager / dKeys : 0;
    state.counters["cpu_ratio"] = keys.dCpu > 0 ? manager.dCpu / keys.dCpu : 0;
    CloseSettingsRegistry();
}
// With no plug-in the pair shows the window's own cost.
BENCHMARK(BM_PluginManagerBesideKeyReading)->Unit(benchmark::kMillisecond)->Iterations(50)->Arg(0)->Arg(kPlugins);

void BM_RemoteCodeBesideDirectPost(benchmark::State& state)
{
    CRemoteCommandTranslator::SServices services;
    services.fnMatchCode = [](const CWString& strMapped, const CWString& strCode) { return strMapped == strCode; };
    services.fnIsModalPopupShowing = [] { return false; };
    services.fnReadAntiRepeat = [] { return -1; };
    CRemoteCommandTranslator translator(services);
    std::vector<RemoteMapping> aMappings;
    BuildDefaultMappings(aMappings);
    aMappings.push_back({10000, 0, u"PLAY"});
    translator.SetMappings(aMappings);
    HVCommand command;
    command.code = 10000;
    double fDirect = 0;
    double fRemote = 0;
    for (auto _ : state) {
        const auto start = BenchClock::now();
        benchmark::DoNotOptimize(PostHVCommand(command));
        const auto direct = BenchClock::now();
        const SRemoteDecision decision = translator.TakeCommand(u"PLAY", 1000);
        command.param = decision.nParameter;
        benchmark::DoNotOptimize(PostHVCommand(command));
        const auto remote = BenchClock::now();
        fDirect += Seconds(direct - start);
        fRemote += Seconds(remote - direct);
    }
    state.counters["extra_us"] = (fRemote - fDirect) * 1e6 / double(state.iterations());
}
BENCHMARK(BM_RemoteCodeBesideDirectPost)->Iterations(2000);

} // namespace
