// Evaluating a compiled expression of ten functions over every record of a library, with the
// Field calls bound once for the batch (as a sort or a list redraw does). The default size,
// 100,000 records, keeps a run to seconds; HALVORA_BENCH_RECORDS sets another size.
// Counter: records evaluated per second.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "library/expressions/Expression.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"

namespace {

// Fills an in-memory library with records and times two stages of one expression: evaluating it
// for every record, and compiling its text. FillLibrary adds the nine fields that the expression
// names, so a change to the text may need a change there. Evaluation binds the fields, runs
// through the records and unbinds them again, all within one timed iteration.
constexpr const char16_t* kExpression =
    u"Clean(FixCase([Artist]) - Left([Album], 10) (FormatNumber([Track #], 0)) PadNumber([Disc #], 2) "
    u"Replace([Genre], a, b) ListCount([Keywords]) IsEmpty([Comment]) FormatDuration([Duration, 0]) "
    u"Length([Name]))";

// The same name serves as both the internal and the display name. The new field is handed to the
// field array and is not deleted here.
void AddField(HVDB& library, const char16_t* pszName, int nDataType)
{
    auto* pField = new CLibraryField(&library);
    pField->m_strName = pszName;
    pField->m_strDisplayName = pszName;
    pField->m_nDataType = nDataType;
    library.GetFieldArray()->AddField(pField, MergeNone);
}

// The fields must exist before the records set them by name. With nRecords at 0 only the fields
// are added, which is all that compiling needs. Record 7 gets "the artist number 7", track 8, disc
// 1 and duration 127.
void FillLibrary(HVDB& library, std::vector<CMediaFile*>& apFiles, int nRecords)
{
    AddField(library, u"Artist", TypeString);
    AddField(library, u"Album", TypeString);
    AddField(library, u"Track #", TypeInteger);
    AddField(library, u"Disc #", TypeInteger);
    AddField(library, u"Genre", TypeString);
    AddField(library, u"Keywords", TypeList);
    AddField(library, u"Comment", TypeString);
    AddField(library, u"Duration", TypeDuration);
    AddField(library, u"Name", TypeString);
    for (int i = 0; i < nRecords; ++i) {
        CMediaFile* pFile = library.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetString(u"Artist", CWString::FormatNew(u"the artist number %d", i % 500), false);
        pFile->SetString(u"Album", CWString::FormatNew(u"Album Title %d", i % 2000), false);
        pFile->SetString(u"Track #", CWString::FormatNew(u"%d", i % 20 + 1), false);
        pFile->SetString(u"Disc #", CWString::FormatNew(u"%d", i % 3), false);
        pFile->SetString(u"Genre", u"Jazz and Blues", false);
        pFile->SetString(u"Keywords", u"live;remastered;vinyl", false);
        // Three records in four have no comment, so IsEmpty meets both cases.
        if (i % 4 == 0)
            pFile->SetString(u"Comment", u"a comment", false);
        pFile->SetString(u"Duration", CWString::FormatNew(u"%d", 120 + i % 300), false);
        pFile->SetString(u"Name", CWString::FormatNew(u"Song %d", i), false);
        apFiles.push_back(pFile);
    }
}

void BM_EvaluateTenFunctions(benchmark::State& state)
{
    // Neither Load nor Save is called on this library, so the path does not have to exist.
    HVDB library(u"Bench", u"/nonexistent/");
    std::vector<CMediaFile*> apFiles;
    FillLibrary(library, apFiles, BenchRecordCount());
    CExpression expression(&library, kExpression);
    CWString strResult;
    for (auto _ : state) {
        // Binding is timed, but once per pass over the records, so its share shrinks as the record
        // count grows.
        expression.BindFields();
        for (CMediaFile* pFile : apFiles) {
            // One string takes all the results, so its buffer may be reused from record to record.
            expression.Evaluate(strResult, pFile);
            benchmark::DoNotOptimize(strResult.GetString());
        }
        expression.UnbindFields();
    }
    // The flag multiplies the value by the iterations and divides by the time: 100,000 records in
    // 10 iterations over 2 s show as 500,000 per second.
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(apFiles.size()),
                                                     benchmark::Counter::kIsIterationInvariantRate);
    // Comes after the loop, so it is not timed. The pointers in apFiles must not be used after
    // this.
    library.GetFileMap()->RemoveAll();
}
BENCHMARK(BM_EvaluateTenFunctions)->Unit(benchmark::kMillisecond);

void BM_CompileTenFunctions(benchmark::State& state)
{
    HVDB library(u"Bench", u"/nonexistent/");
    std::vector<CMediaFile*> apFiles;
    // Adds the fields only; apFiles stays empty.
    FillLibrary(library, apFiles, 0);
    CExpression expression(&library, CWString(), false);
    for (auto _ : state) {
        expression.SetExpression(kExpression);
        // Reading the program's size uses the result of the compilation, so the compiler cannot
        // drop it.
        benchmark::DoNotOptimize(expression.GetProgram().GetCount());
    }
}
BENCHMARK(BM_CompileTenFunctions);

} // namespace
