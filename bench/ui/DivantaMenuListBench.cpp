// The full-screen interface's menu list over a library of 11,000 songs on two albums, each
// against its anchor in the same run:
// - Fill of the 10,000-file album's level (the library searched for its media type, the album's
//   files taken and sorted, an entry made for each, captioned by the "File caption" expression) against building the
//   same entries from the same search with a plain loop (goal: at most 2 times);
// - the frame of the 1,000-file album's level at 1280x720 (one paint of the interface's window:
//   the engine's scene, the skin and the list's rows) against the 16.7 ms of a frame at 60 Hz
//   (goal: at most 0.5), with its floor beside it: the home level's frame, the same scene and
//   skin under the nine home tiles, whose own share of the budget may lie above the goal; the
//   level opens in rows (mode 1, its songs are no pictures), and modes 2 (rows with preview
//   strips) and 0 (tiles) follow. Both are timed after the interface's fade in from black at its
//   start, which covers the whole window for 2.5 s.

#include <benchmark/benchmark.h>

#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "library/expressions/Expression.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/AppLibrarySupport.h"
#include "support/BenchSupport.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/DrawContext.h"
#include "ui/fullscreen/DivantaEntryObject.h"
#include "ui/fullscreen/DivantaMenuItem.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaWnd.h"
#include "ui/fullscreen/DXEffectObject.h"

namespace {

using CMenuBenchClock = std::chrono::steady_clock;

constexpr int kBigAlbumFiles = 10000;
constexpr int kSmallAlbumFiles = 1000;

double MenuBenchMsSince(CMenuBenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(CMenuBenchClock::now() - start).count();
}

class CMenuBenchHostWnd final : public VXWnd {};

// The interface's window at 1280x720 over a host, its engine started without anti-aliasing.
class CMenuBenchInterface {
public:
    bool Open(benchmark::State& state)
    {
        CSettingsKey key;
        if (!OpenSettingsKey(kDivantaSettingsSection, key) || !key.WriteInt(u"High Quality Drawing (1)", 0)) {
            state.SkipWithError("no settings");
            return false;
        }
        if (!VXWnd::Create(&m_host, 0, u"Halvora Divanta Menu Bench", u"", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                           true, VXRect(0, 0, kWidth, kHeight), VXWndRef())) {
            state.SkipWithError("no host window");
            return false;
        }
        if (!m_window.Create(VXWndRef::FromHwnd(m_host.GetHwnd()))) {
            state.SkipWithError("the interface did not open (no skin?)");
            return false;
        }
        SetWindowPos(m_window.GetHwnd(), nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
        if (!m_window.EnsureEngine()) {
            state.SkipWithError("the engine did not start");
            return false;
        }
        UpdateWindow(m_window.GetHwnd());
        m_opened = CMenuBenchClock::now();
        return true;
    }
    ~CMenuBenchInterface()
    {
        (void)GetDivantaState().JumpToView(1);
        m_window.Destroy();
        m_host.Destroy();
    }
    CDivantaWnd& Window() { return m_window; }
    CDivantaMenuList& List() { return m_window.GetTheme().GetMenuList(); }
    // The black the interface fades in from (2.5 s from its first frame) is over.
    bool IntroOver() const { return MenuBenchMsSince(m_opened) > 2600.0; }

    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

private:
    CMenuBenchHostWnd m_host;
    CDivantaWnd m_window{nullptr};
    CMenuBenchClock::time_point m_opened;
};

// The library's songs: "Big" with nBig (10,000 by default), "Small" with 1,000.
bool LoadMenuBenchLibrary(const CBenchFolder& home, int nBig = kBigAlbumFiles)
{
    if (!LoadBenchAppLibrary(home))
        return false;
    HVDB& library = *GetHVDB();
    for (int i = 0; i < nBig + kSmallAlbumFiles; ++i) {
        const bool bBig = i < nBig;
        CMediaFile* pFile = library.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetString(u"Filename", CWString::FormatNew(u"/music/%d.mp3", i), false);
        pFile->SetString(u"Media Type", u"Audio", false);
        pFile->SetString(u"Name", CWString::FormatNew(u"Song %d", i), false);
        pFile->SetString(u"Album", bBig ? CWString(u"Big") : CWString(u"Small"), false);
        pFile->SetString(u"Track #", CWString::FormatNew(u"%d", i % 100 + 1), false);
    }
    return true;
}

int IndexOfEntry(const CDivantaMenuList& list, const CWString& strName)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetEntry(i)->GetName() == strName)
            return i;
    return -1;
}

void PaintMenuBenchFrame(CDivantaWnd& window)
{
    InvalidateRect(window.GetHwnd(), nullptr, FALSE);
    UpdateWindow(window.GetHwnd());
}

void PaintMenuBenchFramesFor(CDivantaWnd& window, double dMs)
{
    const CMenuBenchClock::time_point start = CMenuBenchClock::now();
    while (MenuBenchMsSince(start) < dMs)
        PaintMenuBenchFrame(window);
}

