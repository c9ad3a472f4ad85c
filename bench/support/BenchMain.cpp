// The benchmarks' main: every benchmark executable runs in a home of its own, a fresh
// temporary HALVORA_HOME set before any benchmark runs, so no run reads or writes the user's
// settings or data, whatever home the caller had.

#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"

int main(int argc, char** argv)
{
    // Static, so that it is removed after the benchmarks' own statics, which may still save
    // into the home as they go.
    static CBenchFolder s_home("halvora-bench-home", true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
