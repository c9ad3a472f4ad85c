// View tabs over a library of many files (HALVORA_BENCH_RECORDS, 100,000 by default): switching
// between two tabs that each show the whole library in a file view, up to the painted list;
// and making the main UI window with 20 stored tabs, as the program restores them at start-up.
// Goals: a switch under 50 ms; the 20 tabs under 100 ms.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/frame/FrameServices.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/BenchSupport.h"
#include "system/commands/HVCommand.h"
#include "system/settings/Preferences.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/ViewTabs.h"
#include "ui/main/views/FileView.h"
#include "ui/main/views/ViewTab.h"

namespace {

// Measures two costs of view tabs over a large library: changing the active tab and creating the
// main UI window with a stored set of tabs. The fixture sets up the core, fills the library,
// installs the views and the window maker, and opens a frame; the main UI window is made
// separately, so that one benchmark can create it once and the other can do so in each pass. Both
// force a full repaint within the timed part. The tabs belong to the UI core rather than to the
// window, so destroying the window is followed by clearing them.
constexpr const char16_t* kViewTabsBenchClass = u"Halvora View Tabs Bench";

// The frame runs the command records, as the program's frame does.
LRESULT ViewTabsBenchFrameProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Lets commands sent to the frame as messages run; the default procedure would drop them.
    if (nMessage == WM_HVCOMMAND_RECORD)
        return RunHVCommandRecord(wParam, lParam);
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

void PumpViewTabsBench()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// A core with a library of the bench's size, a router, a UI core and a frame for the main UI
// window, the views installed as the program installs them.
class CViewTabsBenchProgram {
    CBenchFolder m_home{"halvora-viewtabs-bench", true};

public:
    explicit CViewTabsBenchProgram(int nFiles)
    {
        g_pCore.Reset(new CHVCore);
        g_pCore->CreateDB();
        g_pCore->CreateUI();
        g_pCore->CreateRouter();
        OpenPreferencesKey();
        const std::string strFolder = m_home.GetPath().string() + "/library/";
        GetDBCore()->LoadLibrary(u"Bench", CWString::FromUtf8(strFolder), false, 0);
        HVDB* pLibrary = GetHVDB();
        CLibraryField* pName = pLibrary->GetFieldArray()->FindField(u"Name");
        CLibraryField* pArtist = pLibrary->GetFieldArray()->FindField(u"Artist");
        {
            // The lock covers just the filling of the library and is released before windows are
            // made.
            CScopedLock lock(pLibrary->GetLock());
            CMediaFileMap* pMap = pLibrary->GetFileMap();
            for (int i = 0; i < nFiles; ++i) {
                CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
                pFile->SetFieldValue(pName, CWString::FormatNew(u"Song %d", i), false);
                // The remainder limits the library to 500 artists: file 1203 gets "Artist 203".
                pFile->SetFieldValue(pArtist, CWString::FormatNew(u"Artist %d", i % 500), false);
            }
        }
        // Both installs come before CreateMainUI, which gets its window from the frame services.
        InstallViewTabs();
        InstallMainUIWindowMaker();
        WNDCLASSW wc{};
        wc.lpfnWndProc = ViewTabsBenchFrameProc;
        wc.lpszClassName = kViewTabsBenchClass;
        RegisterClassW(&wc);
        m_hFrame = CreateWindowExW(0, kViewTabsBenchClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 800, nullptr,
                                   nullptr, nullptr, nullptr);
        SetCommandFrameWindow(m_hFrame);
    }
    ~CViewTabsBenchProgram()
    {
        // The main UI goes first, while its frame, the services and the UI core are still
        // available. The core is reset before the settings it may use are closed.
        DestroyMainUI();
        SetCommandFrameWindow(nullptr);
        DestroyWindow(m_hFrame);
        PumpViewTabsBench();
        UnregisterClassW(kViewTabsBenchClass, nullptr);
        SetMainFrameServices(nullptr);
        g_pCore.Reset();
        ClosePreferencesKey();
    }
    // Returns null on failure. The handle is remembered so that DestroyMainUI can find the window;
    // call that first before making another, or the earlier handle is overwritten.
    HWND CreateMainUI()
    {
        m_hMainUI = GetMainFrameServices().CreateMainUIWindow(m_hFrame);
        return m_hMainUI;
    }
    void DestroyMainUI()
    {
        // IsWindow covers a window that was already destroyed by other means, for instance along
        // with its parent. With no window at all, the rest of the method still pumps messages and
        // clears the tabs, so it can be called before the first CreateMainUI and more than once.
        if (m_hMainUI && IsWindow(m_hMainUI))
            DestroyWindow(m_hMainUI);
        m_hMainUI = nullptr;
        PumpViewTabsBench();
        // Without this, tabs of the old window would still be in the UI core when the next one is
        // made.
        if (CHVUICore* pUICore = GetUICore())
            CHVViewTabs(*pUICore).ClearViewTabs();
    }
    HWND GetMainUI() const { return m_hMainUI; }

private:
    HWND m_hFrame = nullptr;
    HWND m_hMainUI = nullptr;
};

void BM_SwitchBetweenTwoTabsOfTheWholeLibrary(benchmark::State& state)
{
    CViewTabsBenchProgram program(BenchRecordCount());
    if (!program.CreateMainUI()) {
        state.SkipWithError("no main UI window");
        return;
    }
    CHVViewTabs tabs(*GetUICore());
    // The tab that came with the new window is the first of the pair; the second is added beside
    // it.
    const int nFirst = GetUICore()->GetActiveViewTabId();
    // A negative id means that no tab was added.
    const int nSecond = tabs.AddViewTab(0, true, false);
    if (nSecond < 0) {
        state.SkipWithError("no second tab");
        return;
    }
    bool bFirst = true;
    for (auto _ : state) {
        tabs.SetActiveViewTab(bFirst ? nFirst : nSecond, false);
        bFirst = !bFirst;
        // Painting at once makes the pass include drawing the newly shown list, not just the
        // switch.
        RedrawWindow(program.GetMainUI(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    // What the second tab's list shows: the whole library.
    const CHVViewTabView& view = CHVViewTabView::Of(*GetUICore()->FindViewTab(nSecond));
    // Goes from the tab to its window, then to the window object, and by cast to the file view and
    // its list. If a cast fails the pointer is null and the counter shows 0, a sign that the tab
    // did not show a file view.
    const auto* pView = dynamic_cast<CFileView*>(VXWndRef::FromHwnd(view.GetViewWindow()).GetRegisteredWnd());
    const auto* pList = pView ? dynamic_cast<CFileViewListCtrl*>(pView->GetChild()) : nullptr;
    state.counters["files"] = pList ? pList->GetShownFiles().GetCount() : 0;
}
BENCHMARK(BM_SwitchBetweenTwoTabsOfTheWholeLibrary)->Unit(benchmark::kMillisecond);

void BM_RestoreTwentyTabs(benchmark::State& state)
{
    CViewTabsBenchProgram program(BenchRecordCount());
    std::vector<int> anIds;
    // Joined below as "1;2;3" and so on up to 20, with tab 20 stored as the active one.
    for (int i = 1; i <= 20; ++i)
        anIds.push_back(i);
    for (auto _ : state) {
        // Taking down the previous window and writing the settings are kept out of the measured
        // time.
        state.PauseTiming();
        program.DestroyMainUI();
        // Written after the teardown and again in each pass, so every window starts from the same
        // stored tabs whatever the previous one left in the settings.
        g_PreferencesKey.WriteString(u"Split View - Split Tabs 0", JoinIntegers(anIds, u";"));
        g_PreferencesKey.WriteInt(u"Split View - Active View", 20);
        state.ResumeTiming();
        const HWND hMainUI = program.CreateMainUI();
        RedrawWindow(hMainUI, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        benchmark::DoNotOptimize(hMainUI);
    }
    // Read while the last window still exists; 20 shows that the whole stored set was restored.
    state.counters["tabs"] = static_cast<double>(GetUICore()->GetViewTabs().size());
}
// The count is fixed at five passes instead of being chosen by the library from the measured time,
// which would leave out the costly paused part.
BENCHMARK(BM_RestoreTwentyTabs)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
