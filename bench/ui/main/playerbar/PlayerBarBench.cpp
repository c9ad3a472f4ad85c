// Player bar speed, with the default skin and a zone that plays a library file:
// - ExpandTemplate of the normal status template, compiled once before;
// - PaintContent of the whole bar at 1920 x 64 with its templates compiled (goal: under 2 ms),
//   and of the skinned, family and panel bars on their test skins at their own heights;
// - the zone's periodic now-playing notice (34004 with parameter 4) and the paint it causes,
//   which covers only the display and the position slider. The zone sends two a second; the
//   "ms per playing second" counter is the goal's measure (under 0.5 ms).

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "app/core/HVCore.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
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
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/settings/Preferences.h"
#include "ui/main/playerbar/PlayerBarFamilies.h"
#include "ui/skins/engine/StandardSkin.h"

namespace {

constexpr const char16_t* kPlayerBarBenchClass = u"Halvora Player Bar Bench";

// Plays at once and answers a running position.
class CBenchEngine final : public VXPlaybackEngine {
public:
    HWND GetWindow(int) override { return nullptr; }
    void ShowWindow(int, int) override {}
    void SetInfo(int, const CWString&) override {}
    CWString GetInfo(int) override { return CWString(); }
    int GetValue(int nCode) override
    {
        switch (nCode) {
        case eEngineValuePosition:
            return m_nPositionMs += 500;
        case eEngineValueDuration:
            return 240000;
        case eEngineValueBitRate:
            return 320;
        case eEngineValueSampleRate:
            return 44100;
        case eEngineValueState:
            return eEnginePlaying;
        case eEngineValueSeekable:
            return 1;
        default:
            return 0;
        }
    }
    void PlayPause() override {}
    int PreviousChapter() override { return 0; }
    int NextChapter() override { return 0; }
    void Stop(int) override {}
    int Play(const CWString&, const CWString&) override { return 1; }
    void SetColor(int, COLORREF) override {}
    void FastForward(int) override {}
    void Rewind(int) override {}
    double GetFloat(int nCode) override { return nCode == eEngineFloatVolume ? 0.8 : 0.0; }
    void SetFloat(int, double) override {}
    void SetImages(IDispatch*) override {}
    void Initialize(IDispatch*, int, HWND) override {}
    int ExecuteCommand(int, intptr_t) override { return 0; }

