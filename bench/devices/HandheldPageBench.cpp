// The Handheld options page switching between two folder devices while its sync tree holds
// 200 playlists: the shown device's rows and tree stored, the other's read and its rows built
// again, against building the rows once in the same run. Goal: a switch under 16 ms.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "devices/engine/HHDeviceMap.h"
#include "devices/options/HandheldOptionsPage.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/controls/CommonControls.h"
#include "platform/window/UiThread.h"
#include "support/HandheldBenchSupport.h"
#include "system/settings/Preferences.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "ui/framework/SkinWnd.h"

namespace {

// Times changing the device shown on an options page against rebuilding that page's rows alone.
// Both benchmarks use one static fixture, which starts the core, fills the playlists, connects two
// folder devices and then opens the page inside a host window. Any step that fails clears a ready
// flag, and each benchmark tests it before touching the page.
constexpr int kPlaylists = 200;

class CHandheldBenchHost : public VXSkinWnd {};

class CHandheldPageBench {
public:
    // The order matters: the core supplies the playlist database, and the host window must exist
    // before the page is created as its child.
    CHandheldPageBench()
    {
        m_bReady = StartBenchCoreWithHandheldEngine(m_home);
        CPlaylistsExDB* pPlaylists = GetHVDB()->GetPLDB();
        // Twenty lists share a group, so number 45 becomes "Group 2\List 45" and the 200 lists
        // fill ten groups.
        for (int i = 0; i < kPlaylists; ++i)
            (void)pPlaylists->CreatePlaylistByPath(CWString::FormatNew(u"Group %d\\List %d", i / 20, i),
                                                   PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
        for (int i = 0; i < 2; ++i) {
            m_apDevices[i] = MakeBenchFolderDevice(m_home, "device" + std::to_string(i));
            // The pointer is tested before it is used, and a failure with the first device is kept
            // through the second.
            m_bReady = m_bReady && m_apDevices[i] && m_apDevices[i]->IsInitialized();
        }
        m_bReady = m_bReady &&
                   VXWnd::Create(&m_host, 0, u"Halvora Handheld Bench", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                 nullptr, true, true, VXRect(0, 0, 800, 600), VXWndRef());
        m_spPage = MakeVXWnd<CPropertiesHandheldDlg>(CWString());
        m_bReady = m_bReady && m_spPage->CreatePage(VXWndRef::FromWnd(&m_host));
    }
    ~CHandheldPageBench()
    {
        // Torn down in reverse: the page before its host window, and both before the core they run
        // on.
        m_spPage.reset();
        m_host.Destroy();
        EndBenchCoreWithHandheldEngine();
    }
    bool IsReady() const { return m_bReady; }
    CPropertiesHandheldDlg& Page() { return *m_spPage; }
    CHHManager* Device(int i) const { return m_apDevices[i]; }

private:
    // As the first member it is destroyed last, after the destructor body has ended the core.
    CBenchFolder m_home{"halvora-handheld-bench"};
    CHandheldBenchHost m_host;
    CHHManager* m_apDevices[2] = {nullptr, nullptr};
    VXWndPtr<CPropertiesHandheldDlg> m_spPage;
    bool m_bReady = false;
};

CHandheldPageBench& Bench()
{
    static CHandheldPageBench s_bench;
    return s_bench;
}

void BM_HandheldDeviceSwitch(benchmark::State& state)
{
    if (!Bench().IsReady()) {
        state.SkipWithError("the page or its devices could not be made");
        return;
    }
    int i = 0;
    // The index runs 1, 0, 1, 0, so no two iterations in a row select the same device.
    for (auto _ : state)
        Bench().Page().SelectDevice(Bench().Device(++i % 2));
    // Page rows and tree items added together, read after the last switch, show how much a switch
    // had to build.
    state.counters["rows"] = static_cast<double>(Bench().Page().GetRows().GetItemCount()) +
                             static_cast<double>(Bench().Page().GetSyncTree().GetItemCount());
}
BENCHMARK(BM_HandheldDeviceSwitch)->Unit(benchmark::kMillisecond);

void BM_HandheldRowsOnce(benchmark::State& state)
{
    if (!Bench().IsReady()) {
        state.SkipWithError("the page or its devices could not be made");
        return;
    }
    for (auto _ : state)
        Bench().Page().BuildDeviceRows();
}
BENCHMARK(BM_HandheldRowsOnce)->Unit(benchmark::kMillisecond);

} // namespace
