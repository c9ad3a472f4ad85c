// Navigation tree population: a re-populate (rebuild keeping expansions) of a library with 200
// view schemes at the top and 5,000 playlists in 50 groups, with the playlists item and every
// group open, so every playlist gets its item. A bare Populate of the collapsed tree is measured
// beside it.
// Goal: under 50 ms a re-populate.

#include <benchmark/benchmark.h>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/BrowserScheme.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/AppLibrarySupport.h"
#include "system/settings/Preferences.h"
#include "ui/main/tree/NavigationTreeWnd.h"
#include "ui/main/tree/TreeHandler.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"

namespace {

// Builds a navigation tree over a generated library and times filling it in two states. The
// fixture loads the library, registers the view kinds and tree handlers, adds schemes and
// playlists, and then opens a parent window; MakeTree puts a tree in that window, with the
// playlists opened or left closed. Both benchmarks ask IsLoaded before MakeTree, because the tree
// needs the library as well as the window. Teardown runs the other way, from the tree to the
// registrations, the core and the settings.
constexpr int kSchemes = 200;
constexpr int kGroups = 50;
constexpr int kPlaylistsPerGroup = 100;
constexpr const char16_t* kTreeBenchClass = u"Halvora Tree Bench";

// A playlist place by id, named from the playlists database.
class CBenchPlaylistPlace : public CHVViewInfo {
public:
    // Id 0 stands for the Playlists item itself; other ids are looked up in the playlists database
    // when the name is asked for.
    explicit CBenchPlaylistPlace(int nID) : CHVViewInfo(eViewKindPlaylist), m_nID(nID) {}
    CWString GetDisplayName() const override
    {
        return m_nID == 0 ? CWString(u"Playlists") : GetHVDB()->GetPLDB()->GetPlaylistName(m_nID);
    }
    const int m_nID;
};

class CTreeBenchLibrary {
public:
    CTreeBenchLibrary() : m_folder("halvora-tree-bench", true)
    {
        // The result is kept rather than acted on at once: the registrations below are made even
        // after a failed load, and the destructor undoes them in either case.
        m_bLoaded = LoadBenchAppLibrary(m_folder);
        InstallLibraryViewInfo();
        InstallTreeHandlers();
        // The pair works in both directions: the first function makes a place from an id, the
        // second gets the id back. A view info of another class yields 0.
        SetTreePlaylistKind({[](int nID) { return std::make_unique<CBenchPlaylistPlace>(nID); },
                             [](const CHVViewInfo& viewInfo) {
                                 const auto* pPlace = dynamic_cast<const CBenchPlaylistPlace*>(&viewInfo);
                                 return pPlace ? pPlace->m_nID : 0;
                             }});
        // Leaves the parent window null, so IsLoaded is false and the benchmarks skip.
        if (!m_bLoaded)
            return;
        HVDB* pDatabase = GetHVDB();
        CBrowserDB& schemes = *pDatabase->GetBSDB();
        const int nFirst = schemes.GetFirstScheme()->GetID();
        for (int i = 0; i < kSchemes; ++i) {
            auto spScheme = MakeRef<CBrowserScheme>(pDatabase);
            spScheme->SetName(CWString::FormatNew(u"Scheme %03d", i));
            spScheme->GetCategories().Add(
                new CBrowserCategory(pDatabase, BROWSER_CATEGORY_FIELD, u"Artist", CWString(), false, 3));
            // Each scheme is added with the id of the library's first scheme, read once before the
            // loop.
            schemes.AddScheme(nFirst, spScheme);
        }
        CPlaylistsExDB& playlists = *pDatabase->GetPLDB();
        // The backslash in the path separates group from list, so g = 7 and p = 42 give "Group
        // 07\List 042". The loops make 50 x 100 = 5,000 playlists.
        for (int g = 0; g < kGroups; ++g)
            for (int p = 0; p < kPlaylistsPerGroup; ++p)
                playlists.CreatePlaylistByPath(CWString::FormatNew(u"Group %02d\\List %03d", g, p), 0, 0, true, false,
                                               nullptr, 0, false);
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = kTreeBenchClass;
        RegisterClassW(&wc);
        m_hParent = CreateWindowExW(0, kTreeBenchClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 800, nullptr, nullptr,
                                    nullptr, nullptr);
    }
    ~CTreeBenchLibrary()
    {
        // The tree is destroyed while its parent window and the core still exist.
        m_spTree.reset();
        DestroyWindow(m_hParent);
        UnregisterClassW(kTreeBenchClass, nullptr);
        SetTreePlaylistKind({});
        ResetViewInfoKinds();
        g_pCore.Reset();
        ResetFactoryMakers();
        ClosePreferencesKey();
    }
    // The fixture keeps ownership of the tree; the returned pointer is valid until the next
    // MakeTree or the fixture's end. Null means the window could not be created.
    CNavigationTreeWnd* MakeTree(bool bOpenPlaylists)
    {
        m_spTree = MakeVXWnd<CNavigationTreeWnd>();
        m_spTree->SetHandler(std::make_unique<CHVTreeHandler>(m_spTree.get(), u"Navigation"));
        if (!m_spTree->CreateTree(VXWndRef::FromHwnd(m_hParent)))
            return nullptr;
        if (bOpenPlaylists) {
            VXViewItem* pPlaylists = m_spTree->FindChildByText(m_spTree->GetRoot(), u"Playlists");
            m_spTree->ExpandItem(pPlaylists, 1, 0);
            // The groups are reached as children of the playlists item, so that item is opened
            // first. The loop does nothing if it was not found.
            for (int i = 0; pPlaylists && i < pPlaylists->GetChildCount(); ++i)
                m_spTree->ExpandItem(pPlaylists->GetChild(i), 1, 0);
        }
        return m_spTree.get();
    }
    bool IsLoaded() const { return m_bLoaded && m_hParent; }

private:
    CBenchFolder m_folder;
    bool m_bLoaded = false;
    HWND m_hParent = nullptr;
    VXWndPtr<CNavigationTreeWnd> m_spTree;
};

void BM_TreeRepopulateWith200SchemesAnd5000OpenPlaylists(benchmark::State& state)
{
    CTreeBenchLibrary library;
    CNavigationTreeWnd* pTree = library.IsLoaded() ? library.MakeTree(true) : nullptr;
    if (!pTree) {
        state.SkipWithError("no library or tree");
        return;
    }
    for (auto _ : state)
        pTree->Repopulate();
    // Reported so that a run can be checked: with all groups open, the count should cover the
    // 5,000 playlists.
    state.counters["items"] = pTree->GetItemCount();
}
BENCHMARK(BM_TreeRepopulateWith200SchemesAnd5000OpenPlaylists)->Unit(benchmark::kMillisecond);

void BM_TreePopulateCollapsed(benchmark::State& state)
{
    CTreeBenchLibrary library;
    CNavigationTreeWnd* pTree = library.IsLoaded() ? library.MakeTree(false) : nullptr;
    if (!pTree) {
        state.SkipWithError("no library or tree");
        return;
    }
    for (auto _ : state) {
        // Clearing the tree is inside the timed loop, so the figure is for delete and populate
        // together.
        pTree->DeleteAllItems();
        pTree->Populate();
    }
    state.counters["items"] = pTree->GetItemCount();
}
BENCHMARK(BM_TreePopulateCollapsed)->Unit(benchmark::kMillisecond);

} // namespace
