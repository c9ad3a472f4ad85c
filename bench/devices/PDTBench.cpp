// The device table's look-ups on a 1,000-entry table.
// - ResolveName of a name that only the last step finds (ids, exact, drive label and hardware key
//   all fail; the partial search meets it at the table's end): goal under 50 us a call.
// - An exact FindName in the same run as its anchor.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "devices/engine/PDTTable.h"

namespace {

constexpr int kEntries = 1000;

const CPDTTable& Table()
{
    static const CPDTTable s_table = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "halvora-bench-PDT.xml";
        {
            std::ofstream out(path);
            out << "<PDT>";
            for (int i = 0; i < kEntries; ++i)
                out << "<Device><Name>Model " << i << " Player;Model " << i << " Pro</Name><Type>1</Type>"
                    << "<VendorID>" << 1000 + i << "</VendorID><ProductID>" << i + 1 << "</ProductID></Device>";
            out << "</PDT>";
        }
        CPDTTable table(CWString::FromUtf8(path.string()));
        std::filesystem::remove(path);
        return table;
    }();
    return s_table;
}

void BM_PDTResolveNameLastStep(benchmark::State& state)
{
    const CPDTTable& table = Table();
    for (auto _ : state) {
        CWString strName;
        benchmark::DoNotOptimize(table.ResolveName(u"Unknown Device", 0, 0, u"My Model 999 Player X", strName));
    }
}
BENCHMARK(BM_PDTResolveNameLastStep)->Unit(benchmark::kMicrosecond);

void BM_PDTFindNameExact(benchmark::State& state)
{
    const CPDTTable& table = Table();
    for (auto _ : state) {
        CWString strName = u"model 999 pro";
        benchmark::DoNotOptimize(table.FindName(strName, true));
    }
}
BENCHMARK(BM_PDTFindNameExact)->Unit(benchmark::kMicrosecond);

} // namespace
