// The full-screen skin's free pictures around the menus: one paint of 20 pictures whose names
// hold "[Location]" (resolved for the level, with the generic fall-back) against the same 20
// pictures named as they stand, in the same run (goal: at most 1.2 times); and one paint of 20
// texts whose captions hold "[location]" and "[view]" against 20 fixed texts of the same length, in
// turns in the same run (goal: at most 1.2 times). Each paint after the first blends the texts'
// pictures, drawn again only when a caption changes.

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include "platform/gdi/DeviceContext.h"
#include "support/BenchSupport.h"
#include "system/folders/Folders.h"
#include "ui/framework/DrawContext.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaSkin.h"
#include "ui/fullscreen/DivantaSkinItems.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace {

using CItemsBenchClock = std::chrono::steady_clock;
constexpr int kBenchPictureItems = 20;

// The program's own skin picture stands for every item's.
void WriteItemsSkin(const std::filesystem::path& folder, bool bLocation)
{
    // The source picture comes from the installed skin under the program folder, so the benchmark
    // needs that folder in place.
    const std::filesystem::path picture = std::filesystem::path(GetProgramFolder().ToUtf8()) / "FullSkins" /
                                          "Vododero" / "ListItem.png";
    std::filesystem::create_directories(folder);
    std::string strItems;
    // Item 3 is named "Picture3 [Location].png" or "Picture3 Generic.png" and gets the strip from
    // 12 to 16; the strips touch but do not overlap, and the last ends at 80.
    for (int i = 0; i < kBenchPictureItems; ++i) {
        const std::string strName = "Picture" + std::to_string(i) + (bLocation ? " [Location].png" : " Generic.png");
        strItems += "<Item Bitmap=\"" + strName + "\" Location=\"***\" Rect=\"Client\\" + std::to_string(i * 4) +
                    ",0," + std::to_string(i * 4 + 4) + ",10\"/>";
        std::error_code error;
        // The copy is named "Generic" for both skins. The location skin therefore has no file for
        // a particular location, and its names can be met only through the fall-back. The
        // error_code form keeps a failed copy from throwing.
        std::filesystem::copy_file(picture, folder / ("Picture" + std::to_string(i) + " Generic.png"),
                                   std::filesystem::copy_options::overwrite_existing, error);
    }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the caller loads the skin.
    std::ofstream(folder / "main.xml") << "<ZNFS Version=\"2.3\"><Skin Name=\"Bench\"/><Picture>" << strItems
                                       << "</Picture></ZNFS>";
}

// Returns the time of all nPaints paints together, not the time of one.
double PaintMs(CDivantaTheme& theme, HDC hdc, int nPaints)
{
    const CItemsBenchClock::time_point start = CItemsBenchClock::now();
    for (int i = 0; i < nPaints; ++i)
        theme.GetSkinItems().DrawPictures(hdc, 0);
    return std::chrono::duration<double, std::milli>(CItemsBenchClock::now() - start).count();
}

void BM_DivantaLocationPictures(benchmark::State& state)
{
    CBenchFolder folder("halvora-divanta-items");
    // Each skin needs its own folder because both are written as main.xml.
    WriteItemsSkin(folder.GetPath() / "Location", true);
    WriteItemsSkin(folder.GetPath() / "Fixed", false);
    CDivantaTheme location(nullptr);
    CDivantaTheme fixed(nullptr);
    // The || stops at the first failure, so pictures are looked at only after both skins have
    // loaded. The location skin must hold all 20, since fewer would make its paint cheaper and the
    // ratio too low.
    if (!location.GetSkin().Load(CWString::FromUtf8((folder.GetPath() / "Location" / "main.xml").string()), true) ||
        !fixed.GetSkin().Load(CWString::FromUtf8((folder.GetPath() / "Fixed" / "main.xml").string()), true) ||
        location.GetSkin().GetPictures().size() != size_t(kBenchPictureItems) ||
        fixed.GetSkin().GetPictures()[0].strTemplate.IsEmpty()) {
        state.SkipWithError("the skins did not load");
        return;
    }
    // Both themes get the same Client area, so the same Rect texts lead to the same places and
    // both sides cover equal ground.
    for (CDivantaTheme* pTheme : {&location, &fixed})
        pTheme->GetLayout().GetSkinLayout().SetArea(u"Client", 0, 0, 1280, 720);
    VXPaintImage target;
    if (!target.SetSize(1280, 720)) {
        state.SkipWithError("no target");
        return;
    }
    double dLocationMs = 0;
    double dFixedMs = 0;
    for (auto _ : state) {
        // The skins take turns within each iteration, so a slow spell of the machine falls on both
        // sums and mostly cancels out in the ratio.
        dLocationMs += PaintMs(location, target.GetDC(), 10);
        dFixedMs += PaintMs(fixed, target.GetDC(), 10);
    }
    // The benchmark's own time covers both skins, so this counter is the figure to compare with
    // the goal: 11 ms against 10 ms gives 1.1. It stays 0 if no time was measured.
    state.counters["location_vs_fixed"] = dFixedMs > 0 ? dLocationMs / dFixedMs : 0;
}
BENCHMARK(BM_DivantaLocationPictures)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

