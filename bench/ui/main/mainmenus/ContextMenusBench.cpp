// The column header's menu and the view-style menu of a file list showing 60 columns, each
// built as a right click builds it (the sort submenu opened too).
// Goals: under 10 ms each.

#include <benchmark/benchmark.h>

#include "app/core/HVCore.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "platform/controls/CommonControls.h"
#include "platform/window/Window.h"
#include "support/AppLibrarySupport.h"
#include "system/settings/Preferences.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListProgramServices.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/SkinWnd.h"
#include "ui/main/mainmenus/ViewMenuSections.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"

namespace {

// An upper limit: filling stops here or when the library's fields run out. The "columns" counter
// reports how many the list really has.
constexpr int kShownColumns = 60;

class CContextMenusBenchHost : public VXSkinWnd {};

// The application's core, a window and a details list of 60 field columns.
class CContextMenusBench {
public:
    // Each step needs the ones before it, and a failed one returns early with m_bReady still
    // false. The benchmarks then skip instead of touching a missing list or place.
    CContextMenusBench() : m_folder("halvora-context-menus-bench", true)
    {
        InstallFileListProgramServices();
        if (!LoadBenchAppLibrary(m_folder))
            return;
        RegisterStandardControls();
        CThreadNotificationWindow::EnsureCreated();
        if (!VXWnd::Create(&m_host, 0, u"Halvora Context Menus Bench", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                           nullptr, true, true, VXRect(0, 0, 1280, 800), VXWndRef()))
            return;
        HVDB* pLibrary = GetHVDB();
        m_spList = MakeVXWnd<CZNFileListCtrl>(pLibrary);
        if (!m_spList->Create(VXWndRef::FromWnd(&m_host), VXRect(0, 0, 1280, 800)))
            return;
        CFileColumnArray columns(pLibrary);
        const CFieldArray* pFields = pLibrary->GetFieldArray();
        // A field for which the factory gives no column is passed over and does not count towards
        // the 60, so the loop may look at more than 60 fields.
        for (int i = 0; i < pFields->GetCount() && columns.GetColumnCount() < kShownColumns; ++i)
            if (auto spColumn = pLibrary->GetColumnFactory()->CreateFieldColumn(pFields->GetAt(i)->m_strName))
                (void)columns.InsertColumn(-1, std::move(spColumn), false);
        m_spList->SetColumnSource(&columns);
        // No file is inserted between start and finish, so the list stays empty and the menus are
        // measured for their columns alone. Finishing is also where the details mode is set.
        m_spList->StartFileInsertion(true);
        m_spList->FinishFileInsertion(false, kFileListModeDetails, nullptr, nullptr, 0);
        m_spList->ResetColumns(true);
        m_spPlace = std::make_unique<CHVLibraryViewInfo>(
            pLibrary->GetBSDB()->GetMediaTypeSchemeID(true, MEDIA_TYPE_SCHEME_AUDIO));
        // Set only after every step has succeeded, so true guarantees that both the list and the
        // place exist.
        m_bReady = true;
    }
    // The order is explicit because the members would otherwise outlive this body: the place and
    // the list were made from the library and must go before the core, and the list before the
    // window that hosts it. After an early return the pointers are null and resetting them does
    // nothing.
    ~CContextMenusBench()
    {
        m_spPlace.reset();
        m_spList.reset();
        m_host.Destroy();
        g_pCore.Reset();
        ClosePreferencesKey();
    }
    bool IsReady() const { return m_bReady; }
    // Dereferences without a check, so call it only once IsReady() has returned true.
    CZNFileListCtrl& List() { return *m_spList; }
    CHVLibraryViewInfo* Place() { return m_spPlace.get(); }

private:
    // As the first member it is destroyed last, after the destructor's body has let go of the core
    // and the library kept in this folder.
    CBenchFolder m_folder;
    CContextMenusBenchHost m_host;
    VXWndPtr<CZNFileListCtrl> m_spList;
    std::unique_ptr<CHVLibraryViewInfo> m_spPlace;
    bool m_bReady = false;
};

// The setup runs once per call of this function and outside the loop, so only the menu is timed.
void BM_ColumnMenuOf60Columns(benchmark::State& state)
{
    CContextMenusBench bench;
    if (!bench.IsReady()) {
        state.SkipWithError("no list");
        return;
    }
    for (auto _ : state) {
        // A new menu per iteration, as each right click gets one. It goes out of scope inside the
        // loop, so its destruction is part of the time.
        CHVMenu menu(1, 1, VXWndRef());
        (void)menu.AddSection(CWString(), std::make_unique<CColumnsMenuSection>(&bench.List(), 3));
        benchmark::DoNotOptimize(menu.GetRootPopup()->GetCount());
    }
    state.counters["columns"] = bench.List().GetFileColumnCount();
}
BENCHMARK(BM_ColumnMenuOf60Columns)->Unit(benchmark::kMillisecond);

// Same setup as the column menu, but here the section is given the list's window handle and the
// place rather than the list itself.
void BM_ViewStyleMenuOf60Columns(benchmark::State& state)
{
    CContextMenusBench bench;
    if (!bench.IsReady()) {
        state.SkipWithError("no list");
        return;
    }
    for (auto _ : state) {
        CHVMenu menu(1, 1, VXWndRef());
        (void)menu.AddSection(CWString(), std::make_unique<CViewStyleMenuSection>(
                                              VXWndRef::FromHwnd(bench.List().GetHwnd()), bench.Place()));
        // The sort submenu fills when it opens.
        VXMenuLevel* pRoot = menu.GetRootPopup();
        // Fills every submenu found directly under the root, not the sort submenu alone, so the
        // time covers them all. Submenus nested deeper are not opened here.
        for (int i = 0; i < pRoot->GetCount(); ++i)
            if (pRoot->GetItem(i)->submenu)
                pRoot->GetItem(i)->submenu->Populate();
        benchmark::DoNotOptimize(pRoot->GetCount());
    }
    // Read from the list rather than from the constant, so a run with fewer columns than intended
    // shows up in the results.
    state.counters["columns"] = bench.List().GetFileColumnCount();
}
BENCHMARK(BM_ViewStyleMenuOf60Columns)->Unit(benchmark::kMillisecond);

} // namespace
