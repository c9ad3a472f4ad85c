// The 3D wall's own work against plain code doing the same:
// - Populate of 1,000 and 10,000 songs (ten to an album) against grouping the same files by
//   "AlbumKey()" alone (goal: at most 3 times);
// - a frame of a wall of 10,000 picture tiles at 1280x720 with the library view's engine
//   settings, read-back included (goal: at most 0.5 of the 16.7 ms of a 60 Hz frame);
//   BM_WallFrameFloor is that frame's floor in the same run: a wall of only the tiles the
//   camera sees there, the same quads drawn, cleared and read back;
// - tile pictures made by the build pool against a thread for each build, the same builds
//   (goal: the pool makes at least twice as many a second). The pool's workers keep their
//   painters and draw into the memory of the builds the wall is done with, as the wall hands
//   it back; a thread of its own starts from nothing each time.

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

#include "app/core/HVCore.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/CategoryValues.h"
#include "library/organise/CollectCategoryValues.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Window.h"
#include "support/AppLibrarySupport.h"
#include "system/settings/Preferences.h"
#include "ui/framework/Wnd.h"
#include "ui/render3d/DXCore.h"
#include "ui/wall3d/DXWall.h"
#include "ui/wall3d/DXWallBuildPool.h"
#include "ui/wall3d/DXWallView.h"

namespace {

class CWallBenchWnd final : public VXWnd {};

// The library's files: songs ten to an album, or pictures.
CMediaInfoArray MakeWallFiles(int nFiles, bool bSongs)
{
    HVDB& library = *GetHVDB();
    CMediaInfoArray files(&library);
    for (int i = 0; i < nFiles; ++i) {
        CMediaFile* pFile = library.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetString(u"Filename", CWString::FormatNew(u"/wall/%d.%s", i, bSongs ? u"mp3" : u"jpg"), false);
        pFile->SetString(u"Media Type", bSongs ? u"Audio" : u"Image", false);
        pFile->SetString(u"Artist", CWString::FormatNew(u"Artist %d", i / 100), false);
        pFile->SetString(u"Album", CWString::FormatNew(u"Album %d", i / 10), false);
        pFile->SetString(u"Name", CWString::FormatNew(u"File %d", i), false);
        files.Append(pFile->GetKey());
    }
    return files;
}

struct SWallBenchScene {
    CBenchFolder home{"halvora-wall", true};
    CWallBenchWnd wnd;
    std::unique_ptr<CDXCore> spCore;
    CDXObjectRef controller;