void WriteTextsSkin(const std::filesystem::path& folder, bool bFields)
{
    std::filesystem::create_directories(folder);
    std::string strItems;
    // The texts are stacked in rows 5 high: item 3 gets "0,15,50,20" and the last row ends at 100.
    // The &gt; is the XML escape for the > sign.
    for (int i = 0; i < kBenchPictureItems; ++i)
        strItems += std::string("<Item Text=\"") + (bFields ? "[location] - [view]" : "Audio &gt; Albums - Rock") +
                    "\" Location=\"***\" Size=\"24\" TextColor=\"D8E8F0\" Rect=\"Client\\0," + std::to_string(i * 5) +
                    ",50," + std::to_string(i * 5 + 5) + "\"/>";
    std::ofstream(folder / "main.xml") << "<ZNFS Version=\"2.3\"><Skin Name=\"Bench\"/><Text>" << strItems
                                       << "</Text></ZNFS>";
}

// Works as PaintMs does, but draws only the texts, so the cost of pictures stays out of this
// ratio.
double PaintTextsMs(CDivantaTheme& theme, HDC hdc, int nPaints)
{
    const CItemsBenchClock::time_point start = CItemsBenchClock::now();
    for (int i = 0; i < nPaints; ++i)
        theme.GetSkinItems().DrawTexts(hdc);
    return std::chrono::duration<double, std::milli>(CItemsBenchClock::now() - start).count();
}

void BM_DivantaLocationTexts(benchmark::State& state)
{
    CBenchFolder folder("halvora-divanta-texts");
    WriteTextsSkin(folder.GetPath() / "Fields", true);
    WriteTextsSkin(folder.GetPath() / "Fixed", false);
    CDivantaTheme fields(nullptr);
    CDivantaTheme fixed(nullptr);
    // A fields skin with fewer than 20 texts would paint less than the fixed one and flatter the
    // ratio, so its count is checked after both loads.
    if (!fields.GetSkin().Load(CWString::FromUtf8((folder.GetPath() / "Fields" / "main.xml").string()), true) ||
        !fixed.GetSkin().Load(CWString::FromUtf8((folder.GetPath() / "Fixed" / "main.xml").string()), true) ||
        fields.GetSkin().GetTexts().size() != size_t(kBenchPictureItems)) {
        state.SkipWithError("the skins did not load");
        return;
    }
    (void)GetDivantaState().GoToPlayingNow();
    for (CDivantaTheme* pTheme : {&fields, &fixed})
        pTheme->GetLayout().GetSkinLayout().SetArea(u"Client", 0, 0, 1280, 720);
    // Both themes paint into this one off-screen image, so the window system's own repainting has
    // no part in the figures.
    VXPaintImage target;
    if (!target.SetSize(1280, 720)) {
        state.SkipWithError("no target");
        return;
    }
    double dFieldsMs = 0;
    double dFixedMs = 0;
    for (auto _ : state) {
        // The first call for each theme includes the paint that draws the texts' pictures; that
        // cost is spread over all the iterations.
        dFieldsMs += PaintTextsMs(fields, target.GetDC(), 10);
        dFixedMs += PaintTextsMs(fixed, target.GetDC(), 10);
    }
    (void)GetDivantaState().JumpToView(1);
    // Each iteration makes 10 paints, and a millisecond is 1,000 microseconds, so the factor is
    // 1,000 / 10 = 100: 2 ms in one iteration is 200 microseconds a paint. Change it together with
    // the paint count passed above.
    state.counters["paint_us"] = dFieldsMs * 100.0 / double(state.iterations());
    state.counters["fields_vs_fixed"] = dFixedMs > 0 ? dFieldsMs / dFixedMs : 0;
}
BENCHMARK(BM_DivantaLocationTexts)->Unit(benchmark::kMillisecond);

} // namespace