// The floor under a frame: the same pixels with nothing else, each of nFrames times: a
// window-sized picture copied (the engine's frame), one blended over it (the skin's background)
// and the picture of every item the list shows blended at its rectangle.
double MenuBenchPixelsFloorMs(CDivantaMenuList& list, int nFrames)
{
    VXPaintImage frame;
    VXPaintImage engine;
    VXPaintImage background;
    if (!frame.SetSize(CMenuBenchInterface::kWidth, CMenuBenchInterface::kHeight) ||
        !engine.SetSize(CMenuBenchInterface::kWidth, CMenuBenchInterface::kHeight) ||
        !background.SetSize(CMenuBenchInterface::kWidth, CMenuBenchInterface::kHeight))
        return 0;
    for (uint32_t& n : std::span(background.GetBits(), size_t(background.GetWidth()) * background.GetHeight()))
        n = 0x80402010u;
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const CMenuBenchClock::time_point start = CMenuBenchClock::now();
    for (int nFrame = 0; nFrame < nFrames; ++nFrame) {
        (void)BitBlt(frame.GetDC(), 0, 0, frame.GetWidth(), frame.GetHeight(), engine.GetDC(), 0, 0, SRCCOPY);
        (void)AlphaBlend(frame.GetDC(), 0, 0, frame.GetWidth(), frame.GetHeight(), background.GetDC(), 0, 0,
                         background.GetWidth(), background.GetHeight(), blend);
        for (int i = std::max(0, list.GetFirstVisible()); i <= list.GetLastVisible(); ++i) {
            const CDXEffectObject* pEffect = list.GetItemEffect(i);
            const VXPaintImage* pPicture = pEffect ? pEffect->GetPicture() : nullptr;
            const VXRect rc = pEffect ? pEffect->GetShownRect() : VXRect();
            if (pPicture && pPicture->GetDC() && !rc.IsRectEmpty())
                (void)AlphaBlend(frame.GetDC(), rc.left, rc.top, rc.Width(), rc.Height(), pPicture->GetDC(), 0, 0,
                                 pPicture->GetWidth(), pPicture->GetHeight(), blend);
        }
    }
    return MenuBenchMsSince(start) / nFrames;
}

// From home to the album's files, as Enter on Audio and on the album opens them.
bool OpenMenuBenchAlbum(CDivantaMenuList& list, const CWString& strAlbum)
{
    (void)GetDivantaState().JumpToView(1);
    (void)list.Fill();
    const int nAudio = IndexOfEntry(list, GetProductText(kDivantaAudioText));
    if (nAudio < 0 || list.ActivateEntry(nAudio) != 1)
        return false;
    const int nAlbum = IndexOfEntry(list, strAlbum);
    return nAlbum >= 0 && list.ActivateEntry(nAlbum) == 1;
}

