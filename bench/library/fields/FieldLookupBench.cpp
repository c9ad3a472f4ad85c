// Field lookups as searches and records make them, in a table the size of a library's
// (130 stock fields and some of the user's). Goals: FindField in under 100 ns whatever the
// letter case; resolving a search term's field in under 10 us.

#include <benchmark/benchmark.h>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"

namespace {

constexpr int kLookupFieldCount = 160;

// A stand-alone table: no library, so no store or change marks.
void FillTable(CFieldArray& fields)
{
    for (int i = 0; i < kLookupFieldCount; ++i) {
        const CWString strName = CWString::FormatNew(u"Field %d", i);
        const CWString strKeyword = CWString::FormatNew(u"field%d=", i);
        fields.AddField(new CLibraryField(nullptr, strName, TypeString, FlagAllMedia, strKeyword, i % 10 == 0, false,
                                          EditStandard, true, CWString(), CWString(), CWString(), false, CWString(),
                                          false),
                        MergeNone, true);
    }
    fields.RebuildIndex();
    fields.UpdateDerived();
}

void BM_FindFieldAnyCase(benchmark::State& state)
{
    CFieldArray fields(nullptr);
    FillTable(fields);
    const CWString aNames[] = {u"FIELD 7", u"field 93", u"Field 159", u"No Such Field"};
    for (auto _ : state) {
        for (const auto& strName : aNames)
            benchmark::DoNotOptimize(fields.FindField(strName));
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_FindFieldAnyCase);

void BM_ResolveSearchKeyword(benchmark::State& state)
{
    CFieldArray fields(nullptr);
    FillTable(fields);
    const CWString aTerms[] = {u"[field 150]=abc", u"field120=abc", u"abc"};
    CDynArray<CLibraryField*> aOut;
    for (auto _ : state) {
        for (const auto& strTerm : aTerms) {
            CWString str = strTerm;
            benchmark::DoNotOptimize(fields.ResolveSearchKeyword(aOut, str, true));
        }
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_ResolveSearchKeyword);

} // namespace
