// A click in the library view's artist pane, on a library of HALVORA_BENCH_RECORDS songs
// (100,000 by default, 1,000,000 for the full-size run; goal: under 150 ms at 1,000,000): the
// panes refresh after the artist pane, store their narrowed files in the place, and the
// view's file list refills from them, as the panes' 34007 makes it.
// A fill of the category list with the albums of the same library (one per ten songs), as
// stacks and as detail rows, in a window and without one (the values' collection alone).

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/core/HVCore.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserCategory.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/AppLibrarySupport.h"
#include "system/settings/Preferences.h"
#include "ui/framework/filelist/FileListProgramServices.h"
#include "ui/main/libraryview/CategoryStackList.h"
#include "ui/main/libraryview/LibraryViewLayout.h"
#include "ui/main/panes/CategoryPaneWnd.h"
#include "ui/main/panes/PanesWnd.h"
#include "ui/main/views/FileView.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"
#include "ui/main/viewsettings/ViewSettings.h"

namespace {

constexpr const char16_t* kLibraryViewBenchClass = u"Halvora Library View Bench";

void PumpLibraryViewBench()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void FillLibrary(HVDB& library, int nSongs)
{
    CFieldArray* pFields = library.GetFieldArray();
    CLibraryField* pArtist = pFields->FindField(u"Artist");
    CLibraryField* pAlbum = pFields->FindField(u"Album");
    CLibraryField* pName = pFields->FindField(u"Name");
    CLibraryField* pType = pFields->FindField(u"Media Type");
    CScopedLock lock(library.GetLock());
    CMediaFileMap* pMap = library.GetFileMap();
    for (int i = 0; i < nSongs; ++i) {
        CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetFieldValue(pArtist, CWString::FormatNew(u"Artist %d", i % 5000), false);
        pFile->SetFieldValue(pAlbum, CWString::FormatNew(u"Album %d", i / 10), false);
        pFile->SetFieldValue(pName, CWString::FormatNew(u"Song %d", i), false);
        pFile->SetFieldValue(pType, CWString(u"Audio"), false);
    }
}

// The bench library of HALVORA_BENCH_RECORDS songs in a home of its own, and a top-level
// window for the view's windows; both go with it.
class CLibraryViewBenchHome {
public:
    explicit CLibraryViewBenchHome(const char* pszFolder) : m_home(pszFolder, true)
    {
        InstallFileListProgramServices();
        if (!LoadBenchAppLibrary(m_home))
            return;
        FillLibrary(*GetHVDB(), BenchRecordCount());
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = kLibraryViewBenchClass;
        RegisterClassW(&wc);
        m_hParent = CreateWindowExW(0, kLibraryViewBenchClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 800, nullptr,
                                    nullptr, nullptr, nullptr);
    }
    ~CLibraryViewBenchHome()
    {
        if (m_hParent) {
            DestroyWindow(m_hParent);
            PumpLibraryViewBench();
            UnregisterClassW(kLibraryViewBenchClass, nullptr);
        }
        g_pCore.Reset();
        ClosePreferencesKey();
    }
    CLibraryViewBenchHome(const CLibraryViewBenchHome&) = delete;
    CLibraryViewBenchHome& operator=(const CLibraryViewBenchHome&) = delete;

    // False, the benchmark skipped, when the library would not load.
    bool IsReady(benchmark::State& state) const
    {
        if (!m_hParent)
            state.SkipWithError("no library");
        return m_hParent != nullptr;
    }
    VXWndRef GetParent() const { return VXWndRef::FromHwnd(m_hParent); }

private:
    CBenchFolder m_home;
    HWND m_hParent = nullptr;
};

void BM_LibraryViewPaneClick(benchmark::State& state)
{
    CLibraryViewBenchHome home("halvora-libraryview");
    if (!home.IsReady(state))
        return;
    HVDB& library = *GetHVDB();
    CHVLibraryViewInfo place(library.GetBSDB()->GetMediaTypeSchemeID(true, MEDIA_TYPE_SCHEME_AUDIO));
    auto spPanes = MakeVXWnd<CPanesWnd>(&library, SPanesOptions{});
    VXWndPtr<VXWnd> spList = MakeViewList(home.GetParent(), &place);
    auto* pList = dynamic_cast<CFileViewListCtrl*>(spList.get());
    if (!pList || !spPanes->Create(&place, &place.GetBrowserPath(), true, home.GetParent())) {
        state.SkipWithError("no view");
        return;
    }
    ::SetWindowPos(spPanes->GetHwnd(), nullptr, 0, 0, 1280, 200, SWP_NOZORDER);
    ::SetWindowPos(pList->GetHwnd(), nullptr, 0, 200, 1280, 600, SWP_NOZORDER);
    spPanes->UpdatePanes(-1, false, false, false);
    pList->ReloadFiles();
    auto* pArtists = static_cast<CCategoryPaneWnd*>(spPanes->GetPane(0));
    int nClick = 0;
    for (auto _ : state) {
        // Alternate between two artists so that every click changes the selection.
        VXViewItem* pItem = pArtists->GetFirstItem();
        for (int i = 0; pItem && i < 1 + nClick % 2; ++i)
            pItem = pArtists->NextItem(pItem, 0, 0);
        ++nClick;
        pArtists->SelectItem(pItem, 0, 1, 0);
        pArtists->OnSelectionTimer();
        pList->ReloadFiles();
        benchmark::DoNotOptimize(pList->GetShownFiles().GetCount());
    }
    state.counters["files"] = BenchRecordCount();
    state.counters["shown"] = pList->GetShownFiles().GetCount();
    spPanes->Destroy();
    spList->Destroy();
}
BENCHMARK(BM_LibraryViewPaneClick)->Unit(benchmark::kMillisecond);

void BM_CategoryListFill(benchmark::State& state)
{
    CLibraryViewBenchHome home("halvora-categorylist");
    if (!home.IsReady(state))
        return;
    HVDB& library = *GetHVDB();
    CMediaInfoArray files(&library);
    CMediaInfoArray::FillFromFileMap(files, library.GetFileMap(), kSavedInLibrary);
    CBrowserCategory albums(&library, BROWSER_CATEGORY_FIELD, u"Album", CWString(), false, 3);
    CLibraryViewLayoutBase layout(nullptr, &library, home.GetParent());
    auto spList = MakeVXWnd<CCategoryStackList>(&library, nullptr, layout);
    // A list without its window lays no rows out: the fill is then the collection alone.
    if (state.range(1) != 0 && !spList->CreateList(home.GetParent())) {
        state.SkipWithError("no list");
        return;
    }
    spList->SetCategoryListMode(int(state.range(0)));
    for (auto _ : state) {
        spList->Fill(albums, files);
        benchmark::DoNotOptimize(spList->GetValues().GetCount());
    }
    state.counters["values"] = spList->GetValues().GetCount();
    spList->Destroy();
}
BENCHMARK(BM_CategoryListFill)
    ->ArgNames({"mode", "window"})
    ->ArgsProduct({{kListModeThumbnails, kListModeDetails}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

} // namespace
