// The folder watch's set-up on a tree of 20,000 folders (200 folders of 100, made once) until
// every folder is watched, against a plain walk of the same tree in the same run.
// HALVORA_BENCH_RECORDS sets the folder count (default 20,000).
// Goal: the set-up within 2x of the walk.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <thread>

#include "support/BenchSupport.h"
#include "tools/import/WatchFoldersThread.h"

namespace fs = std::filesystem;

namespace {

const fs::path& BenchTree()
{
    static CBenchFolder s_folder("halvora-watch-bench");
    static const fs::path s_root = [] {
        const int nFolders = BenchRecordCount(20000);
        const fs::path root = s_folder.GetPath() / "tree";
        for (int i = 0; i < nFolders; ++i)
            fs::create_directories(root / ("group " + std::to_string(i / 100)) / ("folder " + std::to_string(i)));
        return root;
    }();
    return s_root;
}

void BM_WatchSetUp(benchmark::State& state)
{
    const fs::path& root = BenchTree();
    CWStringArray astrFolders;
    astrFolders.Add(CWString::FromUtf8(root.string()));
    for (auto _ : state) {
        CWatchFoldersThread thread(nullptr, astrFolders);
        while (!thread.IsSetUp())
            std::this_thread::yield();
        if (thread.GetUnwatchedCount() > 0)
            state.SkipWithError("the kernel's limit of watches is below the tree's folders");
        benchmark::DoNotOptimize(thread.GetWatchedCount());
    }
}
BENCHMARK(BM_WatchSetUp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WalkTree(benchmark::State& state)
{
    const fs::path& root = BenchTree();
    for (auto _ : state) {
        int nFolders = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            nFolders += entry.is_directory() ? 1 : 0;
        benchmark::DoNotOptimize(nFolders);
    }
}
BENCHMARK(BM_WalkTree)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
