// The main window's menus: the file-list context menu for 1, 1,000 and 100,000 selected JPEG
// images (the media-type and file-type passes over the selection, one availability query per
// command item), the 5,000-item Playing Now submenu of a 6,000-entry list, and gathering the
// 50,000 files of a folder tree for quick play.
// Goals: under 50 ms the menu at 100,000 files; under 30 ms the Playing Now submenu; under
// 300 ms the gathering, warm.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "app/core/HVCore.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Window.h"
#include "support/AppLibrarySupport.h"
#include "system/associations/FileAssociations.h"
#include "system/settings/Preferences.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/main/mainmenus/FileListMenuSection.h"
#include "ui/main/mainmenus/FolderGathering.h"
#include "ui/main/mainmenus/QuickPlayMenuSections.h"
#include "ui/main/menus/HVMenu.h"

namespace fs = std::filesystem;

namespace {

// More than the 5,000 items the submenu holds, so the benchmark also covers a list that does not
// fit in it.
constexpr int kPlayingNowEntries = 6000;
// With the files per folder below this gives 500 * 100 = 50,000 files.
constexpr int kGatherFolders = 500;
constexpr int kGatherFilesPerFolder = 100;

// The application's core over a library of n JPEG images.
class CMenuBenchLibrary {
public:
    // Creates nothing when the library does not load; the benchmarks check IsLoaded() and skip.
    explicit CMenuBenchLibrary(int nFiles) : m_folder("halvora-menus-bench", true)
    {
        m_bLoaded = LoadBenchAppLibrary(m_folder);
        if (!m_bLoaded)
            return;
        HVDB* pDatabase = GetHVDB();
        CFieldArray* pFields = pDatabase->GetFieldArray();
        CLibraryField* pMediaType = pFields->FindField(u"Media Type");
        CLibraryField* pFileType = pFields->FindField(u"File Type");
        CLibraryField* pFilename = pFields->FindField(u"Filename");
        // Taken once for the whole fill and held until the constructor returns, rather than once
        // per file.
        CScopedLock lock(pDatabase->GetLock());
        for (int i = 0; i < nFiles; ++i) {
            CMediaFile* pFile = pDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            pFile->SetFieldValue(pMediaType, u"Image", false);
            pFile->SetFieldValue(pFileType, u"jpg", false);
            // The number is padded to six digits, so file 42 becomes "/photos/Picture 000042.jpg".
            // These are library records only: no image is written to disk.
            pFile->SetFieldValue(pFilename, CWString::FormatNew(u"/photos/Picture %06d.jpg", i), false);
        }
    }
    ~CMenuBenchLibrary()
    {
        // Runs before m_folder is destroyed, so the core has released the library by the time its
        // folder goes.
        g_pCore.Reset();
        ClosePreferencesKey();
    }
    // Gathers the whole library and then cuts the array to nCount. Both callers ask for as many
    // files as they created, so nothing is cut there.
    CMediaInfoArray Files(int nCount) const
    {
        CMediaInfoArray all(GetHVDB());
        CMediaInfoArray::FillFromFileMap(all, GetHVDB()->GetFileMap(), kSavedInLibrary);
        all.Truncate(nCount);
        return all;
    }
    bool IsLoaded() const { return m_bLoaded; }

private:
    CBenchFolder m_folder;
    bool m_bLoaded = false;
};

// The argument sets both the size of the library and that of the selection, so every file in the
// library is selected.
void BM_FileListMenuForSelectedImages(benchmark::State& state)
{
    const int nFiles = static_cast<int>(state.range(0));
    CMenuBenchLibrary library(nFiles);
    if (!library.IsLoaded()) {
        state.SkipWithError("no library");
        return;
    }
    // Gathered before the loop, so the time covers building the section and the menu but not
    // collecting the selection.
    const CMediaInfoArray files = library.Files(nFiles);
    // The list is never given a window or any files here; the selection reaches the section
    // through the separate files array.
    CZNFileListCtrl list(GetHVDB());
    for (auto _ : state) {
        CHVMenu menu(1, 0, VXWndRef());
        benchmark::DoNotOptimize(menu.AddSection(CWString(), std::make_unique<CFileListMenuSection>(&list, files)));
    }
    state.counters["files"] = nFiles;
}
// The three sizes show how the cost grows with the selection; the 50 ms goal applies to the
// largest.
BENCHMARK(BM_FileListMenuForSelectedImages)->Arg(1)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PlayingNowSubmenuOf6000Entries(benchmark::State& state)
{
    CMenuBenchLibrary library(kPlayingNowEntries);
    if (!library.IsLoaded()) {
        state.SkipWithError("no library");
        return;
    }
    const CMediaInfoArray playing = library.Files(kPlayingNowEntries);
    for (auto _ : state) {
        CHVMenu menu(1, 0, VXWndRef());
        // The entries go straight into the root popup instead of a submenu, so the count below is
        // the number of entries added.
        AddPlayingNowEntries(menu, menu.GetRootPopup(), playing);
        benchmark::DoNotOptimize(menu.GetRootPopup()->GetCount());
    }
}
BENCHMARK(BM_PlayingNowSubmenuOf6000Entries)->Unit(benchmark::kMillisecond);

// Works on plain files on disk and loads no library. Writing the tree happens before the loop and
// is not timed.
void BM_GatherFolderTreeOf50000Files(benchmark::State& state)
{
    CBenchFolder folder("halvora-gather-bench");
    for (int nFolder = 0; nFolder < kGatherFolders; ++nFolder) {
        // Twenty albums share an artist, so the 500 folders spread over 25 artists: folder 45
        // becomes "Artist 2/Album 45".
        const fs::path path = folder.GetPath() / ("Artist " + std::to_string(nFolder / 20)) /
                              ("Album " + std::to_string(nFolder));
        fs::create_directories(path);
        // Every tenth file, from 0 to 90, is a .txt, which makes 10 text files and 90 .mp3 files
        // per folder, or 5,000 and 45,000 in all; the filter thus has names of both kinds to
        // judge. Each temporary stream creates an empty file and closes it at once.
        for (int i = 0; i < kGatherFilesPerFolder; ++i)
            std::ofstream(path / ("Track " + std::to_string(i) + (i % 10 ? ".mp3" : ".txt")));
    }
    const CWString strRoot = CWString::FromUtf8(folder.GetPath().string());
    const auto fnIsPlayable = [](const CWString& strType) { return IsPlayableFileType(strType); };
    // Lives outside the loop so that the size from the last pass can be reported as a counter,
    // which also keeps the result in use.
    size_t nGathered = 0;
    for (auto _ : state)
        nGathered = GatherFolderFiles(strRoot, fnIsPlayable).size();
    state.counters["files"] = static_cast<double>(nGathered);
}
BENCHMARK(BM_GatherFolderTreeOf50000Files)->Unit(benchmark::kMillisecond);

} // namespace
