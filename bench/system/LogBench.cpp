#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "system/log/DebugLog.h"
#include "system/log/LogScope.h"

namespace {

// A scope of a category that is off: what every function pays while logging is off.
void BM_DisabledScope(benchmark::State& state)
{
    CDebugLog::Instance().Stop();
    for (auto _ : state) {
        CLogScope scope(eLogPlayback, u"CBench::Disabled");
        scope.Log(u"value %d", 42);
        benchmark::DoNotOptimize(scope.IsOn());
    }
}
BENCHMARK(BM_DisabledScope);

// One line written to "Log.txt" in a scratch data folder.
void BM_EnabledLine(benchmark::State& state)
{
    std::string strHome = (std::filesystem::temp_directory_path() / "halvora-bench-XXXXXX").string();
    if (!mkdtemp(strHome.data())) {
        state.SkipWithError("no scratch folder");
        return;
    }
    setenv("HALVORA_HOME", strHome.c_str(), 1);
    CDebugLog::Instance().SaveSettings(kDefaultLogMask, false, true);
    CDebugLog::Instance().Start();
    int n = 0;
    for (auto _ : state)
        LogLine(eLogGeneral, u"CBench::Line", u"line %d of the benchmark", ++n);
    CDebugLog::Instance().Stop();
    std::filesystem::remove_all(strHome);
    unsetenv("HALVORA_HOME");
}
BENCHMARK(BM_EnabledLine);

} // namespace
