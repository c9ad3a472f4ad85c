// Playing Now of 10,000 entries shown in its view: a drag inside the list that moves ten
// selected rows to another place, written back to the zone at once, with the list's repaint.
// Goal: under 50 ms a drag.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "core/ScopedLock.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/fields/FieldArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "support/BenchSupport.h"
#include "system/commands/HVCommand.h"
#include "system/settings/Preferences.h"
#include "ui/framework/speciallists/PlaylistFileListCtrl.h"
#include "ui/main/views/PlayingNowViewInfo.h"
#include "ui/main/views/PlaylistViews.h"

namespace {

// Drags a small block of rows back and forth in a long Playing Now list and times each move up to
// the finished repaint. The fixture brings up a core, a library, one zone and a frame window, and
// fills the zone's list; the view is then made on that frame and loads the zone. Window messages
// carry part of the work, so the queue is emptied after loading, after each drop and during
// teardown. The view must be gone before the fixture, whose destructor takes down the frame and
// the core.
constexpr int kEntries = 10000;
constexpr int kDragged = 10;
constexpr const char16_t* kDragBenchClass = u"Halvora Playing Now Drag Bench";

LRESULT DragBenchFrameProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Command records arrive at the frame as window messages and are run here; without this branch
    // they would fall through to the default procedure and be lost.
    if (nMessage == WM_HVCOMMAND_RECORD)
        return RunHVCommandRecord(wParam, lParam);
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

void PumpDragBench()
{
    MSG msg;
    // PeekMessageW does not wait, so the loop ends as soon as the queue is empty.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// A core whose library holds the entries, one player zone playing them, and a frame window.
class CDragBenchProgram {
    CBenchFolder m_home{"halvora-playingnow-bench", true};

public:
    CDragBenchProgram()
    {
        AttachUiThread();
        OpenPreferencesKey();
        g_pCore.Reset(new CHVCore);
        g_pCore->CreateDB();
        g_pCore->CreateRouter();
        const std::string strFolder = m_home.GetPath().string() + "/library/";
        GetDBCore()->LoadLibrary(u"Bench", CWString::FromUtf8(strFolder), false, 0);
        g_pCore->CreatePlayer();
        // Written before CreateZones, so that the zone count is in the settings when the zones are
        // made.
        g_PreferencesKey.WriteInt(kZoneCountSetting, 1);
        GetPlayerCore()->CreateZones();
        HVDB* pLibrary = GetHVDB();
        CLibraryField* pName = pLibrary->GetFieldArray()->FindField(u"Name");
        CMediaInfoArray files(pLibrary);
        {
            // The inner block releases the library lock before the list is handed to the zone.
            CScopedLock lock(pLibrary->GetLock());
            for (int i = 0; i < kEntries; ++i) {
                CMediaFile* pFile = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
                pFile->SetFieldValue(pName, CWString::FormatNew(u"Song %d", i), false);
                files.Append(pFile->GetKey());
            }
        }
        files.Renumber();
        pLibrary->GetCPLDB(0)->SetFiles(files);
        WNDCLASSW wc{};
        wc.lpfnWndProc = DragBenchFrameProc;
        wc.lpszClassName = kDragBenchClass;
        RegisterClassW(&wc);
        m_hFrame = CreateWindowExW(0, kDragBenchClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 800, nullptr, nullptr,
                                   nullptr, nullptr);
        SetCommandFrameWindow(m_hFrame);
    }
    ~CDragBenchProgram()
    {
        // The commands lose their target before the window is destroyed; the pump that follows
        // dispatches what is still queued while the core exists.
        SetCommandFrameWindow(nullptr);
        DestroyWindow(m_hFrame);
        PumpDragBench();
        UnregisterClassW(kDragBenchClass, nullptr);
        g_pCore.Reset();
        ClosePreferencesKey();
        DetachUiThread();
    }
    HWND GetFrame() const { return m_hFrame; }

private:
    HWND m_hFrame = nullptr;
};

void BM_DragTenRowsInPlayingNowOfTenThousand(benchmark::State& state)
{
    CDragBenchProgram program;
    CHVPlayingNowViewInfo playingNow;
    auto spView = std::make_unique<CPlayingNowView>();
    if (!spView->Create(VXWndRef::FromHwnd(program.GetFrame()), &playingNow, 0)) {
        state.SkipWithError("no Playing Now view");
        return;
    }
    SetWindowPos(spView->GetHwnd(), nullptr, 0, 0, 1280, 800, SWP_NOZORDER | SWP_SHOWWINDOW);
    auto* pList = dynamic_cast<CZNPlaylistFileListCtrl*>(spView->GetList());
    CListOptions options = pList->GetListOptions();
    // With this option set before LoadFiles, the list is meant to be complete when the count is
    // checked below.
    options.m_bWaitForLoader = true;
    pList->SetListOptions(options);
    pList->LoadFiles(0);
    PumpDragBench();
    // A short or empty list would make the drag look cheap, so the run is skipped instead of
    // measured.
    if (pList->GetShownFiles().GetCount() != kEntries) {
        state.SkipWithError("the list did not load the zone");
        return;
    }
    std::vector<int> anRows;
    bool bForward = true;
    for (auto _ : state) {
        // Ten rows from near the top go near the end, then back.
        const int nFirst = bForward ? 100 : kEntries - 1000;
        // The selection is rebuilt for each pass: rows 100 to 109 going forward, rows 9000 to 9009
        // coming back.
        anRows.clear();
        for (int i = 0; i < kDragged; ++i)
            anRows.push_back(nFirst + i);
        pList->SelectIndexes(anRows, false);
        // The dragged files are taken by key from the rows as shown now, since the previous pass
        // changed the order.
        CMediaInfoArray dragged(GetHVDB());
        for (int nRow : anRows)
            dragged.Append(pList->GetShownFiles().GetKeyAt(nRow));
        // Forward, the drop is before row 9010. Taking ten rows out above that point shifts it to
        // 9000, which is where the next pass picks them up. Backward, they go in at 100 again, so
        // two passes restore the order.
        pList->DropFilesAt(dragged, true, true, bForward ? kEntries - 990 : 100, false);
        PumpDragBench();
        // RDW_UPDATENOW paints before the call returns, which puts the repaint inside the measured
        // time.
        RedrawWindow(spView->GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        bForward = !bForward;
    }
    // Read from the zone's own list, not the view; a move should leave it at 10,000.
    state.counters["entries"] = GetHVDB()->GetCPLDB(0)->GetList().GetCount();
    // The view is destroyed by hand so that its remaining messages can be pumped while the frame
    // and core are still there.
    spView.reset();
    PumpDragBench();
}
BENCHMARK(BM_DragTenRowsInPlayingNowOfTenThousand)->Unit(benchmark::kMillisecond);

} // namespace
