// Settings are read on the UI thread while lists draw and dialogs open: one read from the
// largest key ("Properties", some hundreds of values), file check included, should stay
// within a few microseconds. A flush rewrites the whole file and syncs it; it runs when a
// key closes, so a few milliseconds are fine.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/registry/RegistryStore.h"

namespace {

constexpr int kValues = 500;

struct STempFolder {
    STempFolder()
    {
        std::string strTemplate = (std::filesystem::temp_directory_path() / "halvora-bench-XXXXXX").string();
        m_path = mkdtemp(strTemplate.data());
    }
    ~STempFolder() { std::filesystem::remove_all(m_path); }
    CWString File() const { return CWString::FromUtf8((m_path / "Settings.xml").string()); }
    std::filesystem::path m_path;
};

void Fill(CRegistryStore& store)
{
    for (int i = 0; i < kValues; ++i)
        (void)store.SetValue(u"Properties", CWString::FormatNew(u"General - Setting Number %d", i),
                             SRegistryValue::FromDword(static_cast<uint32_t>(i)));
}

} // namespace

static void BM_RegistryReadFromALargeKey(benchmark::State& state)
{
    STempFolder folder;
    {
        CRegistryStore writer(folder.File());
        Fill(writer);
    }
    CRegistryStore store(folder.File());
    const CWString strLast = CWString::FormatNew(u"general - setting number %d", kValues - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.ReadValue(u"Properties", strLast.View()));
}
BENCHMARK(BM_RegistryReadFromALargeKey);

static void BM_RegistryFlushALargeKey(benchmark::State& state)
{
    STempFolder folder;
    CRegistryStore store(folder.File());
    Fill(store);
    (void)store.Flush();
    int n = 0;
    for (auto _ : state) {
        (void)store.SetValue(u"Properties", u"Changing", SRegistryValue::FromDword(static_cast<uint32_t>(++n)));
        benchmark::DoNotOptimize(store.Flush());
    }
}
BENCHMARK(BM_RegistryFlushALargeKey)->Unit(benchmark::kMillisecond);
