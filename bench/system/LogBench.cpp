#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"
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
    CBenchFolder home("halvora-bench-log", true);
    CDebugLog::Instance().SaveSettings(kDefaultLogMask, false, true);
    CDebugLog::Instance().Start();
    int n = 0;
    for (auto _ : state)
        LogLine(eLogGeneral, u"CBench::Line", u"line %d of the benchmark", ++n);
    CDebugLog::Instance().Stop();
}
BENCHMARK(BM_EnabledLine);

} // namespace
