// The filter panes over a library of 50,000 artists (two songs each, 20 genres, albums of ten
// songs): filling the Artist/Album/Genre chain of panes, once with nothing selected and once
// keeping 10,000 selected artists; and one keystroke of a pane's search box over 50,000
// values. Goals: the fill under 100 ms, with the kept selection under 150 ms, a keystroke
// under 16 ms. HALVORA_BENCH_RECORDS sets the number of songs (100,000 by default).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/BenchSupport.h"
#include "ui/main/panes/CategoryPaneWnd.h"
#include "ui/main/panes/PaneSearchEdit.h"
#include "ui/main/panes/PanesWnd.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

// Times how long a chain of filter panes takes to refill from a large generated library, and how
// long one pane takes to apply new search text. The library, its browsing scheme and a parent
// window are built once, on first use, and shared by the benchmarks. Each run makes its own panes
// window over them, fills it before the timed loop and destroys it at the end, so building and
// first filling stay out of the times.
constexpr const char16_t* kPanesBenchClass = u"Halvora Panes Bench";
constexpr int kArtists = 50000;
constexpr int kKeptArtists = 10000;

// Dispatches what is already queued and returns when the queue is empty, without waiting for more.
void PumpPanesBench()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// A place whose view state is dropped.
class CPanesBenchPlace : public CHVViewInfo {
public:
    CPanesBenchPlace() : CHVViewInfo(eViewKindSearch) {}
    int SetViewState(const CWString&, const CWString&, const CWString&) override { return 1; }
};

class CPanesBenchLibrary {
    // Declared first and so destroyed last: the library's path lies in this folder.
    CBenchFolder m_home{"halvora-panes-bench", true};

public:
    explicit CPanesBenchLibrary(int nSongs)
    {
        m_spLibrary = std::make_unique<HVDB>(u"Bench", CWString::FromUtf8(m_home.GetPath().string() + "/"));
        // There is no benchmark state here to report through, so a failed load ends the program
        // instead of timing an empty library.
        if (!m_spLibrary->Load())
            std::abort();
        CFieldArray* pFields = m_spLibrary->GetFieldArray();
        CLibraryField* pArtist = pFields->FindField(u"Artist");
        CLibraryField* pAlbum = pFields->FindField(u"Album");
        CLibraryField* pGenre = pFields->FindField(u"Genre");
        CLibraryField* pName = pFields->FindField(u"Name");
        {
            // One lock covers the whole batch of records, and the block releases it before the
            // scheme is added.
            CScopedLock lock(m_spLibrary->GetLock());
            CMediaFileMap* pMap = m_spLibrary->GetFileMap();
            for (int i = 0; i < nSongs; ++i) {
                CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
                // With 100,000 songs, songs 7 and 50,007 both get Artist 7. They also share Genre
                // 7, since 50,000 is a multiple of 20, but fall in albums 0 and 5000. An album is
                // ten consecutive songs, so it holds ten different artists.
                pFile->SetFieldValue(pArtist, CWString::FormatNew(u"Artist %d", i % kArtists), false);
                pFile->SetFieldValue(pAlbum, CWString::FormatNew(u"Album %d", i / 10), false);
                pFile->SetFieldValue(pGenre, CWString::FormatNew(u"Genre %d", i % 20), false);
                pFile->SetFieldValue(pName, CWString::FormatNew(u"Song %d", i), false);
            }
        }
        CBrowserDB* pBSDB = m_spLibrary->GetBSDB();
        CRefPtr<CBrowserScheme> spScheme = MakeRef<CBrowserScheme>(m_spLibrary.get());
        // Artist has to stay first, because the benchmarks take pane 0 as the artist pane.
        for (const char16_t* pszField : {u"Artist", u"Album", u"Genre"})
            spScheme->GetCategories().Add(
                new CBrowserCategory(m_spLibrary.get(), BROWSER_CATEGORY_FIELD, pszField, CWString(), false, 3));
        spScheme->GetProperties().SetInt(kSchemeBidirectionalFiltering, 0);
        m_nSchemeID = pBSDB->AddScheme(pBSDB->GetFirstScheme()->GetID(), spScheme);

        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = kPanesBenchClass;
        RegisterClassW(&wc);
        m_hParent = CreateWindowExW(0, kPanesBenchClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 400, nullptr, nullptr,
                                    nullptr, nullptr);
    }
    ~CPanesBenchLibrary()
    {
        // The window goes before its class, which cannot be unregistered while a window of it
        // exists. Messages left in the queue are dispatched while the library is still there.
        DestroyWindow(m_hParent);
        PumpPanesBench();
        UnregisterClassW(kPanesBenchClass, nullptr);
        m_spLibrary.reset();
    }

