// The program's start-up, headless, from the first step to the first time its message loop
// is idle, with an empty library and with a library of 100,000 records (HALVORA_BENCH_RECORDS
// sets another size); and the shutdown of a running program with that library, its save
// included. Goals: start-up under 300 ms empty and under 1 s with 100,000 records; shutdown
// under 1 s. The shutdown's process end is replaced, so one process runs many start-ups.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/startup/AppStartup.h"
#include "app/startup/Shutdown.h"
#include "app/StartupBenchLibrary.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "platform/window/Message.h"

namespace {

void PumpUntilIdle()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

std::unique_ptr<CAppStartup> StartBenchProgram()
{
    auto spStartup = std::make_unique<CAppStartup>(ParseCommandLineArguments({}, "halvora"));
    if (!spStartup->InitInstance())
        return nullptr;
    PumpUntilIdle();
    return spStartup;
}

void EndBenchProgram(std::unique_ptr<CAppStartup>& spStartup)
{
    if (spStartup)
        (void)spStartup->ExitInstance();
    spStartup.reset();
    ResetShutdownForTests();
}

void StartupBenchSetUp(benchmark::State& state, int nRecords)
{
    SetShutdownTerminatorForTests([](int) {});
    if (!MakeStartupBenchLibrary(nRecords))
        state.SkipWithError("the library was not made");
}

void BM_StartupToFirstIdle(benchmark::State& state)
{
    StartupBenchSetUp(state, int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<CAppStartup> spStartup = StartBenchProgram();
        state.PauseTiming();
        if (!spStartup)
            state.SkipWithError("start-up ended");
        EndBenchProgram(spStartup);
        state.ResumeTiming();
    }
    state.counters["records"] = double(state.range(0));
}
BENCHMARK(BM_StartupToFirstIdle)->Arg(0)->Arg(BenchRecordCount())->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ShutdownWithSave(benchmark::State& state)
{
    StartupBenchSetUp(state, int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CAppStartup> spStartup = StartBenchProgram();
        if (!spStartup) {
            state.SkipWithError("start-up ended");
            break;
        }
        state.counters["loaded"] = double(GetHVDB()->GetMFDB()->CountFiles(0xFFFFFFFF));
        // A running program has changes to save.
        if (CMediaFile* pRecord = GetHVDB()->GetFileMap()->GetFile(0))
            pRecord->SetString(u"Name", CWString::FormatNew(u"Renamed %d", int(state.iterations())), false);
        state.ResumeTiming();
        EndBenchProgram(spStartup);
    }
    state.counters["records"] = double(state.range(0));
}
BENCHMARK(BM_ShutdownWithSave)->Arg(BenchRecordCount())->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