void BM_DivantaMenuListFillTenThousandFiles(benchmark::State& state)
{
    CBenchFolder home("halvora-divanta-menulist", true);
    if (!LoadMenuBenchLibrary(home)) {
        state.SkipWithError("no library");
        return;
    }
    CMenuBenchInterface ui;
    if (!ui.Open(state))
        return;
    CDivantaMenuList& list = ui.List();
    if (!OpenMenuBenchAlbum(list, u"Big") || list.GetCount() != kBigAlbumFiles) {
        state.SkipWithError("the album's level did not open");
        return;
    }
    double dFillMs = 0;
    double dPlainMs = 0;
    for (auto _ : state) {
        CMenuBenchClock::time_point start = CMenuBenchClock::now();
        (void)list.Fill();
        dFillMs += MenuBenchMsSince(start);

        start = CMenuBenchClock::now();
        CMediaInfoArray all(GetHVDB());
        (void)GetSearchResults(all.GetDatabase(), u"[Media Type]=[Audio]", &all, false, nullptr, true, 1, nullptr);
        CMediaInfoArray files(GetHVDB());
        for (int i = 0; i < all.GetCount(); ++i)
            if (all.GetFieldByNameAt(i, u"Album") == u"Big")
                files.CopyEntry(all, i);
        files.SortByText(u"[Disc #],[Track #],[Name]", false);
        std::vector<CDivantaEntry> aEntries;
        CExpression caption(files.GetDatabase(), u"[Name]");
        caption.BindFields();
        for (int i = 0; i < files.GetCount(); ++i)
            aEntries.emplace_back(eDivantaEntryFile, caption.Evaluate(files.GetFileAt(i)), 0, files.GetKeyAt(i),
                                  CWString());
        caption.UnbindFields();
        benchmark::DoNotOptimize(aEntries.data());
        dPlainMs += MenuBenchMsSince(start);
    }
    if (list.GetCount() != kBigAlbumFiles)
        state.SkipWithError("Fill lost entries");
    state.counters["fill_ms"] = dFillMs / double(state.iterations());
    state.counters["fill_vs_plain_loop"] = dPlainMs > 0 ? dFillMs / dPlainMs : 0;
}
BENCHMARK(BM_DivantaMenuListFillTenThousandFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DivantaMenuListThousandFileFrame(benchmark::State& state)
{
    CBenchFolder home("halvora-divanta-menuframe", true);
    if (!LoadMenuBenchLibrary(home)) {
        state.SkipWithError("no library");
        return;
    }
    CMenuBenchInterface ui;
    if (!ui.Open(state))
        return;
    CDivantaMenuList& list = ui.List();
    // The floor: the home level's frame (nine tiles), the same scene and skin under fewer items.
    (void)list.Fill();
    // The interface's fade in from black ends first.
    while (!ui.IntroOver())
        PaintMenuBenchFrame(ui.Window());
    constexpr int kHomeFrames = 30;
    const CMenuBenchClock::time_point homeStart = CMenuBenchClock::now();
    // The UI thread's own CPU time: the frames without the waits for the engine's thread.
    const double dHomeCpuStart = BenchThreadCpuSeconds() * 1000.0;
    for (int i = 0; i < kHomeFrames; ++i)
        PaintMenuBenchFrame(ui.Window());
    const double dHomeMs = MenuBenchMsSince(homeStart) / kHomeFrames;
    state.counters["home_ui_cpu_ms"] = (BenchThreadCpuSeconds() * 1000.0 - dHomeCpuStart) / kHomeFrames;
    if (!OpenMenuBenchAlbum(list, u"Small") || list.GetCount() != kSmallAlbumFiles) {
        state.SkipWithError("the album's level did not open");
        return;
    }
    // The new level's flight in ends first.
    PaintMenuBenchFramesFor(ui.Window(), 1100.0);
    double dMs = 0;
    double dCpuMs = 0;
    for (auto _ : state) {
        const CMenuBenchClock::time_point start = CMenuBenchClock::now();
        const double dCpuStart = BenchThreadCpuSeconds() * 1000.0;
        PaintMenuBenchFrame(ui.Window());
        dMs += MenuBenchMsSince(start);
        dCpuMs += BenchThreadCpuSeconds() * 1000.0 - dCpuStart;
    }
    const double dFrameMs = state.iterations() ? dMs / double(state.iterations()) : 0;
    // The two other display modes, the level laid out again for each (mode 2's preview strips
    // draw the placeholder thumbnails of songs without pictures).
    const int nFirstMode = list.GetDisplayMode();
    for (int nStep = 0; nStep < 2; ++nStep) {
        (void)list.HandleAction(eDivantaActionDisplayMode, 0);
        constexpr int kModeFrames = 60;
        const CMenuBenchClock::time_point modeStart = CMenuBenchClock::now();
        const double dModeCpuStart = BenchThreadCpuSeconds() * 1000.0;
        for (int i = 0; i < kModeFrames; ++i)
            PaintMenuBenchFrame(ui.Window());
        const std::string strMode = "mode" + std::to_string(list.GetDisplayMode());
        state.counters[strMode + "_frame_vs_60hz_budget"] = MenuBenchMsSince(modeStart) / kModeFrames / (1000.0 / 60.0);
        state.counters[strMode + "_ui_cpu_ms"] = (BenchThreadCpuSeconds() * 1000.0 - dModeCpuStart) / kModeFrames;
        state.counters[strMode + "_pixels_floor_vs_60hz_budget"] = MenuBenchPixelsFloorMs(list, kModeFrames) /
                                                                   (1000.0 / 60.0);
    }
    state.counters["mode" + std::to_string(nFirstMode) + "_frame_vs_60hz_budget"] = dFrameMs / (1000.0 / 60.0);
    state.counters["mode" + std::to_string(nFirstMode) + "_ui_cpu_ms"] = state.iterations()
                                                                             ? dCpuMs / double(state.iterations())
                                                                             : 0;
    // The first mode's floor, its level laid out in it again.
    (void)list.HandleAction(eDivantaActionDisplayMode, 0);
    for (int i = 0; i < 30; ++i)
        PaintMenuBenchFrame(ui.Window());
    state.counters["mode" + std::to_string(list.GetDisplayMode()) + "_pixels_floor_vs_60hz_budget"] =
        MenuBenchPixelsFloorMs(list, 30) / (1000.0 / 60.0);
    state.counters["frame_ms"] = dFrameMs;
    state.counters["frame_vs_60hz_budget"] = dFrameMs / (1000.0 / 60.0);
    state.counters["home_frame_vs_60hz_budget"] = dHomeMs / (1000.0 / 60.0);
    state.counters["frame_vs_home_frame"] = dHomeMs > 0 ? dFrameMs / dHomeMs : 0;
}
BENCHMARK(BM_DivantaMenuListThousandFileFrame)->Unit(benchmark::kMillisecond);

} // namespace
