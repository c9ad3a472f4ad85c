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
#include "support/BenchSupport.h"
#include "system/settings/Preferences.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "ui/framework/SkinWnd.h"

namespace {

constexpr int kPlaylists = 200;

class CHandheldBenchHost : public VXSkinWnd {};

class CHandheldPageBench {
public:
    CHandheldPageBench()
    {
        AttachUiThread();
        (void)OpenPreferencesKey();
        RegisterStandardControls();
        (void)CThreadNotificationWindow::EnsureCreated();
        RegisterOwnDevicePlugins();
        CHVToolsCore::SetToolCreator(EHVTool::HandheldEngine,
                                     [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CHHDeviceMap(); });
        g_pCore.Reset(new CHVCore);
        (void)g_pCore->CreateRouter();
        (void)g_pCore->CreateTools();
        (void)g_pCore->CreateDB();
        const std::filesystem::path library = m_home.GetPath() / "Library";
        std::filesystem::create_directories(library);
        (void)g_pCore->GetDBCore()->LoadLibrary(u"Main", CWString::FromUtf8(library.string() + "/"), false, -1);
        CPlaylistsExDB* pPlaylists = GetHVDB()->GetPLDB();
        for (int i = 0; i < kPlaylists; ++i)
            (void)pPlaylists->CreatePlaylistByPath(CWString::FormatNew(u"Group %d\\List %d", i / 20, i),
                                                   PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
        auto* pEngine = dynamic_cast<CHHDeviceMap*>(GetToolsCore()->GetHandheldEngine(true));
        for (CHHManager*& pDevice : m_apDevices) {
            const std::filesystem::path folder = m_home.GetPath() /
                                                 CWString::FormatNew(u"device%d", m_nMade++).ToUtf8();
            std::filesystem::create_directories(folder);
            pDevice = pEngine->CreateManager();
            pDevice->GetDescription().SetDrivePath(CWString::FromUtf8(folder.string()));
            pDevice->SaveProxyDevicePath(false);
        }
        m_bReady = VXWnd::Create(&m_host, 0, u"Halvora Handheld Bench", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                 nullptr, true, true, VXRect(0, 0, 800, 600), VXWndRef()) &&
                   m_apDevices[0]->IsInitialized() && m_apDevices[1]->IsInitialized();
        m_spPage = MakeVXWnd<CPropertiesHandheldDlg>(CWString());
        m_bReady = m_bReady && m_spPage->CreatePage(VXWndRef::FromWnd(&m_host));
    }
    ~CHandheldPageBench()
    {
        m_spPage.reset();
        m_host.Destroy();
        g_pCore.Reset();
        CHVToolsCore::SetToolCreator(EHVTool::HandheldEngine, {});
        ClosePreferencesKey();
        DetachUiThread();
    }
    bool IsReady() const { return m_bReady; }
    CPropertiesHandheldDlg& Page() { return *m_spPage; }
    CHHManager* Device(int i) const { return m_apDevices[i]; }

private:
    CBenchFolder m_home{"halvora-handheld-bench"};
    CHandheldBenchHost m_host;
    CHHManager* m_apDevices[2] = {nullptr, nullptr};
    int m_nMade = 0;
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
    for (auto _ : state)
        Bench().Page().SelectDevice(Bench().Device(++i % 2));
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
