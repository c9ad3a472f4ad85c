// Export List's HTML page for 100,000 rows of 20 cells (HALVORA_BENCH_RECORDS sets the rows),
// against reading the same cells into memory (a copy of every cell into a new table) in the
// same run.
// Goal: the page is written at no less than half the rate of the reading.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "support/BenchSupport.h"
#include "tools/export/ListExport.h"

namespace {

constexpr int kColumns = 20;

const SExportTable& BenchTable()
{
    static const SExportTable s_table = [] {
        SExportTable table;
        table.strTitle = u"Bench <export>";
        for (int nColumn = 0; nColumn < kColumns; ++nColumn)
            table.astrColumns.Add(CWString::FormatNew(u"Field %d", nColumn));
        const int nRows = BenchRecordCount(100000);
        table.aRows.resize(size_t(nRows));
        for (int nRow = 0; nRow < nRows; ++nRow)
            for (int nColumn = 0; nColumn < kColumns; ++nColumn)
                table.aRows[size_t(nRow)].Add(CWString::FormatNew(u"Value %d & <%d>", nRow, nColumn));
        return table;
    }();
    return s_table;
}

void BM_ReadCellsIntoMemory(benchmark::State& state)
{
    const SExportTable& table = BenchTable();
    for (auto _ : state) {
        SExportTable copy;
        copy.aRows.reserve(table.aRows.size());
        for (const CWStringArray& row : table.aRows) {
            CWStringArray cells;
            for (int i = 0; i < row.GetCount(); ++i)
                cells.Add(CWString(row[i].GetString()));
            copy.aRows.push_back(std::move(cells));
        }
        benchmark::DoNotOptimize(copy.aRows.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(table.aRows.size()) * kColumns);
}
BENCHMARK(BM_ReadCellsIntoMemory)->Unit(benchmark::kMillisecond);

void BM_WriteHtmlExport(benchmark::State& state)
{
    const SExportTable& table = BenchTable();
    CBenchFolder folder("halvora-list-export-bench");
    const CWString strPath = CWString::FromUtf8((folder.GetPath() / "list.html").string());
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteHtmlExport(strPath, table));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(table.aRows.size()) * kColumns);
}
BENCHMARK(BM_WriteHtmlExport)->Unit(benchmark::kMillisecond);

} // namespace
