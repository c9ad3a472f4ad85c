// Paths built by the rename rules "[Artist]\[Album]" and "[Track #] - [Name]" for every record of
// a library in memory, against evaluating the same two rule expressions alone (compiled once,
// the path options on) over the same records in the same run: what the path builder adds
// (the cleaning, the length and byte limits, the rule cache). HALVORA_BENCH_RECORDS sets the
// record count (default 100,000).
// Goal: the builder within 1.5x of the two evaluations.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "core/ScopedLock.h"
#include "library/expressions/Expression.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"
#include "tools/tagging/FilePathRules.h"

namespace {

constexpr char16_t kDirectoryRule[] = u"[Artist]\\[Album]";
constexpr char16_t kFileRule[] = u"[Track #] - [Name]";

class CPathBenchLibrary {
    CBenchFolder m_folder{"halvora-path-rules-bench"};

public:
    explicit CPathBenchLibrary(int nFiles)
    {
        m_spLibrary = std::make_unique<HVDB>(u"Path Rules Bench",
                                             CWString::FromUtf8(m_folder.GetPath().string() + "/"));
        if (!m_spLibrary->Load())
            std::abort();
        CFieldArray* pFields = m_spLibrary->GetFieldArray();
        CLibraryField* apFields[] = {pFields->FindField(u"Filename"), pFields->FindField(u"Artist"),
                                     pFields->FindField(u"Album"), pFields->FindField(u"Name"),
                                     pFields->FindField(u"Track #")};
        for (CLibraryField* pField : apFields)
            if (!pField)
                std::abort();
        CScopedLock lock(m_spLibrary->GetLock());
        m_spFiles = std::make_unique<CMediaInfoArray>(m_spLibrary.get());
        for (int i = 0; i < nFiles; ++i) {
            CMediaFile* pFile = m_spLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            pFile->SetFieldValue(apFields[0], CWString::FormatNew(u"/music/in/song %d.mp3", i), false);
            pFile->SetFieldValue(apFields[1], CWString::FormatNew(u"Artist %d", i / 120), false);
            pFile->SetFieldValue(apFields[2], CWString::FormatNew(u"Album %d", i / 12), false);
            pFile->SetFieldValue(apFields[3], CWString::FormatNew(u"Song: %d?", i), false);
            pFile->SetFieldValue(apFields[4], CWString::FormatNew(u"%d", i % 12 + 1), false);
            m_spFiles->Append(pFile->GetKey());
        }
    }
    const CMediaInfoArray& Files() const { return *m_spFiles; }

private:
    std::unique_ptr<HVDB> m_spLibrary;
    std::unique_ptr<CMediaInfoArray> m_spFiles;
};

CPathBenchLibrary& BenchLibrary()
{
    static CPathBenchLibrary s_library(BenchRecordCount(100000));
    return s_library;
}

void BM_BuildFilePathFromRules(benchmark::State& state)
{
    const CMediaInfoArray& files = BenchLibrary().Files();
    // The texts a caller keeps for a whole run, as the expressions below are made once.
    const CWString strBase = u"/music/out";
    const CWString strCurrent = u"/music/in/song.mp3";
    const CWString strDirectoryRule = kDirectoryRule;
    const CWString strFileRule = kFileRule;
    const CWString strExtension = u"mp3";
    CWString strResult;
    for (auto _ : state) {
        for (int i = 0; i < files.GetCount(); ++i) {
            CMediaFile* pFile = files.GetFileAt(i);
            (void)BuildFilePathFromRules(strBase, strResult, strCurrent, pFile, strDirectoryRule, strFileRule,
                                         strExtension, false, true, 259, false);
            benchmark::DoNotOptimize(strResult.GetLength());
        }
    }
    state.SetItemsProcessed(state.iterations() * files.GetCount());
}
BENCHMARK(BM_BuildFilePathFromRules)->Unit(benchmark::kMillisecond);

void BM_EvaluateRulesAlone(benchmark::State& state)
{
    const CMediaInfoArray& files = BenchLibrary().Files();
    HVDB* pDatabase = files.GetDatabase();
    CExpression directory(pDatabase, kDirectoryRule);
    CExpression name(pDatabase, kFileRule);
    for (CExpression* pExpression : {&directory, &name})
        pExpression->m_bUnknownForEmpty = pExpression->m_bPathSafeValues = true;
    CWString strDirectory;
    CWString strName;
    for (auto _ : state) {
        for (int i = 0; i < files.GetCount(); ++i) {
            CMediaFile* pFile = files.GetFileAt(i);
            directory.Evaluate(strDirectory, pFile);
            name.Evaluate(strName, pFile);
            benchmark::DoNotOptimize(strDirectory.GetLength() + strName.GetLength());
        }
    }
    state.SetItemsProcessed(state.iterations() * files.GetCount());
}
BENCHMARK(BM_EvaluateRulesAlone)->Unit(benchmark::kMillisecond);

} // namespace