    // A panes window over the chain, filled once.
    VXWndPtr<CPanesWnd> MakePanes()
    {
        auto spPanes = MakeVXWnd<CPanesWnd>(m_spLibrary.get(), SPanesOptions{});
        CBrowserPath path(m_spLibrary.get(), m_nSchemeID, 0);
        if (!spPanes->Create(&m_place, &path, true, VXWndRef::FromHwnd(m_hParent)))
            std::abort();
        ::SetWindowPos(spPanes->GetHwnd(), nullptr, 0, 0, 1280, 300, SWP_NOZORDER);
        spPanes->UpdatePanes(-1, false, false, false);
        return spPanes;
    }

private:
    std::unique_ptr<HVDB> m_spLibrary;
    int m_nSchemeID = 0;
    HWND m_hParent = nullptr;
    CPanesBenchPlace m_place;
};

CPanesBenchLibrary& BenchLibrary()
{
    // Google Benchmark may call a benchmark function several times to settle its iteration count;
    // none of those calls rebuilds the records.
    static CPanesBenchLibrary s_library(BenchRecordCount());
    return s_library;
}

void RunChainFill(benchmark::State& state, int nKept)
{
    VXWndPtr<CPanesWnd> spPanes = BenchLibrary().MakePanes();
    auto* pArtists = static_cast<CCategoryPaneWnd*>(spPanes->GetPane(0));
    if (nKept > 0) {
        VXItemList items;
        // Takes the first nKept ordinary values in list order, passing over special items, or
        // fewer if the list ends sooner.
        for (VXViewItem* pItem = pArtists->GetFirstItem(); pItem && int(items.size()) < nKept;
             pItem = pArtists->NextItem(pItem, 0, 0))
            if (!CCategoryPaneItem::ValueOf(pItem)->IsSpecial())
                items.push_back(pItem);
        pArtists->SetSelection(items, 0, 1, 0, 0);
        // Called directly, since no message loop runs here to deliver a timer.
        pArtists->OnSelectionTimer();
    }
    for (auto _ : state) {
        spPanes->UpdatePanes(-1, true, false, false);
        benchmark::DoNotOptimize(pArtists->GetItemCount());
    }
    VXItemList selected;
    // Read after the timed fills, so the "kept" counter shows how much of the selection survived
    // them.
    pArtists->GetSelectedItems(selected);
    state.counters["artists"] = double(pArtists->GetItemCount());
    state.counters["kept"] = double(selected.size());
    spPanes->Destroy();
}

void BM_PaneFillOfTheChain(benchmark::State& state)
{
    RunChainFill(state, 0);
}
BENCHMARK(BM_PaneFillOfTheChain)->Unit(benchmark::kMillisecond);

void BM_PaneFillKeepingTenThousandArtists(benchmark::State& state)
{
    RunChainFill(state, kKeptArtists);
}
BENCHMARK(BM_PaneFillKeepingTenThousandArtists)->Unit(benchmark::kMillisecond);

void BM_PaneSearchKeystroke(benchmark::State& state)
{
    VXWndPtr<CPanesWnd> spPanes = BenchLibrary().MakePanes();
    auto* pArtists = static_cast<CCategoryPaneWnd*>(spPanes->GetPane(0));
    // Neighbouring texts differ, also where the last wraps to the first, so each pass changes the
    // filter: it narrows from "artist 1" to "artist 12", widens at "a" and narrows again.
    const CWString astrTexts[] = {u"artist 1", u"artist 12", u"a", u"artist 123"};
    size_t nText = 0;
    for (auto _ : state) {
        pArtists->OnSearchTextChanged(astrTexts[nText++ % std::size(astrTexts)]);
        benchmark::DoNotOptimize(pArtists->GetHiddenCount());
    }
    state.counters["items"] = double(pArtists->GetItemCount());
    spPanes->Destroy();
}
BENCHMARK(BM_PaneSearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
