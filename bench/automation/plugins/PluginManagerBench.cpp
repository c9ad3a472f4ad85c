// The Plug-in Manager opened (its tree filled) with 200 registered plug-ins beside reading the
// same registration keys alone (goal: at most 2 times as long), and a remote-control code
// turned into its posted command beside posting that command directly (goal: under 1 ms more).
// Both pairs run in one benchmark each and report their ratio or difference as counters.

#include <benchmark/benchmark.h>

#include <chrono>

#include "app/core/HVCommand.h"
#include "automation/plugins/PluginManagerDlg.h"
#include "automation/plugins/RemoteMappings.h"
#include "platform/window/Window.h"
#include "support/BenchSupport.h"
#include "system/settings/PluginKeys.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr int kPlugins = 200;
const char16_t* const kCategories[] = {u"DSP", u"Display", u"Encoders", u"Output"};
const int kVersions[] = {1, 2, 4, 1};

using BenchClock = std::chrono::steady_clock;

double Seconds(BenchClock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void RegisterPlugins(int nPlugins)
{
    for (int i = 0; i < nPlugins; ++i) {
        const int nCategory = i % 4;
        auto spKey = OpenSettingsKey(
            CWString(u"Plugins\\") + kCategories[nCategory] + CWString::FormatNew(u"\\Plug-in %d", i), kSettingsCreate);
        spKey->WriteInt(u"IVersion", kVersions[nCategory]);
        spKey->WriteString(u"Company", u"Bench");
    }
}

int ReadPluginKeys()
{
    int nOpened = 0;
    for (int nCategory = 0; nCategory < 4; ++nCategory) {
        CWStringArray aNames;
        LoadPluginList(kCategories[nCategory], aNames, true);
        for (int i = 0; i < aNames.GetCount(); ++i)
            nOpened += OpenPluginKey(kCategories[nCategory], aNames[i], kVersions[nCategory]) ? 1 : 0;
    }
    return nOpened;
}

void BM_PluginManagerBesideKeyReading(benchmark::State& state)
{
    CBenchFolder home("halvora-bench-plugins", true);
    RegisterPlugins(static_cast<int>(state.range(0)));
    double fKeys = 0;
    double fManager = 0;
    for (auto _ : state) {
        const auto start = BenchClock::now();
        benchmark::DoNotOptimize(ReadPluginKeys());
        const auto read = BenchClock::now();
        CPluginManagerDlg manager;
        benchmark::DoNotOptimize(manager.CreateModeless(nullptr));
        const auto opened = BenchClock::now();
        manager.DestroyWindow();
        fKeys += Seconds(read - start);
        fManager += Seconds(opened - read);
    }
    state.counters["keys_ms"] = fKeys * 1000 / double(state.iterations());
    state.counters["manager_ms"] = fManager * 1000 / double(state.iterations());
    state.counters["ratio"] = fKeys > 0 ? fManager / fKeys : 0;
    CloseSettingsRegistry();
}
// With no plug-in the pair shows the window's own cost.
BENCHMARK(BM_PluginManagerBesideKeyReading)->Unit(benchmark::kMillisecond)->Iterations(20)->Arg(0)->Arg(kPlugins);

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
