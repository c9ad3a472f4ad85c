// The full-screen interface, each against its anchor in the same run:
// - the home frame (the engine's frame of the background scene, read back, with the skin's
//   background, pictures, texts, menu list, root roller and navigation roller over it, as one
//   paint of the window) against the 16.7 ms of a frame at 60 Hz, at 1280x720 and 1920x1080
//   without anti-aliasing (goal: at most 0.5 and 0.75 of it); beside it the floor of that work,
//   one copy of a whole frame to the window, and the engine's own frame drawn and read back
//   (which the shipped skin's opaque background covers, so the window draws none);
// - a skin with a 3-level base chain loaded, against pugixml parsing the same three files
//   (goal: at most 3 times; beside the times, the ratio of this thread's CPU times);
// - the installed skins listed from 50 folders, against a readdir and stat walk of the same
//   folders (goal: at most 2 times).
// Each also measures its floor in the same run, the work no design avoids: one copy of a
// whole frame to the window; pugixml parsing the three files and a stat of every file they
// name, and beside it the same with every attribute of the three files read once as UTF-16
// text, as the skin holds its values (its layouts alone hold 1,800; the loader shares equal
// ones, so it may do less); a readdir walk that parses each folder's skin file with pugixml (a
// skin is valid only when its whole file is).

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/gdi/Bitmap.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "support/BenchSupport.h"
#include "system/settings/SettingsKey.h"
#include "ui/framework/DrawContext.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaSkin.h"
#include "ui/fullscreen/DivantaWnd.h"

