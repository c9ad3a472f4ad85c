// A skin script event's round trip: a button's event reaches the skin's script function
// through the window's event map and the script host, and returns. Goal: under 50
// microseconds a round trip.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "support/BenchSupport.h"
#include "system/folders/Folders.h"
#include "ui/skins/engine/TessarkEngine.h"
#include "ui/skins/engine/TessarkWnd.h"

namespace fs = std::filesystem;

namespace {

void BM_SkinScriptEventRoundTrip(benchmark::State& state)
{
    CBenchFolder folder("halvora-skin-script");
    const fs::path source = (GetInstallFolder() + u"MiniSkins/Default").ToUtf8();
    // copy_file fails with an exception on a folder, so the source may hold plain files only.
    for (const auto& entry : fs::directory_iterator(source))
        fs::copy_file(entry.path(), folder.GetPath() / entry.path().filename(), fs::copy_options::overwrite_existing);
    std::ofstream(folder.GetPath() / "bench.js") << "var presses = 0;\nfunction pressed() { presses = presses + 1; }\n";
    // Written after the copy, so it replaces a main.xml of the default skin. Its event entry leads
    // from OnButtonDown of Play to the function pressed in bench.js. Both streams are temporaries,
    // closed at the end of their statements, so the load below finds complete files.
    std::ofstream(folder.GetPath() / "main.xml")
        << "<ZNS Version=\"1.0\"><Extras><Entry Type=\"Script\" File=\"bench.js\"/></Extras>"
           "<Window Name=\"Player\" Type=\"Main\" Bitmap=\"Player.png\"><Buttons>"
           "<Entry Name=\"Play\" NumberImages=\"3\" Bitmap=\"Play.png\" Position=\"52,52\"/></Buttons>"
           "<Events><Entry Event=\"OnButtonDown\" Item=\"Play\" Action=\"Script\" ActionData=\"pressed\"/>"
           "</Events></Window></ZNS>";
    if (!TessarkLoadSkin(g_TessarkEngine, CWString::FromUtf8(folder.GetPath().string()))) {
        state.SkipWithError("the script skin did not load");
        return;
    }
    CTessarkWnd& wnd = *g_TessarkEngine.m_pMainWnd;
    // The item's name, two colons and the event's name, the same pair as in the event entry of
    // main.xml; a change there has to be made here too. It is built outside the loop to keep its
    // cost out of the measured time.
    const CWString strEvent(u"Play::OnButtonDown");
    for (auto _ : state)
        wnd.FireEvent(strEvent);
    TessarkUnloadSkin(g_TessarkEngine);
}
BENCHMARK(BM_SkinScriptEventRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
