// The universal field editor over many files (HALVORA_BENCH_RECORDS, 100,000 by default): the
// checked list of a list field ("Keywords") started over every file, and started without files
// (the library's files are gathered); the drop-down of a text field ("Album") over every file.
// Goal: StartUniversalEdit on a list field over 100,000 files under 200 ms.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Window.h"
#include "support/BenchSupport.h"
#include "ui/framework/kit/UniversalEdit.h"
#include "ui/framework/lists/UniversalEditTagList.h"
#include "ui/framework/SkinWnd.h"
#include "ui/main/editors/UniversalFieldEdit.h"

namespace {

// Keywords: one to three of 2,000 values per file; albums of about twelve files.
class CFieldEditBenchLibrary {
    // Declared before the library, so it is constructed first and destroyed last: the library
    // inside it is released before the folder object goes.
    CBenchFolder m_folder{"halvora-fieldedit-bench", true};

public:
    CFieldEditBenchLibrary()
    {
        m_spLibrary = std::make_unique<HVDB>(u"Field Edit Bench",
                                             CWString::FromUtf8(m_folder.GetPath().string() + "/"));
        // The constructor has no benchmark state to report to, so a library that will not load
        // ends the whole process instead of skipping one benchmark.
        if (!m_spLibrary->Load())
            std::abort();
        CFieldArray* pFields = m_spLibrary->GetFieldArray();
        CLibraryField* pMediaType = pFields->FindField(u"Media Type");
        CLibraryField* pAlbum = pFields->FindField(u"Album");
        CLibraryField* pKeywords = pFields->FindField(u"Keywords");
        // The fixed seed gives the same keyword lists on every run, which keeps timings from
        // different runs comparable.
        std::mt19937 random(11);
        const int nFiles = BenchRecordCount();
        // Held until the constructor returns, so it covers both the creation of the files and the
        // gathering into m_files below.
        CScopedLock lock(m_spLibrary->GetLock());
        CMediaFileMap* pMap = m_spLibrary->GetFileMap();
        for (int i = 0; i < nFiles; ++i) {
            CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
            pFile->SetFieldValue(pMediaType, u"Audio", false);
            // Integer division groups the files: 0 to 11 get "Album 0" and file 12 starts "Album
            // 1". With 100,000 files the last index, 99,999, falls in album 8,333, so the
            // drop-down has 8,334 distinct values to find.
            pFile->SetFieldValue(pAlbum, CWString::FormatNew(u"Album %d", i / 12), false);
            CWString strKeywords;
            // n starts at 1, 2 or 3. The draws are independent, so one file can hold the same
            // keyword twice, as in "Keyword 5;Keyword 5".
            for (unsigned n = random() % 3 + 1; n > 0; --n) {
                // The separator goes in front of every keyword but the first, so the text neither
                // starts nor ends with a semicolon.
                if (strKeywords.IsNotEmpty())
                    strKeywords += u";";
                strKeywords += CWString::FormatNew(u"Keyword %u", static_cast<unsigned>(random() % 2000));
            }
            pFile->SetFieldValue(pKeywords, strKeywords, false);
        }
        CMediaInfoArray::FillFromFileMap(m_files, pMap, kSavedInLibrary);
    }

    HVDB& Library() { return *m_spLibrary; }
    const CMediaInfoArray& Files() const { return m_files; }

private:
    std::unique_ptr<HVDB> m_spLibrary;
    CMediaInfoArray m_files;
};

// Builds the library on the first call and hands the same one to all three benchmarks. The fill is
// slow, so it is paid once, and callers fetch the library before their timing loop starts.
CFieldEditBenchLibrary& FieldEditBenchLibrary()
{
    static CFieldEditBenchLibrary s_library;
    return s_library;
}

class CFieldEditBenchOwner : public VXSkinWnd {};

// Shared body of the three benchmarks: one owner window for the whole run, and a new editor frame
// per iteration. The time covers making the frame and starting the edit on it.
void RunStartUniversalEdit(benchmark::State& state, const char16_t* pszField, bool bWithFiles)
{
    CFieldEditBenchLibrary& library = FieldEditBenchLibrary();
    InstallVXTagListFactory();
    CFieldEditBenchOwner owner;
    if (!VXWnd::Create(&owner, 0, u"Halvora Field Edit Bench", u"", WS_POPUP | WS_VISIBLE, 0, nullptr, true, true,
                       VXRect(0, 0, 800, 600), VXWndRef())) {
        state.SkipWithError("no owner window");
        return;
    }
    // Looked up once before the loop, so the search by name is not part of the measured time.
    CLibraryField* pField = library.Library().GetFieldArray()->FindField(pszField);
    for (auto _ : state) {
        auto spEditor = MakeVXWnd<VXEditFrame>(false);
        // The file array belongs to the static library, so the pointer stays valid for as long as
        // the editor may use it. Null selects the case without files.
        StartUniversalEdit(*spEditor, VXWndRef::FromWnd(&owner), bWithFiles ? &library.Files() : nullptr, pField,
                           CWString(), ECheckedList::Allowed);
        benchmark::DoNotOptimize(spEditor->GetKind());
        // The editor is released with the clock stopped, so its teardown is not counted, and the
        // next iteration starts from a frame that holds nothing from this one.
        state.PauseTiming();
        spEditor.reset();
        state.ResumeTiming();
    }
    owner.Destroy();
}

void BM_StartUniversalEditListFieldOverAllFiles(benchmark::State& state)
{
    RunStartUniversalEdit(state, u"Keywords", true);
}
void BM_StartUniversalEditListFieldWithoutFiles(benchmark::State& state)
{
    RunStartUniversalEdit(state, u"Keywords", false);
}
void BM_StartUniversalEditTextFieldOverAllFiles(benchmark::State& state)
{
    RunStartUniversalEdit(state, u"Album", true);
}

} // namespace

BENCHMARK(BM_StartUniversalEditListFieldOverAllFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUniversalEditListFieldWithoutFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUniversalEditTextFieldOverAllFiles)->Unit(benchmark::kMillisecond);