namespace {

using CBenchClock = std::chrono::steady_clock;

double MsSince(CBenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(CBenchClock::now() - start).count();
}

class CBenchHostWnd final : public VXWnd {};

constexpr double kBenchIntroMs = 2600.0;

void BM_DivantaHomeFrame(benchmark::State& state)
{
    const int nWidth = int(state.range(0));
    const int nHeight = int(state.range(1));
    CSettingsKey key;
    if (!OpenSettingsKey(kDivantaSettingsSection, key) || !key.WriteInt(u"High Quality Drawing (1)", 0)) {
        state.SkipWithError("no settings");
        return;
    }
    CBenchHostWnd host;
    if (!VXWnd::Create(&host, 0, u"Halvora Divanta Bench", u"", WS_POPUP | WS_VISIBLE, 0, nullptr, true, true,
                       VXRect(0, 0, nWidth, nHeight), VXWndRef())) {
        state.SkipWithError("no host window");
        return;
    }
    CDivantaWnd window(nullptr);
    if (!window.Create(VXWndRef::FromHwnd(host.GetHwnd()))) {
        state.SkipWithError("the interface did not open (no skin?)");
        return;
    }
    SetWindowPos(window.GetHwnd(), nullptr, 0, 0, nWidth, nHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
    if (!window.EnsureEngine() || window.GetEngine().GetAntiAliasing() != 0) {
        state.SkipWithError("the engine did not start without anti-aliasing");
        return;
    }
    // The home frame as it stays: after the opening fade from black (half a second, then two).
    const CBenchClock::time_point opened = CBenchClock::now();
    while (MsSince(opened) < kBenchIntroMs) {
        InvalidateRect(window.GetHwnd(), nullptr, FALSE);
        UpdateWindow(window.GetHwnd());
    }
    VXPaintImage floorPicture;
    VXPaintImage engineTarget;
    if (!floorPicture.SetSize(nWidth, nHeight) || !engineTarget.SetSize(nWidth, nHeight)) {
        state.SkipWithError("no floor pictures");
        return;
    }
    floorPicture.Clear();
    double dMs = 0;
    double dFloorMs = 0;
    double dEngineMs = 0;
    int64_t nFrames = 0;
    for (auto _ : state) {
        CBenchClock::time_point start = CBenchClock::now();
        InvalidateRect(window.GetHwnd(), nullptr, FALSE);
        UpdateWindow(window.GetHwnd());
        dMs += MsSince(start);
        start = CBenchClock::now();
        HDC hdc = GetDC(window.GetHwnd());
        benchmark::DoNotOptimize(BitBlt(hdc, 0, 0, nWidth, nHeight, floorPicture.GetDC(), 0, 0, SRCCOPY));
        ReleaseDC(window.GetHwnd(), hdc);
        dFloorMs += MsSince(start);
        // The engine's own frame, drawn and read back, as a skin without an opaque background
        // shows it; the window's next paint covers it again.
        window.GetEngine().SetFrameCovered(false);
        start = CBenchClock::now();
        benchmark::DoNotOptimize(window.GetEngine().Render() &&
                                 window.GetEngine().CopyFrameTo(engineTarget.GetDC(), 0, 0));
        dEngineMs += MsSince(start);
        ++nFrames;
    }
    const double dFrameMs = nFrames ? dMs / double(nFrames) : 0;
    const double dBudgetMs = 1000.0 / 60.0;
    state.counters["frame_ms"] = dFrameMs;
    state.counters["frame_vs_60hz_budget"] = dFrameMs / dBudgetMs;
    state.counters["floor_vs_60hz_budget"] = nFrames ? dFloorMs / double(nFrames) / dBudgetMs : 0;
    state.counters["frame_vs_floor"] = dFloorMs > 0 ? dMs / dFloorMs : 0;
    state.counters["engine_frame_vs_60hz_budget"] = nFrames ? dEngineMs / double(nFrames) / dBudgetMs : 0;
    window.Destroy();
    host.Destroy();
}
BENCHMARK(BM_DivantaHomeFrame)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// A skin file with every section, naming its base.
void WriteBenchSkin(const std::filesystem::path& folder, const std::string& strBase, int bBase)
{
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / "main.xml");
    out << "<ZNFS Version=\"2.3\" Base=\"" << bBase << "\"><Skin Name=\"" << folder.filename().string()
        << "\" BaseSkin=\"" << strBase << "\"/>"
        << "<Animation><Background Bitmap=\"Back.png\" Mode=\"1\"/></Animation>"
        << "<Buttons><Data ButtonVerticalSpacing=\"4\"/><Image Bitmap=\"Button.png\" InternalMargins=\"1,2,3,4\"/>"
        << "<Text TextColor=\"FFFFFF\" SelectedTextColor=\"00FF00\"/></Buttons><Layout>";
    for (int i = 0; i < 10; ++i) {
        out << "<Layout Name=\"Layout " << i << "\" Location=\"*\">";
        for (int j = 0; j < 10; ++j)
            out << "<Item Name=\"Item " << j << "\" Placement=\"Left\" Size=\"10%\" Crop=\"0\" Base=\"Client\"/>";
        out << "</Layout>";
    }
    out << "</Layout><List><Text TextColor=\"EEEEEE\" Alpha=\"80\"/><ListBackground Bitmap=\"List.png\"/></List>"
        << "<Sounds Select=\"Select.wav\"/><Picture>";
    for (int i = 0; i < 10; ++i)
        out << "<Item Location=\"*\" Bitmap=\"Picture" << i << ".png\" Rect=\"Client\\0,0,10,10\"/>";
    out << "</Picture><Text>";
    for (int i = 0; i < 10; ++i)
        out << "<Item Location=\"*\" Text=\"Text " << i << "\" Rect=\"Client\\0,0,10,10\" TextColor=\"FFFFFF\"/>";
    out << "</Text><Menu><Item Spacing=\"3\"/><Text TextColor=\"FFFFFF\"/></Menu></ZNFS>";
    // The pictures and sounds it names are there, as in an installed skin.
    for (const char* pszFile : {"Back.png", "Button.png", "List.png", "Select.wav"})
        std::ofstream(folder / pszFile) << "x";
    for (int i = 0; i < 10; ++i)
        std::ofstream(folder / ("Picture" + std::to_string(i) + ".png")) << "x";
}

// Every attribute of the element and the elements inside it, read as UTF-16 text.
size_t SkinAttributeUnits(const pugi::xml_node& element)
{
    size_t nUnits = 0;
    for (const pugi::xml_attribute attribute : element.attributes())
        nUnits += size_t(CWString::FromUtf8(attribute.value()).GetLength());
    for (const pugi::xml_node child : element.children())
        if (child.type() == pugi::node_element)
            nUnits += SkinAttributeUnits(child);
    return nUnits;
}

void BM_DivantaSkinLoadThreeLevelChain(benchmark::State& state)
{
    CBenchFolder folder("halvora-divanta-skins");
    WriteBenchSkin(folder.GetPath() / "C", "", 1);
    WriteBenchSkin(folder.GetPath() / "B", "../C/main.xml", 1);
    WriteBenchSkin(folder.GetPath() / "A", "..\\B\\main.xml", 0);
    const CWString strTop = CWString::FromUtf8((folder.GetPath() / "A" / "main.xml").string());
    // Every file the three skins name, and those that stand once A has replaced its bases' ones
    // (A's own, and the two bases' files).
    std::vector<std::string> astrNamed;
    std::vector<std::string> astrStanding;
    for (const char* pszSkin : {"A", "B", "C"}) {
        std::vector<std::string> astrOfSkin;
        for (const char* pszFile : {"Back.png", "Button.png", "List.png", "Select.wav"})
            astrOfSkin.push_back((folder.GetPath() / pszSkin / pszFile).string());
        for (int i = 0; i < 10; ++i)
            astrOfSkin.push_back((folder.GetPath() / pszSkin / ("Picture" + std::to_string(i) + ".png")).string());
        astrNamed.insert(astrNamed.end(), astrOfSkin.begin(), astrOfSkin.end());
        if (pszSkin[0] == 'A')
            astrStanding = astrOfSkin;
        else
            astrStanding.push_back((folder.GetPath() / pszSkin / "main.xml").string());
    }
    double dSkinMs = 0;
    double dPugiMs = 0;
    double dSkinCpuMs = 0;
    double dPugiCpuMs = 0;
    double dFloorMs = 0;
    double dStandingFloorMs = 0;
    double dTextsFloorMs = 0;
    CDivantaSkin skin;
    for (auto _ : state) {
        CBenchClock::time_point start = CBenchClock::now();
        double dCpuStartMs = BenchThreadCpuSeconds() * 1000.0;
        if (!skin.Load(strTop, true) || skin.GetLayouts().size() != 30) {
            state.SkipWithError("the chain did not load");
            return;
        }
        dSkinMs += MsSince(start);
        dSkinCpuMs += BenchThreadCpuSeconds() * 1000.0 - dCpuStartMs;
        start = CBenchClock::now();
        dCpuStartMs = BenchThreadCpuSeconds() * 1000.0;
        for (const char* pszName : {"A", "B", "C"}) {
            pugi::xml_document document;
            benchmark::DoNotOptimize(document.load_file((folder.GetPath() / pszName / "main.xml").c_str()));
        }
        const double dParseMs = MsSince(start);
        dPugiMs += dParseMs;
        dPugiCpuMs += BenchThreadCpuSeconds() * 1000.0 - dCpuStartMs;
        start = CBenchClock::now();
        for (const std::string& strFile : astrNamed) {
            struct stat info {};
            benchmark::DoNotOptimize(stat(strFile.c_str(), &info));
        }
        const double dStatMs = MsSince(start);
        dFloorMs += dParseMs + dStatMs;
        start = CBenchClock::now();
        for (const std::string& strFile : astrStanding) {
            struct stat info {};
            benchmark::DoNotOptimize(stat(strFile.c_str(), &info));
        }
        dStandingFloorMs += dParseMs + MsSince(start);
        start = CBenchClock::now();
        for (const char* pszName : {"A", "B", "C"}) {
            pugi::xml_document document;
            (void)document.load_file((folder.GetPath() / pszName / "main.xml").c_str());
            benchmark::DoNotOptimize(SkinAttributeUnits(document.document_element()));
        }
        dTextsFloorMs += MsSince(start) + dStatMs;
    }
    state.counters["load_vs_pugixml"] = dPugiMs > 0 ? dSkinMs / dPugiMs : 0;
    state.counters["load_vs_pugixml_cpu"] = dPugiCpuMs > 0 ? dSkinCpuMs / dPugiCpuMs : 0;
    state.counters["floor_vs_pugixml"] = dPugiMs > 0 ? dFloorMs / dPugiMs : 0;
    // The floor of the work the load needs: the parse and a look at each file that stands.
    state.counters["floor_standing_vs_pugixml"] = dPugiMs > 0 ? dStandingFloorMs / dPugiMs : 0;
    state.counters["floor_with_texts_vs_pugixml"] = dPugiMs > 0 ? dTextsFloorMs / dPugiMs : 0;
}
BENCHMARK(BM_DivantaSkinLoadThreeLevelChain)->Unit(benchmark::kMicrosecond);

void BM_DivantaListFiftySkins(benchmark::State& state)
{
    CBenchFolder folder("halvora-divanta-list");
    for (int i = 0; i < 50; ++i)
        WriteBenchSkin(folder.GetPath() / ("Skin " + std::to_string(i)), "", 0);
    SetDivantaSkinsFolderForTest(CWString::FromUtf8(folder.GetPath().string() + "/"));
    CDivantaOptionsPage page;
    double dListMs = 0;
    double dWalkMs = 0;
    double dFloorMs = 0;
    for (auto _ : state) {
        CBenchClock::time_point start = CBenchClock::now();
        CWStringArray astrNames;
        int nCurrent = -1;
        (void)page.ListSkins(astrNames, nCurrent);
        if (astrNames.GetCount() != 50) {
            state.SkipWithError("the skins were not all listed");
            break;
        }
        dListMs += MsSince(start);
        start = CBenchClock::now();
        int nFound = 0;
        if (DIR* pDir = opendir(folder.GetPath().c_str())) {
            while (const dirent* pEntry = readdir(pDir)) {
                struct stat info {};
                const std::string strFile = folder.GetPath().string() + "/" + pEntry->d_name + "/main.xml";
                if (pEntry->d_name[0] != '.' && stat(strFile.c_str(), &info) == 0)
                    ++nFound;
            }
            closedir(pDir);
        }
        benchmark::DoNotOptimize(nFound);
        dWalkMs += MsSince(start);
        start = CBenchClock::now();
        int nParsed = 0;
        if (DIR* pDir = opendir(folder.GetPath().c_str())) {
            while (const dirent* pEntry = readdir(pDir)) {
                pugi::xml_document document;
                const std::string strFile = folder.GetPath().string() + "/" + pEntry->d_name + "/main.xml";
                if (pEntry->d_name[0] != '.' && document.load_file(strFile.c_str()))
                    ++nParsed;
            }
            closedir(pDir);
        }
        benchmark::DoNotOptimize(nParsed);
        dFloorMs += MsSince(start);
    }
    SetDivantaSkinsFolderForTest(CWString());
    state.counters["list_vs_readdir_stat"] = dWalkMs > 0 ? dListMs / dWalkMs : 0;
    state.counters["floor_vs_readdir_stat"] = dWalkMs > 0 ? dFloorMs / dWalkMs : 0;
}
BENCHMARK(BM_DivantaListFiftySkins)->Unit(benchmark::kMicrosecond);

} // namespace