    int m_nPositionMs = 0;
};

// The skins whose bars are measured: the default one, then one of each bar's family.
constexpr const char16_t* kBenchSkins[] = {u"Default", u"Orvelle Slate", u"Orvelle Family", u"Orvelle Tembry"};

// A core with a library, one zone playing one record, the skin and its family's bar in a frame.
class CPlayerBarBenchSetup {
public:
    explicit CPlayerBarBenchSetup(const char16_t* pszSkin = kBenchSkins[0])
    {
        AttachUiThread();
        OpenPreferencesKey();
        InstallStandardSkin(pszSkin);
        g_pCore.Reset(new CHVPlayerAppCore);
        g_pCore->CreateDB();
        g_pCore->CreatePlayer();
        HVDB& db = *GetHVDB();
        for (const char16_t* pszField : {u"Name", u"Artist", u"Album", u"Media Type", u"Filename"}) {
            auto* pField = new CLibraryField(&db);
            pField->m_strName = pszField;
            pField->m_strDisplayName = pszField;
            db.GetFieldArray()->AddField(pField, MergeNone);
        }
        SPlayerZoneServices services;
        services.fnCreateEngine = [](HWND, VXPlaybackEngineSink*) {
            return std::unique_ptr<VXPlaybackEngine>(std::make_unique<CBenchEngine>());
        };
        InstallPlayerZoneServices(std::move(services));
        g_PreferencesKey.WriteInt(kZoneCountSetting, 1);
        GetPlayerCore()->CreateZones();
        CPlayerZone& zone = *GetPlayerCore()->GetZone(0);
        CMediaFile* pFile = db.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetString(u"Filename", u"/music/Long Road Home.flac", false);
        pFile->SetString(u"Media Type", u"Audio", false);
        pFile->SetString(u"Name", u"Long Road Home", false);
        pFile->SetString(u"Artist", u"The Evening Trains", false);
        pFile->SetString(u"Album", u"Platform Nine", false);
        zone.GetCPLDB()->GetList().Append(pFile->GetKey());
        zone.GetCPLDB()->GetList().SetCurrent(0);
        zone.GetPlaybackEngine(true);
        zone.GetNowPlaying().AddStream(pFile->GetKey(), 0);

        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = kPlayerBarBenchClass;
        RegisterClassW(&wc);
        m_spBar = MakePlayerBarForSkinFamily(GetCurrentSkinFamily());
        const VXSize ideal = m_spBar->GetIdealSize();
        m_size = VXSize(ideal.cx > 0 ? ideal.cx : 1920, ideal.cy > 0 ? ideal.cy : 64);
        m_hFrame = CreateWindowExW(0, kPlayerBarBenchClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, m_size.cx, m_size.cy,
                                   nullptr, nullptr, nullptr, nullptr);
        m_spBar->Create(VXWndRef::FromHwnd(m_hFrame));
        SetWindowPos(m_spBar->GetHwnd(), nullptr, 0, 0, m_size.cx, m_size.cy, SWP_NOZORDER);
        UpdateWindow(m_spBar->GetHwnd());
    }
    ~CPlayerBarBenchSetup()
    {
        m_spBar->Destroy();
        m_spBar.reset();
        DestroyWindow(m_hFrame);
        UnregisterClassW(kPlayerBarBenchClass, nullptr);
        g_pCore.Reset();
        ResetPlayerZoneServices();
        RemoveStandardSkin();
        ClosePreferencesKey();
        DetachUiThread();
    }
    CPlayerBarWnd& Bar() { return *m_spBar; }
    const VXSize& Size() const { return m_size; }
    void Refresh() { GetPlayerCore()->GetZone(0)->GetNowPlaying().Update(false, true, false); }

private:
    HWND m_hFrame = nullptr;
    VXWndPtr<CPlayerBarWnd> m_spBar;
    VXSize m_size;
};

void BM_PlayerBarExpandTemplate(benchmark::State& state)
{
    CPlayerBarBenchSetup setup;
    CMediaFile* pFile = setup.Bar().GetNowPlayingFile(false);
    const CWString strTemplate = setup.Bar().GetTemplates().GetStatus(ePlayerTemplateNormal);
    CWString strOut;
    setup.Bar().ExpandTemplate(pFile, strTemplate, strOut);
    for (auto _ : state) {
        setup.Bar().ExpandTemplate(pFile, strTemplate, strOut);
        benchmark::DoNotOptimize(strOut);
    }
}
BENCHMARK(BM_PlayerBarExpandTemplate)->Unit(benchmark::kMicrosecond);

void BM_PlayerBarPaintContent(benchmark::State& state)
{
    CPlayerBarBenchSetup setup(kBenchSkins[state.range(0)]);
    state.SetLabel(CWString(kBenchSkins[state.range(0)]).ToUtf8());
    VXDrawContext dc;
    if (!dc.Prepare(setup.Size().cx, setup.Size().cy)) {
        state.SkipWithError("no image");
        return;
    }
    const VXRect rc(0, 0, setup.Size().cx, setup.Size().cy);
    setup.Bar().PaintContent(dc, rc, VXPoint(-1, -1));
    for (auto _ : state) {
        setup.Refresh();
        benchmark::DoNotOptimize(setup.Bar().PaintContent(dc, rc, VXPoint(-1, -1)));
    }
}
BENCHMARK(BM_PlayerBarPaintContent)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_PlayerBarPeriodicUpdate(benchmark::State& state)
{
    CPlayerBarBenchSetup setup;
    const HWND hBar = setup.Bar().GetHwnd();
    for (auto _ : state) {
        setup.Refresh();
        SendMessageW(hBar, WM_HVCOMMAND, HVC_NOTIFY_PLAYER, kNotifyEngineValues);
        UpdateWindow(hBar);
    }
    // The zone posts the notice at most every 500 ms: two a second of playback, so a playing
    // second costs two updates (in ms: 2000 x the seconds of one).
    state.counters["ms per playing second"] = benchmark::Counter(
        double(state.iterations()) / 2000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayerBarPeriodicUpdate)->Unit(benchmark::kMillisecond);

} // namespace
