// Copying many selected files to the clipboard: the payload, the rows as text in both
// renderings (three columns), the own record and the file-drop block of every path.
// Goal: 100,000 selected files under 200 ms.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"
#include "ui/main/transfer/ClipboardHelper.h"

namespace {

// Builds a library of numbered songs and measures handing the whole selection to the clipboard
// helper. The fixture holds three things that must agree: the library, a list of its file keys,
// and row numbers that index that list. The benchmark reads them through references, so the
// fixture has to outlive the loop. Each pass first renders the rows as text, then passes that text
// to the helper with the files.
class CClipboardBenchLibrary {
    CBenchFolder m_folder{"halvora-clipboard-bench", true};

public:
    explicit CClipboardBenchLibrary(int nFiles) : m_files(nullptr)
    {
        // The folder is declared before the library, so it is destroyed after it.
        m_spLibrary = std::make_unique<HVDB>(u"Clipboard Bench", CWString::FromUtf8(m_folder.GetPath().string() + "/"));
        if (!m_spLibrary->Load())
            std::abort();
        CFieldArray* pFields = m_spLibrary->GetFieldArray();
        CLibraryField* pFilename = pFields->FindField(u"Filename");
        CLibraryField* pName = pFields->FindField(u"Name");
        // Held to the end of the constructor, so all files are created and filled under one lock.
        CScopedLock lock(m_spLibrary->GetLock());
        CMediaFileMap* pMap = m_spLibrary->GetFileMap();
        m_files = CMediaInfoArray(m_spLibrary.get());
        m_files.Reserve(nFiles);
        for (int i = 0; i < nFiles; ++i) {
            CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
            // Twelve songs share an artist folder: file 25 becomes "Artist 2/Album/00025
            // Song.mp3".
            pFile->SetFieldValue(
                pFilename, CWString::FormatNew(u"/home/user/Music/Artist %d/Album/%05d Song.mp3", i / 12, i), false);
            pFile->SetFieldValue(pName, CWString::FormatNew(u"Song %d", i), false);
            m_files.Append(pFile->GetKey());
            m_anRows.push_back(i);
        }
    }
    ~CClipboardBenchLibrary()
    {
        // The list was made for this library, so it is replaced before the library goes; member
        // destruction would come too late, after the reset below.
        m_files = CMediaInfoArray(nullptr);
        m_spLibrary.reset();
    }

    std::unique_ptr<HVDB> m_spLibrary;
    CMediaInfoArray m_files;
    std::vector<int> m_anRows;
};

void BM_CopySelectedFilesToClipboard(benchmark::State& state)
{
    CClipboardBenchLibrary library(BenchRecordCount());
    CClipboardHelper helper;
    SListTextColumns columns;
    columns.anColumns = {0, 1, 2};
    columns.astrTitles = {u"Name", u"Artist", u"Duration"};
    const CMediaInfoArray& files = library.m_files;
    for (auto _ : state) {
        // Only the name column is looked up in the library; the other two get a constant text, so
        // their cost is that of building the text.
        const SListText text = MakeListText(columns, library.m_anRows, [&files](int nRow, int nColumn) {
            return nColumn == 0 ? files.GetFieldByNameAt(nRow, u"Name") : CWString(u"3:05");
        });
        helper.CopyFiles(files, library.m_anRows, nullptr, true, text);
    }
    state.SetItemsProcessed(state.iterations() * files.GetCount());
}
BENCHMARK(BM_CopySelectedFilesToClipboard)->Unit(benchmark::kMillisecond);

} // namespace
