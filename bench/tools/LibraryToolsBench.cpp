// Library Tools > Fill Track Numbers From List Order over the files of a library in memory,
// against the library batch's own pass over the same files with an operation that does
// nothing, in the same run: what numbering adds to the batch (the values set as user changes,
// the change group recorded and confirmed once). Both walk under the runner's progress window
// (one that only keeps its texts: nothing is drawn). HALVORA_BENCH_RECORDS sets the
// file count (default 10,000). The confirmation is answered Yes.
// Goal: numbering within 2x of the empty pass. Beside both, the floor of numbering: the same
// pass whose operation does only what a recorded user change must (the number's text, the old
// value read, the change recorded in the group, the new value stored).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/NumberText.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/tools/MessageBox.h"
#include "tools/library/LibraryTools.h"
#include "tools/library/ToolProgressFake.h"

namespace {

const int kLibraryToolsBenchFiles = BenchRecordCount(10000);

// The current library with nFiles records, and their list in library order.
class CToolsBenchLibrary {
public:
    explicit CToolsBenchLibrary(int nFiles) : m_spCore(std::make_unique<CHVDBCore>())
    {
        HVDB* pDatabase = GetHVDB();
        pDatabase->SetMergeBuiltInFields(false);
        for (const char16_t* pszName : {u"Filename", u"Name", u"Track #"}) {
            auto* pField = new CLibraryField(pDatabase);
            pField->m_strName = pField->m_strDisplayName = pszName;
            pDatabase->GetFieldArray()->AddField(pField, MergeNone);
        }
        m_files = CMediaInfoArray(pDatabase);
        for (int i = 0; i < nFiles; ++i) {
            CMediaFile* pRecord = GetCurrentFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            pRecord->SetString(u"Filename", CWString::FromUtf8("/music/Song " + std::to_string(i) + ".mp3"), false);
            pRecord->SetString(u"Name", CWString::FromUtf8("Song " + std::to_string(i)), false);
            m_files.Append(pRecord->GetKey());
        }
        SetMessageBoxResponder([](const SMessageBoxRequest&) {
            SMessageBoxAnswer answer;
            answer.m_nResult = IDYES;
            return answer;
        });
        SetLibraryBatchViewUpdater([](int) {});
        SetLibraryToolProgressMaker([this](HWND, const CWString&) -> std::unique_ptr<CBusyDisplay> {
            return std::make_unique<CToolTestProgress>(m_aProgress, -1);
        });
    }
    ~CToolsBenchLibrary()
    {
        SetLibraryToolProgressMaker(nullptr);
        SetLibraryBatchViewUpdater(nullptr);
        SetMessageBoxResponder(nullptr);
    }

    CMediaInfoArray& Files() { return m_files; }
    // Every file loses its number, so the next run changes all of them again.
    void ClearTrackNumbers()
    {
        m_aProgress.clear();
        for (int i = 0; i < m_files.GetCount(); ++i)
            (void)m_files.GetFileAt(i)->SetString(u"Track #", CWString(), false);
    }

private:
    std::unique_ptr<CHVDBCore> m_spCore;
    CMediaInfoArray m_files;
    std::vector<std::u16string> m_aProgress;
};

// Each pass starts from a library without track numbers; fnRun gets the pass's context.
template <typename FnRun>
void RunToolPasses(benchmark::State& state, FnRun fnRun)
{
    CToolsBenchLibrary library(kLibraryToolsBenchFiles);
    for (auto _ : state) {
        state.PauseTiming();
        library.ClearTrackNumbers();
        CLibraryToolContext context;
        context.pFiles = &library.Files();
        state.ResumeTiming();
        benchmark::DoNotOptimize(fnRun(context));
    }
    state.SetItemsProcessed(state.iterations() * kLibraryToolsBenchFiles);
}

void BM_LibraryTools_FillTrackNumbers(benchmark::State& state)
{
    RunToolPasses(state, [](CLibraryToolContext& context) { return FillTrackNumbers(context); });
}
BENCHMARK(BM_LibraryTools_FillTrackNumbers)->Unit(benchmark::kMillisecond);

void BM_LibraryTools_EmptyBatchPass(benchmark::State& state)
{
    SLibraryTool tool;
    tool.strTitle = u"Filling Track Numbers";
    tool.fnApplyAt = [](int nIndex, CMediaFile* pRecord) {
        benchmark::DoNotOptimize(nIndex);
        benchmark::DoNotOptimize(pRecord);
    };
    RunToolPasses(state, [&tool](CLibraryToolContext& context) { return RunLibraryTool(context, tool); });
}
BENCHMARK(BM_LibraryTools_EmptyBatchPass)->Unit(benchmark::kMillisecond);

void BM_LibraryTools_RecordedChangesFloor(benchmark::State& state)
{
    CLibraryField* pTrackField = nullptr;
    SLibraryTool tool;
    tool.strTitle = u"Filling Track Numbers";
    tool.fnApplyAt = [&pTrackField](int nIndex, CMediaFile* pRecord) {
        CDataHolder* pStore = pTrackField->GetDataHolder();
        const CWString strNew = IntToText(nIndex + 1);
        CWString strOld;
        pStore->GetText(pRecord, &strOld);
        (void)GetCurrentFileMap()->RecordChange(pRecord->GetKey(), pTrackField->m_strName, strOld, strNew, true);
        pStore->SetValue(pRecord, strNew, false, true, true);
    };
    RunToolPasses(state, [&](CLibraryToolContext& context) {
        pTrackField = GetHVDB()->GetFieldArray()->FindField(u"Track #");
        return RunLibraryTool(context, tool);
    });
}
BENCHMARK(BM_LibraryTools_RecordedChangesFloor)->Unit(benchmark::kMillisecond);

} // namespace
