// Opening Manage Library Fields on a library of 500 fields (the stock fields and user fields up
// to 500): the working copy, the dialog's controls, its list and the first field shown.
// Goal: under 50 ms.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "support/BenchSupport.h"
#include "ui/main/editors/ManageFieldsDlg.h"

namespace {

constexpr int kFields = 500;

class CFieldsBenchLibrary {
    CBenchFolder m_folder{"halvora-fields-bench", true};

public:
    CFieldsBenchLibrary()
    {
        m_spLibrary = std::make_unique<HVDB>(u"Fields Bench", CWString::FromUtf8(m_folder.GetPath().string() + "/"));
        if (!m_spLibrary->Load())
            std::abort();
        CFieldArray* pFields = m_spLibrary->GetFieldArray();
        for (int i = 0; pFields->GetCount() < kFields; ++i) {
            CLibraryField field(nullptr);
            field.m_strName = CWString::FormatNew(u"User Field %d", i);
            pFields->ReplaceField(field.m_strName, field, true);
        }
    }

    HVDB& Library() { return *m_spLibrary; }

private:
    std::unique_ptr<HVDB> m_spLibrary;
};

void BM_OpenManageLibraryFields(benchmark::State& state)
{
    static CFieldsBenchLibrary s_library;
    for (auto _ : state) {
        auto spDialog = MakeVXWnd<CManageFieldsDlg>(s_library.Library());
        if (!spDialog->Create(false, VXWndRef(), VXSize(700, 545))) {
            state.SkipWithError("no dialog");
            return;
        }
        benchmark::DoNotOptimize(spDialog->GetListedNames().GetCount());
        state.PauseTiming();
        spDialog->OnCancel();
        spDialog.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_OpenManageLibraryFields)->Unit(benchmark::kMillisecond);