    // bView: the library view's scene and settings, else the plainest engine.
    bool Start(int nWidth, int nHeight, bool bView = false)
    {
        if (!LoadBenchAppLibrary(home))
            return false;
        if (!VXWnd::Create(&wnd, 0, u"Halvora Wall Bench", u"", WS_POPUP | WS_VISIBLE, 0, nullptr, true, true,
                           VXRect(0, 0, nWidth, nHeight), VXWndRef()))
            return false;
        spCore = std::make_unique<CDXCore>();
        spCore->SetScene(kDXBackgroundScene);
        if (!bView)
            spCore->SetAntiAliasingLevel(0);
        if (!spCore->Initialize(wnd.GetHwnd()))
            return false;
        if (bView)
            CDXWallView::ConfigureEngine(*spCore);
        controller.Set(new CDXWallController(spCore.get()));
        spCore->GetRoot()->AddChild(controller.Get());
        return true;
    }
    CDXWallController& Wall() { return *static_cast<CDXWallController*>(controller.Get()); }
    ~SWallBenchScene()
    {
        controller.Reset();
        if (spCore)
            spCore->Terminate();
        spCore.reset();
        wnd.Destroy();
        g_pCore.Reset();
        ClosePreferencesKey();
    }
};

void BM_WallPopulate(benchmark::State& state)
{
    SWallBenchScene scene;
    if (!scene.Start(320, 200)) {
        state.SkipWithError("no engine");
        return;
    }
    scene.Wall().SetFiles(MakeWallFiles(int(state.range(0)), true));
    for (auto _ : state) {
        scene.Wall().Populate();
        // The tiles sent away go at once, as they do after their five seconds.
        state.PauseTiming();
        scene.Wall().GetPanel()->Update(6000.0F);
        scene.Wall().GetPanel()->RemoveExpired();
        state.ResumeTiming();
    }
    state.counters["tiles"] = scene.Wall().GetPanel()->GetTileCount();
}
BENCHMARK(BM_WallPopulate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_AlbumKeyGrouping(benchmark::State& state)
{
    CBenchFolder home("halvora-wall-grouping", true);
    if (!LoadBenchAppLibrary(home)) {
        state.SkipWithError("no library");
        return;
    }
    const CMediaInfoArray files = MakeWallFiles(int(state.range(0)), true);
    for (auto _ : state) {
        CBrowserCategory category(files.GetDatabase(), BROWSER_CATEGORY_FORMULA, u"AlbumKey()", CWString(), false, 0);
        CBrowserCategoryValueArray aAlbums;
        CollectValues(category, aAlbums, files, true, kNoAllRow, CWString(), false);
        benchmark::DoNotOptimize(aAlbums.GetCount());
    }
    g_pCore.Reset();
    ClosePreferencesKey();
}
BENCHMARK(BM_AlbumKeyGrouping)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

constexpr int kBenchWallTiles = 10000;

// Frames of a wall of that many tiles seen from its start; the tiles in view get their pictures
// before the frames are timed. nShown: how many tiles are drawn.
void RunWallFrames(benchmark::State& state, SWallBenchScene& scene, int nTiles)
{
    scene.Wall().SetFiles(MakeWallFiles(nTiles, false));
    scene.Wall().Populate();
    scene.spCore->Render();
    scene.Wall().GetPanel()->GetBuilds().WaitUntilIdle();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.spCore->Render());
    int nShown = 0;
    for (const CDXCarouselMesh* pTile : scene.Wall().GetPanel()->GetTiles())
        nShown += pTile->IsVisible() ? 1 : 0;
    state.counters["tiles"] = nTiles;
    state.counters["shown"] = nShown;
}

void BM_WallFrame(benchmark::State& state)
{
    SWallBenchScene scene;
    if (!scene.Start(1280, 720, true)) {
        state.SkipWithError("no engine");
        return;
    }
    RunWallFrames(state, scene, kBenchWallTiles);
}
BENCHMARK(BM_WallFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tiles the big wall shows: its first ones, as many as stand in the columns in view.
int ViewedWallTiles()
{
    SWallBenchScene scene;
    if (!scene.Start(1280, 720, true))
        return 0;
    scene.Wall().SetFiles(MakeWallFiles(kBenchWallTiles, false));
    scene.Wall().Populate();
    scene.spCore->Render();
    int nViewed = 0;
    for (const CDXCarouselMesh* pTile : scene.Wall().GetPanel()->GetTiles())
        if (pTile->IsVisible())
            nViewed = pTile->GetTileIndex() + 1;
    return nViewed;
}

void BM_WallFrameFloor(benchmark::State& state)
{
    const int nViewed = ViewedWallTiles();
    SWallBenchScene scene;
    if (nViewed == 0 || !scene.Start(1280, 720, true)) {
        state.SkipWithError("no engine");
        return;
    }
    RunWallFrames(state, scene, nViewed);
}
BENCHMARK(BM_WallFrameFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kBenchBuilds = 64;

SDXTileBuild PlaceholderBuild()
{
    SDXTileBuild build;
    build.nLevel = 2;
    build.strCaption = u"Album";
    return build;
}

void BM_TileBuildsThreadEach(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::thread> aThreads;
        std::vector<SDXTileBuild> aBuilds(kBenchBuilds);
        for (SDXTileBuild& build : aBuilds) {
            build = PlaceholderBuild();
            aThreads.emplace_back([&build] { MakeTilePixels(build); });
        }
        for (std::thread& thread : aThreads)
            thread.join();
        benchmark::DoNotOptimize(aBuilds.back().anPixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBenchBuilds);
}
BENCHMARK(BM_TileBuildsThreadEach)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TileBuildsPool(benchmark::State& state)
{
    SWallBenchScene scene;
    if (!scene.Start(64, 64)) {
        state.SkipWithError("no engine");
        return;
    }
    // Tiles to name the builds; the pool holds them while it builds.
    std::vector<CDXObjectRef> aTiles(kBenchBuilds);
    for (int i = 0; i < kBenchBuilds; ++i)
        aTiles[size_t(i)].Set(new CDXCarouselMesh(scene.spCore.get(), scene.Wall().GetPanel(), i));
    CDXWallBuildPool pool;
    for (auto _ : state) {
        for (CDXObjectRef& tile : aTiles) {
            SDXTileBuild build = PlaceholderBuild();
            build.pTile = static_cast<CDXCarouselMesh*>(tile.Get());
            pool.Queue(std::move(build));
        }
        pool.WaitUntilIdle();
        // As the wall does once the pixels are on their textures.
        for (SDXTileBuild& build : pool.TakeFinished()) {
            build.pTile->Release();
            pool.Recycle(std::move(build.anPixels));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBenchBuilds);
}
BENCHMARK(BM_TileBuildsPool)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
